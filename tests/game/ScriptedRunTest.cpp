// The whole program in-process, driven as a player drives it: clicks and keys
// injected pass by pass on the null video back end, in a copy of the data
// folder whose saved games are its own.

#include "base/MasterShipList.h"
#include "battle/BattleRunner.h"
#include "battle/GameWorld.h"
#include "battle/ReplayViewer.h"
#include "battle/SavedGame.h"
#include "battleview/Camera.h"
#include "battleview/ReplayScreen.h"
#include "divisions/Division.h"
#include "engine/Engine3D.h"
#include "frontend/FrontEnd.h"
#include "frontend/Options.h"
#include "frontend/ShipViewer.h"
#include "game/Game.h"
#include "panels/PanelFrame.h"
#include "panels/PanelServices.h"
#include "panels/ShipPopup.h"
#include "panels/SingleShipPanels.h"
#include "platform/Files.h"
#include "platform/InputDevices.h"
#include "platform/KeyCodes.h"
#include "ships/Ship.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The generated data folder seen through links, with a SavedGames folder of its own.
std::string DataFolderCopy(const testsupport::ScratchDir& dir)
{
    for (const fs::directory_entry& e : fs::directory_iterator(testsupport::GamedataPath(""))) {
        std::string name = e.path().filename().string();
        if (name == "SavedGames" || name == "Options.dat" || name == "Replay.dat")
            continue;
        fs::create_symlink(e.path(), dir.File(name));
    }
    fs::create_directory(dir.File("SavedGames"));
    return dir.Path();
}

struct Step {
    int screen; // the front-end screen the step waits for
    int x, y; // where the player clicks
    std::vector<int> keysDown = {}; // keys pressed with the click and kept down
    std::vector<int> keysUp = {}; // keys let go with the click
    int gameMode = -1; // else the front end leaves with this game mode in place of a click
};

struct Script {
    std::vector<Step> steps;
    size_t next = 0;
    int passes = 0;
    std::vector<int> screensSeen;
};

Script script;

// Set by the battle's script when the program leaves the battle with the button still down.
bool battleExits = false;
bool pendingRelease = false;
// Whether the battle was drawn on a GL device.
bool battleOnGl = false;
// Set for runs on the GL driver, whose allocations are held when it is unloaded at exit with no frames
// left to name them; leaks of our own code are caught by the runs on the null back end.
bool leakCheckOff = false;

void Drive()
{
    if (pendingRelease) {
        pendingRelease = false;
        platform::InjectMouseButton(0, false);
        return;
    }
    ++script.passes;
    const int screen = Wrapper().wrapperScreen;
    if (script.screensSeen.empty() || script.screensSeen.back() != screen)
        script.screensSeen.push_back(screen);
    if (script.passes > 20000) {
        // A script that is stuck ends the program as closing the window would.
        Wrapper().quitProgram = 1;
        WrapperState().done = 1;
        return;
    }
    if (script.next >= script.steps.size() || script.steps[script.next].screen != screen)
        return;
    const Step& s = script.steps[script.next++];
    if (s.gameMode >= 0) {
        Wrapper().gameMode = s.gameMode;
        WrapperState().done = 1;
        return;
    }
    platform::InjectMouseMove(s.x, s.y);
    platform::InjectMouseButton(0, true);
    platform::InjectMouseButton(0, false);
    for (int key : s.keysDown)
        platform::InjectKey(static_cast<uint8_t>(key), true);
    for (int key : s.keysUp)
        platform::InjectKey(static_cast<uint8_t>(key), false);
}

// What the player sees of the battle around the ship viewer.
struct BattleLook {
    int paused, cameraType, panel, mapShown;
    Rect view;
    bool operator==(const BattleLook& o) const
    {
        return paused == o.paused && cameraType == o.cameraType && panel == o.panel && mapShown == o.mapShown
            && view.left == o.view.left && view.top == o.view.top && view.right == o.view.right
            && view.bottom == o.view.bottom;
    }
};
BattleLook LookAtTheBattle()
{
    const CAMERA* camera = CameraListHead();
    return { game.world.paused, camera ? camera->type : -1, Panels().openPanelId, game.world.mapShown,
        game.engine.viewportRect };
}

// Set for a run that first opens the ship viewer from the function bar: the cursor goes to
// the top of the screen, and once the bar is out SHIP VIEWER is clicked.
bool battleOpensViewer = false;
const char* battleAfterViewer = "";
bool BattleViewerStep()
{
    static int step = 0;
    static int waited = 0;
    static BattleLook before;
    switch (step) {
    case 0:
        // The hidden bar wakes only on the screen's top rows.
        platform::InjectMouseMove(398, 1);
        ++step;
        return true;
    case 1:
        if ((!Panels().functionBar || Panels().functionBar->GetProgress() < 1.0f) && ++waited < 300)
            return true;
        before = LookAtTheBattle();
        platform::InjectMouseButton(0, true);
        ++step;
        return true;
    case 2:
        // Back from the viewer, whose close box was clicked.
        battleAfterViewer = LookAtTheBattle() == before ? "battle as found" : "battle changed";
        platform::InjectMouseButton(0, false);
        platform::InjectMouseMove(320, 200);
        ++step;
        return true;
    default:
        return false;
    }
}

// In the battle: F11 opens the END GAME pop-out, then a click on its ACCELERATE END;
// or, for a run that leaves, F12 opens the EXIT pop-out and its EXIT is clicked.
void DriveBattle()
{
    if (battleOpensViewer && BattleViewerStep())
        return;
    static int frame = 0;
    const int key = battleExits ? platform::DIK_F12 : platform::DIK_F11;
    switch (frame++) {
    case 0:
        battleOnGl = game.engine.engine3D && game.engine.engine3D->device && !game.engine.engine3D->device->IsNull();
        platform::InjectKey(static_cast<uint8_t>(key), true);
        break;
    case 2:
        platform::InjectKey(static_cast<uint8_t>(key), false);
        platform::InjectMouseMove(battleExits ? 595 : 541, battleExits ? 32 : 38);
        platform::InjectMouseButton(0, true);
        // EXIT ends the battle in this frame: the front end's first pass lets go of the button.
        pendingRelease = battleExits;
        break;
    case 3:
        platform::InjectMouseButton(0, false);
        break;
    default:
        break;
    }
}

// Before the battle is ended: the single-ship panels as a player uses them. Keys and clicks
// go in one frame and come up the next; what each step achieved is written to stderr.
std::string panelLog;
int panelFrame = 0;
int turretClicked = -1;

void Log(const char* what, int value)
{
    panelLog += std::string(what) + " " + std::to_string(value) + " ";
}

void Click(int x, int y)
{
    platform::InjectMouseMove(x, y);
    platform::InjectMouseButton(0, true);
}

// The top row of the open ship popup: a ship when any is in sight, else "None".
void ClickTopPopupRow()
{
    const panels::ShipPopupLayout& layout = panels::GetShipPopupLayout();
    const Rect& r = layout.rows[layout.rowCount > 0 ? layout.rowCount - 1 : 0];
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void DrivePanels()
{
    const int f = panelFrame++;
    if (f >= 40) {
        if (f == 40)
            std::fprintf(stderr, "panels %s\n", panelLog.c_str());
        DriveBattle();
        return;
    }
    PanelFrame& frame = Panels();
    Ship* s = PanelFrame::SelectedShip();
    if (f % 2 == 1) {
        // Everything pressed the frame before comes up.
        platform::InjectMouseButton(0, false);
        for (int key : { platform::DIK_D, platform::DIK_2, platform::DIK_W, platform::DIK_T })
            platform::InjectKey(static_cast<uint8_t>(key), false);
        return;
    }
    switch (f) {
    case 0:
        platform::InjectKey(platform::DIK_D, true);
        break;
    case 2:
        Log("status", frame.openPanelId);
        Click(60, 383); // the main-gun page
        break;
    case 4:
        Log("page", panels::TheSingleStatusPanel().subPage);
        platform::InjectKey(platform::DIK_2, true); // the second ship of the division
        break;
    case 6:
        Log("ship", game.world.selectedShip);
        platform::InjectKey(platform::DIK_W, true);
        break;
    case 8:
        Log("guns", frame.openPanelId);
        Click(30, 385); // LOCAL CONTROL
        break;
    case 10:
        Log("local", s && s->mainDivisionControl == 0 ? 1 : 0);
        Click(420, 400); // the first target box: its list opens
        break;
    case 12:
        Log("list", panels::TheSingleMainGunPanel().choosingFirst);
        ClickTopPopupRow();
        break;
    case 14:
        Log("chosen", panels::TheSingleMainGunPanel().choosingFirst == 0 && s && s->mainTargets[0] ? 1 : 0);
        Click(525, 400); // HE for the first target
        break;
    case 16: {
        Log("ammunition", s ? s->mainTargetAmmunition[0] : -1);
        // The first fitted turret on the diagram: aimed at the first target, a click frees it.
        for (int t = 0; s && t < kMainTurretSlots; ++t) {
            if (s->mainTurrets[t].present) {
                turretClicked = t;
                const Rect box = panels::SingleGunPanel::MainTurretClickBox(t);
                Click(box.left + 10, box.top + 10);
                break;
            }
        }
        break;
    }
    case 18:
        Log("freed", s && turretClicked >= 0 && s->mainTurrets[turretClicked].targetSlot == -1 ? 1 : 0);
        Click(30, 464); // GUNNERY DATA
        break;
    case 20:
        Log("view", panels::TheSingleMainGunPanel().view);
        Click(30, 428); // GUNNERY MODIFIERS
        break;
    case 22:
        Log("view", panels::TheSingleMainGunPanel().view);
        platform::InjectKey(platform::DIK_T, true);
        break;
    case 24:
        Log("torpedoes", frame.openPanelId);
        Click(400, 390); // SELECT TARGET
        break;
    case 26:
        Log("list", panels::TheSingleTorpedoPanel().choosingTarget);
        ClickTopPopupRow();
        break;
    case 28:
        Log("target", s && s->torpedoTarget ? 1 : 0);
        Click(310, 377); // mount 1
        break;
    case 30:
        Log("plotted", panels::TheSingleTorpedoPanel().PlottedSpread() ? 1 : 0);
        Click(500, 388); // FIRE
        break;
    case 32:
        Log("fired", s ? s->torpedoMounts[0].salvosFired : -1);
        Log("spread", panels::TheSingleTorpedoPanel().PlottedSpread() ? 1 : 0);
        break;
    default:
        break;
    }
}

// A battle played through its screen, then saved, run to its end and loaded again from the main
// screen. Frames of each battle are counted from its first; the first ends running to its end.
bool playing = false;
std::string playChecks;
int playBattle = 0;
int playFrame = 0;
bool playAccelerated = false;

void Check(bool ok, const char* what)
{
    if (!ok)
        playChecks += std::string(playChecks.empty() ? "" : ", ") + what;
}

// Presses on odd frames, let go on the even frame after.
void DrivePlay()
{
    GameWorld& w = game.world;
    if (playBattle == 0 || (playAccelerated && !w.accelerating)) {
        ++playBattle;
        playFrame = 0;
        playAccelerated = false;
    }
    playAccelerated = playAccelerated || w.accelerating;
    const int f = playFrame++;
    const CAMERA* camera = CameraListHead();
    if (!camera) {
        Check(false, "a camera in the battle");
        return;
    }
    const Ship* selected = PanelFrame::SelectedShip();
    if (playBattle == 1) {
        switch (f) {
        case 1: // the camera selection row, OVERHD
            Click(608, 208);
            break;
        case 3:
            Click(442, 208);
            break;
        case 5:
            Check(camera->type == CAM_OVERHEAD, "the overhead view chosen");
            platform::InjectKey(platform::DIK_LEFT, true);
            break;
        case 10:
            platform::InjectKey(platform::DIK_LEFT, false);
            platform::InjectKey(platform::DIK_N, true);
            break;
        case 12:
            platform::InjectKey(platform::DIK_N, false);
            break;
        case 13: // the navigation panel: to starboard, two degrees more, executed
            Check(Panels().openPanelId == kPanelDivisionNavigation, "N opens the navigation panel");
            Click(140, 418);
            break;
        case 15:
        case 17:
            Click(205, 380);
            break;
        case 19:
            Click(230, 390);
            break;
        case 20:
            Check(selected && panels::DivisionOf(selected) && panels::DivisionOf(selected)->IsTurnLocked(),
                "the plotted turn executed");
            platform::InjectKey(platform::DIK_F5, true);
            break;
        case 22:
            platform::InjectKey(platform::DIK_F5, false);
            Check(game.redirect == 1, "F5 shows All Ships");
            break;
        case 24:
            platform::InjectKey(platform::DIK_SPACE, true);
            break;
        case 26:
            platform::InjectKey(platform::DIK_SPACE, false);
            Check(game.redirect == 0, "a key closes All Ships");
            platform::InjectKey(platform::DIK_Q, true);
            break;
        case 28:
            platform::InjectKey(platform::DIK_Q, false);
            Check(platform::FileExists("SavedGames\\autosave.tm"), "Q saves");
            Check(camera->type == CAM_OVERHEAD, "the overhead view kept");
            platform::InjectKey(platform::DIK_F11, true);
            break;
        case 30:
            platform::InjectKey(platform::DIK_F11, false);
            break;
        case 31: // ACCELERATE END
            Click(541, 38);
            break;
        default:
            break;
        }
    } else if (playBattle == 2) {
        switch (f) {
        case 1:
            Check(camera->type == CAM_OVERHEAD, "the loaded battle's camera is the saved one");
            Check(w.paused == 1, "a loaded battle starts paused");
            platform::InjectKey(platform::DIK_F12, true);
            break;
        case 3:
            platform::InjectKey(platform::DIK_F12, false);
            Click(595, 32);
            // EXIT ends the battle in this frame: the front end's first pass lets go of the button.
            pendingRelease = true;
            break;
        default:
            break;
        }
    }
    if (f > 0 && f % 2 == 0)
        platform::InjectMouseButton(0, false);
}

std::string Seen()
{
    std::string text;
    for (int s : script.screensSeen)
        text += std::to_string(s) + " ";
    return text;
}

// Inside the replay viewer, whose buttons read the button held from frame to
// frame: play from the fifth frame, close with OK at the ninetieth.
int replayFrames = 0;
size_t replayTrailPoints = 0;
// Frames 1/30 s apart, whatever the null video's pace.
float ReplayClock()
{
    return static_cast<float>(replayFrames) / 30.0f;
}
void DriveReplay()
{
    ++replayFrames;
    if (replayFrames == 5) {
        platform::InjectMouseMove(4 + 52 * 2 + 20, 328 + 20);
        platform::InjectMouseButton(0, true);
    } else if (replayFrames == 90) {
        replayTrailPoints = ReplayPlaybackState().Trails().size();
        platform::InjectMouseMove(624, 330);
        platform::InjectMouseButton(0, true);
    } else if (replayFrames == 8 || replayFrames == 93) {
        platform::InjectMouseButton(0, false);
    }
}

// Inside the ship viewer: Page Up steps a class, F2 shows it in 3D, the left arrow turns
// the camera, then the close box ends it.
int viewerFrames = 0;
int viewerClassesSeen = 0;
int viewerLastClass = -1;
bool viewerTurned = false;
void DriveShipViewer()
{
    ++viewerFrames;
    const shipviewer::State& s = shipviewer::ViewerState();
    if (s.classIndex != viewerLastClass) {
        ++viewerClassesSeen;
        viewerLastClass = s.classIndex;
    }
    viewerTurned = viewerTurned || (!s.profileMode && s.cameraAzimuth > 90.0f);
    // A key other than the camera's waits eight frames after the last command.
    struct Key {
        int frame, key;
        bool down;
    } keys[] = {
        { 3, platform::DIK_PRIOR, true },
        { 5, platform::DIK_PRIOR, false },
        { 14, platform::DIK_F2, true },
        { 16, platform::DIK_F2, false },
        { 25, platform::DIK_LEFT, true },
        { 30, platform::DIK_LEFT, false },
    };
    for (const Key& k : keys)
        if (viewerFrames == k.frame)
            platform::InjectKey(static_cast<uint8_t>(k.key), k.down);
    // The press that opened the viewer is let go; a script that is stuck leaves.
    if (viewerFrames == 1)
        platform::InjectMouseButton(0, false);
    if (viewerFrames > 600)
        shipviewer::ViewerState().running = false;
    if (viewerFrames == 35) {
        platform::InjectMouseMove(612, 12);
        platform::InjectMouseButton(0, true);
    }
}

// Runs the program with a script in a child; the child's last line says how it went.
void RunScripted(const std::vector<Step>& steps, const std::string& expected, void (*prepare)() = nullptr)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testsupport::ScratchDir dir;
    EXPECT_EXIT(
        {
            setenv("TM_VIDEO", "null", 1);
            if (chdir(DataFolderCopy(dir).c_str()) != 0)
                std::exit(3);
            script.steps = steps;
            SetWrapperIdleHook(Drive);
            game.battleFrameHook = DriveBattle;
            SetReplayFrameHook(DriveReplay);
            SetReplayFrameClock(ReplayClock);
            SetShipViewerFrameHook(DriveShipViewer);
            if (prepare)
                prepare();
            int result = RunGame();
            std::fprintf(stderr, "result %d steps %zu/%zu screens %sworld %d %d\n", result, script.next,
                script.steps.size(), Seen().c_str(), game.world.shipCount[0], game.world.shipCount[1]);
            if (viewerFrames > 0)
                std::fprintf(stderr, "viewer %d frames %d classes%s\n", viewerFrames >= 35 ? 1 : 0, viewerClassesSeen,
                    viewerTurned ? " turned in 3D" : "");
            if (battleOpensViewer)
                std::fprintf(stderr, "%s\n", battleAfterViewer);
            if (playing)
                std::fprintf(stderr, "play checks: %s\n", playChecks.empty() ? "ok" : playChecks.c_str());
            if (replayFrames > 0)
                std::fprintf(stderr, "replay %s\n", replayFrames >= 90 && replayTrailPoints > 0 ? "watched" : "stuck");
            if (battleOnGl)
                std::fprintf(stderr, "drawn on GL\n");
            // What holds GL objects must be gone before main returns: at exit the
            // driver's own statics are already destroyed.
            if (game.engine.engine3D || CameraListCount() != 0) {
                std::fprintf(stderr, "3D device or camera left for exit\n");
                std::exit(5);
            }
            std::exit(result == 0 ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), expected);
}

} // namespace

// Asked by the leak checker of sanitizer builds before it looks.
extern "C" int __lsan_is_turned_off()
{
    return leakCheckOff ? 1 : 0;
}

TEST(ScriptedRun, ExitFromTheMainScreenShowsTheCreditsAndEnds)
{
    RunScripted(
        { { 0, 170, 400 }, { 19, 320, 240 }, { 20, 320, 240 } }, "result 0 steps 3/3 screens 0 19 20 world 0 0");
}

TEST(ScriptedRun, AnEncounterFoughtToItsEndShowsTheResultAndItsBriefingThenTheMainScreen)
{
    RunScripted(
        {
            { 0, 170, 280 }, // Atlantic Encounter
            { 2, 474, 403 }, // Continue
            { 3, 581, 453 }, // Continue: the battle, run to its end from its END GAME pop-out
            { 17, 484, 443 }, // Briefing
            { 14, 611, 453 }, // Close: back to the result
            { 17, 599, 443 }, // Close
            { 0, 170, 400 }, // Exit
            { 19, 320, 240 },
            { 20, 320, 240 },
        },
        "result 0 steps 9/9 screens 0 2 3 17 14 17 0 19 20 world 0 0");
}

TEST(ScriptedRun, APlayerCommandsOneShipThroughItsPanels)
{
    RunScripted(
        {
            { 0, 170, 280 }, // Atlantic Encounter
            { 2, 474, 403 }, // Continue
            { 3, 581, 453 }, // Continue: the battle, its panels used, then run to its end
            { 17, 599, 443 }, // Close
            { 0, 170, 400 }, // Exit
            { 19, 320, 240 },
            { 20, 320, 240 },
        },
        "panels status 11 page 1 ship 1 guns 12 local 1 list 1 chosen 1 ammunition 0 freed 1 view 2 view 0 "
        "torpedoes 14 list 1 "
        "target 1 plotted 1 fired 1 spread 0 (.|\n)*result 0 steps 7/7",
        [] {
            game.battleFrameHook = DrivePanels;
            // The enemy must be in sight from the start: the player's options choose unlimited visibility.
            options::SetRealismBits(0x1ff);
            options::WriteOptionsFile();
        });
}

TEST(ScriptedRun, ABattleTheGeneratorMakesIsFoughtToItsEnd)
{
    RunScripted(
        {
            { 0, 170, 199 }, // Scenarios
            { 1, 160, 75 }, // the Battle Generator row, double-clicked
            { 1, 160, 75 },
            { 15, 605, 440 }, // Generate
            { 2, 474, 403 }, // Continue
            { 3, 581, 453 }, // Continue: the generated battle, run to its end
            { 17, 599, 443 }, // Close
            { 0, 170, 400 }, // Exit
            { 19, 320, 240 },
            { 20, 320, 240 },
        },
        "result 0 steps 10/10 screens 0 1 15 2 3 17 0 19 20 world 0 0");
}

TEST(ScriptedRun, GameModesWithoutAnActionGoBackToTheMainScreen)
{
    RunScripted({ { 0, 0, 0, {}, {}, 4 }, { 0, 0, 0, {}, {}, 9 }, { 0, 170, 400 }, { 19, 320, 240 }, { 20, 320, 240 } },
        "result 0 steps 5/5 screens 0 19 20 world 0 0");
}

TEST(ScriptedRun, ExitInTheBattleShowsTheCreditsOnceAndEnds)
{
    RunScripted(
        {
            { 0, 170, 320 }, // Pacific Encounter
            { 2, 474, 403 }, // Continue
            { 3, 581, 453 }, // Continue: the battle, left from its EXIT pop-out
            { 19, 320, 240 },
            { 20, 320, 240 },
        },
        "result 0 steps 5/5 screens 0 2 3 19 20 world 0 0", [] { battleExits = true; });
}

// On the GL back end (SDL's offscreen driver): the battle's models are freed on the device when the
// battle ends and the device itself at shutdown, so the program must still end cleanly.
TEST(ScriptedRun, OnTheGlBackEndABattleLeftByExitEndsCleanly)
{
    RunScripted(
        {
            { 0, 170, 320 }, // Pacific Encounter
            { 2, 474, 403 }, // Continue
            { 3, 581, 453 }, // Continue: the battle, left from its EXIT pop-out
            { 19, 320, 240 },
            { 20, 320, 240 },
        },
        "result 0 steps 5/5 screens 0 2 3 19 20 world 0 0\ndrawn on GL", [] {
            unsetenv("TM_VIDEO");
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("GALLIUM_DRIVER", "llvmpipe", 1);
            battleExits = true;
            leakCheckOff = true;
        });
}

// A battle saved as "Dover" before the program starts.
void SaveDover()
{
    if (!StartUpBattle() || !LoadScenarioGeneratorMasterShipList(World().shipClasses, World().shipClassCount))
        std::exit(5);
    World().Create3DWorld();
    if (!World().LoadScenario("Scenarios\\Tutorial I.sch"))
        std::exit(6);
    if (!SaveGame("Dover", ""))
        std::exit(7);
    EndBattle();
    // The program makes its own 3D world at start-up.
    World().Release3DWorld();
}

TEST(ScriptedRun, ASavedBattleLoadsFromTheMainScreenAndIsFoughtToItsEnd)
{
    RunScripted(
        {
            { 0, 170, 240 }, // Load Game
            { 18, 250, 150 }, // Dover's row, twice: a double click loads it
            { 18, 250, 150, { platform::DIK_F11 } },
            { 17, 599, 443, {}, { platform::DIK_F11 } },
            { 0, 170, 400 },
            { 19, 320, 240 },
            { 20, 320, 240 },
        },
        "result 0 steps 7/7 screens 0 18 17 0 19 20 world 0 0", SaveDover);
}

TEST(ScriptedRun, AfterABattleThePlayerWatchesItsReplayAndComesBackToTheResult)
{
    RunScripted(
        {
            { 0, 170, 280 }, // Atlantic Encounter
            { 2, 474, 403 }, // Continue
            { 3, 581, 453 }, // Continue: the battle, run to its end from its END GAME pop-out
            { 17, 560, 443 }, // Replay: played, then closed with OK
            { 17, 599, 443 }, // Close
            { 0, 170, 400 }, // Exit
            { 19, 320, 240 },
            { 20, 320, 240 },
        },
        "result 0 steps 8/8 screens 0 2 3 17 0 19 20 world 0 0\nreplay watched");
}

TEST(ScriptedRun, ADoubleClickOnAHuddleTagOpensTheShipViewer)
{
    RunScripted(
        {
            { 0, 170, 280 }, // Atlantic Encounter
            { 2, 474, 403 }, // Continue
            { 3, 90, 275 }, // the first ship's tag, twice: the viewer, stepped once, closed by its box
            { 3, 90, 275 }, { 3, 170, 400 }, // a click on the huddle again
        },
        "screens 0 2 3 [^\\n]*\nviewer 1 frames 2 classes turned in 3D");
}

TEST(ScriptedRun, TheFunctionBarOpensTheShipViewerAndTheBattleGoesOnAsItWas)
{
    RunScripted(
        {
            { 0, 170, 280 }, // Atlantic Encounter
            { 2, 474, 403 }, // Continue
            { 3, 581, 453 }, // Continue: SHIP VIEWER, then the battle run to its end
            { 17, 599, 443 }, // Close
            { 0, 170, 400 }, // Exit
            { 19, 320, 240 },
            { 20, 320, 240 },
        },
        "result 0 steps 7/7 screens 0 2 3 17 0 19 20 world 0 0\nviewer 1 frames 2 classes turned in 3D\nbattle as "
        "found",
        [] { battleOpensViewer = true; });
}

TEST(ScriptedRun, ABattlePlayedThroughItsScreenIsSavedEndedAndLoadedWithItsCamera)
{
    RunScripted(
        {
            { 0, 170, 280 }, // Atlantic Encounter
            { 2, 474, 403 }, // Continue
            { 3, 581, 453 }, // Continue: the battle, played, saved, run to its end
            { 17, 599, 443 }, // Close
            { 0, 170, 240 }, // Load Game
            { 18, 300, 104 }, // the autosave
            { 18, 580, 446 }, // OK: the saved battle, left from its EXIT pop-out
            { 19, 320, 240 },
            { 20, 320, 240 },
        },
        "result 0 steps 9/9 screens 0 2 3 17 0 18 19 20 world 0 0\nplay checks: ok", [] {
            game.battleFrameHook = DrivePlay;
            playing = true;
            game.fixedFrameTime = 0.05f;
        });
}
