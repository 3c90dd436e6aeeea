// The briefing texts, the times line and the visual contact ranges of the briefing screen.

#include "frontend/Briefing.h"

#include "battle/GameWorld.h"
#include "frontend/FrontEnd.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// The tests work on the one shared World(), so SetUp takes a snapshot before it writes known
// values, and TearDown puts the snapshot back. A test may change the saved fields freely; a new
// test that touches another field has to add it to the snapshot, to SetUp and to TearDown.
class BriefingTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The values are matched to the Snapshot members by position. Many neighbours are plain
        // ints, so a swapped pair would still compile and then restore the wrong fields.
        saved = Snapshot { w.battleType, { w.forceType[0], w.forceType[1] }, w.month, w.year, w.startHour,
            w.startMinute, w.gameLength, w.airSuperiority, { w.disengageHeading[0], w.disengageHeading[1] },
            { w.sideNavy[0], w.sideNavy[1] }, w.playerSide, w.restrictedVictoryPointsInfo, w.campaignBattle,
            w.visibility, w.difficulty };
        std::snprintf(w.title, sizeof w.title, "Test Strait");
        std::snprintf(w.location, sizeof w.location, "South Pacific");
        // Months count from 0, so 2 comes out as March in the titles.
        w.month = 2;
        w.year = 1942;
        // Navy 0 is printed as USN and navy 3 as IJN in the expected texts.
        w.sideNavy[0] = 0;
        w.sideNavy[1] = 3;
        w.victoryMods[0] = 1.0f;
        w.victoryMods[1] = 1.25f;
        w.playerSide = 0;
        w.restrictedVictoryPointsInfo = 0;
        w.campaignBattle = 0;
        Wrapper().generatedBattle = 0;
    }
    void TearDown() override
    {
        w.battleType = saved.battleType;
        w.forceType[0] = saved.forceType[0];
        w.forceType[1] = saved.forceType[1];
        w.month = saved.month;
        w.year = saved.year;
        w.startHour = saved.startHour;
        w.startMinute = saved.startMinute;
        w.gameLength = saved.gameLength;
        w.airSuperiority = saved.airSuperiority;
        w.disengageHeading[0] = saved.disengage[0];
        w.disengageHeading[1] = saved.disengage[1];
        w.sideNavy[0] = saved.navy[0];
        w.sideNavy[1] = saved.navy[1];
        w.playerSide = saved.playerSide;
        w.restrictedVictoryPointsInfo = saved.restricted;
        w.campaignBattle = saved.campaign;
        w.visibility = saved.visibility;
        w.difficulty = saved.difficulty;
        w.title[0] = '\0';
        w.location[0] = '\0';
        Wrapper().generatedBattle = 0;
    }

    struct Snapshot {
        int battleType;
        int forceType[2];
        int month, year, startHour, startMinute;
        float gameLength;
        int airSuperiority;
        float disengage[2];
        int navy[2];
        int playerSide;
        uint8_t restricted, campaign;
        int visibility, difficulty;
    } saved {};
    GameWorld& w = World();
};

TEST_F(BriefingTest, RolesAndObjectivesByBattleTypeForceAndSide)
{
    struct Case {
        int battleType, forceType, side;
        const char* role;
        const char* objectiveStart;
    };
    // For battle type 0 the side picks the letter, A for 0 and B for 1, and the force type makes
    // no difference. For types 1 to 4 the force type picks the role.
    const Case cases[] = {
        { 0, 0, 0, "Battleline Force A", "Inflict more damage" },
        { 0, 0, 1, "Battleline Force B", "Inflict more damage" },
        { 0, 1, 1, "Battleline Force B", "Inflict more damage" },
        { 1, 0, 0, "Bombarding Force", "Move your force into a position to successfully bombard" },
        { 1, 1, 0, "Defending Force", "Prevent the enemy from completing" },
        { 2, 0, 0, "Escorting Force", "Protect the transports" },
        { 2, 1, 0, "Attacking Force", "Prevent the transports from disengaging" },
        { 3, 0, 1, "Intercepting Force", "Prevent the enemy from disengaging" },
        { 3, 1, 1, "Evading Force", "Disengage from the battle" },
        { 4, 0, 0, "Transporting Force", "Move your force into a position to unload" },
        { 4, 1, 0, "Patrolling Force", "Prevent the enemy from unloading" },
        // Values no scenario should hold draw nothing.
        { 5, 0, 0, "", "" },
        { -1, 0, 0, "", "" },
        { 2, 7, 0, "", "" },
    };
    for (const Case& c : cases) {
        w.battleType = c.battleType;
        // Both sides get the same force type, so the row's value is found whichever side is asked
        // for.
        w.forceType[0] = w.forceType[1] = c.forceType;
        const BriefingTexts t = BuildBriefingTexts(c.side);
        EXPECT_STREQ(t.values[0], c.role) << c.battleType << "/" << c.forceType << "/" << c.side;
        // A search with rfind limited to position 0 can match only at the start, which makes this
        // a test for a prefix; the rest of the objective text is left open.
        EXPECT_EQ(std::string(t.objective[0]).rfind(c.objectiveStart, 0), 0u)
            << c.battleType << "/" << c.forceType << ": " << t.objective[0];
    }
}

TEST_F(BriefingTest, HeadingsControlAndModifiers)
{
    struct Case {
        float heading;
        const char* range;
    };
    // The range is the heading plus and minus 20 degrees, wrapped at 360: 10 - 20 gives -10, shown
    // as 350, and 350 + 20 gives 370, shown as 10.
    const Case headings[] = { { 10.0f, "350 - 30" }, { 350.0f, "330 - 10" }, { 180.0f, "160 - 200" } };
    for (const Case& c : headings) {
        w.disengageHeading[0] = c.heading;
        EXPECT_STREQ(BuildBriefingTexts(0).values[3], c.range) << c.heading;
    }
    // The index is the airSuperiority value. Entries 3 and 5 take their navy names from sideNavy,
    // and 6 lies past the known values and gives an empty text.
    const char* const control[] = { "Random", "Historical", "None", "Force A/USN", "Contested", "Force B/IJN", "" };
    for (int a = 0; a < 7; ++a) {
        w.airSuperiority = a;
        EXPECT_STREQ(BuildBriefingTexts(0).values[2], control[a]) << a;
    }
    // A navy number without a name leaves just the part up to the slash. It goes back to 3 before
    // the modifier lines, which print the navy too.
    w.sideNavy[1] = 9;
    w.airSuperiority = 5;
    EXPECT_STREQ(BuildBriefingTexts(0).values[2], "Force B/");
    w.sideNavy[1] = 3;
    EXPECT_STREQ(BuildBriefingTexts(0).values[4], "Force A/USN x1.00");
    EXPECT_STREQ(BuildBriefingTexts(0).values[5], "Force B/IJN x1.25");
    // The restriction blanks the modifier lines of both sides, not just the enemy's.
    w.restrictedVictoryPointsInfo = 1;
    EXPECT_STREQ(BuildBriefingTexts(0).values[4], "");
    EXPECT_STREQ(BuildBriefingTexts(0).values[5], "");
}

TEST_F(BriefingTest, TitlesAndTimes)
{
    w.battleType = 2;
    w.startHour = 23;
    w.startMinute = 50;
    w.gameLength = 90.0f;
    EXPECT_STREQ(BuildBriefingTexts(0).title, "Test Strait  March 1942");
    // 23:50 plus 90 minutes passes midnight and gives 01:20; the later end is 30 minutes after
    // that.
    EXPECT_STREQ(BuildBriefingTexts(0).times, "Begins: 23:50   Ends: 01:20 - 01:50");
    Wrapper().generatedBattle = 1;
    EXPECT_STREQ(BuildBriefingTexts(0).title, "Convoy in the South Pacific March 1942");
    Wrapper().generatedBattle = 0;
    w.campaignBattle = 1;
    // With the campaign flag and this location set, the place is left out of the title, which is
    // why two spaces stand before the month.
    std::snprintf(w.location, sizeof w.location, "Baltic");
    EXPECT_STREQ(BuildBriefingTexts(0).title, "Convoy in the  March 1942");
    EXPECT_STREQ(BuildBriefingTexts(0).values[1], "");
}

TEST_F(BriefingTest, ContactRangesFollowVisibilityAndBalance)
{
    w.visibility = 100;
    w.difficulty = 1;
    // The range grows in step with visibility and is cut to whole yards: half of 32399 is 16199.5,
    // expected below as 16199. Difficulty 0 adds about a tenth, giving 35638.
    EXPECT_EQ(ContactRangeYards(0, 0), 32399);
    w.difficulty = 0;
    EXPECT_EQ(ContactRangeYards(0, 0), 35638);
    w.visibility = 50;
    w.difficulty = 1;
    EXPECT_EQ(ContactRangeYards(0, 0), 16199);
    // A first argument of 9 gives 0 instead of a range.
    EXPECT_EQ(ContactRangeYards(9, 0), 0);
}

} // namespace
