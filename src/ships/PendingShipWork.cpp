#include "ships/PendingShipWork.h"

#include "core/Game.h"
#include "platform/Files.h"
#include "ships/Ship.h"

void Spread::UpdateAll(float) {}
void Spread::DestroyAll() {}

// A ship's gunnery, spotting, torpedoes and damage control arrive with their
// own work; until then a ship neither fires, spots nor repairs.
// The searchlights themselves are still to come; the running lights they
// carry along already follow their switches.
void Ship::UpdateSearchlights(float dt)
{
    UpdateRunningLights(dt);
}

void Ship::UpdateIlluminationTargets(float) {}
void Ship::AssignStarShellGuns() {}
void Ship::UpdateTorpedoMounts(float) {}
void Ship::UpdateTorpedoHits() {}
