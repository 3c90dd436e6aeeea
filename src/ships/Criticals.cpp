/*
 * Rolls the critical hits that follow a shell hit and applies them to the ship. RollCriticalHits
 * decides between none, one and two, draws a type for each from the table row of the hit and
 * passes it to ApplyCriticalHit, which changes the ship's state. Most systems hold a repair
 * countdown in which -1 means lost for good, and DamageControl later runs the positive ones down.
 * The row depends on shellHit.penetrated, so penetration must be settled before the roll.
 */
#include "base/Utilities.h"
#include "ships/BattleContext.h"
#include "ships/Combat.h"
#include "ships/MessageTable.h"
#include "ships/Ship.h"

namespace {

// Rows by table index (0 weapons, 1 structure, 2 belt, 3 deck), then not penetrated / penetrated.
const int8_t kCriticalTable[4][2][20] = {
    { { 0 }, { 3 } },
    { { 0, 0, 0, 0, 0, 7, 7, 7, 7, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9 },
        { 0, 0, 0, 0, 0, 0, 6, 6, 8, 8, 8, 8, 7, 7, 7, 7, 7, 7, 7, 7 } },
    { { 0 }, { 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 2, 2, 4, 3, 11, 11, 5, 10 } },
    { { 0 }, { 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 2, 2, 3, 4, 11, 11, 5, 10 } },
};
// Lowest percentile giving one and two critical hits, by table index.
const int kOneCritical[4] = { 60, 60, 50, 40 };
// For a belt hit (index 2) percentiles 0 to 49 give none, 50 to 79 one and 80 to 99 two.
const int kTwoCriticals[4] = { 90, 90, 80, 80 };

// Indexed by critical type; types 0 and 4 have no effect and are not traced.
const char* const kCriticalNames[12] = { "none", "propulsion", "rudder", "magazine", "none", "damage control", "bridge",
    "radar", "directors", "searchlight", "structure", "flotation" };

// Adds repair time to a countdown unless the system is lost for good.
void AddRepairTime(int32_t& countdown, int seconds)
{
    // Adding to -1 would make a positive countdown, and the lost system would come back once it
    // ran out.
    if (countdown != -1)
        countdown += seconds;
}

void LoseMagazine(Magazine& m)
{
    m.damage = -1;
    m.heRounds = 0;
    m.apRounds = 0;
    m.comRounds = 0;
}

} // namespace

int ShortRepairTime()
{
    // Gives 60 to 359.
    return 60 + RandomNumber() % 300;
}

int LongRepairTime()
{
    // Gives 240 to 1439.
    return 240 + RandomNumber() % 1200;
}

int CriticalTableEntry(int tableIndex, bool penetrated, int entry)
{
    // Both indices are clamped. Rows written with a single value are zero in the other 19 entries,
    // so a penetrating weapons hit has one magazine entry in twenty.
    return kCriticalTable[TableIndex(tableIndex, 4)][penetrated ? 1 : 0][TableIndex(entry, 20)];
}

void RollCriticalHits(Ship* ship, int k, float pen)
{
    // Clamped here as well, because the two threshold arrays are indexed directly.
    k = TableIndex(k, 4);
    int q = (RandomNumber() * 100) / 32768;
    int n = q >= kTwoCriticals[k] ? 2 : (q >= kOneCritical[k] ? 1 : 0);
    // Every hit draws its own entry, so two criticals may be of the same type and add up.
    for (int i = 0; i < n; ++i)
        ApplyCriticalHit(CriticalTableEntry(k, shellHit.penetrated != 0, (RandomNumber() * 20) / 32768), ship, pen);
}

void ApplyCriticalHit(int type, Ship* ship, float pen)
{
    if (!ship)
        return;
    const ShipClassData& cls = ship->ClassData();
    if (type >= 1 && type <= 11 && type != 4)
        CombatTrace("critical %d.%d %s %s", ship->side, ship->index, ship->shortName, kCriticalNames[type]);
    switch (type) {
    case 1: {
        // Propulsion lost for good takes no further damage; adding repair time to -1 would revive
        // it.
        if (ship->propulsionDamage == -1)
            return;
        int r = RandomNumber() % 100;
        // Of 100 draws, 50 cost 10 per cent of propulsion, 41 cost 20 and the last 9 add a long
        // repair instead. Reaching 0 per cent makes the loss permanent.
        if (r <= 90) {
            ship->propulsionPercent -= r < 50 ? 10.0f : 20.0f;
            if (ship->propulsionPercent <= 0.0f) {
                ship->propulsionPercent = 0.0f;
                ship->propulsionDamage = -1;
            }
        } else {
            ship->propulsionDamage += LongRepairTime();
        }
        return;
    }
    case 2: {
        int r = RandomNumber() % 100;
        int t = r < 15 ? ShortRepairTime() : LongRepairTime();
        AddRepairTime(ship->steeringDamage, t);
        return;
    }
    case 3: {
        int r = RandomNumber() % 100;
        // One magazine, picked evenly, loses all its rounds even if the explosion below does not
        // follow.
        LoseMagazine(r < 50 ? ship->magazineA : ship->magazineB);
        // One chance in four: the ship loses all flotation at once. The trace names either side's
        // ship, but the message is posted just for the player's side.
        if (RandomNumber() % 100 < 25) {
            StartShellHitExplosion(ship, Vec3 {});
            ship->flotation = 0.0f;
            CombatTrace("critical %d.%d %s magazine explodes", ship->side, ship->index, ship->shortName);
            if (ship->side == Battle().playerSide)
                PostShipMessage(Msg::MagazineExplodes, ship, 0);
        }
        return;
    }
    case 5: {
        int r = RandomNumber() % 100;
        int t = r < 10 ? ShortRepairTime() : LongRepairTime();
        AddRepairTime(ship->damageControlDamage, t);
        return;
    }
    case 6: {
        // The shell must beat the conning tower armour; a penetration equal to it does nothing.
        if (ship->bridgeDamage == -1 || !(pen > cls.conningTowerArmour))
            return;
        int r = RandomNumber() % 100;
        ship->bridgeDamage += r < 10 ? ShortRepairTime() : LongRepairTime();
        return;
    }
    case 7: {
        if (ship->radarRating == 0 || ship->radarDamage == -1)
            return;
        int r = RandomNumber() % 100;
        // 10 in 100 add a short repair, 85 a long one and 5 destroy the radar. New time is added
        // to what is still left.
        if (r < 10)
            ship->radarDamage += ShortRepairTime();
        else if (r < 95)
            ship->radarDamage += LongRepairTime();
        else
            ship->radarDamage = -1;
        return;
    }
    case 8: {
        int r = RandomNumber() % 100;
        // Drawn before the outcome is looked at, so both paths use up this random number.
        bool first = RandomNumber() % 100 < 50;
        int32_t& director = first ? ship->director1Damage : ship->director2Damage;
        if (r >= 95) {
            director = -1;
            return;
        }
        int t = r < 10 ? ShortRepairTime() : LongRepairTime();
        AddRepairTime(director, t);
        return;
    }
    case 9: {
        // One mount out of all the slots is lost for good, whatever its state was.
        SearchLight& light = ship->searchlights[RandomNumber() % kSearchlightMounts];
        light.status = -1;
        return;
    }
    case 10: {
        int m = static_cast<int>(cls.hitPoints);
        int r = RandomNumber() % 100;
        // With 200 hit points the share is 10 in four cases out of five and 20 otherwise, so the
        // loss is 10 to 19 or 20 to 39.
        int share = r < 80 ? m / 20 : m / 10;
        // Classes too small for a share lose nothing rather than divide by zero.
        int loss = share > 0 ? RandomNumber() % share + share : 0;
        ship->structure -= static_cast<float>(loss);
        // Once structure is used up, half of the whole loss, not of the excess, goes to flotation:
        // a loss of 15 against 5 points left takes 7.
        if (ship->structure < 0.0f) {
            ship->structure = 0.0f;
            float f = ship->flotation - static_cast<float>(loss / 2);
            ship->flotation = f < 0.0f ? 0.0f : f;
        }
        return;
    }
    case 11: {
        int f = static_cast<int>(cls.floatPoints);
        // Half the draws use a twentieth and half a tenth: 200 float points lose 10 to 19 or 20 to
        // 39. A share of 0 would make the remainder undefined, so it loses nothing.
        int share = RandomNumber() % 20 < 10 ? f / 20 : f / 10;
        int loss = share > 0 ? RandomNumber() % share + share : 0;
        float left = ship->flotation - static_cast<float>(loss);
        ship->flotation = left < 0.0f ? 0.0f : left;
        return;
    }
    default:
        return;
    }
}
