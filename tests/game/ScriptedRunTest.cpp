// The whole program in-process, driven as a player drives it: clicks and keys
// injected pass by pass on the null video back end, in a copy of the data
// folder whose saved games are its own.

#include "battle/GameWorld.h"
#include "battle/ReplayViewer.h"
#include "battleview/ReplayScreen.h"
#include "frontend/FrontEnd.h"
#include "frontend/ShipViewer.h"
#include "game/Game.h"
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
        if (name == "SavedGames" || name == "Options.dat")
            continue;
        fs::create_symlink(e.path(), dir.File(name));
    }
    fs::create_directory(dir.File("SavedGames"));
    return dir.Path();
}

struct Step {
    int screen; // the front-end screen the step waits for
    int x, y; // where the player clicks
    int key; // a key pressed with the click and kept down, 0 for none
};

struct Script {
    std::vector<Step> steps;
    size_t next = 0;
    int passes = 0;
    std::vector<int> screensSeen;
};

Script script;

void Drive()
{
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
    platform::InjectMouseMove(s.x, s.y);
    platform::InjectMouseButton(0, true);
    platform::InjectMouseButton(0, false);
    if (s.key)
        platform::InjectKey(static_cast<uint8_t>(s.key), true);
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

// Inside the ship viewer: Page Up steps a class, then the close box ends it.
int viewerFrames = 0;
int viewerClassesSeen = 0;
int viewerLastClass = -1;
void DriveShipViewer()
{
    ++viewerFrames;
    const int shown = shipviewer::ViewerState().classIndex;
    if (shown != viewerLastClass) {
        ++viewerClassesSeen;
        viewerLastClass = shown;
    }
    if (viewerFrames == 3)
        platform::InjectKey(platform::DIK_PRIOR, true);
    else if (viewerFrames == 6)
        platform::InjectKey(platform::DIK_PRIOR, false);
    else if (viewerFrames == 20) {
        platform::InjectMouseMove(612, 12);
        platform::InjectMouseButton(0, true);
    }
}

// Runs the program with a script in a child; the child's last line says how it went.
void RunScripted(const std::vector<Step>& steps, const std::string& expected)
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
            SetReplayFrameHook(DriveReplay);
            SetReplayFrameClock(ReplayClock);
            SetShipViewerFrameHook(DriveShipViewer);
            int result = RunGame();
            std::fprintf(stderr, "result %d steps %zu/%zu screens %sworld %d %d\n", result, script.next,
                script.steps.size(), Seen().c_str(), game.world.shipCount[0], game.world.shipCount[1]);
            if (viewerFrames > 0)
                std::fprintf(stderr, "viewer %d frames %d classes\n", viewerFrames >= 20 ? 1 : 0, viewerClassesSeen);
            if (replayFrames > 0)
                std::fprintf(stderr, "replay %s\n", replayFrames >= 90 && replayTrailPoints > 0 ? "watched" : "stuck");
            std::exit(result == 0 ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), expected);
}

} // namespace

TEST(ScriptedRun, ExitFromTheMainScreenShowsTheCreditsAndEnds)
{
    RunScripted({ { 0, 170, 400, 0 }, { 19, 320, 240, 0 }, { 20, 320, 240, 0 } },
        "result 0 steps 3/3 screens 0 19 20 world 0 0");
}

TEST(ScriptedRun, AnEncounterFoughtToItsEndShowsTheResultAndItsBriefingThenTheMainScreen)
{
    RunScripted(
        {
            { 0, 170, 280, 0 }, // Atlantic Encounter
            { 2, 474, 403, 0 }, // Continue
            { 3, 581, 453, platform::DIK_F11 }, // Continue, with ACCELERATE END held into the battle
            { 17, 484, 443, 0 }, // Briefing
            { 14, 611, 453, 0 }, // Close: back to the result
            { 17, 599, 443, 0 }, // Close
            { 0, 170, 400, 0 }, // Exit
            { 19, 320, 240, 0 },
            { 20, 320, 240, 0 },
        },
        "result 0 steps 9/9 screens 0 2 3 17 14 17 0 19 20 world 0 0");
}

TEST(ScriptedRun, AfterABattleThePlayerWatchesItsReplayAndComesBackToTheResult)
{
    RunScripted(
        {
            { 0, 170, 280, 0 }, // Atlantic Encounter
            { 2, 474, 403, 0 }, // Continue
            { 3, 581, 453, platform::DIK_F11 }, // Continue, with ACCELERATE END held into the battle
            { 17, 560, 443, 0 }, // Replay: played, then closed with OK
            { 17, 599, 443, 0 }, // Close
            { 0, 170, 400, 0 }, // Exit
            { 19, 320, 240, 0 },
            { 20, 320, 240, 0 },
        },
        "result 0 steps 8/8 screens 0 2 3 17 0 19 20 world 0 0\nreplay watched");
}

TEST(ScriptedRun, ADoubleClickOnAHuddleTagOpensTheShipViewer)
{
    RunScripted(
        {
            { 0, 170, 280, 0 }, // Atlantic Encounter
            { 2, 474, 403, 0 }, // Continue
            { 3, 90, 275, 0 }, // the first ship's tag, twice: the viewer, stepped once, closed by its box
            { 3, 90, 275, 0 }, { 3, 170, 400, 0 }, // a click on the huddle again
        },
        "screens 0 2 3 [^\\n]*\nviewer 1 frames 2 classes");
}
