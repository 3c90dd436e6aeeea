/*
 * Fits searchlights and running lights to a ship and takes them off again. A searchlight has two
 * objects: the simulation's beam, made in Attach, and the drawn one, which ShowBeam makes the
 * first time it finds the beam lit and then brings into line on each call. Detach frees both.
 */
#include "ships/SearchLight.h"

#include "scene/SceneServices.h"

void SearchLight::Attach(Ship* owner, int modelPart, int mountSide)
{
    present = 1;
    ship = owner;
    part = modelPart;
    side = mountSide;
    target = nullptr;
    status = 0;
    powerLost = 0;
    // Freeing the earlier beam first lets a mount be fitted twice without a leak; delete on null
    // does nothing.
    delete light;
    light = new SearchlightBeam();
    delete drawn;
    drawn = nullptr;
}

void SearchLight::ShowBeam()
{
    // Nothing is drawn without a viewport: headless battles make no beams.
    if (!light || !Services().viewport)
        return;
    if (!drawn) {
        if (!light->on)
            return;
        drawn = new SEARCHLIGHT();
    }
    drawn->pitch = light->elevation;
    drawn->yaw = light->bearing;
    drawn->position = light->position;
    // A beam gone dark is switched off here but keeps its drawn object for later.
    if ((light->on != 0) != (drawn->on != 0))
        drawn->SetOn(light->on != 0);
    drawn->Update(0.0f);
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
    delete drawn;
    drawn = nullptr;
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
