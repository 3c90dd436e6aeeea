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
#include "frontend/FrontEnd.h"
#include "frontend/ShipViewer.h"
#include "game/Game.h"
#include "panels/PanelFrame.h"
#include "platform/InputDevices.h"
#include "platform/KeyCodes.h"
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
            if (prepare)
                prepare();
            script.steps = steps;
            SetWrapperIdleHook(Drive);
            game.battleFrameHook = DriveBattle;
            SetReplayFrameHook(DriveReplay);
            SetReplayFrameClock(ReplayClock);
            SetShipViewerFrameHook(DriveShipViewer);
            int result = RunGame();
            std::fprintf(stderr, "result %d steps %zu/%zu screens %sworld %d %d\n", result, script.next,
                script.steps.size(), Seen().c_str(), game.world.shipCount[0], game.world.shipCount[1]);
            if (viewerFrames > 0)
                std::fprintf(stderr, "viewer %d frames %d classes%s\n", viewerFrames >= 35 ? 1 : 0, viewerClassesSeen,
                    viewerTurned ? " turned in 3D" : "");
            if (battleOpensViewer)
                std::fprintf(stderr, "%s\n", battleAfterViewer);
            if (replayFrames > 0)
                std::fprintf(stderr, "replay %s\n", replayFrames >= 90 && replayTrailPoints > 0 ? "watched" : "stuck");
            std::exit(result == 0 ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), expected);
}

} // namespace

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
