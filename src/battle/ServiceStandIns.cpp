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
} // namespace standin
