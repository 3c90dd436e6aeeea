// The least of the camera and hit explosions that gunnery needs, kept here
// until their owners provide them; the night bonuses and radar range as the
// hit chance reads them; the report path with its trace. Every random draw is kept.

#include "base/Utilities.h"
#include "ships/BattleContext.h"
#include "ships/Combat.h"
#include "ships/Detection.h"
#include "ships/MessageTable.h"
#include "ships/Ship.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

// Null until SetCombatTraceHook installs a hook; CombatTrace hands its finished line to whatever
// is set here, and setting null again turns tracing off.
CombatTraceHook traceHook = nullptr;

} // namespace

int UniformDraw10000()
{
    // The product comes before the division so that nothing is lost to rounding: the top draw,
    // 32767, gives 327670000, which still fits an int, and ends as 9999.
    return (RandomNumber() * 10000) / 32768;
}

void SetCombatTraceHook(CombatTraceHook hook)
{
    traceHook = hook;
}

void CombatTrace(const char* format, ...)
{
    // Without a hook nothing is formatted, so trace calls may stay in paths that run often.
    if (!traceHook)
        return;
    char line[256];
    va_list args;
    va_start(args, format);
    // Longer lines are cut to 255 characters and the terminator.
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    traceHook(line);
}

void PostShipMessage(int messageId, Ship* ship, int parameter)
{
    // The id indexes MessageTable below, so one outside it is dropped along with a null ship.
    if (!ship || messageId < 0 || messageId >= kMessageTypeCount)
        return;
    char text[128];
    snprintf(text, sizeof text, MessageTable[messageId].format, ship->shortName, parameter);
    CombatTrace("message %s", text);
    ship->Report(messageId, parameter);
}

void StartShellHitExplosion(Ship* ship, const Vec3& offset)
{
    if (!ship)
        return;
    BattleContext& w = Battle();
    Vec3 p = ship->GetPosition();
    // The offset is added along the world axes; it is not turned to the ship's heading.
    p = { p.x + offset.x, p.y + offset.y, p.z + offset.z };
    w.PlaySoundAt(80, 0, p.x, p.y, p.z);
    static const float kSizes[3] = { 10.0f, 6.0f, 12.0f };
    static const float kDelays[3] = { 0.0f, 0.5f, 1.0f };
    for (int i = 0; i < 3; ++i) {
        // A null from the pool skips that burst alone; the sound has already played and the later
        // bursts are still tried.
        if (HITEXPLOSION* e = w.NewHitExplosion()) {
            e->Initialize(kSizes[i]);
            e->Start(p, 0, ship, kDelays[i]);
        }
    }
}

void StartHitBurst(Ship* ship, int part)
{
    if (!ship)
        return;
    if (HITEXPLOSION* e = Battle().NewHitExplosion()) {
        e->Initialize(1.0f);
        e->Start(ship->GetPartWorldPosition(part), 0, ship, 0.0f);
    }
}

// The sum is returned uncapped, whereas VisualRange limits its own to kNightBonusCap. The bonus
// functions ignore the observer, hence the null.
float NightVisibilityBonusSum(const Ship* t, float r, bool draw)
{
    float sum = 0.0f;
    if (t->recentGunfire)
        sum += GetGunfireDetectionBonus(nullptr, t, r, draw);
    if (t->showingLights)
        sum += GetRunningLightsDetectionBonus(nullptr, t, r, draw);
    if (t->illuminating)
        sum += GetSearchlightDetectionBonus(nullptr, t, r, draw);
    if (t->illuminatedBySearchlight)
        sum += GetIlluminatedDetectionBonus(nullptr, t, r, draw);
    if (t->nearStarShell)
        sum += GetStarShellDetectionBonus(nullptr, t, r, draw);
    if (t->fireCount > 0)
        sum += GetFireDetectionBonus(nullptr, t, r, draw);
    return sum;
}

float RadarRangeYards(const Ship* observer, const Ship* observed)
{
    const BattleContext& w = Battle();
    float range = kRadarRange[ShipTypeColumn(observer->shipType)][ShipTypeColumn(observed->shipType)];
    // Quality and conditions are both per cent: 41148 at rating 2 (60) and conditions 100 gives
    // about 24689, and rain cuts that to about 7407. Damage to the set is not considered here,
    // unlike in RadarRatio.
    range = range * RadarQualityPercent(observer->radarRating) / 100.0f * w.radarConditions / 100.0f;
    if (w.rain)
        range *= 0.3f;
    return range * RadarSeaStateFactor(w.seaState);
}
