#pragma once
// The lights fixed to a ship: a searchlight's beam (a narrow white spot light
// and the beam model) as its mount sets it, and a running light, a small
// glowing decal at a navigation-light position. Where a beam points and
// whether it is lit is the ship's business; these only show it.

#include "scene/DecalAnimation.h"
#include "scene/SCENEOBJECT.h"

#include <cstdint>

class D3DOBJECT;
class LIGHT;

class SEARCHLIGHT {
public:
    // Lit, in the scene; the mount switches it off at once.
    SEARCHLIGHT();
    ~SEARCHLIGHT();
    SEARCHLIGHT(const SEARCHLIGHT&) = delete;
    SEARCHLIGHT& operator=(const SEARCHLIGHT&) = delete;

    void SetOn(bool lit);
    // Poses model and light from the angles and position, only while lit.
    void Update(float dt);

    D3DOBJECT* model = nullptr;
    LIGHT* light = nullptr;
    uint8_t on = 0;
    float pitch = 0.0f; // degrees
    float yaw = 0.0f; // degrees
    Vec3 position;
};

class RUNNINGLIGHT : public DecalAnimation {
public:
    RUNNINGLIGHT() = default;
    void Init();
    void Show(bool on);
    void Update(float dt) { DecalAnimation::Update(dt); }
};
