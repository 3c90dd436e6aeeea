// The services ships and divisions call through their context, answered by
// the battle: the divisions, the replay record, alerts and the stand-ins of
// the camera, the tags, the All Ships list and sound until those arrive.

#include "battle/BattleCamera.h"
#include "battle/BattleHost.h"
#include "battle/GameWorld.h"
#include "battle/Replay.h"
#include "battle/ServiceStandIns.h"
#include "divisions/Division.h"
#include "platform/Log.h"
#include "platform/Time.h"

#include <set>
#include <string>

namespace {
BattleHost headlessHost;
BattleHost* host = &headlessHost;

DIVISION_C* DivisionRecord(const Ship& ship)
{
    if (ship.side < 0 || ship.side >= kSides || ship.division < 0 || ship.division >= kDivisionsPerSide)
        return nullptr;
    return &divisions[ship.side][ship.division];
}
} // namespace

void BattleHost::ShowAlert(const char* text)
{
    platform::DebugPrintf("%s\n", text ? text : "");
    platform::Sleep(5000);
}

BattleHost& Host()
{
    return *host;
}

void SetBattleHost(BattleHost* newHost)
{
    host = newHost ? newHost : &headlessHost;
}

GameWorld& World()
{
    static GameWorld world;
    return world;
}

void InstallWorldAsBattleContext()
{
    SetBattleContext(&World());
}

bool StartUpBattle()
{
    InstallWorldAsBattleContext();
    return World().LoadDataTables();
}

void GameWorld::ShowAlert(const char* text)
{
    // An alert already shown in this run is only logged: a class model missing
    // parts or a pool past its limit would otherwise hold the screen again for
    // every ship or barrel.
    static std::set<std::string> shown;
    if (!shown.insert(text ? text : "").second) {
        platform::DebugPrintf("%s\n", text ? text : "");
        return;
    }
    Host().ShowAlert(text);
}

void GameWorld::RecordReplayEvent(int type, const Ship* ship, const float* penetration)
{
    ::RecordReplayEvent(type, ship, penetration);
}

int GameWorld::PlaySoundAt(int id, int flags, float x, float y, float z)
{
    // A battle run quickly to its end is not heard, whether or not a frame passes on the flag.
    if (accelerating)
        return -1;
    return ::PlaySoundAt(id, flags, x, y, z);
}

void GameWorld::ReportShipEvent(int id, const Ship* ship, const Ship* other, float weight)
{
    GetCamera()->ReportShipEvent(id, ship, other, weight);
}

void GameWorld::RecordSighting(const Ship* ship)
{
    standin::Record_Sighting(ship);
}

void GameWorld::SetTagRadarSymbol(Ship* ship, bool shown)
{
    // Kept by the battle, so that a contact reported before the ship's tag exists shows on it.
    if (ship && ship->side >= 0 && ship->side < 2 && ship->index >= 0 && ship->index < kShipsPerSide)
        tagRadarSymbol[ship->side][ship->index] = shown ? 1 : 0;
}

DivisionFacts GameWorld::DivisionOf(const Ship& ship) const
{
    DivisionFacts facts;
    const DIVISION_C* d = DivisionRecord(ship);
    if (!d)
        return facts;
    facts.shipCount = d->GetShipCount();
    facts.guideShip = d->guideShip;
    facts.legStarted = d->IsLegStarted();
    facts.firstLegStarted = d->IsFirstLegStarted();
    facts.hardTurn = d->IsHardTurn();
    facts.aiControlled = d->IsAIControlled();
    return facts;
}

void GameWorld::ShiftDivision(const Ship& ship, const Vec3& shift)
{
    DIVISION_C* d = DivisionRecord(ship);
    if (!d)
        return;
    Vec3 ref = d->GetReferencePosition();
    d->SetReferencePosition(ref.x + shift.x, 0.0f, ref.z + shift.z);
}

int GameWorld::DetachShip(Ship* ship, float value, int courseMode, float speed, bool afterCollision)
{
    return DetachShipFromItsDivision(ship, value, courseMode, speed, afterCollision);
}

void GameWorld::ClearDivisionShipCount(const Ship& ship)
{
    if (DIVISION_C* d = DivisionRecord(ship))
        d->ClearShipCount();
}

void GameWorld::AccelerateEnd()
{
    if (multiplayerSession)
        return;
    accelerating = 1;
    paused = 0;
    for (int d = 0; d < kDivisionsPerSide; ++d)
        divisions[playerSide][d].SetAIControlled(true);
}
