#pragma once
// The bottom control panel's frame: the state every panel shares (the open
// panel and its help context, the two mode flags, the redraw request, the
// click latch), the core panel (ship tabs, DETACH strips, MORE SHIPS, the
// division flag and row, the mode and side buttons), the fifteen panel openers,
// the function bar with its three pop-outs, and the box of the run to the end.
//
// The division panels (ids 1 to 4), the single illumination panel (15) and the
// data pages (5 to 10) are this folder's own (DivisionPanels.h); the other
// single-ship panels (11 to 14) plug in by registering a BattlePanel for their
// id. One that is not registered yet opens, shows the core panel and the empty
// well, and takes no commands. What the frame needs of the game around it (showing the hidden
// panel again, the command dispatcher) it asks of the PanelHost installed.

#include "engine/Menu.h"
#include "platform/Surface.h"
#include "platform/Types.h"

#include <cstdint>
#include <memory>

class Ship;

enum PanelId {
    kPanelNone = 0,
    kPanelDivisionNavigation = 1,
    kPanelDivisionMainGuns = 2,
    kPanelDivisionSecondaryGuns = 3,
    kPanelDivisionIllumination = 4,
    kPageCrewDamage = 5,
    kPagePropulsion = 6,
    kPageMainGuns = 7,
    kPageTorpedoes = 8,
    kPageIllumination = 9,
    kPageSecondaryGuns = 10,
    kPanelSingleStatus = 11,
    kPanelSingleMainGuns = 12,
    kPanelSingleSecondaryGuns = 13,
    kPanelSingleTorpedoes = 14,
    kPanelSingleIllumination = 15,
    kPanelIdCount = 16,
};

// Commands of the core panel's hot spots.
enum CoreCommand {
    kCoreStatus = 231,
    kCoreMainGuns = 232,
    kCoreTorpedoes = 233,
    kCoreNavigation = 234,
    kCoreIllumination = 235,
    kCoreSecondaryGuns = 236,
    kCoreSummary = 237,
    kCoreOrders = 238,
    kCoreTab0 = 239, // to 243
    kCoreDivisionLeft = 295,
    kCoreDivision0 = 296, // to 299
    kCoreDivisionRight = 300,
    kCoreMoreShips = 366,
    kCoreDetach0 = 379, // to 383
};

// The panel region, the panel well under the tabs, and the cached strip's height.
constexpr int kPanelTop = 317;
constexpr int kPanelStripHeight = 163;

// One of the nine panels with hot spots (ids 1 to 4 and 11 to 15).
class BattlePanel {
public:
    virtual ~BattlePanel() = default;
    // Puts the base bitmap (not loaded now) and the hot spots into the panel's
    // item of the core menu, and makes the empty part items.
    virtual void Load(Menu& item) = 0;
    // Loads the part bitmaps; nothing when they are loaded already.
    virtual void LoadParts() { }
    virtual void Release() { }
    // Graphics, then text, onto the back buffer for the selected ship.
    virtual void Draw(Ship& selected, platform::Surface& backBuffer) { }
    // Ids that are not the panel's are ignored.
    virtual void HandleMouse(int command, int value, Ship* selected) { }
    // A click that hit no hot spot while the panel is open (the navigation plot); true when taken.
    virtual bool HandleFreeClick(int x, int y) { return false; }
};

// ids 1 to 4 and 11 to 15; null takes the registration back. Register before LoadPanels.
void RegisterBattlePanel(int id, BattlePanel* panel);
BattlePanel* RegisteredPanel(int id);
// The data pages 5 to 10.
using DataPageDrawer = void (*)(Ship& selected, platform::Surface& backBuffer);
void RegisterDataPage(int id, DataPageDrawer draw);

// What the frame asks of the game around it.
class PanelHost {
public:
    virtual ~PanelHost() = default;
    // Shows the hidden panel again (view 640 x 320) and reopens the open panel.
    virtual void ToggleInterface() = 0;
    virtual void PlayMenuSelectSound() { }
};
void SetPanelHost(PanelHost* host);

class PanelFrame {
public:
    PanelFrame();
    ~PanelFrame();
    PanelFrame(const PanelFrame&) = delete;
    PanelFrame& operator=(const PanelFrame&) = delete;

    // Set-up and teardown of the whole program's panels.
    void LoadPanels();
    void BuildCoreHotSpots();
    void LoadCorePanelParts();
    void ReleasePanels();
    void ReleaseCorePanel();
    void DeleteCoreMenu();
    // What a battle starts from: the tabs and division row from the start, no
    // detach pending, no remembered answer.
    void ResetForBattle();

    // Openers; each applies its refusal and fallback rules.
    void CloseAllPanels();
    void OpenPanel(int id);
    void ReopenPanel();
    void OpenDivisionNavigationPanel() { OpenPanel(kPanelDivisionNavigation); }
    void OpenPropulsionDataPage() { OpenPanel(kPagePropulsion); }

    // The core panel.
    void DrawCorePanel(platform::Surface& backBuffer);
    // The core menu (base and open item), the core panel, the data page or the open panel.
    void DrawPanels(platform::Surface& backBuffer);
    void HandleCoreCommand(int command, int value);
    void ConfirmDetach(int command, int value);
    void CompleteDetach();
    bool SelectByNumber(int number);
    // A left press on the bottom panel (the latch is the caller's): the core
    // hot spots, then the open panel's; the command found goes to the panel's
    // handler. Returns the panel command found (0 none) for the game's own commands.
    int HandlePanelClick(int x, int y);
    static Rect GetPanelRect() { return Rect { 0, 317, 640, 480 }; }
    static Rect GetDataPageCell(int column, int row);

    // The function bar.
    void CreateFunctionBar();
    void DestroyFunctionBar();
    // Slides and draws the bar and its open pop-out, then the current speed's overlay.
    void DrawSpeedIndicator(int x, int y, int gameSpeed);
    // The command id of the button or pop-out item under (x, y) (0 none); toggles pop-outs.
    int HandleFunctionBarClick(int x, int y);
    // The key's way to a pop-out (8 speed, 10 end game, 11 exit): all closed, the
    // bar out, this one open; the centre of the pop-out for the cursor.
    Point OpenFunctionBarPopOut(int button);
    void CloseFunctionBarPopOut(int button);
    bool IsFunctionBarOut() const;

    // The box of the run to the end, with the clock at (188, 13) from its corner.
    void DrawAccelerateEnd(platform::Surface& dest);

    // The selected ship of the player's side, or null.
    static Ship* SelectedShip();

    // Shared state of the bottom panel.
    int openPanelId = 0;
    int helpContext = 0;
    int previousHelpContext = 0;
    uint8_t commandPanelMode = 0;
    uint8_t singleShipMode = 0;
    uint8_t panelDirty = 1;
    uint8_t interfaceHidden = 0;
    uint8_t hoverHelpOn = 1;
    uint8_t shipPopupOpen = 0;
    uint8_t panelChanged = 0;
    // Set by the single-ship panels for the help of their pages (1 to 7).
    int singleShipHelpPage = 0;
    // One command per press: each command adds the frame time; the game clears it on release.
    float clickLatch = 0.0f;
    float frameTime = 0.0f;

    // The core panel.
    std::unique_ptr<Menu> coreMenu;
    std::unique_ptr<Menu> coreHotSpots;
    int firstTab = 0;
    int firstDivision = 0;
    int detachCandidate = 0;
    bool detachPending = false;
    int lastPopupAnswer = -1;

    std::unique_ptr<SlidingMenu> functionBar;
    MenuItem speedOverlays[4];
    MenuItem accelerateEndBox;

private:
    enum Part {
        kSideHighlight,
        kOrdersBorder,
        kManoeuvre,
        kEvasive,
        kDivisionBackdrop,
        kDivisionNumbers,
        kMoreShipsArrow,
        kSelectedBar,
        kTabBorder,
        kDetachStrip,
        kDivisionFlags,
        kPartCount
    };
    void KeyedBlt(platform::Surface& dest, Part part, const Rect& src, const Rect& dst);
    void DrawDivisionRow(platform::Surface& dest, const Ship& s);
    void DrawShipTabs(platform::Surface& dest, Ship& s);

    MenuItem parts[kPartCount];
    Ship* detachShip = nullptr;
    bool loaded = false;
};

PanelFrame& Panels();

// The ships of s's division, by index, and the n-th (1-based) of them.
int DivisionMembers(const Ship& s, Ship* members[], int most);
// Whether a ship can use the panel of the given id (the tab frame).
bool ShipCanUsePanel(const Ship& ship, int id);
