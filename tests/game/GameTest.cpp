/*
 * Exercises the global game object directly: its ini switches, frame timer, commands, file listing
 * and sounds, along with the numbering of ships. That object and the world inside it are shared by
 * the tests of one process, so a test sets the fields it depends on first, and several put back
 * what they changed. Full start-up would alter too much, so it runs in a child process, and a
 * failed start is checked by running the program itself. A frame hook and a network session that
 * does nothing let the ship viewer command run to its end without a player.
 */
#include "base/MasterShipList.h"
#include "battle/BattleNetwork.h"
#include "battle/BattleTestWorld.h"
#include "engine/Sounds.h"
#include "frontend/ShipViewer.h"
#include "platform/Fatal.h"
#include "platform/Log.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>

using namespace battletest;

namespace {

std::string IniWithSwitches(const std::vector<std::string>& switches)
{
    std::string text;
    for (int i = 1; i <= 11; ++i)
        text += "; line " + std::to_string(i) + "\n";
    for (const std::string& s : switches)
        text += s + "\n";
    return text;
}

// The reader goes by position and not by name: the first entry is the title switch, the fourth
// hover help, the fifth the frame rate, the sixth the balancing log. Only the low byte is kept, so
// 257, which is 0x101, reads as 1.
TEST(GameSwitches, ReadByPositionAsLowBytes)
{
    testsupport::ScratchDir dir;
    std::string path = dir.File("VktLib.ini");
    testsupport::WriteFile(path,
        IniWithSwitches({ "SPLASH\tSHOW 0", "A\tB 1", "A\tB 1", "HOVER\tHELP 0", "FRAME\tRATE 2", "BALANCE\tLOG 257",
            "A\tB 0", "A\tB 0", "A\tB 1" }));
    Game& g = game;
    g.ReadIniSwitches(path.c_str());
    EXPECT_EQ(g.showTitleSwitch, 0);
    EXPECT_EQ(g.hoverHelp, 0);
    EXPECT_EQ(g.frameRateSwitch, 2);
    EXPECT_EQ(g.balancingLogSwitch, 1);
    EXPECT_EQ(g.iniSwitch9, 1);

    // A short file keeps the rest.
    testsupport::WriteFile(path, IniWithSwitches({ "SPLASH\tSHOW 1", "A\tB 0" }));
    g.ReadIniSwitches(path.c_str());
    EXPECT_EQ(g.showTitleSwitch, 1);
    EXPECT_EQ(g.iniSwitch2, 0);
    // Still 0 from the first file, since the second one ends after two switches.
    EXPECT_EQ(g.hoverHelp, 0);
    g.hoverHelp = 1;
    g.frameRateSwitch = 0;
    g.balancingLogSwitch = 0;
    g.iniSwitch9 = 0;
    g.iniSwitch2 = 1;
}

// A data folder of the generated tables and master list with an ini file of our own.
std::string StartUpFolder(const testsupport::ScratchDir& dir, const std::string& switches)
{
    std::filesystem::create_directories(dir.File("Ini"));
    testsupport::WriteFile(dir.File("Ini/VktLib.ini"), IniWithSwitches({ switches }));
    // The tables are linked, not copied, so start-up reads the generated ones and only the ini
    // file differs.
    std::filesystem::create_directory_symlink(testsupport::GamedataPath("Data"), dir.File("Data"));
    return dir.Path();
}

// The child exits with 0 whether or not start-up succeeded; the result is carried by the line it
// prints on stderr, which has to match the expected text.
TEST(GameStartUp, ReadsTheSwitchesLoadsTheDataAndHostsTheBattle)
{
    // In this style the child runs the test binary afresh up to the statement, instead of carrying
    // on from a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testsupport::ScratchDir dir;
    // Start-up changes the state of the whole program, so it runs in a child.
    EXPECT_EXIT(
        {
            battletest::InDataFolder in(StartUpFolder(dir, "SPLASH\tSHOW 0"));
            bool started = in.ok && game.StartUp();
            std::fprintf(stderr, "started %d host %d title %d classes %d guns %d masterlist %d\n", started,
                &Host() == &game, game.showTitleSwitch, game.world.shipClassCount, game.world.gunCount,
                masterShipList[0].count > 0);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "started 1 host 1 title 0 classes 96 guns 56 masterlist 1");
}

TEST(GameStartUp, TheProgramEndsWithAFailureOutsideItsDataFolder)
{
    int status = -1;
    testsupport::ScratchDir empty;
    // The shell joins stderr to the output, so the message naming the ini file is found wherever
    // the program writes it.
    std::string out = testsupport::RunCommand(
        "cd '" + empty.Path() + "' && TM_VIDEO=null '" + testsupport::BinPath("thalassomachia") + "' 2>&1", &status);
    // The status is in the form wait gives, so the exit code counts only once WIFEXITED shows that
    // no signal ended the program.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == platform::kFatalExitCode) << status;
    EXPECT_NE(out.find("Ini\\VktLib.ini"), std::string::npos) << out;
}

TEST(GameFrameTimer, ClampsLongAndBackwardFrames)
{
    Game& g = game;
    // Three seconds have passed by this stamp, and the frame is cut to the limit of 1 second.
    g.lastFrameStamp = platform::TimeMs() - 3000.0;
    EXPECT_FLOAT_EQ(g.UpdateFrameTime(), 1.0f);
    // A stamp 5 seconds ahead makes the elapsed time negative, which also becomes 1 and not 0.
    g.lastFrameStamp = platform::TimeMs() + 5000.0;
    EXPECT_FLOAT_EQ(g.UpdateFrameTime(), 1.0f);
    g.lastFrameStamp = platform::TimeMs() - 20.0;
    float t = g.UpdateFrameTime();
    // The lower bound leaves a millisecond for rounding; the upper one is loose because a busy
    // machine may add time between the stamp and the call.
    EXPECT_GE(t, 0.019f);
    EXPECT_LT(t, 1.0f);
}

// The return value tells the caller to leave the battle: of the commands tried here, ending the
// game and exiting give true, and the rest, an unknown number included, give false.
TEST(GameCommands, PauseSpeedEndAndExit)
{
    UseFixtureWorld();
    Game& g = game;
    g.world.paused = 0;
    g.frameTime = 0.25f;
    g.clickLatch = 0.0f;
    EXPECT_FALSE(g.DoCommand(CMD_PAUSE, 0));
    EXPECT_EQ(g.world.paused, 1);
    // A command sets the latch to the length of the current frame, here 0.25.
    EXPECT_FLOAT_EQ(g.clickLatch, 0.25f);
    EXPECT_FALSE(g.DoCommand(CMD_PAUSE, 0));
    EXPECT_EQ(g.world.paused, 0);
    EXPECT_FALSE(g.DoCommand(CMD_SPEED_FASTER, 0));
    EXPECT_EQ(g.world.gameSpeed, 2);
    EXPECT_FALSE(g.DoCommand(CMD_SPEED_NORMAL, 0));
    EXPECT_EQ(g.world.gameSpeed, 0);
    {
        platform::LogCapture log;
        EXPECT_TRUE(g.DoCommand(CMD_END_GAME, 0));
        EXPECT_EQ(g.world.userEndedGame, 1);
        EXPECT_EQ(g.world.battleOver, 1);
        EXPECT_TRUE(log.Contains("Game.cpp: Game over due to user quit.\n"));
    }
    EXPECT_TRUE(g.DoCommand(CMD_EXIT, 0));
    EXPECT_EQ(g.quitRequested, 1);
    EXPECT_FALSE(g.DoCommand(CMD_ALL_SHIPS, 0));
    EXPECT_EQ(g.redirect, 1);
    EXPECT_EQ(g.helpContext, 1);
    EXPECT_FALSE(g.DoCommand(CMD_FULL_HALF_SCREEN, 0));
    EXPECT_EQ(g.interfaceHidden, 1);
    EXPECT_EQ(g.engine.viewHeight, 480);
    EXPECT_FALSE(g.DoCommand(CMD_FULL_HALF_SCREEN, 0));
    EXPECT_EQ(g.interfaceHidden, 0);
    EXPECT_EQ(g.engine.viewHeight, 320);
    EXPECT_FALSE(g.DoCommand(12345, 0));
    g.world.userEndedGame = g.world.battleOver = 0;
    g.quitRequested = 0;
    g.redirect = 0;
    g.helpContext = 0;
}

// The viewer's frames as the function bar opened it: the class shown, then it closes.
int viewerOpenedOn = -1;
void CloseTheViewer()
{
    viewerOpenedOn = shipviewer::ViewerState().classIndex;
    // Clearing this on the first frame ends the viewer's loop, so that DoCommand returns to the
    // test.
    shipviewer::ViewerState().running = false;
}

// A session whose mere presence marks the battle as a network one; the overrides are empty, so
// nothing is sent and no other side is waited for.
struct QuietSession : BattleNetwork {
    void SendGameSpeed() override { }
    void SendPause() override { }
    void SendUnpause() override { }
    void QueueSplash(float, float, float) override { }
    void StepBattle(float) override { }
    bool WaitingForOtherSide() const override { return false; }
};

TEST(GameCommands, ShipViewerOpensOnTheSelectedShipsClassOutsideANetworkBattle)
{
    UseFixtureWorld();
    testsupport::ScratchDir dir;
    ASSERT_TRUE(LoadText(dir, TinyScenario()));
    Game& g = game;
    g.world.playerSide = 0;
    g.world.selectedShip = 1;
    const int classIndex = g.world.ships[0][1]->classIndex;
    g.world.paused = 1;
    SetShipViewerFrameHook(CloseTheViewer);
    QuietSession session;
    struct Case {
        bool network;
        int selected;
        int opened;
    } cases[] = {
        { false, 1, classIndex }, { true, 1, -1 }, // the other side would not wait: refused
        { false, kShipsPerSide, -1 }, // no ship selected: refused
    };
    for (const Case& c : cases) {
        // Reset for each case, so a refused command, which never reaches the hook, reads as -1.
        viewerOpenedOn = -1;
        multiplayerSession = c.network ? &session : nullptr;
        g.world.selectedShip = c.selected;
        g.clickLatch = 0.0f;
        g.frameTime = 0.1f;
        EXPECT_FALSE(g.DoCommand(CMD_SHIP_VIEWER, 0));
        EXPECT_EQ(viewerOpenedOn, c.opened) << c.network << " " << c.selected;
        EXPECT_GT(g.clickLatch, 0.0f);
        // The battle as it was: still paused, and the next step does not see the time in the viewer.
        EXPECT_EQ(g.world.paused, 1);
        EXPECT_FLOAT_EQ(g.frameTime, c.opened >= 0 ? 0.0f : 0.1f);
    }
    // The session is a local object, so the global pointer must be cleared before the test
    // returns.
    multiplayerSession = nullptr;
    SetShipViewerFrameHook(nullptr);
    g.world.selectedShip = 0;
}

} // namespace

namespace {

TEST(GameFiles, EnumerateFillsAtMost256Rows)
{
    testsupport::ScratchDir dir;
    // Numbering from 1000 keeps the names equally long, so name order is number order and the last
    // of the 256 rows is 1000 + 255.
    for (int i = 0; i < 300; ++i)
        testsupport::WriteFile(dir.File("Scenario" + std::to_string(1000 + i) + ".sch"), "x");
    testsupport::WriteFile(dir.File("Notes.txt"), "x");
    static char names[256][128];
    platform::LogCapture log;
    // The pattern is in capitals and the files are not, so the match has to ignore case.
    EXPECT_EQ(game.EnumerateFiles(dir.Path().c_str(), "*.SCH", names), 256);
    EXPECT_STREQ(names[0], "Scenario1000.sch");
    EXPECT_STREQ(names[255], "Scenario1255.sch");
    size_t first = log.Text().find("TOO MANY FILES");
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(log.Text().find("TOO MANY FILES", first + 1), std::string::npos) << "written once";
    // Marks the first row, to show that a search without a match leaves the array untouched.
    snprintf(names[0], 128, "kept");
    EXPECT_EQ(game.EnumerateFiles(dir.Path().c_str(), "*.scn", names), 0);
    EXPECT_STREQ(names[0], "kept");
}

TEST(ShipNumbers, RoundTripAndOutOfRange)
{
    UseFixtureWorld();
    testsupport::ScratchDir dir;
    ASSERT_TRUE(LoadText(dir, TinyScenario()));
    Ship* ship = game.world.ships[1][1];
    // Numbers run through side 0 first with 14 to a side, so ship 1 of side 1 is 14 + 1 = 15, and
    // 28 is the first number past both sides.
    EXPECT_EQ(ShipToIndex(ship), 15);
    EXPECT_EQ(IndexToShip(15), ship);
    EXPECT_EQ(ShipToIndex(nullptr), -1);
    EXPECT_EQ(IndexToShip(-1), nullptr);
    EXPECT_EQ(IndexToShip(28), nullptr);
    EndBattle();
    EXPECT_EQ(IndexToShip(15), nullptr);
}

} // namespace

namespace {

// The game's own sounds: the sea while the map is closed, and the pause and
// run-to-end that its frame hands to the sound upkeep.
class GameSounds : public testing::Test {
protected:
    void SetUp() override
    {
        platform::sound::SoundConfig config;
        // Loopback needs no sound hardware, and without the thread the sound state changes only
        // through the calls a test makes.
        config.device = platform::sound::SoundDevice::Loopback;
        config.startThread = false;
        // No files: each sound is made and ends at once, which is enough to see what was asked for.
        ASSERT_TRUE(platform::sound::Sounds().Init(GetSoundTable().Entries(), config));
    }
    void TearDown() override
    {
        ShutdownSound();
        game.world.mapShown = 0;
        // The serial belonged to the sound system just shut down, so it must not be taken for a
        // playing sound later.
        game.ambientSerial = -1;
    }
    // Goes from the serial of one started sound to its id in the sound table, or -1 when the sound
    // system no longer knows the serial.
    int IdOf(int serial)
    {
        platform::sound::Sound s;
        return platform::sound::Sounds().PeekSound(serial, s) ? s.id : -1;
    }
    platform::LogCapture quiet;
};

TEST_F(GameSounds, TheSeaPlaysWhileTheMapIsClosed)
{
    // The map starts open, so the first toggle closes it and starts the sea, and the second opens
    // it and drops the serial.
    game.world.mapShown = 1;
    game.ToggleMap();
    EXPECT_EQ(game.world.mapShown, 0);
    ASSERT_GT(game.ambientSerial, 0);
    EXPECT_EQ(IdOf(game.ambientSerial), 18);
    game.ToggleMap();
    EXPECT_EQ(game.world.mapShown, 1);
    EXPECT_EQ(game.ambientSerial, -1);
}

TEST_F(GameSounds, TheFrameHandsOnPauseAndRunToEnd)
{
    game.world.accelerating = 1;
    game.ReapFrameSounds();
    // While the battle is run to its end a new sound is refused with -1. The flag reaches the
    // sound code through ReapFrameSounds, so clearing it takes effect only after the second call
    // below.
    EXPECT_EQ(PlaySoundAt(13, 0, 0, 0, 0), -1);
    game.world.accelerating = 0;
    game.ReapFrameSounds();
    EXPECT_EQ(PlaySoundAt(13, 0, 0, 0, 0), 0);
}

} // namespace
