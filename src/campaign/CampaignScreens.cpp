/*
 * Builds and runs three campaign screens: set-up, fleet strategy and high scores.
 * ShowCampaignScreen() turns a mode number into one of three static Screen records, prepares it
 * and runs it until it closes, while the handlers answer events for start, drawing, clicks and
 * end. Element states and handlerData hold the player's picks; set-up copies them from and to
 * CampaignSetup(), while the strategy screen changes ships in masterShipList directly. List, popup
 * and blink state shared by the handlers lives in st. Prepare() must run before a screen's start
 * event, since the handlers read what it sets.
 */
#include "campaign/CampaignScreens.h"

#include "base/DataTables.h"
#include "campaign/Campaign.h"
#include "campaign/HighScores.h"
#include "engine/BitMapFont.h"
#include "engine/Sounds.h"
#include "engine/TextDraw.h"
#include "engine/UiHost.h"
#include "frontend/FrontEnd.h"
#include "frontend/ShipViewer.h"
#include "panels/HoverHelp.h"
#include "platform/InputDevices.h"
#include "platform/KeyCodes.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <strings.h>

namespace {

// Indexed by navy number, 0 to 3, like kFullNavy; callers clamp the number first where it comes
// from the campaign.
const char* const kShortNavy[4] = { "USN", "RN", "KM", "IJN" };
const char* const kFullNavy[4] = { "United States Navy", "Royal Navy", "Kriegsmarine", "Imperial Japanese Navy" };
const char* const kMonths[12] = { "January", "February", "March", "April", "May", "June", "July", "August", "September",
    "October", "November", "December" };

// Set-up elements
enum {
    // These values index Screen::elements. BuildSetup() reaches the Size, Length and Start arrows
    // by adding 2 per row to the Size entry, and the four enemy flags by adding the navy number,
    // so the order inside those runs must not change.
    kSetupBase,
    kSetupX,
    kSetupOk,
    kRandLite,
    kDifficulty,
    kFlags,
    kCampaignType,
    kHistBg,
    kFantBg,
    kSizeLeft,
    kSizeRight,
    kLengthLeft,
    kLengthRight,
    kStartLeft,
    kStartRight,
    kEnemyFlags, // 15..18
    kHistArrows = 19,
    kHighScoreButton,
    kRandomUp,
    kRandomDown,
    kSizeFarLeft,
    kSizeFarRight,
    kLengthFarLeft,
    kLengthFarRight,
    kStartFarLeft,
    kStartFarRight,
    kLocationLeft,
    kLocationRight,
    kRedundantFlags,
};

// Strategy elements
enum {
    // kStratBase, kMeter and kShipRow are kept hidden and serve as image sources for Blit(). The
    // base element also stores the list position and highlight in its handlerData.
    kStratBase,
    kStratX,
    kStratOk,
    kStratSave,
    kFilter,
    kSort,
    kMeter,
    kScrollDown,
    kScrollUp,
    kPageDown,
    kPageUp,
    kShipRow,
    kFriendlyFlag,
    kEnemyFlag,
    kQuitPopup,
    kYes,
    kNo,
    kNoBattlePopup,
    kNoBattleOk,
    kPenaltyBox,
};

// High-score elements
enum { kHighBase, kHighOk, kHighPopup, kHighFlags, kHighDiff, kHighGraphs };

// State the handlers share between calls and that has no place in a Screen record. There is one
// instance for all the screens, so a screen opened over another shares it.
struct ScreenState {
    // The mode last given to Prepare(), passed on to the idle hook. ShowCampaignScreen() puts the
    // outer value back when a nested screen closes.
    int mode = 0;
    int popupPenalty = 0; // the no-battle popup's penalty line, 0 for none
    bool listDirty = true;
    int listLength = 0;
    // Set while a scroll key is down, so that holding it moves the list once and not on each
    // frame.
    bool keysHeld = false;
    int flashCounters[4] = {}; // scroll down, up, page down, page up
    // Counts calls of HighScoreHandler, not seconds or frames, and drives the blinking name
    // cursor.
    int highCounter = 0;
    HighScoreTable table;
};
ScreenState st;
std::function<void(int)> idleHook;
bool redrawing = false;

// Frames drawn without input (a pressed button's flash) are no frames of the player's.
void RedrawFrames(Screen& screen, int frames)
{
    redrawing = true;
    Screen::Redraw(screen, frames);
    redrawing = false;
}

// Called from the before-draw event of the three screens. The flag set by RedrawFrames() keeps the
// hook from running during a button flash.
void Idle()
{
    if (idleHook && !redrawing)
        idleHook(st.mode);
}

BitMapFont& Black()
{
    return NewBlack12pt_2;
}

// Draws nothing when there is no back buffer or the font is not loaded, so handlers can call it
// without checking either.
void Text(BitMapFont& font, const char* text, int left, int top, int right, int bottom)
{
    platform::Surface* back = engine::Ui().backBuffer;
    if (!back || !font.IsLoaded())
        return;
    DrawTextInBox(*back, font, text, left, top, right, bottom, 1, '%');
}

// Copies one image of an element's bitmap to a place of the caller's choice, at its own size, and
// works for hidden elements too. A missing surface or an image number out of range draws nothing.
void Blit(const ScreenElement& e, int image, int x, int y)
{
    platform::Surface* back = engine::Ui().backBuffer;
    if (!back || !e.surface || image < 0 || image >= ScreenElement::kMaxStates)
        return;
    const Rect& src = e.rects[image];
    Rect dst { x, y, x + (src.right - src.left), y + (src.bottom - src.top) };
    back->Blt(&dst, *e.surface, &src, platform::BltKeySrc);
}

// Fills one slot of the element table. The number of rectangles becomes the number of states, and
// a state without a point of its own takes the last point given, so a button with two images and
// one point shows both in the same place.
void Element(Screen& s, int index, const char* name, int kind, const char* bitmap, std::initializer_list<Rect> rects,
    std::initializer_list<Point> points, int state = 0, ScreenHandler handler = nullptr)
{
    ScreenElement& e = s.elements[index];
    snprintf(e.name, sizeof e.name, "%s", name);
    snprintf(e.bitmap, sizeof e.bitmap, "%s", bitmap);
    e.kind = kind;
    e.state = state;
    e.handler = handler;
    // Pictures are made silent; callers switch the sound off by hand for other elements that
    // should make none.
    e.clickSound = kind != ElementPicture;
    int i = 0;
    for (const Rect& r : rects)
        e.rects[i++] = r;
    e.stateCount = i;
    // Unused image slots get a rectangle of -1 values, so none is left with coordinates that look
    // usable.
    for (int k = i; k < ScreenElement::kMaxStates; ++k)
        e.rects[k] = Rect { -1, -1, -1, -1 };
    i = 0;
    Point last {};
    for (const Point& p : points)
        e.points[i++] = last = p;
    for (; i < e.stateCount; ++i)
        e.points[i] = last;
}

// Ties an element to another element's state, such as the fantasy arrows to kCampaignType being 1.
// Conditions add up, each call taking the next slot.
void When(Screen& s, int index, int element, int value)
{
    ScreenElement& e = s.elements[index];
    e.conditions[e.conditionCount++] = ScreenCondition { element, value, true };
}

// Shows the pressed image for a number of frames and then the normal one, blocking until both are
// drawn. It goes through RedrawFrames(), so the idle hook stays quiet meanwhile.
void Flash(Screen& s, int element, int down, int up)
{
    s.elements[element].state = 1;
    RedrawFrames(s, down);
    s.elements[element].state = 0;
    RedrawFrames(s, up);
}

// ---------------------------------------------------------------- set-up

Screen& SetupRecord();

// The number a fantasy row shows is kept in handlerData[0] of that row's left arrow, and the
// reference lets callers change it in place. handlerData[1] of the same element is the arrow's
// flash counter.
int& Value(int leftElement)
{
    return SetupRecord().elements[leftElement].handlerData[0];
}

// Copies the stored choices into the screen when it starts. Each is clamped to the range its
// control can show, because states are used as image numbers.
void LoadSetupChoices()
{
    Screen& s = SetupRecord();
    const CampaignSetupChoices& c = CampaignSetup();
    s.elements[kCampaignType].state = c.campaignType != 0 ? 1 : 0;
    s.elements[kFlags].state = std::clamp(c.playerNation, 0, 3);
    s.elements[kDifficulty].state = std::clamp(c.difficulty, 0, 3);
    s.elements[kHistArrows].state = std::clamp(c.historicalLength, 0, 3);
    s.elements[kRandLite].state = std::clamp(c.randomFactor, 0, 5);
    for (int n = 0; n < 4; ++n)
        s.elements[kEnemyFlags + n].state = std::clamp(c.opponentFlags[n], 0, 2);
    Value(kSizeLeft) = std::clamp(c.fantasyBattleSize, 1, 10);
    Value(kLengthLeft) = std::clamp(c.fantasyLengthValue, 0, 30);
    Value(kStartLeft) = std::clamp(c.fantasyStartValue, 0, 30);
    Value(kLocationLeft) = c.fantasyLocation != 0 ? 1 : 0;
}

// Copies the screen back into the stored choices on the end event. It does not ask which button
// closed the screen, so choices also last when the player leaves with X.
void StoreSetupChoices()
{
    Screen& s = SetupRecord();
    CampaignSetupChoices& c = CampaignSetup();
    c.campaignType = s.elements[kCampaignType].state;
    c.playerNation = s.elements[kFlags].state;
    c.difficulty = s.elements[kDifficulty].state;
    c.historicalLength = s.elements[kHistArrows].state;
    c.randomFactor = s.elements[kRandLite].state;
    for (int n = 0; n < 4; ++n)
        c.opponentFlags[n] = s.elements[kEnemyFlags + n].state;
    c.fantasyBattleSize = Value(kSizeLeft);
    c.fantasyLengthValue = Value(kLengthLeft);
    c.fantasyStartValue = Value(kStartLeft);
    c.fantasyLocation = Value(kLocationLeft);
}

// True for navies 0 and 3, USN and IJN. These may not pick the Mini campaign, so the row is
// greyed, its click refused and a leftover choice moved on.
bool WeeklyNation()
{
    int n = SetupRecord().elements[kFlags].state;
    return n == 0 || n == 3;
}

// Changes one value of the set-up; a change that hits a limit is refused with the razz sound.
int32_t ValueArrow(int32_t x, int32_t y, int32_t element, int32_t event)
{
    if (event == ScreenEventBeforeElement) {
        // A pressed arrow shows for a few frames.
        ScreenElement& e = SetupRecord().elements[element];
        // A click sets the count to 1. The first call here takes it to 0 and keeps the arrow
        // pressed, the second takes it to -1 and releases it.
        if (e.state == 1 && --e.handlerData[1] < 0)
            e.state = 0;
        return 1;
    }
    if (event != ScreenEventClick)
        return 0;
    Screen& s = SetupRecord();
    int& size = Value(kSizeLeft);
    int& length = Value(kLengthLeft);
    int& start = Value(kStartLeft);
    int& location = Value(kLocationLeft);
    int& random = s.elements[kRandLite].state;
    // Moves a value within its limits and tells whether it moved. A length of 27 stepped by 6
    // stops at 30 and counts as a change; a further step from 30 does not, and the caller plays
    // the razz.
    auto step = [](int& v, int delta, int low, int high) {
        int next = std::clamp(v + delta, low, high);
        if (next == v)
            return false;
        v = next;
        return true;
    };
    bool changed = false;
    switch (element) {
    case kRandomUp:
        changed = step(random, 1, 0, 5);
        break;
    case kRandomDown:
        changed = step(random, -1, 0, 5);
        break;
    case kSizeLeft:
        changed = step(size, -1, 1, 10);
        break;
    case kSizeRight:
        changed = step(size, 1, 1, 10);
        break;
    // The far arrows of the size row jump to the end of the range, unlike those of length and
    // start, which move by 6. The jump counts as a change even if the value was there already.
    case kSizeFarLeft:
        size = 1;
        changed = true;
        break;
    case kSizeFarRight:
        size = 10;
        changed = true;
        break;
    case kLengthLeft:
    case kLengthRight:
    case kLengthFarLeft:
    case kLengthFarRight: {
        int delta = element == kLengthLeft ? -1 : element == kLengthRight ? 1 : element == kLengthFarLeft ? -6 : 6;
        changed = step(length, delta, 0, 30);
        // Start and length together may not pass 30, and the value not being changed gives way.
        // With length 25 and start 5, a step of 6 makes the length 30 and the start 0.
        start = std::min(start, 30 - length);
        break;
    }
    case kStartLeft:
    case kStartRight:
    case kStartFarLeft:
    case kStartFarRight: {
        int delta = element == kStartLeft ? -1 : element == kStartRight ? 1 : element == kStartFarLeft ? -6 : 6;
        changed = step(start, delta, 0, 30);
        // The same limit seen from the start date: moving the start later shortens the campaign so
        // that the latest last month stays December '42.
        length = std::min(length, 30 - start);
        break;
    }
    case kLocationLeft:
        changed = step(location, -1, 0, 1);
        break;
    case kLocationRight:
        changed = step(location, 1, 0, 1);
        break;
    default:
        break;
    }
    if (changed) {
        s.elements[element].state = 1;
        s.elements[element].handlerData[1] = 1;
        PlayMenuSelectSound();
    } else {
        PlayRazzSound();
    }
    return 0;
}

// Serves both X and OK. The pressed state is left at 1 on purpose, because ShowCampaignScreen()
// reads kSetupOk after the screen has closed to tell the two apart; the start event clears both.
int32_t SetupCloseButton(int32_t, int32_t, int32_t element, int32_t event)
{
    if (event != ScreenEventClick)
        return event == ScreenEventBeforeElement ? 1 : 0;
    PlayMenuSelectSound();
    SetupRecord().elements[element].state = 1;
    return ScreenClose;
}

int32_t SetupHighScoreButton(int32_t, int32_t, int32_t element, int32_t event)
{
    if (event != ScreenEventClick)
        return event == ScreenEventBeforeElement ? 1 : 0;
    PlayMenuSelectSound();
    Flash(SetupRecord(), element, 5, 5);
    ShowCampaignScreen(4);
    // The nested screen set its own help context, so the set-up screen's value, 6, is put back
    // here. ShowCampaignScreen() restores only st.mode.
    FrontHost().HelpContext() = 6;
    return 0;
}

// Makes the clicked flag the one opponent. State 0 is free, 1 is chosen, and 2 cannot be picked
// and is answered with the razz.
int32_t EnemyFlag(int32_t, int32_t, int32_t element, int32_t event)
{
    if (event != ScreenEventClick)
        return event == ScreenEventBeforeElement ? 1 : 0;
    Screen& s = SetupRecord();
    if (s.elements[element].state == 2) {
        PlayRazzSound();
        return 0;
    }
    // Only a flag in state 1 is reset, so one that may not be picked keeps its state 2.
    for (int n = 0; n < 4; ++n) {
        if (s.elements[kEnemyFlags + n].state == 1)
            s.elements[kEnemyFlags + n].state = 0;
    }
    s.elements[element].state = 1;
    PlayMenuSelectSound();
    return 0;
}

// A second row of player flags inside the fantasy panel. A click is matched against the four flag
// boxes and written to kFlags, which holds the real choice; SetupBeforeDraw() copies it back so
// both rows agree.
int32_t RedundantFlags(int32_t x, int32_t y, int32_t element, int32_t event)
{
    if (event != ScreenEventClick)
        return event == ScreenEventBeforeElement ? 1 : 0;
    Screen& s = SetupRecord();
    const ScreenElement& e = s.elements[element];
    for (int k = 0; k < 4; ++k) {
        const Rect& r = e.rects[k];
        const Point& at = e.points[k];
        // Both edges count as inside. Flags are 51 wide and stand 52 apart, so the first covers
        // 356 to 407 and the next begins at 408, and no click fits two.
        if (x >= at.x && x <= at.x + (r.right - r.left) && y >= at.y && y <= at.y + (r.bottom - r.top)) {
            s.elements[kFlags].state = k;
            return 1;
        }
    }
    return 0;
}

int32_t HistoricalLength(int32_t x, int32_t y, int32_t element, int32_t event)
{
    if (event != ScreenEventClick)
        return event == ScreenEventBeforeElement ? 1 : 0;
    const ScreenElement& e = SetupRecord().elements[element];
    const Rect& r = e.rects[0];
    const Point& at = e.points[0];
    // Point 0 is the place of the Mini row, so this asks whether that row was hit, whichever
    // length is chosen at the moment.
    const bool onMini = x >= at.x && x <= at.x + (r.right - r.left) && y >= at.y && y <= at.y + (r.bottom - r.top);
    if (onMini && WeeklyNation()) {
        PlayRazzSound();
        return 0;
    }
    return 1;
}

// Settles choices that depend on each other before each drawing, so the flag handlers need not
// know about opponents or lengths.
void SetupBeforeDraw()
{
    Screen& s = SetupRecord();
    // The player's own nation cannot be the opponent.
    CampaignSetupChoices flags;
    // Only the nation and the opponent flags of this temporary are filled and copied back.
    // CampaignSetup() itself is not changed until the screen ends.
    flags.playerNation = s.elements[kFlags].state;
    for (int n = 0; n < 4; ++n)
        flags.opponentFlags[n] = s.elements[kEnemyFlags + n].state;
    SettleOpponentFlags(flags);
    for (int n = 0; n < 4; ++n)
        s.elements[kEnemyFlags + n].state = flags.opponentFlags[n];
    // Picking USN or IJN while Mini is chosen moves the choice to state 1, the row labelled Medium
    // Campaign.
    if (WeeklyNation() && s.elements[kHistArrows].state == 0)
        s.elements[kHistArrows].state = 1;
    s.elements[kRedundantFlags].state = s.elements[kFlags].state;
}

// Counts months from January 1939, so 8 gives September '39 and 20 gives September '40.
void MonthYear(int s, char* out, size_t size)
{
    snprintf(out, size, "%s '%d", kMonths[s % 12], 39 + s / 12);
}

void SetupAfterDraw()
{
    Screen& s = SetupRecord();
    const bool fantasy = s.elements[kCampaignType].state == 1;
    Text(Black(), "Campaign", 117, 36, 250, 51);
    Text(Black(), "Campaign Type", 84, 85, 282, 100);
    Text(Black(), "Historical Campaign", 84, 105, 282, 120);
    Text(Black(), "Fantasy Campaign", 84, 130, 282, 145);
    Text(Black(), "Player Nation", 84, 169, 282, 184);
    Text(Black(), "Difficulty Setting", 84, 242, 282, 258);
    Text(Black(), "Random Factor", 109, 322, 263, 337);
    if (fantasy) {
        Text(Black(), "Fantasy Settings", 382, 36, 536, 51);
        Text(Black(), "Player Nation", 359, 74, 557, 89);
        Text(Black(), "Opponent Nation", 359, 130, 557, 145);
        static const char* const kRows[5] = { "Battle Size", "Game Length", "Start Date", "End Date", "Location" };
        // Puts the five labels 37 pixels apart, the first at y 173 and the second at 210, to match
        // the spacing of the arrow rows.
        for (int i = 0; i < 5; ++i)
            Text(Black(), kRows[i], 403, 188 + 37 * i - 15, 518, 203 + 37 * i - 15);
        char text[40];
        snprintf(text, sizeof text, "%d", Value(kSizeLeft));
        Text(Black(), text, 403, 205, 518, 220);
        // The stored length starts at 0 and means ten months, so 0 to 30 is shown as 10 to 40.
        snprintf(text, sizeof text, "%d", Value(kLengthLeft) + 10);
        Text(Black(), text, 403, 242, 518, 257);
        // A stored start of 0 is September 1939, which is month 8 when January 1939 is 0.
        MonthYear(Value(kStartLeft) + 8, text, sizeof text);
        Text(Black(), text, 403, 279, 518, 294);
        // The last month belongs to the campaign, hence the -1. Start 0 and length 0 give 17, June
        // '40, which is ten months counting September '39.
        MonthYear(Value(kStartLeft) + Value(kLengthLeft) + 10 + 8 - 1, text, sizeof text);
        Text(Black(), text, 403, 316, 518, 331);
        Text(Black(), Value(kLocationLeft) ? "South Pacific" : "North Atlantic", 402, 352, 519, 368);
        // The end date the screen shows is the campaign's.
        Campaign().endDate = FantasyEndDate(Value(kStartLeft), Value(kLengthLeft));
    } else {
        Text(Black(), "Game Length", 382, 36, 536, 51);
        // Image 4 is the greyed Mini row, laid over the place where the normal one stands.
        if (WeeklyNation())
            Blit(s.elements[kHistArrows], 4, 356, 77);
    }
    // The length choices have hover help only while they are shown.
    ClearHelpRows(HelpTableId::Context6, 7, 10);
    if (!fantasy) {
        // Rows 7 to 10 were cleared just before, so a change to the fantasy panel leaves no help
        // for choices that are no longer on view.
        SetHelpRow(HelpTableId::Context6, 7, 356, 78, 564, 102, "Mini Campaign", 0);
        SetHelpRow(HelpTableId::Context6, 8, 356, 108, 564, 138, "Short Campaign", 0);
        SetHelpRow(HelpTableId::Context6, 9, 356, 149, 564, 174, "Medium Campaign ", 0);
        SetHelpRow(HelpTableId::Context6, 10, 356, 185, 564, 210, "Long Campaign", 0);
    }
}

int32_t SetupHandler(int32_t x, int32_t y, int32_t element, int32_t event)
{
    Screen& s = SetupRecord();
    switch (event) {
    case ScreenEventStart:
        LoadSetupChoices();
        // Both close buttons are released here; a leftover 1 on OK from an earlier showing would
        // make leaving with X look like an acceptance.
        s.elements[kSetupX].state = 0;
        s.elements[kSetupOk].state = 0;
        return 1;
    case ScreenEventBeforeDraw:
        // The hook runs before the settling step, so a choice it changes is put right in the same
        // frame.
        Idle();
        SetupBeforeDraw();
        return 1;
    case ScreenEventAfterDraw:
        SetupAfterDraw();
        return 1;
    case ScreenEventEnd:
        StoreSetupChoices();
        return 1;
    default:
        return 1;
    }
}

// Fills a local record and returns it. Nothing in here may call SetupRecord() or Value(), because
// the static record they reach is still being built from this result.
Screen BuildSetup()
{
    Screen s;
    snprintf(s.folder, sizeof s.folder, "%s", "Campaign\\Setup\\");
    s.handler = SetupHandler;
    // Only the x values are used below; each arrow row supplies its own y.
    const Point left { 381, 0 }, right { 523, 0 };
    Element(
        s, kSetupBase, "base (background)", ElementButton, "C_Setup_Base.bmp", { { 0, 0, 640, 480 } }, { { 0, 0 } });
    s.elements[kSetupBase].clickSound = false;
    // As with the other buttons here, the first image is the released one and the second the
    // pressed one, chosen by state 0 or 1.
    Element(s, kSetupX, "X", ElementButton, "C_Buttons.bmp", { { 0, 30, 29, 60 }, { 0, 0, 29, 30 } }, { { 504, 417 } },
        0, SetupCloseButton);
    Element(s, kSetupOk, "OK", ElementButton, "C_Buttons.bmp", { { 29, 30, 59, 60 }, { 29, 0, 59, 30 } },
        { { 543, 417 } }, 0, SetupCloseButton);
    // Six images, one for each Random Factor from 0 to 5, so the state is the value itself.
    Element(s, kRandLite, "Randlite", ElementButton, "C_Rand_Lite.bmp",
        { { 0, 0, 185, 25 }, { 0, 25, 185, 50 }, { 0, 50, 185, 75 }, { 0, 75, 185, 100 }, { 0, 100, 185, 125 },
            { 0, 125, 185, 150 } },
        { { 79, 338 } }, 1);
    // The light only shows the Random Factor; its arrows change it.
    s.elements[kRandLite].handler
        = [](int32_t, int32_t, int32_t, int32_t event) -> int32_t { return event == ScreenEventClick ? 0 : 1; };
    Element(s, kDifficulty, "Difficulty lite", ElementSelector, "C_Difficulty_Lite.bmp",
        { { 0, 0, 50, 42 }, { 51, 0, 101, 42 }, { 102, 0, 152, 42 }, { 153, 0, 203, 42 } },
        { { 77, 259 }, { 130, 259 }, { 183, 259 }, { 236, 259 } }, 1);
    Element(s, kFlags, "Flags lite", ElementSelector, "C_AllFlags.bmp",
        { { 50, 0, 101, 38 }, { 50, 38, 101, 76 }, { 50, 76, 101, 114 }, { 50, 114, 101, 152 } },
        { { 78, 185 }, { 130, 185 }, { 182, 185 }, { 234, 185 } });
    // Both states use the same highlight image; what changes with the state is its place, y 101 or
    // y 126.
    Element(s, kCampaignType, "Campaign type lite", ElementSelector, "C_Button.bmp",
        { { 0, 0, 208, 25 }, { 0, 0, 208, 25 } }, { { 79, 101 }, { 79, 126 } });
    Element(s, kHistBg, "Hist Campaign popup", ElementPicture, "C_Hist_Length_BG.bmp", { { 0, 0, 228, 162 } },
        { { 346, 63 } });
    When(s, kHistBg, kCampaignType, 0);
    Element(s, kFantBg, "Fantasy interface", ElementPicture, "C_Fant_BG.bmp", { { 0, 0, 228, 324 } }, { { 346, 63 } });
    When(s, kFantBg, kCampaignType, 1);
    const Rect leftUp { 0, 82, 18, 102 }, leftDown { 39, 82, 57, 102 };
    const Rect rightUp { 0, 61, 18, 81 }, rightDown { 39, 61, 57, 81 };
    const Rect farLeftUp { 19, 61, 38, 81 }, farLeftDown { 58, 61, 77, 81 };
    const Rect farRightUp { 19, 82, 38, 102 }, farRightDown { 58, 82, 77, 102 };
    const char* const rows[3] = { "Battle Size", "Game Length", "Start Date" };
    for (int r = 0; r < 3; ++r) {
        // Rows fall at y 202, 239 and 276.
        const int y = 202 + 37 * r;
        char name[52];
        snprintf(name, sizeof name, "Fantasy %s Left", rows[r]);
        // With r as 0, 1 and 2 this reaches the Size, Length and Start arrows, relying on the left
        // and right entries alternating in the enum.
        Element(s, kSizeLeft + 2 * r, name, ElementButton, "C_Buttons.bmp", { leftUp, leftDown }, { { left.x, y } }, 0,
            ValueArrow);
        snprintf(name, sizeof name, "Fantasy %s Right", rows[r]);
        Element(s, kSizeRight + 2 * r, name, ElementButton, "C_Buttons.bmp", { rightUp, rightDown }, { { right.x, y } },
            0, ValueArrow);
        snprintf(name, sizeof name, "%s far left", rows[r]);
        Element(s, kSizeFarLeft + 2 * r, name, ElementButton, "C_Buttons.bmp", { farLeftUp, farLeftDown },
            { { 362, y } }, 0, ValueArrow);
        snprintf(name, sizeof name, "%s far right", rows[r]);
        Element(s, kSizeFarRight + 2 * r, name, ElementButton, "C_Buttons.bmp", { farRightUp, farRightDown },
            { { 541, y } }, 0, ValueArrow);
        // All four arrows of a row depend on the fantasy type being chosen.
        for (int e : { kSizeLeft + 2 * r, kSizeRight + 2 * r, kSizeFarLeft + 2 * r, kSizeFarRight + 2 * r })
            When(s, e, kCampaignType, 1);
    }
    const char* const flagNames[4] = { "Enemy Flag US", "Enemy Flag RN", "Enemy Flag KM", "Enemy Flag JP" };
    for (int n = 0; n < 4; ++n) {
        // The bitmap has a row of 38 pixels for each navy and three columns for the states: free,
        // chosen and not to be picked.
        Element(s, kEnemyFlags + n, flagNames[n], ElementButton, "C_AllFlags.bmp",
            { { 0, 38 * n, 51, 38 * n + 38 }, { 50, 38 * n, 101, 38 * n + 38 }, { 100, 38 * n, 151, 38 * n + 38 } },
            { { 356 + 52 * n, 145 } }, n == 3 ? 1 : 0, EnemyFlag);
        When(s, kEnemyFlags + n, kCampaignType, 1);
    }
    // The states do not run down the screen. State 0 is at y 77, 1 at 149, 2 at 113 and 3 at 185,
    // which by the hover help are Mini, Medium, Short and Long, so the state must not be taken as
    // a rank of length.
    Element(s, kHistArrows, "Historical Arrows", ElementSelector, "C_Hist_Arrows.bmp",
        { { 0, 0, 208, 25 }, { 0, 52, 208, 77 }, { 0, 26, 208, 51 }, { 0, 78, 208, 103 } },
        { { 356, 77 }, { 356, 149 }, { 356, 113 }, { 356, 185 } }, 2, HistoricalLength);
    // The fifth image, a greyed Mini, is drawn by the handler.
    s.elements[kHistArrows].rects[4] = Rect { 0, 104, 208, 129 };
    When(s, kHistArrows, kCampaignType, 0);
    Element(s, kHighScoreButton, "High Score", ElementButton, "C_Buttons.bmp",
        { { 60, 30, 90, 60 }, { 60, 0, 90, 30 } }, { { 465, 417 } }, 0, SetupHighScoreButton);
    Element(s, kRandomUp, "Random scroll up", ElementButton, "C_Buttons.bmp",
        { { 1, 103, 21, 121 }, { 43, 103, 63, 121 } }, { { 266, 333 } }, 0, ValueArrow);
    Element(s, kRandomDown, "Random scroll down", ElementButton, "C_Buttons.bmp",
        { { 22, 103, 42, 121 }, { 64, 103, 84, 121 } }, { { 266, 352 } }, 0, ValueArrow);
    Element(s, kLocationLeft, "Fantasy Location Left", ElementButton, "C_Buttons.bmp", { leftUp, leftDown },
        { { 381, 350 } }, 0, ValueArrow);
    Element(s, kLocationRight, "Fantasy Location Right", ElementButton, "C_Buttons.bmp", { rightUp, rightDown },
        { { 523, 350 } }, 0, ValueArrow);
    When(s, kLocationLeft, kCampaignType, 1);
    When(s, kLocationRight, kCampaignType, 1);
    // Uses the same images in the same order as kFlags, so the state can be copied from one to the
    // other unchanged.
    Element(s, kRedundantFlags, "Redundant Flags lite", ElementSelector, "C_AllFlags.bmp",
        { { 50, 0, 101, 38 }, { 50, 38, 101, 76 }, { 50, 76, 101, 114 }, { 50, 114, 101, 152 } },
        { { 356, 89 }, { 408, 89 }, { 460, 89 }, { 512, 89 } }, 0, RedundantFlags);
    When(s, kRedundantFlags, kCampaignType, 1);
    // First values for the four fantasy rows; LoadSetupChoices() writes over them when the screen
    // starts.
    s.elements[kSizeLeft].handlerData[0] = 1;
    s.elements[kLengthLeft].handlerData[0] = 20;
    s.elements[kStartLeft].handlerData[0] = 0;
    s.elements[kLocationLeft].handlerData[0] = 1;
    return s;
}

// Built on the first call and kept for the life of the program, so the states survive from one
// showing to the next. Callers may hold on to the reference.
Screen& SetupRecord()
{
    static Screen screen = BuildSetup();
    return screen;
}

// ---------------------------------------------------------------- strategy

Screen& StrategyRecord();

// Number of the list row shown at the top. It lives in the base element, so the position is kept
// while the screen is closed; RebuildList() brings it back into range.
int& TopRow()
{
    return StrategyRecord().elements[kStratBase].handlerData[0];
}

// The marked row counted from the top of the visible window, not from the start of the list.
// StrategyRows() compares it with 0 to 8.
int& Highlighted()
{
    return StrategyRecord().elements[kStratBase].handlerData[1];
}

bool NoBattlePopupUp()
{
    const ScreenElement& e = StrategyRecord().elements[kNoBattlePopup];
    return e.shown;
}

bool QuitPopupUp()
{
    return StrategyRecord().elements[kQuitPopup].shown;
}

// Goes from a list row through fleetOrder to a ship in the player's master list. Rows past the
// list give null, and so does an index the present ship table no longer covers. The pointer is
// good until that table is replaced.
MasterShip* ListedShip(int row)
{
    CampaignState& cs = Campaign();
    if (row < 0 || row >= st.listLength || row >= static_cast<int>(cs.fleetOrder.size()))
        return nullptr;
    MasterShipTable& own = masterShipList[cs.navies[0]];
    int index = cs.fleetOrder[static_cast<size_t>(row)];
    return index >= 0 && index < own.count ? &own.ships[index] : nullptr;
}

// Collects the master-list indices that pass the filter, then sorts them. Filter 0 takes the ships
// in the campaign, 1 leaves out reinforcements and 2 takes nothing but reinforcements.
void RebuildList()
{
    CampaignState& cs = Campaign();
    const MasterShipTable& own = masterShipList[cs.navies[0]];
    const int filter = StrategyRecord().elements[kFilter].state;
    // The vector grows but never shrinks here, so entries past st.listLength may be left from an
    // earlier list and must not be read.
    if (cs.fleetOrder.size() < static_cast<size_t>(own.count))
        cs.fleetOrder.resize(static_cast<size_t>(own.count));
    int n = 0;
    for (int i = 0; i < own.count; ++i) {
        const MasterShip& s = own.ships[i];
        if (!s.inCampaign)
            continue;
        if (filter == 1 && s.status == kReinforcement)
            continue;
        if (filter == 2 && s.status != kReinforcement)
            continue;
        cs.fleetOrder[static_cast<size_t>(n++)] = i;
    }
    st.listLength = n;
    SortFleetList(n, StrategyRecord().elements[kSort].state);
    // Keeps the window of nine rows full where it can: 12 ships allow a top row of 0 to 3, and
    // nine or fewer allow only 0.
    TopRow() = std::clamp(TopRow(), 0, std::max(0, n - 9));
    st.listDirty = false;
}

// Moves the list by a scroll control: 0 down, 1 up, 2 page down, 3 page up.
void Scroll(int control)
{
    static const int kElements[4] = { kScrollDown, kScrollUp, kPageDown, kPageUp };
    // Frames the pressed image is held, counted down in ScrollButton().
    static const int kFlash[4] = { 3, 5, 5, 5 };
    const int n = st.listLength;
    int& top = TopRow();
    int step = 0;
    // While the no-battle popup is up the step stays 0, so scrolling is answered with the razz.
    if (!NoBattlePopupUp()) {
        // A page is 8 rows of the 9 shown, so one row stays in view as a guide. Near the end the
        // step shrinks: with 20 ships and top row 8, page down moves by 3 to row 11 and shows rows
        // 11 to 19.
        if (control == 0 && top + 9 < n)
            step = 1;
        else if (control == 1 && top > 0)
            step = -1;
        else if (control == 2 && top + 9 < n)
            step = std::min(8, n - top - 9);
        else if (control == 3 && top > 0)
            step = -std::min(8, top);
    }
    if (step == 0) {
        PlayRazzSound();
        return;
    }
    top += step;
    Highlighted() -= step;
    PlayMenuSelectSound();
    // Keys arrive here as well as clicks, so the matching button lights up for the keyboard too.
    StrategyRecord().elements[kElements[control]].state = 1;
    st.flashCounters[control] = kFlash[control];
}

int32_t ScrollButton(int32_t, int32_t, int32_t element, int32_t event)
{
    const int control = element == kScrollDown ? 0 : element == kScrollUp ? 1 : element == kPageDown ? 2 : 3;
    if (event == ScreenEventBeforeElement) {
        ScreenElement& e = StrategyRecord().elements[element];
        // The counter starts at 3 or 5 and the button is released on the call that takes it below
        // 0, so scroll down shows pressed for three calls and is released on the fourth.
        if (e.state == 1 && --st.flashCounters[control] < 0)
            e.state = 0;
        return 1;
    }
    if (event == ScreenEventClick)
        Scroll(control);
    return 0;
}

// Fills text with the date and draws nothing itself. Campaigns with monthly turns leave the day
// out.
void DrawDate(char* text, size_t size, const GAMEDATE& d, bool weekly)
{
    if (weekly)
        snprintf(text, size, "%s %d, %d", d.MonthName(), d.GetDay(), d.GetYear());
    else
        snprintf(text, size, "%s %d", d.MonthName(), d.GetYear());
}

void StrategyRows()
{
    Screen& s = StrategyRecord();
    const CampaignState& cs = Campaign();
    const ScreenElement& rows = s.elements[kShipRow];
    const ScreenElement& meter = s.elements[kMeter];
    // Fewer than nine rows are left when the list is short, and an empty list draws none.
    const int visible = std::min(9, st.listLength - TopRow());
    for (int r = 0; r < visible; ++r) {
        const MasterShip* ship = ListedShip(TopRow() + r);
        if (!ship)
            continue;
        const int y = 111 + 20 * r;
        // Image 0 is the plain row and image 1 the marked one; the text is laid over it
        // afterwards.
        Blit(rows, r == Highlighted() ? 1 : 0, 34, y);
        Text(Black(), ship->name, 77, y + 2, 180, y + 16);
        Text(Black(), ship->typeText, 38, y + 2, 67, y + 16);
        char text[40];
        switch (ship->status) {
        case kAvailable:
            Text(Black(), "Ready", 199, y + 2, 266, y + 16);
            break;
        case kInPort:
            Text(Black(), "In Port", 199, y + 2, 266, y + 16);
            break;
        case kRepairing:
            // Image 3 is a separate background for the status cell, used for ships that cannot be
            // sent out: in repair, sunk or still to come.
            Blit(rows, 3, 196, y);
            if (ship->repairDays >= 1) {
                // AddDays() changes the date it is called on, so a copy of the current date is
                // moved on to the day the ship returns.
                GAMEDATE back = cs.currentDate;
                back.AddDays(ship->repairDays);
                snprintf(text, sizeof text, "%02d-%s-%d", back.GetDay(), back.MonthAbbrev(), back.GetShortYear());
                Text(ArielAlph12ptRed_2, text, 199, y + 2, 266, y + 16);
            }
            break;
        case kSunk:
            Blit(rows, 3, 196, y);
            Text(Black(), "Sunk", 199, y + 2, 266, y + 16);
            break;
        default:
            Blit(rows, 3, 196, y);
            // The one-day date serves only to look up the month's short name; its year 40 does not
            // appear. The clamp keeps the month in 1 to 12.
            snprintf(text, sizeof text, "%02d-%s-%d", ship->availableFrom.day,
                GAMEDATE(1, std::clamp(ship->availableFrom.month, 1, 12), 40).MonthAbbrev(),
                ship->availableFrom.year % 100);
            Text(Black(), text, 199, y + 2, 266, y + 16);
            break;
        }
        // Sunk ships and reinforcements not yet arrived show no crew meters.
        if (ship->status == kSunk || ship->status == kReinforcement)
            continue;
        const int ratings[3] = { ship->crewQuality, ship->crewFatigue, ship->nightTraining };
        const int xs[3] = { 298, 401, 503 };
        for (int k = 0; k < 3; ++k) {
            if (ratings[k] < 2 || ratings[k] > 5) {
                platform::DebugOutput(k == 0 ? "Got Invalid CrewQuality!\n" : "Got Invalid CrewFatigue!\n");
                continue;
            }
            // Ratings 2 to 5 become images 0 to 3. Fatigue runs the other way, since a low value
            // is good there: fatigue 2 gives image 3 and fatigue 5 gives image 0.
            Blit(meter, k == 1 ? 5 - ratings[k] : ratings[k] - 2, xs[k], y + 3);
        }
    }
}

void StrategyTotals()
{
    Screen& s = StrategyRecord();
    CampaignState& cs = Campaign();
    CountAvailableShips();
    // StrategyBeforeDraw() has set this for the current frame, which is why it calls this function
    // after the quota check.
    const bool penalty = s.elements[kPenaltyBox].shown;
    static const char* const kLabels[7] = { "Fleet Status", "Minimum Ships Required", "Ships on Patrol",
        "Available Ships", "Ships in Repair", "Reinforcements", "Ships Sunk" };
    static const int kRowTop[7] = { 307, 331, 351, 376, 396, 416, 436 };
    for (int i = 0; i < 7; ++i)
        Text(i == 1 && penalty ? ArielAlph12ptRed_2 : Black(), kLabels[i], 38, kRowTop[i], 265, kRowTop[i] + 15);
    static const char* const kHeads[4] = { "BB/BC", "CA", "CL", "DD" };
    static const int kHeadX[4][2] = { { 274, 315 }, { 329, 359 }, { 378, 408 }, { 427, 457 } };
    static const int kColX[4][2] = { { 280, 310 }, { 329, 359 }, { 378, 408 }, { 427, 457 } };
    // Quota slots in the order of the columns BB/BC, CA, CL and DD; slot 1 has no column.
    static const int kSlots[4] = { 0, 2, 3, 4 };
    int counts[5][4] = {};
    const MasterShipTable& own = masterShipList[cs.navies[0]];
    for (int i = 0; i < own.count; ++i) {
        const MasterShip& ship = own.ships[i];
        const int slot = QuotaSlot(ship.type);
        // Slot 0 goes to column 0 and slots 2, 3 and 4 to columns 1, 2 and 3. Ships of other slots
        // get -1 and are left out of the table.
        const int column = slot == 0 ? 0 : slot >= 2 && slot <= 4 ? slot - 1 : -1;
        if (column < 0)
            continue;
        // The tests are separate on purpose: a ship with status kAvailable is counted in this row
        // and in the next one.
        if (ship.status == kAvailable || ship.status == kInPort)
            counts[0][column] += 1;
        if (ship.status == kAvailable)
            counts[1][column] += 1;
        if (ship.status == kRepairing)
            counts[2][column] += 1;
        // Reinforcements are counted only if they take part in this campaign, matching the
        // inCampaign test in RebuildList().
        if (ship.status == kReinforcement && ship.inCampaign)
            counts[3][column] += 1;
        if (ship.status == kSunk)
            counts[4][column] += 1;
    }
    char text[16];
    for (int c = 0; c < 4; ++c) {
        Text(Black(), kHeads[c], kHeadX[c][0], 307, kHeadX[c][1], 322);
        snprintf(text, sizeof text, "%d", cs.requiredShips[kSlots[c]]);
        Text(penalty ? ArielAlph12ptRed_2 : Black(), text, kColX[c][0], 331, kColX[c][1], 346);
        for (int r = 0; r < 5; ++r) {
            snprintf(text, sizeof text, "%d", counts[r][c]);
            // The five counted rows start at the third label, because the first two are the
            // heading and the required numbers, hence r + 2.
            Text(Black(), text, kColX[c][0], kRowTop[r + 2], kColX[c][1], kRowTop[r + 2] + 15);
        }
    }
}

void StrategyHeader()
{
    const CampaignState& cs = Campaign();
    char text[80];
    // The campaign still runs on its end date and is over only after it; the end date line further
    // down disappears at the same moment.
    if (cs.currentDate.IsAfter(cs.endDate)) {
        Text(Black(), "Campaign is over", 445, 15, 598, 30);
    } else {
        DrawDate(text, sizeof text, cs.currentDate, cs.weeklyTurns != 0);
        Text(Black(), text, 445, 15, 598, 30);
    }
    Text(Black(), "Victory Points Total", 445, 32, 598, 47);
    snprintf(text, sizeof text, "%d", cs.victoryPoints);
    Text(cs.victoryPoints < 0 ? ArielAlph12ptRed_2 : Black(), text, 445, 46, 598, 61);
    if (cs.currentDate.IsOnOrBefore(cs.endDate)) {
        if (cs.weeklyTurns)
            snprintf(text, sizeof text, "%s - %s %d, %d", "End Date", cs.endDate.MonthAbbrev(), cs.endDate.GetDay(),
                cs.endDate.GetYear());
        else
            snprintf(text, sizeof text, "%s - %s %d", "End Date", cs.endDate.MonthName(), cs.endDate.GetYear());
        Text(Black(), text, 445, 61, 598, 76);
    }
    Text(Black(), kShortNavy[std::clamp(cs.navies[0], 0, 3)], 55, 58, 106, 73);
    Text(Black(), "vs.", 105, 58, 122, 73);
    Text(Black(), kShortNavy[std::clamp(cs.navies[1], 0, 3)], 121, 58, 172, 73);
}

// Turns a key press into one scroll step. Another step needs a frame with all four keys up, and
// when several are down at once the order is down, up, page down, page up.
void StrategyKeys()
{
    const uint8_t* keys = platform::KeyboardState();
    if (!keys)
        return;
    const bool down = keys[platform::DIK_DOWN], up = keys[platform::DIK_UP];
    const bool pageDown = keys[platform::DIK_NEXT], pageUp = keys[platform::DIK_PRIOR];
    if (!(down || up || pageDown || pageUp)) {
        st.keysHeld = false;
        return;
    }
    if (st.keysHeld)
        return;
    st.keysHeld = true;
    Scroll(down ? 0 : up ? 1 : pageDown ? 2 : 3);
}

// Draws what must lie under the screen's own elements and brings the derived states up to date.
// The order matters: the penalty box is set before the totals read it, and the list is rebuilt
// before its rows are drawn.
void StrategyBeforeDraw()
{
    Screen& s = StrategyRecord();
    const ScreenElement& base = s.elements[kStratBase];
    // The background element is hidden and drawn by hand, so that the rows and totals can go on
    // top of it before the visible elements are drawn.
    Blit(base, 0, 0, 0);
    CountAvailableShips();
    // Worked out again for each drawing, so sending a ship to port or back shows its effect on the
    // quota at once.
    s.elements[kPenaltyBox].shown = !CampaignQuotasMet();
    StrategyKeys();
    // Sorting is skipped on frames where neither the filter, the sort key nor a fresh start has
    // asked for it.
    if (st.listDirty)
        RebuildList();
    // With nine ships or fewer the whole list fits, and the four scroll controls are hidden.
    const bool scrolls = st.listLength > 9;
    for (int e : { kScrollDown, kScrollUp, kPageDown, kPageUp })
        s.elements[e].shown = scrolls;
    StrategyRows();
    StrategyTotals();
    StrategyHeader();
    s.elements[kFriendlyFlag].state = std::clamp(Campaign().navies[0], 0, 3);
    s.elements[kEnemyFlag].state = std::clamp(Campaign().navies[1], 0, 3);
}

// Writes the labels that belong on top of buttons and popups, which is why they wait until the
// elements have been drawn.
void StrategyAfterDraw()
{
    Screen& s = StrategyRecord();
    Text(Black(), "All Ships", 242, 13, 394, 28);
    Text(Black(), "Available Ships", 242, 35, 394, 50);
    Text(Black(), "Inactive Ships", 242, 57, 394, 72);
    Text(Black(), "Class", 38, 90, 88, 105);
    Text(Black(), "Ship Name", 98, 90, 190, 105);
    Text(Black(), "Status", 199, 90, 266, 105);
    Text(Black(), "Crew Quality", 275, 90, 391, 105);
    Text(Black(), "Fatigue", 402, 90, 472, 105);
    Text(Black(), "Night Fighting", 479, 90, 599, 105);
    if (s.elements[kPenaltyBox].shown) {
        char text[24];
        Text(ArielAlph12ptRed_2, "Victory Points Penalty", 472, 309, 600, 324);
        snprintf(text, sizeof text, "-%d", QuotaPenalty(Campaign().quotaMisses));
        Text(ArielAlph12ptRed_2, text, 472, 323, 600, 338);
    }
    // Popup texts come after the headings, so they are not covered by them.
    if (QuitPopupUp()) {
        Text(Black(), "Really Quit?", 232, 215, 326, 246);
        Text(Black(), "Yes", 378, 194, 439, 225);
        Text(Black(), "No", 378, 242, 439, 272);
    }
    if (NoBattlePopupUp()) {
        Text(Black(), "No Battle This Turn", 230, 186, 433, 218);
        // Prepare() sets this amount for mode 7 only; in the other modes it is 0 and the line is
        // left out.
        if (st.popupPenalty > 0) {
            char text[48];
            snprintf(text, sizeof text, "%s: %d", "Victory Points Penalty", st.popupPenalty);
            Text(ArielAlph12ptRed_2, text, 230, 206, 433, 238);
        }
        Text(Black(), "OK", 300, 246, 361, 277);
    }
}

// One hover-help row for the list cell under the cursor: a crew rating or a status.
void StrategyHoverRows()
{
    if (QuitPopupUp() || NoBattlePopupUp())
        return;
    // The range is emptied and then at most one row is filled again, so the help follows the
    // cursor from cell to cell.
    ClearHelpRows(HelpTableId::Context7, 3, 12);
    const Point at = platform::CursorPosition();
    if (at.y < 111)
        return;
    // Rows are 20 pixels high from y 111, so y 135 falls in row 1.
    const int r = (at.y - 111) / 20;
    if (r >= std::min(9, st.listLength - TopRow()))
        return;
    const MasterShip* ship = ListedShip(TopRow() + r);
    if (!ship)
        return;
    const int top = 111 + 20 * r;
    const int bottom = 129 + 20 * r;
    struct CrewCell {
        int left, right;
        // A pointer to the member lets one loop read three different ratings from the same ship.
        int32_t MasterShip::*rating;
        // Indexed by the rating itself, so a crew quality of 2 reads "Green" and 5 reads "Elite".
        const char* words[6];
        const char* suffix;
    };
    static const CrewCell kCells[3] = {
        { 298, 371, &MasterShip::crewQuality, { "Historical", "Random", "Green", "Average", "Veteran", "Elite" },
            " Crew" },
        { 401, 474, &MasterShip::crewFatigue, { "Historical", "Random", "Fresh", "Normal", "Tired", "Fatigued" },
            " Crew" },
        { 503, 576, &MasterShip::nightTraining, { "Historical", "Random", "Poor", "Average", "Good", "Expert" }, "" },
    };
    char text[48];
    for (const CrewCell& c : kCells) {
        const int32_t value = ship->*c.rating;
        // The meters stand in the lower 15 pixels of the row.
        if (at.x >= c.left && at.x <= c.right && at.y >= top + 5 && value >= 0 && value <= 5) {
            snprintf(text, sizeof text, "%s%s", c.words[value], c.suffix);
            SetHelpRow(HelpTableId::Context7, 3, c.left, top, c.right, bottom, text, 1);
            return;
        }
    }
    if (at.x >= 196 && at.x <= 270) {
        // Ships kept in port read "Available" here just like those ready to sail, although the
        // list shows the two differently.
        const char* status = ship->status == kAvailable || ship->status == kInPort ? "Available"
            : ship->status == kRepairing                                           ? "Repairing"
            : ship->status == kSunk                                                ? "Sunk"
                                                                                   : "Reinforcement";
        SetHelpRow(HelpTableId::Context7, 3, 196, top, 270, bottom, status, 1);
    }
}

// Tests a point against an element at its state 0 place and size, with the edges counted as
// inside. It does not look at whether the element is shown.
bool InsideElement(int element, int x, int y)
{
    const ScreenElement& e = StrategyRecord().elements[element];
    const Rect& r = e.rects[0];
    const Point& at = e.points[0];
    return x >= at.x && x <= at.x + (r.right - r.left) && y >= at.y && y <= at.y + (r.bottom - r.top);
}

int32_t StrategyClick(int x, int y)
{
    // The quit popup takes over the screen: a click on Yes or No is passed on with 1, and anything
    // else gets the razz.
    if (QuitPopupUp()) {
        if (InsideElement(kYes, x, y) || InsideElement(kNo, x, y))
            return 1;
        PlayRazzSound();
        return 0;
    }
    const int row = (y - 111) / 20;
    // The test on y is needed besides the row, because division rounds toward zero: y 100 gives
    // -11 / 20, which is row 0. At y 291 the row is 9, which the last test turns away.
    if (y < 111 || y > 291 || row > 8)
        return 1;
    MasterShip* ship = ListedShip(TopRow() + row);
    if (!ship)
        return 1;
    if (x >= 34 && x <= 194) {
        if (NoBattlePopupUp()) {
            PlayRazzSound();
            return 0;
        }
        PlayMenuSelectSound();
        // The ship viewer is a screen with help of its own, so the present context is remembered
        // and put back after it.
        const int help = FrontHost().HelpContext();
        Highlighted() = row;
        RedrawFrames(StrategyRecord(), 5);
        // The mark is taken away again before the viewer opens, so the list is unmarked on return.
        Highlighted() = -1;
        RedrawFrames(StrategyRecord(), 5);
        RunShipViewer(ship->classIndex);
        FrontHost().HelpContext() = help;
        return 0;
    }
    if (x >= 196 && x <= 269) {
        if (NoBattlePopupUp()) {
            PlayRazzSound();
            return 0;
        }
        // Clicking the status cell switches a ship between ready and in port; other states are
        // refused. The list is not marked for rebuilding, so the row stays under the cursor even
        // when sorted by status.
        if (ship->status == kAvailable) {
            ship->status = kInPort;
            PlayMenuSelectSound();
        } else if (ship->status == kInPort) {
            ship->status = kAvailable;
            PlayMenuSelectSound();
        } else {
            PlayRazzSound();
        }
        return 0;
    }
    return 1;
}

int32_t StrategyHandler(int32_t x, int32_t y, int32_t element, int32_t event)
{
    Screen& s = StrategyRecord();
    switch (event) {
    case ScreenEventStart:
        s.elements[kPenaltyBox].shown = false;
        for (int e : { kStratX, kStratOk, kYes, kNo })
            s.elements[e].state = 0;
        // Only the quit popup is closed on start. The no-battle popup was set by Prepare() just
        // before and must be left alone.
        s.elements[kQuitPopup].shown = false;
        s.elements[kQuitPopup].state = 0;
        // Ships may have changed since the screen was last shown, so the first drawing builds the
        // list anew.
        st.listDirty = true;
        return 1;
    case ScreenEventClick:
        return StrategyClick(x, y);
    case ScreenEventBeforeDraw:
        Idle();
        StrategyBeforeDraw();
        return 1;
    case ScreenEventAfterDraw:
        StrategyAfterDraw();
        StrategyHoverRows();
        return 1;
    default:
        return 1;
    }
}

int32_t StrategyButton(int32_t, int32_t, int32_t element, int32_t event)
{
    if (event != ScreenEventClick)
        return event == ScreenEventBeforeElement ? 1 : 0;
    Screen& s = StrategyRecord();
    // While the no-battle popup is up, its own OK is the only button of this handler that works.
    if (NoBattlePopupUp() && element != kNoBattleOk) {
        PlayRazzSound();
        return 0;
    }
    switch (element) {
    case kFilter:
        st.listDirty = true;
        // A new filter makes a different list, so the view goes back to its beginning; a new sort
        // order keeps the position.
        TopRow() = 0;
        return 1;
    case kSort:
        st.listDirty = true;
        return 1;
    case kStratSave:
        PlayMenuSelectSound();
        Flash(s, element, 3, 3);
        RunSaveGameDialog();
        return 0;
    case kStratX:
        PlayMenuSelectSound();
        s.elements[element].state = 1;
        s.elements[kQuitPopup].shown = true;
        // X does not close the screen but asks first. State 1 on the popup is what the conditions
        // of the Yes and No buttons wait for.
        s.elements[kQuitPopup].state = 1;
        RedrawFrames(s, 5);
        s.elements[element].state = 0;
        RedrawFrames(s, 3);
        return 0;
    case kStratOk:
        PlayMenuSelectSound();
        // Left pressed when the screen closes, because ShowCampaignScreen() reads this state as
        // the sign that the turn was accepted.
        s.elements[element].state = 1;
        RedrawFrames(s, 5);
        return ScreenClose;
    case kYes:
        PlayMenuSelectSound();
        Flash(s, element, 5, 3);
        // Quitting must not look like OK, so the state that ShowCampaignScreen() reads is cleared.
        s.elements[kStratOk].state = 0;
        return ScreenClose;
    case kNo:
        PlayMenuSelectSound();
        Flash(s, element, 5, 3);
        s.elements[kQuitPopup].shown = false;
        s.elements[kQuitPopup].state = 0;
        return 0;
    case kNoBattleOk:
        PlayMenuSelectSound();
        Flash(s, element, 5, 3);
        // Hidden again before closing, so the popup does not linger in the record if the screen is
        // drawn another way.
        s.elements[kNoBattlePopup].shown = false;
        s.elements[kNoBattlePopup].state = 0;
        return ScreenClose;
    default:
        return 0;
    }
}

// Like BuildSetup(), this works on a local record and must not call StrategyRecord() or helpers
// that use it, such as TopRow().
Screen BuildStrategy()
{
    Screen s;
    snprintf(s.folder, sizeof s.folder, "%s", "Campaign\\Strategy\\");
    s.handler = StrategyHandler;
    Element(s, kStratBase, "Strat BG", ElementPicture, "Strat_Base.bmp", { { 0, 0, 640, 480 } }, { { 0, 0 } });
    s.elements[kStratBase].shown = false;
    // Begins with no row marked.
    s.elements[kStratBase].handlerData[1] = -1;
    Element(s, kStratX, "X", ElementButton, "Strat_GoldButts.bmp", { { 74, 1, 104, 31 }, { 74, 32, 104, 62 } },
        { { 531, 423 } }, 0, StrategyButton);
    Element(s, kStratOk, "OK", ElementButton, "Strat_GoldButts.bmp", { { 105, 1, 135, 31 }, { 105, 32, 135, 62 } },
        { { 572, 423 } }, 0, StrategyButton);
    Element(s, kStratSave, "Save", ElementButton, "Strat_GoldButts.bmp", { { 43, 1, 73, 31 }, { 43, 32, 73, 62 } },
        { { 490, 423 } }, 0, StrategyButton);
    Element(s, kFilter, "camp strategy filter buttons", ElementSelector, "Strat_ShipButt.bmp",
        { { 0, 21, 160, 41 }, { 0, 21, 160, 41 }, { 0, 21, 160, 41 } }, { { 238, 11 }, { 238, 33 }, { 238, 55 } }, 0,
        StrategyButton);
    // Six column headings whose states 0 to 5 are handed to CompareFleetRows() as the sort key, so
    // the order here and the cases there must agree.
    Element(s, kSort, "camp strategy sort buttons", ElementSelector, "Strat_OtherButts.bmp",
        { { 1, 22, 59, 42 }, { 61, 22, 161, 42 }, { 163, 22, 237, 42 }, { 239, 22, 364, 42 }, { 365, 22, 443, 42 },
            { 445, 22, 570, 42 } },
        { { 34, 87 }, { 94, 87 }, { 196, 87 }, { 272, 87 }, { 399, 87 }, { 478, 87 } }, 0, StrategyButton);
    Element(s, kMeter, "camp strategy graph surface", ElementPicture, "Strat_Meter.bmp",
        { { 0, 0, 73, 15 }, { 0, 14, 73, 29 }, { 0, 28, 73, 43 }, { 0, 42, 73, 57 } }, { { 0, 0 } });
    s.elements[kMeter].shown = false;
    Element(s, kScrollDown, "camp strategy scroll down", ElementButton, "Strat_GoldButts.bmp",
        { { 22, 21, 42, 39 }, { 22, 60, 42, 78 } }, { { 10, 253 } }, 0, ScrollButton);
    Element(s, kScrollUp, "camp strategy scroll UP", ElementButton, "Strat_GoldButts.bmp",
        { { 1, 21, 21, 39 }, { 1, 60, 21, 78 } }, { { 10, 232 } }, 0, ScrollButton);
    Element(s, kPageDown, "camp strategy page down", ElementButton, "Strat_GoldButts.bmp",
        { { 22, 1, 42, 20 }, { 22, 40, 42, 59 } }, { { 10, 271 } }, 0, ScrollButton);
    Element(s, kPageUp, "camp strategy page UP", ElementButton, "Strat_GoldButts.bmp",
        { { 1, 1, 21, 20 }, { 1, 40, 21, 59 } }, { { 10, 213 } }, 0, ScrollButton);
    // Scroll() plays either the select sound or the razz, and a click sound from the element would
    // come on top of it.
    for (int e : { kScrollDown, kScrollUp, kPageDown, kPageUp })
        s.elements[e].clickSound = false;
    // Images 0 and 1 are the plain and the marked row. Image 3 is the status cell, 74 pixels wide,
    // which drawn at x 196 ends at 270.
    Element(s, kShipRow, "camp strategy ship button", ElementPicture, "Strat_ShipButt.bmp",
        { { 0, 0, 236, 20 }, { 0, 21, 236, 41 }, { 0, 42, 236, 62 }, { 162, 42, 236, 62 } }, { { 0, 0 } });
    s.elements[kShipRow].shown = false;
    Element(s, kFriendlyFlag, "friendly flag", ElementButton, "Strat_Flags.bmp",
        { { 0, 0, 51, 38 }, { 50, 0, 101, 38 }, { 100, 0, 151, 38 }, { 150, 0, 201, 38 } }, { { 55, 19 } });
    Element(s, kEnemyFlag, "enemy flag", ElementButton, "Strat_Flags.bmp",
        { { 0, 0, 51, 38 }, { 50, 0, 101, 38 }, { 100, 0, 151, 38 }, { 150, 0, 201, 38 } }, { { 121, 19 } });
    // The flags show the navies; a click changes nothing.
    for (int e : { kFriendlyFlag, kEnemyFlag }) {
        s.elements[e].clickSound = false;
        s.elements[e].handler
            = [](int32_t, int32_t, int32_t, int32_t event) -> int32_t { return event == ScreenEventClick ? 0 : 1; };
    }
    // The two images are the same, since the state is not there to change the look: state 1 brings
    // up the Yes and No buttons through their conditions.
    Element(s, kQuitPopup, "save game? popup", ElementPicture, "Strat_Popup.bmp",
        { { 0, 0, 264, 143 }, { 0, 0, 264, 143 } }, { { 198, 163 } });
    s.elements[kQuitPopup].shown = false;
    Element(s, kYes, "really quit? YES button", ElementButton, "Strat_YesNoOK.bmp",
        { { 1, 1, 62, 32 }, { 1, 32, 62, 62 } }, { { 378, 194 } }, 0, StrategyButton);
    When(s, kYes, kQuitPopup, 1);
    Element(s, kNo, "really quit? NO button", ElementButton, "Strat_YesNoOK.bmp",
        { { 1, 1, 62, 32 }, { 1, 32, 62, 62 } }, { { 378, 242 } }, 0, StrategyButton);
    When(s, kNo, kQuitPopup, 1);
    Element(s, kNoBattlePopup, "no battle popup", ElementPicture, "Strat_Popup.bmp",
        { { 0, 0, 264, 143 }, { 0, 0, 264, 143 } }, { { 198, 163 } });
    s.elements[kNoBattlePopup].shown = false;
    Element(s, kNoBattleOk, "no battle OK button", ElementButton, "Strat_YesNoOK.bmp",
        { { 1, 1, 62, 32 }, { 1, 32, 62, 62 } }, { { 300, 246 } }, 0, StrategyButton);
    When(s, kNoBattleOk, kNoBattlePopup, 1);
    Element(s, kPenaltyBox, "penalty box", ElementButton, "Strat_Penalty.bmp", { { 0, 0, 135, 42 } }, { { 469, 302 } });
    s.elements[kPenaltyBox].shown = false;
    s.elements[kPenaltyBox].clickSound = false;
    return s;
}

// Created on first use and then shared by the handlers, so filter, sort key and list position
// carry over between turns.
Screen& StrategyRecord()
{
    static Screen screen = BuildStrategy();
    return screen;
}

// ---------------------------------------------------------------- high scores

Screen& HighRecord();

// Draws the panel about the campaign just ended, beside the table; used only when the popup
// element is shown, which is mode 5.
void HighScoreSummary()
{
    const CampaignState& cs = Campaign();
    const Screen& s = HighRecord();
    const int player = std::clamp(cs.navies[0], 0, 3), enemy = std::clamp(cs.navies[1], 0, 3);
    Blit(s.elements[kHighFlags], player, 446, 52);
    Blit(s.elements[kHighFlags], enemy, 480, 52);
    Blit(s.elements[kHighDiff], std::clamp(cs.difficulty, 0, 3), 514, 50);
    Blit(s.elements[kHighGraphs], CampaignLengthClass(cs.nationIndex, cs.campaignLength), 547, 50);
    char text[80];
    Text(Black(), kShortNavy[player], 343, 49, 444, 64);
    snprintf(text, sizeof text, "%d", cs.victoryPoints);
    Text(Black(), text, 343, 64, 444, 79);
    // The sign of the score decides the winner: above zero the player's navy, below zero the
    // enemy, and exactly zero is a draw.
    if (cs.victoryPoints == 0)
        snprintf(text, sizeof text, "%s", "Draw");
    else
        snprintf(text, sizeof text, "%s - %s", "Victory", kFullNavy[cs.victoryPoints > 0 ? player : enemy]);
    Text(ArielAlph12ptBlue_2, text, 343, 96, 594, 111);
    Text(Black(), "Total Victory Points", 343, 124, 594, 139);
    snprintf(text, sizeof text, "%d", cs.victoryPoints);
    Text(ArielAlph12ptBlue_2, text, 343, 138, 594, 153);
    Text(Black(), "Battles Fought", 343, 160, 594, 175);
    int battles = 0;
    // Counts the schedule entries that hold a battle, leaving out those marked kNoBattle.
    for (const ScheduleEntry& e : cs.schedule)
        battles += e.battleType != kNoBattle ? 1 : 0;
    snprintf(text, sizeof text, "%d", battles);
    Text(ArielAlph12ptBlue_2, text, 343, 174, 594, 189);
    Text(Black(), "Enemy Ships Sunk", 350, 223, 474, 238);
    Text(Black(), "Friendly Ships Sunk", 350, 241, 474, 256);
    static const char* const kHeads[4] = { "BB/BC", "CA", "CL", "DD" };
    static const int kHeadX[4][2] = { { 475, 515 }, { 517, 537 }, { 542, 562 }, { 568, 588 } };
    static const int kColX[4][2] = { { 484, 504 }, { 517, 537 }, { 542, 562 }, { 568, 588 } };
    for (int c = 0; c < 4; ++c)
        Text(Black(), kHeads[c], kHeadX[c][0], 204, kHeadX[c][1], 219);
    for (int side = 0; side < 2; ++side) {
        int sunk[4] = {};
        // Side 0 is the upper line, enemy ships sunk, and side 1 the lower one with the player's
        // losses.
        const MasterShipTable& t = masterShipList[side == 0 ? enemy : player];
        for (int i = 0; i < t.count; ++i) {
            const int slot = QuotaSlot(t.ships[i].type);
            const int column = slot == 0 ? 0 : slot >= 2 && slot <= 4 ? slot - 1 : -1;
            if (column >= 0 && t.ships[i].status == kSunk)
                sunk[column] += 1;
        }
        for (int c = 0; c < 4; ++c) {
            snprintf(text, sizeof text, "%d", sunk[c]);
            Text(Black(), text, kColX[c][0], side == 0 ? 223 : 241, kColX[c][1], side == 0 ? 238 : 256);
        }
    }
}

// Draws one block for each record that holds a result, 31 pixels apart. Empty records leave a gap
// and do not move the others up.
void HighScoreTableDraw()
{
    const Screen& s = HighRecord();
    Text(Black(), "Campaign High Scores", 96, 7, 243, 24);
    for (int i = 0; i < kHighScoreRecords; ++i) {
        const HighScoreRecord& r = st.table.records[i];
        if (!r.holdsResult)
            continue;
        const int bx = 43, by = 38 + 31 * i;
        char text[40];
        // The name being typed shows a cursor for 20 counts and hides it for the next 20. An
        // editIndex of -1 matches no record, so nothing blinks while no name is being entered.
        const bool cursor = i == st.table.editIndex && (st.highCounter / 20) % 2 == 0;
        snprintf(text, sizeof text, "%s%s", r.name, cursor ? "l" : "");
        Text(Black(), text, bx + 3, by + 3, bx + 115, by + 18);
        snprintf(text, sizeof text, "%d", r.victoryPoints);
        Text(Black(), text, bx + 3, by + 17, bx + 115, by + 32);
        Blit(s.elements[kHighFlags], r.playerNavy, bx + 118, by + 5);
        Blit(s.elements[kHighFlags], r.opposingNavy, bx + 152, by + 5);
        Blit(s.elements[kHighDiff], r.difficulty, bx + 186, by + 3);
        Blit(s.elements[kHighGraphs], r.lengthClass, bx + 219, by + 3);
    }
}

int32_t HighScoreHandler(int32_t x, int32_t y, int32_t element, int32_t event)
{
    Screen& s = HighRecord();
    // Counted on each event that arrives, whatever its kind; the blink in HighScoreTableDraw()
    // depends on it.
    ++st.highCounter;
    switch (event) {
    case ScreenEventStart:
        // Cleared before the table is read, so a mere look at the scores leaves no name open for
        // typing.
        st.table.editIndex = -1;
        ReadHighScores(st.table);
        // The popup is shown only in mode 5, so a result is entered at the end of a campaign and
        // not when the table is opened from set-up.
        if (s.elements[kHighPopup].shown)
            InsertHighScore(st.table, CampaignResult());
        return 1;
    case ScreenEventTyped: {
        const char* typed = ScreenTypedText();
        // Typing counts only while a record is open for its name; the range test guards the array
        // index below.
        if (typed[0] && st.table.editIndex >= 0 && st.table.editIndex < kHighScoreRecords) {
            // Enter and other control keys are not part of a name.
            char kept[kTypedTextSize + 1] = {};
            int n = 0;
            for (const char* c = typed; *c; ++c) {
                // Code 8, backspace, is kept because AppendTypedText() is handed it along with the
                // letters. The cast matters where char is signed: accented letters would be
                // negative and fail the test.
                if (*c == 8 || static_cast<unsigned char>(*c) >= 32)
                    kept[n++] = *c;
            }
            AppendTypedText(st.table.records[st.table.editIndex].name, kept, kHighScoreNameLength);
        }
        return 1;
    }
    case ScreenEventEnd:
        // The table is written back when the screen ends, which is what saves a name typed
        // meanwhile.
        WriteHighScores(st.table);
        st.table.editIndex = -1;
        return 1;
    case ScreenEventBeforeDraw:
        Idle();
        return 1;
    case ScreenEventAfterDraw:
        if (s.elements[kHighPopup].shown)
            HighScoreSummary();
        HighScoreTableDraw();
        return 1;
    default:
        return 1;
    }
}

// Shows OK pressed for five frames and then releases it, as nothing reads this button's state
// after closing.
int32_t HighScoreOk(int32_t, int32_t, int32_t element, int32_t event)
{
    if (event != ScreenEventClick)
        return event == ScreenEventBeforeElement ? 1 : 0;
    Screen& s = HighRecord();
    PlayMenuSelectSound();
    s.elements[element].state = 1;
    RedrawFrames(s, 5);
    s.elements[element].state = 0;
    return ScreenClose;
}

Screen BuildHighScores()
{
    Screen s;
    snprintf(s.folder, sizeof s.folder, "%s", "Campaign\\HighScore\\");
    s.handler = HighScoreHandler;
    // Asks for text input, which the typed event above needs for entering a name.
    s.textInput = true;
    Element(s, kHighBase, "High BG", ElementPicture, "High_Base.bmp", { { 0, 0, 640, 480 } }, { { 0, 0 } });
    Element(s, kHighOk, "OK", ElementButton, "High_Buttons.bmp", { { 1, 1, 31, 31 }, { 1, 32, 31, 62 } },
        { { 561, 411 } }, 0, HighScoreOk);
    Element(
        s, kHighPopup, "End Campaign Popup", ElementPicture, "High_Popup.bmp", { { 0, 0, 264, 236 } }, { { 336, 35 } });
    Element(s, kHighFlags, "high flags", ElementPicture, "High_Flags.bmp",
        { { 1, 1, 31, 24 }, { 32, 1, 62, 24 }, { 63, 1, 93, 24 }, { 94, 1, 124, 24 } }, { { 0, 0 } });
    Element(s, kHighDiff, "high difficulty", ElementPicture, "High_Diff.bmp",
        { { 1, 1, 30, 29 }, { 31, 1, 60, 29 }, { 61, 1, 90, 29 }, { 91, 1, 120, 29 } }, { { 0, 0 } });
    Element(s, kHighGraphs, "high graphs", ElementPicture, "High_Graphs.bmp",
        { { 1, 1, 35, 29 }, { 36, 1, 70, 29 }, { 71, 1, 105, 29 }, { 106, 1, 140, 29 } }, { { 0, 0 } });
    // These three are sheets of small images that Blit() picks from by navy, difficulty and length
    // class; they are never shown as elements.
    for (int e : { kHighFlags, kHighDiff, kHighGraphs })
        s.elements[e].shown = false;
    return s;
}

Screen& HighRecord()
{
    static Screen screen = BuildHighScores();
    return screen;
}

// Sets a screen up for its mode before it starts. Mode 2 is the plain strategy screen, 3 adds the
// no-battle popup and 7 adds a penalty line to it; mode 4 is the score table and 5 adds the
// summary of the ended campaign.
void Prepare(int mode)
{
    st.mode = mode;
    switch (mode) {
    case 2:
    case 3:
    case 7: {
        Screen& s = StrategyRecord();
        const bool popup = mode != 2;
        s.elements[kNoBattlePopup].shown = popup;
        // The popup's OK button is conditional on state 1, so shown and state have to change
        // together.
        s.elements[kNoBattlePopup].state = popup ? 1 : 0;
        st.popupPenalty = mode == 7 ? QuotaPenalty(Campaign().quotaMisses) : 0;
        break;
    }
    case 4:
    case 5:
        HighRecord().elements[kHighPopup].shown = mode == 5;
        st.highCounter = 0;
        break;
    default:
        break;
    }
}

// Gives null for modes without a screen, such as 0 and 6. Both callers rely on that to turn away a
// bad mode before using it.
Screen* ScreenFor(int mode)
{
    switch (mode) {
    case 1:
        return &SetupRecord();
    case 2:
    case 3:
    case 7:
        return &StrategyRecord();
    case 4:
    case 5:
        return &HighRecord();
    default:
        return nullptr;
    }
}

} // namespace

Screen& CampaignSetupScreen()
{
    return SetupRecord();
}
Screen& CampaignStrategyScreen()
{
    return StrategyRecord();
}
Screen& CampaignHighScoreScreen()
{
    return HighRecord();
}

// Asking for the records builds them if they do not exist yet, so this may be the first use of all
// three.
void RegisterCampaignScreens()
{
    RegisterScreenTable(&SetupRecord(), "campaign set-up");
    RegisterScreenTable(&StrategyRecord(), "campaign strategy");
    RegisterScreenTable(&HighRecord(), "campaign high scores");
}

// Orders two ships given by their index in the player's master list, which must be valid. A
// negative result puts a first. Crew quality and night training are compared in reverse so the
// best come first, while fatigue puts the least tired first.
int CompareFleetRows(int a, int b, int key)
{
    const MasterShipTable& own = masterShipList[Campaign().navies[0]];
    const MasterShip& x = own.ships[a];
    const MasterShip& y = own.ships[b];
    switch (key) {
    case 0:
        return x.type - y.type;
    case 1:
        return strncasecmp(x.name, y.name, sizeof x.name);
    case 2:
        return x.status - y.status;
    case 3:
        return y.crewQuality - x.crewQuality;
    case 4:
        return x.crewFatigue - y.crewFatigue;
    default:
        return y.nightTraining - x.nightTraining;
    }
}

namespace {
void QuickSort(int32_t* rows, int count, int key)
{
    if (count < 2)
        return;
    int pivot = 0;
    // Rows below the pivot end up to its left. With values 3, 5, 1 the pivot is 3; 5 stays, then 1
    // goes to the front, 3 moves to the second place and 5 to the third, giving 1, 3, 5.
    for (int i = 1; i < count; ++i) {
        if (CompareFleetRows(rows[i], rows[pivot], key) < 0) {
            // The row goes into the pivot's place and the pivot one place right.
            int32_t row = rows[i];
            rows[i] = rows[pivot + 1];
            rows[pivot + 1] = rows[pivot];
            rows[pivot] = row;
            ++pivot;
        }
    }
    // The pivot is in its final place and belongs to neither half, so both calls are shorter than
    // this one and the recursion ends.
    QuickSort(rows, pivot, key);
    QuickSort(rows + pivot + 1, count - pivot - 1, key);
}
} // namespace

// Sorts only the first count entries of fleetOrder, which RebuildList() has just filled; what lies
// behind them is left as it was. The count is held to the vector's size.
void SortFleetList(int count, int key)
{
    std::vector<int32_t>& order = Campaign().fleetOrder;
    count = std::min(count, static_cast<int>(order.size()));
    QuickSort(order.data(), count, key);
}

// Replaces the earlier hook. An empty function switches it off, since Idle() tests it before
// calling.
void SetCampaignScreenIdleHook(std::function<void(int mode)> hook)
{
    idleHook = std::move(hook);
}

// Runs one screen to its end. The result is 1 only when set-up or the plain strategy screen was
// closed with OK; the other modes and an unknown one give 0.
int ShowCampaignScreen(int mode)
{
    Screen* screen = ScreenFor(mode);
    if (!screen)
        return 0;
    // Help context for each mode. ScreenFor() has already turned away modes it does not know, so
    // the index stays within the eight entries.
    static const int kHelp[8] = { 0, 6, 7, 7, 4, 4, 0, 7 };
    FrontHost().HelpContext() = kHelp[mode];
    if (mode <= 5)
        WrapperState().frontEndActive = 1;
    // The set-up screen opens the high scores over itself.
    const int outerMode = st.mode;
    // Must come before RunModal, because the start events read the popup settings made here.
    Prepare(mode);
    ResetTextInput(*screen);
    Screen::RunModal(*screen);
    st.mode = outerMode;
    // Read after closing: the OK button leaves its state at 1, and the start event of the next
    // showing clears it.
    if (mode == 1)
        return SetupRecord().elements[kSetupOk].state == 1 ? 1 : 0;
    if (mode == 2)
        return StrategyRecord().elements[kStratOk].state == 1 ? 1 : 0;
    return 0;
}

// Draws a single frame without the modal loop. It therefore loads the bitmaps and sends the start
// event itself, with -1 for the position and element as there is no cursor. Unlike
// ShowCampaignScreen() it leaves st.mode at the new mode.
void DrawCampaignScreenForTest(int mode)
{
    Screen* screen = ScreenFor(mode);
    if (!screen)
        return;
    Prepare(mode);
    Screen::LoadSurfaces(*screen);
    if (screen->handler)
        screen->handler(-1, -1, -1, ScreenEventStart);
    Screen::Draw(*screen, -1, -1);
}
