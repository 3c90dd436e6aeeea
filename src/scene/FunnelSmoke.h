#pragma once
// The smoke trail of one funnel: ten small puffs let out in turn every 0.6 s,
// rising and carrying on along the ship's course while they slow. Shown only
// while the funnel-smoke preference is on. Display only.

#include "platform/Types.h"
#include "scene/DecalAnimation.h"

#include <cstdint>

class FUNNELSMOKE {
public:
    static constexpr int kPuffs = 10;

    FUNNELSMOKE();
    FUNNELSMOKE(const FUNNELSMOKE&) = delete;
    FUNNELSMOKE& operator=(const FUNNELSMOKE&) = delete;
    ~FUNNELSMOKE();

    void Reset();
    void HideAll(int now = 1);
    // Heading in degrees, speed in m/s.
    void Update(const Vec3& point, float heading, float speed, float dt);

    DecalAnimation puffs[kPuffs];
    int32_t nextPuff = 0;
    float timer = 0.0f;
    float rise[kPuffs] = {};
    float drift[kPuffs] = {};
    uint8_t hidden = 1;

    // The player's funnel-smoke preference; the game points it at its own setting. Off when null.
    static const uint8_t* preference;
};
