#pragma once
// Table-driven screens: a Screen names a bitmap folder and lists up to 40
// elements, each a bitmap cut into state rectangles, drawn at a point per
// state, shown under conditions on other elements' states and clicked as a
// button, a selector or not at all. Handlers decide what a click means.

#include "platform/Surface.h"
#include "platform/Types.h"

#include <cstdint>
#include <memory>

// Handler (x, y, element index or -1 for the screen, event) -> 0 refuse, 1 go on, 2 close.
using ScreenHandler = int32_t (*)(int32_t x, int32_t y, int32_t element, int32_t event);

enum ScreenEvent : int32_t {
    ScreenEventClick = 0,
    ScreenEventBeforeDraw = 1,
    ScreenEventAfterDraw = 2,
    ScreenEventStart = 4,
    ScreenEventTyped = 5,
    ScreenEventBeforeElement = 6,
    ScreenEventAfterElement = 7,
    ScreenEventEnd = 8,
};

enum ScreenResult : int32_t { ScreenRefuse = 0, ScreenGoOn = 1, ScreenClose = 2 };

enum ScreenElementKind : int32_t { ElementSelector = 0, ElementButton = 1, ElementPicture = 2 };

struct ScreenCondition {
    int32_t element = -1; // negative: no condition
    int32_t value = 0;
    bool mustEqual = false;
};

struct ScreenElement {
    static constexpr int kMaxStates = 10;
    static constexpr int kMaxConditions = 5;

    char name[52] = {};
    int32_t kind = ElementPicture;
    bool shown = true;
    int32_t state = 0;
    int32_t stateCount = 1;
    bool clickSound = false;
    Rect rects[kMaxStates] = {};
    Point points[kMaxStates] = {};
    int32_t handlerData[8] = {};
    int32_t conditionCount = 0;
    ScreenCondition conditions[kMaxConditions] = {};
    ScreenHandler handler = nullptr;
    std::shared_ptr<platform::Surface> surface;
    char bitmap[60] = {};
};

struct Screen {
    static constexpr int kMaxElements = 40;

    bool buttonLatch = false;
    int32_t hoverFrames = 0;
    int32_t lastCursorX = -1;
    int32_t lastCursorY = -1;
    bool textInput = false;
    bool loaded = false;
    char folder[50] = {};
    ScreenHandler handler = nullptr;
    Screen* parent = nullptr;
    ScreenElement elements[kMaxElements];

    // Elements in use: up to the first with an empty name.
    int ElementCount() const;

    static bool IsElementVisible(const Screen& screen, int element);
    static void DrawElement(Screen& screen, ScreenElement& element, int x, int y, int index);
    static int32_t Draw(Screen& screen, int x, int y);
    static void LoadSurfaces(Screen& screen);
    static void ReleaseSurfaces(Screen& screen);
    static int32_t HandleClick(Screen& screen, int x, int y, bool pressed, bool latch);
    static bool RunFrame(Screen& screen);
    static bool RunModal(Screen& screen);
    static void Redraw(Screen& screen, int frames);

    // Checks a screen record once at start-up: element list, states, rectangles,
    // condition indices and cycles, parents. Logs each fault; false when any.
    static bool CheckTable(const Screen& screen, const char* name);
};

void ResetTextInput(Screen& screen);

// Every static screen record registers here (its owner's register function,
// called by the program's start-up), so that start-up checks all of them in
// one go. A record registered again is kept once.
void RegisterScreenTable(Screen* screen, const char* name);
// Checks every registered record; logs each fault, false when any.
bool CheckScreenTables();

// The typed text of the screen taking text, filled each frame; handlers read it on event 5.
constexpr int kTypedTextSize = 48;
const char* ScreenTypedText();
