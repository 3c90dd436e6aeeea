/*
 * Resolves a shell that has struck a ship. ApplyShellHit decides between direct and plunging fire,
 * rolls the part of the ship struck, compares armour with penetration, and passes the damage on to
 * structure, flotation or a weapon mount. The outcome flags live in the shared shellHit, which the
 * damage functions read, so they must be set before damage is applied. Decals, smoke, fires,
 * sounds and messages follow from the same flags and rolls.
 */
#include "base/Utilities.h"
#include "ships/BattleContext.h"
#include "ships/Combat.h"
#include "ships/GunneryMath.h"
#include "ships/MessageTable.h"
#include "ships/Shells.h"
#include "ships/Ship.h"

#include <cmath>

// Describes the one hit being resolved. ApplyShellHit resets its flags, and a second hit must not
// start before the first is finished.
ShellHitState shellHit;

namespace {

// The values index the two percentage tables and the class names in ApplyShellHit, so their order
// must stay in step.
enum HitClass { kBelt = 0, kWeapons = 1, kStructure = 2, kDeck = 3 };

// Per cent by class in the order belt, weapons, structure, deck.
const int kHitClassDirect[4] = { 40, 15, 45, 0 };
// Like the direct row it must add up to 100, or a high roll would find no class and fall through
// to the deck.
const int kHitClassPlunging[4] = { 10, 20, 30, 40 };
// Indexed by the target's type; the rest goes to structure. A share of 80 splits 200 points of
// damage into 160 and 40.
const int kBeltFlotationShare[6] = { 50, 60, 80, 90, 100, 100 };
const int kDudChance[4] = { 10, 10, 30, 10 };

// Gives 0 to 99 as long as RandomNumber stays within 0..32767, so a test of `< 20` is a 20 per
// cent chance.
int Percentile()
{
    return (RandomNumber() * 100) / 32768;
}

// Gives 0 to n - 1. Callers test for an empty list first, since n = 0 would still return index 0.
int PickOf(int n)
{
    return (RandomNumber() * n) / 32768;
}

// A shell that fails to penetrate keeps a tenth of its effect for HE and AP, and far less for the
// remaining kind.
float DamageFactor(int ammunition, bool penetrated)
{
    switch (ammunition) {
    case Ammunition::HE:
        return penetrated ? 2.0f : 0.2f;
    case Ammunition::AP:
        return penetrated ? 1.0f : 0.1f;
    default:
        return penetrated ? 1.3f : 0.05f;
    }
}

// Returns a model part number; the callers treat a negative one as no part.
int DamagePart(const Ship* ship, int group, int letter)
{
    return ship->damagePart[TableIndex(group, kDamageGroups)][TableIndex(letter, kDamageLetters)];
}

// Judged by the first level of detail alone. A missing model or a part number outside it counts as
// not shown.
bool IsPartShown(const Ship* ship, int part)
{
    if (!ship->lods[0] || part < 0 || part >= ship->lods[0]->PartCount())
        return false;
    return ship->lods[0]->PartShown(part);
}

void ShowDamagePart(Ship* ship, int part)
{
    if (part < 0)
        return;
    // The levels of detail may have different part counts, so the number is checked against each
    // one.
    for (int lod = 0; lod < 3; ++lod) {
        if (ship->lods[lod] && part < ship->lods[lod]->PartCount())
            ship->lods[lod]->ShowPart(part);
    }
}

// Decal, smoke and explosion at a struck location.
void MarkStruckLocation(Ship* t, int group, int letter)
{
    // Group and letter index damageSmoke directly below, so they must be within its bounds; only
    // the part lookup goes through TableIndex.
    int part = DamagePart(t, group, letter);
    ShowDamagePart(t, part);
    // A location gets one smoke column however often it is struck. In a network battle none is
    // made here for a ship with controller 2.
    if (!(Battle().multiplayer && t->controller == 2) && !t->damageSmoke[group][letter]) {
        BLACKSMOKE* smoke = Battle().NewBlackSmoke();
        float scale = RandomRange(100, 150) / 100.0f;
        // If no smoke could be had the slot stays empty, and a later hit on the same place tries
        // again.
        if (smoke) {
            smoke->Init(scale);
            smoke->Start();
            t->damageSmoke[group][letter] = smoke;
        }
    }
    StartHitBurst(t, part);
}

int CountLiveMainTurrets(const Ship* t)
{
    int n = 0;
    for (const Turret& turret : t->mainTurrets)
        n += turret.present && turret.status != -1 ? 1 : 0;
    return n;
}

// For hits where no armour is compared: the shell counts as penetrating unless it is a dud. The
// flag is set first because ApplyStructureDamage scales by it.
void StructureOnlyHit(Ship* t, Ship* s, float damage, int ammunition)
{
    shellHit.penetrated = IsDudShell(s) ? 0 : 1;
    ApplyStructureDamage(t, damage, ammunition);
    Ship::UpdateFires(t, 0);
    Battle().PlayShellHitSound(t, false);
}

} // namespace

bool IsDudShell(const Ship* shooter)
{
    // Ten per cent holds without national characteristics or without a shooter.
    int chance = 10;
    if (Battle().nationalCharacteristics && shooter)
        chance = kDudChance[TableIndex(shooter->nation, 4)];
    return Percentile() < chance;
}

// Call it after the armour test has set the penetrated flag, because it may take that flag back.
// It concerns armour of one inch or less: an AP shell with 10 inches of direct penetration passes
// through with a chance of 70 + 10 = 80 per cent.
void CheckOverPenetration(float armour, int ammunition, float pen)
{
    if (armour > 1.0f)
        return;
    int chance = 0;
    if (shellHit.plunging) {
        if (pen > 3.0f)
            chance = pen <= 6.0f ? 70 : 80;
    } else if (pen > 8.0f) {
        chance = pen <= 12.0f ? 70 : 80;
    }
    if (chance == 0)
        return;
    if (ammunition == Ammunition::AP || ammunition == Ammunition::COM)
        chance += 10;
    if (Percentile() < chance) {
        // Clearing penetrated as well makes the callers skip the decal and the critical hits, and
        // selects the weak damage factor.
        shellHit.overPenetrated = 1;
        shellHit.penetrated = 0;
    }
}

void ApplyStructureDamage(Ship* ship, float amount, int ammunition)
{
    // An AP shell that passes through does 0.1 * 0.05 of its damage: 1000 points become 5.
    amount *= DamageFactor(ammunition, shellHit.penetrated != 0);
    if (shellHit.overPenetrated)
        amount *= 0.05f;
    ship->structure -= amount;
    // Once structure runs out, half of the whole scaled amount goes to flotation, not half of the
    // excess. With structure 30 and an amount of 100, structure ends at 0 and flotation loses 50.
    if (ship->structure < 0.0f) {
        ship->flotation -= amount / 2.0f;
        ship->structure = 0.0f;
        if (ship->flotation < 0.0f)
            ship->flotation = 0.0f;
    }
    // Must follow the subtraction, since the number of decals is derived from the structure left.
    UpdateHullDamageDecals(ship);
}

// Unlike structure, flotation passes nothing on: what exceeds it is dropped at zero.
void ApplyFlotationDamage(Ship* ship, float amount, int ammunition)
{
    amount *= DamageFactor(ammunition, shellHit.penetrated != 0);
    if (shellHit.overPenetrated)
        amount *= 0.05f;
    ship->flotation -= amount;
    if (ship->flotation < 0.0f)
        ship->flotation = 0.0f;
}

int CountShownHullDecals(const Ship* ship)
{
    // The same groups as in ShowHullDamageDecal; if the lists differed, the count would not match
    // what can be added.
    static const int groups[3] = { 0, 1, 7 };
    int n = 0;
    for (int g : groups) {
        for (int l = 0; l < kDamageLetters; ++l) {
            int part = ship->damagePart[g][l];
            n += part >= 0 && IsPartShown(ship, part) ? 1 : 0;
        }
    }
    return n;
}

void UpdateHullDamageDecals(Ship* ship)
{
    int m = static_cast<int>(ship->ClassData().hitPoints);
    if (m <= 0)
        return;
    // Structure above the class's points (a scenario may give more) counts as none lost.
    float lost = static_cast<float>(m) - ship->structure;
    lost = lost < 0.0f ? 0.0f : (lost > static_cast<float>(m) ? static_cast<float>(m) : lost);
    // One decal is wanted per tenth of the points lost. With 5000 points and structure at 3200,
    // 1800 are lost and 3 are wanted. At most one is added per call, so heavy damage shows over
    // several hits.
    int wanted = (static_cast<int>(lost) * 10) / m;
    if (CountShownHullDecals(ship) < wanted)
        ShowHullDamageDecal(ship);
}

void ShowHullDamageDecal(Ship* ship)
{
    static const int groups[3] = { 0, 1, 7 };
    // Room for three groups of three letters; raising kDamageLetters or adding a group needs a
    // larger array.
    int candidates[9];
    int n = 0;
    for (int g : groups) {
        for (int l = 0; l < kDamageLetters; ++l) {
            int part = ship->damagePart[g][l];
            if (part >= 0 && !IsPartShown(ship, part))
                candidates[n++] = part;
        }
    }
    // Happens when all the hull decals are already shown or the ship has none; the hull then
    // simply stays as it is.
    if (n == 0)
        return;
    ShowDamagePart(ship, candidates[PickOf(n)]);
}

void ApplyShellHit(int row)
{
    if (row < 0 || row >= kShellRecords)
        return;
    const ShellRecord& rec = ShellTable::shells[row];
    Ship* t = rec.target;
    Ship* s = rec.shooter;
    BattleContext& w = Battle();
    // Read as a signed byte, so a stored 255 becomes -1 and is turned away by the check below.
    int gunRow = static_cast<int8_t>(rec.gun);
    if (!t || !s || gunRow < 0 || gunRow >= w.gunCount)
        return;
    const GunData& gun = w.guns[gunRow];
    const ShipClassData& c = t->ClassData();
    int ts = TableIndex(t->side, kSides), ti = TableIndex(t->index, kShipsPerSide);
    // Hits are counted before armour is looked at, so duds and shells that fail to penetrate are
    // included.
    if (rec.secondary)
        s->secondaryHitsOn[ts][ti] += 1;
    else
        s->mainHitsOn[ts][ti] += 1;
    // Reset here because the weapons branch never sets overPenetrated and would otherwise inherit
    // it from the previous hit.
    shellHit.penetrated = 0;
    shellHit.overPenetrated = 0;

    float p = rec.rangePercent;
    // The chance of plunging fire grows with the cube of the range percentage, in ten-thousandths:
    // 50 gives 2976, about 30 per cent, and from about 75 it is held at 9999.
    int d = static_cast<int>(p * p * p / 4200.0f * 100.0f);
    d = d < 0 ? 0 : (d > 9999 ? 9999 : d);
    shellHit.plunging = RandomNumber() % 10000 < 10000 - d ? 0 : 1;
    float pen = shellHit.plunging ? ShellTable::GetDeckPenetration(row, gun.penetration, rec.ammunition)
                                  : ShellTable::GetBeltPenetration(row, gun.penetration, rec.ammunition);
    Battle().RecordReplayEvent(REPLAY_SHELL_HIT, t, &pen);
    // Varies the gun's damage evenly between 50 and 150 per cent.
    float damage = gun.damage * (50 + (RandomNumber() * 101) / 32768) / 100.0f;

    const int* column = shellHit.plunging ? kHitClassPlunging : kHitClassDirect;
    int q = Percentile();
    int hitClass = kDeck;
    // Walks the running sum until it passes the roll: for direct fire a roll of 47 is not below 40
    // but is below 55, so it strikes weapons.
    for (int k = 0, sum = 0; k < 4; ++k) {
        sum += column[k];
        if (q < sum) {
            hitClass = k;
            break;
        }
    }
    // Weapons hits on this type are taken as belt hits, so ApplyWeaponsHit is not reached for it.
    if (hitClass == kWeapons && t->shipType == SHIP_TR)
        hitClass = kBelt;
    shellHit.hitClass = hitClass;
    static const char* const kClassNames[4] = { "belt", "weapons", "structure", "deck" };
    CombatTrace("hit %d.%d -> %d.%d %s %s %s pen %.2f damage %.0f", s->side, s->index, t->side, t->index, t->shortName,
        shellHit.plunging ? "plunging" : "direct", kClassNames[hitClass], pen, damage);

    switch (hitClass) {
    case kWeapons:
        ApplyWeaponsHit(t, s, c, damage, pen, rec.ammunition);
        return;
    case kBelt: {
        float a = c.beltArmour;
        // Armour equal to the penetration holds. The dud roll is made only when the armour is
        // beaten.
        shellHit.penetrated = a < pen && !IsDudShell(s) ? 1 : 0;
        CheckOverPenetration(a, rec.ammunition, pen);
        if (shellHit.penetrated) {
            // Group 2 is listed twice, so it takes half of the marks.
            static const int groups[4] = { 0, 1, 2, 2 };
            int group = groups[RandomNumber() % 4];
            int letter = RandomNumber() % 3;
            MarkStruckLocation(t, group, letter);
            // The number names the place struck and matches the one given to UpdateFires: 0
            // weapons, 1 structure, 2 belt, 3 deck. It is not the HitClass value.
            RollCriticalHits(t, 2, pen);
        }
        int f = kBeltFlotationShare[TableIndex(t->shipType, 6)];
        float toFlotation = f * damage / 100.0f, toStructure = (100 - f) * damage / 100.0f;
        if (toFlotation > 0.0f)
            ApplyFlotationDamage(t, toFlotation, rec.ammunition);
        if (toStructure > 0.0f)
            ApplyStructureDamage(t, toStructure, rec.ammunition);
        Ship::UpdateFires(t, 2);
        Battle().PlayShellHitSound(t, false);
        return;
    }
    case kDeck: {
        float a = c.deckArmour;
        shellHit.penetrated = a < pen && !IsDudShell(s) ? 1 : 0;
        CheckOverPenetration(a, rec.ammunition, pen);
        if (shellHit.penetrated) {
            MarkStruckLocation(t, 7, RandomNumber() % 3);
            RollCriticalHits(t, 3, pen);
        }
        // Damage is split evenly, but the structure call comes first and may already take some
        // flotation if structure runs out.
        ApplyStructureDamage(t, damage / 2.0f, rec.ammunition);
        ApplyFlotationDamage(t, damage / 2.0f, rec.ammunition);
        Ship::UpdateFires(t, 3);
        Battle().PlayShellHitSound(t, false);
        return;
    }
    default: {
        float a = c.structureArmour;
        shellHit.penetrated = a < pen && !IsDudShell(s) ? 1 : 0;
        CheckOverPenetration(a, rec.ammunition, pen);
        if (shellHit.penetrated) {
            static const int groups[3] = { 5, 4, 6 };
            int group = groups[RandomNumber() % 3];
            // Group 6 is marked at its first letter only; the other two use the first two letters.
            int letter = group == 6 ? 0 : RandomNumber() % 2;
            if (!rec.secondary && CanPlayerSeeEvent(nullptr, t))
                Battle().ReportShipEvent(105, s, t, 2.0f);
            MarkStruckLocation(t, group, letter);
            RollCriticalHits(t, 1, pen);
        }
        ApplyStructureDamage(t, damage, rec.ammunition);
        Ship::UpdateFires(t, 1);
        Battle().PlayShellHitSound(t, false);
        return;
    }
    }
}

// Tries torpedo mounts, light guns and secondaries in turn, each with its own roll, and otherwise
// strikes a main turret. For a ship with all of these the chances are 20, 8, 14.4 and 57.6 per
// cent. No over-penetration is checked here.
void ApplyWeaponsHit(Ship* t, Ship* s, const ShipClassData& c, float damage, float pen, int ammunition)
{
    if (c.hasTorpedoes && Percentile() <= 19) {
        // Puts the first working mount out of action, even if the shell then proves a dud. With
        // none left working the hit still does structure damage.
        for (TorpedoMount& m : t->torpedoMounts) {
            if (m.present && m.status != -1) {
                m.status = -1;
                break;
            }
        }
        shellHit.penetrated = IsDudShell(s) ? 0 : 1;
        ApplyStructureDamage(t, damage, ammunition);
        Ship::UpdateFires(t, 0);
        Battle().PlayShellHitSound(t, false);
        int left = 0;
        for (const TorpedoMount& m : t->torpedoMounts)
            left += m.present && m.status != -1 ? 1 : 0;
        if (left == 0) {
            // The message for the last mount is posted once per ship, while the one with a
            // remaining count comes with each such hit.
            if (!t->messageReported[18]) {
                t->messageReported[18] = 1;
                PostShipMessage(18, t, 0);
            }
        } else {
            PostShipMessage(17, t, left);
        }
        CombatTrace("weapons %d.%d torpedo mount hit, %d left", t->side, t->index, left);
        return;
    }
    if (t->lightGuns >= 1 && Percentile() <= 9) {
        t->lightGuns -= 1;
        StructureOnlyHit(t, s, damage, ammunition);
        CombatTrace("weapons %d.%d light gun hit, %d left", t->side, t->index, t->lightGuns);
        return;
    }
    if (Percentile() < 20) {
        int sides[4];
        int n = 0;
        // Sides are chosen by the class's mounts, not by those still working, so a side already
        // silenced can be struck again and just takes the damage.
        for (int side = 0; side < kSecondarySides; ++side) {
            if (c.secondaryMounts[side] > 0)
                sides[n++] = side;
        }
        if (n == 0) {
            StructureOnlyHit(t, s, damage, ammunition);
            return;
        }
        int side = sides[PickOf(n)];
        for (Turret& mount : t->secondaryMounts[side]) {
            if (mount.present && mount.status != -1) {
                // The mount is lost before armour is compared; the armour here decides only the
                // damage factor and the critical hits.
                t->TurretDestroyed(&mount);
                Battle().PlayShellHitSound(t, false);
                CombatTrace("weapons %d.%d secondary mount knocked out on side %d", t->side, t->index, side);
                break;
            }
        }
        float a = c.secondaryGunArmour;
        // Plunging shells meet half the armour: 4 inches count as 2.
        if (shellHit.plunging)
            a /= 2.0f;
        shellHit.penetrated = a < pen && !IsDudShell(s) ? 1 : 0;
        ApplyStructureDamage(t, damage, ammunition);
        if (shellHit.penetrated)
            RollCriticalHits(t, 0, pen);
        Ship::UpdateFires(t, 0);
        Battle().PlayShellHitSound(t, false);
        return;
    }
    Turret* candidates[kMainTurretSlots];
    int n = 0;
    for (Turret& turret : t->mainTurrets) {
        // Only turrets still in action can be picked, so a penetrating hit always costs one.
        if (turret.present && turret.status != -1)
            candidates[n++] = &turret;
    }
    if (n == 0) {
        StructureOnlyHit(t, s, damage, ammunition);
        return;
    }
    Turret* turret = candidates[PickOf(n)];
    float a = c.mainGunArmour;
    if (shellHit.plunging)
        a /= 2.0f;
    shellHit.penetrated = a < pen && !IsDudShell(s) ? 1 : 0;
    ApplyStructureDamage(t, damage, ammunition);
    if (shellHit.penetrated) {
        if (CanPlayerSeeEvent(nullptr, t))
            Battle().ReportShipEvent(103, t, nullptr, 2.0f);
        t->TurretDestroyed(turret);
        // The status must be -1 before the count below, or the lost turret would still be included
        // in the number reported.
        turret->status = -1;
        int left = CountLiveMainTurrets(t);
        CombatTrace("weapons %d.%d main turret %c destroyed, %d left", t->side, t->index,
            kMainTurretLetters[TableIndex(turret->position, kMainTurretSlots)], left);
        if (t->side == Battle().playerSide) {
            if (left == 0) {
                if (!t->messageReported[16]) {
                    t->messageReported[16] = 1;
                    PostShipMessage(16, t, 0);
                }
            } else {
                PostShipMessage(15, t, left);
            }
        }
        RollCriticalHits(t, 0, pen);
    }
    Ship::UpdateFires(t, 0);
    Battle().PlayShellHitSound(t, false);
}

void Ship::TurretDestroyed(Turret* turret)
{
    // A mount already lost is left alone, so it is not tilted again and gets no second smoke
    // column.
    if (!turret || turret->status == -1)
        return;
    turret->knockedOut = 1;
    turret->status = -1;
    // Without a target ComputeHitChance returns 0 for this turret.
    turret->target = nullptr;
    turret->tiltAxis = RandomRange(0, 100) < 51 ? Vec3 { 0.02f, 0.0f, -0.9f } : Vec3 { 0.02f, 0.0f, 0.9f };
    turret->tiltAngle = RandomRange(5, 20);
    // The wreck is thrown up to 100 degrees to either side. One wrap is enough for a training that
    // started within 0 to 360.
    float yaw = turret->training + static_cast<float>(RandomRange(0, 200) - 100);
    if (yaw < 0.0f)
        yaw += 360.0f;
    else if (yaw >= 360.0f)
        yaw -= 360.0f;
    turret->training = yaw;
    float scale = RandomRange(75, 100) / 100.0f;
    if (!turret->isMain)
        scale /= 2.0f;
    BLACKSMOKE* smoke = Battle().NewBlackSmoke();
    if (smoke) {
        smoke->Init(scale);
        smoke->Start();
    }
    // May be null when no smoke was available.
    turret->damageSmoke = smoke;
}
