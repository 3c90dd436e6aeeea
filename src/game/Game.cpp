/*
 * Wires the game object together at start-up, carries out battle commands and switches the view
 * between the 3D scene, the map and the panels. StartUp loads the battle's tables, hands callbacks
 * to the engine, camera and panels, and then checks the screen records, returning false at the
 * first failing check. In a battle, DispatchCommand passes a command to the panel handler and then
 * to DoCommand, which changes the world, the page in redirect or the view. ToggleMap,
 * ToggleInterface and the opening and closing of the battle screen share the map flag, the hidden
 * flag and the view size, so these must change together.
 */
#include "game/Game.h"

#include "base/MasterShipList.h"
#include "battle/BattleRunner.h"
#include "battle/MapView.h"
#include "battle/Replay.h"
#include "battleview/Camera.h"
#include "battleview/ReplayScreen.h"
#include "battleview/Tags.h"
#include "battleview/Ticker.h"
#include "campaign/Campaign.h"
#include "divisions/Division.h"
#include "engine/ErrorScreen.h"
#include "engine/GeneralPopup.h"
#include "engine/Input.h"
#include "engine/Sounds.h"
#include "frontend/FrontEnd.h"
#include "frontend/Options.h"
#include "frontend/PreferencePages.h"
#include "frontend/ShipViewer.h"
#include "game/GameCampaign.h"
#include "game/GameFrontEndHost.h"
#include "game/GameMapHost.h"
#include "game/GamePanelServices.h"
#include "multiplayer/BattlePanels.h"
#include "panels/DivisionPanels.h"
#include "panels/PanelFrame.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Time.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

// Its reference members bind to World() and Panels() during construction, so both calls must
// already work before main runs.
Game game;

Game::Game()
{
    // The address is handed over, not the value, so a later change of smokestacksOn needs no
    // second call.
    FUNNELSMOKE::preference = &smokestacksOn;
}

bool Game::StartUp()
{
    // First, so that whatever fails from here on can be shown.
    InstallFatalErrorBox();
    ReadIniSwitches("Ini\\VktLib.ini");
    if (!StartUpBattle()) {
        platform::DebugOutput("Game::StartUp() - the ship class, torpedo or gun table is missing or broken\n");
        return false;
    }
    // Takes the ship classes as input, so StartUpBattle must have filled them first.
    if (!LoadScenarioGeneratorMasterShipList(world.shipClasses, world.shipClassCount)) {
        platform::DebugOutput("Game::StartUp() - the master ship list is missing or broken\n");
        return false;
    }
    SetBattleHost(this);
    FlipHooks hooks;
    hooks.updateGeneralPopup = UpdateGeneralPopup;
    // The hooks capture nothing and reach the state through the global game, so they read its
    // current values when the flip calls them.
    hooks.reapSounds = [] { game.ReapFrameSounds(); };
    hooks.runningToEnd = [] { return game.world.accelerating != 0; };
    hooks.battleWorld = [](SCENEOBJECT*& ocean, SCENEOBJECT*& sky, bool& night) {
        ocean = game.world.ocean;
        sky = game.world.sky;
        night = game.world.IsNight();
    };
    hooks.paused = [] { return game.world.paused != 0; };
    engine.SetFlipHooks(hooks);
    CameraHooks cameraHooks;
    cameraHooks.makeCamera = MakeEngineCamera;
    cameraHooks.update = UpdateEngineCamera;
    cameraHooks.cullShipVisuals = CullEngineShipVisuals;
    engine.SetCameraHooks(cameraHooks);
    SetShipPicker(PickShipIndex);
    RegisterGeneralPopupScreen();
    RegisterGameCampaign();
    RegisterCameraPanelScreen();
    RegisterReplayScreen();
    RegisterBattlePanelTables();
    // BattleFrame and RunBattle clear entries of this same array, which is how a latched key
    // becomes free again.
    SetBattleKeyLatches(keyRepeatTimers);
    options::RegisterPreferenceScreens();
    InstallGameOptions();
    if (!CheckScreenTables()) {
        platform::DebugOutput("Game::StartUp() - a screen record is broken\n");
        return false;
    }
    InstallGameMapHost();
    panels::InstallDivisionPanelHooks();
    InstallGamePanelServices();
    InstallCampaignCalls();
    // Depends on ReadIniSwitches having run above; before that the switch holds its default of 0.
    CampaignSettings().balancingLogOn = balancingLogSwitch != 0;
    // Every battle the player fights can be watched again afterwards.
    SetRecordNewBattles(true);
    return true;
}

// Skips eleven lines, then reads one switch from each of the next nine. Reading stops at the first
// missing or malformed line: switches already read keep their new value and the rest keep their
// defaults.
void Game::ReadIniSwitches(const char* path)
{
    FILE* file = platform::OpenFile(path, "r");
    if (!file)
        return;
    // Holds 256 characters and the terminator. A longer line comes back in pieces, and each piece
    // counts as a line here.
    char line[257];
    for (int i = 0; i < 11; ++i) {
        if (!fgets(line, sizeof line, file)) {
            fclose(file);
            return;
        }
    }
    uint8_t* targets[9] = { &showTitleSwitch, &iniSwitch2, &iniSwitch3, &hoverHelp, &frameRateSwitch,
        &balancingLogSwitch, &iniSwitch7, &iniSwitch8, &iniSwitch9 };
    for (uint8_t* target : targets) {
        if (!fgets(line, sizeof line, file))
            break;
        // A word, a tab, a word, a blank and a decimal integer.
        char first[257], second[257];
        int value = 0;
        // The widths of 256 leave room for the terminator in both buffers. A line of "Title", a
        // tab, "on 1" gives three fields and the value 1. The low byte is what gets stored, so 256
        // would become 0.
        if (sscanf(line, "%256[^\t]\t%256s %d", first, second, &value) != 3)
            break;
        *target = static_cast<uint8_t>(value & 0xFF);
    }
    fclose(file);
}

void Game::SetGameSpeed(int index)
{
    // Stored before the send, because SendGameSpeed takes no argument that could carry the new
    // index.
    world.gameSpeed = index;
    if (multiplayerSession)
        multiplayerSession->SendGameSpeed();
}

// Turns the milliseconds since the last call into seconds, so 25 ms gives 0.025. A result above
// one second, below zero or not a number becomes 1.0, which limits the step after a long stall or
// a clock set back. The stamp moves on in either case.
float Game::UpdateFrameTime()
{
    double now = platform::TimeMs();
    frameTime = static_cast<float>((now - lastFrameStamp) / 1000.0);
    lastFrameStamp = now;
    if (frameTime > 1.0f || frameTime < 0.0f || std::isnan(frameTime))
        frameTime = 1.0f;
    return frameTime;
}

// True means that the command ends the battle or the program. The panel handler's answer does not
// decide anything here: DoCommand runs after it either way.
bool Game::DispatchCommand(int command, int value)
{
    if (IsGeneralPopupOpen())
        return false;
    HandlePanelMouse(command, value, world.GetShip(world.playerSide, world.selectedShip));
    return DoCommand(command, value);
}

bool Game::HandlePanelMouse(int, int, Ship*)
{
    // The bottom panels' mouse handlers arrive with the panels.
    return false;
}

// Returns true for CMD_END_GAME and CMD_EXIT and false for the rest, unknown commands included.
// Adding the frame time to clickLatch makes it non-zero, so a mouse button still held does not act
// again until BattleFrame finds it up and clears the latch.
bool Game::DoCommand(int command, int value)
{
    (void)value;
    PanelFrame& panels = Panels();
    switch (command) {
    case CMD_PAUSE:
        clickLatch += frameTime;
        world.paused = world.paused ? 0 : 1;
        // The flag has already been flipped, so it tells which of the two messages the other side
        // needs.
        if (multiplayerSession) {
            if (world.paused)
                multiplayerSession->SendPause();
            else
                multiplayerSession->SendUnpause();
        }
        return false;
    // Ends the battle alone, through battleOver. CMD_EXIT sets quitRequested instead, which
    // RunBattle also passes to FinishBattle.
    case CMD_END_GAME:
        clickLatch += frameTime;
        world.userEndedGame = 1;
        platform::DebugOutput("Game.cpp: Game over due to user quit.\n");
        world.battleOver = 1;
        return true;
    case CMD_END_GAME_CANCEL:
        panels.CloseFunctionBarPopOut(10);
        return false;
    case CMD_EXIT:
        clickLatch += frameTime;
        quitRequested = 1;
        platform::Sleep(1);
        return true;
    case CMD_EXIT_CANCEL:
        panels.CloseFunctionBarPopOut(11);
        return false;
    case CMD_ACCELERATE_END:
        clickLatch += frameTime;
        world.AccelerateEnd();
        panels.CloseFunctionBarPopOut(10);
        return false;
    case CMD_SPEED_NORMAL:
    case CMD_SPEED_FAST:
    case CMD_SPEED_FASTER:
    case CMD_SPEED_TURBO:
        // Relies on the four speed commands being consecutive: CMD_SPEED_FASTER is 14, and 14 - 12
        // gives index 2.
        SetGameSpeed(command - CMD_SPEED_NORMAL);
        return false;
    case CMD_SAVE_GAME:
        clickLatch += frameTime;
        RunSaveGameDialog();
        // Without this the time spent in the dialog would count as one long battle frame.
        RestartFrameTimer();
        return false;
    case CMD_VICTORY:
        clickLatch += frameTime;
        ShowVictoryScreen();
        return false;
    case CMD_BRIEFING:
        clickLatch += frameTime;
        ShowBriefingScreen();
        return false;
    case CMD_ALL_SHIPS:
        clickLatch += frameTime;
        redirect = 1;
        previousHelpContext = helpContext;
        helpContext = 1;
        // The key that opened the page may still be down. Marking it as down keeps UpdateFrame
        // from taking it for the key press that closes the page.
        allShipsKeyWasDown = 1;
        return false;
    case CMD_SHIP_VIEWER: {
        clickLatch += frameTime;
        const Ship* ship = world.GetShip(world.playerSide, world.selectedShip);
        // The viewer stops the battle while it runs: the other side of a network battle would not wait.
        if (multiplayerSession || !ship) {
            PlayRazzSound();
            return false;
        }
        RunShipViewer(ship->classIndex);
        // Back to the battle as it was: the time spent in the viewer is no battle time.
        RestartFrameTimer();
        panelDirty = 1;
        return false;
    }
    case CMD_PREFERENCES:
        clickLatch += frameTime;
        // UpdateFrame runs the preference pages while redirect is 2 and sets it back to 0 when
        // they report that they are done.
        redirect = 2;
        previousHelpContext = helpContext;
        helpContext = 15;
        return false;
    default:
        break;
    }
    if (command == CMD_CAMERA_CONTROLS) {
        clickLatch += frameTime;
        // The camera panel lies over the 3D view, so an open map has to go first.
        if (world.mapShown) {
            ToggleMap();
            world.mapShown = 0;
            FreeMap();
        }
        ToggleCameraPanel();
        return false;
    }
    if (command == CMD_TOGGLE_MAP) {
        clickLatch += frameTime;
        ToggleMap();
        ToggleCameraPanel();
        return false;
    }
    if (command == CMD_FULL_HALF_SCREEN) {
        if (!world.mapShown) {
            clickLatch += frameTime;
            if (panels.coreMenu) {
                panels.coreMenu->CloseAll();
                panels.coreMenu->open = false;
            }
            // This size may not last: ToggleInterface below flips the hidden flag and sets 480
            // rows if the interface is now hidden, or 320 if it has come back.
            SetViewSize(640, 480);
        } else {
            ToggleMap();
            ToggleCameraPanel();
        }
        ToggleInterface();
        return false;
    }
    return false;
}

// Opening the map silences the water sound; closing it starts the sound again at the eye and frees
// the map. OpenBattleScreen uses the closing branch to get a 3D view with its sound running.
void Game::ToggleMap()
{
    if (!world.mapShown) {
        StopSound(ambientSerial);
        ambientSerial = -1;
        world.mapShown = 1;
        // The map lives above the panel: a hidden panel comes back with it.
        if (!Panels().coreMenu || !Panels().coreMenu->open) {
            SetViewSize(640, 320);
            Panels().ReopenPanel();
        }
    } else {
        // The old sound is stopped before its serial is overwritten, since afterwards nothing here
        // could stop it.
        StopSound(ambientSerial);
        Vec3 eye = GetCamera()->GetPosition();
        ambientSerial = StartSound(kSoundWater, eye.x, eye.y, eye.z);
        world.mapShown = 0;
        FreeMap();
    }
}

void Game::ToggleInterface()
{
    // The flag is flipped first, so the branches below act on the new state.
    interfaceHidden = interfaceHidden ? 0 : 1;
    PanelFrame& panels = Panels();
    if (interfaceHidden) {
        if (panels.coreMenu) {
            panels.coreMenu->CloseAll();
            panels.coreMenu->open = false;
        }
        SetViewSize(640, 480);
        helpContext = 0;
    } else {
        clickLatch += frameTime;
        SetViewSize(640, 320);
        panels.ReopenPanel();
    }
}

void Game::SetViewSize(int width, int height)
{
    // The stored size and the viewport are set together so that they describe the same rectangle.
    engine.viewWidth = width;
    engine.viewHeight = height;
    engine.SetViewport(0, 0, width, height);
}

void Game::SetBusyCursor(bool busy)
{
    // The wish is kept in the flag even when there is no input object to show it.
    busyCursor = busy ? 1 : 0;
    if (engine.input)
        engine.input->SetCursorShape(busy ? 1 : 0);
}

void Game::ShowAlert(const char* text)
{
    // The box holds the screen for five seconds; without a screen the wait is kept, through the same injectable sleep.
    if (engine.primary.IsValid()) {
        ErrorScreen screen;
        screen.SetTarget(&engine.primary);
        screen.ShowMessage(text);
        platform::DebugOutput("\n");
    } else {
        platform::DebugPrintf("%s\n", text);
        platform::Sleep(5000);
    }
}

// Silences the front end's music before a film can play, then puts the panel, view, sound and
// flags into their starting state. The film belongs to a freshly loaded single-player battle with
// a movie number from 1 to 4; number 3 plays "\3.avi".
void Game::OpenBattleScreen(bool freshlyLoaded)
{
    ClearTickerMessages();
    StopSound(musicSerial);
    musicSerial = -1;
    if (freshlyLoaded && !multiplayerSession && world.movieNumber >= 1 && world.movieNumber <= 4) {
        char movie[16];
        snprintf(movie, sizeof movie, "\\%d.avi", world.movieNumber);
        PlayMovie(movie, 1);
    }
    if (Panels().functionBar)
        Panels().functionBar->CloseAll();
    interfaceHidden = 0;
    Panels().OpenPropulsionDataPage();
    // A non-zero latch keeps a button still held from the screen before from counting as a click
    // in the battle.
    clickLatch += 1.0f;
    SetViewSize(640, 320);
    // Pretending that the map is open makes ToggleMap take its closing branch, which starts the
    // water sound and leaves the 3D view showing.
    world.mapShown = 1;
    ToggleMap();
    // A quit request left standing would end RunBattle's loop before its first frame.
    quitRequested = 0;
    if (world.IsNight())
        cloudPreference = 0;
}

void Game::CloseBattleScreen()
{
    if (Panels().coreMenu) {
        Panels().coreMenu->CloseAll();
        Panels().coreMenu->open = false;
    }
    // The screens after the battle use the whole picture, not the 320 rows above the panels.
    SetViewSize(640, 480);
    engine.ResetScene();
}

// Returns false and leaves rate untouched without graphics. Otherwise 40 frames summed over 2
// seconds give 20, and a sum of zero gives 0 instead of a division by zero.
bool Game::MeasuredFrameRate(float& rate) const
{
    if (!engine.graphics)
        return false;
    rate = frameTimeSum > 0.0f ? static_cast<float>(frameCount) / frameTimeSum : 0.0f;
    return true;
}

// The caller must provide 256 rows. The longest name that fits has 127 characters; a longer one is
// skipped without using up a row, and a 257th fitting name ends the listing.
int Game::EnumerateFiles(const char* folder, const char* pattern, char (*names)[128])
{
    // The folder is listed by its path; the working folder never changes.
    std::vector<std::string> found = platform::ListDirectory(folder, pattern);
    int rows = 0;
    for (const std::string& name : found) {
        if (rows >= 256) {
            platform::DebugOutput("Game::EnumerateFiles() - TOO MANY FILES!!!!\n");
            break;
        }
        if (name.size() >= 128) {
            platform::DebugPrintf("WARNING: Game::EnumerateFiles() - name too long for the list: %s\n", name.c_str());
            continue;
        }
        snprintf(names[rows], 128, "%s", name.c_str());
        ++rows;
    }
    return rows;
}

void Game::StartAudio()
{
    InitSound(engine.soundOn != 0);
    // The serial is kept so that OpenBattleScreen can stop the music.
    musicSerial = ::StartSound(kSoundMusic, 0.0f, 0.0f, 0.0f);
}

void Game::ReapFrameSounds()
{
    // The camera places the listener and the sea sound with every frame it moves; without
    // one the player hears from the scene's eye, looking north.
    if (!CameraListHead()) {
        Vec3 eye = GetCamera()->GetPosition();
        SetSoundListener(eye, Vec3 { 0.0f, 0.0f, 1.0f }, Vec3 { 0.0f, 1.0f, 0.0f }, Vec3 {});
        // A serial of -1 means that no water sound is playing. The sound sits at sea level, 5
        // units north of the eye.
        if (ambientSerial != -1)
            MoveSound(ambientSerial, eye.x, 0.0f, eye.z + 5.0f);
    }
    ReapSounds(world.paused != 0, world.accelerating != 0);
}
