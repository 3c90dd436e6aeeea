#include "ships/SearchLight.h"

void SearchLight::Attach(Ship* owner, int modelPart, int mountSide)
{
    present = 1;
    ship = owner;
    part = modelPart;
    side = mountSide;
    target = nullptr;
    status = 0;
    powerLost = 0;
    delete light;
    light = new SearchlightBeam();
}

void SearchLight::Detach()
{
    ship = nullptr;
    present = 0;
    target = nullptr;
    if (light) {
        light->SetOn(false);
        delete light;
        light = nullptr;
    }
}

void RunningLight::Attach(Ship* owner, int modelPart, int lightKind)
{
    present = 1;
    ship = owner;
    part = modelPart;
    kind = lightKind;
    delete decal;
    decal = new RUNNINGLIGHT();
    decal->Init();
    decal->Show(false);
}

void RunningLight::Detach()
{
    ship = nullptr;
    present = 0;
    if (decal) {
        decal->Show(false);
        delete decal;
        decal = nullptr;
    }
}
