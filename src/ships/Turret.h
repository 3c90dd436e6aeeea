#pragma once
// The base record of every fitted ship part, and the gun records on it: a
// turret (main turret or secondary mount) and its barrels.

#include "platform/Types.h"
#include "scene/BattleEffects.h"

#include <cstdint>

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

struct GunData;

class Barrel : public ShipComponent {
public:
    void Init(bool viewerPools, Ship* owner, Turret* owningTurret, int modelPart);
    // Firing elevation toward the target in degrees, negative upward; 0 without one.
    float GetRequiredElevation(const Ship* target) const;
    // One step of elevation toward the target; guns come down 2.5 times as fast as they go up.
    void Elevate(const Ship* target, float dt);
    // Fires a shell at the target; true when one was put in flight.
    bool Fire(Ship* target, int salvoBarrels, float hitChance, int secondary, int visualOnly);

    Turret* turret = nullptr;
    MUZZLEFLASH* muzzleFlash = nullptr;
    // Elevation in degrees, negative upward. Kept here, not in a model part, so
    // that gunnery does not depend on which level of detail is shown.
    float elevation = 0.0f;
};

class Turret : public ShipComponent {
public:
    void Init(Ship* owner, int modelPart, int slotOrSide, int mount, int main);
    int GetBarrelCount() const;
    // Row of the gun table: the ship's main gun for a main turret, its secondary gun otherwise.
    int GetGunType() const;
    // The gun table row itself; null when the row is not in the table.
    const GunData* GetGun() const;
    // Penetration in inches at the present range of the target, for the panels; 0 without a target.
    float GetBeltPenetration() const;
    float GetDeckPenetration() const;
    // Trains toward the target inside the arc, runs the timers down and elevates the barrels.
    void Update(float dt);
    bool CanFire() const;
    // Hit chance in per cent of one shell at the target; salvoBarrels 0 for a display call.
    float GetHitChance(int salvoBarrels) const;

    Vec3 tiltAxis;
    int32_t tiltAngle = 0;
    uint8_t knockedOut = 0;
    uint8_t isMain = 0;
    int32_t position = 0; // main: slot 0..19; secondary: side 0 port, 1 starboard, 2 fore, 3 aft
    int32_t mountNumber = 0; // secondary: number on its side from 1; main: 0
    Ship* target = nullptr;
    int32_t ammunition = 2; // 0 HE, 1 AP, 2 COM
    Barrel barrels[kBarrelsPerTurret];
    BLACKSMOKE* damageSmoke = nullptr;
    int32_t damageParts[4] = { -1, -1, -1, -1 }; // decals by side letter L, R, T, B
    float reloadTimer = 0.0f;
    float flightTimer = 0.0f;
    uint8_t hasHitChance = 0;
    int32_t targetSlot = -1;
    // Training in degrees 0 to 360 relative to the ship's heading; the record,
    // not a model part, holds it so that every level of detail aims alike.
    float training = 0.0f;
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
