/*
 * Keeps the campaign's function pointers and forwards the battle's two requests to them when they
 * are set.
 */
#include "battle/CampaignCalls.h"

#include "platform/Log.h"

namespace {
CampaignCalls campaignCalls;
} // namespace

void SetCampaignCalls(const CampaignCalls* calls)
{
    // The struct is copied, so the caller's need not outlive this call.
    campaignCalls = calls ? *calls : CampaignCalls {};
}

void RecordCampaignBattleDamage()
{
    if (campaignCalls.recordBattleDamage)
        campaignCalls.recordBattleDamage();
}

bool SaveCampaignFromBattle(const char* name)
{
    if (campaignCalls.saveCampaign)
        return campaignCalls.saveCampaign(name);
    platform::DebugPrintf("WARNING: campaign save \"%s\" skipped: no campaign is installed\n", name);
    return false;
}
