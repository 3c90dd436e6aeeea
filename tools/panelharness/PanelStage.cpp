#include "PanelStage.h"

#include "battle/GameWorld.h"
#include "divisions/Division.h"
#include "engine/Bitmap.h"
#include "engine/UiHost.h"
#include "panels/AllShips.h"
#include "panels/DivisionNavigationPanel.h"
#include "panels/DivisionPanels.h"
#include "panels/IlluminationPanels.h"
#include "panels/PopupRequests.h"
#include "panels/SingleShipPanels.h"
#include "ships/Ship.h"

#include <cstdio>

namespace panelstage {

// Ids 5 to 10 share one menu item. Ids 11 to 14 map to items 5, 6, 7 and 9, skipping 8, so the
// item can't be computed from the id by an offset. An id outside 1 to 15 gives -1.
int CoreItemOf(int32_t panelId)
{
    switch (panelId) {
    case 1:
        return panels::kItemDivisionNavigation;
    case 2:
        return panels::kItemDivisionMainGuns;
    case 3:
        return panels::kItemDivisionSecondaryGuns;
    case 4:
        return panels::kItemDivisionIllumination;
    case 15:
        return panels::kItemSingleIllumination;
    case 11:
        return 5;
    case 12:
        return 6;
    case 13:
        return 7;
    case 14:
        return 9;
    default:
        return panelId >= 5 && panelId <= 10 ? panels::kItemDataPages : -1;
    }
}

PanelStage::PanelStage()
    : screen(640, 480)
{
    // The host and back buffer are installed before any panel loads. Both are pointers to this
    // object's own members, which is why a stage can't be copied.
    panels::SetPanelServices(&host);
    engine::Ui().backBuffer = &screen;
    panels::LoadDivisionPanels();
    for (int id = kPanelSingleStatus; id <= kPanelSingleTorpedoes; ++id) {
        if (BattlePanel* p = SinglePanel(id)) {
            // Each single-ship panel loads into the submenu its id maps to, which must exist
            // because the result is dereferenced. Its parts follow once the panel itself is
            // loaded.
            p->Load(*host.coreMenu.GetSubMenu(CoreItemOf(id)));
            p->LoadParts();
        }
    }
    panels::LoadDivisionPanelParts();
}

// The null result also serves as a test: Draw and Click use it to choose between a single-ship
// panel and the shared division panel functions.
BattlePanel* SinglePanel(int32_t panelId)
{
    switch (panelId) {
    case kPanelSingleStatus:
        return &panels::TheSingleStatusPanel();
    case kPanelSingleMainGuns:
        return &panels::TheSingleMainGunPanel();
    case kPanelSingleSecondaryGuns:
        return &panels::TheSingleSecondaryGunPanel();
    case kPanelSingleTorpedoes:
        return &panels::TheSingleTorpedoPanel();
    default:
        return nullptr;
    }
}

PanelStage::~PanelStage()
{
    // Panels are released while the host is still installed, the reverse of the constructor's
    // order.
    panels::ReleaseDivisionPanels();
    for (int id = kPanelSingleStatus; id <= kPanelSingleTorpedoes; ++id)
        if (BattlePanel* p = SinglePanel(id))
            p->Release();
    // The back buffer is cleared only if it still points at this stage's surface, so one installed
    // later by other code survives.
    if (engine::Ui().backBuffer == &screen)
        engine::Ui().backBuffer = nullptr;
    panels::SetPanelServices(nullptr);
}

void PanelStage::Open(int32_t panelId)
{
    // Closing everything first leaves the chosen item as the only open one, whatever was open
    // before.
    host.coreMenu.CloseAll();
    host.coreMenu.SetSubMenuOpen(CoreItemOf(panelId), true);
    openPanel = panelId;
    // Indexed by panel id: 4 gives 36, and 5 to 10 all give 37. Ids outside the table give 0.
    static const int32_t kHelp[16] = { 0, 33, 35, 35, 36, 37, 37, 37, 37, 37, 37, 40, 38, 38, 34, 39 };
    host.helpContext = panelId >= 0 && panelId < 16 ? kHelp[panelId] : 0;
    host.panelChanged = 1;
}

// Returns true when a popup is up, with request and anchor filled. The value in which must go back
// to the matching Apply function in Click; for the navigation panel it stays -1, as that panel's
// Apply call does not take it.
bool PanelStage::Request(Ship* selected, panels::ShipPopupRequest& request, Point& anchor, int& which)
{
    which = -1;
    if (openPanel == 1)
        return panels::FillNavigationSelection(selected, request, anchor);
    if (openPanel == 15) {
        which = panels::FillIlluminationTargetRequest(selected, request, anchor);
        return which >= 0;
    }
    // The range starts at the main gun panel, so the single status panel gets no popup here.
    if (openPanel >= kPanelSingleMainGuns && openPanel <= kPanelSingleTorpedoes) {
        which = panels::FillSingleShipTargetRequest(selected, openPanel, request, anchor);
        return which >= 0;
    }
    return false;
}

void PanelStage::Draw(Ship* selected)
{
    // Layers go from back to front: cleared surface, menu, panel, then the popup, which must come
    // last to lie on top.
    screen.Fill(0);
    host.coreMenu.Draw();
    if (BattlePanel* p = SinglePanel(openPanel)) {
        // Single-ship panels take the ship by reference, so without a selection only the menu
        // beneath is drawn.
        if (selected)
            p->Draw(*selected, screen);
    } else {
        panels::DrawDivisionPanel(openPanel, screen, selected);
    }
    panels::ShipPopupRequest& request = panels::TheShipPopupRequest();
    Point anchor;
    int which = -1;
    if (Request(selected, request, anchor, which))
        panels::DrawShipPopup(screen, anchor, request);
}

int32_t PanelStage::Click(int x, int y, Ship* selected)
{
    host.cursor = Point { x, y };
    panels::ShipPopupRequest& request = panels::TheShipPopupRequest();
    Point anchor;
    int which = -1;
    // The request is rebuilt from the panel's present state, as in Draw, rather than remembered
    // from the last picture.
    if (Request(selected, request, anchor, which)) {
        panels::HandleShipPopupClick(Point { x, y }, anchor, request);
        if (openPanel == 1)
            panels::ApplyNavigationSelection(request);
        else if (openPanel == 15)
            panels::ApplyIlluminationTargetRequest(selected, which, request);
        else
            panels::ApplySingleShipTargetRequest(selected, openPanel, which, request);
        // An open popup takes every press, even one that falls outside it, so nothing beneath
        // reacts and 0 is returned.
        host.clickLatch = 0.0f;
        return 0;
    }
    // The latch is zeroed before the hit test and again after dispatch, so no press inherits its
    // value from the one before.
    host.clickLatch = 0.0f;
    MenuCommand command;
    host.coreMenu.HitTest(x, y, command, false);
    if (command.id != 0 && SinglePanel(openPanel))
        SinglePanel(openPanel)->HandleMouse(command.id, command.value, selected);
    else if (command.id != 0)
        panels::HandleDivisionPanelMouse(openPanel, command.id, command.value, selected);
    else if (openPanel == 1)
        panels::HandleDivisionPanelPlotClick(x, y, selected);
    host.clickLatch = 0.0f;
    // A compass press also returns 0, so 0 does not prove that the press had no effect.
    return command.id;
}

void PanelStage::DrawAllShips(int32_t mode)
{
    screen.Fill(0);
    panels::DrawAllShipsScreen(screen, mode);
}

std::string OrdersText(const Ship* selected)
{
    std::string text;
    char line[256];
    // Without a division the first line is left out; the ship lines depend only on the member
    // count.
    const DIVISION_C* d = panels::DivisionOf(selected);
    if (d) {
        snprintf(line, sizeof line,
            "division: %d ordered %.2f m/s heading %.1f lead %.1f direction %d strategy %d hard %d evasive %d "
            "locked %d started %d\n",
            d->number, static_cast<double>(d->GetOrderedSpeed()), static_cast<double>(d->GetOrderedHeading()),
            static_cast<double>(d->GetLeadShipHeading()), d->GetTurnDirection(), d->GetTurnStrategy(),
            d->IsHardTurn() ? 1 : 0, d->IsEvasiveSteering() ? 1 : 0, d->IsTurnLocked() ? 1 : 0,
            d->IsLegStarted() ? 1 : 0);
        text += line;
    }
    // There is room for 14 members; the returned count bounds the loop, so the entries after it
    // are never read.
    Ship* members[14];
    const int count = panels::DivisionMembers(selected, members);
    for (int i = 0; i < count; ++i) {
        const Ship* s = members[i];
        snprintf(line, sizeof line,
            "ship: %d \"%s\" main %d/%d/%d auto %d secondary %d/%d/%d auto %d illumination %d sl %d/%d/%d "
            "ss %d/%d/%d smoke %d lights %d\n",
            s->index, s->name, s->mainAmmunition, s->mainAutoAmmunition, s->mainTargetMode, s->mainDivisionControl,
            s->secondaryAmmunition, s->secondaryAutoAmmunition, s->secondaryTargetMode, s->secondaryDivisionControl,
            s->illuminationDivisionControl, s->searchlightsOn, s->searchlightsOnOwn, s->searchlightTargetMode,
            s->starShellsOn, s->starShellsOnOwn, s->starShellTargetMode, s->makingSmoke, s->lightsIndicator);
        text += line;
    }
    return text;
}

bool WritePicture(const platform::Surface& picture, const std::string& path)
{
    ScreenShotWriter writer;
    // The writer is given the picture's address, so the picture has to stay alive until Save
    // returns.
    writer.SetSurface(&picture);
    return writer.Save(path.c_str());
}

} // namespace panelstage
