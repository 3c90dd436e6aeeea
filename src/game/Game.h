#pragma once
// The one global game object: preferences, the engine, the battle state, the
// state of the battle screen, the flags that end a battle or the program, the
// switches of the engine ini file and the frame timer.

#include "battle/BattleHost.h"
#include "battle/GameWorld.h"
#include "battle/ServiceStandIns.h"
#include "engine/VKTLIB.h"
#include "panels/PanelFrame.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>

class MULTIPLAYER;

struct GameSettings {
    float musicVolume = 1.0f;
    float voiceVolume = 1.0f;
    float effectsVolume = 1.0f;
};

// Battle commands of the function bar, its pop-outs and the battle keys.
enum GameCommand {
    CMD_PAUSE = 1,
    CMD_EXIT_BUTTON = 2,
    CMD_END_GAME_BUTTON = 3,
    CMD_END_GAME = 4,
    CMD_END_GAME_CANCEL = 5,
    CMD_EXIT = 6,
    CMD_EXIT_CANCEL = 7,
    CMD_SAVE_GAME = 8,
    CMD_ACCELERATE_END = 9,
    CMD_GAME_SPEED_BUTTON = 11,
    CMD_SPEED_NORMAL = 12,
    CMD_SPEED_FAST = 13,
    CMD_SPEED_FASTER = 14,
    CMD_SPEED_TURBO = 15,
    CMD_CAMERA_CONTROLS = 40,
    CMD_TOGGLE_MAP = 41,
    CMD_VICTORY = 400,
    CMD_BRIEFING = 401,
    CMD_ALL_SHIPS = 402,
    CMD_SHIP_VIEWER = 403,
    CMD_PREFERENCES = 404,
    CMD_FULL_HALF_SCREEN = 406,
};

class Game : public BattleHost, public PanelHost {
public:
    // Reads nothing and starts nothing: the global game is made before main, StartUp runs from main.
    Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Everything before the front end, first thing in main: the error box of
    // fatal errors, the ini switches, the battle's tables and master ship
    // list, the game as the battle's host, the flip's popup hook and the check
    // of every screen record. False (after a line naming the fault) when the
    // game cannot run.
    bool StartUp();
    // After StartUp: the window, the disk-space probe, the catalog, the engine,
    // cursors and fonts, the title, the 3D world and the saved-games folder.
    // False (after a message) when the program cannot run.
    bool StartEngine();
    // The sound system on the engine's switch, and the front end's music.
    void StartAudio();
    // The front end's set-up, then the front end and the game modes until the player leaves.
    void RunTopLoop();
    // Everything start-up made, released in reverse.
    void ShutDown();
    void ShowTitle();
    void ShowBriefingScreen();
    void ShowVictoryScreen();
    void ShowVictoryScreens() override { ShowVictoryScreen(); }
    // The flip's sound pass: the battle's pause and run-to-end reach the upkeep.
    void ReapFrameSounds();

    // Reads the nine switches of "Ini\VktLib.ini" (lines 12 to 20); a missing or short file keeps the defaults.
    void ReadIniSwitches(const char* path);

    void SetGameSpeed(int index);
    float UpdateFrameTime();
    float GetFrameTime() const { return frameTime; }
    // A command of the function bar or the panels: refused while the general
    // popup is open; else offered to the open panel, then to DoCommand.
    bool DispatchCommand(int command, int value);
    bool HandlePanelMouse(int command, int value, Ship* ship);
    bool DoCommand(int command, int value);
    void ToggleMap();
    void ToggleInterface() override;
    void PlayMenuSelectSound() override;
    // The camera control panel over the right edge of the 3D view.
    void ToggleCameraPanel();

    // The battle interface: the function bar and every bottom panel, once for the run.
    void InitInterface();
    bool ReleasePanels();
    // One frame of the battle screen after the step (the 3D view or the map, the
    // panel, messages, ticker, status texts, function bar, overlays, help, flip).
    void UpdateFrame(float step, int x, int y);
    void UpdateShipPopup();
    // While the right button is held over a panel's target box, that target's big tag; while
    // it or shift is held over a ship tab, that ship's.
    void DrawPanelTargetTag(Ship* selected);
    // The session of the network battle being fought; null in single play.
    MULTIPLAYER* NetworkSession() const;
    void FollowNetworkPage();
    void DrawTooltips(int x, int y);
    // The hover help of the front end's screens, at the cursor.
    void DrawFrontEndTooltips();
    void DrawMessageLines(float dt);
    void DrawSpeedIndicator(int x, int y);
    void DrawAccelerateEnd();
    void HandlePanelClick(int x, int y);
    bool HandleFunctionBarClick(int x, int y);
    // The battle keys of one frame (by the state the input object polled).
    void HandleBattleKeys();
    void HandleShiftKeys();
    void HandleCtrlKeys();
    bool IsShiftDown() const;
    bool IsCtrlDown() const;
    bool SelectByNumber(int number) { return Panels().SelectByNumber(number); }
    // One frame of the battle loop: input, keys, clicks, frame time, the step
    // and the drawing. The frame time is measured, or fixedFrameTime when set.
    void BattleFrame();
    // The battle's host: the alert box, the pointer and the battle screen around the 3D view.
    void ShowAlert(const char* text) override;
    void SetBusyCursor(bool busy) override;
    void OpenBattleScreen(bool freshlyLoaded) override;
    void CloseBattleScreen() override;
    bool MeasuredFrameRate(float& rate) const override;
    int Redirect() const override { return redirect; }
    // The whole battle with the frame timer, until it is over or the player leaves.
    void RunBattle();
    // The frame timer starts again: time spent on a screen over the battle is no step.
    void RestartFrameTimer();
    // The 3D view's rectangle from the top-left corner: 640 x 320 above the panels, 640 x 480 without them.
    void SetViewSize(int width, int height);

    // Names of the files of a folder matching a pattern, into 256 rows of 128
    // bytes; the number of rows filled. Nothing matching leaves the rows as they were.
    int EnumerateFiles(const char* folder, const char* pattern, char (*names)[128]);

    // Screen state: the bottom panel's own, kept by the panel frame.
    uint8_t& interfaceHidden = Panels().interfaceHidden;
    int& helpContext = Panels().helpContext;
    int& previousHelpContext = Panels().previousHelpContext;
    int& openPanelId = Panels().openPanelId;

    GameSettings settings;
    VKTLIB engine;

    // Frame statistics
    int frameCount = 0;
    float frameTimeSum = 0.0f;

    uint8_t frontEndShown = 1;
    // Switches 1, 2, 3, 5, 6, 7, 8, 9 of the engine ini file; switch 4 is hoverHelp.
    uint8_t showTitleSwitch = 1;
    uint8_t iniSwitch2 = 1;
    uint8_t iniSwitch3 = 1;
    uint8_t frameRateSwitch = 0;
    uint8_t balancingLogSwitch = 0;
    uint8_t iniSwitch7 = 0;
    uint8_t iniSwitch8 = 0;
    uint8_t iniSwitch9 = 0;
    uint8_t seaSwells = 0;
    // The funnel-smoke preference: funnels smoke while it is 1.
    uint8_t smokestacksOn = 0;
    float keyRepeatTimers[256] = {};
    float& clickLatch = Panels().clickLatch;
    float rightClickLatch = 0.0f;
    uint8_t applicationGuid[16]
        = { 0x54, 0x4d, 0x61, 0x63, 0x68, 0x69, 0x61, 0x01, 0x9b, 0x3e, 0x41, 0x5c, 0x27, 0xd0, 0x6f, 0x12 };

    // Run flags
    uint8_t quitRequested = 0;
    uint8_t runEditorAtExit = 0;

    GameWorld& world = World();

    uint8_t& hoverHelp = Panels().hoverHelpOn;
    int redirect = 0;
    // Frames of the battle screen drawn, and the bottom panel's redraw period.
    int updateFrameCount = 0;
    int panelRedrawPeriod = 80;
    uint8_t panelRefreshOnReturn = 0;
    uint8_t allShipsKeyWasDown = 0;
    uint8_t shipPopupLatch = 0;
    // Called at the start of every battle frame: scripted runs inject their input here.
    std::function<void()> battleFrameHook;
    // A fixed frame time for scripted runs (0: measure it).
    float fixedFrameTime = 0.0f;
    // The bottom panel as last drawn, restored on frames that do not redraw it.
    platform::Surface panelCache;
    // The battle loop waits so that it draws at most 100 frames a second.
    double lastFramePresented = 0.0;

    // Battle settings
    uint8_t torpedoCodeByte = 0;
    uint8_t cloudPreference = 1;
    uint8_t preferenceBytes[4] = { 0, 1, 1, 0 };
    uint8_t multiplayerLobby = 0;

    uint8_t& panelDirty = Panels().panelDirty;
    int ambientSerial = -1;
    int musicSerial = -1;
    uint8_t replayViewerByte = 0;
    uint8_t busyCursor = 0;

    // Frame timer
    double lastFrameStamp = 0.0;
    float frameTime = 0.0f;
};

extern Game game;

// The whole program after the globals are made: start-up, the top loop and the
// shutdown. 0 after a normal end; negative when start-up failed.
int RunGame();
