// battlesim --data DIR --scenario PATH [--seed N] [--step SECONDS]
//           [--until MINUTES | --until-end] [--all-ai] [--trace KIND]
//
// Loads a scenario the way the game does (the working folder is the data
// folder), steps the battle with a fixed step and prints one line per ship,
// then the result and a checksum of the battle state.

#include "campaign/MasterShipList.h"
#include "core/BattleRunner.h"
#include "core/Game.h"
#include "core/Utilities.h"
#include "core/VictoryPoints.h"
#include "divisions/Division.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "ships/Spread.h"
#include "ships/Torpedo.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

void Usage()
{
    fprintf(stderr,
        "usage: battlesim --data DIR --scenario PATH [--seed N] [--step SECONDS]\n"
        "                 [--until MINUTES | --until-end] [--all-ai] [--trace KIND]\n"
        "                 [--fire-torpedoes]\n"
        "  --trace steps    print the clock and ship count every game minute\n"
        "  --trace torpedo  print torpedo salvos, hits, duds, flotation lost and spread lifetimes\n"
        "  --fire-torpedoes each ship fires one spread of all its ready mounts at the nearest\n"
        "                   enemy as soon as it is in reach (a fire order for runs without the AI)\n");
}

const char* ShipName(const Ship* s)
{
    return s ? s->name : "-";
}

void PrintTorpedoEvent(const TorpedoEvent& e)
{
    const GameWorld& w = game.world;
    printf("torpedo: %02d:%02d:%05.2f ", w.hours, w.minutes, w.seconds);
    switch (e.kind) {
    case TorpedoEventKind::Fired:
        printf("fired \"%s\" mount %d tubes %d at \"%s\" run %.1f s\n", ShipName(e.ship), e.mount, e.count,
            ShipName(e.struck), e.value);
        break;
    case TorpedoEventKind::Hit:
        printf("hit \"%s\" by \"%s\" mount %d flotation lost %.1f left %.1f\n", ShipName(e.struck),
            ShipName(e.ship), e.mount, e.value, e.struck ? e.struck->flotation : 0.0f);
        break;
    case TorpedoEventKind::Unarmed:
        printf("unarmed \"%s\" touched by \"%s\" mount %d\n", ShipName(e.struck), ShipName(e.ship), e.mount);
        break;
    case TorpedoEventKind::Dud:
        printf("dud \"%s\" touched by \"%s\" mount %d\n", ShipName(e.struck), ShipName(e.ship), e.mount);
        break;
    case TorpedoEventKind::SpreadFired:
        printf("spread fired by \"%s\" tubes %d at \"%s\" lifetime %.1f s\n", ShipName(e.ship), e.count,
            ShipName(e.struck), e.value);
        break;
    case TorpedoEventKind::SpreadEnded:
        printf("spread of \"%s\" ended after %.1f s\n", ShipName(e.ship), e.value);
        break;
    }
}

// The fire order of --fire-torpedoes: one spread per ship, of every mount that
// can reach the nearest normal enemy, as soon as they can reach it.
void OrderTorpedoFire()
{
    GameWorld& w = game.world;
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side]; ++i) {
            Ship* s = w.ships[side][i];
            if (!s || s->state != SHIPSTATE_NORMAL || s->CountTorpedoMounts() == 0)
                continue;
            Ship* nearest = nullptr;
            float best = 1.0e9f;
            for (int j = 0; j < w.shipCount[1 - side]; ++j) {
                Ship* e = w.ships[1 - side][j];
                if (e && e->state == SHIPSTATE_NORMAL && s->GetRange(e) < best) {
                    best = s->GetRange(e);
                    nearest = e;
                }
            }
            if (!nearest)
                continue;
            Spread* spread = nullptr;
            for (TorpedoMount& m : s->torpedoMounts) {
                if (!m.present || m.salvosFired > 0 || !m.CanFireAt(nearest))
                    continue;
                if (!spread && !(spread = Spread::Create(false)))
                    return;
                s->torpedoTarget = nearest;
                m.target = nearest;
                spread->AddMount(&m);
            }
            if (spread) {
                spread->Update(0.0f);
                spread->Fire();
            }
        }
    }
}

const char* const kStateNames[5] = { "normal", "sinking", "sunk", "out-of-action", "disengaged" };

uint32_t Crc(uint32_t crc, const void* bytes, size_t size)
{
    return UpdateCrc(static_cast<int>(size), crc, bytes);
}

template <class T> uint32_t CrcValue(uint32_t crc, T value)
{
    return Crc(crc, &value, sizeof value);
}

// Checksum of what the battle has decided: the clock and every ship's state, strength and pose.
uint32_t BattleChecksum()
{
    const GameWorld& w = game.world;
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
            const ModelPart& root = s->GetCurrentLOD()->parts[0];
            crc = CrcValue(crc, side);
            crc = CrcValue(crc, i);
            crc = CrcValue(crc, s->state);
            crc = CrcValue(crc, s->structure);
            crc = CrcValue(crc, s->flotation);
            crc = CrcValue(crc, s->speed);
            crc = CrcValue(crc, root.position.x);
            crc = CrcValue(crc, root.position.y);
            crc = CrcValue(crc, root.position.z);
            crc = CrcValue(crc, root.yaw);
        }
        for (const DIVISION_C& d : divisions[side])
            crc = Crc(crc, &d, sizeof d);
    }
    return crc;
}

} // namespace

int main(int argc, char** argv)
{
    std::string dataFolder, scenario, trace;
    long seed = 1;
    double step = 0.1;
    double untilMinutes = -1.0;
    bool untilEnd = false;
    bool allAi = false;
    bool fireTorpedoes = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                fprintf(stderr, "battlesim: %s needs a value\n", name);
                exit(2);
            }
            return argv[++i];
        };
        auto number = [&](const char* name) -> double {
            const char* text = value(name);
            char* end = nullptr;
            errno = 0;
            double v = strtod(text, &end);
            if (errno != 0 || end == text || *end != '\0') {
                fprintf(stderr, "battlesim: %s needs a number, not \"%s\"\n", name, text);
                exit(2);
            }
            return v;
        };
        if (arg == "--data")
            dataFolder = value("--data");
        else if (arg == "--scenario")
            scenario = value("--scenario");
        else if (arg == "--seed")
            seed = static_cast<long>(number("--seed"));
        else if (arg == "--step")
            step = number("--step");
        else if (arg == "--until")
            untilMinutes = number("--until");
        else if (arg == "--until-end")
            untilEnd = true;
        else if (arg == "--all-ai")
            allAi = true;
        else if (arg == "--fire-torpedoes")
            fireTorpedoes = true;
        else if (arg == "--trace")
            trace = value("--trace");
        else {
            Usage();
            return 2;
        }
    }
    if (dataFolder.empty() || scenario.empty() || !(step > 0.0) || step > 60.0 || (untilMinutes < 0.0 && !untilEnd)) {
        Usage();
        return 2;
    }
    if (!trace.empty() && trace != "steps" && trace != "torpedo") {
        fprintf(stderr, "battlesim: unknown trace kind \"%s\"\n", trace.c_str());
        return 2;
    }
    // A scenario path given relative to where the harness was started stays valid after the change of folder.
    if (scenario[0] != '/' && access(scenario.c_str(), R_OK) == 0) {
        char here[4096];
        if (getcwd(here, sizeof here))
            scenario = std::string(here) + "/" + scenario;
    }
    if (chdir(dataFolder.c_str()) != 0) {
        fprintf(stderr, "battlesim: cannot enter data folder %s\n", dataFolder.c_str());
        return 1;
    }
    // Headless: alerts are logged, not waited on.
    platform::SetSleepFunction([](uint32_t) {});
    InitCrcTable();
    SeedRandom(static_cast<int>(seed));
    if (!game.world.LoadDataTables()) {
        fprintf(stderr, "battlesim: the data tables in %s are missing or broken\n", dataFolder.c_str());
        return 1;
    }
    LoadScenarioGeneratorMasterShipList();
    game.world.Create3DWorld();
    if (!game.LoadScenario(scenario.c_str())) {
        fprintf(stderr, "battlesim: scenario %s was refused\n", scenario.c_str());
        return 1;
    }
    SetUpBattle();
    if (allAi) {
        for (auto& side : divisions) {
            for (DIVISION_C& d : side)
                d.SetAIControlled(true);
        }
    }
    GameWorld& w = game.world;
    w.paused = 0;
    if (trace == "torpedo")
        SetTorpedoObserver(PrintTorpedoEvent);
    int lastTraceMinute = -1;
    while (!game.battleOver && !game.quitRequested) {
        if (!untilEnd && w.elapsedMinutes >= untilMinutes)
            break;
        StepBattleFrame(static_cast<float>(step));
        if (fireTorpedoes)
            OrderTorpedoFire();
        if (trace == "steps" && static_cast<int>(w.elapsedMinutes) != lastTraceMinute) {
            lastTraceMinute = static_cast<int>(w.elapsedMinutes);
            printf(
                "trace: %02d:%02d:%02d elapsed %d\n", w.hours, w.minutes, static_cast<int>(w.seconds), lastTraceMinute);
        }
    }
    const char* reason = "until";
    if (game.battleOver)
        reason = w.elapsedMinutes > w.gameLength ? "time" : "side";
    if (game.battleOver)
        ResolveDamagedShips();
    ComputeVictoryTotals();
    float sideTotals[2];
    sideTotals[w.playerSide] = game.playerVictoryPoints;
    sideTotals[w.enemySide] = game.enemyVictoryPoints;

    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side]; ++i) {
            const Ship* s = w.ships[side][i];
            const ModelPart& root = s->GetCurrentLOD()->parts[0];
            int state = s->state >= 0 && s->state <= 4 ? s->state : 0;
            printf("ship: %d %d \"%s\" %s %.1f %.1f %.1f %.1f %.1f\n", side, i, s->className, kStateNames[state],
                s->structure, s->flotation, root.position.x, root.position.y, root.position.z);
        }
    }
    printf("result: %s %02d:%02d:%02d %.1f %.1f\n", reason, w.hours, w.minutes, static_cast<int>(w.seconds),
        sideTotals[0], sideTotals[1]);
    printf("checksum: %08x\n", BattleChecksum());
    EndBattle();
    return 0;
}
