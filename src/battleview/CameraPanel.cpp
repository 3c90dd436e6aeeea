// The camera control panel: a framework screen on the right edge of the battle
// screen that chooses the camera type, toggles the free camera, division
// framing and the event camera, steps the target or the orbit, and sets the game
// speed and the tag mode through two pop-up rows.

#include "battle/GameWorld.h"
#include "battleview/Camera.h"
#include "battleview/CameraInternal.h"
#include "battleview/Clock.h"
#include "engine/UiHost.h"
#include "ships/Ship.h"

#include <cstring>

namespace {

// The values are indexes into the screen's element array. Conditions and handler data refer to
// elements by the same numbers, so a changed value has to stay in step with them.
enum PanelElement {
    kBase = 0,
    kSpeedButton = 1,
    kSpeedBackground = 2,
    kSpeedRow = 3,
    kShipDivToggle = 4,
    kFreeToggle = 5,
    kAutocamToggle = 6,
    kSelectToggle = 7,
    kSelectBackground = 8,
    kSelectRow = 9,
    kLeftScroll = 10,
    kRightScroll = 11,
    kTagButton = 12,
    kTagBackground = 13,
    kTagRow = 14,
    kOffButton = 15,
};

// The open pop-up, for the hover help: 0 none, 3 speed, 4 tag mode, 5 camera selection.
enum PanelPopup { kNoPopup = 0, kSpeedPopup = 3, kTagPopup = 4, kSelectPopup = 5 };

int32_t CameraPanelHandler(int32_t x, int32_t y, int32_t element, int32_t event);
int32_t OnSpeedButton(int32_t x, int32_t y, int32_t element, int32_t event);
int32_t OnDatatagButton(int32_t x, int32_t y, int32_t element, int32_t event);
int32_t OnPanelSelection(int32_t x, int32_t y, int32_t element, int32_t event);
int32_t OnCameraSelectToggle(int32_t x, int32_t y, int32_t element, int32_t event);
int32_t OnCameraSelectChoice(int32_t x, int32_t y, int32_t element, int32_t event);
int32_t OnShipDivToggle(int32_t x, int32_t y, int32_t element, int32_t event);
int32_t OnFreeToggle(int32_t x, int32_t y, int32_t element, int32_t event);
int32_t OnAutocamToggle(int32_t x, int32_t y, int32_t element, int32_t event);
int32_t OnScrollButton(int32_t x, int32_t y, int32_t element, int32_t event);
int32_t OnCameraOffButton(int32_t x, int32_t y, int32_t element, int32_t event);

// Fills the fields that the panel's elements have in common and returns the element for the caller
// to finish. The rectangles start at -1 and are unset until the caller writes them. Names longer
// than their buffer are cut, and plain pictures make no click sound.
ScreenElement& Element(Screen& s, int index, const char* name, const char* bitmap, int kind, ScreenHandler handler)
{
    ScreenElement& e = s.elements[index];
    std::strncpy(e.name, name, sizeof e.name - 1);
    std::strncpy(e.bitmap, bitmap, sizeof e.bitmap - 1);
    for (Rect& r : e.rects)
        r = Rect { -1, -1, -1, -1 };
    e.kind = kind;
    e.handler = handler;
    e.clickSound = kind != ElementPicture;
    return e;
}

void Picture(Screen& s, int index, const char* name, const char* bitmap, int w, int h, int x, int y)
{
    ScreenElement& e = Element(s, index, name, bitmap, ElementPicture, nullptr);
    e.rects[0] = Rect { 0, 0, w, h };
    e.points[0] = Point { x, y };
}

// Both states are drawn at the same point; only the part of the bitmap changes.
void TwoStates(ScreenElement& e, Rect a, Rect b, Point at)
{
    e.stateCount = 2;
    e.rects[0] = a;
    e.rects[1] = b;
    e.points[0] = e.points[1] = at;
}

Screen MakeScreen()
{
    Screen s;
    std::strncpy(s.folder, "CameraViewer\\", sizeof s.folder - 1);
    s.handler = CameraPanelHandler;
    Picture(s, kBase, "C BG", "Cam_Base.bmp", 63, 317, 577, 0);

    ScreenElement& speed = Element(s, kSpeedButton, "C speed button", "Cam_Buttons.bmp", ElementButton, OnSpeedButton);
    // Ten states are five choices, each closed or open: state / 2 is the choice, and an odd state
    // means the row is open. Choice 0 is pause, and speed g sits at choice g + 1.
    speed.stateCount = 10;
    // Six edges bound five rows, each ending one pixel above the next edge. State 3 is row 1 in
    // the right column: 55, 296, 108, 321.
    const int speedRows[6] = { 270, 296, 322, 348, 374, 399 };
    for (int i = 0; i < 10; ++i) {
        int row = i / 2;
        speed.rects[i] = Rect { i % 2 ? 55 : 1, speedRows[row], i % 2 ? 108 : 54, speedRows[row + 1] - 1 };
        speed.points[i] = Point { 582, 66 };
    }
    Picture(s, kSpeedBackground, "C speed BG", "Cam_SpeedBG.bmp", 265, 25, 310, 66);
    ScreenElement& speedRow
        = Element(s, kSpeedRow, "C speed selection", "Cam_SpeedButtons.bmp", ElementSelector, OnPanelSelection);
    speedRow.stateCount = 5;
    // Tells OnPanelSelection which button owns this row, so one handler can serve both pop-up
    // rows.
    speedRow.handlerData[0] = kSpeedButton;
    for (int i = 0; i < 5; ++i) {
        speedRow.rects[i] = Rect { 53 * i, 0, 53 * i + 52, 25 };
        speedRow.points[i] = Point { 310 + 53 * i, 66 };
    }

    TwoStates(Element(s, kShipDivToggle, "C ship/div toggle", "Cam_Buttons.bmp", ElementButton, OnShipDivToggle),
        Rect { 1, 63, 54, 93 }, Rect { 55, 63, 108, 93 }, Point { 582, 160 });
    TwoStates(Element(s, kFreeToggle, "C free toggle", "Cam_Buttons.bmp", ElementButton, OnFreeToggle),
        Rect { 1, 32, 54, 62 }, Rect { 55, 32, 108, 62 }, Point { 582, 127 });
    TwoStates(Element(s, kAutocamToggle, "C autocam toggle", "Cam_Buttons.bmp", ElementButton, OnAutocamToggle),
        Rect { 1, 146, 54, 176 }, Rect { 55, 146, 108, 176 }, Point { 582, 249 });
    // The two rectangles are only a start; OnCameraSelectToggle replaces them with the icon of the
    // current camera type.
    TwoStates(Element(s, kSelectToggle, "C cameraselect toggle", "Cam_Modes.bmp", ElementButton, OnCameraSelectToggle),
        Rect { 217, 1, 270, 31 }, Rect { 217, 1, 270, 31 }, Point { 582, 193 });

    Picture(s, kSelectBackground, "C cameraselect BG", "Cam_SelectionBG.bmp", 265, 30, 310, 193);
    s.elements[kSelectBackground].conditionCount = 1;
    // Background and row depend on state 1 of the toggle, so changing that state is enough to open
    // or close them.
    s.elements[kSelectBackground].conditions[0] = ScreenCondition { kSelectToggle, 1, true };
    ScreenElement& choices = Element(
        s, kSelectRow, "C cameraselect selections", "Cam_SelectionButtons.bmp", ElementSelector, OnCameraSelectChoice);
    choices.stateCount = 5;
    for (int i = 0; i < 5; ++i) {
        choices.rects[i] = Rect { 1 + 54 * i, 1, 54 + 54 * i, 31 };
        choices.points[i] = Point { 310 + 53 * i, 193 };
    }
    choices.conditionCount = 1;
    choices.conditions[0] = ScreenCondition { kSelectToggle, 1, true };

    for (int side = 0; side < 2; ++side) {
        ScreenElement& e = Element(s, side ? kRightScroll : kLeftScroll,
            side ? "C right scroll button" : "C left scroll button", "Cam_Buttons.bmp", ElementButton, OnScrollButton);
        e.stateCount = 3;
        for (int k = 0; k < 3; ++k) {
            // Left and right pictures alternate in the bitmap, three pairs 40 pixels apart: k = 1
            // begins at 41 for the left button and at 61 for the right.
            int left = 1 + 40 * k + 20 * side;
            e.rects[k] = Rect { left, 125, left + 19, 145 };
            e.points[k] = Point { side ? 611 : 586, 226 };
        }
        // A negative value means no countdown is running.
        e.handlerData[0] = -1;
    }

    ScreenElement& tags = Element(s, kTagButton, "C datatag button", "Cam_Buttons.bmp", ElementButton, OnDatatagButton);
    // Three tag modes, each closed or open, numbered like the speed button: state / 2 is the mode
    // and odd means open.
    tags.stateCount = 6;
    for (int i = 0; i < 6; ++i) {
        int top = 177 + 31 * (i / 2);
        tags.rects[i] = Rect { i % 2 ? 55 : 1, top, i % 2 ? 108 : 54, top + 30 };
        tags.points[i] = Point { 582, 282 };
    }
    Picture(s, kTagBackground, "C datatag BG", "Cam_DatatagBG.bmp", 159, 30, 411, 283);
    ScreenElement& tagRow
        = Element(s, kTagRow, "C datatag selection", "Cam_DatatagButtons.bmp", ElementSelector, OnPanelSelection);
    tagRow.stateCount = 3;
    tagRow.handlerData[0] = kTagButton;
    for (int i = 0; i < 3; ++i) {
        tagRow.rects[i] = Rect { 53 * i, 0, 53 * i + 52, 30 };
        tagRow.points[i] = Point { 411 + 53 * i, 283 };
    }

    TwoStates(Element(s, kOffButton, "C off button", "Cam_Buttons.bmp", ElementButton, OnCameraOffButton),
        Rect { 1, 1, 54, 31 }, Rect { 55, 1, 108, 31 }, Point { 582, 94 });
    s.elements[kOffButton].handlerData[0] = -1;
    return s;
}

// Built on first use and then shared, so the element states that one handler changes are seen by
// the others.
Screen& ThePanel()
{
    static Screen screen = MakeScreen();
    return screen;
}

CAMERA* Head()
{
    return CameraListHead();
}

void OpenPopup(int number)
{
    World().subPopup = number;
}

// Whether the targeting choices have anything to look at.
bool AnyTarget()
{
    const GameWorld& w = World();
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
            const Ship* s = w.ships[side][i];
            if (!s || DetectionLevel(s) <= 0)
                continue;
            if (s->side != w.playerSide)
                return true;
            // A ship of the player's own side counts only in multiplayer with single divisions,
            // and only at detection level 1.
            if (w.multiplayer && w.singleDivisionMode && DetectionLevel(s) == 1)
                return true;
        }
    }
    return false;
}

int32_t CameraPanelHandler(int32_t, int32_t, int32_t, int32_t event)
{
    // Starts with the pop-ups closed, so that no row is left open from an earlier run of the
    // screen.
    if (event == ScreenEventStart)
        CloseCameraPanelPopups();
    if (event == ScreenEventBeforeDraw) {
        // The rows open on an odd state of their buttons; the framework's conditions only test equality.
        Screen& s = ThePanel();
        bool speedOpen = s.elements[kSpeedButton].state % 2 == 1;
        bool tagOpen = s.elements[kTagButton].state % 2 == 1;
        s.elements[kSpeedBackground].shown = s.elements[kSpeedRow].shown = speedOpen;
        s.elements[kTagBackground].shown = s.elements[kTagRow].shown = tagOpen;
    }
    // The battle clock's hands over the dial face of the panel's base.
    if (event == ScreenEventAfterDraw && engine::Ui().backBuffer)
        CLOCK::Draw(580, 0, *engine::Ui().backBuffer);
    return ScreenGoOn;
}

// Judges by the state before the click has stepped it: even means the row is closed and about to
// open. The other pop-ups are closed first, because closing them also resets the pop-up number
// that is set right after.
int32_t PopupButtonClick(ScreenElement& e, int popup)
{
    if (e.state % 2 == 0) {
        CloseCameraPanelPopups();
        OpenPopup(popup);
    } else {
        OpenPopup(kNoPopup);
    }
    return ScreenGoOn;
}

int32_t OnSpeedButton(int32_t, int32_t, int32_t element, int32_t event)
{
    ScreenElement& e = ThePanel().elements[element];
    if (event == ScreenEventClick)
        return PopupButtonClick(e, kSpeedPopup);
    if (event == ScreenEventBeforeElement) {
        CameraHost& h = GetCameraHost();
        if (h.IsPaused()) {
            // State 1 is pause with the row open and must survive; only the states of a running
            // game are put back to 0.
            if (e.state > 1)
                e.state = 0;
        } else if (e.state / 2 - 1 != h.GameSpeed()) {
            // The test ignores the open bit: at speed 2 both 6 and 7 pass as 7 / 2 - 1 = 2, so an
            // open row stays open. Only a speed changed elsewhere, such as by a key, resets the
            // button, and then to its closed state.
            e.state = h.GameSpeed() * 2 + 2;
        }
    }
    return ScreenGoOn;
}

int32_t OnDatatagButton(int32_t, int32_t, int32_t element, int32_t event)
{
    ScreenElement& e = ThePanel().elements[element];
    if (event == ScreenEventClick)
        return PopupButtonClick(e, kTagPopup);
    if (event == ScreenEventBeforeElement) {
        int mode = World().dataTagMode;
        // Mode 1 accepts states 2 and 3 alike, so an open row is left alone. A mode outside 0 to 2
        // has no picture and leaves the button as it is.
        if (mode >= 0 && mode <= 2 && e.state / 2 != mode)
            e.state = mode * 2;
    }
    return ScreenGoOn;
}

// Serves the speed row and the tag row. Before drawing, the row marks its owner's choice; on a
// click it finds the cell, applies the choice and closes the row.
int32_t OnPanelSelection(int32_t x, int32_t y, int32_t element, int32_t event)
{
    Screen& s = ThePanel();
    ScreenElement& e = s.elements[element];
    ScreenElement& owner = s.elements[e.handlerData[0]];
    if (event == ScreenEventBeforeDraw) {
        e.state = owner.state / 2;
        return ScreenGoOn;
    }
    if (event != ScreenEventClick)
        return ScreenGoOn;
    // The pop-up number is cleared even when the click falls between the cells.
    OpenPopup(kNoPopup);
    for (int i = 0; i < e.stateCount; ++i) {
        const Rect& r = e.rects[i];
        const Point& at = e.points[i];
        // The rectangle holds bitmap coordinates, so only its size is used here; the place on the
        // screen comes from the point.
        if (x < at.x || x > at.x + (r.right - r.left) || y < at.y || y > at.y + (r.bottom - r.top))
            continue;
        // An even state both shows the choice and closes the row. Cell 3 of the speed row gives
        // state 6 and game speed 2.
        owner.state = i * 2;
        CameraHost& h = GetCameraHost();
        h.PlayMenuSelectSound();
        if (e.handlerData[0] == kSpeedButton) {
            if (i == 0) {
                h.SetPaused(true);
            } else {
                h.SetPaused(false);
                h.SetGameSpeed(i - 1);
            }
        } else {
            World().dataTagMode = i;
        }
        break;
    }
    return ScreenRefuse;
}

// The icon of a type in the camera selection button; type 1 animates over three frames.
Rect IconOf(const CAMERA& c, int counter)
{
    // The free camera has no icon of its own: it shows the icon of the type it will return to,
    // taken from the second row of the bitmap.
    int type = c.type, sub = c.subMode;
    int top = 1;
    if (type == CAM_FREE) {
        type = c.typeBeforeFree;
        top = 32;
    }
    int left = -1;
    switch (type) {
    case CAM_SHIPVIEW:
        left = sub == SHIPVIEW_BEHIND ? 163 : sub == SHIPVIEW_TARGET ? 55 : 1;
        break;
    case CAM_EVENT:
        // Each of the three frames lasts three counts: a counter of 7 gives 7 / 3 % 3 = 2 and so a
        // left edge of 379.
        left = 271 + 54 * (counter / 3 % 3);
        break;
    case CAM_TORPEDOPLOT:
        left = 487;
        break;
    case CAM_NAVPLOT:
        left = 433;
        break;
    case CAM_OWNSHIP:
        left = 217;
        break;
    case CAM_OVERHEAD:
        left = 109;
        break;
    default:
        break;
    }
    // A left edge of -1 tells the caller that the type has no icon.
    if (left < 0)
        return Rect { -1, -1, -1, -1 };
    return Rect { left, top, left + 53, top + 30 };
}

int32_t OnCameraSelectToggle(int32_t, int32_t, int32_t element, int32_t event)
{
    ScreenElement& e = ThePanel().elements[element];
    if (event == ScreenEventClick) {
        // State 0 is the closed row. As in PopupButtonClick, closing comes before opening, since
        // it resets the pop-up number.
        if (e.state == 0) {
            CloseCameraPanelPopups();
            OpenPopup(kSelectPopup);
        } else {
            OpenPopup(kNoPopup);
        }
        return ScreenGoOn;
    }
    if (event == ScreenEventBeforeElement) {
        CAMERA* c = Head();
        if (!c)
            return ScreenGoOn;
        // The counter advances only while the event camera is showing and wraps at 9, one full
        // round of the three frames.
        if (c->type == CAM_EVENT)
            e.handlerData[0] = (e.handlerData[0] + 1) % 9;
        Rect icon = IconOf(*c, e.handlerData[0]);
        // The ship viewer's type leaves the icon as it was.
        if (icon.left >= 0)
            e.rects[0] = e.rects[1] = icon;
    }
    return ScreenGoOn;
}

int32_t OnCameraSelectChoice(int32_t x, int32_t y, int32_t element, int32_t event)
{
    Screen& s = ThePanel();
    ScreenElement& e = s.elements[element];
    CAMERA* c = Head();
    if (!c)
        return ScreenRefuse;
    if (event == ScreenEventBeforeElement) {
        // Marks the cell of the current view: 0 orbit, 1 target, 2 overhead, 3 behind, 4 own ship.
        // Other types leave the last mark standing.
        if (c->type == CAM_SHIPVIEW)
            e.state = c->subMode == SHIPVIEW_ORBIT ? 0 : c->subMode == SHIPVIEW_TARGET ? 1 : 3;
        else if (c->type == CAM_OVERHEAD)
            e.state = 2;
        else if (c->type == CAM_OWNSHIP)
            e.state = 4;
        return ScreenGoOn;
    }
    if (event != ScreenEventClick)
        return ScreenGoOn;
    OpenPopup(kNoPopup);
    CameraHost& h = GetCameraHost();
    for (int i = 0; i < e.stateCount; ++i) {
        const Rect& r = e.rects[i];
        const Point& at = e.points[i];
        if (x < at.x || x > at.x + (r.right - r.left) || y < at.y || y > at.y + (r.bottom - r.top))
            continue;
        // The orbit and target views need a ship to look at; without one they would fall straight
        // back to the own-ship view.
        if ((i == 0 || i == 1) && !AnyTarget()) {
            h.PlayRefusalSound();
            return ScreenRefuse;
        }
        // Indexed by cell, so the order has to match the states set above. The second number
        // matters for the ship views; the other types pass 3.
        static const int kChoices[5][2] = { { CAM_SHIPVIEW, SHIPVIEW_ORBIT }, { CAM_SHIPVIEW, SHIPVIEW_TARGET },
            { CAM_OVERHEAD, 3 }, { CAM_SHIPVIEW, SHIPVIEW_BEHIND }, { CAM_OWNSHIP, 3 } };
        c->SetMode(kChoices[i][0], kChoices[i][1]);
        if (c->IsGlideEnabled())
            c->StartGlide(2.0f);
        h.PlayMenuSelectSound();
        // The row's conditions test this state, so setting it to 0 hides both row and background.
        s.elements[kSelectToggle].state = 0;
        break;
    }
    return ScreenRefuse;
}

int32_t OnShipDivToggle(int32_t, int32_t, int32_t element, int32_t event)
{
    CAMERA* c = Head();
    if (!c)
        return ScreenRefuse;
    if (event == ScreenEventClick) {
        c->divisionFraming = c->divisionFraming ? 0 : 1;
        if (c->IsGlideEnabled())
            c->StartGlide(2.0f);
    } else if (event == ScreenEventBeforeElement) {
        // The button takes its state from the camera, because the Z key changes the same setting.
        ThePanel().elements[element].state = c->divisionFraming == 1 ? 1 : 0;
    }
    return ScreenGoOn;
}

int32_t OnFreeToggle(int32_t, int32_t, int32_t element, int32_t event)
{
    CAMERA* c = Head();
    if (!c)
        return ScreenRefuse;
    // A click while free returns to the type that was active before, just as the F key does.
    if (event == ScreenEventClick)
        c->SetMode(c->type == CAM_FREE ? c->typeBeforeFree : CAM_FREE, 3);
    else if (event == ScreenEventBeforeElement)
        ThePanel().elements[element].state = c->type == CAM_FREE ? 1 : 0;
    return ScreenGoOn;
}

int32_t OnAutocamToggle(int32_t, int32_t, int32_t element, int32_t event)
{
    CAMERA* c = Head();
    if (!c)
        return ScreenRefuse;
    ScreenElement& e = ThePanel().elements[element];
    // Sets the opposite of what the button shows; before drawing, the state is copied back from
    // the camera, so a change made by key shows too.
    if (event == ScreenEventClick)
        c->autocam = e.state == 1 ? 0 : 1;
    else if (event == ScreenEventBeforeElement)
        e.state = c->autocam ? 1 : 0;
    return ScreenGoOn;
}

int32_t OnScrollButton(int32_t, int32_t, int32_t element, int32_t event)
{
    CAMERA* c = Head();
    ScreenElement& e = ThePanel().elements[element];
    if (!c)
        return ScreenRefuse;
    if (event == ScreenEventClick) {
        // State 2 marks a button with nothing to step, so the click is refused with a sound.
        if (e.state == 2) {
            GetCameraHost().PlayRefusalSound();
            return ScreenRefuse;
        }
        const bool left = element == kLeftScroll;
        // The left button goes to the previous target, or turns the own-ship orbit by plus 45
        // degrees; the right button does the opposite. These are the steps Tab takes with and
        // without shift. Other camera types ignore the click.
        if (c->type == CAM_SHIPVIEW)
            c->CycleTarget(left ? 1 : 0);
        else if (c->type == CAM_OWNSHIP)
            c->StepOrbit(left ? 1 : -1);
        e.handlerData[0] = 5;
        e.state = 0;
        return ScreenGoOn;
    }
    if (event == ScreenEventBeforeDraw) {
        // Greys the button out below two targets and frees it again as soon as there are enough to
        // step.
        if (c->targetCount < 2)
            e.state = 2;
        else if (e.state == 2)
            e.state = 0;
        // Holds the pressed picture for a moment: starting from 5, the counter falls below zero on
        // the sixth draw in state 1 and the button springs back.
        if (e.state == 1 && --e.handlerData[0] < 0)
            e.state = 0;
    }
    return ScreenGoOn;
}

// A click only starts a countdown, so the pressed button can be seen before the panel goes away.
// From 5, the sixth event before the element is drawn hides the panel. The idle value of -1 keeps
// the countdown from running without a click.
int32_t OnCameraOffButton(int32_t, int32_t, int32_t element, int32_t event)
{
    ScreenElement& e = ThePanel().elements[element];
    if (event == ScreenEventClick) {
        e.handlerData[0] = 5;
        return ScreenGoOn;
    }
    if (event == ScreenEventBeforeElement && e.handlerData[0] >= 0) {
        if (--e.handlerData[0] < 0) {
            if (CAMERA* c = Head())
                c->panelShown = 0;
            e.state = 0;
            // Closing the rows here keeps them from being open when the panel is shown again.
            CloseCameraPanelPopups();
        }
    }
    return ScreenGoOn;
}

} // namespace

Screen& CameraPanelScreen()
{
    return ThePanel();
}

void RegisterCameraPanelScreen()
{
    RegisterScreenTable(&ThePanel(), "camera control panel");
}

// Clearing the lowest bit closes a row but keeps its choice: state 7 becomes 6. The selection
// toggle has just two states, so it goes to 0.
void CloseCameraPanelPopups()
{
    Screen& s = ThePanel();
    s.elements[kSpeedButton].state &= ~1;
    s.elements[kTagButton].state &= ~1;
    s.elements[kSelectToggle].state = 0;
    OpenPopup(kNoPopup);
}

// Flips the same flag that the off button clears, but at once and without its countdown. Without a
// camera there is nothing to toggle.
void TogglePanel()
{
    if (CAMERA* c = CameraListHead())
        c->panelShown = c->panelShown ? 0 : 1;
}

// A hidden panel is not run, so its handlers get no events and the button states wait until it is
// shown again.
void RunPanel()
{
    CAMERA* c = CameraListHead();
    if (c && c->panelShown)
        Screen::RunFrame(ThePanel());
}
