#pragma once
// Torpedo mounts and the torpedoes they carry.

#include <cstdint>

#include "platform/Types.h"
#include "ships/Turret.h"

class TorpedoMount;

constexpr int kTorpedoMounts = 4;
constexpr int kTorpedoesPerMount = 32;

class Torpedo {
public:
    void Init(TorpedoMount* owner, float warheadValue);

    TorpedoMount* mount = nullptr;
    uint8_t spare = 0;
    uint8_t running = 0;
    float displayTimeLeft = 0.0f;
    float displaySpeed = 0.0f;
    float timeLeft = 0.0f;
    float runTime = 0.0f;
    float hitLockout = 0.0f;
    float warhead = 0.0f;
    float speed = 0.0f;
    float distanceAtFiring = 0.0f;
    int32_t contactLevelAtFiring = 0;
    Vec3 position;
    float heading = 90.0f;
    Ship* target = nullptr;
};

class TorpedoMount : public ShipComponent {
public:
    // Fits mount number (0..3) from the ship's class row on a model part; false
    // when the class names a torpedo type the table lacks (the mount stays unfitted).
    bool Init(Ship* owner, int modelPart, int number);
    void Clear();

    int32_t mountNumber = 0;
    char torpedoType[32] = {};
    char mountName[32] = {};
    char mountSide[32] = {};
    int32_t tubeCount = 0;
    int32_t spareSalvos = 0;
    int32_t salvosFired = 0;
    int32_t torpedoesLeft = 0;
    int32_t torpedoesInLastSalvo = 0;
    int32_t hitsOfLastSalvo = 0;
    float timeToTarget = 0.0f;
    float runTimeLeft = 0.0f;
    int32_t navy = 0;
    float ranges[3] = {};
    float speeds[3] = {};
    Ship* target = nullptr;
    Torpedo torpedoes[kTorpedoesPerMount];
};
