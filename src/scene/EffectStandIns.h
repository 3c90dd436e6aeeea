#pragma once
// Stand-ins for the battle's display-only effects: sea, sky, moon, sinking
// effects, wakes and running lights. They draw
// nothing; they keep the little the battle hands them, and the global lists
// only count, age and empty their entries. The battle never reads them back.
// Each is replaced by the real effect as it lands in this folder; those the
// battle files in the scene are scene objects with an empty frame.

#include "platform/Types.h"
#include "scene/SCENEOBJECT.h"

class Ship;

// The stand-ins live in their own namespace so that the real classes, as they
// land, never meet them at link time; the game code names them as usual.
namespace standin {

class MOON : public SCENEOBJECT {
public:
    MOON();
    ~MOON() override;
    void SetPhase(int p) { phase = p; }
    int phase = 0;
};
// Deletes every moon of the global list.
void DeleteAllMoons();
int MoonCount();

class OCEAN : public SCENEOBJECT {
public:
    explicit OCEAN(float scale);
    ~OCEAN() override;
    float scale;
};

class SKY : public SCENEOBJECT {
public:
    SKY();
    ~SKY() override;
    void ShowClouds(bool on) { clouds = on; }
    bool clouds = true;
};

void UpdateOceanGrid(float dt);
void DestroyOceanGrid();

class SINKEFFECT {
public:
    void Initialize() { initialised = true; }
    void Stop() { active = false; }
    bool initialised = false;
    bool active = false;
};

class WAKE {
public:
    void Init(float topSpeedMs) { topSpeed = topSpeedMs; }
    void SetVisible(bool on) { visible = on; }
    void Update(float) { }
    void Release() { }
    float topSpeed = 0.0f;
    bool visible = true;
};

// A running-light decal at the world position its ship writes; shown lights are filed in the scene.
class RUNNINGLIGHT : public SCENEOBJECT {
public:
    RUNNINGLIGHT();
    ~RUNNINGLIGHT() override;
    void Init() { }
    void Show(bool shown);
    void Update(float) { }
    bool shown = false;
};

} // namespace standin

using standin::DeleteAllMoons;
using standin::DestroyOceanGrid;
using standin::MOON;
using standin::MoonCount;
using standin::OCEAN;
using standin::RUNNINGLIGHT;
using standin::SINKEFFECT;
using standin::SKY;
using standin::UpdateOceanGrid;
using standin::WAKE;
