#pragma once
// The blast of a gun barrel (three smoke puffs that fly a short way along the
// barrel and drift with the ship) and the particle thrown under gravity that
// hit bursts and flares use. Display only: they never change the battle.

#include "platform/Types.h"
#include "platform/rm/Frame.h"
#include "scene/DecalAnimation.h"

#include <cstdint>

class LIGHT;
class PartModel;

class PARTICLE {
public:
    PARTICLE() = default;
    PARTICLE(const char* name, int frameCount, const float* sizes, float framesPerSecond, uint8_t loop);
    PARTICLE(const PARTICLE&) = delete;
    PARTICLE& operator=(const PARTICLE&) = delete;
    ~PARTICLE();

    void Init(const char* name, int frameCount, const float* sizes, float framesPerSecond, uint8_t loop);
    // Angles in degrees, speed in m/s.
    void Throw(const Vec3& point, float azimuth, float elevation, float speed);
    void Update(float dt);
    void Stop();

    DecalAnimation* decal = nullptr;
    Vec3 velocity;
    uint8_t active = 0;
    // Seconds since the throw: a particle ends when its run is over, whether or not its decal
    // was stepped (a decal outside a scene, or without textures, never runs out).
    float age = 0.0f;
};

class MUZZLEFLASH {
public:
    static constexpr int kPuffs = 3;
    static constexpr int kSizes = 10;
    static constexpr float kPuffInterval = 0.3f;
    static constexpr float kBaseRate = 6.5f;

    MUZZLEFLASH();
    MUZZLEFLASH(const MUZZLEFLASH&) = delete;
    MUZZLEFLASH& operator=(const MUZZLEFLASH&) = delete;
    ~MUZZLEFLASH();

    void Init(int withLight);
    // Scale 1 to 5 from the gun; a flash whose blast runs only takes the new sizes.
    void Fire(const PartModel* shipModel, const Vec3& muzzlePoint, float shipSpeed, float bearing, float elevation,
        float scale);
    // Driven by the move callback with the frame time.
    void Update(float dt);
    void Stop();
    bool Running() const { return started != 0; }

    const PartModel* shipModel = nullptr;
    DecalAnimation puffs[kPuffs];
    Vec3 muzzlePoint;
    float bearing = 0.0f;
    float elevation = 0.0f;
    int32_t started = 0;
    float timer = 0.0f;
    float puffSpeed[kPuffs] = {};
    Vec3 puffDirection[kPuffs];
    float shipSpeed = 0.0f;
    LIGHT* flashLight = nullptr;
    float lightColour[3] = {};
    uint8_t withLight = 0;
    uint8_t firing = 0;
    // Seconds the running blast has lasted, and the longest it may: a blast ends on its own clock.
    float blastAge = 0.0f;
    float blastLimit = 0.0f;

    static float baseSizes[kSizes];
    static float scratchSizes[kSizes];

private:
    static void MoveCallback(rm::Frame* frame, void* arg, float delta);
    void EndBlast();
    rm::Frame* callbackFrame = nullptr;
};
