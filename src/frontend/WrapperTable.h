#pragma once
// The 21 front-end screens as static, writable records: button sheets,
// buttons with their hot rectangles, what a press does and where it leads.
// Handlers change states, actions and targets at run time and the changes
// stay for the rest of the run.

#include <cstdint>

constexpr int kWrapperScreens = 21;
constexpr int kWrapperButtons = 45;
// Screen numbers past the table: none loaded yet, and leave the front end.
constexpr int kNoWrapperScreen = 21;
constexpr int kLeaveWrapper = 22;
constexpr int kNoTarget = 23;

enum WrapperButtonState : int32_t {
    kButtonSelected = 0,
    kButtonNormal = 1,
    kButtonGreyed = 2,
    kButtonOwnDrawing = 3,
    kButtonHidden = 4,
    kButtonEnd = 5,
};

enum WrapperAction : int32_t {
    kActionHandler = 0,
    kActionGoTo = 1,
    kActionBack = 2,
    kActionLeave = 3,
    kActionInert = 4,
};

// The groups of a group reset; 5 resets them all.
constexpr int kAllGroups = 5;

struct WrapperRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct WrapperSheet {
    char name[128] = {};
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct WrapperButton {
    int32_t state = kButtonEnd;
    WrapperRect source;
    WrapperRect destination;
    int32_t action = kActionHandler;
    int32_t target = kNoTarget;
    int32_t group = 4;
};

struct WrapperScreen {
    WrapperSheet sheets[4];
    int32_t itemCount = 0;
    int32_t initialSelection[5] = { -1, -1, -1, -1, -1 };
    WrapperButton buttons[kWrapperButtons];
};

// The table as the program starts with it.
WrapperScreen* WrapperScreenTable();
// Back to the starting contents (tests; the game never reloads it).
void ResetWrapperScreenTable();

// Main selection buttons (index on screen 0).
enum MainSelectionButton {
    kMainAtlantic = 0,
    kMainPacific = 1,
    kMainExit = 2,
    kMainCampaign = 3,
    kMainScenarios = 4,
    kMainLoadGame = 5,
    kMainMultiplayer = 6,
    kMainEnd = 7,
};
