// Running lights follow the division's order or the ship's own switch; shell
// hits on a ship play one of four impact sounds.

#include "game/Game.h"
#include "base/Utilities.h"
#include "ships/Ship.h"

void RunningLight::Update(float dt)
{
    if (!present || !decal || !ship)
        return;
    decal->position = ship->GetPartWorldPosition(part);
    decal->Show(true);
    decal->Update(dt);
}

void Ship::UpdateRunningLights(float dt)
{
    if (game.world.paused)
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

void Game::PlayShellHitSound(Ship* ship, bool quiet)
{
    if (quiet || !ship)
        return;
    Vec3 p = ship->GetPosition();
    int n = RandomRange(0, 100);
    int id = n <= 49 ? 13 : n <= 74 ? 76 : n <= 86 ? 77 : 78;
    PlaySoundAt(id, 0, p.x, p.y, p.z);
}
