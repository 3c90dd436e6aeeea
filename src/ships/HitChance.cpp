/*
 * Works out a turret's chance, in per cent, of hitting its target. A base chance falls with range,
 * a capped sum of modifiers scales it, and the contact level reduces it last. With a positive
 * barrel count the ship's salvo draw turns the chance into a straddle or a miss; with zero or less
 * the smooth value is kept for display. The steps are left in a breakdown, so a panel can show the
 * same figures the guns use.
 */
#include "base/Units.h"
#include "ships/BattleContext.h"
#include "ships/Combat.h"
#include "ships/Crew.h"
#include "ships/Ship.h"

#include <cmath>

namespace {

// Written by Turret::GetHitChance alone; a caller that passes its own breakdown to
// ComputeHitChance leaves this one as it was.
HitChanceBreakdown hitChanceBreakdown;

// The first row applies to shooters on the player's side, the second to the others. Later columns
// hurt the player and help the opponent.
const float kDifficultyFactor[2][4] = { { 1.3f, 1.0f, 0.9f, 0.8f }, { 0.8f, 1.0f, 1.1f, 1.2f } };
// Indexed by the shooter's type, not the target's.
const int kShipTypeModifier[6] = { 20, 15, 0, -5, -10, -50 };
const int kSeaStateModifier[13] = { 0, 0, -20, -30, -30, -40, -50, -60, -60, -60, -60, -70, -80 };
// Indexed by the salvo counter: the penalty is gone from index 2 on.
const int kRangingModifier[8] = { -25, -10, 0, 0, 0, 0, 0, 0 };
const int kRadarBonus[4] = { 0, 10, 20, 30 };
// Percentage of the radar bonus lost by sea state; from state 7 nothing is left.
const int kRadarLoss[9] = { 0, 0, 0, 30, 30, 30, 30, 100, 100 };

// Rows by range band, columns by aspect band; the modifier is the entry / 3.
const float kAspectTable[10][7] = {
    { -79.33f, -57.67f, -37.0f, -24.67f, -16.67f, -6.0f, 0.0f },
    { -78.67f, -55.33f, -34.0f, -19.33f, -13.33f, -2.0f, 0.0f },
    { -78.0f, -53.0f, -31.0f, -14.0f, -10.0f, 2.0f, 0.0f },
    { -73.0f, -48.33f, -26.67f, -10.67f, -5.0f, 3.33f, 0.0f },
    { -68.0f, -43.67f, -22.33f, -7.33f, 0.0f, 4.67f, 0.0f },
    { -63.0f, -39.0f, -18.0f, -4.0f, 5.0f, 6.0f, 0.0f },
    { -48.67f, -24.67f, -5.33f, 6.67f, 12.33f, 9.67f, 0.0f },
    { -34.33f, -10.33f, 7.33f, 17.33f, 19.67f, 13.33f, 0.0f },
    { -20.0f, 4.0f, 20.0f, 28.0f, 27.0f, 17.0f, 0.0f },
    { -12.83f, 11.17f, 26.33f, 33.33f, 30.67f, 18.83f, 0.0f },
};

} // namespace

// The reference is to shared storage, so the next GetHitChance call changes what it shows. Copy
// the values to keep them.
const HitChanceBreakdown& LastHitChanceBreakdown()
{
    return hitChanceBreakdown;
}

float ComputeHitChance(const Turret& turret, int n, HitChanceBreakdown& out)
{
    // Cleared before the checks, so an early return cannot leave the previous turret's figures
    // behind.
    out = HitChanceBreakdown {};
    const Ship* s = turret.ship;
    const Ship* t = turret.target;
    const GunData* gun = turret.GetGun();
    if (!s || !t || !gun)
        return 0.0f;
    const BattleContext& w = Battle();
    const bool display = n <= 0;

    // Base chance.
    Vec3 a = s->GetPosition(), b = t->GetPosition();
    float dx = a.x - b.x, dz = a.z - b.z;
    float r = std::sqrt(dx * dx + dz * dz) * kYardsPerMetre;
    float m = gun->maxRange;
    int p;
    // Past 33000 yards range and reach are made equal, which brings the base to zero and so to the
    // 0.1 floor. The capped r also goes into the night and radar checks below.
    if (r > 33000.0f) {
        p = 100;
        r = 33000.0f;
        m = 33000.0f;
    } else {
        if (m > 33000.0f)
            m = 33000.0f;
        p = m > 0.0f ? static_cast<int>(r / m * 100.0f) : 100;
    }
    out.rangePercent = static_cast<float>(p);
    // With r = 10000 and m = 22500 this is (150 - 100) / 10 = 5 per cent. Beyond the gun's reach
    // it is negative until the floor catches it.
    float base = (std::sqrt(m > 0.0f ? m : 0.0f) - std::sqrt(r)) / 10.0f;
    if (t->shipType == SHIP_DD)
        base = base - base * 0.25f;
    bool playerSide = s->side == w.playerSide;
    base *= kDifficultyFactor[playerSide ? 0 : 1][TableIndex(Battle().difficulty, 4)];
    if (base < 0.1f)
        base = 0.1f;
    // No effect up to half the maximum range, then a straight fall to zero: at 75 per cent of it f
    // is 0.5. The floor is needed again afterwards because f can reach zero or less.
    float f = 2.0f - (p / 100.0f + p / 100.0f);
    if (f < 1.0f)
        base *= f;
    if (base < 0.1f)
        base = 0.1f;
    out.baseChance = base;

    // Modifiers.
    out.shipTypeModifier = kShipTypeModifier[TableIndex(s->shipType, 6)];
    out.batteryModifier = turret.isMain ? 0 : -40;
    if (turret.isMain) {
        // A director under repair counts as out, just like a damaged one.
        int out1 = (s->director1Damage != 0 || s->director1Repairing == 1) ? 1 : 0;
        int out2 = (s->director2Damage != 0 || s->director2Repairing == 1) ? 1 : 0;
        out.directorModifier = out1 + out2 == 2 ? -50 : (out1 + out2 == 1 ? -10 : 0);
    }
    if (Battle().nationalCharacteristics && s->nation == 2)
        out.nationalModifier = 20;
    out.crewQualityModifier = CrewQualityModifier(s->crewQuality);
    out.crewFatigueModifier = CrewFatigueModifier(s->crewFatigue);
    int sea = kSeaStateModifier[TableIndex(w.seaState, 13)];
    if (s->shipType == SHIP_BB || s->shipType == SHIP_BC)
        sea += 10;
    else if (s->shipType == SHIP_CA)
        sea += 5;
    // The larger types' allowance may cancel the sea penalty but must not become a bonus in calm
    // water.
    out.seaStateModifier = sea > 0 ? 0 : sea;
    int ti = TableIndex(t->index, kShipsPerSide);
    int salvos = turret.isMain ? s->mainEngagement[ti][1] : s->secondaryEngagement[ti][1];
    out.rangingModifier = kRangingModifier[TableIndex(salvos, 8)];
    bool night = w.IsNight();
    if (Battle().restrictedVisibility && night) {
        float v = static_cast<float>(w.visibility);
        float bonus
            = static_cast<float>(NightTrainingModifier(s->nightTraining)) + NightVisibilityBonusSum(t, r, !display);
        if (bonus > 90.0f)
            bonus = 90.0f;
        // The better of visibility and night bonus counts, never below 20: visibility 10 with a
        // bonus of 45 gives -55.
        if (bonus > v)
            v = bonus;
        if (v < 20.0f)
            v = 20.0f;
        out.visibilityModifier = static_cast<int>(v - 100.0f);
    }
    int radar = kRadarBonus[TableIndex(s->radarRating, 4)];
    if (s->radarDamage != 0 || s->radarRepairing == 1)
        radar = 0;
    // Rating 2 in sea state 4 with rain gives 20 * 70 / 100 * 0.3 = 4.2, cut to 4.
    if (radar != 0) {
        if (r > RadarRangeYards(s, t))
            radar = 0;
        else
            radar = static_cast<int>(
                radar * (100 - kRadarLoss[TableIndex(w.seaState, 9)]) / 100.0f * (w.rain ? 0.3f : 1.0f));
    }
    out.radarModifier = radar;
    if (night)
        out.nightTrainingModifier = NightTrainingModifier(s->nightTraining);
    const DivisionFacts sd = w.DivisionOf(*s);
    // Evasive steering replaces the division's manoeuvre penalty; the two are not added.
    if (s->evasiveSteering)
        out.evasiveModifier = -20;
    else if (sd.firstLegStarted)
        out.manoeuvreModifier = sd.hardTurn ? -20 : -10;
    const ShipClassData& tc = t->ClassData();
    // Length times beam of 72000 is neutral: 800 by 100 gives 40 - 36 = 4.
    out.targetSizeModifier
        = static_cast<int>(static_cast<float>(tc.length) * static_cast<float>(tc.beam) / 2000.0f - 36.0f);
    if (t->evasiveSteering)
        out.targetEvasiveModifier = -30;
    if (p > 40) {
        int c = w.CountShipsTargeting(t);
        out.concentrationModifier = c >= 5 ? -25 : (c == 4 ? -20 : (c == 3 ? -15 : (c == 2 ? -10 : 0)));
    }
    float aspect = s->GetAspectAngle(t);
    int column = TableIndex(static_cast<int>(aspect) / 15, 7);
    // At full range p / 10 is 10, one past the last row, hence the TableIndex call.
    int row = TableIndex(p / 10, 10);
    out.aspectModifier = static_cast<int>(kAspectTable[row][column] / 3.0f);
    float knots = t->speed / 1852.0f * 3600.0f;
    // Neutral at 15 knots; a target at 30 knots gives -10.
    out.targetSpeedModifier = static_cast<int>((15.0f - knots) * 0.667f);
    if (!t->evasiveSteering && w.DivisionOf(*t).firstLegStarted)
        out.targetManoeuvreModifier = -20;

    int total = out.shipTypeModifier + out.batteryModifier + out.directorModifier + out.nationalModifier
        + out.crewQualityModifier + out.crewFatigueModifier + out.seaStateModifier + out.rangingModifier
        + out.visibilityModifier + out.radarModifier + out.nightTrainingModifier + out.evasiveModifier
        + out.manoeuvreModifier + out.targetSizeModifier + out.targetEvasiveModifier + out.concentrationModifier
        + out.aspectModifier + out.targetSpeedModifier + out.targetManoeuvreModifier;
    // The cap keeps the result between 0.2 and 1.8 times the base. The separate entries stay
    // uncapped, so they need not add up to the stored total.
    total = total < -80 ? -80 : (total > 80 ? 80 : total);
    out.totalModifier = total;

    float h = base + base * total / 100.0f;
    if (h < 0.1f)
        h = 0.1f;
    if (!display) {
        // Four barrels at 6 per cent give a threshold of 1600. A draw below it raises the chance
        // to 150 / 4 = 37.5 per cent, otherwise it is 0. If draws spread evenly over 0..9999, the
        // average stays 16 per cent of 37.5, again 6.
        int threshold = static_cast<int>(n * h * 2.0f / 3.0f * 100.0f);
        if (s->salvoDraw < threshold) {
            h = 3.0f / (2.0f * n) * 100.0f;
            out.straddled = 1;
        } else {
            h = 0.0f;
        }
    }
    // Applied after the draw, so poor contact weakens a straddle without making it rarer. Other
    // levels leave the chance unscaled.
    int contact = s->contactLevel[TableIndex(t->side, kSides)][ti];
    if (contact == 1) {
        h *= 0.5f;
        out.contactPercent = 50;
    } else if (contact == 2) {
        h *= 0.75f;
        out.contactPercent = 75;
    } else if (contact == 3) {
        out.contactPercent = 100;
    }
    out.finalChance = h;
    return h;
}

float Turret::GetHitChance(int salvoBarrels) const
{
    return ComputeHitChance(*this, salvoBarrels, hitChanceBreakdown);
}
