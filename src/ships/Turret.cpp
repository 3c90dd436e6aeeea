#include "ships/Turret.h"

#include <cmath>

#include "core/Game.h"
#include "ships/Ship.h"

const char kMainTurretLetters[kMainTurretSlots + 1] = "ABCDEGHIJLMNOQRTUXYZ";

Vec3 ShipComponent::GetWorldPosition() const
{
    if (!ship)
        return Vec3{};
    const SPATIALOBJECT* model = ship->GetCurrentLOD();
    if (!model || model->PartCount() == 0)
        return Vec3{};
    const ModelPart& root = model->parts[0];
    const SPATIALOBJECT& full = ship->lods[0];
    if (part <= 0 || part >= full.PartCount())
        return root.position;
    // The part's offset in the ship's frame, turned by the ship's heading.
    const Vec3& offset = full.parts[part].position;
    float h = root.yaw * 0.017453292f;
    float c = std::cos(h), s = std::sin(h);
    return Vec3{root.position.x + offset.x * c + offset.z * s, root.position.y + offset.y,
                root.position.z - offset.x * s + offset.z * c};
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
    muzzleFlash = game.world.NextCannonFire(viewerPools);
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
    SPATIALOBJECT& model = owner->lods[0];
    for (int i = 0; i < model.PartCount(); ++i) {
        ModelPart& p = model.parts[i];
        if (p.name.size() < 15 || p.name.compare(0, 6, "Damage") != 0 || p.name[10] != letter)
            continue;
        int sideIndex = -1;
        switch (p.name[14]) {
        case 'L': sideIndex = 0; break;
        case 'R': sideIndex = 1; break;
        case 'T': sideIndex = 2; break;
        case 'B': sideIndex = 3; break;
        default: break;
        }
        model.HidePart(i);
        if (sideIndex >= 0)
            damageParts[sideIndex] = i;
        p.frameScale = {2.0f, 2.0f, 2.0f};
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
