#pragma once
// The front end ("wrapper"): the loop that runs the 21 screens of
// WrapperTable.h in a message loop of its own, the button handlers, the
// drawing, the save and load dialogs, the victory screens and the credits.
// What it needs of the program above it (the click latch, the quit flag,
// the hover help, the flip, the in-battle pages, the campaign, multiplayer
// and the battle generator) comes through the FrontEndHost the game installs;
// without one it runs on a headless host of its own.

#include "frontend/WrapperTable.h"
#include "platform/Surface.h"

#include <cstdint>
#include <functional>
#include <string>

class INPUT;
class VKTLIB;

// What the top loop does after the front end returns.
enum GameMode { kModeNone = 0, kModeCampaign = 1, kModeSingleBattle = 2, kModeMultiplayerBattle = 3 };

struct FrontEndState {
    uint8_t done = 0;
    int32_t passCount = 0;
    int32_t lastHit = -1;
    int32_t previousHit = -1;
    int32_t lastReleasedScreen = kNoWrapperScreen;
    double lastClickTime = 0.0;
    float lastClickInterval = 0.0f;
    int32_t selectedButton = -1;
    uint8_t suppressClickSound = 0;
    uint8_t changedByDoubleClick = 0;
    char typedText[100] = {};
    uint8_t textTyped = 0;
    uint8_t frontEndActive = 0;
    uint8_t firstActivationSeen = 0;
    // The Enter key was down at the last pass: a save by Enter acts once per press.
    uint8_t enterWasDown = 0;
    // The refusal of a typed save name, shown under the field until this pass.
    int32_t nameRefusedUntilPass = 0;
};

// Values the handlers keep between visits.
struct FrontEndValues {
    int32_t wrapperScreen = 0;
    int32_t gameMode = kModeNone;
    int32_t quitProgram = 0;
    int32_t huddleColumnCount[4] = {};
    int32_t huddleColumnTop[4] = {};
    int32_t huddleCamouflage[4] = { 1, 1, 1, 1 };
    int32_t briefingColumnCount[4] = {};
    int32_t scenarioListKind = 0;
    int32_t scenarioListTop = 0;
    int32_t scenarioCounts[2] = {};
    int32_t selectedScenario = -1;
    int32_t listSavedBattles = 1;
    int32_t savesMade = 0;
    uint8_t briefingInfoShown = 0;
    uint8_t advancedOptionsOpen = 0;
    int32_t openOptionGroup = 18;
    uint8_t generatedBattle = 0;
    uint8_t battleLoaded = 0;
    int32_t huddleColumn = 0;
};

FrontEndState& WrapperState();
FrontEndValues& Wrapper();

// The screens the battle generator's settings screen (15) draws and clicks
// through; the game installs them from the campaign, which lies above the front end.
struct GeneratorScreenHooks {
    std::function<void()> reset;
    std::function<void(int group)> openGroup;
    std::function<int(int x, int y, int group)> hitTestChoice;
    std::function<void(int group, int item)> applyChoice;
    std::function<void(const char* typed)> editVisibility;
    std::function<bool()> takeVisibilityEntry;
    std::function<std::string(int row)> summaryText;
    std::function<void(
        int group, platform::Surface& backBuffer, const platform::Surface& lit, const platform::Surface& dark)>
        drawChoices;
    std::function<const char*()> visibilityEntry;
    std::function<void(platform::Surface& backBuffer, bool caret)> drawVisibilityEntry;
    std::function<bool(int selectedMonth, int selectedYear)> generate;
    std::function<void(int& month, int& year)> selectedDate;
};

// Screens 5 to 13 (name, connection, join or create, address, sessions,
// session name, host settings, lobby, huddle) drive the network session,
// which lies above the front end: the multiplayer layer installs them here.
class MultiplayerScreens {
public:
    virtual ~MultiplayerScreens() = default;
    // The screen was loaded (after its sheets, before the group reset).
    virtual void Loaded(int screen) = 0;
    // Before the button rules and the common button pass.
    virtual void DrawFore(int screen) = 0;
    virtual void ApplyButtonRules(int screen) = 0;
    // After the common button pass: captions, fields, lists and the per-pass work.
    virtual void DrawAfter(int screen) = 0;
    // A chat line is being typed: presses are refused.
    virtual bool TypingChat() const = 0;
    // Refines a press before its action (the huddle's claimed column); false ends the press.
    virtual bool Preprocess(int screen, int& button, int x, int y) = 0;
    virtual void ActionZero(int screen, int button) = 0;
    // Action 1; false leaves the press to the table's target.
    virtual bool ActionOne(int screen, int button) = 0;
    virtual void DoubleClick(int screen, int button) = 0;
    // Back (action 2) from the screen.
    virtual void Back(int screen) = 0;
    // A session object exists (the battle generator then leads to the lobby).
    virtual bool SessionOpen() const = 0;
    // Leaving a screen: its lobby chat lines go with it.
    virtual void Released(int screen) = 0;
};

void SetMultiplayerScreens(MultiplayerScreens* screens);
MultiplayerScreens* InstalledMultiplayerScreens();

class FrontEndHost {
public:
    virtual ~FrontEndHost() = default;
    // The shared latch of handled clicks (seconds), the program's quit flag and the hover help.
    virtual float& ClickLatch() = 0;
    virtual uint8_t& QuitRequested() = 0;
    virtual int& HelpContext() = 0;
    virtual int& SavedHelpContext() = 0;
    virtual platform::Surface& BackBuffer() = 0;
    virtual INPUT* Input() { return nullptr; }
    // The engine whose 3D side the ship viewer borrows; none: no 3D view.
    virtual VKTLIB* Engine() { return nullptr; }
    virtual void Flip() { }
    virtual void RestoreSurfaces() { }
    virtual void SetBusyCursor(bool) { }
    virtual void DrawTooltips() { }
    // The All Ships page of the final result (the battle screen's).
    virtual void RunAllShipsScreen() { }
    // The preference pages; 1 once the player leaves them.
    virtual int RunPreferenceScreens(int mode) = 0;
    // Campaign entries, installed by the campaign when it lands.
    virtual bool CampaignAvailable() const { return false; }
    virtual bool SaveCampaign(const char*) { return false; }
    virtual bool LoadCampaign(const char*) { return false; }
    virtual bool MultiplayerAvailable() const { return false; }
    virtual GeneratorScreenHooks* GeneratorScreen() { return nullptr; }
};

void SetFrontEndHost(FrontEndHost* host);
FrontEndHost& FrontHost();

// The clock of double clicks and of the saved-game rows, in milliseconds;
// tests set their own (an empty function restores the platform's).
void SetFrontEndClock(std::function<double()> clock);
double FrontEndClockMs();
// Called once per pass of the loop; tests script their input here.
void SetWrapperIdleHook(std::function<void()> hook);

// Start-up set-up, then the loop from Wrapper().wrapperScreen until a screen above 20.
void InitWrapper();
void RunWrapper();
void LoadWrapperScreen();
void ReleaseWrapperScreen(int screen);
void DrawWrapperScreen();
void OnWrapperButton(int button);
int HitTestWrapperButton(int x, int y);
void ResetWrapperButtonGroup(int screen, int group);
float GetClickInterval();
// One pass of the click pipeline for the cursor at (x, y) with the left button as given;
// false when it ends the message pass.
bool WrapperClick(int x, int y, bool leftDown);

// The save screen (4) and the load screen (18) run from a battle; the load dialog says whether a game was loaded.
void RunSaveGameDialog();
bool RunLoadGameDialog();
void DrawSaveGameList();
// The typed save name, refused (false) when the file layer would refuse it.
bool EditTypedSaveName(const char* typed);

// The victory screens' scores (16 during the battle, 17 after it).
void DrawVictoryPoints(int screen);
void DrawVictoryLevel(float playerTotal, float enemyTotal);
void DrawCredits();

// The huddle's ship tags (screens 3 and 13).
void DrawHuddleDivisionTags(int side, int count, const int* indices, int first);
void DrawHuddleShipTag(int side, int index, int x, int y);
