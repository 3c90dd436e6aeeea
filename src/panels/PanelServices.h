#pragma once
// What the division panels, the ship popup and the All Ships screen need of
// the battle screen around them: the click latch, the frame time, the help
// context and its saved copy, the first ship tab shown, the panel-changed
// flag, the cursor, the core menu whose items hold the panels' base bitmaps
// and hot spots, and the hover-help tables the panels write at run time.
// Until the battle screen installs its own, a stand-in keeps all of it.

#include "engine/Menu.h"
#include "platform/Surface.h"
#include "platform/Types.h"

#include <cstdint>

class Ship;
class DIVISION_C;

namespace panels {

// One row of a hover-help table. Style 0 a button, 1 a label box, 2 no help.
struct HelpRow {
    Rect rect;
    char text[48] = {};
    int32_t style = 2;
};
constexpr int kHelpRows = 40;

// Items of the core menu that hold the panels of this folder.
enum CoreMenuItem : int {
    kItemDataPages = 0,
    kItemDivisionMainGuns = 1,
    kItemDivisionSecondaryGuns = 2,
    kItemDivisionIllumination = 3,
    kItemDivisionNavigation = 4,
    kItemSingleIllumination = 8,
    kCoreMenuItems = 11,
};

// Help contexts whose run-time rows these panels write.
enum HelpContext : int32_t {
    kHelpNavigation = 33,
    kHelpDivisionGuns = 35,
    kHelpDivisionIllumination = 36,
    kHelpSingleIllumination = 39,
};

class PanelServices {
public:
    virtual ~PanelServices() = default;
    // Each accepted command adds the frame time; the screen clears it when the button is up.
    virtual float& ClickLatch() = 0;
    virtual float FrameTime() const = 0;
    virtual int32_t& HelpContext() = 0;
    virtual int32_t& SavedHelpContext() = 0;
    // 0 or 5: the tabs show the division's ships 1 to 5 or 6 to 10.
    virtual int32_t FirstShipTab() const = 0;
    virtual uint8_t& PanelChanged() = 0;
    virtual bool PanelsHidden() const = 0;
    virtual Point Cursor() const = 0;
    // The core menu: eleven items, each with a sub-menu that a panel fills.
    virtual Menu& CoreMenu() = 0;
    // The run-time rows of a context's hover-help table; rows the screen has no table for are dropped.
    virtual void WriteHelpRow(int32_t context, int row, const Rect& rect, const char* text, int32_t style) = 0;
    // Rows from..to back to no help.
    virtual void ClearHelpRows(int32_t context, int from, int to) = 0;
    // In a network battle, the name of the player who commands the ship's division; null for none.
    virtual const char* ControllerName(const Ship*) const { return nullptr; }
};

// Keeps everything itself: the core menu built with its eleven items, empty help tables of
// the four contexts, a latch, a frame time and a cursor that tests set.
class StandInPanelServices : public PanelServices {
public:
    StandInPanelServices();
    float& ClickLatch() override { return clickLatch; }
    float FrameTime() const override { return frameTime; }
    int32_t& HelpContext() override { return helpContext; }
    int32_t& SavedHelpContext() override { return savedHelpContext; }
    int32_t FirstShipTab() const override { return firstShipTab; }
    uint8_t& PanelChanged() override { return panelChanged; }
    bool PanelsHidden() const override { return panelsHidden; }
    Point Cursor() const override { return cursor; }
    Menu& CoreMenu() override { return coreMenu; }
    void WriteHelpRow(int32_t context, int row, const Rect& rect, const char* text, int32_t style) override;
    void ClearHelpRows(int32_t context, int from, int to) override;
    // The 40 rows kept for a context; null for one without a table here.
    HelpRow* HelpTable(int32_t context);

    float clickLatch = 0.0f;
    float frameTime = 1.0f / 30.0f;
    int32_t helpContext = 0;
    int32_t savedHelpContext = 0;
    int32_t firstShipTab = 0;
    uint8_t panelChanged = 0;
    bool panelsHidden = false;
    Point cursor;
    Menu coreMenu;
    HelpRow help[4][kHelpRows];
};

// Installs the screen's services (null: the stand-in again).
void SetPanelServices(PanelServices* host);
PanelServices& Services();
StandInPanelServices& GetStandInPanelServices();

// Adds the frame time to the click latch: the press is used.
void UseClick();

// Rows from..to of a context's table back to no help; a row written.
void ClearHelpRows(int32_t context, int from, int to);
void SetHelpRow(int32_t context, int row, const Rect& rect, const char* text, int32_t style);

// The selected ship's division as the divisions keep it; null when out of range.
DIVISION_C* DivisionOf(const Ship* ship);
// The ships in use of the player's side in the ship's division, by index; how many.
int DivisionMembers(const Ship* ship, Ship* out[14]);
// Of those, the ones on the tabs t + 1 to t + 5, in column order; how many (at most five).
int ShownColumns(const Ship* ship, int32_t firstTab, Ship* out[5]);
// The text under which the player knows a ship: "None" for no ship.
void TargetText(const Ship* target, char* out, size_t size);
// The same at a given ship's own contact level of the target.
void TargetTextSeenBy(const Ship* viewer, const Ship* target, char* out, size_t size);
// True in a network battle.
bool IsMultiplayerBattle();

} // namespace panels
