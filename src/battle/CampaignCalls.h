#pragma once
// The campaign sits above the battle: the battle runner and the autosave reach
// it through these calls, which the campaign installs.

struct CampaignCalls {
    // After every battle, while the ships are still there.
    void (*recordBattleDamage)() = nullptr;
    // The autosave of a campaign battle.
    bool (*saveCampaign)(const char* name) = nullptr;
};

// nullptr removes the calls: battle damage is then dropped and campaign saves fail.
void SetCampaignCalls(const CampaignCalls* calls);

// What the battle calls; nothing happens while no campaign is installed.
void RecordCampaignBattleDamage();
bool SaveCampaignFromBattle(const char* name);
