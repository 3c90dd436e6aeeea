/*
 * Checks the queue of battle messages: which posts are accepted, which entry makes room when it is
 * full, how ships are named, how entries age and when a voice is queued. The queue and the game
 * settings are shared by all tests, so the fixture resets them before and after each one. Types
 * and Text read the queue back in its own order, oldest first, and tests that run several rows
 * reset the queue between them.
 */
#include "ships/MessageQueue.h"

#include "game/Game.h"
#include "platform/Log.h"
#include "ships/MessageTable.h"
#include "ships/TinyBattle.h"

#include <cstring>
#include <string>
#include <vector>

using namespace shiptest;

namespace {

class MessageQueueTest : public TinyBattle {
protected:
    void SetUp() override
    {
        TinyBattle::SetUp();
        MessageQueue::Reset();
        // Text on and no single-division filter: with these a post from a normal ship reaches the
        // queue, and a test then changes the one setting it is about.
        game.world.gameMessageText = 1;
        game.world.singleDivisionMode = 0;
        game.world.gameSpeed = 0;
    }
    void TearDown() override
    {
        game.world.gameMessageText = 1;
        game.world.singleDivisionMode = 0;
        game.world.gameSpeed = 0;
        MessageQueue::Reset();
        TinyBattle::TearDown();
    }
    std::vector<int> Types()
    {
        std::vector<int> t;
        for (int i = 0; i < MessageQueue::Count(); ++i)
            t.push_back(MessageQueue::Entry(i).type);
        return t;
    }
    std::string Text(int n)
    {
        char text[128] = {};
        MessageQueue::FormatEntry(n, text, sizeof text);
        return text;
    }
};

TEST_F(MessageQueueTest, TableRowsKeepTheirPriorityAndVoice)
{
    for (int type = 0; type < kMessageTypeCount; ++type) {
        const MessageTableRow& row = MessageTable[type];
        EXPECT_TRUE(row.priority == 1 || row.priority == 5 || row.priority == 9) << type;
        // Both sides are yes-or-no values, so this fails for an urgent row that is not red and
        // also for a red row that is not urgent.
        EXPECT_EQ(row.red == 255 && row.green == 0, row.priority == 9) << type;
        EXPECT_NE(std::strstr(row.format, "%s"), nullptr) << type;
    }
    EXPECT_EQ(MessageTable[Msg::Sinking].voice, 1);
    EXPECT_EQ(MessageTable[Msg::NewContact].voice, kNoVoice);
    // Types are plain row numbers in the table, so a row inserted or removed above this one would
    // shift it and fail here.
    EXPECT_STREQ(MessageTable[44].format, "%s: Detached - propulsion disabled");
}

TEST_F(MessageQueueTest, EvictionByPriority)
{
    Ship* s = S(0, 0);
    struct Case {
        const char* name;
        std::vector<int> before; // posted oldest first
        std::vector<float> ages; // seconds each has aged, same order
        int posted;
        std::vector<int> after;
    } cases[] = {
        { "room left", { 26, 27 }, { 0, 0 }, 28, { 26, 27, 28 } },
        { "five urgent, a routine post pushes out the one with least time left", { 0, 2, 3, 4, 5 }, { 0, 3, 1, 5, 2 },
            29, { 0, 2, 3, 5, 29 } },
        { "the oldest lower priority goes first", { 26, 0, 27, 2, 3 }, { 0, 0, 0, 0, 0 }, 4, { 0, 27, 2, 3, 4 } },
        { "equal priority is no reason to go", { 6, 6, 6, 6, 6 }, { 4, 1, 1, 3, 0 }, 9, { 6, 6, 6, 6, 9 } },
    };
    // The queue holds five entries. In the second row the ages 0, 3, 1, 5 and 2 leave type 4 the
    // least time, so it makes room for 29. In the third row nothing has aged, and 26 goes before
    // 27 because it was posted first.
    for (const Case& c : cases) {
        MessageQueue::Reset();
        for (size_t i = 0; i < c.before.size(); ++i) {
            MessageQueue::Post(c.before[i], s, 0);
            // Age only the newest entry by its amount.
            for (int k = 0; k < MessageQueue::Count(); ++k) {
                // Entry hands out a const reference. Writing timeLeft through it ages this entry
                // alone and leaves the older ones as they were.
                if (k == MessageQueue::Count() - 1)
                    const_cast<MessageEntry&>(MessageQueue::Entry(k)).timeLeft -= c.ages[i];
            }
        }
        MessageQueue::Post(c.posted, s, 0);
        EXPECT_EQ(Types(), c.after) << c.name;
    }
}

TEST_F(MessageQueueTest, StateOfTheShipFiltersItsReports)
{
    Ship* s = S(0, 0);
    struct Case {
        int state, type;
        bool shown;
    } cases[] = {
        { SHIPSTATE_SINKING, 27, false },
        { SHIPSTATE_SINKING, Msg::Sinking, true },
        { SHIPSTATE_SUNK, Msg::Sunk, true },
        { SHIPSTATE_SUNK, Msg::EnemySunk, true },
        { SHIPSTATE_SUNK, Msg::Sinking, false },
        { SHIPSTATE_OUT_OF_ACTION, Msg::OutOfAction, true },
        { SHIPSTATE_OUT_OF_ACTION, 19, false },
        { SHIPSTATE_NORMAL, 19, true },
        { SHIPSTATE_DISENGAGED, Msg::Disengaged, true },
    };
    for (const Case& c : cases) {
        MessageQueue::Reset();
        // Post looks at the ship's state at the time of the call, so the state is set first. A
        // ship that is sinking, sunk or out of action gets through with the news of that state,
        // while its routine reports are dropped.
        s->state = c.state;
        MessageQueue::Post(c.type, s, 0);
        EXPECT_EQ(MessageQueue::Count(), c.shown ? 1 : 0) << c.state << " " << c.type;
    }
    s->state = SHIPSTATE_NORMAL;
    MessageQueue::Reset();
    platform::LogCapture log;
    // Valid types run from 0 to one below the count, so the count itself is the first number out
    // of range. These three posts are dropped.
    MessageQueue::Post(kMessageTypeCount, s, 0);
    MessageQueue::Post(-1, s, 0);
    MessageQueue::Post(0, nullptr, 0);
    EXPECT_EQ(MessageQueue::Count(), 0);
}

TEST_F(MessageQueueTest, TextsForOwnAndEnemyShips)
{
    Ship* own = S(0, 1);
    Ship* enemy = S(1, 0);
    // The last argument fills in the number in the text, here the 17 knots.
    MessageQueue::Post(25, own, 17);
    EXPECT_EQ(Text(0), "Benson: Maximum Speed 17 Knots");
    MessageQueue::Post(13, own, 0);
    EXPECT_EQ(Text(1), "Benson: Main Gun Ammo 50%");
    struct Case {
        int level;
        const char* text;
    } cases[] = { { 0, "None: Enemy Sunk" }, { 1, "Contact: Enemy Sunk" }, { 2, "CA: Enemy Sunk" },
        { 3, "Hipper: Enemy Sunk" }, { 4, "Hipper: Enemy Sunk" } };
    for (const Case& c : cases) {
        MessageQueue::Reset();
        // The player's level on the enemy decides how it is named: its type at 2, its own name
        // from 3 up.
        w.visibleToPlayer[w.enemySide][enemy->index] = c.level;
        MessageQueue::Post(Msg::EnemySunk, enemy, 0);
        EXPECT_EQ(Text(0), c.text) << c.level;
    }
}

TEST_F(MessageQueueTest, TextOffStillSpeaksAndNothingIsShown)
{
    game.world.gameMessageText = 0;
    // Voice and text are separate: with the text off, no entry is added but the voice is still
    // queued.
    MessageQueue::Post(Msg::Sinking, S(0, 0), 0);
    EXPECT_EQ(MessageQueue::Count(), 0);
    EXPECT_EQ(MessageQueue::VoicesQueued(), 1);
    EXPECT_EQ(MessageQueue::LastVoice(), 1);
    game.world.gameMessageText = 1;
    MessageQueue::Post(Msg::NewContact, S(0, 0), 0); // no voice
    EXPECT_EQ(MessageQueue::VoicesQueued(), 1);
    // While time is accelerated the voice is held back, so the count of queued voices stays at 1.
    w.accelerating = 1;
    MessageQueue::Post(Msg::Sinking, S(0, 0), 0);
    EXPECT_EQ(MessageQueue::VoicesQueued(), 1);
    w.accelerating = 0;
}

TEST_F(MessageQueueTest, EntriesAgeByRealTime)
{
    MessageQueue::Post(19, S(0, 0), 0);
    game.world.gameSpeed = 3; // game time runs three times as fast
    // At speed 3 these 60 game seconds are 20 real seconds, the whole life of the entry. The later
    // 0.3 takes off another 0.1 and pushes it below 0.
    MessageQueue::Draw(60.0f);
    ASSERT_EQ(MessageQueue::Count(), 1); // exactly 0 left is not yet below 0
    EXPECT_NEAR(MessageQueue::Entry(0).timeLeft, 0.0f, 1e-4f);
    MessageQueue::Draw(0.0f);
    EXPECT_EQ(MessageQueue::Count(), 1);
    MessageQueue::Draw(0.3f);
    EXPECT_EQ(MessageQueue::Count(), 0);
}

TEST_F(MessageQueueTest, RemoveOnAnEmptyQueueChangesNothing)
{
    platform::LogCapture log;
    MessageQueue::Remove(0);
    EXPECT_TRUE(log.Contains("Trying to remove a message when there are none."));
    EXPECT_EQ(MessageQueue::Count(), 0);
    MessageQueue::Post(19, S(0, 0), 0);
    // Index 3 is past the single entry, so nothing is removed.
    MessageQueue::Remove(3);
    EXPECT_EQ(MessageQueue::Count(), 1);
}

TEST_F(MessageQueueTest, SingleDivisionModeHearsOnlyItsOwnDivision)
{
    game.world.singleDivisionMode = 1;
    game.world.playerDivision = 0;
    Ship* own = S(0, 1);
    Ship* enemy = S(1, 0);
    MessageQueue::Post(19, own, 0);
    EXPECT_EQ(MessageQueue::Count(), 1);
    // The ship leaves the player's division 0, so its next report is not heard.
    own->division = 3;
    MessageQueue::Post(19, own, 0);
    EXPECT_EQ(MessageQueue::Count(), 1);
    MessageQueue::Post(Msg::EnemySunk, enemy, 0); // no contact on the enemy yet
    EXPECT_EQ(MessageQueue::Count(), 1);
    // The contact is on enemy ship 1 while the message is about ship 0; that is enough for the
    // report to pass.
    S(0, 0)->contactLevel[1][1] = 1;
    MessageQueue::Post(Msg::EnemySunk, enemy, 0);
    EXPECT_EQ(MessageQueue::Count(), 2);
}

TEST_F(MessageQueueTest, HeadlessRunsLogEveryPost)
{
    MessageQueue::SetLogPosts(true);
    platform::LogCapture log;
    MessageQueue::Post(4, S(0, 2), 0);
    MessageQueue::SetLogPosts(false);
    EXPECT_TRUE(log.Contains("MessageQueue: Gleaves: Detached - collision")) << log.Text();
}

} // namespace
