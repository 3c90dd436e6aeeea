// The least of the camera, hit explosions, night-visibility bonuses and radar
// range that gunnery needs, kept here until their owners provide them, and
// the report path with its trace. Every random draw they make is kept.

#include "core/Game.h"
#include "core/Utilities.h"
#include "ships/Combat.h"
#include "ships/MessageTable.h"
#include "ships/Ship.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

CombatTraceHook traceHook = nullptr;

const float kRadarRange[6][6] = {
    { 41148, 41148, 37033, 37033, 34976, 37033 },
    { 41148, 41148, 37033, 37033, 34976, 37033 },
    { 37033, 37033, 33330, 33330, 31478, 33330 },
    { 37033, 37033, 33330, 33330, 31478, 33330 },
    { 34976, 34976, 31478, 31478, 29729, 31478 },
    { 37033, 37033, 33330, 33330, 31478, 33330 },
};
const int kRadarQuality[4] = { 0, 30, 60, 90 };
const float kRadarSeaFactor[8] = { 1.0f, 1.0f, 1.0f, 0.9f, 0.83f, 0.76f, 0.7f, 0.0f };

float RangeFactor(float r, float knee, float fall)
{
    if (r <= knee)
        return r > 0.0f ? knee / r : knee;
    return 1.0f - (r - knee) / fall;
}

// base + random below spread; the mean of the random share when nothing may be drawn.
float Bonus(int base, int spread, bool draw)
{
    if (draw)
        return static_cast<float>(base + RandomNumber() % spread);
    return static_cast<float>(base) + (spread - 1) / 2.0f;
}

} // namespace

int UniformDraw10000()
{
    return (RandomNumber() * 10000) / 32768;
}

void SetCombatTraceHook(CombatTraceHook hook)
{
    traceHook = hook;
}

void CombatTrace(const char* format, ...)
{
    if (!traceHook)
        return;
    char line[256];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    traceHook(line);
}

bool CanPlayerSeeEvent(const Ship* ship)
{
    if (!ship)
        return false;
    const GameWorld& w = game.world;
    if (ship->side == w.playerSide)
        return true;
    return w.visibleToPlayer[TableIndex(ship->side, kSides)][TableIndex(ship->index, kShipsPerSide)] != 0;
}

void ReportCombatEvent(int event, const Ship* ship, const Ship* other, float seconds)
{
    (void)event;
    (void)ship;
    (void)other;
    (void)seconds;
}

void PostShipMessage(int messageId, Ship* ship, int parameter)
{
    if (!ship || messageId < 0 || messageId >= kMessageTypeCount)
        return;
    char text[128];
    snprintf(text, sizeof text, MessageTable[messageId].format, ship->shortName, parameter);
    CombatTrace("message %s", text);
    ship->Report(messageId, parameter);
}

void StartShellHitExplosion(Ship* ship, int part)
{
    (void)ship;
    (void)part;
    HITEXPLOSION* explosion = game.world.NewHitExplosion();
    if (explosion)
        explosion->Initialize(1.0f);
}

float NightVisibilityBonusSum(const Ship* t, float r, bool draw)
{
    float sum = 0.0f;
    if (t->recentGunfire)
        sum += Bonus(30, 10, draw) * RangeFactor(r, 5000.0f, 35000.0f);
    if (t->showingLights)
        sum += Bonus(15, 10, draw) * RangeFactor(r, 5000.0f, 15000.0f);
    if (t->illuminating)
        sum += Bonus(30, 10, draw) * RangeFactor(r, 5000.0f, 15000.0f);
    if (t->illuminatedBySearchlight)
        sum += Bonus(40, 20, draw) * RangeFactor(r, 5000.0f, 15000.0f);
    if (t->nearStarShell)
        sum += Bonus(40, 20, draw) * RangeFactor(r, 15000.0f, 5000.0f);
    int l = t->fireCount;
    if (l > 1) {
        int spread = l * l * (l - 1);
        sum += Bonus(l * l + 20, spread, draw) * RangeFactor(r, 5000.0f, 35000.0f);
    }
    return sum;
}

float RadarRangeYards(const Ship* observer, const Ship* observed)
{
    const GameWorld& w = game.world;
    float range = kRadarRange[TableIndex(observer->shipType, 6)][TableIndex(observed->shipType, 6)];
    range = range * kRadarQuality[TableIndex(observer->radarRating, 4)] / 100.0f * w.radarConditions / 100.0f;
    if (w.rain)
        range *= 0.3f;
    return range * kRadarSeaFactor[TableIndex(w.seaState, 8)];
}
