#pragma once
// Plays a campaign through with no screens: the set-up choices given, OK on
// every strategy screen, each battle fought by the computer run to its end.
// Prints a line per turn and a last line with the points and a CRC of the
// campaign's state; checks the campaign's rules after every turn.

#include "campaign/Campaign.h"

#include <cstdint>
#include <string>

struct CampaignRunOptions {
    CampaignSetupChoices choices;
    uint32_t seed = 1;
    // A save from the strategy screen of this turn (turns counted from 0).
    int saveAtTurn = -1;
    std::string saveName;
    // A save in the middle of this turn's battle.
    int battleSaveTurn = -1;
    std::string battleSaveName;
    // A campaign save to go on from instead of a new campaign.
    std::string loadName;
    // The name typed on the final high-score screen; no entry without one.
    std::string highScoreName;
};

struct CampaignRunResult {
    bool loaded = true; // false when the save to go on from was refused
    int alerts = 0;
    int faults = 0; // broken rules found after a turn
    int turns = 0;
    int32_t points = 0;
    uint32_t crc = 0;
    std::string text; // the turn lines and the last line
};

// Loads the tables and the master ship list of the working folder (the data folder).
bool LoadCampaignRunData();
CampaignRunResult RunHeadlessCampaign(const CampaignRunOptions& options);
// CRC-32 of the campaign's state as a save holds it.
uint32_t CampaignChecksum();
