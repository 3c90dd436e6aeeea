#include "ships/PendingShipWork.h"

#include "core/Game.h"
#include "platform/Files.h"
#include "ships/Ship.h"

void Spread::UpdateAll(float) {}
void Spread::DestroyAll() {}

// A ship's gunnery, spotting, torpedoes and damage control arrive with their
// own work; until then a ship neither fires, spots nor repairs.
void Ship::UpdateTorpedoMounts(float) {}
void Ship::UpdateTorpedoHits() {}
