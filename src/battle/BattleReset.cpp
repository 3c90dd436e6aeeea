// The one reset of the battle, run before a scenario or a saved game is read
// into it and when a battle is over.

#include "battle/BattleCamera.h"
#include "battle/GameWorld.h"
#include "battle/ServiceStandIns.h"
#include "divisions/Division.h"
#include "ships/Illumination.h"

void GameWorld::ResetBattle(ShipSlots slots)
{
    ResetShips(slots);
    ResetDivisions();
    ResetEffects();
    GetCamera()->ResetShipEventMemory();
    for (auto& side : tagRadarSymbol)
        for (uint8_t& shown : side)
            shown = 0;
    // The clock's seconds and the minutes of sunrise, sunset and start; a scenario and a saved game set them again.
    seconds = 0.0f;
    lastSecond = 59.0f;
    sunriseMinute = 0;
    sunsetMinute = 0;
    startMinute = 0;
    paused = 1;
    stepCount = 0;
    currentSlot = 0;
    slotCount = 1;
    for (float& t : slotTime)
        t = 0.0f;
    for (StarShellBurst& b : starShellBursts)
        b = {};
    nextStarShellBurst = 0;
    // A division's wait between star shells belongs to its battle, not to the one after it.
    for (auto& side : starShellCooldown) {
        for (int& c : side)
            c = 0;
    }
    if (slots == ShipSlots::Freed)
        return;
    auto* scene = GetScene();
    if (sky)
        scene->AddObject(sky);
    if (ocean)
        scene->AddObject(ocean);
    if (sunLight)
        scene->AddObject(sunLight);
    if (ambientLight)
        scene->AddObject(ambientLight);
}
