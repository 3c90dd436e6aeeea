/*
 * Holds the gunnery formulas that depend on their arguments alone: training arcs, barrel elevation
 * and armour penetration. The arc test is built on the arc limiter, so both share one set of
 * limits. Belt and deck penetration take range as a percentage of the gun's reach and move in
 * opposite directions as it grows, and both are scaled by ammunition type.
 */
#include "ships/GunneryMath.h"

#include "base/Units.h"

#include <cmath>

namespace {

// Returns a bearing inside the arc unchanged and moves any other to one of the arc's ends.
// Bearings must already lie within 0 to 360, since nothing wraps them here. For slot 0 the blind
// sector is astern: 150 becomes 140 and 190 becomes 220. A slot without a case has no limit.
float MainArcLimit(int slot, float b)
{
    switch (slot) {
    case 0:
    case 1:
    case 2:
        if (b > 140.0f && b <= 180.0f)
            return 140.0f;
        if (b > 180.0f && b < 220.0f)
            return 220.0f;
        return b;
    case 3:
    case 4: // 0 is the arc's end at 360
        if (b > 0.0f && b < 110.0f)
            return 0.0f;
        if (b >= 110.0f && b < 220.0f)
            return 220.0f;
        return b;
    case 5:
    case 6:
        if (b > 120.0f && b < 240.0f)
            return 120.0f;
        if (b >= 240.0f)
            return 0.0f;
        return b;
    case 7:
    case 8:
        if (b > 320.0f || b <= 60.0f)
            return 320.0f;
        if (b > 60.0f && b < 180.0f)
            return 180.0f;
        return b;
    case 9:
    case 10:
    case 12:
    case 13:
        // Two separate arcs, 40 to 140 and 220 to 320, one on each beam.
        if (b < 40.0f)
            return 40.0f;
        if (b > 140.0f && b <= 180.0f)
            return 140.0f;
        if (b > 180.0f && b < 220.0f)
            return 220.0f;
        if (b > 320.0f)
            return 320.0f;
        return b;
    case 11: // 0 is the arc's end at 360
        if (b > 0.0f && b < 90.0f)
            return 0.0f;
        if (b >= 90.0f && b < 180.0f)
            return 180.0f;
        return b;
    case 14:
        if (b > 180.0f && b < 270.0f)
            return 180.0f;
        if (b >= 270.0f)
            return 0.0f;
        return b;
    case 15:
    case 16:
        if (b > 180.0f && b <= 300.0f)
            return 180.0f;
        if (b > 300.0f || b < 40.0f)
            return 40.0f;
        return b;
    case 17:
    case 18:
    case 19:
        if (b < 40.0f)
            return 40.0f;
        if (b > 320.0f)
            return 320.0f;
        return b;
    default:
        return b;
    }
}

// Here the position is a side number, and the same rule holds: port covers 210 to 330, so 100
// becomes 210 and 80 becomes 330.
float SecondaryArcLimit(int side, float b)
{
    switch (side) {
    case 0: // port
        if (b > 330.0f || b < 90.0f)
            return 330.0f;
        if (b >= 90.0f && b < 210.0f)
            return 210.0f;
        return b;
    case 1: // starboard
        if (b > 150.0f && b <= 270.0f)
            return 150.0f;
        if (b > 270.0f || b < 30.0f)
            return 30.0f;
        return b;
    case 2: // fore
        if (b > 150.0f && b <= 180.0f)
            return 150.0f;
        if (b > 180.0f && b < 210.0f)
            return 210.0f;
        return b;
    case 3: // aft
        if (b < 30.0f)
            return 30.0f;
        if (b > 330.0f)
            return 330.0f;
        return b;
    default:
        return b;
    }
}

} // namespace

float LimitToTrainingArc(bool isMain, int position, float bearing)
{
    return isMain ? MainArcLimit(position, bearing) : SecondaryArcLimit(position, bearing);
}

bool IsInTrainingArc(bool isMain, int position, float bearing)
{
    // Exact comparison works because the limiter hands back the very same value inside the arc,
    // ends included.
    return LimitToTrainingArc(isMain, position, bearing) == bearing;
}

// The result runs from 0 down to -maxElevation, negative meaning raised. It solves sin(2e) = 9.8 *
// range / velocity squared: range 10,000 at velocity 800 gives 0.153 and about -4.4 degrees.
float RequiredElevation(float rangeYards, float muzzleVelocity, float maxElevation)
{
    if (!(muzzleVelocity > 0.0f))
        return -maxElevation;
    float a = rangeYards * 9.8f / (muzzleVelocity * muzzleVelocity);
    float e;
    // Above 1 there is no arcsine; the target is out of reach and the barrel goes to its limit.
    if (a > 1.0f)
        e = -maxElevation;
    else
        e = -(std::asin(a) / 2.0f * kDegreesPerRadian);
    if (e > 0.0f)
        e = 0.0f;
    if (e < -maxElevation)
        e = -maxElevation;
    return e;
}

float AmmunitionPenetrationFactor(int ammunition)
{
    switch (ammunition) {
    case Ammunition::HE:
        return 0.4f;
    case Ammunition::COM:
        return 0.6f;
    default:
        return 1.0f;
    }
}

float BeltPenetration(float penetration, float rangePercent, int ammunition)
{
    float p = rangePercent < 0.0f ? 0.0f : rangePercent;
    float result;
    // Loses 1 per cent of penetration per per cent of range up to 50, then half as much, and both
    // branches give 50 there. At 80 per cent, 35 per cent remains.
    if (p > 50.0f)
        result = ((100.0f - p) / 2.0f + 25.0f) / 100.0f * penetration;
    else
        result = (100.0f - p) / 100.0f * penetration;
    // The floor comes before the ammunition factor, so HE can still end at 0.004.
    if (result < 0.01f)
        result = 0.01f;
    return result * AmmunitionPenetrationFactor(ammunition);
}

float DeckPenetration(float penetration, float rangePercent, int ammunition)
{
    float p = rangePercent < 0.0f ? 0.0f : rangePercent;
    // Shells fall more steeply at long range, so the deck figure grows, faster beyond 50 per cent:
    // 40 gives 8 per cent of penetration, 80 gives 16 + 6 = 22.
    float steep = (p - 50.0f) * 20.0f / 100.0f;
    if (steep < 0.0f)
        steep = 0.0f;
    float result = (p / 5.0f + steep) * penetration / 100.0f;
    if (result < 0.01f)
        result = 0.01f;
    return result * AmmunitionPenetrationFactor(ammunition);
}
