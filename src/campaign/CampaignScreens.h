#pragma once
// The campaign's full screens on the table-driven screen framework: the
// set-up screen, the strategy screen between turns and the high scores.

#include "engine/Screen.h"

#include <functional>

// Runs one screen modally: 1 set-up, 2 strategy, 3 strategy with the
// no-battle popup, 4 high scores, 5 high scores with the end-of-campaign
// popup, 7 strategy with the no-battle popup and its penalty line. Modes 1
// and 2 answer 1 when the player confirmed with OK; every other answer is 0.
int ShowCampaignScreen(int mode);

// The three records, for the start-up check and for tests.
Screen& CampaignSetupScreen();
Screen& CampaignStrategyScreen();
Screen& CampaignHighScoreScreen();
void RegisterCampaignScreens();

// Called once a frame while a campaign screen runs, with its mode; tests script their input here.
void SetCampaignScreenIdleHook(std::function<void(int mode)> hook);

// What a screen shows, without input: the screen prepared for a mode and drawn once into the back buffer.
void DrawCampaignScreenForTest(int mode);

// The strategy list's sort: the player's ships in fleetOrder by a sort key 0..5.
void SortFleetList(int count, int key);
int CompareFleetRows(int a, int b, int key);
