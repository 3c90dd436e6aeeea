// The preference pages: a base screen with five tabs, the Game, Camera,
// auto camera events, Realism, Audio and Battle Generator pages, their
// element records and handlers, and the frame-by-frame run from the front
// end and from a battle.

#include "frontend/PreferencePages.h"

#include "engine/BitMapFont.h"
#include "engine/Sounds.h"
#include "engine/TextDraw.h"
#include "engine/UiHost.h"
#include "frontend/FrontEnd.h"
#include "frontend/Options.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

namespace options {

namespace {

// The six pages whose states go through the options file, since CurrentOptionsLayout walks this
// array. Handlers address elements by fixed index, so the index given to each Define call in the
// builders is part of the contract.
Screen screens[kOptionScreens];
// Kept outside the array, so it takes no part in the options layout and has to be released and
// registered on its own.
Screen generatorPage;

// The mode passed to RunPreferenceScreens, held for the length of that call and -1 between calls.
// RealismLocked reads it, so a mode 1 frame locks the Realism page without passing the mode
// through the handlers.
int32_t preferenceMode = -1;
// The page that runs in the next frame. Handlers switch pages by assigning it; null, which the
// base screen's OK produces, ends the run.
Screen* currentPage = nullptr;
// Null while the pages are closed. During a frame it holds the page the frame began with, so a
// change of currentPage can be noticed afterwards.
Screen* openPage = nullptr;
// Set by a click on a realism toggle and cleared at the next after-draw event, where the settings
// are sent once.
uint8_t realismChanged = 0;
// Nonzero until the mouse button has been seen up. The three knobs share it, so one press grabs at
// most one of them.
uint8_t knobDragLatch = 1;

// The bit pattern of the float -1.0, kept as an integer because the handler data words are
// integers.
constexpr int32_t kMinusOneFloatBits = static_cast<int32_t>(0xBF800000u);

Screen& Base()
{
    return screens[kBaseScreen];
}

platform::Surface* Back()
{
    // May be null, so the drawing code here tests the result before using it.
    return engine::Ui().backBuffer;
}

void Text(BitMapFont& font, const char* text, int left, int top, int right, int bottom, char alignment)
{
    platform::Surface* back = Back();
    if (back && font.IsLoaded())
        DrawTextInBox(*back, font, text, left, top, right, bottom, 1, alignment);
}

// The varying part of an element record, written as a braced list in the builders. Neither list
// may have more entries than ScreenElement::kMaxStates, because Define copies them without a bound
// check.
struct ElementSpec {
    const char* name;
    int kind;
    int states;
    int initial;
    bool sound;
    const char* bitmap;
    std::initializer_list<Rect> rects;
    std::initializer_list<Point> points;
    ScreenHandler handler;
};

// Fills one element from its description after resetting the whole record. Condition and Words
// therefore have to come after Define for the same index, or their values are lost.
void Define(Screen& s, int index, const ElementSpec& spec)
{
    ScreenElement& e = s.elements[index];
    e = ScreenElement {};
    std::snprintf(e.name, sizeof e.name, "%s", spec.name);
    e.kind = spec.kind;
    e.shown = true;
    e.state = spec.initial;
    e.stateCount = spec.states;
    e.clickSound = spec.sound;
    std::snprintf(e.bitmap, sizeof e.bitmap, "%s", spec.bitmap);
    // One rectangle or position given stands for every state.
    int i = 0;
    // Remembers the last rectangle given, to repeat it for the states without one. The tab strip
    // gives one rectangle for five states, so rects 0 to 4 are all { 0, 25, 120, 50 }.
    Rect lastRect;
    for (const Rect& r : spec.rects)
        e.rects[i++] = lastRect = r;
    for (; i < spec.states; ++i)
        e.rects[i] = lastRect;
    // The -1 in left marks the unused slots. CurrentOptionsLayout counts a selector's states up to
    // the first such slot, so this fill decides which states a file may hold.
    for (; i < ScreenElement::kMaxStates; ++i)
        e.rects[i] = Rect { -1, -1, -1, -1 };
    i = 0;
    // Positions repeat in the same way, but the slots past the last state keep their reset value
    // instead of -1.
    Point lastPoint;
    for (const Point& p : spec.points)
        e.points[i++] = lastPoint = p;
    for (; i < spec.states; ++i)
        e.points[i] = lastPoint;
    // These are defaults for elements without links of their own; on the Audio page Words replaces
    // the first three words afterwards.
    e.handlerData[0] = -1;
    e.handlerData[4] = kMinusOneFloatBits;
    e.handler = spec.handler;
}

// Appends to the element's list without a bound check, so the caller must stay within the size of
// conditions.
void Condition(Screen& s, int index, int element, int value)
{
    ScreenElement& e = s.elements[index];
    e.conditions[e.conditionCount++] = ScreenCondition { element, value, true };
}

// Sets the three words that tie an audio row together. For a slider they are the volume, the drag
// flag and the mute button's index; for a mute button or a knob the first is the slider's index.
// The handlers find their partners by index offsets, so both have to be changed together.
void Words(Screen& s, int index, int w0, int w1, int w2)
{
    s.elements[index].handlerData[0] = w0;
    s.elements[index].handlerData[1] = w1;
    s.elements[index].handlerData[2] = w2;
}

const Rect kOkUp { 105, 1, 135, 31 };
const Rect kOkDown { 105, 32, 135, 62 };
const Rect kCover { 54, 70, 84, 100 };
const Rect kTab { 0, 25, 120, 50 };
// Tabs are 126 pixels apart and 120 wide, which leaves a gap of 6. The captions in
// HandlePreferenceTabs use the same step.
const std::initializer_list<Point> kTabPoints = { { 9, 38 }, { 135, 38 }, { 261, 38 }, { 387, 38 }, { 513, 38 } };

bool RealismLocked()
{
    // The hook is optional, and without it the mode alone decides. The tab strip, the toggles and
    // the presets all ask here, so the mark on the tab agrees with what a click does.
    return preferenceMode == 1 || (Hooks().multiplayerRole && Hooks().multiplayerRole() == 2);
}

// The box of an element's state s: its source rectangle placed at its position.
Rect StateBox(const ScreenElement& e, int s)
{
    // The size comes from the source and the corner from the position. Tab 2 has a source of 120
    // by 25 and stands at (261, 38), so its box is 261, 38, 381, 63.
    const Rect& r = e.rects[s];
    const Point& p = e.points[s];
    return Rect { p.x, p.y, p.x + (r.right - r.left), p.y + (r.bottom - r.top) };
}

bool Inside(int x, int y, const Rect& box)
{
    // All four edges count as inside, unlike in IsPointInsideRect.
    return x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
}

int HelpContextOf(const Screen* page)
{
    // The camera page and its event page share one number. The base screen has no test of its own
    // and falls through to 16.
    if (page == &screens[kGamePage])
        return 15;
    if (page == &screens[kCameraPage] || page == &screens[kAutoCameraPage])
        return 14;
    if (page == &screens[kRealismPage])
        return 17;
    if (page == &screens[kAudioPage])
        return 12;
    if (page == &generatorPage)
        return 13;
    return 16;
}

// The tab strip of a screen; the Game page's forwarder hands the base screen, whose strip has the same boxes.
ScreenElement& TabStripOf(Screen& screen)
{
    // The strip is found by name because its index differs by page: 3 on the base screen, 0 on the
    // event page, 12 on the Game page. TabStrip must keep using the same name.
    for (int i = screen.ElementCount() - 1; i >= 0; --i) {
        if (std::strcmp(screen.elements[i].name, "O tabs") == 0)
            return screen.elements[i];
    }
    // For a screen without a strip, the base screen's own stands in, so the caller gets a valid
    // reference either way.
    return Base().elements[3];
}

// Serves the strips of all pages. The base strip's state is the one that counts: a click changes
// it here, and the other strips copy it before they are drawn, so they agree on the selected tab
// whichever page is open.
int32_t HandlePreferenceTabs(Screen& screen, int32_t x, int32_t y, int32_t, int32_t event)
{
    ScreenElement& strip = TabStripOf(screen);
    switch (event) {
    case ScreenEventBeforeDraw:
        strip.state = Base().elements[3].state;
        return ScreenGoOn;
    case ScreenEventAfterElement: {
        static const char* const captions[5] = { "Game", "Camera", "Realism", "Audio", "Battle Generator" };
        // The captions are drawn after the strip's bitmap, which would otherwise cover them. Each
        // starts 3 pixels right of its tab: for t = 2 the box begins at 12 + 252 = 264, and the
        // tab at 261.
        for (int t = 0; t < 5; ++t)
            Text(NewBlack12pt_2, captions[t], 12 + 126 * t, 43, 124 + 126 * t, 58, '%');
        // The lock mark lies in the same bitmap as the OK button, so the base button's surface is
        // borrowed for it. Source and destination are both 23 by 21, so nothing is scaled, and the
        // destination lies within the Realism tab.
        const ScreenElement& ok = Base().elements[1];
        platform::Surface* back = Back();
        if (RealismLocked() && back && ok.surface) {
            const Rect source { 31, 79, 54, 100 };
            const Rect destination { 355, 39, 378, 60 };
            back->Blt(&destination, *ok.surface, &source, 0);
        }
        return ScreenGoOn;
    }
    case ScreenEventClick: {
        // The event page is left through its own OK button, which leads back to the Camera page;
        // its strip shows the tabs but takes no clicks.
        if (currentPage == &screens[kAutoCameraPage])
            return ScreenRefuse;
        for (int t = 0; t < 5; ++t) {
            if (!Inside(x, y, StateBox(strip, t)))
                continue;
            // The order has to match the captions and kTabPoints, since t indexes all three.
            static Screen* const pages[5] = { &screens[kGamePage], &screens[kCameraPage], &screens[kRealismPage],
                &screens[kAudioPage], &generatorPage };
            // Without a generated battle the fifth tab answers with a sound and the current page
            // stays.
            if (t == 4 && !Wrapper().generatedBattle) {
                PlayRazzSound();
                return ScreenRefuse;
            }
            // The new page does not run inside this click. RunPreferenceScreens sees the changed
            // pointer after the frame, sets the page's button latch and runs it on its next call.
            Base().elements[3].state = t;
            currentPage = pages[t];
            FrontHost().HelpContext() = HelpContextOf(currentPage);
            return ScreenGoOn;
        }
        // The click lay in the strip's area but in no tab's box, for example in a gap between two
        // tabs.
        return ScreenRefuse;
    }
    default:
        return ScreenGoOn;
    }
}

// A screen handler is not told which page it serves, so each page gets a small function that adds
// its screen to the call.
#define TAB_FORWARDER(Name, screenExpression)                                                                          \
    int32_t Name(int32_t x, int32_t y, int32_t element, int32_t event)                                                 \
    {                                                                                                                  \
        return HandlePreferenceTabs(screenExpression, x, y, element, event);                                           \
    }
TAB_FORWARDER(TabsOfBase, Base())
// The Game page's strip reads the base screen's, so it keeps the Game tab's state.
TAB_FORWARDER(TabsOfGamePage, Base())
TAB_FORWARDER(TabsOfCameraPage, screens[kCameraPage])
TAB_FORWARDER(TabsOfAutoCameraPage, screens[kAutoCameraPage])
TAB_FORWARDER(TabsOfRealismPage, screens[kRealismPage])
TAB_FORWARDER(TabsOfAudioPage, screens[kAudioPage])
TAB_FORWARDER(TabsOfGeneratorPage, generatorPage)
#undef TAB_FORWARDER

int32_t PageOk(Screen& page, int okElement, int32_t event)
{
    // Shared by the OK buttons. A click goes to the page's parent: from the event page to the
    // Camera page, from the others to the base screen. The base screen has no parent, so its OK
    // leaves currentPage null, which RunPreferenceScreens takes as the end of the run.
    if (event != ScreenEventClick)
        return ScreenGoOn;
    currentPage = page.parent;
    ScreenElement& ok = page.elements[okElement];
    // The button is drawn pressed and then released, so the press is visible before the page goes
    // away. State 0 also has to be restored because the element's state outlives the page.
    ok.state = 1;
    PlayMenuSelectSound();
    Screen::Redraw(page, 5);
    ok.state = 0;
    Screen::Redraw(page, 5);
    return ScreenClose;
}

int32_t OnPreferencesOk(int32_t, int32_t, int32_t, int32_t event)
{
    return PageOk(Base(), 1, event);
}
int32_t OnGamePageOk(int32_t, int32_t, int32_t, int32_t event)
{
    return PageOk(screens[kGamePage], 10, event);
}
int32_t OnCameraPageOk(int32_t, int32_t, int32_t, int32_t event)
{
    return PageOk(screens[kCameraPage], 8, event);
}
int32_t OnAutoCameraPageOk(int32_t, int32_t, int32_t, int32_t event)
{
    return PageOk(screens[kAutoCameraPage], 18, event);
}
int32_t OnRealismPageOk(int32_t, int32_t, int32_t, int32_t event)
{
    // PageOk runs first, so the button has been drawn and the page switched by the time the
    // settings go out. Toggles and presets send their own changes too; this one covers leaving the
    // page.
    const int32_t result = PageOk(screens[kRealismPage], 11, event);
    if (event == ScreenEventClick)
        SendRealismSettings();
    return result;
}
int32_t OnAudioPageOk(int32_t, int32_t, int32_t, int32_t event)
{
    return PageOk(screens[kAudioPage], 4, event);
}
int32_t OnBattleGeneratorPageOk(int32_t, int32_t, int32_t, int32_t event)
{
    return PageOk(generatorPage, 1, event);
}

int32_t FilterTabCover(int32_t, int32_t, int32_t, int32_t event)
{
    // The cover has the position of the fifth tab. It is refused under the same condition that
    // lets HandlePreferenceTabs accept a click there, so the look and the behaviour of that tab
    // agree.
    if (event == ScreenEventBeforeElement && Wrapper().generatedBattle)
        return ScreenRefuse;
    return ScreenGoOn;
}

int32_t OnAutoCameraEventsButton(int32_t, int32_t, int32_t element, int32_t event)
{
    if (event != ScreenEventClick)
        return ScreenGoOn;
    // Opens the event page from the Camera page. The pressed state is drawn at once and reset
    // after the switch, so the button is up again when the user comes back.
    Screen& camera = screens[kCameraPage];
    camera.elements[element].state = 1;
    PlayMenuSelectSound();
    Screen::Redraw(camera, 5);
    currentPage = &screens[kAutoCameraPage];
    camera.elements[element].state = 0;
    return ScreenRefuse;
}

int32_t HandlePreferenceBaseScreen(int32_t, int32_t, int32_t, int32_t event)
{
    // A press may have left the button's state at 1, for instance through a stored file, so it is
    // reset when the screen starts. The page handlers do the same for their own OK buttons.
    if (event == ScreenEventStart)
        Base().elements[1].state = 0;
    else if (event == ScreenEventAfterDraw)
        Text(NewBlack12pt_2, "Preference Settings", 241, 12, 399, 27, '%');
    return ScreenGoOn;
}

// The two captions of a toggle: off belongs to state 0 and on to state 1.
// DrawPreferenceToggleLabels receives them in this order.
struct LabelPair {
    const char* off;
    const char* on;
};

// In the order of elements 1 to 7 of the Game page; HandleGamePage pairs them by index.
const LabelPair kGameLabels[7] = {
    { "Ocean Texture OFF", "Ocean Texture ON" },
    { "Sky Texture OFF", "Sky Texture ON" },
    { "Smokestacks OFF", "Smokestacks ON" },
    { "Sea Swells OFF", "Sea Swells ON" },
    { "Rolling Ships OFF", "Rolling Ships ON" },
    { "Messages OFF", "Messages ON" },
    { "Auto Save OFF", "Auto Save ON" },
};

// In the order of elements 1 to 6 of the Camera page. The null pair belongs to the camera
// transitions, which have three states and are labelled separately in HandleCameraPage.
const LabelPair kCameraLabels[6] = {
    { "Automatic ID Tags OFF", "Automatic ID Tags ON" },
    { "Reset Gamespeed OFF", "Reset Gamespeed ON" },
    { "Navigation Plot Camera OFF", "Navigation Plot Camera ON" },
    { "Torpedo Plot Camera OFF", "Torpedo Plot Camera ON" },
    { nullptr, nullptr },
    { "Forced Autocamera OFF", "Forced Autocamera ON" },
};

// Element names and captions are parallel: entry i of both belongs to element 2 + i of the event
// page, so a reordering has to be made in both lists.
const char* const kEventElements[16]
    = { "O_EnemySinking", "O_Autocam_enemyhitbytorp", "O_Autocam_enemyturretexp", "O_Autocam_enemyOnfire",
          "O_Autocam_enemyhitbyshell", "O_Autocam_enemyfires", "O_Autocam_enemyillum", "O_Autocam_shellcam",
          "O_Autocam_playersink", "O_Autocam_playerhitbytorp", "O_Autocam_playerturretexp", "O_Autocam_playeronfire",
          "O_Autocam_playerhitbyshell", "O_Autocam_playerfires", "O_Autocam_playerillum", "O_Autocam_newcontact" };
const char* const kEventLabels[16] = { "Enemy Sinking", "Enemy Hit by Torpedo", "Enemy Turret Explosion",
    "Enemy on Fire", "Enemy Hit by Shell", "Enemy Fires First Time", "Enemy Illuminated", "Shell Camera",
    "Playership Sinking", "Playership Hit by Torpedo", "Playership Turret Explosion", "Playership on Fire",
    "Playership Hit by Shell", "Playership Fires First Time", "Playership Illuminated", "New Contact" };

// Names, labels, defaults and the preset columns share one order, that of elements 1 to 9 on the
// Realism page.
const char* const kRealismElements[9] = { "O_Realism_visibility", "O_Realism_3dcam", "O_Realism_ammunition",
    "O_Realism_enemydamageinfo", "O_Realism_vpinfo", "O_Realism_maneuver", "O_Realism_coursechange",
    "O_Realism_dudtorp", "O_Realism_nationalchar" };
// State 0 is the restricted or realistic choice in each pair, which is why the Advanced preset is
// all zeros.
const LabelPair kRealismLabels[9] = {
    { "Restricted Visibility", "Unlimited Visibility" },
    { "Restricted 3D Camera", "Unrestricted 3D Camera" },
    { "Restricted Ammunition", "Unlimited Ammunition" },
    { "Restricted Enemy Damage Info", "Full Enemy Damage Info" },
    { "Restricted Victory Points Info", "Full Victory Points Info" },
    { "Mistaken Maneuvers Possible", "No Mistaken Maneuvers " },
    { "Limited Pre-contact Course Changes", "Unlimited Course Changes" },
    { "Dud Torpedoes Possible", "No Dud Torpedoes" },
    { "National Characteristics Active", "No National Characteristics " },
};
// Equal to the middle preset row, so a freshly built page shows Intermediate as selected.
const int kRealismDefaults[9] = { 0, 1, 0, 1, 1, 1, 1, 0, 0 };
// The rows belong to preset states 1 to 3: Beginner, Intermediate and Advanced. State 0 is Custom
// and has no row.
const int kRealismPresets[3][9] = {
    { 1, 1, 1, 1, 1, 1, 1, 1, 1 },
    { 0, 1, 0, 1, 1, 1, 1, 0, 0 },
    { 0, 0, 0, 0, 0, 0, 0, 0, 0 },
};

} // namespace

// Draws the captions over a toggle's boxes. A button has one visible caption, that of its state,
// and the font tells off from on. A selector shows both captions side by side, with the chosen one
// in NewBlack12pt_2 and the other in ArielAlph12pt_2.
void DrawPreferenceToggleLabels(const ScreenElement& e, const char* stateZero, const char* stateOne)
{
    const bool option = e.kind == ElementSelector;
    if (e.state == 0) {
        const Rect box = StateBox(e, 0);
        Text(option ? NewBlack12pt_2 : ArielAlph12pt_2, stateZero, box.left, box.top, box.right, box.bottom, '%');
    } else {
        const Rect box = StateBox(e, 1);
        Text(NewBlack12pt_2, stateOne, box.left, box.top, box.right, box.bottom, '%');
    }
    if (option) {
        // The caption of the choice not taken goes into the other box: in state 1 that is box 0
        // with the text for state zero.
        const Rect box = StateBox(e, e.state == 1 ? 0 : 1);
        Text(ArielAlph12pt_2, e.state == 1 ? stateZero : stateOne, box.left, box.top, box.right, box.bottom, '%');
    }
}

bool IsPointInsideRect(int x, int y, int left, int top, int right, int bottom)
{
    // Points on an edge are outside. For a box from 0 to 10, x may run from 1 to 9.
    return x > left && x < right && y > top && y < bottom;
}

namespace {

int32_t HandleGamePage(int32_t, int32_t, int32_t, int32_t event)
{
    Screen& page = screens[kGamePage];
    if (event == ScreenEventStart) {
        page.elements[10].state = 0;
    } else if (event == ScreenEventAfterDraw) {
        // Element 0 is the background, so the label of row i belongs to element 1 + i.
        for (int i = 0; i < 7; ++i)
            DrawPreferenceToggleLabels(page.elements[1 + i], kGameLabels[i].off, kGameLabels[i].on);
        // The interval matters while Auto Save is on. The test matches the condition BuildGamePage
        // puts on elements 8 and 9, so the texts are not drawn without their buttons.
        if (page.elements[7].state == 1) {
            const ScreenElement& interval = page.elements[9];
            for (int i = 0; i < 5; ++i) {
                char text[8];
                // The steps are regular except the last: i = 0 to 3 gives 5, 10, 15 and 20, and i
                // = 4 gives 30. A freshly built page has state 2, so 15 is the highlighted value.
                std::snprintf(text, sizeof text, "%d", i == 4 ? 30 : 5 * (i + 1));
                const Rect box = StateBox(interval, i);
                Text(i == interval.state ? NewBlack12pt_2 : ArielAlph12pt_2, text, box.left, box.top, box.right,
                    box.bottom, '%');
            }
            Text(NewBlack12pt_2, "Auto Save Interval", 41, 312, 221, 327, '%');
        }
    }
    return ScreenGoOn;
}

int32_t HandleCameraPage(int32_t, int32_t, int32_t, int32_t event)
{
    Screen& page = screens[kCameraPage];
    if (event == ScreenEventStart) {
        page.elements[8].state = 0;
    } else if (event == ScreenEventAfterDraw) {
        // The fifth entry is skipped by its null label and drawn below with its own three texts.
        for (int i = 0; i < 6; ++i) {
            if (kCameraLabels[i].off)
                DrawPreferenceToggleLabels(page.elements[1 + i], kCameraLabels[i].off, kCameraLabels[i].on);
        }
        const ScreenElement& transitions = page.elements[5];
        // The states share one position and one size, so the box of state 0 fits them all.
        const Rect box = StateBox(transitions, 0);
        static const char* const texts[3]
            = { "Camera Transitions Fluid", "Camera Transitions Immediate", "Camera Transitions Automatic" };
        // A state outside 0 to 2 is shown as automatic, which keeps the index inside texts.
        const int state = transitions.state >= 0 && transitions.state < 3 ? transitions.state : 2;
        Text(
            state == 2 ? NewBlack12pt_2 : ArielAlph12pt_2, texts[state], box.left, box.top, box.right, box.bottom, '%');
        const Rect button = StateBox(page.elements[7], 0);
        Text(NewBlack12pt_2, "Auto Camera Events", button.left, button.top, button.right, button.bottom, '%');
    }
    return ScreenGoOn;
}

int32_t HandleAutoCameraPage(int32_t, int32_t, int32_t, int32_t event)
{
    Screen& page = screens[kAutoCameraPage];
    if (event == ScreenEventStart) {
        page.elements[18].state = 0;
    } else if (event == ScreenEventAfterDraw) {
        // Elements 0 and 1 are the tab strip and the background here, so the events begin at
        // element 2.
        for (int i = 0; i < 16; ++i) {
            // The strings are named so that the pointers from c_str stay valid through the call.
            const std::string off = std::string(kEventLabels[i]) + " OFF";
            const std::string on = std::string(kEventLabels[i]) + " ON";
            DrawPreferenceToggleLabels(page.elements[2 + i], off.c_str(), on.c_str());
        }
    }
    return ScreenGoOn;
}

int32_t HandleRealismToggle(int32_t, int32_t, int32_t, int32_t event)
{
    // A click does not set the state here; it notes the change and lets the screen go on. The
    // settings are sent at the after-draw event, and clearing the flag first makes the first
    // toggle to see that event the one that sends.
    if (event == ScreenEventClick) {
        if (RealismLocked()) {
            PlayRazzSound();
            return ScreenRefuse;
        }
        realismChanged = 1;
        return ScreenGoOn;
    }
    if (event == ScreenEventAfterDraw && realismChanged) {
        realismChanged = 0;
        SendRealismSettings();
    }
    return ScreenGoOn;
}

// The preset row has no memory of its own. Its state is worked out from the nine toggles before it
// is drawn, and a click works by writing those toggles.
int32_t HandleRealismPresets(int32_t x, int32_t y, int32_t element, int32_t event)
{
    Screen& page = screens[kRealismPage];
    ScreenElement& presets = page.elements[element];
    if (event == ScreenEventBeforeDraw) {
        // Custom is the answer when no row matches, so changing one toggle by hand is enough to
        // leave a preset. With the defaults, row 0 fails at its first column, row 1 matches
        // throughout and the state becomes 2.
        presets.state = 0;
        for (int row = 0; row < 3; ++row) {
            bool match = true;
            for (int c = 0; c < 9 && match; ++c)
                match = page.elements[1 + c].state == kRealismPresets[row][c];
            if (match) {
                presets.state = row + 1;
                break;
            }
        }
        return ScreenGoOn;
    }
    if (event != ScreenEventClick)
        return ScreenGoOn;
    if (RealismLocked()) {
        PlayRazzSound();
        return ScreenRefuse;
    }
    // Finds the box under the cursor, since the four buttons are states of one element. Box 0,
    // Custom, leaves the toggles as they are; box b above 0 copies row b - 1.
    for (int box = 0; box < 4; ++box) {
        if (!Inside(x, y, StateBox(presets, box)))
            continue;
        if (box > 0) {
            for (int c = 0; c < 9; ++c)
                page.elements[1 + c].state = kRealismPresets[box - 1][c];
        }
        break;
    }
    SendRealismSettings();
    return ScreenGoOn;
}

int32_t HandleRealismPage(int32_t, int32_t, int32_t, int32_t event)
{
    Screen& page = screens[kRealismPage];
    if (event == ScreenEventStart) {
        page.elements[11].state = 0;
    } else if (event == ScreenEventAfterDraw) {
        // Toggles are elements 1 to 9 and the preset row is element 10, whose four states give the
        // four caption boxes.
        for (int i = 0; i < 9; ++i)
            DrawPreferenceToggleLabels(page.elements[1 + i], kRealismLabels[i].off, kRealismLabels[i].on);
        static const char* const captions[4] = { "Custom ", "Beginner", "Intermediate", "Advanced" };
        for (int b = 0; b < 4; ++b) {
            const Rect box = StateBox(page.elements[10], b);
            Text(NewBlack12pt_2, captions[b], box.left, box.top, box.right, box.bottom, '%');
        }
    }
    return ScreenGoOn;
}

Screen& AudioPage()
{
    return screens[kAudioPage];
}

int32_t& VolumeOf(int slider)
{
    // The reference lets the slider, the mute button and the knob change one shared value. The
    // sign carries the mute: 95 is on at 95, -95 is off with 95 remembered.
    return AudioPage().elements[slider].handlerData[0];
}

int SliderWidth(int slider)
{
    // The right edge serves as the width because BuildAudioPage starts the slider's source at 0.
    const Rect& r = AudioPage().elements[slider].rects[0];
    return r.right;
}

int32_t VolumeFromCursor(int slider, int x)
{
    const ScreenElement& e = AudioPage().elements[slider];
    // With the slider at x = 343 and 221 wide, a cursor at 453 gives 110 * 100 / 221 = 49.7, cut
    // to 49. The multiplication in float keeps the fraction until the final cast.
    const float v = static_cast<float>(x - e.points[0].x) * 100.0f / static_cast<float>(SliderWidth(slider));
    const int32_t volume = static_cast<int32_t>(v);
    // The lower limit is 1 and not 0, so dragging to the left end does not mute the row; muting
    // stays with the button.
    return volume < 1 ? 1 : volume > 100 ? 100 : volume;
}

// The three rows' links: slider 1-3, its mute button 5-7 and its knob 8-10.
bool IsSlider(int element)
{
    return element >= 1 && element <= 3;
}

int32_t HandleVolumeSlider(int32_t x, int32_t, int32_t element, int32_t event)
{
    // The handler relies on the row offsets, so an index outside 1 to 3 must not reach the code
    // below.
    if (!IsSlider(element))
        return ScreenGoOn;
    ScreenElement& slider = AudioPage().elements[element];
    // A click sets the volume and starts a drag. The drag then goes on in the before-element event
    // of later frames for as long as the button is held.
    if (event == ScreenEventClick) {
        VolumeOf(element) = VolumeFromCursor(element, x);
        slider.handlerData[1] = 1;
        return ScreenGoOn;
    }
    if (event != ScreenEventBeforeElement)
        return ScreenGoOn;
    if (slider.handlerData[1] == 1) {
        // While dragging, the cursor is read directly and no longer compared with the slider's
        // box, so the pointer may leave it; VolumeFromCursor limits the result. If the button is
        // up or cannot be queried, the drag ends.
        if (engine::Ui().leftButtonDown && engine::Ui().leftButtonDown())
            VolumeOf(element) = VolumeFromCursor(element, engine::UiCursor().x);
        else
            slider.handlerData[1] = 0;
    }
    // The mute button follows the volume's sign here, so its picture also fits after the volume
    // has come from a file.
    ScreenElement& mute = AudioPage().elements[element + 4];
    const int32_t volume = VolumeOf(element);
    if (volume <= 0) {
        mute.state = 0;
        // A silent row draws no bar. HandleAudioPage writes OFF over it when the volume is
        // negative.
        return ScreenRefuse;
    }
    mute.state = 1;
    platform::Surface* back = Back();
    if (back && slider.surface) {
        // The bar is cut to the volume: at 95 it is 221 * 95 / 100 = 209 pixels wide. It is drawn
        // here, and the refusal below is returned instead of going on with the element.
        const int width = slider.rects[0].right * volume / 100;
        const Rect source { slider.rects[0].left, slider.rects[0].top, width, slider.rects[0].bottom };
        back->BltFast(slider.points[0].x, slider.points[0].y, *slider.surface, &source, 0);
    }
    return ScreenRefuse;
}

int32_t HandleMuteButton(int32_t, int32_t, int32_t element, int32_t event)
{
    if (event != ScreenEventClick || element < 5 || element > 7)
        return ScreenGoOn;
    ScreenElement& mute = AudioPage().elements[element];
    int32_t& volume = VolumeOf(element - 4);
    // Taking the magnitude first makes both branches independent of the current sign: 95 becomes
    // -95 and then 95 again. A volume of 0 has no sign to flip, so the slider's next frame sets
    // the button back to state 0.
    const int32_t magnitude = volume < 0 ? -volume : volume;
    if (mute.state == 1) {
        mute.state = 0;
        volume = -magnitude;
    } else {
        mute.state = 1;
        volume = magnitude > 100 ? 100 : magnitude;
    }
    PlayMenuSelectSound();
    return ScreenRefuse;
}

int32_t HandleVolumeKnob(int32_t, int32_t, int32_t element, int32_t event)
{
    if (element < 8 || element > 10)
        return ScreenGoOn;
    // A click event is turned down because the grab is detected from the held button in the
    // before-element event below.
    if (event == ScreenEventClick)
        return ScreenRefuse;
    if (event != ScreenEventBeforeElement)
        return ScreenGoOn;
    // Knobs 8 to 10 belong to sliders 1 to 3.
    const int slider = element - 7;
    ScreenElement& knob = AudioPage().elements[element];
    const int width = AudioPage().elements[slider].rects[0].right - AudioPage().elements[slider].rects[0].left;
    const int32_t volume = VolumeOf(slider);
    platform::Surface* back = Back();
    if (volume > 0 && back && knob.surface) {
        // The knob's place follows from the volume, so it moves with any change to it. At 95 with
        // a width of 221 this is 334 + 209 - 8 = 535.
        const int left = knob.points[0].x + width * volume / 100 - 8;
        const Rect& source = knob.rects[0];
        const Rect destination { left, knob.points[0].y, left + (source.right - source.left),
            knob.points[0].y + (source.bottom - source.top) };
        back->Blt(&destination, *knob.surface, &source, platform::BltKeySrc);
    }
    // Read as a level, not as an event; the latch turns it into a single grab for each press.
    const bool down = engine::Ui().leftButtonDown && engine::Ui().leftButtonDown();
    if (down && knobDragLatch == 0) {
        const Point cursor = engine::UiCursor();
        const int left = knob.points[0].x + width * volume / 100 - 3;
        const Rect hot { left, knob.points[0].y, left + (knob.rects[0].right - knob.rects[0].left),
            knob.points[0].y + (knob.rects[0].bottom - knob.rects[0].top) };
        if (Inside(cursor.x, cursor.y, hot)) {
            knobDragLatch = 1;
            PlayMenuSelectSound();
            // The grab is passed on as a click on the slider, which takes the volume from the
            // cursor and sets the drag flag. From then on the slider's handler follows the mouse
            // and the knob is merely drawn at the new place.
            HandleVolumeSlider(cursor.x, cursor.y, slider, ScreenEventClick);
        }
    } else if (!down) {
        knobDragLatch = 0;
    }
    return ScreenRefuse;
}

int32_t HandleAudioPage(int32_t, int32_t, int32_t, int32_t event)
{
    Screen& page = AudioPage();
    if (event == ScreenEventStart) {
        page.elements[4].state = 0;
    } else if (event == ScreenEventAfterDraw) {
        Text(NewBlack12pt_2, "Sound Effects", 377, 110, 527, 125, '%');
        Text(NewBlack12pt_2, "Voice", 377, 208, 527, 223, '%');
        Text(NewBlack12pt_2, "Music", 377, 306, 527, 321, '%');
        for (int row = 0; row < 3; ++row)
            Text(NewBlack12pt_2, "On/Off", 292, 121 + 98 * row, 344, 134 + 98 * row, '%');
        // Negative means muted, so the word stands where the bar would be.
        for (int s = 1; s <= 3; ++s) {
            if (VolumeOf(s) >= 0)
                continue;
            const Rect box = StateBox(page.elements[s], 0);
            Text(ArielAlph12pt_2, "OFF", box.left, box.top, box.right, box.bottom, '%');
        }
        // A change is heard while the page is open.
        OptionSettings& o = AppliedOptions();
        // The sign is kept in the settings, so a muted 95 is stored as -0.95 and the old level
        // survives. The sound code gets 0 in its place.
        o.effectsVolume = VolumeOf(1) / 100.0f;
        o.voiceVolume = VolumeOf(2) / 100.0f;
        o.musicVolume = VolumeOf(3) / 100.0f;
        SetSoundVolumes(o.effectsVolume < 0 ? 0.0f : o.effectsVolume, o.voiceVolume < 0 ? 0.0f : o.voiceVolume,
            o.musicVolume < 0 ? 0.0f : o.musicVolume);
        // The hook is optional; it sees the volumes after they have been set.
        if (Hooks().applied)
            Hooks().applied(o);
    }
    return ScreenGoOn;
}

const char* Pick(const char* const* texts, int count, int value)
{
    // An index outside the list gives an empty text, so an unexpected setting leaves its field
    // blank.
    return value >= 0 && value < count ? texts[value] : "";
}

int32_t HandleBattleGeneratorPage(int32_t, int32_t, int32_t, int32_t event)
{
    // The page shows the battle's settings without changing them: it draws fixed captions first
    // and then the values the hook supplies. Its elements are a background, the OK button and the
    // tab strip.
    if (event != ScreenEventAfterDraw)
        return ScreenGoOn;
    struct Caption {
        int left, top, right, bottom;
        const char* text;
        char alignment;
    };
    // Static, so the table is built once and not in each frame.
    static const Caption captions[] = {
        { 31, 84, 147, 99, "Force A", '&' },
        { 31, 115, 147, 130, "Force B", '&' },
        { 31, 145, 147, 160, "Start Time", '&' },
        { 28, 214, 165, 229, "Formation Setup", '&' },
        { 28, 244, 165, 259, "Air/Sea Control:", '&' },
        { 28, 273, 165, 288, "Visibility", '&' },
        { 28, 338, 165, 353, "Crew Quality", '&' },
        { 28, 367, 165, 382, "Crew Fatigue", '&' },
        { 28, 396, 165, 411, "Night Fighting", '&' },
        { 302, 84, 418, 99, "Game Type", '&' },
        { 302, 115, 418, 130, "Battle Size", '&' },
        { 302, 145, 418, 160, "Battle Type", '&' },
        { 335, 214, 472, 229, "Month", '&' },
        { 335, 244, 472, 259, "Year", '&' },
        { 335, 273, 472, 288, "Location", '&' },
        { 335, 338, 472, 353, "Crew Quality", '&' },
        { 335, 367, 472, 382, "Crew Fatigue", '&' },
        { 335, 396, 472, 411, "Night Fighting", '&' },
        { 239, 179, 399, 194, "Advanced Options", '%' },
        { 184, 309, 299, 324, "Force A", '%' },
        { 490, 309, 605, 324, "Force B", '%' },
    };
    for (const Caption& c : captions)
        Text(NewBlack12pt_2, c.text, c.left, c.top, c.right, c.bottom, c.alignment);

    GeneratorPageValues g;
    // Without a hook, or when it returns false, the captions stand without values.
    if (!Hooks().generatorSettings || !Hooks().generatorSettings(g))
        return ScreenGoOn;
    // Each list is indexed by the setting itself, so its order must not change. Random has no
    // common place: it is the last of the navies, the first of the placements and the second of
    // the crew qualities.
    static const char* const navies[] = { "USN", "RN", "KM", "IJN", "Random" };
    static const char* const times[] = { "Daytime", "Nighttime", "Random" };
    static const char* const opponents[] = { "Historical", "Fantasy", "Random" };
    static const char* const sizes[] = { "Small", "Medium", "Large", "Random" };
    static const char* const types[]
        = { "Meeting Engagement", "Bombardment", "Convoy", "Intercept", "Tactical Transport", "Random" };
    static const char* const placement[] = { "Random", "Cohesive" };
    static const char* const air[] = { "Random", "Historical", "None", "Force A", "Contested", "Force B" };
    static const char* const quality[] = { "Historical", "Random", "Green", "Average", "Veteran", "Elite" };
    static const char* const fatigue[] = { "Historical", "Random", "Fresh", "Normal", "Tired", "Fatigued" };
    static const char* const night[] = { "Historical", "Random", "Poor", "Average", "Good", "Expert" };
    static const char* const locations[] = { "North Atlantic", "South Pacific", "Random" };
    static const char* const months[] = { "January", "February", "March", "April", "May", "June", "July", "August",
        "September", "October", "November", "December" };
    // The values share one font and alignment, unlike the captions, which use the other font.
    auto value = [](const char* text, int left, int top, int right, int bottom) {
        Text(ArielAlph12pt_2, text, left, top, right, bottom, '%');
    };
    value(Pick(navies, 5, g.blueNavy), 160, 84, 273, 99);
    value(Pick(navies, 5, g.redNavy), 160, 115, 273, 130);
    value(Pick(times, 3, g.timeOfDay), 160, 145, 273, 160);
    value(Pick(opponents, 3, g.opponents), 429, 84, 615, 99);
    value(Pick(sizes, 4, g.battleSize), 429, 115, 615, 130);
    value(Pick(types, 6, g.battleType), 429, 145, 615, 160);
    value(Pick(placement, 2, g.cohesive), 173, 214, 310, 229);
    value(Pick(air, 6, g.airSuperiority), 173, 244, 310, 259);
    char text[16];
    // A negative visibility stands for a random one; other values are printed as numbers.
    if (g.visibility < 0)
        std::snprintf(text, sizeof text, "Random");
    else
        std::snprintf(text, sizeof text, "%d", g.visibility);
    value(text, 173, 273, 310, 288);
    value(Pick(quality, 6, g.blueCrewQuality), 173, 338, 310, 352);
    value(Pick(fatigue, 6, g.blueCrewFatigue), 173, 367, 310, 382);
    value(Pick(night, 6, g.blueNightTraining), 173, 396, 310, 411);
    // The year 1935 stands for a random date, so it hides the month as well as the year. Otherwise
    // months count from 1: month 6 picks entry 5, June.
    value(g.year == 1935 ? "Random" : Pick(months, 12, g.month - 1), 480, 214, 617, 229);
    if (g.year == 1935)
        std::snprintf(text, sizeof text, "Random");
    else
        std::snprintf(text, sizeof text, "%d", g.year);
    value(text, 480, 244, 617, 259);
    value(Pick(locations, 3, g.location), 480, 273, 617, 288);
    value(Pick(quality, 6, g.redCrewQuality), 480, 338, 617, 352);
    value(Pick(fatigue, 6, g.redCrewFatigue), 480, 367, 617, 382);
    value(Pick(night, 6, g.redNightTraining), 480, 396, 617, 411);
    return ScreenGoOn;
}

void TabStrip(Screen& s, int index, ScreenHandler forwarder)
{
    // The name is what TabStripOf searches for. One source rectangle serves the five tabs, whose
    // positions tell them apart.
    Define(s, index, { "O tabs", ElementSelector, 5, 0, true, "O_Tab.bmp", { kTab }, kTabPoints, forwarder });
}

void OkButton(Screen& s, int index, const char* name, Point at, ScreenHandler handler)
{
    // State 0 is the raised picture and state 1 the pressed one, which PageOk shows for a moment.
    // The single position holds for both.
    Define(s, index, { name, ElementButton, 2, 0, true, "O_Buttons.bmp", { kOkUp, kOkDown }, { at }, handler });
}

void ButtonCover(Screen& s, int index, Point at)
{
    // Hides the parent's OK button while a page lies over it. The covers at (602, 438) match the
    // base screen's button, and the one at (282, 373) matches the Camera page's.
    Define(
        s, index, { "O_GameButtonCover", ElementPicture, 1, 0, false, "O_Buttons.bmp", { kCover }, { at }, nullptr });
}

void StartScreen(Screen& s, ScreenHandler handler, Screen* parent)
{
    // The whole screen is replaced, so its surfaces have to be released beforehand;
    // ResetOptionsToDefaults does that before it calls the builders. The parent given here is
    // where the page's OK leads.
    s = Screen {};
    std::snprintf(s.folder, sizeof s.folder, "Options\\");
    s.handler = handler;
    s.parent = parent;
}

void BuildBaseScreen()
{
    // Elements 1 and 3 are used from elsewhere: the OK button's surface supplies the lock mark,
    // and the strip's state is the selected tab for all pages.
    Screen& s = Base();
    StartScreen(s, HandlePreferenceBaseScreen, nullptr);
    Define(s, 0, { "O BG", ElementPicture, 1, 0, false, "O_BG.bmp", { { 0, 0, 640, 480 } }, { { 0, 0 } }, nullptr });
    OkButton(s, 1, "O OK", { 602, 438 }, OnPreferencesOk);
    Define(s, 2,
        { "O tab cover", ElementPicture, 1, 0, false, "O_Tab.bmp", { { 0, 50, 120, 75 } }, { { 513, 38 } },
            FilterTabCover });
    TabStrip(s, 3, TabsOfBase);
}

void BuildGamePage()
{
    Screen& s = screens[kGamePage];
    StartScreen(s, HandleGamePage, &Base());
    Define(s, 0,
        { "O_Gamepopup BG", ElementPicture, 1, 0, false, "O_GamePopupNoTutorial.bmp", { { 0, 0, 245, 362 } },
            { { 9, 68 } }, nullptr });
    static const char* const names[6] = { "O_GameOceanTexture", "O_GameSkyTexture", "O_GameSmokeStacks",
        "O_Gameseaswells", "O_GamerollingShips", "O_GameMessageText" };
    // Defaults for the six toggles above Auto Save, in the order of the names.
    static const int defaults[6] = { 1, 1, 0, 0, 0, 1 };
    // Rows are 28 pixels apart, from y = 85 to 225. The two source rectangles are the off and on
    // pictures of the button.
    for (int i = 0; i < 6; ++i)
        Define(s, 1 + i,
            { names[i], ElementButton, 2, defaults[i], true, "O_GameButtons.bmp",
                { { 0, 0, 198, 25 }, { 0, 25, 198, 50 } }, { { 32, 85 + 28 * i } }, nullptr });
    Define(s, 7,
        { "O_GameAutoSaveOnOff", ElementButton, 2, 0, true, "O_GameButtons.bmp",
            { { 0, 0, 198, 25 }, { 0, 25, 198, 50 } }, { { 32, 281 } }, nullptr });
    Define(s, 8,
        { "O_GameAutosave BG", ElementPicture, 1, 0, false, "O_GameInterval.bmp", { { 0, 0, 198, 25 } },
            { { 32, 330 } }, nullptr });
    // Ties the interval's background to element 7 in state 1, which is Auto Save on; element 9
    // gets the same condition.
    Condition(s, 8, 7, 1);
    Define(s, 9,
        { "O gameautosave_interval", ElementSelector, 5, 2, true, "O_GameIntervalButtons.bmp", { { 30, 0, 60, 25 } },
            { { 32, 330 }, { 74, 330 }, { 116, 330 }, { 158, 330 }, { 200, 330 } }, nullptr });
    Condition(s, 9, 7, 1);
    OkButton(s, 10, "O_GameOK", { 201, 373 }, OnGamePageOk);
    ButtonCover(s, 11, { 602, 438 });
    TabStrip(s, 12, TabsOfGamePage);
}

void BuildCameraPage()
{
    Screen& s = screens[kCameraPage];
    StartScreen(s, HandleCameraPage, &Base());
    Define(s, 0,
        { "O_Campopup BG", ElementPicture, 1, 0, false, "O_CamPopup.bmp", { { 0, 0, 278, 362 } }, { { 53, 68 } },
            nullptr });
    static const char* const names[6]
        = { "O_CamAutoID", "O_CamResetGamespeed", "O_Navplot", "O_Camtorpplot", "O_transitions", "O_Camforcedautocam" };
    for (int i = 0; i < 6; ++i) {
        // The transitions have three states. The first two share the upper picture and differ by
        // caption, while the third, the default, uses the lower one.
        if (i == 4)
            Define(s, 1 + i,
                { names[i], ElementButton, 3, 2, true, "O_CamButton.bmp",
                    { { 0, 0, 236, 25 }, { 0, 0, 236, 25 }, { 0, 25, 236, 50 } }, { { 74, 116 + 28 * i } }, nullptr });
        else
            Define(s, 1 + i,
                { names[i], ElementButton, 2, 1, true, "O_CamButton.bmp", { { 0, 0, 236, 25 }, { 0, 25, 236, 50 } },
                    { { 74, 116 + 28 * i } }, nullptr });
    }
    Define(s, 7,
        { "O_popupautocam", ElementButton, 2, 0, true, "O_CamAutoButtons.bmp",
            { { 0, 0, 235, 25 }, { 0, 25, 235, 50 } }, { { 75, 300 } }, OnAutoCameraEventsButton });
    OkButton(s, 8, "O_CamOK", { 282, 373 }, OnCameraPageOk);
    ButtonCover(s, 9, { 602, 438 });
    TabStrip(s, 10, TabsOfCameraPage);
}

void BuildAutoCameraPage()
{
    Screen& s = screens[kAutoCameraPage];
    StartScreen(s, HandleAutoCameraPage, &screens[kCameraPage]);
    // The strip comes at index 0 here and not last as on the other pages, ahead of the popup,
    // whose area from (334, 2) to (635, 477) crosses the tabs.
    TabStrip(s, 0, TabsOfAutoCameraPage);
    Define(s, 1,
        { "O_AutoCampopup BG", ElementPicture, 1, 0, false, "O_AutoCamPopup.bmp", { { 0, 0, 301, 475 } },
            { { 334, 2 } }, nullptr });
    // Written out because the spacing is uneven: 28 pixels throughout except for 29 between 211
    // and 240.
    static const int tops[16] = { 15, 43, 71, 99, 127, 155, 183, 211, 240, 268, 296, 324, 352, 380, 408, 436 };
    for (int i = 0; i < 16; ++i)
        Define(s, 2 + i,
            { kEventElements[i], ElementButton, 2, 1, true, "O_CamButton.bmp",
                { { 0, 0, 236, 25 }, { 0, 25, 236, 50 } }, { { 347, tops[i] } }, nullptr });
    OkButton(s, 18, "O_CamOK", { 593, 431 }, OnAutoCameraPageOk);
    ButtonCover(s, 19, { 282, 373 });
}

void BuildRealismPage()
{
    Screen& s = screens[kRealismPage];
    StartScreen(s, HandleRealismPage, &Base());
    Define(s, 0,
        { "O_RealsimPopup BG", ElementPicture, 1, 0, false, "O_RealismPopup.bmp", { { 0, 0, 623, 362 } }, { { 9, 68 } },
            nullptr });
    // A toggle is one selector with two positions: state 0 lies in the column at x = 76 and state
    // 1 in the column at x = 338. Both use the same picture, so one rectangle is enough.
    for (int i = 0; i < 9; ++i)
        Define(s, 1 + i,
            { kRealismElements[i], ElementSelector, 2, kRealismDefaults[i], true, "O_CamButton.bmp",
                { { 0, 25, 236, 50 } }, { { 76, 84 + 31 * i }, { 338, 84 + 31 * i } }, HandleRealismToggle });
    // The presets are one element too, with a state for each button. The initial 0 is replaced
    // before drawing by the match against the toggles.
    Define(s, 10,
        { "O_Realism_settings", ElementSelector, 4, 0, true, "O_RealismButton.bmp", { { 0, 0, 120, 25 } },
            { { 76, 373 }, { 202, 373 }, { 328, 373 }, { 454, 373 } }, HandleRealismPresets });
    OkButton(s, 11, "O_RealismOK", { 588, 373 }, OnRealismPageOk);
    ButtonCover(s, 12, { 602, 438 });
    TabStrip(s, 13, TabsOfRealismPage);
}

void BuildAudioPage()
{
    Screen& s = screens[kAudioPage];
    StartScreen(s, HandleAudioPage, &Base());
    Define(s, 0,
        { "O_AudioPopup BG", ElementPicture, 1, 0, false, "O_AudioPopup.bmp", { { 0, 0, 301, 362 } }, { { 288, 68 } },
            nullptr });
    static const char* const sliders[3] = { "O_Audio_SE_Slider", "O_Audio_Voice_Slider", "O_Audio_Music_Slider" };
    static const char* const mutes[3] = { "O_Audio SE MUTE", "O_Audio VOICE MUTE", "O_Audio Music MUTE" };
    static const char* const knobs[3] = { "O_Audio SE knob", "O_Audio Voice knob", "O_Audio Music knob" };
    // Defaults for effects, voice and music, in percent.
    static const int volumes[3] = { 95, 95, 70 };
    // Each pass builds one row, 98 pixels below the last: slider 1 + row, mute button 5 + row and
    // knob 8 + row. Index 4 is left for the OK button, and the handlers' offsets of 4 and 7 depend
    // on this numbering.
    for (int row = 0; row < 3; ++row) {
        const int y = 98 * row;
        Define(s, 1 + row,
            { sliders[row], ElementButton, 1, 0, true, "O_AudioGreen.bmp", { { 0, 0, 221, 14 } }, { { 343, 139 + y } },
                HandleVolumeSlider });
        // The volume, a cleared drag flag and the mute button's index. CurrentOptionsLayout marks
        // the last two as fixed, so a file can replace the volume alone.
        Words(s, 1 + row, volumes[row], 0, 5 + row);
        Define(s, 5 + row,
            { mutes[row], ElementButton, 2, 0, true, "O_Buttons.bmp", { { 85, 77, 110, 100 }, { 111, 77, 136, 100 } },
                { { 306, 135 + y } }, HandleMuteButton });
        Words(s, 5 + row, 1 + row, 0, 0);
        Define(s, 8 + row,
            { knobs[row], ElementButton, 1, 0, true, "O_Buttons.bmp", { { 1, 79, 31, 98 } }, { { 334, 159 + y } },
                HandleVolumeKnob });
        Words(s, 8 + row, 1 + row, 0, 0);
    }
    OkButton(s, 4, "O_AudioOK", { 540, 383 }, OnAudioPageOk);
    ButtonCover(s, 11, { 602, 438 });
    TabStrip(s, 12, TabsOfAudioPage);
}

void BuildGeneratorPage()
{
    Screen& s = generatorPage;
    StartScreen(s, HandleBattleGeneratorPage, &Base());
    Define(s, 0,
        { "O_Sgen BG", ElementPicture, 1, 0, false, "O_RandPopup.bmp", { { 0, 0, 623, 402 } }, { { 9, 69 } },
            nullptr });
    OkButton(s, 1, "O_SgenOK", { 591, 428 }, OnBattleGeneratorPageOk);
    TabStrip(s, 2, TabsOfGeneratorPage);
}

// Tells whether the tables have been filled; the public functions that hand out screens or the
// layout check it through EnsureTables.
bool tablesBuilt = false;
std::function<void()> frameHook;

void EnsureTables()
{
    // Building on first use means that callers need no setup call, and a later call does not throw
    // away changed states.
    if (tablesBuilt)
        return;
    tablesBuilt = true;
    ResetOptionsToDefaults();
}

void ReleaseAll()
{
    // Frees the pictures while states and volumes stay in the tables, so the pages can be opened
    // again with the same settings.
    for (Screen& s : screens)
        Screen::ReleaseSurfaces(s);
    Screen::ReleaseSurfaces(generatorPage);
}

} // namespace

// Puts the pages back to their built state and closes them. The surfaces go first, because the
// builders overwrite the screens that hold them.
void ResetOptionsToDefaults()
{
    tablesBuilt = true;
    ReleaseAll();
    BuildBaseScreen();
    BuildGamePage();
    BuildCameraPage();
    BuildAutoCameraPage();
    BuildRealismPage();
    BuildAudioPage();
    BuildGeneratorPage();
    currentPage = nullptr;
    // With no open page, the next RunPreferenceScreens call starts as a fresh opening and reads
    // the options file again.
    openPage = nullptr;
    preferenceMode = -1;
    realismChanged = 0;
    knobDragLatch = 1;
}

Screen& OptionsScreen(int index)
{
    EnsureTables();
    // An index outside 0 to 5 gives the first screen, so the reference is valid for any argument.
    return screens[index >= 0 && index < kOptionScreens ? index : 0];
}

Screen& BattleGeneratorPage()
{
    EnsureTables();
    return generatorPage;
}

OptionsLayout CurrentOptionsLayout()
{
    // Derives what a file may contain from the tables themselves, so a changed page changes the
    // check with it. The tables have to exist first, or the counts would describe empty screens.
    EnsureTables();
    OptionsLayout layout;
    for (int s = 0; s < kOptionScreens; ++s) {
        const Screen& screen = screens[s];
        const int count = screen.ElementCount();
        layout.controlCount[s] = count;
        for (int c = 0; c < count; ++c) {
            const ScreenElement& e = screen.elements[c];
            int states = e.stateCount;
            // A selector's states are counted by its rectangles up to the first left of -1. The
            // Auto Save interval has five filled slots and so allows states 0 to 4.
            if (e.kind == ElementSelector) {
                states = 0;
                while (states < ScreenElement::kMaxStates && e.rects[states].left != -1)
                    ++states;
            }
            layout.stateCount[s][c] = states;
        }
    }
    // The Audio page's links between its rows stay as built; only the volumes come from the file.
    for (int row = 0; row < 3; ++row) {
        // For the sliders 0x6 has bits 1 and 2 set, which leaves word 0, the volume, to the file.
        // For mute buttons and knobs 0x1 protects word 0, the slider's index.
        layout.isVolume[kAudioPage][1 + row] = 1;
        layout.fixedWords[kAudioPage][1 + row] = 0x6; // drag flag, mute button
        layout.fixedWords[kAudioPage][5 + row] = 0x1; // slider
        layout.fixedWords[kAudioPage][8 + row] = 0x1; // slider
    }
    return layout;
}

void RegisterPreferenceScreens()
{
    // The tables are built before their addresses are handed out. The screens are static objects
    // and a reset assigns to them in place, so the addresses stay the same.
    EnsureTables();
    static const char* const names[kOptionScreens] = { "PreferenceBaseScreen", "GamePreferencePage",
        "CameraPreferencePage", "AutoCameraPreferencePage", "RealismPreferencePage", "AudioPreferencePage" };
    for (int s = 0; s < kOptionScreens; ++s)
        RegisterScreenTable(&screens[s], names[s]);
    RegisterScreenTable(&generatorPage, "BattleGeneratorPreferencePage");
}

bool PreferencesOpen()
{
    // True from the first frame until the base screen's OK has been handled, also between calls of
    // RunPreferenceScreens.
    return openPage != nullptr;
}

Screen* CurrentPreferencePage()
{
    return currentPage;
}

void SetPreferenceFrameHook(std::function<void()> hook)
{
    // Replaces the earlier hook; an empty function turns it off, since the caller tests it first.
    frameHook = std::move(hook);
}

bool RunPreferenceScreens(int mode)
{
    // Runs one frame per call and returns true in the frame that closes the pages. The caller
    // repeats it until then. State between calls lives in currentPage and openPage.
    EnsureTables();
    if (frameHook)
        frameHook();
    FrontEndHost& host = FrontHost();
    preferenceMode = mode;
    if (!openPage) {
        // Stored options are read once per opening, before the first page is drawn, so the frames
        // that follow keep the user's changes.
        ReadOptionsFile();
        // The press that opened the pages is not a press on them.
        for (Screen& s : screens)
            s.buttonLatch = true;
        generatorPage.buttonLatch = true;
        // The same press could otherwise grab a volume knob; the latch falls once the button has
        // been seen up.
        knobDragLatch = 1;
        // The base screen runs one frame first, because the Game page covers just part of it and
        // relies on the background and tabs being there. The Game page takes over afterwards, with
        // tab 0 selected to match.
        currentPage = &Base();
        Base().elements[3].state = 0;
        Screen::RunFrame(Base());
        currentPage = &screens[kGamePage];
        host.HelpContext() = 15;
    }
    // Set before the frame so that the code after it can tell whether a handler has switched
    // pages.
    openPage = currentPage;
    Screen::RunFrame(*currentPage);
    // Null means the base screen's OK was pressed. Settings are applied and written before the
    // surfaces are released, the help number in use before returns, and the frame ends without
    // tooltips or a flip.
    if (!currentPage) {
        ApplyOptions();
        WriteOptionsFile();
        ReleaseAll();
        host.HelpContext() = host.SavedHelpContext();
        openPage = nullptr;
        preferenceMode = -1;
        return true;
    }
    // A page opened by this press sees the button held, not pressed again.
    if (currentPage != openPage)
        currentPage->buttonLatch = true;
    // Catches up with a switch made in this frame, so PreferencesOpen and the next comparison use
    // the new page.
    openPage = currentPage;
    // Coming back from a page through its OK sets no help number, so the base screen's is set
    // here.
    if (currentPage == &Base())
        host.HelpContext() = 16;
    // In the other modes tooltips and the flip are left out, and the drawn frame stays in the back
    // buffer.
    if (mode == 0) {
        host.DrawTooltips();
        host.Flip();
    }
    // Cleared after each frame, so a mode of 1 does not keep the realism settings locked outside
    // this call.
    preferenceMode = -1;
    return false;
}

} // namespace options
