#pragma once
// A searchlight mount and a running light: ship components with a scene object each.

#include "ships/Turret.h"

class SearchLight : public ShipComponent {
public:
    // Fits the mount on a model part; side 0 port, 1 starboard.
    void Attach(Ship* owner, int modelPart, int mountSide);
    // Ship reset: the light goes dark and its scene object is deleted.
    void Detach();
    // Slews the beam toward the target and lights it; dark without a target or when not working.
    void Update(float dt);

    SEARCHLIGHT* light = nullptr;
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
