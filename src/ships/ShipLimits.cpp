/*
 * Works out how fast a ship can go and how good its class's radar is at the battle's date. The
 * speed starts from the class's top speed, is cut by propulsion and flotation losses, and is then
 * capped by the sea state; speeds are in metres per second once the knots of the tables are
 * converted.
 */
#include "ships/ShipLimits.h"

#include "base/Units.h"
#include "ships/BattleContext.h"

#include <cstring>
#include <strings.h>

namespace {
// Knots, by sea state (row) and ship type (column).
const float kSeaStateLimits[11][6] = {
    { 60, 60, 60, 60, 60, 45 },
    { 55, 55, 55, 55, 55, 40 },
    { 50, 50, 50, 50, 50, 35 },
    { 40, 40, 40, 40, 40, 30 },
    { 35, 35, 35, 35, 35, 25 },
    { 32, 32, 30, 30, 30, 20 },
    { 29, 29, 27, 26, 25, 15 },
    { 24, 24, 22, 21, 20, 10 },
    { 20, 20, 17, 16, 15, 10 },
    { 15, 15, 12, 11, 10, 10 },
    { 0, 0, 0, 0, 0, 0 },
};
} // namespace

// An unknown type is treated as type 0, so the lookup stays inside the table.
float SeaStateSpeedLimit(int seaState, int shipType)
{
    if (shipType < 0 || shipType > 5)
        shipType = 0;
    if (seaState < 0)
        seaState = 0;
    if (seaState > 10)
        seaState = 10; // 10 to 13, and anything above, stop every ship
    return kSeaStateLimits[seaState][shipType];
}

// The reduced mark reports damage only; a cap by the sea state leaves it at 0, and so does the
// early return for propulsion damage.
float Ship::GetMaxSpeed(uint8_t* reduced, bool applySeaState) const
{
    if (reduced)
        *reduced = 0;
    if (propulsionDamage != 0)
        return 0.0f;
    const ShipClassData& row = ClassData();
    float speedMs = row.maxSpeed * kKnotsToMs * propulsionPercent / 100.0f;
    if (propulsionPercent < 100.0f && reduced)
        *reduced = 1;
    // Only half of the lost flotation counts: 60 percent left gives a factor of 0.8.
    float f = row.floatPoints > 0.0f ? flotation / row.floatPoints : 1.0f;
    if (f < 1.0f) {
        if (reduced)
            *reduced = 1;
        f = f + (1.0f - f) / 2.0f;
    }
    speedMs = speedMs * f;
    if (applySeaState) {
        float limit = SeaStateSpeedLimit(Battle().seaState, shipType) * kKnotsToMs;
        if (limit < speedMs)
            speedMs = limit;
    }
    return speedMs;
}

int Ship::GetRadarRating(const char* classNameText)
{
    const BattleContext& w = Battle();
    const ShipClassData* row = w.FindClass(classNameText);
    if (!row)
        return 0;
    int period;
    if (w.year <= 1939)
        period = 0;
    else if (w.year == 1940)
        period = 1;
    else if (w.year == 1941)
        period = 3;
    else
        period = 5;
    // The second half-year moves one step on: March 1941 gives 3, June 1941 gives 4. 1939 and
    // before stay at 0.
    if (w.year > 1939 && w.month >= 6)
        period += 1;
    const char* text = row->radarRatingTexts[period > 6 ? 6 : period];
    if (strcmp(text, "Good") == 0)
        return 3;
    if (strcmp(text, "Average") == 0)
        return 2;
    if (strcmp(text, "Poor") == 0)
        return 1;
    return 0;
}
