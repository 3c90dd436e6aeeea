#include "battle/ServiceStandIns.h"

#include "base/SavedSections.h"
#include "battle/GameWorld.h"
#include "platform/Log.h"

#include <cstring>

namespace standin {

MULTIPLAYER* multiplayerSession = nullptr;

void Record_Sighting(const ::Ship*)
{
}
void SetTagRadarSymbol(::Ship*, bool)
{
}

void ClearTickerMessages()
{
}

void Init_Ship_List()
{
}

bool ReadOptionsFile()
{
    return false;
}

void ApplyOptions()
{
}
void RecordBattleDamage()
{
}

bool SaveCampaign(const char* name)
{
    platform::DebugPrintf("WARNING: campaign save \"%s\" skipped: campaigns are not available\n", name);
    return false;
}

} // namespace standin
