/*
 * Exercises the ticker's message list and its drawing, then the angles and the drawing of the
 * clock's hands. Messages are posted at the head of one shared list, lose life as they are aged
 * and are unlinked once it falls below zero. The clock also keeps its pictures and angles between
 * calls, so the tests clear or release this shared state around their work. Drawing is checked on
 * surfaces in memory, and tests that need the generated data are skipped without it.
 */
#include "../battle/BattleTestWorld.h"
#include "battleview/Clock.h"
#include "battleview/Ticker.h"
#include "engine/BitMapFont.h"
#include "engine/UiHost.h"
#include "platform/Log.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Copies the texts from the head on, which puts the newest report first.
std::vector<std::string> Texts()
{
    std::vector<std::string> out;
    for (TickerMessage* m = TickerHead(); m; m = m->next)
        out.push_back(m->text);
    return out;
}

// The newest report is the one that gives way. With reports 0 to 5 alive, report 6 enters at the
// head with life -1, still counts as the seventh, and is removed by the next ageing even when no
// time passes. Report 5 is then at the front.
TEST(Ticker, SixLiveAndTheSeventhGoesAtTheNextAgeing)
{
    ClearTickerMessages();
    for (int i = 0; i < 7; ++i)
        PostTickerMessage(("report " + std::to_string(i)).c_str(), 1, 6.0f);
    EXPECT_EQ(TickerCount(), 7);
    EXPECT_FLOAT_EQ(TickerHead()->life, -1.0f);
    EXPECT_FLOAT_EQ(TickerHead()->next->life, 6.0f);
    AgeTickerMessages(0.0f);
    EXPECT_EQ(TickerCount(), 6);
    EXPECT_EQ(Texts().front(), "report 5");
    ClearTickerMessages();
    EXPECT_EQ(TickerCount(), 0);
    ClearTickerMessages();
    EXPECT_EQ(TickerHead(), nullptr);
}

// One hidden and six shown reports make seven, so the last one posted gets life -1. It would not
// if hidden reports were left out of the count.
TEST(Ticker, HiddenReportsAreKeptInParenthesesAndCount)
{
    ClearTickerMessages();
    PostTickerMessage("Hipper fires at the Wash", 0, 6.0f);
    EXPECT_EQ(Texts().front(), "(Hipper fires at the Wash)");
    for (int i = 0; i < 6; ++i)
        PostTickerMessage("x", 1, 6.0f);
    EXPECT_FLOAT_EQ(TickerHead()->life, -1.0f);
    ClearTickerMessages();
}

// Removal needs a life below zero: 1.0 - 1.0 = 0 stays, and a further 0.01 removes it. In the
// second part an ageing of 2 leaves 8, -1 and 8, so the middle one goes.
TEST(Ticker, LifeOfExactlyZeroSurvivesOneAgeing)
{
    ClearTickerMessages();
    PostTickerMessage("a", 1, 1.0f);
    AgeTickerMessages(1.0f);
    EXPECT_EQ(TickerCount(), 1);
    AgeTickerMessages(0.01f);
    EXPECT_EQ(TickerCount(), 0);
    // Reports are unlinked from the middle of the list too.
    PostTickerMessage("old", 1, 10.0f);
    PostTickerMessage("middle", 1, 1.0f);
    PostTickerMessage("new", 1, 10.0f);
    AgeTickerMessages(2.0f);
    EXPECT_EQ(Texts(), (std::vector<std::string> { "new", "old" }));
    ClearTickerMessages();
}

class TickerDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The data folder is needed only while the font loads, so this object may end with SetUp.
        battletest::InDataFolder in(testsupport::GamedataPath(""));
        if (!in.ok)
            GTEST_SKIP() << "the generated data set is not built";
        font.Load("Fonts\\ArielAlph12pt_2.bmp", kStandardGlyphString);
        if (!font.IsLoaded())
            GTEST_SKIP() << "the generated data set is not built";
    }
    BitMapFont font;
};

// The hidden report is the newer one, yet the line drawn is the older shown report. It is centred
// on x 320 and stands 16 pixels above the bottom of the view: 320 - 16 = 304, and 480 - 16 = 464
// for the full height.
TEST_F(TickerDrawing, OnlyTheNewestShownReportCentredAboveTheViewBottom)
{
    ClearTickerMessages();
    PostTickerMessage("Z23 sinks", 1, 6.0f);
    PostTickerMessage("Hipper fires at the Wash", 0, 6.0f);
    platform::Surface drawn(640, 480), expected(640, 480);
    drawn.Fill(0);
    expected.Fill(0);
    DrawTickerMessage(drawn, Rect { 0, 0, 640, 320 }, font);
    const int width = font.GetTextWidth("Z23 sinks");
    font.DrawText(320 - width / 2, 304, "Z23 sinks", expected, 0);
    EXPECT_TRUE(std::equal(drawn.Pixels(), drawn.Pixels() + 640 * 480, expected.Pixels()));
    // Panel hidden: the line stands at y 464.
    drawn.Fill(0);
    expected.Fill(0);
    DrawTickerMessage(drawn, Rect { 0, 0, 640, 480 }, font);
    font.DrawText(320 - width / 2, 464, "Z23 sinks", expected, 0);
    EXPECT_TRUE(std::equal(drawn.Pixels(), drawn.Pixels() + 640 * 480, expected.Pixels()));
    ClearTickerMessages();
    drawn.Fill(0);
    DrawTickerMessage(drawn, Rect { 0, 0, 640, 320 }, font);
    EXPECT_TRUE(std::all_of(drawn.Pixels(), drawn.Pixels() + 640 * 480, [](uint16_t p) { return p == 0; }));
}

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!in.ok)
            GTEST_SKIP() << "the generated data set is not built";
        // Hands and angles left by an earlier test would keep the first draw from turning all
        // three.
        CLOCK::Release();
    }
    void TearDown() override { CLOCK::Release(); }
    battletest::InDataFolder in { testsupport::GamedataPath("") };
};

TEST_F(ClockTest, HandsTurnOnlyWhenTheirTimeChanged)
{
    platform::Surface back(640, 480);
    GameWorld& w = game.world;
    w.hours = 14;
    w.minutes = 35;
    w.seconds = 20.0f;
    CLOCK::Draw(0, 0, back);
    ASSERT_TRUE(CLOCK::IsLoaded());
    // The first draw turns all three; the hour hand half a degree a minute in whole degrees.
    EXPECT_EQ(CLOCK::HourAngle(), 14 * 30 + 17);
    EXPECT_EQ(CLOCK::MinuteAngle(), 210);
    EXPECT_EQ(CLOCK::SecondAngle(), 120);

    struct Step {
        int hour, minute;
        float seconds;
        int hourAngle, minuteAngle, secondAngle;
    };
    // The steps run in order, each starting from the angles the one before left. At 29.6 the
    // seconds round to 30, so the minute hand stands at 35 x 6 + 30 / 10 = 213 and the second hand
    // at 30 x 6 = 180.
    const Step steps[] = {
        { 14, 35, 20.4f, 437, 210, 120 }, // same rounded second: nothing turns
        { 14, 35, 29.6f, 437, 213, 180 }, // the minute hand creeps a degree every ten seconds
        { 14, 35, 59.5f, 437, 216, 360 }, // 59.5 rounds to 60: the next minute's position
        { 14, 36, 0.2f, 438, 216, 0 }, // a new minute sets the hand back to minute x 6
        { 9, 12, 45.0f, 276, 72, 270 }, // a jump shows no creep until a tenth second
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.hour << ":" << s.minute << ":" << s.seconds);
        CLOCK::SetTime(s.hour, s.minute, s.seconds);
        EXPECT_EQ(CLOCK::HourAngle(), s.hourAngle);
        EXPECT_EQ(CLOCK::MinuteAngle(), s.minuteAngle);
        EXPECT_EQ(CLOCK::SecondAngle(), s.secondAngle);
    }
}

TEST_F(ClockTest, HandsAreKeyedOverTheDial)
{
    platform::Surface back(100, 100);
    const uint16_t dial = platform::Rgb565(40, 80, 120);
    back.Fill(dial);
    GameWorld& w = game.world;
    w.hours = 0;
    w.minutes = 0;
    w.seconds = 0.0f;
    CLOCK::Draw(10, 10, back);
    // Outside the hands the dial shows; straight up from the centre all three stand.
    EXPECT_EQ(back.GetPixel(10, 10), dial);
    EXPECT_EQ(back.GetPixel(10 + 57, 10 + 57), dial);
    EXPECT_NE(back.GetPixel(10 + 29, 10 + 12), dial);
    // At 0:00:00 the hands point up, so a point 20 pixels below the centre must still show the
    // dial.
    EXPECT_EQ(back.GetPixel(10 + 29, 10 + 29 + 20), dial);
}

TEST(ClockLoading, MissingHandsAreReportedAndTheDrawGoesOn)
{
    testsupport::ScratchDir dir;
    battletest::InDataFolder in(dir.Path());
    // Drops hands already loaded, so that the draw has to look for them in the empty folder.
    CLOCK::Release();
    platform::LogCapture log;
    platform::Surface back(100, 100);
    back.Fill(0x1234);
    CLOCK::Draw(0, 0, back);
    EXPECT_TRUE(log.Contains("TMCLOCK: Could not find hour hand!")) << log.Text();
    EXPECT_TRUE(log.Contains("TMCLOCK: Could not find second hand!")) << log.Text();
    EXPECT_EQ(back.GetPixel(29, 10), 0x1234);
    CLOCK::Release();
}

} // namespace
