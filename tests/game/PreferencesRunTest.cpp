// The whole program in-process as a player uses it: a scenario picked under
// Scenarios, a preference set from Player Options and another in the battle
// (F4), and both found in the options file the next start reads.

#include "battle/GameWorld.h"
#include "frontend/FrontEnd.h"
#include "frontend/Options.h"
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

std::string DataFolderCopy(const testsupport::ScratchDir& dir)
{
    for (const fs::directory_entry& e : fs::directory_iterator(testsupport::GamedataPath(""))) {
        const std::string name = e.path().filename().string();
        if (name == "SavedGames" || name == "Options.dat" || name == "Replay.dat")
            continue;
        fs::create_symlink(e.path(), dir.File(name));
    }
    fs::create_directory(dir.File("SavedGames"));
    return dir.Path();
}

// One scripted input per frame of whatever runs: a press, a release, a key.
struct Input {
    int x = -1, y = -1;
    bool press = false;
    int key = -1;
    bool keyDown = false;
};

void Apply(const Input& in)
{
    if (in.x >= 0)
        platform::InjectMouseMove(in.x, in.y);
    if (in.key >= 0)
        platform::InjectKey(static_cast<uint8_t>(in.key), in.keyDown);
    else if (in.x >= 0)
        platform::InjectMouseButton(0, in.press);
}

Input Press(int x, int y)
{
    return Input { x, y, true };
}
Input Release(int x, int y)
{
    return Input { x, y, false };
}
Input Key(int key, bool down)
{
    Input in;
    in.key = key;
    in.keyDown = down;
    return in;
}

struct Frames {
    std::vector<Input> inputs;
    size_t next = 0;
    void Step()
    {
        if (next < inputs.size())
            Apply(inputs[next++]);
    }
};

// The front end: a click per step on the screen it waits for.
struct Click {
    int screen, x, y;
};
std::vector<Click> clicks;
size_t nextClick = 0;
std::vector<int> screensSeen;
int passes = 0;
bool releaseOnNextPass = false;
Frames preferenceFrames;
Frames battleFrames;
int preferenceRuns = 0;

void DriveFrontEnd()
{
    if (releaseOnNextPass) {
        releaseOnNextPass = false;
        platform::InjectMouseButton(0, false);
        return;
    }
    const int screen = Wrapper().wrapperScreen;
    if (screensSeen.empty() || screensSeen.back() != screen)
        screensSeen.push_back(screen);
    if (++passes > 20000) {
        Wrapper().quitProgram = 1;
        WrapperState().done = 1;
        return;
    }
    if (nextClick >= clicks.size() || clicks[nextClick].screen != screen)
        return;
    const Click& c = clicks[nextClick++];
    platform::InjectMouseMove(c.x, c.y);
    platform::InjectMouseButton(0, true);
    platform::InjectMouseButton(0, false);
}

} // namespace

namespace {

const testsupport::ScratchDir* folder = nullptr;

void PlayAndLeave()
{
    setenv("TM_VIDEO", "null", 1);
    if (chdir(DataFolderCopy(*folder).c_str()) != 0)
        std::exit(3);
    clicks = {
        { 0, 170, 199 }, // Scenarios
        { 1, 100, 187 }, // the third scenario
        { 1, 588, 441 }, // Next
        { 2, 392, 403 }, // Preferences
        { 2, 474, 403 }, // Continue
        { 3, 581, 453 }, // Continue: the battle
        { 19, 320, 240 },
        { 20, 320, 240 },
    };
    // From Player Options: sea swells on, the Game page's OK, the base screen's OK.
    preferenceFrames.inputs
        = { {}, {}, Press(42, 179), Release(42, 179), Press(215, 387), Release(215, 387), Press(617, 453) };
    // In the battle: F4, the Camera tab, the navigation plot camera off, the Camera page's OK,
    // the base screen's OK, then the EXIT pop-out and its EXIT.
    battleFrames.inputs = { {}, {}, Key(platform::DIK_F4, true), Key(platform::DIK_F4, false), {}, {}, Press(195, 50),
        Release(195, 50), Press(84, 182), Release(84, 182), Press(297, 388), Release(297, 388), Press(617, 453),
        Release(617, 453), {}, {}, Key(platform::DIK_F12, true), {}, Key(platform::DIK_F12, false), Press(595, 32) };
    SetWrapperIdleHook(DriveFrontEnd);
    options::SetPreferenceFrameHook([] {
        ++preferenceRuns;
        if (Wrapper().wrapperScreen == 2 && game.redirect == 0) {
            preferenceFrames.Step();
            if (preferenceFrames.next == preferenceFrames.inputs.size())
                releaseOnNextPass = true;
        }
    });
    game.battleFrameHook = [] {
        battleFrames.Step();
        if (battleFrames.next == battleFrames.inputs.size())
            releaseOnNextPass = true;
    };
    const int result = RunGame();
    std::string seen;
    for (int s : screensSeen)
        seen += std::to_string(s) + " ";
    options::ResetOptionsToDefaults();
    const bool read = options::ReadOptionsFile();
    std::fprintf(stderr, "result %d clicks %zu/%zu screens %stitle %s options %d swells %d navplot %d\n", result,
        nextClick, clicks.size(), seen.c_str(), World().title, read ? 1 : 0,
        options::OptionsScreen(options::kGamePage).elements[4].state,
        options::OptionsScreen(options::kCameraPage).elements[3].state);
    std::exit(result == 0 ? 0 : 4);
}

} // namespace

TEST(PreferencesRun, APlayerPicksAScenarioSetsPreferencesBeforeAndInTheBattleAndFindsThemAgain)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testsupport::ScratchDir dir;
    folder = &dir;
    EXPECT_EXIT(PlayAndLeave(), ::testing::ExitedWithCode(0),
        "result 0 clicks 8/8 screens 0 1 2 3 19 20 title Cape Esperance options 1 swells 1 navplot 0");
}
