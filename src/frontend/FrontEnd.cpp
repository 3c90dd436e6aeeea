/*
 * Runs the menu screens: a loop draws the current one, feeds it mouse events and swaps bitmaps
 * when the screen number changes. An event goes from RunWrapper to WrapperClick, which finds the
 * button under the cursor and carries out its action. Actions mostly just write wrapperScreen or
 * set done, and the loop acts on that afterwards. State is shared through two file-level objects
 * handed out by reference, while the picture, click latch and quit flag come from a replaceable
 * host. InitWrapper comes before RunWrapper, because it loads the base bitmap and resets the
 * choices.
 */
#include "frontend/FrontEnd.h"

#include "battle/GameWorld.h"
#include "engine/BitMapFont.h"
#include "engine/Input.h"
#include "engine/Sounds.h"
#include "engine/TextDraw.h"
#include "frontend/FrontEndInternal.h"
#include "platform/InputDevices.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/Video.h"

#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

namespace {

FrontEndState state;
FrontEndValues values;

// Without the game: a picture of its own, the hover help and flip left out.
class HeadlessFrontEndHost : public FrontEndHost {
public:
    float& ClickLatch() override { return latch; }
    uint8_t& QuitRequested() override { return quit; }
    int& HelpContext() override { return help; }
    int& SavedHelpContext() override { return savedHelp; }
    platform::Surface& BackBuffer() override
    {
        // Created on first use, so a run that never draws needs no picture.
        if (!picture.IsValid())
            picture.Create(640, 480);
        return picture;
    }
    int RunPreferenceScreens(int) override { return 1; }

private:
    float latch = 0.0f;
    uint8_t quit = 0;
    int help = 0;
    int savedHelp = 0;
    platform::Surface picture;
};

HeadlessFrontEndHost headlessHost;
FrontEndHost* host = &headlessHost;
MultiplayerScreens* multiplayerScreens = nullptr;
std::function<double()> frontEndClock;
std::function<void()> idleHook;

// The screen's loaded bitmaps: the four sheet slots, then its own by file name.
MenuItem sheets[4];
// The item is held by pointer so that the address Bitmap returns stays valid when the vector grows
// and moves its entries.
struct OwnBitmap {
    std::string name;
    std::unique_ptr<MenuItem> item;
};
std::vector<OwnBitmap> ownBitmaps;
// The base of every screen without one of its own, loaded once by InitWrapper.
MenuItem wrapperBase;

// Passes a second: the loop sleeps away what is left of each pass.
constexpr uint32_t kPassMs = 1000 / 60;

// All four edges count as inside, so a box from 10 to 20 is 11 pixels wide. Where two buttons
// share an edge, HitTestWrapperButton gives it to the lower index.
bool InBox(const WrapperRect& r, int x, int y)
{
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

} // namespace

FrontEndState& WrapperState()
{
    return state;
}

FrontEndValues& Wrapper()
{
    return values;
}

void SetFrontEndHost(FrontEndHost* newHost)
{
    // Null brings back the headless host, so host is never null. The pointer is not owned: the
    // caller keeps its object alive while it is installed.
    host = newHost ? newHost : &headlessHost;
}

FrontEndHost& FrontHost()
{
    return *host;
}

void SetMultiplayerScreens(MultiplayerScreens* screens)
{
    multiplayerScreens = screens;
}

MultiplayerScreens* InstalledMultiplayerScreens()
{
    return multiplayerScreens;
}

void SetFrontEndClock(std::function<double()> newClock)
{
    frontEndClock = std::move(newClock);
}

double FrontEndClockMs()
{
    // Milliseconds, from the installed clock or, when that is empty, from the platform.
    return frontEndClock ? frontEndClock() : static_cast<double>(platform::TimeMs());
}

void SetWrapperIdleHook(std::function<void()> hook)
{
    idleHook = std::move(hook);
}

namespace frontend {

WrapperScreen& Current()
{
    int s = values.wrapperScreen;
    // A number outside the table falls back to entry 0, so the reference is usable even then.
    // CurrentScreen returns the raw number: at -1 the two disagree.
    return WrapperScreenTable()[s >= 0 && s < kWrapperScreens ? s : 0];
}

int CurrentScreen()
{
    return values.wrapperScreen;
}

MenuItem* Sheet(int slot)
{
    return slot >= 0 && slot < 4 && sheets[slot].HasSurface() ? &sheets[slot] : nullptr;
}

MenuItem* Bitmap(const char* fileName)
{
    // The base has its own object because it outlives the screens: ReleaseScreenBitmaps leaves it
    // loaded.
    if (strcasecmp(fileName, "WrapperBase.bmp") == 0)
        return wrapperBase.HasSurface() ? &wrapperBase : nullptr;
    for (OwnBitmap& b : ownBitmaps) {
        if (strcasecmp(b.name.c_str(), fileName) == 0)
            return b.item->HasSurface() ? b.item.get() : nullptr;
    }
    return nullptr;
}

// Loads a file on first request and serves it from the list until the screen is released. The file
// name alone is the key, ignoring case, so the same name in two folders counts as one bitmap.
MenuItem* LoadScreenBitmap(const char* folder, const char* fileName)
{
    if (MenuItem* loaded = Bitmap(fileName))
        return loaded;
    auto item = std::make_unique<MenuItem>();
    item->Load(folder, fileName, 0, 0, 640, 480, kMenuBltWait, true);
    ownBitmaps.push_back({ fileName, std::move(item) });
    return Bitmap(fileName);
}

// Pointers obtained from Bitmap dangle after this call and must be fetched again.
void ReleaseScreenBitmaps()
{
    for (MenuItem& s : sheets)
        s.Release();
    ownBitmaps.clear();
}

void Blit(const MenuItem* item, const WrapperRect& source, const WrapperRect& destination, bool keyed)
{
    if (!item)
        return;
    Rect src { source.left, source.top, source.right, source.bottom };
    Rect dst { destination.left, destination.top, destination.right, destination.bottom };
    // An empty or inverted source draws nothing; the destination is not checked.
    if (src.right <= src.left || src.bottom <= src.top)
        return;
    item->Blt(FrontHost().BackBuffer(), dst, src, keyed ? (kMenuBltWait | kMenuBltKeySrc) : kMenuBltWait);
}

void Text(BitMapFont& font, const char* text, int left, int top, int right, int bottom, char alignment, int spacing)
{
    if (!font.IsLoaded())
        return;
    DrawTextInBox(FrontHost().BackBuffer(), font, text, left, top, right, bottom, spacing, alignment);
}

void PlayRefusal()
{
    PlayRazzSound();
}

void PlaySelect()
{
    PlayMenuSelectSound();
}

} // namespace frontend

using namespace frontend;

// Returns the first visible button that contains the point, or -1. Hidden entries are skipped,
// while kButtonEnd stops the search, so nothing behind it can be hit.
int HitTestWrapperButton(int x, int y)
{
    const WrapperScreen& s = Current();
    for (int i = 0; i < kWrapperButtons; ++i) {
        const WrapperButton& b = s.buttons[i];
        if (b.state == kButtonHidden)
            continue;
        if (b.state == kButtonEnd)
            break;
        if (InBox(b.destination, x, y))
            return i;
    }
    return -1;
}

void ResetWrapperButtonGroup(int screen, int group)
{
    if (screen < 0 || screen >= kWrapperScreens)
        return;
    WrapperScreen& s = WrapperScreenTable()[screen];
    for (int i = 0; i < s.itemCount && i < kWrapperButtons; ++i) {
        WrapperButton& b = s.buttons[i];
        // States from kButtonOwnDrawing upwards are left alone, so such buttons keep their state
        // through group resets and screen loads.
        if (b.state < kButtonOwnDrawing && (b.group == group || group == kAllGroups))
            b.state = kButtonNormal;
    }
}

// Seconds since the previous call, which also restarts the measurement, so call it once per press.
// Calls at 1000 and 1400 ms give 0.4 for the second.
float GetClickInterval()
{
    double now = FrontEndClockMs();
    state.lastClickInterval = static_cast<float>((now - state.lastClickTime) / 1000.0);
    state.lastClickTime = now;
    return state.lastClickInterval;
}

void OnWrapperButton(int button)
{
    if (button < 0 || button >= kWrapperButtons)
        return;
    const int screen = CurrentScreen();
    WrapperScreen& s = Current();
    // The group is cleared first and the pressed button lit afterwards; the other way round the
    // reset would put it out again.
    ResetWrapperButtonGroup(screen, s.buttons[button].group);
    if (s.buttons[button].state < kButtonOwnDrawing)
        s.buttons[button].state = kButtonSelected;
    // These buttons do not stay lit after a press, but the press is still recorded in
    // selectedButton below.
    const bool staysUnlit = (screen == 13 && button >= 16 && button <= 23)
        || (screen == 11 && button >= 16 && button <= 19) || (screen == 14 && button == 0 && !values.briefingInfoShown)
        || (screen == 17 && button == 2);
    if (staysUnlit && s.buttons[button].state < kButtonOwnDrawing)
        s.buttons[button].state = kButtonNormal;
    state.selectedButton = button;
}

void InitWrapper()
{
    for (int c = 0; c < 4; ++c) {
        values.huddleColumnCount[c] = 0;
        values.huddleColumnTop[c] = 0;
        values.huddleCamouflage[c] = 1;
    }
    values.gameMode = kModeNone;
    values.selectedScenario = -1;
    // A request left standing would send the first pass of RunWrapper straight to screen 19.
    FrontHost().QuitRequested() = 0;
    World().battleOver = 0;
    state.passCount = 0;
    World().difficulty = 1;
    World().playerDivision = 0;
    values.scenarioListKind = 0;
    for (int& t : World().divisionTextures)
        t = 1;
    World().singleDivisionMode = 0;
    FrontHost().SetBusyCursor(true);
    wrapperBase.Load("WrapperScreens", "WrapperBase.bmp", 0, 0, 640, 480, kMenuBltWait, true);
    WrapperFont_2.Load("Fonts\\WrapperFont_2.bmp", "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    FrontHost().SetBusyCursor(false);
}

void LoadWrapperScreen()
{
    state.frontEndActive = 1;
    values.advancedOptionsOpen = 0;
    // 18 stands for no open group: WrapperClick looks for a choice only below it.
    values.openOptionGroup = 18;
    values.scenarioListTop = 0;
    values.huddleColumn = 0;
    // Forgets the last button, so a quick press on the new screen cannot pair with one on the old
    // screen as a double click.
    state.previousHit = -1;
    state.suppressClickSound = 0;
    const int screen = CurrentScreen();
    WrapperScreen& s = Current();
    for (int slot = 0; slot < 4; ++slot) {
        const WrapperSheet& sheet = s.sheets[slot];
        // Only the last two slots may be skipped for having no size; the first two load whenever
        // they are named.
        if (slot >= 2 && sheet.right == 0 && sheet.bottom == 0)
            continue;
        if (sheet.name[0])
            sheets[slot].Load("WrapperScreens", sheet.name, 0, 0, sheet.right, sheet.bottom, kMenuBltWait, true);
    }
    OnScreenLoaded(screen);
    // Runs after OnScreenLoaded, so a state below kButtonOwnDrawing set there on one of the
    // screen's items does not survive.
    ResetWrapperButtonGroup(screen, kAllGroups);
    const int first = s.initialSelection[0];
    // The first entry decides for the whole list: negative, or a button below kButtonOwnDrawing,
    // lights every valid entry; otherwise none is lit. A list starting -1, 3 lights button 3.
    if (first < 0 || (first < kWrapperButtons && s.buttons[first].state < kButtonOwnDrawing)) {
        for (int entry : s.initialSelection) {
            if (entry >= 0 && entry < kWrapperButtons)
                s.buttons[entry].state = kButtonSelected;
        }
    }
    state.selectedButton = s.initialSelection[1];
    if (screen == 1 || screen == 11)
        BuildScenarioLists();
}

// Takes the number as a parameter because wrapperScreen already holds the new screen when the loop
// changes over.
void ReleaseWrapperScreen(int screen)
{
    state.lastReleasedScreen = screen;
    ReleaseScreenBitmaps();
    if (multiplayerScreens)
        multiplayerScreens->Released(screen);
}

// Handles the mouse state after one event. False makes RunWrapper leave its event loop, so the
// remaining events wait for the next pass.
bool WrapperClick(int x, int y, bool leftDown)
{
    if (values.quitProgram)
        return true;
    // The latch lets one press act once: it is set when a button or choice is hit and cleared on
    // release. A press that hits nothing leaves it at 0, so dragging onto a button with the mouse
    // held can still press it.
    float& latch = FrontHost().ClickLatch();
    if (!leftDown) {
        latch = 0.0f;
        return true;
    }
    if (latch != 0.0f)
        return true;
    const int screen = CurrentScreen();
    if ((screen == 12 || screen == 13) && multiplayerScreens && multiplayerScreens->TypingChat()) {
        PlayRefusal();
        return false;
    }
    GeneratorScreenHooks* generator = FrontHost().GeneratorScreen();
    if (screen == 15 && values.advancedOptionsOpen && x > 241 && x < 389 && y > 158 && y < 173)
        values.advancedOptionsOpen = 0;
    int choice = -1;
    // An open option group is tested before the buttons, so a choice lying over a button takes the
    // press.
    if (screen == 15 && values.openOptionGroup < 18 && generator && generator->hitTestChoice)
        choice = generator->hitTestChoice(x, y, values.openOptionGroup);
    int button = choice >= 0 ? -1 : HitTestWrapperButton(x, y);
    if (choice >= 0) {
        if (generator->applyChoice)
            generator->applyChoice(values.openOptionGroup, choice);
        values.openOptionGroup = 18;
        latch = 1.0f;
        PlaySelect();
        return true;
    }
    if (!PreprocessPress(button, x, y))
        return false;
    if (button < 0)
        return true;
    // Set before the action, since several branches below return early and would otherwise repeat
    // while the mouse is held.
    latch = 1.0f;
    if ((screen == 4 || screen == 18) && button == 0) {
        if (screen == 4)
            SaveFromScreen();
        else
            LoadFromScreen();
        return false;
    }
    WrapperButton& b = Current().buttons[button];
    switch (b.action) {
    case kActionHandler: {
        // A handler that plays its own sound silences this press only.
        state.suppressClickSound = 0;
        if (!HandleActionZero(button))
            return false;
        state.lastHit = button;
        // A different button only restarts the timer. Pressing A at 0 ms, B at 300 and B at 700
        // gives 0.4 s for the last press, a double click on B.
        if (state.lastHit != state.previousHit) {
            GetClickInterval();
        } else if (GetClickInterval() <= 0.5f) {
            HandleDoubleClick(button);
        }
        state.previousHit = state.lastHit;
        if (!state.changedByDoubleClick && !state.suppressClickSound)
            PlaySelect();
        return true;
    }
    case kActionGoTo:
        // When the handler returns true, neither the sound nor the screen change happens here.
        if (!HandleActionOne(button)) {
            PlaySelect();
            values.wrapperScreen = b.target;
        }
        return true;
    case kActionBack:
        if (screen == 17) {
            state.done = 1;
        } else {
            // Called before wrapperScreen changes, so the multiplayer side still sees the screen
            // being left.
            if (screen >= 5 && screen <= 13 && multiplayerScreens)
                multiplayerScreens->Back(screen);
            values.wrapperScreen = b.target;
        }
        PlaySelect();
        return true;
    case kActionLeave:
        state.done = 1;
        PlaySelect();
        if (screen == 0)
            values.quitProgram = 1;
        return true;
    case kActionInert:
        if (b.state == kButtonGreyed)
            PlayRefusal();
        return true;
    default:
        return true;
    }
}

void RunWrapper()
{
    state.done = 0;
    int previous = kNoWrapperScreen;
    values.listSavedBattles = 1;
    state.firstActivationSeen = 0;
    bool focused = platform::HasFocus();
    while (!state.done) {
        const uint32_t passStart = platform::TimeMs();
        ++state.passCount;
        // The request leads to the first credit page and is cleared at once, or each pass would
        // return there.
        if (FrontHost().QuitRequested()) {
            values.wrapperScreen = 19;
            FrontHost().QuitRequested() = 0;
        }
        if (values.wrapperScreen != previous) {
            if (values.wrapperScreen > 20 || values.wrapperScreen < 0)
                break;
            // The old screen goes first because both use the same four sheet slots; releasing
            // afterwards would drop the new bitmaps.
            if (previous != kNoWrapperScreen)
                ReleaseWrapperScreen(previous);
            LoadWrapperScreen();
            state.changedByDoubleClick = 0;
            previous = values.wrapperScreen;
        }
        DrawWrapperScreen();
        FrontHost().DrawTooltips();
        FrontHost().Flip();
        if (idleHook)
            idleHook();
        // Each waiting event is handled on its own, so that a press is seen even when its release follows at once.
        while (platform::PumpOneEvent()) {
            // An event that changes the focus is not passed on as a click. The first change seen
            // only sets the flag; surfaces are restored when focus is gained after that.
            if (platform::HasFocus() != focused) {
                focused = platform::HasFocus();
                if (focused && state.firstActivationSeen)
                    FrontHost().RestoreSurfaces();
                state.firstActivationSeen = 1;
                continue;
            }
            Point cursor = platform::CursorPosition();
            if (!WrapperClick(cursor.x, cursor.y, platform::MouseButtonDown(0)))
                break;
        }
        if (platform::QuitRequested() && !values.quitProgram) {
            // Closing the window ends the program at once, without the credits.
            values.quitProgram = 1;
            state.done = 1;
        }
        // Typed text lasts until this point of the next pass, so the next draw can use it.
        state.typedText[0] = '\0';
        state.textTyped = 0;
        if (INPUT* input = FrontHost().Input()) {
            state.textTyped = input->ReadText(state.typedText, sizeof state.typedText) ? 1 : 0;
            input->Update();
        }
        // kPassMs is 16 by integer division: a pass that took 5 ms sleeps 11, and one of 16 or
        // more does not sleep.
        const uint32_t spent = platform::TimeMs() - passStart;
        if (spent < kPassMs)
            platform::Sleep(kPassMs - spent);
    }
    // Reached both when done is set and when the screen number is out of range; in either case the
    // last loaded screen is still held.
    if (previous != kNoWrapperScreen)
        ReleaseWrapperScreen(previous);
    state.frontEndActive = 0;
    FrontHost().HelpContext() = FrontHost().SavedHelpContext();
}
