// Running lights follow the division's order or the ship's own switch; shell
// hits on a ship play one of four impact sounds.

#include "base/Utilities.h"
#include "ships/BattleContext.h"
#include "ships/Ship.h"

void RunningLight::Update(float dt)
{
    if (!present || !decal || !ship)
        return;
    decal->decalPosition = ship->GetPartWorldPosition(part);
    decal->Show(true);
    decal->Update(dt);
}

void Ship::UpdateRunningLights(float dt)
{
    if (Battle().paused)
        return;
    bool on = lightsShown || lightsIndicator;
    for (RunningLight& light : runningLights) {
        if (!light.present)
            continue;
        if (on)
            light.Update(dt);
        else if (light.decal)
            light.decal->Show(false);
    }
}
