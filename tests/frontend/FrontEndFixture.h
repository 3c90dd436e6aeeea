/*
 * Runs the front end inside a test and cleans up after it. SetUp links the data into a scratch
 * folder, starts video, installs the host and clock and resets the front-end state, and TearDown
 * undoes this. A test then either calls Draw for a single picture or hands Run a list of steps,
 * one for each pass of the loop. The step builders return functions that inject input or move the
 * clock, so nothing happens until the pass that calls them. Results are read from the host's
 * counters and picture and from the shared Wrapper() and World() values.
 */
#pragma once
// The front end on the null video back end, in a copy of the generated data
// folder with saved games of its own: the real loop, injected input, a set
// clock, and a host that counts what the loop asks of the program.

#include "battle/BattleTestWorld.h"
#include "battle/SavedGameList.h"
#include "engine/BitMapFont.h"
#include "engine/Bitmap.h"
#include "engine/Input.h"
#include "frontend/FrontEnd.h"
#include "platform/InputDevices.h"
#include "platform/Video.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// The accessors return references to the public fields, so what the loop writes is visible to the
// test at once, and a test can set a field, such as quit, for the loop to find.
class CountingHost : public FrontEndHost {
public:
    float& ClickLatch() override { return latch; }
    uint8_t& QuitRequested() override { return quit; }
    int& HelpContext() override { return help; }
    int& SavedHelpContext() override { return savedHelp; }
    platform::Surface& BackBuffer() override { return picture; }
    INPUT* Input() override { return input.get(); }
    int RunPreferenceScreens(int) override
    {
        ++preferenceRuns;
        return 1;
    }
    void RunAllShipsScreen() override { ++allShipsRuns; }
    GeneratorScreenHooks* GeneratorScreen() override { return generator; }

    float latch = 0.0f;
    uint8_t quit = 0;
    int help = 0;
    int savedHelp = 0;
    int preferenceRuns = 0;
    int allShipsRuns = 0;
    GeneratorScreenHooks* generator = nullptr;
    platform::Surface picture;
    std::unique_ptr<INPUT> input;
};

class FrontEndTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!battletest::UseGamedataWorld()) {
            // The world is restored here because TearDown returns early for a skipped test.
            battletest::RestoreFixtureWorld();
            GTEST_SKIP() << "the generated data set is not built";
        }
        namespace fs = std::filesystem;
        oldCwd = fs::current_path();
        for (const fs::directory_entry& e : fs::directory_iterator(testsupport::GamedataPath(""))) {
            const std::string name = e.path().filename().string();
            // Saved games, options and the replay are not linked, so files written under these
            // names land in the scratch folder and not in the shared data.
            if (name != "SavedGames" && name != "Options.dat" && name != "Replay.dat")
                fs::create_symlink(e.path(), scratch.File(name));
        }
        fs::create_directory(scratch.File("SavedGames"));
        fs::current_path(scratch.Path());
        ASSERT_TRUE(platform::StartVideo(platform::VideoDriver::Null));
        // Static, so the fonts load once for the whole test process. Loading comes after the
        // change of folder and the start of video.
        static bool fontsLoaded = false;
        if (!fontsLoaded) {
            LoadFirstFont();
            LoadOtherFonts();
            fontsLoaded = true;
        }
        host.picture.Create(640, 480);
        host.input = std::make_unique<INPUT>(nullptr);
        SetFrontEndHost(&host);
        // The lambda holds this, so TearDown has to clear the clock before the fixture is
        // destroyed. The same goes for the host pointer.
        SetFrontEndClock([this] { return clockMs; });
        ResetWrapperScreenTable();
        Wrapper() = FrontEndValues {};
        WrapperState() = FrontEndState {};
        savedGameList = SavedGameListState {};
        InitWrapper();
        World().playerSide = 0;
        World().enemySide = 1;
    }
    void TearDown() override
    {
        // Googletest calls TearDown even after SetUp has skipped, when no video, host or folder
        // change exists to undo.
        if (IsSkipped())
            return;
        SetWrapperIdleHook(nullptr);
        SetFrontEndClock(nullptr);
        SetFrontEndHost(nullptr);
        host.input.reset();
        platform::StopVideo();
        EndBattle();
        World().battleOver = 0;
        std::filesystem::current_path(oldCwd);
        battletest::RestoreFixtureWorld();
    }

    // Runs the loop from a screen; pass i of the loop runs step i, and the loop ends after the last.
    void Run(int screen, std::vector<std::function<void()>> steps)
    {
        Wrapper().wrapperScreen = screen;
        size_t pass = 0;
        // The hook refers to the locals pass and steps, so it must be removed before Run returns.
        // With two steps, passes 0 and 1 run them and pass 2 sets done.
        SetWrapperIdleHook([&] {
            if (pass < steps.size())
                steps[pass]();
            else
                WrapperState().done = 1;
            ++pass;
        });
        RunWrapper();
        SetWrapperIdleHook(nullptr);
    }

    // Press and release fall into the same pass. Use Press and Release as separate steps to hold
    // the button over several passes.
    static std::function<void()> Click(int x, int y)
    {
        return [x, y] {
            platform::InjectMouseMove(x, y);
            platform::InjectMouseButton(0, true);
            platform::InjectMouseButton(0, false);
        };
    }
    static std::function<void()> Press(int x, int y)
    {
        return [x, y] {
            platform::InjectMouseMove(x, y);
            platform::InjectMouseButton(0, true);
        };
    }
    static std::function<void()> Release()
    {
        return [] { platform::InjectMouseButton(0, false); };
    }
    static std::function<void()> Nothing()
    {
        return [] {};
    }
    static std::function<void()> Type(const std::vector<uint8_t>& keys)
    {
        // The keys are captured by copy, because the caller's list is usually a temporary that is
        // gone before the step runs.
        return [keys] {
            for (uint8_t k : keys) {
                platform::InjectKey(k, true);
                platform::InjectKey(k, false);
            }
        };
    }
    std::function<void()> At(double ms)
    {
        return [this, ms] { clockMs = ms; };
    }

    // Draws a screen once as the loop does, for the golden pictures.
    void Draw(int screen)
    {
        Wrapper().wrapperScreen = screen;
        LoadWrapperScreen();
        DrawWrapperScreen();
    }

    testsupport::ScratchDir scratch;
    std::filesystem::path oldCwd;
    CountingHost host;
    // Milliseconds. The clock stands still unless a step from At moves it.
    double clockMs = 100000.0;
};
