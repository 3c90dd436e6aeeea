/*
 * Forwards battle events and options requests to function pointers that other code installs; each
 * setter copies the whole struct, so a later call replaces both pointers and a default struct
 * unhooks them.
 */
#include "battle/ServiceStandIns.h"

#include "base/SavedSections.h"
#include "battle/GameWorld.h"
#include "platform/Log.h"

#include <cstring>

BattleNetwork* multiplayerSession = nullptr;

namespace standin {

namespace {
PanelHooks panelHooks;
OptionsFileHooks optionsHooks;
} // namespace

void SetOptionsFileHooks(const OptionsFileHooks& hooks)
{
    optionsHooks = hooks;
}

void SetPanelHooks(const PanelHooks& hooks)
{
    panelHooks = hooks;
}

void Record_Sighting(const ::Ship* ship)
{
    if (panelHooks.recordSighting)
        panelHooks.recordSighting(ship);
}

void Init_Ship_List()
{
    if (panelHooks.battleStart)
        panelHooks.battleStart();
}

bool ReadOptionsFile()
{
    // Without a reader the answer is false.
    return optionsHooks.read ? optionsHooks.read() : false;
}

void ApplyOptions()
{
    if (optionsHooks.apply)
        optionsHooks.apply();
}
} // namespace standin
