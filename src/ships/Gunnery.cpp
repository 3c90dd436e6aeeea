/*
 * Runs the gun batteries of a ship, from choosing targets to launching shells, and its close-range
 * fire. The main and secondary turrets go through one routine, UpdateBattery, by way of a Battery
 * that points into the ship's own fields. Each pass gives turrets their targets, updates them, and
 * then fires one salvo per target once every turret assigned to it is ready. Barrel::Fire hands
 * each shell to ShellTable with its flight time and hit chance, so damage is not applied here.
 * Close-range fire works without turrets or shells and lowers structure and flotation directly.
 */
#include "base/Units.h"
#include "base/Utilities.h"
#include "ships/BattleContext.h"
#include "ships/Combat.h"
#include "ships/GunneryMath.h"
#include "ships/MessageTable.h"
#include "ships/NetworkHooks.h"
#include "ships/Shells.h"
#include "ships/Ship.h"

#include <cmath>

namespace {

// Sized by the secondary battery, but the main turrets go into the same arrays unchecked and must
// fit as well.
constexpr int kMaxBatteryTurrets = kSecondarySides * kSecondaryMountsPerSide;

// Seconds of flight, one entry per full 1000 yards of range.
const int kFlightTime[40] = { 1, 2, 3, 5, 6, 7, 9, 10, 12, 13, 15, 17, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40,
    43, 45, 47, 50, 52, 55, 58, 61, 64, 67, 69, 71, 73, 75, 77, 80 };

int32_t* MagazineCount(Magazine& m, int type)
{
    switch (type) {
    case Ammunition::HE:
        return &m.heRounds;
    case Ammunition::AP:
        return &m.apRounds;
    default:
        return &m.comRounds;
    }
}

// One battery's turrets in visiting order, with the fields that differ between the batteries.
struct Battery {
    // Apart from the flags and the count, the members point into the ship, so a copy of a Battery
    // still changes the real turrets, targets and settings. It must not outlive the ship.
    Turret* turrets[kMaxBatteryTurrets];
    int count = 0;
    bool main = true;
    Ship* (*targets)[2] = nullptr;
    // When set, both targets are offered to every turret and one ammunition setting serves them
    // all; when clear, each turret keeps to its targetSlot and each target has its own setting.
    uint8_t divisionControl = 0;
    // Per enemy index: [0] marks a target engaged in this pass, [1] is the running count of
    // salvoes at it.
    uint8_t (*engagement)[kShipsPerSide][2] = nullptr;
    int32_t* ammunitionSetting = nullptr;
    uint8_t autoAmmunition = 0;
    int32_t* targetAmmunition = nullptr;
    uint8_t* targetAutoAmmunition = nullptr;
    int32_t (*shotsAt)[kSides][kShipsPerSide] = nullptr;
};

Battery MainBattery(Ship& s)
{
    Battery b;
    for (Turret& t : s.mainTurrets)
        b.turrets[b.count++] = &t;
    b.main = true;
    b.targets = &s.mainTargets;
    b.divisionControl = s.mainDivisionControl;
    b.engagement = &s.mainEngagement;
    b.ammunitionSetting = &s.mainAmmunition;
    b.autoAmmunition = s.mainAutoAmmunition;
    b.targetAmmunition = s.mainTargetAmmunition;
    b.targetAutoAmmunition = s.mainTargetAutoAmmunition;
    b.shotsAt = &s.mainShotsAt;
    return b;
}

Battery SecondaryBattery(Ship& s)
{
    Battery b;
    // Side after side, so that index i can later be split back into side and mount by
    // kSecondaryMountsPerSide.
    for (auto& side : s.secondaryMounts) {
        for (Turret& t : side)
            b.turrets[b.count++] = &t;
    }
    b.main = false;
    b.targets = &s.secondaryTargets;
    b.divisionControl = s.secondaryDivisionControl;
    b.engagement = &s.secondaryEngagement;
    b.ammunitionSetting = &s.secondaryAmmunition;
    b.autoAmmunition = s.secondaryAutoAmmunition;
    b.targetAmmunition = s.secondaryTargetAmmunition;
    b.targetAutoAmmunition = s.secondaryTargetAutoAmmunition;
    b.shotsAt = &s.secondaryShotsAt;
    return b;
}

Magazine& TurretMagazine(Ship& s, const Turret& t)
{
    // All secondary mounts share one magazine, while main turrets draw on the forward or aft one
    // by position. A main turret can therefore run out of a type that the other end of the ship
    // still has.
    if (!t.isMain)
        return s.secondaryMagazineA;
    return IsAftTurret(t.position) ? s.magazineB : s.magazineA;
}

bool IsLightTarget(const Ship* t)
{
    return t->shipType == SHIP_DD || t->shipType == SHIP_TR;
}

// Loads the turret for a salvo at the target in slot c; the shells it may fire (0 when nothing qualifies).
int ChooseAmmunition(Ship& s, Battery& b, Turret& t, int c)
{
    // The caller must already have given the turret a target, because the automatic choice reads
    // its type: HE against DD and TR, AP against the rest. The other types follow as fallbacks in
    // a fixed order.
    int k = t.GetBarrelCount();
    bool single = !b.divisionControl;
    uint8_t automatic = single ? b.targetAutoAmmunition[c] : b.autoAmmunition;
    int32_t* setting = single ? &b.targetAmmunition[c] : b.ammunitionSetting;
    int order[3];
    int first = automatic ? (IsLightTarget(t.target) ? Ammunition::HE : Ammunition::AP) : *setting;
    if (first == Ammunition::HE) {
        order[0] = Ammunition::HE;
        order[1] = Ammunition::COM;
        order[2] = Ammunition::AP;
    } else if (first == Ammunition::COM) {
        order[0] = Ammunition::COM;
        order[1] = Ammunition::AP;
        order[2] = Ammunition::HE;
    } else {
        order[0] = Ammunition::AP;
        order[1] = Ammunition::COM;
        order[2] = Ammunition::HE;
    }
    Magazine& m = TurretMagazine(s, t);
    // A secondary battery under division control keeps a remainder too small for a turret; in the
    // other cases it is written off.
    bool discard = b.main || single;
    for (int type : order) {
        int32_t* count = MagazineCount(m, type);
        // The magazine must hold more than one round per barrel: a turret of 3 barrels needs 4
        // rounds, and with 3 left it moves on to the next type.
        if (*count > k) {
            t.ammunition = type;
            *setting = type;
            // The type found was also written back to the setting, so a fallback becomes the first
            // choice of later turrets and salvoes unless the choice is automatic.
            return k;
        }
        if (*count != 0 && discard)
            *count = 0;
    }
    return 0;
}

// One turret that is assigned to the target but cannot fire holds back the whole salvo. Turrets
// that are absent, have a non-zero status or aim elsewhere are passed over, and with no turret
// left the answer is false.
bool BatteryReady(const Battery& b, const Ship* target)
{
    bool any = false;
    for (int i = 0; i < b.count; ++i) {
        const Turret& t = *b.turrets[i];
        if (!t.present || t.status != 0 || t.target != target)
            continue;
        if (!t.CanFire())
            return false;
        any = true;
    }
    return any;
}

void UpdateBattery(Ship& s, Battery b, float dt)
{
    bool inArc[kMaxBatteryTurrets] = {};
    bool anyTurret = false;
    for (int i = 0; i < b.count; ++i)
        anyTurret = anyTurret || (b.turrets[i]->present && b.turrets[i]->status != -1);
    // A battery without a usable turret gives up both targets. A status other than 0 and -1 still
    // counts here, although such a turret neither trains nor fires.
    if (!anyTurret) {
        (*b.targets)[0] = nullptr;
        (*b.targets)[1] = nullptr;
        return;
    }
    // Only the marks are cleared; the running counts in [1] must last from salvo to salvo.
    for (auto& e : *b.engagement)
        e[0] = 0;

    for (int c = 0; c < 2; ++c) {
        Ship* target = (*b.targets)[c];
        if (!target)
            continue;
        for (int i = 0; i < b.count; ++i) {
            Turret& t = *b.turrets[i];
            // A turret that already bears on the first target is not offered the second, so under
            // division control the second target gets only the turrets that cannot reach the
            // first.
            if (!t.present || t.status != 0 || inArc[i] || !(b.divisionControl || t.targetSlot == c))
                continue;
            Vec3 from = t.GetWorldPosition();
            Vec3 to = target->GetPosition();
            float bearing = BattleContext::RelativeBearing(from.x, from.y, from.z, s.GetHeading(), to.x, to.y, to.z);
            inArc[i] = IsInTrainingArc(t.isMain != 0, t.position, bearing);
            if (b.divisionControl)
                t.target = inArc[i] ? target : nullptr;
            else
                t.target = inArc[i] && t.targetSlot >= 0 && t.targetSlot < 2 ? (*b.targets)[t.targetSlot] : nullptr;
        }
    }
    // Runs after the targets are assigned and before readiness is asked, so turrets act on this
    // pass's target.
    for (int i = 0; i < b.count; ++i) {
        if (b.turrets[i]->present && b.turrets[i]->status == 0)
            b.turrets[i]->Update(dt);
    }

    bool anyFired = false;
    for (int c = 0; c < 2; ++c) {
        Ship* target = (*b.targets)[c];
        if (!target || !BatteryReady(b, target))
            continue;
        // Drawn once per target and kept on the ship, so all turrets of the salvo see the same
        // value.
        s.salvoDraw = UniformDraw10000();
        int shells[kMaxBatteryTurrets] = {};
        int n = 0;
        // A separate loop, because GetHitChance needs the shell total of the whole salvo before
        // the first barrel fires.
        for (int i = 0; i < b.count; ++i) {
            Turret& t = *b.turrets[i];
            if (t.present && t.status == 0 && t.target == target) {
                shells[i] = ChooseAmmunition(s, b, t, c);
                n += shells[i];
            }
        }
        int ti = TableIndex(target->index, kShipsPerSide);
        int fired = 0;
        int aimed = 0;
        float lastChance = 0.0f;
        for (int i = 0; i < b.count; ++i) {
            Turret& t = *b.turrets[i];
            if (!t.present || t.status != 0 || !t.target)
                continue;
            // Ships in other states, such as sinking or sunk, are dropped. This also clears
            // turrets aimed at the other target, before its turn comes.
            if (t.target->state != SHIPSTATE_NORMAL && t.target->state != SHIPSTATE_OUT_OF_ACTION)
                t.target = nullptr;
            if (t.target != target)
                continue;
            ++aimed;
            float h = t.GetHitChance(n);
            lastChance = h;
            t.hasHitChance = h > 0.0f ? 1 : 0;
            bool turretFired = false;
            int barrels = t.GetBarrelCount();
            for (int k = 0; k < barrels && shells[i] > 0; ++k) {
                Barrel& barrel = t.barrels[k];
                // A barrel that is absent or refuses to fire uses no shell and is not counted, so
                // the next barrel can still take it.
                if (!barrel.present || !barrel.Fire(target, n, h, b.main ? 0 : 1, 0))
                    continue;
                (*b.shotsAt)[TableIndex(target->side, kSides)][ti] += 1;
                --shells[i];
                ++fired;
                turretFired = true;
                // Rounds are taken off one by one only under this setting, yet ChooseAmmunition
                // checks the stock in either case.
                if (Battle().restrictedAmmunition) {
                    int32_t* count = MagazineCount(TurretMagazine(s, t), t.ammunition);
                    if (*count > 0)
                        --*count;
                }
            }
            if (turretFired) {
                if (Battle().multiplayer)
                    MarkMountFired(s, b.main, b.main ? i : i / kSecondaryMountsPerSide, i % kSecondaryMountsPerSide);
                const GunData* gun = t.GetGun();
                // crewEfficiency multiplies the reload time, so a larger value means slower fire.
                t.reloadTimer = gun ? gun->reloadTime * s.crewEfficiency : 0.0f;
            }
            (*b.engagement)[ti][0] = 1;
        }
        if ((*b.engagement)[ti][0]) {
            // A main salvo counts once, a secondary one by the number of turrets aimed. The sum is
            // held at 255, since the byte would otherwise wrap round to a low count.
            int rise = b.main ? 1 : aimed;
            int v = (*b.engagement)[ti][1] + rise;
            (*b.engagement)[ti][1] = static_cast<uint8_t>(v > 255 ? 255 : v);
        }
        if (fired > 0) {
            anyFired = true;
            Vec3 p = s.GetPosition();
            Battle().PlaySoundAt(SalvoSoundId(fired, !b.main), 0, p.x, p.y, p.z);
            CombatTrace("salvo %d.%d %s -> %d.%d %s barrels %d chance %.2f%s", s.side, s.index,
                b.main ? "main" : "secondary", target->side, target->index, target->shortName, fired, lastChance,
                lastChance > 0.0f ? " straddle" : "");
        }
    }

    // The total must be above 0, as it is the divisor below.
    if (b.main && s.mainRoundsTotal > 0 && s.side == Battle().playerSide) {
        int rounds = s.magazineA.heRounds + s.magazineA.apRounds + s.magazineA.comRounds + s.magazineB.heRounds
            + s.magazineB.apRounds + s.magazineB.comRounds;
        int p = rounds * 100 / s.mainRoundsTotal;
        // Whole per cent, rounded down: of 800 rounds, 408 left give 51 and no message, 407 give
        // 50 and message 13. Message 14 needs 25 or less and a later pass than message 13; the
        // flags let each go out once.
        if (p < 51) {
            if (!s.messageReported[13]) {
                s.messageReported[13] = 1;
                PostShipMessage(13, &s, 0);
            } else if (p < 26 && !s.messageReported[14]) {
                s.messageReported[14] = 1;
                PostShipMessage(14, &s, 0);
            }
        }
    }
    // A salvo at one ship ends the run on all ships not engaged in this pass. While nothing fires,
    // as during reloading, the counts stay.
    if (anyFired) {
        for (auto& e : *b.engagement) {
            if (!e[0])
                e[1] = 0;
        }
    }
}

} // namespace

int FlightTimeSeconds(float rangeYards)
{
    // Ranges of 0 or less use the first entry; 12,500 yards give entry 12, which is 18 seconds.
    int k = rangeYards > 0.0f ? static_cast<int>(rangeYards / 1000.0f) : 0;
    return kFlightTime[TableIndex(k, 40)];
}

int SalvoSoundId(int barrels, bool secondary)
{
    // Main salvoes use ids 1 to 5, secondary ones 6 to 10: three secondary barrels give 8, nine
    // main barrels give 5.
    int n = barrels < 1 ? 1 : (barrels > 5 ? 5 : barrels);
    return (secondary ? 5 : 0) + n;
}

void Ship::UpdateMainBattery(float dt)
{
    // A ship the peer commands fires there: its salvoes arrive as pictures and its hits as messages.
    if (state != SHIPSTATE_NORMAL || (Battle().multiplayer && controller == 2))
        return;
    UpdateBattery(*this, MainBattery(*this), dt);
}

void Ship::UpdateSecondaryBattery(float dt)
{
    if (state != SHIPSTATE_NORMAL || (Battle().multiplayer && controller == 2))
        return;
    UpdateBattery(*this, SecondaryBattery(*this), dt);
}

bool Ship::AreMainGunsReady(const Ship* target)
{
    return BatteryReady(MainBattery(*this), target);
}

bool Ship::AreSecondaryGunsReady(const Ship* target)
{
    return BatteryReady(SecondaryBattery(*this), target);
}

// Returns true only when a shell was added. With visualOnly set it shows the muzzle flash, needs
// no target and returns false, so a caller cannot count it as a shot.
bool Barrel::Fire(Ship* target, int salvoBarrels, float hitChance, int secondary, int visualOnly)
{
    if (!turret || !ship || (!target && !visualOnly))
        return false;
    int presentCount = 0;
    bool found = false;
    for (const Barrel& b : turret->barrels) {
        if (b.present) {
            ++presentCount;
            found = found || &b == this;
        }
    }
    if (presentCount == 0 || !found)
        return false;
    const GunData* gun = turret->GetGun();
    if (!gun)
        return false;
    BattleContext& w = Battle();
    int side = TableIndex(ship->side, kSides), index = TableIndex(ship->index, kShipsPerSide);
    float bearing = ship->GetHeading() + turret->training;
    Vec3 muzzle = ship->GetPartWorldPosition(part);
    if (w.visibleToPlayer[side][index] > 0 && muzzleFlash) {
        // Damage of 600 gives a flash of scale 2; anything below 300 stays at 1.
        float scale = gun->damage / 300.0f;
        scale = scale < 1.0f ? 1.0f : (scale > 5.0f ? 5.0f : scale);
        muzzleFlash->Fire(ship->GetCurrentLOD(), muzzle, ship->speed, bearing, -elevation, scale);
    }
    if (visualOnly)
        return false;

    Vec3 a = ship->GetPosition(), b = target->GetPosition();
    float dx = a.x - b.x, dz = a.z - b.z;
    float r = std::sqrt(dx * dx + dz * dz) * kYardsPerMetre;
    // Range as a percentage of the gun's reach; a gun without a maximum range counts as firing at
    // its limit.
    float p = gun->maxRange > 0.0f ? r / gun->maxRange * 100.0f : 100.0f;
    int flight = FlightTimeSeconds(r);
    ShellTable::Add(
        static_cast<float>(flight), p, hitChance, ship, target, turret->ammunition, turret->GetGunType(), secondary);
    turret->flightTimer = static_cast<float>(flight);
    if (!secondary) {
        if (CanPlayerSeeEvent(ship, nullptr))
            Battle().ReportShipEvent(106, ship, target, 2.0f);
        // The index is checked before it is used, as there may be no valid selected ship.
        if (hitChance > 0.0f && ship->side == w.playerSide && w.selectedShip >= 0 && w.selectedShip < kShipsPerSide
            && w.ships[w.playerSide][w.selectedShip]
            && w.ships[w.playerSide][w.selectedShip]->division == ship->division)
            Battle().ReportShipEvent(13, ship, target, static_cast<float>(flight) + 1.0f);
    }
    if (w.IsNight()) {
        ship->recentGunfire = 1;
        ship->recentGunfireTimer = 15.0f;
        // The trace flies along the barrel's bearing, scattered, to the target's range.
        float scatter = (RandomNumber() % 120 - 60) / 100.0f;
        // In metres, unlike r, because the aim point is a world position. A scatter of 0.6 degrees
        // at 10,000 m moves it about 105 m sideways.
        float range = std::sqrt(dx * dx + dz * dz);
        float along = (bearing + scatter) * kRadiansPerDegree;
        Vec3 aim { muzzle.x + std::sin(along) * range, 0.0f, muzzle.z + std::cos(along) * range };
        TRACER* trace = new TRACER();
        trace->LaunchAt(muzzle, static_cast<float>(flight), 0, aim);
    }
    return true;
}

void Ship::UpdateCloseRangeFire(float dt)
{
    if (dt == 0.0f || visibleCount == 0)
        return;
    const ShipClassData& cls = ClassData();
    // Time is gathered so that the chance per second holds at any step size.
    bool lightFire = false, ccfFire = false;
    if (lightGuns > 0) {
        lightGunTime += dt;
        // Hundredths of a second, each worth 1 in 1000: a step of 0.05 s gives 5 units, a chance
        // of 0.5 per cent. The part below one unit stays for the next step.
        int units = static_cast<int>(lightGunTime * 100.0f);
        if (units > 0) {
            lightGunTime -= units / 100.0f;
            lightFire = RandomNumber() % 1000 < units;
        }
    }
    if (cls.ccfCount > 0) {
        closeRangeTime += dt;
        // Twice as many units per second as for the light guns, hence twice the chance.
        int units = static_cast<int>(closeRangeTime * 200.0f);
        if (units > 0) {
            closeRangeTime -= units / 200.0f;
            ccfFire = RandomNumber() % 1000 < units;
        }
    }
    if (!lightFire && !ccfFire)
        return;
    int q = cls.hitPoints > 0.0f ? static_cast<int>(structure / cls.hitPoints * 100.0f) : 0;
    // A second roll weighs the guns by remaining structure: 12 guns at 50 per cent give 6, so
    // rolls of 0 to 6 pass.
    if (lightFire)
        lightFire = RandomNumber() % 100 <= lightGuns * q / 100;
    // For example, 40 at 75 per cent give 30, which costs a target 6 structure, or 3 flotation
    // once its structure is used up.
    int effective = ccfFire ? cls.ccfCount * q / 100 : 0;
    BattleContext& w = Battle();
    int other = side == 0 ? 1 : 0;
    for (int i = 0; i < w.shipCount[other] && i < kShipsPerSide; ++i) {
        Ship* e = w.ships[other][i];
        if (!e || !e->inUse || e->state == SHIPSTATE_SINKING || e->state == SHIPSTATE_SUNK
            || e->state == SHIPSTATE_DISENGAGED || (Battle().multiplayer && e->controller == 2))
            continue;
        Vec3 a = GetPosition(), b = e->GetPosition();
        int d = static_cast<int>(Distance3D(a.x, a.y, a.z, b.x, b.y, b.z));
        // Distance is in whole metres, so 5000 still counts. Each enemy in reach has its own even
        // chance, and one pass can hit several.
        if (lightFire && d < 5001 && RandomNumber() % 2 == 1) {
            e->structure -= 70.0f;
            // Flotation suffers only when structure would fall below 0: from 50 it stops at 0 and
            // flotation loses 35, while from 100 only structure drops, to 30.
            if (e->structure < 0.0f) {
                e->structure = 0.0f;
                e->flotation = e->flotation - 35.0f < 0.0f ? 0.0f : e->flotation - 35.0f;
            }
            UpdateHullDamageDecals(e);
        }
        if (ccfFire && d < 2001 && RandomNumber() % 2 == 1) {
            e->structure -= static_cast<float>(effective / 5);
            if (e->structure < 0.0f) {
                e->structure = 0.0f;
                float f = e->flotation - static_cast<float>(effective / 10);
                e->flotation = f < 0.0f ? 0.0f : f;
            }
            UpdateHullDamageDecals(e);
        }
    }
}
