/*
 * Checks playback of a replay log on a loaded battle: opening and sifting records, playing and
 * seeking, trails, history lines, the clock, and handing the battle back. Logs are built in
 * memory, written to a scratch file and opened; ResetView and a PlayStep of zero then put the view
 * at the first record before time is played. Playback moves the ships and clock of the global
 * world itself, so the tests read results there, and values to be compared later must be copied
 * first.
 */
#include "battle/ReplayViewer.h"

#include "battle/BattleTestWorld.h"
#include "platform/Files.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace battletest;

namespace {

// A log over the tiny battle (Blue 3 ships, Red 2): times are offsets from the
// battle's start on the recorder's calendar, written as the recorder writes them.
class ReplayViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFixtureWorld();
        ASSERT_TRUE(LoadText(dir, TinyScenario()));
        ASSERT_TRUE(in.ok);
        // A year of -1 makes the conversion take the world's present clock, here the start of the
        // battle; Clock() reads it the same way during playback.
        start = GameTimeToSeconds(-1, 0, 0, 0, 0, 0.0f);
    }
    void TearDown() override
    {
        // Playback is closed while the battle it shows still exists.
        playback.Close();
        StopReplayRecording();
        EndBattle();
    }
    static ReplayRecord Rec(
        int type, int side, int index, float time, float x = 0.0f, float z = 0.0f, float heading = 0.0f)
    {
        ReplayRecord r {};
        r.type = static_cast<uint8_t>(type);
        r.side = static_cast<uint8_t>(side);
        r.index = static_cast<uint8_t>(index);
        r.time = time;
        r.x = x;
        r.z = z;
        r.heading = heading;
        return r;
    }
    // Extra bytes stand for a record cut off at the end of the file. Each call overwrites the same
    // file, so only the latest log exists.
    std::string Write(const std::vector<ReplayRecord>& records, size_t extraBytes = 0)
    {
        std::string bytes(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(ReplayRecord));
        bytes.append(extraBytes, '\x01');
        std::string path = dir.File("Log.dat");
        testsupport::WriteFile(path, bytes);
        return path;
    }
    // Ship 0 of Blue sails north 10 m a second, snapshots every 8 s for 400 s;
    // Red's first ship is hit at 100 s, sinks from 200 s and is gone at 300 s.
    std::vector<ReplayRecord> Voyage()
    {
        std::vector<ReplayRecord> log;
        // Steps of 8 s are the finest that times of 1942 can hold, so the hit falls at 104 s and
        // the loss at 304 s.
        for (int t = 0; t <= 400; t += 8) {
            const float time = start + static_cast<float>(t);
            log.push_back(Rec(0, 0, 0, time, 0.0f, 10.0f * t, 0.0f));
            if (t == 104)
                log.push_back(Rec(1, 1, 0, time, 500.0f, 500.0f, 90.0f));
            if (t == 200)
                log.push_back(Rec(4, 1, 0, time, 500.0f, 500.0f, 90.0f));
            if (t == 304)
                log.push_back(Rec(6, 1, 0, time, 500.0f, 500.0f, 90.0f));
        }
        return log;
    }
    float Clock() const { return GameTimeToSeconds(-1, 0, 0, 0, 0, 0.0f); }

    testsupport::ScratchDir dir;
    InDataFolder in { dir.Path() };
    GameWorld& w = game.world;
    ReplayPlayback playback;
    float start = 0.0f;
};

TEST_F(ReplayViewerTest, BadRecordsAreSkippedAndALogWithoutAWholeOneIsNotShown)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float t = start;
    // One good record is enough to open a log. A bad one is skipped and counted, whether its type,
    // side, ship, clock or position is wrong, and a cut-off tail counts as one more: a file of 23
    // bytes has no record but one skipped.
    struct Case {
        const char* what;
        std::vector<ReplayRecord> records;
        size_t tailBytes;
        bool opens;
        int skipped;
    } cases[] = {
        { "all whole", { Rec(0, 0, 0, t), Rec(1, 1, 1, t + 1) }, 0, true, 0 },
        { "type past 8", { Rec(9, 0, 0, t), Rec(0, 0, 0, t) }, 0, true, 1 },
        { "side 2", { Rec(0, 2, 0, t), Rec(0, 0, 0, t) }, 0, true, 1 },
        { "empty slot", { Rec(0, 1, 2, t), Rec(0, 0, 2, t) }, 0, true, 1 },
        { "index past the table", { Rec(0, 0, 200, t), Rec(0, 0, 0, t) }, 0, true, 1 },
        { "NaN clock", { Rec(0, 0, 0, nan), Rec(0, 0, 0, t) }, 0, true, 1 },
        { "infinite position", { Rec(0, 0, 0, t, std::numeric_limits<float>::infinity()), Rec(0, 0, 0, t) }, 0, true,
            1 },
        { "partial last record", { Rec(0, 0, 0, t) }, 10, true, 1 },
        { "only bad records", { Rec(0, 2, 0, t), Rec(0, 0, 0, nan) }, 0, false, 2 },
        { "empty file", {}, 0, false, 0 },
        { "less than a record", {}, 23, false, 1 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(playback.Open(Write(c.records, c.tailBytes)), c.opens) << c.what;
        EXPECT_EQ(playback.SkippedRecords(), c.skipped) << c.what;
    }
    EXPECT_FALSE(playback.Open(dir.File("Missing.dat")));
}

TEST_F(ReplayViewerTest, PlayAppliesRecordsUpToTheClockWithEventLines)
{
    ASSERT_TRUE(playback.Open(Write(Voyage())));
    playback.ResetView();
    playback.PlayStep(0.0f);
    EXPECT_FLOAT_EQ(Clock(), start);
    playback.PlayStep(150.0f);
    EXPECT_NEAR(w.ships[0][0]->GetPosition().z, 1440.0f, 0.01f); // the 144-s snapshot
    // The line shows the clock at the end of the step, 150 s after 17:30, and not the time of the
    // hit itself.
    EXPECT_STREQ(playback.HistoryLine(0), "17:32:30     HIPPER: Hit by shell");
    EXPECT_EQ(w.ships[1][0]->state, SHIPSTATE_NORMAL);
    playback.PlayStep(100.0f);
    EXPECT_EQ(w.ships[1][0]->state, SHIPSTATE_SINKING);
    // The newest line comes first and pushes the hit down to 1.
    EXPECT_STREQ(playback.HistoryLine(0), "17:34:10     HIPPER");
    EXPECT_STREQ(playback.HistoryLine(1), "17:32:30     HIPPER: Hit by shell");
    // Set by hand, so that the 0 below can only come from the record of the loss.
    w.ships[1][0]->visible = 1;
    playback.PlayStep(100.0f);
    EXPECT_EQ(w.ships[1][0]->state, SHIPSTATE_SUNK);
    EXPECT_EQ(w.ships[1][0]->visible, 0);
}

TEST_F(ReplayViewerTest, TheLastRecordsShowAndThePlaybackStartsOver)
{
    ASSERT_TRUE(playback.Open(Write(Voyage())));
    playback.ResetView();
    playback.PlayStep(0.0f);
    // Far beyond the 400 s of the log, to run into its end.
    playback.PlayStep(10000.0f);
    // The clock stops at the last time and the records of that time are applied.
    EXPECT_FLOAT_EQ(Clock(), playback.LastTime());
    EXPECT_NEAR(w.ships[0][0]->GetPosition().z, 4000.0f, 0.01f);
    EXPECT_FALSE(playback.Positioned());
    // Starting over sets back only the clock; the ship keeps its last pose until a record is due
    // again.
    playback.PlayStep(0.0f);
    EXPECT_FLOAT_EQ(Clock(), playback.FirstTime());
    EXPECT_NEAR(w.ships[0][0]->GetPosition().z, 4000.0f, 0.01f);
    // 1942 clocks hold to 8 s: 14 s on reads 16, so the 0- and 8-s records are due.
    playback.PlayStep(14.0f);
    EXPECT_NEAR(w.ships[0][0]->GetPosition().z, 80.0f, 0.01f);
}

TEST_F(ReplayViewerTest, ASeekEqualsPlayingToItsTimeAndKeepsTheTrailsWhole)
{
    ASSERT_TRUE(playback.Open(Write(Voyage())));
    playback.ResetView();
    playback.PlayStep(0.0f);
    for (int i = 0; i < 33; ++i)
        playback.PlayStep(10.0f);
    // Both players move the same ships, so the results of the first are copied before the second
    // starts.
    const Vec3 played = w.ships[0][0]->GetPosition();
    const int playedState = w.ships[1][0]->state;
    std::vector<float> playedTrail;
    for (const ReplayTrailPoint& p : playback.Trails())
        playedTrail.push_back(p.time);

    // A second player has trails of its own, which leaves the first one's out of the comparison.
    ReplayPlayback other;
    ASSERT_TRUE(other.Open(Write(Voyage())));
    other.ResetView();
    other.PlayStep(0.0f);
    // Seeks frame after frame, as holding a button does, must not pile up trail points.
    for (int i = 0; i < 5; ++i)
        other.Seek(0.0f);
    other.Seek(330.0f);
    EXPECT_FLOAT_EQ(Clock(), start + 330.0f);
    EXPECT_FLOAT_EQ(w.ships[0][0]->GetPosition().z, played.z);
    EXPECT_EQ(w.ships[1][0]->state, playedState);
    std::vector<float> seekTrail;
    for (const ReplayTrailPoint& p : other.Trails())
        seekTrail.push_back(p.time);
    EXPECT_EQ(seekTrail, playedTrail);
    // TearDown closes only the fixture's playback.
    other.Close();
}

TEST_F(ReplayViewerTest, TrailPointsEveryTwentySecondsAndPrunedByLength)
{
    // Times of 1942 hold only to 8 s, so points start from an offset that is a whole multiple.
    std::vector<ReplayRecord> log;
    // 160 is a multiple of both 8 and 20: the float holds base exactly, and a trail point falls
    // due on it.
    const float base = std::floor(start / 160.0f) * 160.0f;
    log.push_back(Rec(0, 0, 0, base));
    log.push_back(Rec(0, 0, 0, base + 8.0f));
    log.push_back(Rec(0, 0, 0, base + 2000.0f));
    ASSERT_TRUE(playback.Open(Write(log)));
    EXPECT_EQ(static_cast<long>(base) % 20, 0);
    playback.ResetView();
    playback.PlayStep(0.0f);
    playback.PlayStep(100.0f);
    ASSERT_EQ(playback.Trails().size(), 1u); // base + 8 is no multiple of 20
    // Reaches base + 2000, again a multiple of 20, which adds the second point.
    playback.PlayStep(1900.0f);
    EXPECT_EQ(playback.Trails().size(), 2u);
    // The shortest trail drops the point 2000 s old and keeps the newest; state 4 below keeps none
    // at all.
    playback.trailState = 0;
    playback.PruneTrails();
    ASSERT_EQ(playback.Trails().size(), 1u);
    EXPECT_FLOAT_EQ(playback.Trails().front().time, base + 2000.0f);
    playback.trailState = 4;
    playback.PruneTrails();
    EXPECT_TRUE(playback.Trails().empty());
}

TEST_F(ReplayViewerTest, TheClockCrossesMinutesAndHoursBothWays)
{
    // The log spans 0 to 23 hours, so the times around 14:00 lie well inside it.
    std::vector<ReplayRecord> log { Rec(0, 0, 0, GameTimeToSeconds(1942, 10, 1, 0, 0, 0.0f)),
        Rec(0, 0, 0, GameTimeToSeconds(1942, 10, 1, 23, 0, 0.0f)) };
    ASSERT_TRUE(playback.Open(Write(log)));
    w.hours = 13;
    w.minutes = 59;
    w.seconds = 59.5f;
    // 60.5 s carries into the minute and the hour and keeps the 0.5 s, unlike the world's own
    // step, which drops the remainder. Going back borrows the same way.
    playback.AdvanceClock(1.0f);
    EXPECT_EQ(w.hours, 14);
    EXPECT_EQ(w.minutes, 0);
    EXPECT_FLOAT_EQ(w.seconds, 0.5f);
    playback.AdvanceClock(-1.0f);
    EXPECT_EQ(w.hours, 13);
    EXPECT_EQ(w.minutes, 59);
    EXPECT_FLOAT_EQ(w.seconds, 59.5f);
}

// Seven lines go into six places, so "0" is gone and the last place shows "1".
TEST_F(ReplayViewerTest, HistoryDropsTheOldestLine)
{
    for (int i = 0; i < 7; ++i)
        playback.AddText(std::to_string(i).c_str());
    EXPECT_STREQ(playback.HistoryLine(0), "6");
    EXPECT_STREQ(playback.HistoryLine(5), "1");
}

// First and last time are equal, so the duration is zero; the slider must give 0 rather than
// divide by it, and a rewind to the middle lands on the start.
TEST_F(ReplayViewerTest, ALogOfOneTimePutsTheKnobAtTheStart)
{
    ASSERT_TRUE(playback.Open(Write({ Rec(0, 0, 0, start), Rec(0, 1, 0, start) })));
    playback.ResetView();
    playback.PlayStep(0.0f);
    EXPECT_EQ(playback.SliderValue(), 0);
    playback.RewindTo(playback.FirstTime() + 0.5f * playback.Duration());
    EXPECT_FLOAT_EQ(Clock(), start);
}

TEST_F(ReplayViewerTest, TheBattleUnderTheViewerIsPutBack)
{
    Ship* hipper = w.ships[1][0];
    // These values differ from what ResetView sets, so finding them again at the end proves that
    // they were put back.
    hipper->state = SHIPSTATE_SUNK;
    hipper->inUse = 0;
    hipper->visible = 0;
    w.visibleToPlayer[1][1] = 0;
    const Vec3 where = w.ships[0][0]->GetPosition();
    const float heading = w.ships[0][0]->GetHeading();
    const int hours = w.hours, minutes = w.minutes;
    const float seconds = w.seconds;

    ASSERT_TRUE(playback.Open(Write(Voyage())));
    // Has to come before ResetView, which overwrites the ship states and the visibility that are
    // to be kept.
    playback.KeepBattle();
    playback.ResetView();
    EXPECT_EQ(hipper->state, SHIPSTATE_NORMAL);
    EXPECT_EQ(w.visibleToPlayer[1][1], 4);
    playback.PlayStep(0.0f);
    // By now the ship has sailed and the clock has moved on, so position and time need restoring
    // too.
    playback.PlayStep(250.0f);
    playback.RestoreBattle();

    EXPECT_EQ(hipper->state, SHIPSTATE_SUNK);
    EXPECT_EQ(hipper->inUse, 0);
    EXPECT_EQ(hipper->visible, 0);
    EXPECT_EQ(w.visibleToPlayer[1][1], 0);
    EXPECT_FLOAT_EQ(w.ships[0][0]->GetPosition().z, where.z);
    EXPECT_FLOAT_EQ(w.ships[0][0]->GetHeading(), heading);
    EXPECT_EQ(w.hours, hours);
    EXPECT_EQ(w.minutes, minutes);
    EXPECT_FLOAT_EQ(w.seconds, seconds);
}

TEST_F(ReplayViewerTest, ABattleFromAScenarioStartsAnEmptyLogWhenBattlesRecord)
{
    SetReplayFile(dir.File("Replay.dat"));
    // An old log of two records' length, which loading the scenario has to remove.
    testsupport::WriteFile(dir.File("Replay.dat"), std::string(48, 'x'));
    SetRecordNewBattles(true);
    ASSERT_TRUE(LoadText(dir, TinyScenario()));
    EXPECT_EQ(replayRecording, 1);
    EXPECT_FALSE(platform::FileExists(dir.File("Replay.dat")));
    EXPECT_FALSE(ReplayLogHoldsRecords());
    RecordReplayEvent(REPLAY_SNAPSHOT, nullptr, nullptr);
    // Records still in the buffer count as well; after the forced write below the answer rests on
    // the file.
    EXPECT_TRUE(ReplayLogHoldsRecords());
    _TimeToWriteTheReplayFileCheck(true);
    EXPECT_TRUE(ReplayLogHoldsRecords());
    ASSERT_TRUE(playback.Open(ReplayFile()));
    // One snapshot of five ships.
    EXPECT_EQ(playback.RecordCount(), 5u);
    // Both settings outlive the battle and TearDown leaves them, so they are reset here for the
    // tests that follow.
    SetRecordNewBattles(false);
    SetReplayFile("Replay.dat");
}

} // namespace
