#pragma once
// Smoke screens are simulation state: their puffs block the line of sight,
// and saved games keep them. Each ship's generator drops puffs behind it
// while it lays smoke; the 3D view only draws what is kept here.

#include "platform/Types.h"

#include <vector>

class Ship;

struct SmokePuff {
    Vec3 position;
    float age = 0.0f;
};

class SMOKEGENERATOR {
public:
    void Start() { on = true; }
    void Stop(int) { on = false; }
    // Drops puffs behind the given ship while on; no ship after a stop.
    void Update(float dt, const Ship* ship);
    bool on = false;
    float sinceLastPuff = 0.0f;
};

namespace SMOKESCREEN {
constexpr float kPuffInterval = 2.0f;
constexpr float kPuffLife = 600.0f;
// True when a puff lies within 10 m of the segment between the two points.
bool BlocksLineOfSight(const Vec3& a, const Vec3& b);
void UpdateAll(float dt);
void DestroyAll();
void AddPuff(const Vec3& position, float age = 0.0f);
const std::vector<SmokePuff>& Puffs();
} // namespace SMOKESCREEN
