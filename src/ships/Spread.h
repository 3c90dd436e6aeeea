#pragma once
// A planned torpedo attack: one to four mounts aimed together at one target,
// their tubes fanned about a common lead bearing. The spread's simulation
// (aim, firing, the fan's corners and its lifetime) does not depend on the
// 3D fan being drawn.

#include <cstdint>
#include <cstdio>

#include "platform/Types.h"

class Ship;
class TorpedoMount;

constexpr int kSpreadMounts = 4;
constexpr int kSpreadTubes = 128;

// One vertex of the fan's face in the scene's layout.
struct SpreadVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
    uint32_t colour;
};
static_assert(sizeof(SpreadVertex) == 36);

class Spread {
public:
    // A new spread at the head of the list; null when it cannot be set up, so
    // a spread that failed to start is never handed out.
    static Spread* Create(bool inScene);
    bool Start(bool inScene);

    // False (nothing attached) when the mount would pass 4 mounts or 128 tubes.
    bool AddMount(TorpedoMount* mount);
    void RemoveMount(TorpedoMount* mount);
    int GetTubeHeadings(const Ship* target, float* headings) const;
    void Fire();
    void Update(float dt);
    void GetFanPoints(Vec3* origin, Vec3* farFirst, Vec3* farLast, Vec3* nearFirst, Vec3* nearLast) const;
    void Discard() { discarded = 1; }
    float GetRemainingFraction() const;
    void Release();

    static void UpdateAll(float dt);
    static void DestroyAll();
    static Spread* First();

    uint8_t fired = 0;
    Vec3 position;
    float centreHeading = 0.0f;
    float runTime = 0.0f;
    float elapsed = -1.0f;
    float fanSpeed = 0.0f;
    uint8_t inScene = 0;
    float fanRange = 0.0f;
    float nearDistance = 0.0f;
    SpreadVertex vertices[4] = {};
    Vec3 corners[4]; // far first, far last, near last, near first
    TorpedoMount* mounts[kSpreadMounts] = {};
    float mountCentres[kSpreadMounts] = {};
    float tubeHeadings[kSpreadTubes] = {};
    int32_t mountCount = 0;
    int32_t tubeCount = 0;
    uint8_t discarded = 0;
    Spread* next = nullptr;
    float timeToTarget = -1.0f;

private:
    void Aim(const Ship* target);
    void MeasureRun();
};

// Midway from a to b taken as a + (b - a) / 2, without regard to the wrap at 360.
float AverageHeadings(float a, float b);

// The saved-game section of fired spreads: 0 on success, -1 on failure.
int SaveSpreads(FILE* file);
int LoadSpreads(FILE* file);
// Whether the positions, headings, speed and times of one 804-byte record of
// that section, read from a file, are within what a battle can hold.
bool SpreadRecordRealsAreSane(const uint8_t* record);
