#pragma once
// The sinking effect slot each ship takes from the battle's pool. A sinking
// ship shows its going down through its own model (the roll, the pitch, the
// hull's bottom and the descent); the slot adds no picture of its own, so it
// never becomes active and its calls change nothing.

#include "platform/Types.h"

#include <cstdint>

class SINKEFFECT {
public:
    void Initialize() { }
    void Start(float size, const Vec3& position)
    {
        (void)size;
        (void)position;
    }
    void Update(float dt) { (void)dt; }
    void Stop() { active = 0; }

    uint8_t active = 0;
    int32_t reserved = 0;
};
