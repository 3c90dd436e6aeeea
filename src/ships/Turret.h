#pragma once
// The base record of every fitted ship part, and the gun records on it: a
// turret (main turret or secondary mount) and its barrels.

#include <cstdint>

#include "core/SceneStandIns.h"
#include "platform/Types.h"

class Ship;
class Turret;

constexpr int kMainTurretSlots = 20;
constexpr int kSecondarySides = 4;
constexpr int kSecondaryMountsPerSide = 10;
constexpr int kBarrelsPerTurret = 4;

// Position letters of the 20 main-turret slots (F, K, P, S, V and W are not used).
extern const char kMainTurretLetters[kMainTurretSlots + 1];

class ShipComponent {
public:
    ShipComponent() = default;
    Vec3 GetWorldPosition() const;
    float GetHorizontalDistance(const Vec3& shipPosition) const;

    uint8_t present = 0;
    int32_t status = 0; // 0 working, -1 destroyed, above 0 seconds of repair left
    uint8_t powerLost = 0;
    int32_t part = -1;
    Ship* ship = nullptr;
};

class Barrel : public ShipComponent {
public:
    void Init(bool viewerPools, Ship* owner, Turret* owningTurret, int modelPart);

    Turret* turret = nullptr;
    MUZZLEFLASH* muzzleFlash = nullptr;
};

class Turret : public ShipComponent {
public:
    void Init(Ship* owner, int modelPart, int slotOrSide, int mount, int main);
    int GetBarrelCount() const;
    // Row of the gun table: the ship's main gun for a main turret, its secondary gun otherwise.
    int GetGunType() const;

    Vec3 tiltAxis;
    int32_t tiltAngle = 0;
    uint8_t knockedOut = 0;
    uint8_t isMain = 0;
    int32_t position = 0;    // main: slot 0..19; secondary: side 0 port, 1 starboard, 2 fore, 3 aft
    int32_t mountNumber = 0; // secondary: number on its side from 1; main: 0
    Ship* target = nullptr;
    int32_t ammunition = 2; // 0 HE, 1 AP, 2 COM
    Barrel barrels[kBarrelsPerTurret];
    BLACKSMOKE* damageSmoke = nullptr;
    int32_t damageParts[4] = {-1, -1, -1, -1}; // decals by side letter L, R, T, B
    float reloadTimer = 0.0f;
    float flightTimer = 0.0f;
    uint8_t hasHitChance = 0;
    int32_t targetSlot = -1;
};

// Magazine: rounds in the order HE, AP, COM.
struct Magazine {
    int32_t damage = 0;
    int32_t heRounds = 0;
    int32_t apRounds = 0;
    int32_t comRounds = 0;
};

// True for the main-turret slots that face aft and draw from magazine B.
bool IsAftTurret(int slot);
