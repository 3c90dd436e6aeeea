/*
 * Runs the bottom control panel of a battle and the function bar with its pop-outs. A click enters
 * through HandlePanelClick, and the core hot spots turn it into a command that changes the
 * selected ship or calls OpenPanel. OpenPanel checks the ship and the daylight, may fall back to a
 * data page, and records the open id and mode flags. DrawPanels reads that id and the selection
 * again to pick highlights, tabs and the open panel's drawer. The selection lives in World(), so
 * it must be changed before a panel is opened for it. LoadPanels comes first and ReleasePanels
 * undoes it.
 */
#include "panels/PanelFrame.h"

#include "battle/GameWorld.h"
#include "battleview/Clock.h"
#include "battleview/Tags.h"
#include "divisions/Division.h"
#include "engine/BitMapFont.h"
#include "engine/GeneralPopup.h"
#include "engine/TextDraw.h"
#include "engine/UiHost.h"
#include "panels/DivisionPanels.h"
#include "panels/HoverHelp.h"
#include "ships/Ship.h"

#include <cstdio>

namespace {

constexpr const char* kCoreFolder = "MenuInterface\\CoreInterface";
constexpr const char* kBarFolder = "MenuInterface\\FunctionBar";
constexpr uint32_t kKeyed = kMenuBltWait | kMenuBltKeySrc;
constexpr int kTransport = 5;

// Per panel id: the core menu item, the help context, orders mode, single-ship mode.
struct PanelRow {
    int item;
    int help;
    uint8_t orders;
    uint8_t single;
};
// The row index is the panel id, but the item numbers follow another order: id 14 uses item 9 and
// id 15 uses item 8. The six data pages, 5 to 10, share item 0. Row 0 has no item, so an id must
// be checked before its row is used.
constexpr PanelRow kPanelRows[kPanelIdCount] = {
    { -1, 0, 0, 0 },
    { 4, 33, 1, 0 },
    { 1, 35, 1, 0 },
    { 2, 35, 1, 0 },
    { 3, 36, 1, 0 },
    { 0, 37, 0, 0 },
    { 0, 37, 0, 0 },
    { 0, 37, 0, 0 },
    { 0, 37, 0, 0 },
    { 0, 37, 0, 0 },
    { 0, 37, 0, 0 },
    { 5, 40, 0, 1 },
    { 6, 38, 1, 1 },
    { 7, 38, 1, 1 },
    { 9, 34, 1, 1 },
    { 8, 39, 1, 1 },
};

// Indexed by panel id, with null for an id that has no panel. The pointers are not owned and are
// not deleted here, so a panel must outlive its entry or be withdrawn by registering null.
BattlePanel* registered[kPanelIdCount] = {};
DataPageDrawer dataPages[kPanelIdCount] = {};
PanelHost* host = nullptr;

// A null ship counts as no transport, so OpenPanel's transport refusals do not apply when nothing
// is selected.
bool IsTransport(const Ship* s)
{
    return s && s->shipType == kTransport;
}

bool HasSecondaryGuns(const Ship& s)
{
    for (int g = 0; g < kSecondarySides; ++g)
        if (s.secondaryMountCount[g] > 0)
            return true;
    return false;
}

// Asks for the tubes themselves, loaded or not. OpenPanel uses this test, so a ship that has fired
// everything still gets its torpedo panel.
bool HasTorpedoTubes(const Ship& s)
{
    for (const TorpedoMount& m : s.torpedoMounts)
        if (m.tubeCount > 0)
            return true;
    return false;
}

// Stricter than HasTorpedoTubes: it decides the tab border through ShipCanUsePanel, so a ship with
// empty tubes loses the border but can still open the panel.
bool HasTorpedoesLeft(const Ship& s)
{
    for (const TorpedoMount& m : s.torpedoMounts)
        if (m.torpedoesLeft > 0)
            return true;
    return false;
}

// Compares the present division with the original one. The detach strips, the detach command and
// the final detach all rest on this test, so a ship outside its original division cannot be
// detached again.
bool NeverDetached(const Ship& s)
{
    return s.division == s.originalDivision;
}

// The side's in-use ships of division m: how many, and how many are not in the normal state.
void CountDivision(int side, int m, int& total, int& out)
{
    total = out = 0;
    const GameWorld& w = World();
    // The second bound keeps the index inside the ship array even if the count is larger; the
    // other loops over a side's ships use the same pair.
    for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
        const Ship* s = w.ships[side][i];
        if (!s || !s->inUse || s->division != m)
            continue;
        ++total;
        if (s->state != SHIPSTATE_NORMAL)
            ++out;
    }
}

void Select(const Ship* s)
{
    World().selectedShip = s->index;
}

Rect R(int l, int t, int r, int b)
{
    return Rect { l, t, r, b };
}

} // namespace

// Ids outside 1 to 15 are ignored without a report. A later registration for the same id replaces
// the earlier one.
void RegisterBattlePanel(int id, BattlePanel* panel)
{
    if (id > 0 && id < kPanelIdCount)
        registered[id] = panel;
}

BattlePanel* RegisteredPanel(int id)
{
    return id > 0 && id < kPanelIdCount ? registered[id] : nullptr;
}

void RegisterDataPage(int id, DataPageDrawer draw)
{
    if (id >= kPageCrewDamage && id <= kPageSecondaryGuns)
        dataPages[id] = draw;
}

void SetPanelHost(PanelHost* h)
{
    host = h;
}

// The one shared frame is built on the first call, so code that runs during start-up can use it
// whatever the order of initialisation.
PanelFrame& Panels()
{
    static PanelFrame frame;
    return frame;
}

PanelFrame::PanelFrame() = default;
PanelFrame::~PanelFrame() = default;

// Both the side and the index are checked before the array is read. The slot is returned as it
// stands: it may be null, and inUse is not tested here.
Ship* PanelFrame::SelectedShip()
{
    const GameWorld& w = World();
    if (w.playerSide < 0 || w.playerSide > 1 || w.selectedShip < 0 || w.selectedShip >= w.shipCount[w.playerSide]
        || w.selectedShip >= kShipsPerSide)
        return nullptr;
    return w.ships[w.playerSide][w.selectedShip];
}

// The order of the result matters: tabs, detach strips and number keys address ships by their
// position in it. Ships in use are listed whatever their state, and the list stops at the capacity
// given in most.
int DivisionMembers(const Ship& s, Ship* members[], int most)
{
    const GameWorld& w = World();
    int n = 0;
    for (int i = 0; i < w.shipCount[s.side] && i < kShipsPerSide && n < most; ++i) {
        Ship* m = w.ships[s.side][i];
        if (m && m->inUse && m->division == s.division)
            members[n++] = m;
    }
    return n;
}

// The ids are grouped by subject, so an orders panel, its data page and its single-ship panel give
// the same answer. Ids 1 and 6 fall to the default, so no tab gets a border while they are open.
bool ShipCanUsePanel(const Ship& ship, int id)
{
    switch (id) {
    case 5:
    case 11:
        return true;
    case 2:
    case 7:
    case 12:
        return !IsTransport(&ship);
    case 3:
    case 10:
    case 13:
        return !IsTransport(&ship) && HasSecondaryGuns(ship);
    case 4:
    case 9:
    case 15:
        return !World().IsDay() && !IsTransport(&ship);
    case 8:
    case 14:
        return !IsTransport(&ship) && HasTorpedoesLeft(ship);
    default:
        return false;
    }
}

// Columns are 94 apart and rows 12 apart, with cells 89 by 9, which leaves gaps of 5 and 3. Column
// 1, row 2 gives 198, 397 to 287, 406.
Rect PanelFrame::GetDataPageCell(int column, int row)
{
    const int x = 104 + 94 * column, y = 373 + 12 * row;
    return Rect { x, y, x + 89, y + 9 };
}

// ---- loading ----

void PanelFrame::BuildCoreHotSpots()
{
    coreHotSpots = std::make_unique<Menu>();
    Menu& m = *coreHotSpots;
    m.AddItem(575, 365, 607, 400, false, kCoreNavigation, 0);
    m.AddItem(608, 444, 640, 479, false, kCoreTorpedoes, 0);
    m.AddItem(575, 405, 607, 440, false, kCoreIllumination, 0);
    m.AddItem(608, 365, 640, 400, false, kCoreMainGuns, 0);
    m.AddItem(608, 405, 640, 440, false, kCoreSecondaryGuns, 0);
    m.AddItem(575, 444, 607, 479, false, kCoreStatus, 0);
    m.AddItem(609, 320, 641, 355, false, kCoreSummary, 0);
    m.AddItem(576, 320, 608, 355, false, kCoreOrders, 0);
    // Tabs repeat every 95 pixels and their commands run on from kCoreTab0: the third tab, k = 2,
    // covers x 294 to 381 and sends 241. The detach strips below use the same columns, so both
    // commands yield the same tab number.
    for (int k = 0; k < 5; ++k)
        m.AddItem(104 + 95 * k, 320, 191 + 95 * k, 355, false, kCoreTab0 + k, 0);
    for (int k = 0; k < 5; ++k)
        m.AddItem(104 + 95 * k, 355, 191 + 95 * k, 366, false, kCoreDetach0 + k, 0);
    m.AddItem(90, 321, 100, 346, false, kCoreMoreShips, 0);
    m.AddItem(4, 347, 16, 360, false, kCoreDivisionLeft, 0);
    for (int j = 0; j < 4; ++j)
        m.AddItem(20 + 16 * j, 347, 32 + 16 * j, 360, false, kCoreDivision0 + j, 0);
    m.AddItem(85, 347, 97, 360, false, kCoreDivisionRight, 0);
}

// The core menu and its items have to exist before any panel is loaded, because the panels fill
// those items. The eleven items cover the item numbers 0 to 9 that kPanelRows uses.
void PanelFrame::LoadPanels()
{
    BuildCoreHotSpots();
    coreMenu = std::make_unique<Menu>();
    coreMenu->Load(kCoreFolder, "NavigationInterfaceBase.bmp", 0, 317, 640, 480, kMenuBltWait, false);
    for (int i = 0; i < 11; ++i)
        coreMenu->AddItem(0, 0, 0, 0, true, 0, 0);
    coreMenu->GetSubMenu(0)->Load(kCoreFolder, "EvasiveMan.bmp", 0, 317, 640, 480, kMenuBltWait, false);
    // The division panels and the single illumination panel fill their items through the panel services.
    panels::LoadDivisionPanels();
    for (int id : { 11, 12, 13, 14 }) {
        // An id without a registered panel is skipped and its menu item stays empty. LoadParts
        // follows Load because Load creates the part items that it fills.
        if (BattlePanel* p = registered[id]) {
            p->Load(*coreMenu->GetSubMenu(kPanelRows[id].item));
            p->LoadParts();
        }
    }
    LoadCorePanelParts();
    panels::LoadDivisionPanelParts();
    loaded = true;
}

// The array is indexed by Part, so a new enumerator needs a load here before it is drawn. KeyedBlt
// passes its own source and destination rectangles, which is how one sheet can serve several
// buttons.
void PanelFrame::LoadCorePanelParts()
{
    parts[kSideHighlight].Load(kCoreFolder, "SideButtonsBordersHL.bmp", 0, 0, 66, 163, kKeyed, true);
    parts[kOrdersBorder].Load(kCoreFolder, "OrdersBorderNotHL.bmp", 575, 320, 607, 355, kKeyed, true);
    parts[kManoeuvre].Load(kCoreFolder, "ManInProg.bmp", 49, 321, 81, 346, kKeyed, true);
    parts[kEvasive].Load(kCoreFolder, "EvasiveMan.bmp", 49, 321, 81, 346, kKeyed, true);
    parts[kDivisionBackdrop].Load(kCoreFolder, "DivisionSelection.BMP", 0, 347, 102, 366, kKeyed, true);
    parts[kDivisionNumbers].Load(kCoreFolder, "StatPanDivNums.BMP", 0, 0, 256, 30, kKeyed, true);
    parts[kMoreShipsArrow].Load(kCoreFolder, "NavigationArrows.BMP", 90, 321, 100, 346, kKeyed, true);
    parts[kSelectedBar].Load("MenuInterface\\SingleStatus", "SelectedShipBar.bmp", 0, 0, 95, 52, kKeyed, true);
    parts[kTabBorder].Load(kCoreFolder, "ShipTabBorder.bmp", 0, 0, 88, 37, kKeyed, true);
    parts[kDetachStrip].Load(kCoreFolder, "DetachLite.BMP", 0, 0, 87, 11, kKeyed, true);
    parts[kDivisionFlags].Load("MenuInterface", "MapFlagsLarge.bmp", 0, 317, 42, 343, kKeyed, true);
    accelerateEndBox.Load(kCoreFolder, "AcelEndGraphic.bmp", 150, 100, 414, 188, kMenuBltWait, true);
}

// This also drops the hot spots, which LoadCorePanelParts does not rebuild. Until
// BuildCoreHotSpots runs again, HandlePanelClick finds no panel commands.
void PanelFrame::ReleaseCorePanel()
{
    for (MenuItem& part : parts)
        part.Release();
    accelerateEndBox.Release();
    coreHotSpots.reset();
}

// With the menu gone, OpenPanel still records the id and modes but has no item to open, and
// DrawPanels stops after the core panel.
void PanelFrame::DeleteCoreMenu()
{
    coreMenu.reset();
}

// The menu object is kept until the panels that filled its items have been released, and is
// deleted after them.
void PanelFrame::ReleasePanels()
{
    if (coreMenu)
        coreMenu->Release();
    ReleaseCorePanel();
    panels::ReleaseDivisionPanels();
    for (int id : { 11, 12, 13, 14 })
        if (BattlePanel* p = registered[id])
            p->Release();
    DeleteCoreMenu();
    ReleaseHelpBoxes();
    loaded = false;
}

// The open panel id and the mode flags are left alone. Clearing detachShip with detachPending
// keeps an unanswered question from acting on a ship of the previous battle.
void PanelFrame::ResetForBattle()
{
    firstTab = 0;
    firstDivision = 0;
    detachCandidate = 0;
    detachPending = false;
    detachShip = nullptr;
    lastPopupAnswer = -1;
    shipPopupOpen = 0;
    panelDirty = 1;
}

// ---- openers ----

void PanelFrame::CloseAllPanels()
{
    // Unhiding comes first, so anything the host reopens is closed again below. If ToggleInterface
    // reopens through OpenPanel, it must clear interfaceHidden beforehand, or the two would call
    // each other without end.
    if (interfaceHidden) {
        if (host)
            host->ToggleInterface();
        else
            interfaceHidden = 0;
    }
    if (coreMenu) {
        coreMenu->CloseAll();
        // The base menu is left open with its items closed, ready for OpenPanel to open one of
        // them.
        coreMenu->open = true;
    }
}

// Refusals return before CloseAllPanels, so a refused request leaves the present panel and modes
// as they were. A fallback calls this method again with a data page id, which has no case of its
// own, so it goes one level deep.
void PanelFrame::OpenPanel(int id)
{
    if (id <= 0 || id >= kPanelIdCount)
        return;
    const Ship* s = SelectedShip();
    const bool day = World().IsDay();
    switch (id) {
    case kPanelDivisionSecondaryGuns: {
        bool any = false;
        if (s) {
            // One armed ship anywhere in the division is enough, even if the selected ship has no
            // secondary guns. With no selection the data page opens instead.
            Ship* members[kShipsPerSide];
            const int n = DivisionMembers(*s, members, kShipsPerSide);
            for (int i = 0; i < n && !any; ++i)
                any = HasSecondaryGuns(*members[i]);
        }
        if (!any) {
            OpenPanel(kPageSecondaryGuns);
            return;
        }
        break;
    }
    case kPanelDivisionIllumination:
        if (day)
            return;
        break;
    case kPanelSingleMainGuns:
        if (IsTransport(s))
            return;
        break;
    case kPanelSingleSecondaryGuns:
        // The transport test comes before the gun test, so a transport is refused outright and
        // does not get the data page that an unarmed warship gets.
        if (IsTransport(s))
            return;
        if (!s || !HasSecondaryGuns(*s)) {
            OpenPanel(kPageSecondaryGuns);
            return;
        }
        break;
    case kPanelSingleIllumination:
        if (IsTransport(s) || day)
            return;
        break;
    case kPanelSingleTorpedoes:
        // Unlike the gun panels, a transport is not refused here: it gets the torpedo data page,
        // as does a missing selection or a ship without tubes.
        if (!s || IsTransport(s) || !HasTorpedoTubes(*s)) {
            OpenPanel(kPageTorpedoes);
            return;
        }
        break;
    default:
        break;
    }
    CloseAllPanels();
    const PanelRow& row = kPanelRows[id];
    if (coreMenu)
        coreMenu->SetSubMenuOpen(row.item, true);
    // The id is stored after the checks, so it names the panel really opened: asking for 13 on a
    // ship without secondary guns ends with 10 here. The two mode flags choose the table
    // HandleCoreCommand uses for the next side button.
    openPanelId = id;
    helpContext = row.help;
    commandPanelMode = row.orders;
    singleShipMode = row.single;
    panelDirty = 1;
}

// Runs the opening rules again for the ship now selected. The result may be another id, such as 10
// in place of 13, and a refusal leaves the old panel open without asking for a redraw.
void PanelFrame::ReopenPanel()
{
    if (openPanelId > 0 && openPanelId < kPanelIdCount)
        OpenPanel(openPanelId);
}

// ---- drawing ----

void PanelFrame::KeyedBlt(platform::Surface& dest, Part part, const Rect& src, const Rect& dst)
{
    Rect s = src, d = dst;
    parts[part].Blt(dest, d, s, kKeyed);
}

// Paints from back to front: menu base and open item, core panel, then the open panel's contents.
// Without a selected ship nothing beyond the menu is drawn.
void PanelFrame::DrawPanels(platform::Surface& back)
{
    if (interfaceHidden)
        return;
    if (coreMenu) {
        coreMenu->open = true;
        coreMenu->Draw();
    }
    DrawCorePanel(back);
    Ship* s = SelectedShip();
    if (!s || !coreMenu)
        return;
    if (openPanelId <= 0 || openPanelId >= kPanelIdCount || !coreMenu->IsSubMenuOpen(kPanelRows[openPanelId].item))
        return;
    // The division panels, the single illumination panel and the data pages draw themselves;
    // the other single-ship panels are registered.
    if (panels::DrawDivisionPanel(openPanelId, back, s))
        return;
    // A page without a registered drawer falls through to the panel table, and if that is empty
    // too, the well stays blank.
    if (openPanelId >= kPageCrewDamage && openPanelId <= kPageSecondaryGuns && dataPages[openPanelId])
        dataPages[openPanelId](*s, back);
    else if (registered[openPanelId])
        registered[openPanelId]->Draw(*s, back);
}

void PanelFrame::DrawCorePanel(platform::Surface& back)
{
    Ship* s = SelectedShip();
    if (!s)
        return;
    // A negative sx means no side button is lit, as with no panel open.
    int sx = -1, sy = 0;
    switch (openPanelId) {
    case 1:
    case 6:
        sx = 0, sy = 48;
        break;
    case 2:
    case 7:
    case 12:
        sx = 33, sy = 48;
        break;
    case 3:
    case 10:
    case 13:
        sx = 33, sy = 88;
        break;
    case 4:
    case 9:
    case 15:
        sx = 0, sy = 88;
        break;
    case 5:
    case 11:
        sx = 0, sy = 127;
        break;
    case 8:
    case 14:
        sx = 33, sy = 127;
        break;
    default:
        break;
    }
    // The highlight sheet is laid out like the buttons, so one offset serves both source and
    // destination. Panel 8 has the offset 33, 127 and is drawn at 607, 444 to 639, 479, over the
    // torpedo button.
    if (sx >= 0)
        KeyedBlt(back, kSideHighlight, R(sx, sy, sx + 32, sy + 35), R(574 + sx, 317 + sy, 606 + sx, 352 + sy));
    // These are the ids from which kCoreOrders leads to another panel, so the border marks the
    // orders button as usable.
    switch (openPanelId) {
    case 6:
    case 7:
    case 9:
    case 10:
    case 12:
    case 13:
    case 15:
        KeyedBlt(back, kOrdersBorder, R(0, 0, 32, 35), R(575, 320, 607, 355));
        break;
    default:
        break;
    }
    // Exactly one of the two mode buttons is lit. For 12, 13 and 15 the highlight is painted over
    // the border just drawn in the same place, so this switch must stay second.
    switch (openPanelId) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 12:
    case 13:
    case 15:
        KeyedBlt(back, kSideHighlight, R(1, 3, 33, 38), R(575, 320, 607, 355));
        break;
    default:
        KeyedBlt(back, kSideHighlight, R(34, 3, 66, 38), R(608, 320, 640, 355));
        break;
    }
    if (s->division >= 0 && s->division < kDivisionsPerSide) {
        const DIVISION_C& d = divisions[s->side][s->division];
        // Both signs share one spot, so a first leg under way hides the evasive sign.
        if (d.IsFirstLegStarted())
            KeyedBlt(back, kManoeuvre, R(0, 0, 32, 25), R(49, 321, 81, 346));
        else if (d.IsEvasiveSteering())
            KeyedBlt(back, kEvasive, R(0, 0, 32, 25), R(49, 321, 81, 346));
    }
    // The backdrop goes down before DrawDivisionRow because the numbers are drawn on top of it.
    KeyedBlt(back, kDivisionBackdrop, R(0, 0, 39, 15), R(0, 347, 102, 366));
    if (s->division >= 0 && s->division < 14)
        KeyedBlt(back, kDivisionFlags, R(0, 26 * s->division, 42, 26 * s->division + 26), R(0, 317, 42, 343));
    DrawDivisionRow(back, *s);
    Ship* members[kShipsPerSide];
    const int count = DivisionMembers(*s, members, kShipsPerSide);
    if (count > 5) {
        // The second half of the arrow sheet is used while the second group of tabs is showing.
        const int x = firstTab == 5 ? 10 : 0;
        KeyedBlt(back, kMoreShipsArrow, R(x, 0, x + 10, 25), R(90, 321, 100, 346));
    }
    DrawShipTabs(back, *s);
}

void PanelFrame::DrawDivisionRow(platform::Surface& back, const Ship& s)
{
    const int divisionCount = s.CountSideDivisions();
    // Here m is the division and j the place in the row. Division 6 in place 2 is copied from x 96
    // to 112 and drawn at x 52 to 68.
    auto button = [&](int m, int j) {
        int total = 0, out = 0;
        CountDivision(s.side, m, total, out);
        // The second row of the sheet marks a division with no ship in the normal state. An empty
        // division also gets it, since 0 equals 0.
        const int y = out == total ? 15 : 0;
        KeyedBlt(back, kDivisionNumbers, R(16 * m, y, 16 * m + 16, y + 15), R(20 + 16 * j, 349, 36 + 16 * j, 364));
    };
    // Up to four divisions fit without scrolling, so the arrows and firstDivision are left out.
    if (divisionCount < 5) {
        for (int m = 0; m < divisionCount; ++m)
            button(m, m);
        return;
    }
    for (int j = 0; j < 4; ++j) {
        // Number cells are 16 wide, so fourteen of them end at x 224, where the two arrow cells
        // begin. A higher number would show an arrow.
        if (j + firstDivision < 14)
            button(j + firstDivision, j);
    }
    KeyedBlt(back, kDivisionNumbers, R(224, 0, 240, 15), R(84, 349, 100, 364));
    KeyedBlt(back, kDivisionNumbers, R(240, 0, 256, 15), R(4, 349, 20, 364));
}

void PanelFrame::DrawShipTabs(platform::Surface& back, Ship& s)
{
    // Help rows are rebuilt with the tabs. Five tabs at most are shown, so the new rows stay
    // within 10 to 14, and clearing first removes those of strips no longer drawn.
    ClearHelpRows(HelpTableId::Core, 10, 14);
    int nextRow = 10;
    Ship* members[kShipsPerSide];
    const int count = DivisionMembers(s, members, kShipsPerSide);
    for (int n = 1; n <= count; ++n) {
        // Here n counts from 1 and the window holds five ships. With firstTab at 5, ships 6 to 10
        // are shown, and ship 7 gets k = 1.
        if (!(firstTab < n && n < firstTab + 6))
            continue;
        const int k = n - firstTab - 1;
        Ship& m = *members[n - 1];
        // The bar is larger than the tab, so it is drawn first and the name plate lies over it.
        if (singleShipMode && &m == &s)
            KeyedBlt(back, kSelectedBar, R(0, 0, 95, 52), R(98 + 95 * k, 317, 193 + 95 * k, 369));
        // The ship's name plate; its name alone while the plate cannot be drawn.
        TAG* tag = TagOf(m);
        if (!tag || !tag->BltTag(back, 103 + 95 * k, 320, 3))
            DrawTextInBox(back, ArielAlph8pt_3, m.shortName, 103 + 95 * k, 320, 190 + 95 * k, 354, 1, '%');
        // The test looks at the selected ship, not at the tab's own, so the strips appear on the
        // whole row or not at all. HandleCoreCommand repeats the same test for the click.
        if (count >= 2 && NeverDetached(s)) {
            KeyedBlt(back, kDetachStrip, R(0, 0, 87, 11), R(103 + 95 * k, 355, 190 + 95 * k, 366));
            SetHelpRow(HelpTableId::Core, nextRow++, 103 + 95 * k, 355, 190 + 95 * k, 366, "DETACH SHIP", 0);
        }
        if (ShipCanUsePanel(m, openPanelId))
            KeyedBlt(back, kTabBorder, R(0, 0, 88, 37), R(102 + 95 * k, 319, 190 + 95 * k, 356));
    }
}

// ---- commands ----

void PanelFrame::HandleCoreCommand(int command, int value)
{
    (void)value;
    // Command 0 is a click that hit no hot spot. It returns before the latch, so the press can
    // still be used by the open panel.
    if (interfaceHidden || shipPopupOpen || command == 0)
        return;
    Ship* s = SelectedShip();
    if (!s)
        return;
    // Added by each recognised command, even one that then changes nothing, so holding the button
    // does not repeat it.
    auto latch = [&] { clickLatch += frameTime; };
    const int id = openPanelId;
    switch (command) {
    case kCoreNavigation:
    case kCoreMainGuns:
    case kCoreIllumination:
    case kCoreSecondaryGuns:
    case kCoreStatus:
    case kCoreTorpedoes: {
        latch();
        // The six command ids are consecutive, so the difference indexes the tables: torpedoes
        // give 2, which is 14 in single-ship mode and page 8 otherwise. Reordering the enum would
        // break this.
        const int c = command - kCoreStatus; // status, main, torpedoes, navigation, illumination, secondary
        static const int single[] = { 11, 12, 14, 1, 15, 13 };
        static const int orders[] = { 5, 2, 8, 1, 4, 3 };
        static const int data[] = { 5, 7, 8, 6, 9, 10 };
        // Single-ship mode is tested first because panels 12 to 15 set the orders flag as well.
        OpenPanel(singleShipMode ? single[c] : commandPanelMode ? orders[c] : data[c]);
        return;
    }
    // Leads from an orders or single-ship panel to the data page on the same subject. On a data
    // page there is no target and nothing is reopened.
    case kCoreSummary: {
        latch();
        int to = 0;
        switch (id) {
        case 1:
            to = 6;
            break;
        case 2:
        case 12:
            to = 7;
            break;
        case 3:
        case 13:
            to = 10;
            break;
        case 4:
        case 15:
            to = 9;
            break;
        case 11:
            to = 5;
            break;
        case 14:
            to = 8;
            break;
        default:
            break;
        }
        if (to)
            OpenPanel(to);
        return;
    }
    // The way back from a data page to the division's orders. A single-ship panel also goes to the
    // division panel, so 12 leads to 2.
    case kCoreOrders: {
        latch();
        int to = 0;
        switch (id) {
        case 6:
            to = 1;
            break;
        case 7:
        case 12:
            to = 2;
            break;
        case 9:
        case 15:
            to = 4;
            break;
        case 10:
        case 13:
            to = 3;
            break;
        default:
            break;
        }
        if (to)
            OpenPanel(to);
        return;
    }
    case kCoreMoreShips: {
        latch();
        Ship* members[kShipsPerSide];
        const int count = DivisionMembers(*s, members, kShipsPerSide);
        const int before = firstTab;
        if (firstTab == 5)
            firstTab = 0;
        else if (count > 5)
            firstTab = 5;
        // The first ship of the new group becomes the selected one, so the selection stays among
        // the visible tabs. Nothing is selected when the group did not change.
        if (firstTab != before && firstTab < count) {
            Select(members[firstTab]);
            panelChanged = 1;
            panelDirty = 1;
        }
        return;
    }
    case kCoreDivisionRight:
        latch();
        // Four numbers are visible at once, so with six divisions the row can start at 2 at the
        // latest.
        if (firstDivision < s->CountSideDivisions() - 4)
            ++firstDivision;
        return;
    case kCoreDivisionLeft:
        latch();
        if (firstDivision > 0)
            --firstDivision;
        firstTab = 0;
        return;
    default:
        break;
    }
    if (command >= kCoreDivision0 && command <= kCoreDivision0 + 3) {
        latch();
        firstTab = 0;
        if (s->CountSideDivisions() <= 1)
            return;
        const int m = command - kCoreDivision0 + firstDivision;
        const GameWorld& w = World();
        for (int i = 0; i < w.shipCount[s->side] && i < kShipsPerSide; ++i) {
            Ship* f = w.ships[s->side][i];
            // A division is entered through its flagship, and only while that ship is in the
            // normal state. If none qualifies, the selection stays.
            if (f && f->inUse && f->division == m && f->IsFlagship() && f->state == SHIPSTATE_NORMAL) {
                Select(f);
                firstTab = 0;
                ReopenPanel();
                return;
            }
        }
        return;
    }
    if (command >= kCoreTab0 && command <= kCoreTab0 + 4) {
        latch();
        const int n = command - kCoreTab0 + 1 + firstTab;
        Ship* members[kShipsPerSide];
        const int count = DivisionMembers(*s, members, kShipsPerSide);
        if (n > count)
            return;
        // The selection must change before OpenPanel, which judges the selected ship. The redraw
        // is requested here because a refused opening does not ask for one: a transport's tab
        // clicked on panel 12 leaves that panel open for the new ship.
        Select(members[n - 1]);
        panelChanged = 1;
        panelDirty = 1;
        // A tab moves from a division panel or data page to the single-ship panel on the same
        // subject. Navigation and propulsion, 1 and 6, have none and stay open.
        switch (id) {
        case 2:
        case 7:
        case 12:
            OpenPanel(12);
            break;
        case 3:
        case 10:
        case 13:
            OpenPanel(13);
            break;
        case 4:
        case 9:
        case 15:
            OpenPanel(15);
            break;
        case 5:
            OpenPanel(11);
            break;
        case 8:
        case 14:
            OpenPanel(14);
            break;
        default:
            break;
        }
        return;
    }
    if (command >= kCoreDetach0 && command <= kCoreDetach0 + 4) {
        latch();
        const int k = command - kCoreDetach0;
        Ship* members[kShipsPerSide];
        const int count = DivisionMembers(*s, members, kShipsPerSide);
        // The last condition rejects a strip with no ship behind it: with seven ships and firstTab
        // at 5, k may be 0 or 1.
        if (count >= 2 && count >= k + 1 && NeverDetached(*s) && k + firstTab < count)
            ConfirmDetach(command, value);
        return;
    }
}

void PanelFrame::ConfirmDetach(int command, int value)
{
    (void)value;
    Ship* s = SelectedShip();
    if (!s)
        return;
    const char* labels[] = { "Yes", "No" };
    OpenGeneralPopup(2, "Are you sure you want to detach this ship?", labels, 100, 100);
    // Counts from 1 across both groups: the second strip with firstTab at 5 gives 7, which is
    // members[6].
    detachCandidate = command - kCoreDetach0 + 1 + firstTab;
    Ship* members[kShipsPerSide];
    const int count = DivisionMembers(*s, members, kShipsPerSide);
    // The ship asked about is the one detached, whatever happens to the tabs meanwhile.
    detachShip = detachCandidate <= count ? members[detachCandidate - 1] : nullptr;
    detachPending = detachShip != nullptr;
}

// The popup is answered later, so this is called on each panel click and leaves the question
// pending while the result is -1. Answer 0 is the first label, Yes.
void PanelFrame::CompleteDetach()
{
    const int answer = GetGeneralPopupResult();
    lastPopupAnswer = answer;
    if (answer == -1 || !detachPending)
        return;
    Ship* ship = detachShip;
    // Cleared before the answer is acted on, so one question can detach at most one ship.
    detachPending = false;
    detachShip = nullptr;
    if (answer != 0)
        return;
    lastPopupAnswer = -1;
    // Only a ship that could still be detached now is.
    if (!ship || !ship->inUse || ship->state != SHIPSTATE_NORMAL || !NeverDetached(*ship)
        || ship->CountDivisionShips() < 2)
        return;
    Ship* s = SelectedShip();
    // Division and side are noted before the detach, since the ship's own division may differ
    // afterwards.
    const int oldDivision = ship->division;
    const int side = ship->side;
    ship->DetachFromDivision();
    // If the selected ship is the one leaving, the selection passes to the guide ship of its old
    // division, so the panel stays with that division.
    if (ship == s && oldDivision >= 0 && oldDivision < kDivisionsPerSide) {
        if (Ship* guide = divisions[side][oldDivision].GetGuideShip())
            Select(guide);
    }
    firstTab = 0;
    panelDirty = 1;
    ReopenPanel();
}

// The number counts from 0 and means a division normally, but a place within the division in
// single-ship mode. False is returned when no ship is selected or no flagship matches. Unlike the
// division buttons, this does not require the flagship to be in the normal state.
bool PanelFrame::SelectByNumber(int n)
{
    Ship* s = SelectedShip();
    if (!s)
        return false;
    const GameWorld& w = World();
    if (!singleShipMode) {
        for (int i = 0; i < w.shipCount[s->side] && i < kShipsPerSide; ++i) {
            Ship* f = w.ships[s->side][i];
            if (f && f->inUse && f->division == n && f->IsFlagship()) {
                Select(f);
                firstTab = 0;
                ReopenPanel();
                return true;
            }
        }
        return false;
    }
    Ship* members[kShipsPerSide];
    const int count = DivisionMembers(*s, members, kShipsPerSide);
    // A number beyond the division's ships changes nothing.
    if (n < 0 || n >= count)
        return true;
    Select(members[n]);
    // Brings the group holding the ship into view: n = 7 selects the eighth ship and shows the
    // tabs from the sixth.
    firstTab = n >= 5 ? 5 : 0;
    ReopenPanel();
    return true;
}

int PanelFrame::HandlePanelClick(int x, int y)
{
    int found = 0;
    if (!interfaceHidden && !shipPopupOpen && !IsGeneralPopupOpen() && coreMenu && coreHotSpots) {
        const int before = openPanelId;
        MenuCommand core;
        coreHotSpots->HitTest(x, y, core, true);
        HandleCoreCommand(core.id, core.value);
        // If the core command opened another panel, the same click must not also hit a hot spot of
        // that new panel.
        if (openPanelId == before) {
            MenuCommand panel;
            coreMenu->HitTest(x, y, panel, false);
            if (panel.id != 0) {
                // The division panels get the command first, and a registered panel gets it when
                // they do not take it.
                if (!panels::HandleDivisionPanelMouse(openPanelId, panel.id, panel.value, SelectedShip())) {
                    if (BattlePanel* p = RegisteredPanel(openPanelId))
                        p->HandleMouse(panel.id, panel.value, SelectedShip());
                }
                found = panel.id;
            } else if (openPanelId == kPanelDivisionNavigation) {
                panels::HandleDivisionPanelPlotClick(x, y, SelectedShip());
            }
        }
    }
    // Stands outside the test above because an open popup blocks that block, yet its answer still
    // has to be collected. A click that has just opened the question also arrives here, so the
    // popup result must read -1 until it is answered.
    CompleteDetach();
    return found;
}

// ---- function bar ----

void PanelFrame::CreateFunctionBar()
{
    functionBar = std::make_unique<SlidingMenu>(SlidingMenu::Top);
    functionBar->Load(kBarFolder, "GameMenu.BMP", 0, 0, 640, 20, kKeyed, true);
    // Listed from left to right. The pop-outs below are reached by position, 8, 10 and 11, not by
    // these command ids, so inserting a button shifts them.
    const int ids[12] = { 41, 406, 40, 404, 402, 401, 400, 403, 11, 8, 3, 2 };
    for (int k = 0; k < 12; ++k)
        functionBar->AddItem(2 + 53 * k, 1, 53 + 53 * k, 17, true, ids[k], 0);
    SlidingMenu* speed = functionBar->GetSubMenu(8);
    speed->Load(kBarFolder, "PopOutF9Pause.bmp", 374, 0, 530, 52, kKeyed, true);
    speed->AddItem(382, 24, 401, 48, false, 1, 0);
    speed->AddItem(408, 26, 423, 44, false, 12, 0);
    speed->AddItem(431, 26, 453, 44, false, 13, 0);
    speed->AddItem(458, 26, 487, 44, false, 14, 0);
    speed->AddItem(490, 26, 524, 44, false, 15, 0);
    SlidingMenu* end = functionBar->GetSubMenu(10);
    end->Load(kBarFolder, "PopOutF11QuitDark.bmp", 523, 0, 589, 78, kKeyed, true);
    end->AddItem(565, 56, 584, 75, false, 5, 0);
    end->AddItem(529, 29, 554, 48, false, 9, 0);
    end->AddItem(558, 29, 583, 48, false, 4, 0);
    SlidingMenu* exit = functionBar->GetSubMenu(11);
    exit->Load(kBarFolder, "PopOutF12ExitDark.bmp", 576, 0, 640, 51, kKeyed, true);
    exit->AddItem(586, 23, 605, 42, false, 6, 0);
    exit->AddItem(610, 23, 629, 42, false, 7, 0);
    for (int i = 0; i < 4; ++i) {
        char name[32];
        // File numbers start at 1 while game speeds start at 0, so speed 0 uses the first overlay.
        // The overlays share the speed pop-out's rectangle and cover it exactly.
        std::snprintf(name, sizeof name, "PopOutF9Speed%d.bmp", i + 1);
        speedOverlays[i].Load(kBarFolder, name, 374, 0, 530, 52, 0, true);
    }
}

void PanelFrame::DestroyFunctionBar()
{
    functionBar.reset();
    for (MenuItem& overlay : speedOverlays)
        overlay.Release();
}

// True as soon as the bar has begun to slide out, not just when it is fully out.
bool PanelFrame::IsFunctionBarOut() const
{
    return functionBar && functionBar->GetProgress() > 0.0f;
}

void PanelFrame::DrawSpeedIndicator(int x, int y, int gameSpeed)
{
    if (!functionBar)
        return;
    // The bar is drawn first so that the overlay lands on top of the open speed pop-out. A speed
    // outside 0 to 3 gets no overlay.
    functionBar->Draw(x, y);
    platform::Surface* back = engine::Ui().backBuffer;
    if (back && functionBar->IsSubMenuOpen(8) && gameSpeed >= 0 && gameSpeed < 4) {
        MenuItem& overlay = speedOverlays[gameSpeed];
        Rect src = overlay.GetSourceRect();
        Rect dst = overlay.GetDestRect();
        overlay.Blt(*back, dst, src, kKeyed);
    }
}

int PanelFrame::HandleFunctionBarClick(int x, int y)
{
    if (!functionBar)
        return 0;
    MenuCommand c;
    functionBar->Click(x, y, c, true, clickLatch);
    return c.id;
}

Point PanelFrame::OpenFunctionBarPopOut(int button)
{
    if (!functionBar || !functionBar->GetSubMenu(button))
        return Point {};
    // Closing comes before opening, or the chosen pop-out would be closed too. Full progress puts
    // the bar out at once instead of letting it slide.
    functionBar->CloseAll();
    functionBar->SetProgress(1.0f);
    functionBar->SetSubMenuOpen(button, true);
    const Rect& r = functionBar->GetSubMenu(button)->GetDestRect();
    // For the speed pop-out, loaded at 374, 0 to 530, 52, the centre is 452, 26.
    return Point { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
}

// Closes the pop-out alone and leaves the bar's slide as it is.
void PanelFrame::CloseFunctionBarPopOut(int button)
{
    if (functionBar)
        functionBar->SetSubMenuOpen(button, false);
}

void PanelFrame::DrawAccelerateEnd(platform::Surface& dest)
{
    // Source and destination are both 264 by 88, so the box is copied unscaled. It is drawn
    // without the colour key and goes first, as the text and the clock lie on it.
    Rect src { 0, 0, 264, 88 };
    Rect dst { 150, 100, 414, 188 };
    accelerateEndBox.Blt(dest, dst, src, kMenuBltWait);
    DrawTextInBox(dest, NewBlack12pt_2, "ACCELERATE END", 157, 126, 330, 159, 1, '%');
    CLOCK::Draw(338, 113, dest);
}
