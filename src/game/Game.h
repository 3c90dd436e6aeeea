#pragma once
// The one global game object: preferences, the engine, the battle state, the
// state of the battle screen, the flags that end a battle or the program, the
// switches of the engine ini file and the frame timer.

#include "battle/GameWorld.h"
#include "battle/ServiceStandIns.h"
#include "engine/VKTLIB.h"

#include <cstdint>
#include <set>
#include <string>

struct GameSettings {
    int32_t gameSpeed = 0; // 0 NORMAL, 1 FAST, 2 FASTER, 3 TURBO (4 and 5 unoffered)
    float musicVolume = 1.0f;
    float voiceVolume = 1.0f;
    float effectsVolume = 1.0f;
    int32_t dataTagMode = 2;
};

// Battle commands of the function bar, its pop-outs and the battle keys.
enum GameCommand {
    CMD_PAUSE = 1,
    CMD_END_GAME = 4,
    CMD_END_GAME_CANCEL = 5,
    CMD_EXIT = 6,
    CMD_EXIT_CANCEL = 7,
    CMD_ACCELERATE_END = 9,
    CMD_SPEED_NORMAL = 12,
    CMD_SPEED_FAST = 13,
    CMD_SPEED_FASTER = 14,
    CMD_SPEED_TURBO = 15,
    CMD_CAMERA_CONTROLS = 40,
    CMD_TOGGLE_MAP = 41,
    CMD_VICTORY = 400,
    CMD_BRIEFING = 401,
    CMD_ALL_SHIPS = 402,
    CMD_PREFERENCES = 404,
    CMD_FULL_HALF_SCREEN = 406,
};

class Game {
public:
    Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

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
    void AccelerateEnd();
    void ToggleMap();
    void ToggleInterface();
    void ShowAlert(const char* text);
    void SetBusyCursor(bool busy) { busyCursor = busy ? 1 : 0; }
    // The 3D view's rectangle from the top-left corner: 640 x 320 above the panels, 640 x 480 without them.
    void SetViewSize(int width, int height);

    // Names of the files of a folder matching a pattern, into 256 rows of 128
    // bytes; the number of rows filled. Nothing matching leaves the rows as they were.
    int EnumerateFiles(const char* folder, const char* pattern, char (*names)[128]);

    // Reads a scenario file into the battle state; false (with one diagnostic
    // line naming the fault) when the file is missing or breaks a limit, and
    // the battle state is then left empty.
    bool LoadScenario(const char* path);

    // Victory points: a side's mission points by battle type, and the damage points it earned.
    int GetMissionPoints(int side);
    int GetDamagePoints(int side);

    // Screen state
    uint8_t interfaceHidden = 0;
    int helpContext = 0;
    int previousHelpContext = 0;
    int frontEndScreen = 0;
    int openPanelId = 0;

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
    float keyRepeatTimers[256] = {};
    float clickLatch = 0.0f;
    float rightClickLatch = 0.0f;
    uint8_t applicationGuid[16]
        = { 0x54, 0x4d, 0x61, 0x63, 0x68, 0x69, 0x61, 0x01, 0x9b, 0x3e, 0x41, 0x5c, 0x27, 0xd0, 0x6f, 0x12 };

    // Run flags
    uint8_t quitRequested = 0;
    uint8_t battleOver = 0;
    uint8_t userEndedGame = 0;
    uint8_t runEditorAtExit = 0;
    float EndGameCounter = 30.0f;

    GameWorld world;

    uint8_t hoverHelp = 1;
    int redirect = 0;

    // Battle settings
    uint8_t torpedoCodeByte = 0;
    int playerDivision = 0;
    int difficulty = 1;
    int divisionTextures[4] = {};
    uint8_t singleDivisionMode = 0;
    uint8_t cloudPreference = 1;
    uint8_t preferenceBytes[4] = { 0, 1, 1, 0 };
    uint8_t gameMessageText = 1; // reports shown on screen (the Game preference page)
    uint8_t multiplayerLobby = 0;
    uint8_t campaignBattle = 0;
    uint8_t restrictedVisibility = 0;
    uint8_t restrictedAmmunition = 0;
    uint8_t restrictedEnemyDamageInfo = 0;
    uint8_t restrictedVictoryPointsInfo = 0;
    uint8_t mistakenManeuvers = 0;
    uint8_t limitedCourseChanges = 0;
    uint8_t dudTorpedoes = 0;
    uint8_t nationalCharacteristics = 0;
    uint8_t bEnemyShipSighted[2] = {};

    uint8_t panelDirty = 1;
    int ambientSerial = -1;
    int musicSerial = -1;
    uint8_t replayViewerByte = 0;
    int movieNumber = 0;
    uint8_t busyCursor = 0;

    // Frame timer
    double lastFrameStamp = 0.0;
    float frameTime = 0.0f;

    // Results of the after-battle resolution, by side and index
    uint8_t lostToFire[2][kShipsPerSide] = {};
    uint8_t lostOnWithdrawal[2][kShipsPerSide] = {};
    uint8_t damagedOnWithdrawal[2][kShipsPerSide] = {};

    // Totals of the last scoring, read by a campaign after a battle
    float playerVictoryPoints = 0.0f;
    float enemyVictoryPoints = 0.0f;

    // One of four impact sounds at a ship hit by a shell; nothing when quiet.
    void PlayShellHitSound(Ship* ship, bool quiet);

private:
    bool LoadScenarioFile(const char* path);

    std::set<std::string> shownAlerts;
};

extern Game game;
