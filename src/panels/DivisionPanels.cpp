/*
 * Passes the battle screen's load, draw, mouse and release calls on to the division, illumination
 * and data page panels, choosing the panel by its numeric id. The panels are shared objects
 * reached through accessor functions, so this code keeps no state of its own and hands the
 * selected ship through unchecked. Once the hooks are installed, battle starts and sighting
 * reports arrive here too, and a battle start resets what the previous battle left in those shared
 * panels.
 */
#include "panels/DivisionPanels.h"

#include "battle/ServiceStandIns.h"
#include "panels/AllShips.h"
#include "panels/DataPages.h"
#include "panels/DivisionGunPanels.h"
#include "panels/DivisionNavigationPanel.h"
#include "panels/IlluminationPanels.h"
#include "panels/ShipPopup.h"
#include "panels/SingleShipPanels.h"

namespace panels {

void LoadDivisionPanels()
{
    DivisionMainGunPanel().Load();
    DivisionSecondaryGunPanel().Load();
    TheDivisionIlluminationPanel().Load();
    TheDivisionNavigationPanel().Load();
    TheSingleIlluminationPanel().Load();
}

void LoadDivisionPanelParts()
{
    TheDivisionNavigationPanel().LoadParts();
    DivisionMainGunPanel().LoadParts();
    DivisionSecondaryGunPanel().LoadParts();
    TheDivisionIlluminationPanel().LoadParts();
    TheSingleIlluminationPanel().LoadParts();
}

void ReleaseDivisionPanels()
{
    TheDivisionNavigationPanel().Release();
    DivisionMainGunPanel().Release();
    DivisionSecondaryGunPanel().Release();
    TheDivisionIlluminationPanel().Release();
    TheSingleIlluminationPanel().Release();
}

// A true result means the id belongs here, not that the panel found anything to draw.
bool DrawDivisionPanel(int32_t panelId, platform::Surface& dest, Ship* selected)
{
    switch (panelId) {
    case 1:
        TheDivisionNavigationPanel().Draw(dest, selected);
        return true;
    case 2:
        DivisionMainGunPanel().Draw(dest, selected);
        return true;
    case 3:
        DivisionSecondaryGunPanel().Draw(dest, selected);
        return true;
    case 4:
        TheDivisionIlluminationPanel().Draw(dest, selected);
        return true;
    case 15:
        TheSingleIlluminationPanel().Draw(dest, selected);
        return true;
    default:
        // One function serves all six data pages, so it gets the id to tell them apart; 11 to 14
        // end in false.
        if (panelId >= 5 && panelId <= 10) {
            DrawDataPage(panelId, dest, selected);
            return true;
        }
        return false;
    }
}

bool HandleDivisionPanelMouse(int32_t panelId, int32_t command, int32_t value, Ship* selected)
{
    switch (panelId) {
    case 1:
        TheDivisionNavigationPanel().HandleMouse(command, value, selected);
        return true;
    case 2:
        DivisionMainGunPanel().HandleMouse(command, value, selected);
        return true;
    case 3:
        DivisionSecondaryGunPanel().HandleMouse(command, value, selected);
        return true;
    case 4:
        TheDivisionIlluminationPanel().HandleMouse(command, value, selected);
        return true;
    case 15:
        TheSingleIlluminationPanel().HandleMouse(command, value, selected);
        return true;
    // The data pages draw but take no commands here: id 7 gives true from DrawDivisionPanel and
    // false from this switch.
    default:
        return false;
    }
}

// The open panel is not checked, so call this only while panel 1 is showing.
void HandleDivisionPanelPlotClick(int x, int y, Ship* selected)
{
    TheDivisionNavigationPanel().HandlePlotClick(x, y, selected);
}

void StartDivisionPanelsForBattle()
{
    panels::Init_Ship_List();
    // The panel object outlives the battle, so a selection left set would still be open in the
    // next one.
    TheDivisionNavigationPanel().smokeSelection = 0;
    TheDivisionNavigationPanel().lightsSelection = 0;
    TheSingleIlluminationPanel().ClearRequests();
    StartSingleShipPanelsForBattle();
    TheShipPopupRequest().open = false;
}

void InstallDivisionPanelHooks()
{
    standin::PanelHooks hooks;
    hooks.recordSighting = [](const ::Ship* ship) { panels::Record_Sighting(ship); };
    hooks.battleStart = [] { StartDivisionPanelsForBattle(); };
    standin::SetPanelHooks(hooks);
}

} // namespace panels
