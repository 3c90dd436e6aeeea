#pragma once
// A searchlight mount with its beam, and a running light with its decal.

#include "scene/SEARCHLIGHT.h"
#include "ships/Turret.h"

// A searchlight's beam as the simulation keeps it: lit or dark, where it points and where it
// stands. Spotting reads it and saved games keep it; the 3D view only draws it.
struct SearchlightBeam {
    void SetOn(bool lit) { on = lit ? 1 : 0; }
    uint8_t on = 0;
    float bearing = 0.0f; // degrees
    float elevation = 0.0f; // degrees
    Vec3 position;
};

class SearchLight : public ShipComponent {
public:
    // Fits the mount on a model part; side 0 port, 1 starboard.
    void Attach(Ship* owner, int modelPart, int mountSide);
    // Ship reset: the light goes dark and its beam is deleted.
    void Detach();
    // Slews the beam toward the target and lights it; dark without a target or when not working.
    void Update(float dt);

    // Shows the beam as the simulation left it (lit or dark, angles, position); only when the
    // scene is drawn.
    void ShowBeam();

    SearchlightBeam* light = nullptr;
    SEARCHLIGHT* drawn = nullptr;
    int32_t side = 0;
    Ship* target = nullptr;
};

class RunningLight : public ShipComponent {
public:
    void Attach(Ship* owner, int modelPart, int lightKind);
    void Detach();
    // Places the decal at its model part, shows it and animates it.
    void Update(float dt);

    RUNNINGLIGHT* decal = nullptr;
    int32_t kind = 0; // 0 fore, 1 starboard, 2 aft, 3 port
};
