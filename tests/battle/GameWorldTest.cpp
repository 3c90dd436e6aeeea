/*
 * Checks how one step of the world moves the clock, ships, selection and autosave, and when a
 * battle ends. The fixture loads a tiny battle of three ships against two and sets it up unpaused;
 * its tests then write the world's fields directly, step it and read the fields back. World, scene
 * services, turn plots and replay log are globals shared between tests, so several tests put back
 * by hand what they changed.
 */
#include "battle/BattleTestWorld.h"
#include "battle/Replay.h"
#include "divisions/TurnPlots.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/rm/Viewport.h"
#include "scene/PATHPLOTTER.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace battletest;

namespace {

class GameWorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFixtureWorld();
        // A failed load returns from SetUp here; gtest then skips the test body but still runs
        // TearDown, and so EndBattle.
        ASSERT_TRUE(LoadText(dir, TinyScenario()));
        SetUpBattle();
        game.world.paused = 0;
    }
    void TearDown() override { EndBattle(); }
    GameWorld& w = game.world;
    testsupport::ScratchDir dir;
};

// The cases sit on the edges of the bands: up to 8 ships share one slot, then two more ships at a
// time add a slot up to 14, and the last two bands are wider, 15 to 18 and 19 to 28.
TEST(FrameSlots, CountFollowsTheNumberOfShips)
{
    struct Case {
        int ships, slots;
    } cases[] = { { 0, 1 }, { 8, 1 }, { 9, 2 }, { 10, 2 }, { 11, 3 }, { 12, 3 }, { 13, 4 }, { 14, 4 }, { 15, 5 },
        { 18, 5 }, { 19, 6 }, { 28, 6 } };
    for (const Case& c : cases)
        EXPECT_EQ(SlotCountForShips(c.ships), c.slots) << c.ships;
}

TEST_F(GameWorldTest, SetUpSpreadsFiveShipsOverOneSlot)
{
    EXPECT_EQ(w.slotCount, 1);
    EXPECT_EQ(w.freshlyLoaded, 0);
    EXPECT_FLOAT_EQ(game.world.EndGameCounter, 30.0f);
}

// 58 s plus 3 s is 61 s, yet the new minute starts at 0 and not at 1, and elapsedMinutes grows by
// a whole minute.
TEST_F(GameWorldTest, ClockDropsTheRemainderAtTheMinute)
{
    w.minutes = 0;
    w.seconds = 58.0f;
    w.lastSecond = 58.0f;
    float before = w.elapsedMinutes;
    w.Update(3.0f);
    EXPECT_EQ(w.minutes, 1);
    EXPECT_FLOAT_EQ(w.seconds, 0.0f);
    EXPECT_FLOAT_EQ(w.elapsedMinutes, before + 1.0f);
}

TEST_F(GameWorldTest, ClockWrapsAtMidnight)
{
    w.hours = 23;
    w.minutes = 59;
    w.seconds = 59.5f;
    w.Update(1.0f);
    EXPECT_EQ(w.hours, 0);
    EXPECT_EQ(w.minutes, 0);
}

// The 5 s must not gather in the slot either, or they would be waiting for its ships when the
// pause ends.
TEST_F(GameWorldTest, PausedStepKeepsTheClock)
{
    w.paused = 1;
    float seconds = w.seconds;
    int step = w.stepCount;
    w.Update(5.0f);
    EXPECT_FLOAT_EQ(w.seconds, seconds);
    EXPECT_EQ(w.stepCount, step);
    EXPECT_FLOAT_EQ(w.slotTime[0], 0.0f);
}

// A step adds its time to the slots, then serves the current one and clears it. From zero, three
// steps of 0.5 s leave 0, 0.5, 0.5, then 0.5, 0, 1.0, then 1.0, 0.5, 0, so slot 0 comes up next
// with 1.0 s due.
TEST_F(GameWorldTest, SlotsTakeTurnsWithTheirGatheredTime)
{
    w.slotCount = 3;
    w.currentSlot = 0;
    for (float& t : w.slotTime)
        t = 0.0f;
    w.Update(0.5f);
    EXPECT_EQ(w.currentSlot, 1);
    EXPECT_FLOAT_EQ(w.slotTime[0], 0.0f);
    EXPECT_FLOAT_EQ(w.slotTime[1], 0.5f);
    w.Update(0.5f);
    w.Update(0.5f);
    EXPECT_EQ(w.currentSlot, 0);
    EXPECT_FLOAT_EQ(w.slotTime[0], 1.0f);
}

TEST_F(GameWorldTest, TimeLimitIsExtendedAtMostOnce)
{
    // Seeds chosen by their first draw modulo 3: 0 ends, 1 adds 15 minutes, 2 adds 30.
    int found[3] = { -1, -1, -1 };
    // Keeps the lowest seed for each remainder, so the cases don't depend on a fixed number
    // sequence; the ASSERT_GE below catches a remainder that no seed gave.
    for (int seed = 1; seed < 100; ++seed) {
        SeedRandom(seed);
        int r = RandomNumber() % 3;
        if (found[r] < 0)
            found[r] = seed;
    }
    struct Case {
        int r;
        bool ends;
        float length;
    } cases[] = { { 0, true, 90.0f }, { 1, false, 105.0f }, { 2, false, 120.0f } };
    for (const Case& c : cases) {
        ASSERT_GE(found[c.r], 0);
        w.gameLength = 90.0f;
        w.elapsedMinutes = 91.0f;
        w.extensionUsed = 0.0f;
        SeedRandom(found[c.r]);
        // The seed only decides the outcome if the check's first draw is the roll for the
        // extension.
        EXPECT_EQ(w.CheckEndOfBattle(), c.ends) << c.r;
        EXPECT_FLOAT_EQ(w.gameLength, c.length) << c.r;
        if (!c.ends) {
            EXPECT_FLOAT_EQ(w.extensionUsed, 1.0f);
            // One minute past the new limit, 106 or 121, the used extension must end the battle
            // without another draw.
            w.elapsedMinutes = c.length + 1.0f;
            EXPECT_TRUE(w.CheckEndOfBattle()) << "no second roll";
        }
    }
}

// Red has two ships: with one sinking the other still holds the battle open, and a disengaged ship
// counts as lost just like a sinking one.
TEST_F(GameWorldTest, ASideWithoutANormalShipEndsTheBattle)
{
    w.gameLength = 1000.0f;
    EXPECT_FALSE(w.CheckEndOfBattle());
    w.ships[1][0]->state = SHIPSTATE_SINKING;
    EXPECT_FALSE(w.CheckEndOfBattle());
    w.ships[1][1]->state = SHIPSTATE_DISENGAGED;
    EXPECT_TRUE(w.CheckEndOfBattle());
}

// The counter starts at 30 s. 29 steps stay short of it, 100 paused steps add nothing, and 3 more
// bring the total to 32, past the end without pinning the exact closing step.
TEST_F(GameWorldTest, EndConditionRunsThirtySecondsBeforeTheBattleCloses)
{
    platform::LogCapture log;
    w.gameLength = 1000.0f;
    w.ships[1][0]->state = SHIPSTATE_SUNK;
    w.ships[1][1]->state = SHIPSTATE_SUNK;
    for (int i = 0; i < 29; ++i)
        w.Update(1.0f);
    EXPECT_EQ(game.world.battleOver, 0);
    w.paused = 1;
    for (int i = 0; i < 100; ++i)
        w.Update(1.0f);
    EXPECT_EQ(game.world.battleOver, 0) << "the count-down stands while paused";
    w.paused = 0;
    for (int i = 0; i < 3; ++i)
        w.Update(1.0f);
    EXPECT_EQ(game.world.battleOver, 1);
    EXPECT_TRUE(log.Contains("Game over due to EndGameCounter timeout."));
}

// Division 0 is left without ships while Blue still has three normal ones, so the battle goes on
// and only accelerating is switched on.
TEST_F(GameWorldTest, SingleDivisionModeRunsToTheEndWhenThePlayersDivisionIsGone)
{
    game.world.singleDivisionMode = 1;
    game.world.playerDivision = 0;
    w.gameLength = 1000.0f;
    for (int i = 0; i < 3; ++i)
        w.ships[0][i]->division = 1;
    EXPECT_FALSE(w.CheckEndOfBattle());
    EXPECT_EQ(w.accelerating, 1);
    game.world.singleDivisionMode = 0;
}

// The fallback has three stages: a normal ship of the same division (1), then one of the side in
// another division (2), and with none left index 0 together with accelerating.
TEST_F(GameWorldTest, SelectionMovesToTheFirstNormalShipOfTheDivision)
{
    w.selectedShip = 0;
    w.ships[0][0]->state = SHIPSTATE_SINKING;
    w.Update(0.1f);
    EXPECT_EQ(w.selectedShip, 1);
    w.ships[0][1]->state = SHIPSTATE_SUNK;
    w.ships[0][2]->division = 3;
    w.Update(0.1f);
    EXPECT_EQ(w.selectedShip, 2) << "first normal ship of the side";
    w.ships[0][2]->state = SHIPSTATE_SUNK;
    w.Update(0.1f);
    EXPECT_EQ(w.selectedShip, 0);
    EXPECT_EQ(w.accelerating, 1);
}

TEST_F(GameWorldTest, AutosaveComesAfterItsInterval)
{
    const char* autosave = "SavedGames/autosave.tm";
    platform::RemoveFile(autosave);
    w.gameLength = 1000.0f;
    // The interval is in minutes and the timer in seconds: 15 makes 900 s, and the save needs more
    // than that. The long gameLength keeps the time limit out of the way.
    w.autosaveInterval = 15;
    w.autosaveTimer = 0.0f;
    w.Update(900.0f);
    EXPECT_FALSE(platform::FileExists(autosave)) << "exactly 900 s is not yet past the interval";
    w.Update(0.5f);
    EXPECT_TRUE(platform::FileExists(autosave));
    EXPECT_FLOAT_EQ(w.autosaveTimer, 0.0f);
    platform::RemoveFile(autosave);
    // Zero turns autosaving off, however long the step; the file was removed just before, so
    // finding one would mean a new save.
    w.autosaveInterval = 0;
    w.Update(5000.0f);
    EXPECT_FALSE(platform::FileExists(autosave));
    w.autosaveInterval = 15;
}

TEST_F(GameWorldTest, LightIsAppliedOnceAfterALoad)
{
    SCENE* scene = GetScene();
    // -1 is a marker: the first step must overwrite it, and the second must leave it standing.
    scene->weatherClass = -1;
    w.Update(0.1f);
    EXPECT_EQ(scene->weatherClass, 1); // sea state 3
    EXPECT_EQ(scene->ambientLight, w.ambientLight);
    scene->weatherClass = -1;
    w.Update(0.1f);
    EXPECT_EQ(scene->weatherClass, -1) << "applied again";
}

TEST_F(GameWorldTest, WithoutSceneServicesTheWorldHasItsTwoLightsOnly)
{
    // No texture cache: no sea, sky or moon, and the step, the light and a load run without them.
    ASSERT_EQ(Services().textureManager, nullptr);
    EXPECT_EQ(w.ocean, nullptr);
    EXPECT_EQ(w.sky, nullptr);
    EXPECT_EQ(w.moon, nullptr);
    ASSERT_NE(w.sunLight, nullptr);
    ASSERT_NE(w.ambientLight, nullptr);
    GetScene()->weatherClass = -1;
    w.paused = 0;
    w.Update(0.1f);
    EXPECT_EQ(GetScene()->weatherClass, 1);
    EXPECT_FALSE(OceanGridBuilt());
}

// Plots that were only cleared by drawing a frame would pile up here, so the count has to stay at
// 1 over five steps.
TEST_F(GameWorldTest, EachStepDrawsTheTurnPlotsOnceAndTheBattleEndTakesThem)
{
    // A viewport stands for the drawn 3D view; no frame is rendered between the steps.
    rm::Device* device = rm::Device::Create(64, 32, rm::BackendKind::Null);
    rm::Frame* camera = rm::Frame::Create(nullptr);
    rm::Viewport* viewport = rm::Viewport::Create(device, camera, 0, 0, 64, 32);
    SceneServices saved = Services();
    Services().viewport = viewport;
    const int savedCount = turnPlotCount;
    TurnPlot& plot = turnPlots[0];
    const TurnPlot savedPlot = plot;
    turnPlotCount = 1;
    plot.pointCount = -3;
    for (int i = 0; i < 3; ++i)
        plot.points[i] = { 10.0f * i, 100.0f * i, 5.0f * i };
    for (int step = 0; step < 5; ++step) {
        w.Update(0.05f);
        EXPECT_EQ(PathPlotterCount(), 1) << "step " << step;
    }
    w.mapShown = 1;
    w.Update(0.05f);
    EXPECT_EQ(PathPlotterCount(), 0) << "no ribbons while the map is shown";
    w.mapShown = 0;
    // Brings the ribbon back after the map, so that EndBattle has one to take.
    w.Update(0.05f);
    EndBattle();
    EXPECT_EQ(PathPlotterCount(), 0);
    plot = savedPlot;
    turnPlotCount = savedCount;
    // The global services must let go of the viewport before it is released.
    Services() = saved;
    viewport->Release();
    camera->Release();
    device->Release();
    // TearDown ends the battle again, so it needs one that is set up.
    SetUpBattle();
}

// The recoil is applied in full before it decays: one second turns the ship by 4 and shifts it by
// -10, and both rates then stop at zero instead of changing sign.
TEST_F(GameWorldTest, RecoilDecaysWithoutPassingZero)
{
    Ship* ship = w.ships[0][0];
    ship->collisionTimer = 5.0f;
    ship->speed = 0.0f; // only the recoil moves it
    ship->recoilTurnRate = 4.0f;
    ship->recoilDrift[0] = -10.0f;
    float yaw = ship->GetHeading();
    float x = ship->GetPosition().x;
    w.Update(1.0f);
    EXPECT_FLOAT_EQ(ship->GetHeading(), yaw + 4.0f);
    EXPECT_FLOAT_EQ(ship->GetPosition().x, x - 10.0f);
    EXPECT_FLOAT_EQ(ship->recoilTurnRate, 0.0f);
    EXPECT_FLOAT_EQ(ship->recoilDrift[0], 0.0f);
    EXPECT_FLOAT_EQ(ship->collisionTimer, 4.0f);
}

TEST_F(GameWorldTest, UnseenUnlessAContactOtherThanRadar)
{
    // Start from no contacts at all: the set-up spotting pass gave every ship its contacts.
    for (Ship* s : w.ships[0]) {
        if (s)
            memset(s->contactLevel, 0, sizeof s->contactLevel);
    }
    EXPECT_TRUE(w.IsShipUnseenBySide(0, 1, 0));
    // A contact of level 2 that comes by radar does not count, while level 1 without radar from a
    // single other ship is enough.
    w.ships[0][2]->contactLevel[1][0] = 2;
    w.ships[0][2]->radarContact[1][0] = 1;
    EXPECT_TRUE(w.IsShipUnseenBySide(0, 1, 0));
    w.ships[0][1]->contactLevel[1][0] = 1;
    EXPECT_FALSE(w.IsShipUnseenBySide(0, 1, 0));
}

TEST_F(GameWorldTest, SnapshotsAreRecordedEachSecondWhileRecording)
{
    testsupport::ScratchDir here;
    // Relative replay paths now lead into the scratch folder, which is declared first and so
    // outlives this object.
    InDataFolder in(here.Path());
    replayRecording = 1;
    replayCount = 0;
    w.seconds = 10.2f;
    w.Update(0.5f);
    w.Update(0.1f);
    EXPECT_EQ(replayCount, 5) << "five ships, one snapshot in second 10";
    w.Update(0.5f); // the clock reaches second 11 after this step's snapshot test
    EXPECT_EQ(replayCount, 5);
    w.Update(0.1f);
    EXPECT_EQ(replayCount, 10);
    StopReplayRecording();
}

} // namespace
