// The replay viewer's screen over a recorded battle: the play buttons held at
// any frame rate, the trail pop-up, the battle put back, and a golden frame.

#include "battleview/ReplayScreen.h"

#include "MapFixture.h"
#include "base/Utilities.h"
#include "engine/BitMapFont.h"
#include "engine/UiHost.h"
#include "platform/Files.h"
#include "support/GoldenFrame.h"

#include <string>

namespace {

using namespace battletest;

// The test's own time in seconds. SetUp starts it at 100 and Frames moves it on, so the step the
// viewer sees depends on the test and not on the machine.
float fakeNow = 0.0f;
bool buttonDown = false;

float FakeClock()
{
    return fakeNow;
}

// A gamedata battle recorded for some minutes, then the viewer opened over it.
class ReplayScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!UseGamedataWorld()) {
            RestoreFixtureWorld();
            GTEST_SKIP() << "the generated data set is not built";
        }
        // Copied before the callbacks and the back buffer below are replaced. TearDown writes it
        // back, since the new back buffer points at a member of this fixture and must not outlive
        // it.
        saved = engine::Ui();
        in = std::make_unique<InDataFolder>(testsupport::GamedataPath(""));
        LoadFirstFont();
        LoadOtherFonts();
        // A fixed seed keeps the recorded battle repeatable, which the golden frame depends on.
        SeedRandom(7);
        SetReplayFile(scratch.File("Replay.dat"));
        SetRecordNewBattles(true);
        ASSERT_TRUE(game.world.LoadScenario("Scenarios\\Tests\\Gunnery Duel.scn"));
        SetUpBattle();
        GameWorld& w = game.world;
        w.autosaveInterval = 0;
        w.paused = 0;
        // Both sides are put under the AI, so the battle develops without player input.
        for (auto& side : divisions)
            for (DIVISION_C& d : side)
                d.SetAIControlled(true);
        while (w.elapsedMinutes < 12.0f && !w.battleOver)
            StepBattleFrame(0.1f);
        SetMapHost(nullptr);
        GetStandInMapHost() = StandInMapHost();
        // The view as the map goldens set it, whatever earlier tests of this program left.
        w.ResetMapOptions();
        w.gridSetting = kGridFine;
        w.viewLocked = 0;
        w.zoomLevel = 2;
        // Reads the file-level flag on each call, so a test can press and release the button
        // between frames.
        engine::Ui().leftButtonDown = [] { return buttonDown; };
        engine::Ui().cursor = [] { return Point { 100, 100 }; };
        engine::Ui().backBuffer = &screen;
        buttonDown = false;
        fakeNow = 100.0f;
        SetReplayFrameClock(FakeClock);
    }
    void TearDown() override
    {
        // A test that stops at a failed ASSERT, like the golden test, leaves the viewer open. It
        // is closed here before the battle under it is taken down.
        if (IsReplayViewing())
            EndReplayViewing();
        Screen::ReleaseSurfaces(ReplayScreen());
        SetReplayFrameClock(nullptr);
        engine::Ui() = saved;
        SetRecordNewBattles(false);
        StopReplayRecording();
        SetReplayFile("Replay.dat");
        ShutDownMap();
        EndBattle();
        RestoreFixtureWorld();
    }
    // Time moves before each frame, so the frame sees a step of 1/fps. 30 frames at 30 fps and 240
    // frames at 240 fps both cover one second.
    void Frames(int count, float fps)
    {
        for (int i = 0; i < count; ++i) {
            fakeNow += 1.0f / fps;
            Screen::RunFrame(ReplayScreen());
        }
    }
    // Seconds since midnight: 14:35:20 gives 50400 + 2100 + 20 = 52520. The date is not counted,
    // so differences hold only within one day.
    double ClockSeconds() const
    {
        const GameWorld& w = game.world;
        return w.hours * 3600.0 + w.minutes * 60.0 + static_cast<double>(w.seconds);
    }
    ScreenElement& Element(int index) { return ReplayScreen().elements[index]; }

    engine::UiHost saved;
    std::unique_ptr<InDataFolder> in;
    testsupport::ScratchDir scratch;
    platform::Surface screen { 640, 480 };
};

TEST_F(ReplayScreenTest, HeldButtonsMoveTheSameReplayTimeAtAnyFrameRate)
{
    struct Case {
        int button;
        float fps;
        double perSecond; // the seek plus the playback step of the same frames
    } cases[] = {
        { 0, 30.0f, -kReplayRewindRate + kReplaySpeed },
        { 0, 240.0f, -kReplayRewindRate + kReplaySpeed },
        { 4, 30.0f, kReplayForwardRate + kReplaySpeed },
        { 4, 240.0f, kReplayForwardRate + kReplaySpeed },
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(BeginReplayViewing());
        Frames(2, 30.0f);
        // Starts inside the recording rather than at its first moment, to leave the rewind cases
        // something to run back over.
        ReplayPlaybackState().RewindTo(ReplayPlaybackState().FirstTime() + 360.0f);
        Element(1).state = 2; // playing before the button is pressed
        Frames(1, c.fps);
        const double before = ClockSeconds();
        // The press: the handler keeps the state it replaces, the framework switches to the button.
        ScreenElement& controls = Element(1);
        const Point at = controls.points[c.button];
        controls.handler(at.x + 2, at.y + 2, 1, ScreenEventClick);
        controls.state = c.button;
        buttonDown = true;
        // As many frames as the rate last one second, so the change of the clock compares directly
        // with perSecond.
        Frames(static_cast<int>(c.fps), c.fps);
        EXPECT_NEAR(ClockSeconds() - before, c.perSecond, 2.0) << c.button << " at " << c.fps;
        buttonDown = false;
        // The release is noticed while a frame runs, not when the flag changes, so one more frame
        // is needed before the state is back at the 2 held before the press.
        Frames(1, c.fps);
        EXPECT_EQ(controls.state, 2) << "released, the viewer plays again";
        EndReplayViewing();
    }
}

TEST_F(ReplayScreenTest, ClosingPutsTheBattleBack)
{
    GameWorld& w = game.world;
    const Vec3 where = w.ships[1][0]->GetPosition();
    const double clock = ClockSeconds();
    const int state = w.ships[1][0]->state;
    ASSERT_TRUE(BeginReplayViewing());
    Element(1).state = 2;
    Frames(90, 30.0f);
    // Proves that the replay moved the clock. Without it the equalities after closing would hold
    // even if nothing had been played.
    EXPECT_NE(ClockSeconds(), clock);
    EndReplayViewing();
    EXPECT_EQ(ClockSeconds(), clock);
    EXPECT_EQ(w.ships[1][0]->state, state);
    EXPECT_EQ(w.ships[1][0]->GetPosition().x, where.x);
    EXPECT_EQ(w.ships[1][0]->GetPosition().z, where.z);
}

TEST_F(ReplayScreenTest, NoLogNoViewer)
{
    StopReplayRecording();
    platform::RemoveFile(ReplayFile());
    EXPECT_FALSE(BeginReplayViewing());
    EXPECT_FALSE(IsReplayViewing());
}

TEST_F(ReplayScreenTest, PanelWithHistoryAndTrailsMatchesItsGolden)
{
    ASSERT_TRUE(BeginReplayViewing());
    Frames(1, 30.0f);
    // The trail pop-up opened and its 20-minute cell chosen.
    Element(3).state = 1;
    const Point cell = Element(5).points[2];
    Element(5).handler(cell.x + 4, cell.y + 4, 5, ScreenEventClick);
    // The handler was called directly, so the chosen cell is set by hand, as the framework would
    // do after a click.
    Element(5).state = 2;
    Element(1).state = 2;
    Frames(300, 30.0f);
    Element(1).state = 1;
    Frames(1, 30.0f);
    EXPECT_EQ(Element(3).state, 0);
    // Trails and history must exist before the picture is compared, or a golden frame without them
    // could pass unnoticed.
    EXPECT_FALSE(ReplayPlaybackState().Trails().empty());
    EXPECT_STRNE(ReplayPlaybackState().HistoryLine(0), "");
    EXPECT_TRUE(MatchesGoldenFrame(screen, "replay/panel_history_trails"));
}

} // namespace
