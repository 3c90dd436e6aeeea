#pragma once
// Searchlights and star shells: target upkeep, aiming and launching.

#include "ships/Ship.h"

// Passes of a division's ships before it may fire star shells again, by side and division. It is
// not reset between battles.
extern int starShellCooldown[kSides][kShipsPerSide];
constexpr int kStarShellCooldownPasses = 100;
constexpr float kStarShellBurnSeconds = 200.0f;
constexpr float kStarShellLightRadiusM = 2000.0f;
