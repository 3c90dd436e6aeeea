#include "ships/PendingShipWork.h"

#include "core/Game.h"
#include "platform/Files.h"
#include "ships/Ship.h"

void ShellTable::Update(float) {}
void ShellTable::Clear() {}

void MessageQueue::Reset()
{
    platform::RemoveFile("MessageQueueLog.txt");
}

void UpdateLineOfSight() {}

void GameWorld::UpdateDetectionLevels() {}

// A ship's own behaviour (status, gunnery, spotting, torpedoes, damage
// control, collisions, sinking and model effects) arrives with the ship
// work; until then a ship keeps the state the scenario and its division give it.
void Ship::CheckStatus(float) {}
void Ship::UpdateSearchlights(float) {}
void Ship::UpdateIlluminationTargets(float) {}
void Ship::AssignStarShellGuns() {}
void Ship::UpdateMainTargets() {}
void Ship::UpdateMainBattery(float) {}
void Ship::UpdateSecondaryTargets() {}
void Ship::UpdateSecondaryBattery(float) {}
void Ship::UpdateCloseRangeFire(float) {}
void Ship::CheckDisengage() {}
void Ship::UpdateSinking(float, OCEAN*) {}
void Ship::UpdateFunnelSmoke(float) {}
void Ship::UpdateWake(float) {}
void Ship::UpdateFireEffects(float) {}
void Ship::UpdateDamageSmoke(float) {}
void Ship::UpdateVisibilityFlags(float) {}
void Ship::UpdateModel(float, float) {}
void Ship::DetachAfterCollision() {}
void Ship::CheckCollisions() {}
void Ship::DamageControl() {}
void Ship::UpdateSpotting(float) {}

void Ship::UpdateSmokeScreen(float dt)
{
    if (!smokeGenerator)
        return;
    if (!makingSmoke) {
        smokeGenerator->Stop(0);
        smokeGenerator->Update(dt, nullptr);
    } else {
        smokeGenerator->Update(dt, this);
    }
}
