/*
 * Runs the battle engine without a window: the data and 3D world are loaded once, a scenario is
 * seeded and set up on top of them, and the outcome is read off as text and as a checksum. All of
 * it works on the one global World() and the divisions array, so LoadHarnessData has to succeed
 * before StartHarnessBattle, and the caller steps the battle between that and SettleBattle.
 * SettleBattle recomputes the victory totals and may resolve damaged ships, so a BattleChecksum
 * taken after it covers the settled state.
 */
#include "BattleHarness.h"

#include "base/MasterShipList.h"
#include "base/Utilities.h"
#include "battle/BattleRunner.h"
#include "battle/GameWorld.h"
#include "battle/VictoryPoints.h"
#include "divisions/Division.h"
#include "platform/Time.h"

#include <cstdio>

namespace {

const char* const kStateNames[5] = { "normal", "sinking", "sunk", "out-of-action", "disengaged" };

uint32_t Crc(uint32_t crc, const void* bytes, size_t size)
{
    return UpdateCrc(static_cast<int>(size), crc, bytes);
}

// Hashes the value's own bytes, so the sum depends on the exact type passed: widening a field
// changes every checksum.
template <class T> uint32_t CrcValue(uint32_t crc, T value)
{
    return Crc(crc, &value, sizeof value);
}

} // namespace

bool LoadHarnessData()
{
    // Headless: alerts are logged, not waited on.
    platform::SetSleepFunction([](uint32_t) {});
    if (!StartUpBattle())
        return false;
    LoadScenarioGeneratorMasterShipList(World().shipClasses, World().shipClassCount);
    World().Create3DWorld();
    return true;
}

bool StartHarnessBattle(const char* scenario, long seed)
{
    // Seeded before the load, so random draws made while loading or setting up repeat for the same
    // seed.
    SeedRandom(static_cast<int>(seed));
    if (!World().LoadScenario(scenario))
        return false;
    SetUpBattle();
    // The harness writes no autosaves into the data folder.
    World().autosaveInterval = 0;
    World().paused = 0;
    return true;
}

void SetAllDivisionsAIControlled(bool aiControlled)
{
    for (auto& side : divisions) {
        for (DIVISION_C& d : side)
            d.SetAIControlled(aiControlled);
    }
}

std::string SettleBattle()
{
    GameWorld& w = World();
    const char* reason = "until";
    // A battle the caller stopped itself keeps "until"; one that is over gives "time" once the
    // clock has passed gameLength, otherwise "side".
    if (World().battleOver)
        reason = w.elapsedMinutes > w.gameLength ? "time" : "side";
    if (World().battleOver)
        ResolveDamagedShips();
    ComputeVictoryTotals();
    // Indexed by side like the ships, so the result line gives side 0 first whichever side the
    // player has.
    float sideTotals[2];
    sideTotals[w.playerSide] = World().playerVictoryPoints;
    sideTotals[w.enemySide] = World().enemyVictoryPoints;

    std::string text;
    char line[256];
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side]; ++i) {
            const Ship* s = w.ships[side][i];
            const Vec3 root = s->GetCurrentLOD()->RootPosition();
            int state = s->state >= 0 && s->state <= 4 ? s->state : 0;
            snprintf(line, sizeof line, "ship: %d %d \"%s\" %s %.1f %.1f %.1f %.1f %.1f\n", side, i, s->className,
                kStateNames[state], s->structure, s->flotation, root.x, root.y, root.z);
            text += line;
        }
    }
    snprintf(line, sizeof line, "result: %s %02d:%02d:%02d %.1f %.1f\n", reason, w.hours, w.minutes,
        static_cast<int>(w.seconds), sideTotals[0], sideTotals[1]);
    text += line;
    return text;
}

uint32_t BattleChecksum()
{
    const GameWorld& w = World();
    uint32_t crc = 0;
    crc = CrcValue(crc, w.hours);
    crc = CrcValue(crc, w.minutes);
    crc = CrcValue(crc, w.seconds);
    crc = CrcValue(crc, w.elapsedMinutes);
    crc = CrcValue(crc, w.gameLength);
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side]; ++i) {
            const Ship* s = w.ships[side][i];
            if (!s)
                continue;
            const Vec3 root = s->GetCurrentLOD()->RootPosition();
            crc = CrcValue(crc, side);
            crc = CrcValue(crc, i);
            crc = CrcValue(crc, s->state);
            crc = CrcValue(crc, s->structure);
            crc = CrcValue(crc, s->flotation);
            crc = CrcValue(crc, s->speed);
            crc = CrcValue(crc, root.x);
            crc = CrcValue(crc, root.y);
            crc = CrcValue(crc, root.z);
            crc = CrcValue(crc, s->GetCurrentLOD()->PartYaw(0));
        }
        // The whole record is hashed as bytes, so a field added to DIVISION_C or moved within it
        // changes the checksum.
        for (const DIVISION_C& d : divisions[side])
            crc = Crc(crc, &d, sizeof d);
    }
    return crc;
}
