#include "battle/ServiceStandIns.h"

#include "game/Game.h"
#include "platform/Log.h"

#include <cstring>

namespace standin {

MULTIPLAYER* multiplayerSession = nullptr;

int PlaySoundAt(int, int, float, float, float)
{
    return -1;
}

void PlayMovie(const char*, int)
{
}

CAMERA* GetCamera()
{
    static CAMERA camera;
    return &camera;
}

namespace {

// True while some ship in use of the player's division holds a contact on any ship of the other side.
bool PlayerDivisionHoldsContact()
{
    const GameWorld& w = game.world;
    for (const Ship* own : w.ships[w.playerSide]) {
        if (!own || !own->inUse || own->division != game.playerDivision)
            continue;
        for (int level : own->contactLevel[w.enemySide]) {
            if (level > 0)
                return true;
        }
    }
    return false;
}

} // namespace

bool CanPlayerSeeEvent(const ::Ship* ship, const ::Ship* other)
{
    if (game.singleDivisionMode && ship) {
        if (ship->side == game.world.playerSide)
            return ship->division == game.playerDivision;
        return PlayerDivisionHoldsContact();
    }
    if (!game.singleDivisionMode && other)
        return PlayerDivisionHoldsContact();
    return true;
}

void Record_Sighting(const ::Ship*)
{
}
void SetTagRadarSymbol(::Ship*, bool)
{
}

void ClearTickerMessages()
{
}

void ResetMapOptions(uint8_t options[20])
{
    static const uint8_t defaults[20] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 1, 0, 0 };
    memcpy(options, defaults, sizeof defaults);
}

void FreeMap()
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
