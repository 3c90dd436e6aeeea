#pragma once
// A planned torpedo attack: one to four mounts aimed together at one target,
// their tubes fanned about a common lead bearing. The spread's simulation
// (aim, firing, the fan's corners and its lifetime) does not depend on the
// 3D fan being drawn.

#include "platform/Types.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

class SectionReader;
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
    // Counts DestroyAll calls: a pointer kept from an earlier count points at a freed spread.
    static uint32_t Generation();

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

// A fired spread as a saved game holds it; its mounts by ship number and mount number.
struct SpreadRecord {
    uint8_t fired;
    uint8_t pad0[3];
    float position[3];
    float centreHeading;
    float runTime;
    float elapsed;
    float fanSpeed;
    uint8_t inScene;
    uint8_t pad1[3];
    float fanRange;
    float nearDistance;
    SpreadVertex vertices[4];
    float corners[4][3];
    int32_t mountRefs[kSpreadMounts][2]; // ship number, mount number
    float mountCentres[kSpreadMounts];
    float tubeHeadings[kSpreadTubes];
    int32_t mountCount;
    int32_t tubeCount;
};
static_assert(sizeof(SpreadRecord) == 804);
static_assert(offsetof(SpreadRecord, inScene) == 32);
static_assert(offsetof(SpreadRecord, vertices) == 44);
static_assert(offsetof(SpreadRecord, mountRefs) == 236);
static_assert(offsetof(SpreadRecord, tubeHeadings) == 284);
static_assert(offsetof(SpreadRecord, mountCount) == 796);

// Whether the file being read fits the ship of a number (side x 14 + index) with the torpedo mount.
using MountFittedInFile = std::function<bool(int shipNumber, int mount)>;

// The saved-game section of the fired spreads: the count, then one record each, in list order.
bool WriteSpreadSection(FILE* file);
// Reads and checks the section against the mounts the file fits; no spread is made.
bool ReadSpreadSection(SectionReader& in, const MountFittedInFile& fitted, std::vector<SpreadRecord>& spreads);
// Makes the spreads on the mounts of the ships in the battle; false, with no spread made, when a
// mount is not there after all (the class no longer fits it), or when a spread cannot be made.
bool ApplySpreadSection(const std::vector<SpreadRecord>& spreads);
