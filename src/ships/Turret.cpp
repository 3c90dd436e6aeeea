/*
 * Places ship parts in the world and aims the guns. Turret::Update trains the turret toward its
 * target and then elevates its barrels, which ask the turret for the gun row; CanFire checks that
 * both movements have arrived and that the timers have run out. Aiming state lives in the turret
 * and barrel records, while positions come from the ship's models. The aiming code treats a
 * missing ship, target or gun row as nothing to aim at.
 */
#include "ships/Turret.h"

#include "base/Units.h"
#include "ships/BattleContext.h"
#include "ships/GunneryMath.h"
#include "ships/Ship.h"

#include <cmath>

namespace {

float RangeYards(const Ship* from, const Ship* to)
{
    Vec3 a = from->GetPosition();
    Vec3 b = to->GetPosition();
    float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz) * kYardsPerMetre;
}

} // namespace

const char kMainTurretLetters[kMainTurretSlots + 1] = "ABCDEGHIJLMNOQRTUXYZ";

// The part number counts in the full model, so the offset is read from lods[0], while position and
// heading come from the model now shown. Part 0, or a number outside the full model, gives the
// root itself.
Vec3 ShipComponent::GetWorldPosition() const
{
    if (!ship)
        return Vec3 {};
    const PartModel* model = ship->GetCurrentLOD();
    if (!model || model->PartCount() == 0)
        return Vec3 {};
    const Vec3 root = model->RootPosition();
    const PartModel& full = *ship->lods[0];
    if (part <= 0 || part >= full.PartCount())
        return root;
    // The part's offset in the ship's frame, turned by the ship's heading.
    const Vec3 offset = full.PartOffset(part);
    float h = model->PartYaw(0) * kRadiansPerDegree;
    float c = std::cos(h), s = std::sin(h);
    // The offset turns clockwise with the heading: at 90 degrees a part with z 10 lands 10 further
    // along x.
    return Vec3 { root.x + offset.x * c + offset.z * s, root.y + offset.y, root.z - offset.x * s + offset.z * c };
}

float ShipComponent::GetHorizontalDistance(const Vec3& shipPosition) const
{
    Vec3 p = GetWorldPosition();
    float dx = p.x - shipPosition.x, dz = p.z - shipPosition.z;
    return std::sqrt(dx * dx + dz * dz);
}

void Barrel::Init(bool viewerPools, Ship* owner, Turret* owningTurret, int modelPart)
{
    present = 1;
    ship = owner;
    turret = owningTurret;
    part = modelPart;
    muzzleFlash = Battle().NextCannonFire(viewerPools);
}

void Turret::Init(Ship* owner, int modelPart, int slotOrSide, int mount, int main)
{
    ship = owner;
    part = modelPart;
    position = slotOrSide;
    mountNumber = mount;
    isMain = main ? 1 : 0;
    target = nullptr;
    present = 1;
    ammunition = 2;
    targetSlot = -1;
    reloadTimer = 0.0f;
    flightTimer = 0.0f;
    hasHitChance = 0;
    for (int32_t& d : damageParts)
        d = -1;
    if (!owner || position < 0 || position >= kMainTurretSlots)
        return;
    char letter = kMainTurretLetters[position];
    PartModel& model = *owner->lods[0];
    for (int i = 0; i < model.PartCount(); ++i) {
        const std::string& partName = model.PartName(i);
        // The length test comes first because characters 10 and 14 are read next: 10 is the
        // turret's letter and 14 the side.
        if (partName.size() < 15 || partName.compare(0, 6, "Damage") != 0 || partName[10] != letter)
            continue;
        int sideIndex = -1;
        switch (partName[14]) {
        case 'L':
            sideIndex = 0;
            break;
        case 'R':
            sideIndex = 1;
            break;
        case 'T':
            sideIndex = 2;
            break;
        case 'B':
            sideIndex = 3;
            break;
        default:
            break;
        }
        // A part with an unknown side letter is still hidden and scaled, but gets no entry in
        // damageParts.
        model.HidePart(i);
        if (sideIndex >= 0)
            damageParts[sideIndex] = i;
        model.SetPartScale(i, { 2.0f, 2.0f, 2.0f });
    }
}

int Turret::GetBarrelCount() const
{
    int n = 0;
    for (const Barrel& b : barrels)
        n += b.present ? 1 : 0;
    return n;
}

int Turret::GetGunType() const
{
    if (!ship)
        return -1;
    return isMain ? ship->mainGun : ship->secondaryGun;
}

bool IsAftTurret(int slot)
{
    return slot == 7 || slot == 8 || (slot >= 12 && slot <= 19);
}

const GunData* Turret::GetGun() const
{
    int row = GetGunType();
    if (row < 0 || row >= Battle().gunCount)
        return nullptr;
    return &Battle().guns[row];
}

// The penetration helper takes the range as a percentage of the gun's maximum: 12000 yards of
// 30000 is 40. The test on maxRange keeps the division off zero.
float Turret::GetBeltPenetration() const
{
    const GunData* gun = GetGun();
    if (!gun || !target || !ship || !(gun->maxRange > 0.0f))
        return 0.0f;
    return BeltPenetration(gun->penetration, RangeYards(ship, target) / gun->maxRange * 100.0f, ammunition);
}

float Turret::GetDeckPenetration() const
{
    const GunData* gun = GetGun();
    if (!gun || !target || !ship || !(gun->maxRange > 0.0f))
        return 0.0f;
    return DeckPenetration(gun->penetration, RangeYards(ship, target) / gun->maxRange * 100.0f, ammunition);
}

// A destroyed turret stops here, timers included. One under repair (status above 0) still trains
// and elevates, and it is CanFire that holds its fire.
void Turret::Update(float dt)
{
    if (status == -1)
        return;
    const GunData* gun = GetGun();
    if (target && gun && ship) {
        Vec3 from = GetWorldPosition();
        Vec3 to = target->GetPosition();
        float b = BattleContext::RelativeBearing(from.x, from.y, from.z, ship->GetHeading(), to.x, to.y, to.z);
        float step = dt * gun->trainingRate;
        b = LimitToTrainingArc(isMain != 0, position, b);
        float a = training;
        if (a != b) {
            float d = a - b;
            // Picks the shorter way round. From 10 to 350, d is -340, so the training falls
            // through 0 and wraps to 360 instead of climbing 340 degrees. A step larger than the
            // gap lands exactly on b.
            if (d < -180.0f || (d > 0.0f && d < 180.0f)) {
                a = std::fabs(d) < step ? b : a - step;
                if (a < 0.0f)
                    a += 360.0f;
            } else {
                a = std::fabs(d) < step ? b : a + step;
                if (a >= 360.0f)
                    a -= 360.0f;
            }
            training = a;
        }
    }
    // Clamped to exactly 0, since CanFire compares both timers with 0.
    reloadTimer = reloadTimer > dt ? reloadTimer - dt : 0.0f;
    flightTimer = flightTimer > dt ? flightTimer - dt : 0.0f;
    for (Barrel& barrel : barrels) {
        if (barrel.present)
            barrel.Elevate(target, dt);
    }
}

bool Turret::CanFire() const
{
    if (!target || !ship)
        return false;
    const BattleContext& w = Battle();
    if (w.IsShipUnseenBySide(w.playerSide, target->side, target->index))
        return false;
    const GunData* gun = GetGun();
    if (!gun || RangeYards(ship, target) > gun->maxRange)
        return false;
    if (status != 0)
        return false;
    // The first barrel speaks for the whole turret; without it the turret cannot fire.
    const Barrel& first = barrels[0];
    if (!first.present)
        return false;
    float required = first.GetRequiredElevation(target);
    if (!(first.elevation > required - 0.5f && first.elevation < required + 0.5f))
        return false;
    Vec3 from = GetWorldPosition();
    Vec3 to = target->GetPosition();
    float heading = ship->GetHeading();
    float targetBearing = BattleContext::RelativeBearing(from.x, from.y, from.z, heading, to.x, to.y, to.z) + heading;
    if (targetBearing >= 360.0f)
        targetBearing -= 360.0f;
    float pointing = heading + training;
    if (pointing >= 360.0f)
        pointing -= 360.0f;
    // Update holds the training inside the arc, so a target beyond it fails this test without a
    // separate arc check.
    if (!(std::fabs(targetBearing - pointing) < 0.5f))
        return false;
    // Unless hasHitChance is set, the turret also waits for flightTimer to run out.
    if (!hasHitChance && flightTimer != 0.0f)
        return false;
    return reloadTimer == 0.0f;
}

float Barrel::GetRequiredElevation(const Ship* target) const
{
    if (!target || !turret)
        return 0.0f;
    const GunData* gun = turret->GetGun();
    if (!gun)
        return 0.0f;
    float rangeYards = GetHorizontalDistance(target->GetPosition()) * kYardsPerMetre;
    return RequiredElevation(rangeYards, gun->muzzleVelocity, gun->maxElevation);
}

// Up is negative, so a required angle at or above the present one means lowering. At a rate of 4
// and a dt of 0.5, a gun at -10 wanted at -4 moves 5 degrees to -5; the 1 degree left is less than
// a step, so the next call lands on -4.
void Barrel::Elevate(const Ship* target, float dt)
{
    if (!target || !turret)
        return;
    const GunData* gun = turret->GetGun();
    if (!gun)
        return;
    float e = GetRequiredElevation(target);
    float p = elevation;
    if (e >= p) {
        float step = dt * gun->elevationRate * 2.5f;
        p = std::fabs(e - p) < step ? e : p + step;
    } else {
        float step = dt * gun->elevationRate;
        p = std::fabs(e - p) < step ? e : p - step;
    }
    elevation = p;
}
