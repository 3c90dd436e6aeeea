#pragma once
// The campaign in the running program: its screens, the huddle before each
// battle, the battle itself and the films, and its records checked at start-up.

void RegisterGameCampaign();
void InstallGameCampaign();
