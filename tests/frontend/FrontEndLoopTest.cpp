// The front-end loop driven pass by pass with injected input and a set clock.

#include "FrontEndFixture.h"
#include "battle/SavedGame.h"
#include "platform/KeyCodes.h"

#include <filesystem>

namespace {

struct HitCase {
    int screen, x, y, expected;
};

TEST_F(FrontEndTest, HitTestWalksToTheEndMarkerAndSkipsHiddenButtons)
{
    const HitCase cases[] = {
        { 0, 170, 280, kMainAtlantic },
        { 0, 87, 266, kMainAtlantic }, // edges count
        { 0, 257, 292, kMainAtlantic },
        { 0, 170, 240, kMainLoadGame },
        { 0, 170, 150, -1 }, // the campaign entry is hidden until the campaign is there
        { 0, 170, 350, -1 }, // so is multiplayer
        { 0, 300, 280, -1 },
        { 14, 0, 0, -1 }, // record 11 lies past the end marker
        { 14, 600, 450, 1 },
        { 17, 0, 0, 0 }, // the empty rectangle answers at its one point
        { 17, 1, 1, -1 },
        { 17, 614, 458, 3 },
        { 17, 615, 458, -1 },
        { 19, 639, 479, 0 },
    };
    for (const HitCase& c : cases) {
        Wrapper().wrapperScreen = c.screen;
        EXPECT_EQ(HitTestWrapperButton(c.x, c.y), c.expected) << c.screen << " at " << c.x << "," << c.y;
    }
}

TEST_F(FrontEndTest, APressActsOnceHoweverLongItIsHeld)
{
    // Preferences of the player options.
    Run(2, { Press(392, 403), Nothing(), Nothing(), Nothing(), Release(), Nothing(), Press(392, 403), Release() });
    EXPECT_EQ(host.preferenceRuns, 2);
    // A press beside every button does not latch: moving onto one while held presses it.
    Run(2, { Press(10, 10), Nothing(), [] { platform::InjectMouseMove(392, 403); }, Release() });
    EXPECT_EQ(host.preferenceRuns, 3);
}

TEST_F(FrontEndTest, APressAndItsReleaseWithinOnePassStillAct)
{
    Run(2, { Click(392, 403), Nothing() });
    EXPECT_EQ(host.preferenceRuns, 1);
}

struct DoubleClickCase {
    double intervalMs;
    int screenAfter;
};

TEST_F(FrontEndTest, ASecondPressWithinHalfASecondIsADoubleClick)
{
    // The generator row of the scenario selection leads to screen 15 on a double click.
    const DoubleClickCase cases[] = { { 500.0, 15 }, { 501.0, 1 }, { 0.0, 15 } };
    for (const DoubleClickCase& c : cases) {
        Run(1, { At(20000.0), Click(100, 70), At(20000.0 + c.intervalMs), Click(100, 70), Nothing() });
        EXPECT_EQ(Wrapper().wrapperScreen, c.screenAfter) << c.intervalMs << " ms";
    }
    // A press on another button between the two restarts the interval.
    Run(1, { At(30000.0), Click(100, 70), At(30100.0), Click(310, 354), At(30200.0), Click(100, 70), Nothing() });
    EXPECT_EQ(Wrapper().wrapperScreen, 1);
}

TEST_F(FrontEndTest, ClicksAreIgnoredOnceTheProgramQuits)
{
    Run(0, { [] { Wrapper().quitProgram = 1; }, Click(170, 400), Nothing(), Nothing() });
    EXPECT_EQ(Wrapper().wrapperScreen, 0);
    Wrapper().quitProgram = 0;
    Run(0, { Click(170, 400), Nothing() });
    EXPECT_EQ(Wrapper().wrapperScreen, 19) << "Exit leads to the credits";
}

TEST_F(FrontEndTest, TheQuitRequestTurnsIntoTheCredits)
{
    Run(0, { [this] { host.quit = 1; }, Nothing() });
    EXPECT_EQ(Wrapper().wrapperScreen, 19);
    EXPECT_EQ(host.quit, 0);
}

TEST_F(FrontEndTest, AStartScreenAboveTwentyEndsTheLoopAtOnce)
{
    int passes = 0;
    Wrapper().wrapperScreen = kLeaveWrapper;
    SetWrapperIdleHook([&] { ++passes; });
    RunWrapper();
    EXPECT_EQ(passes, 0);
}

TEST_F(FrontEndTest, AnEncounterThatDoesNotLoadLeavesTheMainScreenAsItWas)
{
    namespace fs = std::filesystem;
    // Only the Pacific encounter is there.
    fs::remove("Scenarios");
    fs::create_directory("Scenarios");
    fs::create_symlink(testsupport::GamedataPath("Scenarios/Tutorial II.sch"), "Scenarios/Tutorial II.sch");
    Run(0, { Click(170, 280), Nothing(), Nothing() });
    EXPECT_EQ(Wrapper().wrapperScreen, 0);
    EXPECT_EQ(Wrapper().gameMode, kModeNone);
    EXPECT_EQ(World().shipCount[0], 0);
    Run(0, { Click(170, 320), Nothing() });
    EXPECT_EQ(Wrapper().wrapperScreen, 2);
    EXPECT_EQ(Wrapper().gameMode, kModeSingleBattle);
    EXPECT_GT(World().shipCount[0], 0);
}

TEST_F(FrontEndTest, TheHuddleStartsEachColumnAtItsTopAndPutsThePlayerOnADivisionWithShips)
{
    ASSERT_TRUE(World().LoadScenario("Scenarios\\Tutorial I.sch"));
    Wrapper().huddleColumnTop[0] = 4;
    World().playerDivision = 3;
    Draw(3);
    EXPECT_EQ(Wrapper().huddleColumnTop[0], 0);
    EXPECT_GT(Wrapper().huddleColumnCount[World().playerDivision], 0);
}

} // namespace
