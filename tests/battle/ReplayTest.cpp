/*
 * Checks the recorder from single events to the log on disk and its copy beside a saved game.
 * Events fill a buffer in memory that goes to Replay.dat when it overflows or when a write is
 * forced, so the tests watch both replayCount and the file. Recording flag, count and world are
 * globals: the fixture switches recording on with an empty buffer and stops it before the battle
 * ends.
 */
#include "battle/Replay.h"

#include "battle/BattleTestWorld.h"
#include "platform/Files.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

using namespace battletest;

namespace {

class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFixtureWorld();
        ASSERT_TRUE(LoadText(dir, TinyScenario()));
        ASSERT_TRUE(in.ok);
        replayRecording = 1;
        replayCount = 0;
    }
    void TearDown() override
    {
        StopReplayRecording();
        EndBattle();
    }
    std::string ReplayBytes()
    {
        std::string bytes;
        testsupport::ReadFile(dir.File("Replay.dat"), bytes);
        return bytes;
    }
    testsupport::ScratchDir dir;
    // Makes the scratch folder the place for relative names such as Replay.dat. It takes its path
    // from dir, which must therefore be declared first.
    InDataFolder in { dir.Path() };
    GameWorld& w = game.world;
};

TEST_F(ReplayTest, RecordsAreTwentyFourBytesOfShipAndClock)
{
    Ship* ship = w.ships[1][1];
    ship->SetPosition({ 123.5f, 0.0f, -77.25f });
    ship->SetHeading(271.0f);
    ship->division = 3;
    float penetration = 7.0f;
    RecordReplayEvent(REPLAY_SHELL_HIT, ship, &penetration);
    ASSERT_EQ(replayCount, 1);
    // One record is far from filling the buffer, so the write has to be forced.
    _TimeToWriteTheReplayFileCheck(true);
    std::string bytes = ReplayBytes();
    ASSERT_EQ(bytes.size(), 24u);
    ReplayRecord r;
    memcpy(&r, bytes.data(), sizeof r);
    EXPECT_EQ(r.type, 1);
    EXPECT_EQ(r.side, 1);
    EXPECT_EQ(r.index, 1);
    EXPECT_EQ(r.division, 3);
    EXPECT_FLOAT_EQ(r.x, 123.5f);
    EXPECT_FLOAT_EQ(r.z, -77.25f);
    EXPECT_FLOAT_EQ(r.heading, 271.0f);
    EXPECT_EQ(r.extra, 1);
    // No step has run, so the record carries the scenario's starting time.
    EXPECT_FLOAT_EQ(r.time, GameTimeToSeconds(1942, 10, 1, 17, 30, 0.0f));
    // Little-endian layout on disk.
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 1);
    float x;
    memcpy(&x, bytes.data() + 8, 4);
    EXPECT_FLOAT_EQ(x, 123.5f);
}

TEST_F(ReplayTest, PenetrationClasses)
{
    struct Case {
        float penetration;
        int extra;
    } cases[] = { { 6.99f, 0 }, { 7.0f, 1 }, { 14.99f, 1 }, { 15.0f, 2 } };
    for (const Case& c : cases) {
        // Starting from zero puts each new record in entry 0, where the next line reads it.
        replayCount = 0;
        RecordReplayEvent(REPLAY_SHELL_HIT, w.ships[0][0], &c.penetration);
        EXPECT_EQ(BufferedReplayRecords()[0].extra, c.extra) << c.penetration;
    }
}

TEST_F(ReplayTest, NothingIsRecordedWhenOffOrForUnknownTypes)
{
    RecordReplayEvent(9, w.ships[0][0], nullptr);
    RecordReplayEvent(-1, w.ships[0][0], nullptr);
    EXPECT_EQ(replayCount, 0);
    replayRecording = 0;
    // More events than the buffer's 2000 records, so a recorder that ignored the flag would also
    // have left a file.
    for (int i = 0; i < 3000; ++i)
        RecordReplayEvent(REPLAY_SNAPSHOT, nullptr, nullptr);
    EXPECT_EQ(replayCount, 0);
    EXPECT_FALSE(platform::FileExists("Replay.dat"));
}

// A full buffer stays in memory; the next event writes it out first and then becomes entry 0 of
// the emptied buffer.
TEST_F(ReplayTest, TheTwoThousandAndFirstRecordWritesTheFirstBlock)
{
    for (int i = 0; i < 2000; ++i)
        RecordReplayEvent(REPLAY_TORPEDO_HIT, w.ships[0][0], nullptr);
    EXPECT_EQ(replayCount, 2000);
    EXPECT_FALSE(platform::FileExists("Replay.dat"));
    RecordReplayEvent(REPLAY_SINKING, w.ships[0][1], nullptr);
    EXPECT_EQ(replayCount, 1);
    EXPECT_EQ(BufferedReplayRecords()[0].type, REPLAY_SINKING);
    EXPECT_EQ(ReplayBytes().size(), 2000u * 24u);
}

// Of five ships the sunk one and the one out of action are left out; the rest follow by side, then
// index.
TEST_F(ReplayTest, SnapshotCoversNormalAndSinkingShips)
{
    w.ships[0][1]->state = SHIPSTATE_SINKING;
    w.ships[0][2]->state = SHIPSTATE_SUNK;
    w.ships[1][0]->state = SHIPSTATE_OUT_OF_ACTION;
    RecordReplayEvent(REPLAY_SNAPSHOT, nullptr, nullptr);
    ASSERT_EQ(replayCount, 3);
    EXPECT_EQ(BufferedReplayRecords()[0].index, 0);
    EXPECT_EQ(BufferedReplayRecords()[1].index, 1);
    EXPECT_EQ(BufferedReplayRecords()[2].side, 1);
    EXPECT_EQ(BufferedReplayRecords()[2].index, 1);
}

TEST_F(ReplayTest, SavedGamesCarryTheLogAndRestoreIt)
{
    // Five ships make 12500 records: six full blocks are written on the way and the last 500 only
    // by SaveReplay, which the size check would miss otherwise.
    for (int i = 0; i < 2500; ++i)
        RecordReplayEvent(REPLAY_SNAPSHOT, nullptr, nullptr);
    SaveReplay("Battle");
    EXPECT_EQ(replayCount, 0);
    std::string saved = ReplayBytes();
    EXPECT_EQ(saved.size(), 2500u * 5u * 24u);
    ASSERT_TRUE(platform::FileExists("Battle.rply"));
    testsupport::WriteFile(dir.File("Replay.dat"), "other battle");
    // LoadReplay goes by this flag: set, it replaces the log with the saved copy; clear, it leaves
    // the file alone.
    replayRecording = 1;
    LoadReplay("Battle");
    EXPECT_EQ(ReplayBytes(), saved);
    // A saved game that was not recording leaves the log alone.
    testsupport::WriteFile(dir.File("Replay.dat"), "kept");
    replayRecording = 0;
    LoadReplay("Battle");
    EXPECT_EQ(ReplayBytes(), "kept");
}

TEST(ReplayTime, CoarseSecondsAndBack)
{
    UseFixtureWorld();
    // A float of this size moves in steps of 8, so 15.5 s is stored as 16 s, and that is what
    // comes back.
    float t = GameTimeToSeconds(1942, 5, 12, 14, 32, 15.5f);
    // 1942 times are held to 8 seconds.
    EXPECT_EQ(std::fmod(t, 8.0f), 0.0f);
    // The result goes into the clock of the global world, not to the caller.
    SecondsToGameTime(t);
    GameWorld& w = game.world;
    EXPECT_EQ(w.year, 1942);
    EXPECT_EQ(w.month, 5);
    EXPECT_EQ(w.day, 12);
    EXPECT_EQ(w.hours, 14);
    EXPECT_EQ(w.minutes, 32);
    EXPECT_FLOAT_EQ(w.seconds, 16.0f);
    // Two snapshots a second apart in 1943 can carry the same time.
    EXPECT_EQ(GameTimeToSeconds(1943, 1, 1, 0, 0, 1.0f), GameTimeToSeconds(1943, 1, 1, 0, 0, 2.0f));
}

} // namespace
