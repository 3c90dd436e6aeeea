#pragma once
// Star shells, flares and tracers. A star shell is a tracer that flies
// straight until it is 200 m up and bursts into a flare: a bright decal that
// hangs for 20 s with three star bursts, drops sparks, lights the sea and
// marks the ship under it as lit. A spent flare falls as a plain tracer; the
// same tracer draws a shell's glowing trace. Display only: spotting keeps its
// own table of burning star shells and never waits on these lists.

#include "platform/Types.h"
#include "scene/DecalAnimation.h"
#include "scene/MuzzleFlash.h"

#include <cstdint>

class LIGHT;
class Ship;

// What flares ask of the ships and the peers, installed by the battle; each may be null.
struct FlareHooks {
    // True when the ship is already marked as lit by a flare.
    bool (*isLit)(const Ship* ship) = nullptr;
    // Marks the ship as lit; with report, the camera is told (event 108) when the player may see it.
    void (*markLit)(Ship* ship, bool report) = nullptr;
    // True in a multiplayer battle.
    bool (*multiplayer)() = nullptr;
    // Hands a burst to the peer: the shell's horizontal velocity, the burst point and the ship lit.
    void (*sendFlare)(float vx, float vz, const Vec3& point, const Ship* ship) = nullptr;
};
void SetFlareHooks(const FlareHooks& hooks);

class TRACER {
public:
    static constexpr int kMostTracers = 100;

    TRACER();
    TRACER(const TRACER&) = delete;
    TRACER& operator=(const TRACER&) = delete;
    ~TRACER();

    void Launch(const Vec3& point, float speed, float bearing, float elevation, int starShell, Ship* ship);
    void LaunchAt(const Vec3& point, float flightTime, int starShell, const Vec3& target);
    void Update(float dt);

    DecalAnimation decal;
    Vec3 velocity;
    uint8_t flying = 0;
    uint8_t starShell = 0;
    float peak = -1.0f;
    Ship* ship = nullptr;
    uint8_t finished = 0;
    TRACER* next = nullptr;
    // Seconds in flight: a tracer ends on its own clock, at the latest after kLongestFlight.
    float age = 0.0f;
    static constexpr float kLongestFlight = 120.0f;

    static TRACER* head;

private:
    void Fly(const Vec3& point);
    void End();
};
void UpdateTracers(float dt);
void DestroyTracers();
int TracerCount();

class FLARE {
public:
    static constexpr int kMostFlares = 20;
    static constexpr int kSparks = 6;
    static constexpr float kBurnSeconds = 20.0f;

    FLARE();
    FLARE(const FLARE&) = delete;
    FLARE& operator=(const FLARE&) = delete;
    ~FLARE();

    // vx and vz are the shell's horizontal velocity; the flare hangs where it burst.
    void Launch(const Vec3& point, float vx, float vz, Ship* ship);
    // A flare read from a saved game: linked, burning, shown, its ship marked without a camera event.
    void Restore(Ship* ship);
    void Update(float dt);
    void Stop();

    PARTICLE* sparks[kSparks] = {};
    DecalAnimation flare;
    DecalAnimation starBursts[3];
    LIGHT* light = nullptr;
    Vec3 position;
    uint8_t finished = 0;
    uint8_t saveable = 0;
    uint8_t launched = 0;
    uint8_t burning = 0;
    int32_t stage = 0;
    float sparkTimer = 0.0f;
    float age = 0.0f;
    int32_t nextSpark = 0;
    Ship* ship = nullptr;
    FLARE* next = nullptr;

    static FLARE* head;

private:
    void Show();
    bool linked = false;
};
void UpdateFlares(float dt);
void DestroyAllFlares();
int FlareCount();
