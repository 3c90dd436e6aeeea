/*
 * Checks what loading a scenario text does to the global battle state, and which texts the loader
 * refuses. The texts start from TinyScenario(), in which a test swaps single entries before it
 * passes the result to Load; the outcome is read from game.world, divisions, the ships and the
 * captured log. Because that state is global, the loops that load one good text after another call
 * EndBattle between cases. The refusal cases make no such call, since a failed load must itself
 * leave no ship behind.
 */
#include "battle/BattleTestWorld.h"
#include "platform/Log.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace battletest;

namespace {

// Googletest builds a new fixture object for each test, so the scratch directory is not shared.
// TearDown runs even after a failed ASSERT, which is why the battle is ended there and not only in
// the test bodies.
class ScenarioTest : public ::testing::Test {
protected:
    void SetUp() override { UseFixtureWorld(); }
    void TearDown() override { EndBattle(); }
    bool Load(const std::string& text) { return LoadText(dir, text); }
    Ship* ShipAt(int side, int index) { return game.world.GetShip(side, index); }
    testsupport::ScratchDir dir;
};

TEST_F(ScenarioTest, LoadsTheFixtureIntoTheBattleState)
{
    platform::LogCapture log;
    ASSERT_TRUE(Load(TinyScenario()));
    GameWorld& w = game.world;
    EXPECT_EQ(w.shipCount[0], 3);
    EXPECT_EQ(w.shipCount[1], 2);
    EXPECT_EQ(w.divisionCount[0], 1);
    EXPECT_EQ(w.divisionCount[1], 1);
    EXPECT_STREQ(w.title, "Tiny Test Action");
    // Months count from 0, so November is 10.
    EXPECT_EQ(w.month, 10);
    EXPECT_EQ(w.year, 1942);
    EXPECT_EQ(w.hours, 17);
    EXPECT_EQ(w.minutes, 30);
    EXPECT_FLOAT_EQ(w.gameLength, 90.0f);
    EXPECT_EQ(w.isDay, 1); // 17:30 is before the 18:20 sunset
    EXPECT_EQ(w.sideNavy[0], 0);
    EXPECT_EQ(w.sideNavy[1], 2);
    EXPECT_STREQ(w.description, "A battleship and two destroyers\nmeet two heavy cruisers at dusk.\n");
    EXPECT_EQ(w.descriptionLineCount, 2);
    EXPECT_STREQ(w.briefings[0], "Sink the cruisers.");
    EXPECT_EQ(w.freshlyLoaded, 1);
    EXPECT_TRUE(log.Contains("LoadScenario() - Loading scenario \"Tiny Test Action\""));
    EXPECT_TRUE(log.Contains("LoadScenario() - This scenario has 2 divisions."));
    EXPECT_FALSE(log.Contains("vessel missing")) << log.Text();

    Ship* bb = ShipAt(0, 0);
    ASSERT_NE(bb, nullptr);
    EXPECT_STREQ(bb->name, "WASHINGTON");
    EXPECT_STREQ(bb->className, "Test Battleship");
    EXPECT_STREQ(bb->typeText, "BB");
    EXPECT_EQ(bb->shipType, SHIP_BB);
    EXPECT_EQ(bb->index, 0);
    // SPEED=20 is in knots and the ship keeps metres per second: 20 x 0.5144445 = 10.29. The
    // spacing goes from yards to metres the same way, 600 x 0.9144 = 548.64.
    EXPECT_FLOAT_EQ(bb->speed, 20.0f * 0.5144445f);
    EXPECT_FLOAT_EQ(bb->formationSpacing, 600.0f * 0.9144f);
    EXPECT_FLOAT_EQ(bb->GetHeading(), 90.0f);
    EXPECT_EQ(bb->radarRating, 3); // second half of 1942 reads "Good"
    EXPECT_EQ(bb->mainTurrets[0].ammunition, 1);
    EXPECT_FLOAT_EQ(ShipAt(0, 2)->structure, 80.0f);
    EXPECT_EQ(ShipAt(0, 2)->radarRating, 1);
    EXPECT_EQ(ShipAt(1, 1)->index, 1);
    EXPECT_EQ(ShipAt(1, 0)->radarRating, 0);
}

TEST_F(ScenarioTest, SidesFollowTheSideText)
{
    // Only the exact spelling "Blue" gives side 0. Other case, another colour or no SIDE entry at
    // all puts the division on side 1 without an error.
    struct Case {
        const char* side;
        int expected;
    } cases[] = { { "SIDE=Blue", 0 }, { "SIDE=blue", 1 }, { "SIDE=BLUE", 1 }, { "SIDE=Green", 1 }, { "", 1 } };
    for (const Case& c : cases) {
        std::string text = ReplaceInGroup(TinyScenario(), "DIVISION0", "SIDE=Blue", c.side);
        ASSERT_TRUE(Load(text)) << c.side;
        EXPECT_EQ(game.world.shipCount[c.expected], c.expected == 0 ? 3 : 5) << c.side;
        EXPECT_EQ(ShipAt(c.expected, 0)->division, 0) << c.side;
        EndBattle();
    }
}

TEST_F(ScenarioTest, FormationsAndDivisionNames)
{
    // A name the loader does not know, such as Wedge, is no error and gives 1, the same value as
    // Column and Line Ahead.
    struct Case {
        const char* formation;
        int expected;
    } cases[] = { { "FORMATION=Column", 1 }, { "FORMATION=Line Ahead", 1 }, { "FORMATION=Line of Bearing", 0 },
        { "FORMATION=Convoy", 2 }, { "FORMATION=Wedge", 1 } };
    for (const Case& c : cases) {
        std::string text = ReplaceInGroup(TinyScenario(), "DIVISION0", "FORMATION=Column", c.formation);
        text = ReplaceInGroup(text, "DIVISION1", "FORMATION=Line Ahead", c.formation);
        ASSERT_TRUE(Load(text)) << c.formation;
        EXPECT_EQ(divisions[0][0].formation, c.expected) << c.formation;
        // Division names are numbered within a side, so the second group of the file is again DIV
        // 1, being the first of side 1.
        EXPECT_STREQ(divisions[0][0].name, "DIV 1");
        EXPECT_STREQ(divisions[1][0].name, "DIV 1");
        EndBattle();
    }
}

TEST_F(ScenarioTest, FlagshipIndexChoosesTheGuide)
{
    // Two cruisers of one class: without a valid flagship the division takes its middle member (index 1).
    struct Case {
        // An index below 0 is taken as 0, while one at or past the ship count falls back to the
        // middle member, 2 / 2 = 1. The value 2 is the first one out of range and so checks the
        // boundary.
        const char* flagship;
        int guide;
    } cases[] = { { "FLAGSHIPINDEX=0", 0 }, { "FLAGSHIPINDEX=1", 1 }, { "FLAGSHIPINDEX=-3", 0 },
        { "FLAGSHIPINDEX=2", 1 }, { "FLAGSHIPINDEX=40", 1 } };
    for (const Case& c : cases) {
        std::string text = ReplaceInGroup(TinyScenario(), "DIVISION1", "FLAGSHIPINDEX=0", c.flagship);
        ASSERT_TRUE(Load(text)) << c.flagship;
        EXPECT_EQ(divisions[1][0].guideShip, c.guide) << c.flagship;
        EndBattle();
    }
}

TEST_F(ScenarioTest, SpeedIsResetAfterEachDivision)
{
    // Without its own SPEED entry the second division must read 0, not the 20 knots of the first.
    // Class and short name of a ship behave the other way, see
    // AbsentShipTextsKeepThePreviousShipsValues.
    std::string text = ReplaceInGroup(TinyScenario(), "DIVISION1", "SPEED=24", "");
    ASSERT_TRUE(Load(text));
    EXPECT_FLOAT_EQ(ShipAt(0, 0)->speed, 20.0f * 0.5144445f);
    EXPECT_FLOAT_EQ(ShipAt(1, 0)->speed, 0.0f);
    EXPECT_FLOAT_EQ(ShipAt(1, 1)->orderedSpeed, 0.0f);
}

TEST_F(ScenarioTest, MonthAndYear)
{
    // The month must be spelled in full, though lower case will do: march gives 2, while Mar falls
    // back to 0 just as a missing entry does. Keys are matched with their case, so year=1943 is
    // not seen and the year falls back to 1941.
    struct Case {
        const char* from;
        const char* to;
        int month;
        int year;
    } cases[] = {
        { "MONTH=November", "MONTH=march", 2, 1942 },
        { "MONTH=November", "MONTH=Mar", 0, 1942 },
        { "MONTH=November", "", 0, 1942 },
        { "YEAR=1942", "", 10, 1941 },
        { "YEAR=1942", "year=1943", 10, 1941 },
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Load(Replace(TinyScenario(), c.from, c.to))) << c.to;
        EXPECT_EQ(game.world.month, c.month) << c.to;
        EXPECT_EQ(game.world.year, c.year) << c.to;
        EndBattle();
    }
}

TEST_F(ScenarioTest, AbsentGameLengthAddsNothing)
{
    std::string text = Replace(TinyScenario(), "GAMELENGTH_MINUTE=30", "");
    ASSERT_TRUE(Load(text));
    EXPECT_FLOAT_EQ(game.world.gameLength, 60.0f);
    EndBattle();
    text = Replace(Replace(TinyScenario(), "GAMELENGTH_MINUTE=30", ""), "GAMELENGTH_HOUR=1", "");
    ASSERT_TRUE(Load(text));
    EXPECT_FLOAT_EQ(game.world.gameLength, 0.0f);
}

TEST_F(ScenarioTest, SecondaryMountsAreDisabledFromTheScenarioCounts)
{
    // The cruiser class has 3 port and 3 starboard mounts; the battleship 5 and 5.
    std::string text = ReplaceInGroup(TinyScenario(), "DIVISION1SHIP0", "RADARTYPE=None",
        "RADARTYPE=None\nSECONDARYGUNSPORTCNT=1\nSECONDARYGUNSSTBCNT=3");
    ASSERT_TRUE(Load(text));
    Ship* ca = ShipAt(1, 0);
    // A count of 1 out of 3 port mounts keeps the last one: the first 3 - 1 = 2 get status -1. The
    // starboard count of 3 equals the class count, so nothing is disabled there.
    EXPECT_EQ(ca->secondaryMounts[0][0].status, -1);
    EXPECT_EQ(ca->secondaryMounts[0][1].status, -1);
    EXPECT_EQ(ca->secondaryMounts[0][2].status, 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(ca->secondaryMounts[1][k].status, 0);
    EXPECT_EQ(ShipAt(1, 1)->secondaryMounts[0][0].status, 0);
}

TEST_F(ScenarioTest, AftGroupKeepsItsFirstMounts)
{
    // A class with aft mounts: the battleship's model also gets aft mounts V01..V03 here.
    SetModelSource([](const std::string& path, int v, std::vector<ModelPart>& parts) {
        if (!FixtureModel(path, v, parts))
            return false;
        if (path.find("Test_Battleship") != std::string::npos) {
            for (const char* gun : { "V01", "V02", "V03", "F01", "F02", "F03" })
                AddTurret(parts, gun, 2, true);
        }
        return true;
    });
    ShipClassData& bb = game.world.shipClasses[0];
    int saved[4];
    memcpy(saved, bb.secondaryMounts, sizeof saved);
    bb.secondaryMounts[0] = 3; // fore
    bb.secondaryMounts[1] = 3; // aft
    std::string text = ReplaceInGroup(TinyScenario(), "DIVISION0SHIP0", "RADARTYPE=Historical",
        "RADARTYPE=Historical\nSECONDARYGUNSAFTCNT=1\nSECONDARYGUNSFORECNT=1");
    bool loaded = Load(text);
    // Class counts and model source are restored before the assertion, because a failing
    // ASSERT_TRUE returns from the test at once and would leave both changed.
    memcpy(bb.secondaryMounts, saved, sizeof saved);
    SetModelSource(FixtureModel);
    ASSERT_TRUE(loaded);
    Ship* ship = ShipAt(0, 0);
    // Group 3 is aft and keeps its first mounts: with a count of 1, mount 0 stays while 1 and 2
    // are disabled. Group 2 is fore and, like the port group, keeps the last mount instead. These
    // group numbers differ from the indices 0 and 1 that the class counts use for fore and aft.
    EXPECT_EQ(ship->secondaryMounts[3][0].status, 0);
    EXPECT_EQ(ship->secondaryMounts[3][1].status, -1);
    EXPECT_EQ(ship->secondaryMounts[3][2].status, -1);
    EXPECT_EQ(ship->secondaryMounts[2][0].status, -1);
    EXPECT_EQ(ship->secondaryMounts[2][1].status, -1);
    EXPECT_EQ(ship->secondaryMounts[2][2].status, 0);
}

TEST_F(ScenarioTest, ReloadFactorFromCrewTypeAndSeaState)
{
    // The first two cases differ in the sea state alone: going from 2 to 6 moves the factor from
    // 1.3 to 1.7, on average 0.1 for a step.
    struct Case {
        const char* sea;
        const char* quality;
        const char* fatigue;
        float expected;
    } cases[] = {
        { "SEASTATE=6", "CREWQUALITY=Average", "CREWFATIGUE=Normal", 1.7f },
        { "SEASTATE=2", "CREWQUALITY=Average", "CREWFATIGUE=Normal", 1.3f },
        { "SEASTATE=13", "CREWQUALITY=Elite", "CREWFATIGUE=Fresh", 1.6f },
        { "SEASTATE=0", "CREWQUALITY=green", "CREWFATIGUE=Historical", 1.3f },
    };
    for (const Case& c : cases) {
        std::string text = Replace(TinyScenario(), "SEASTATE=3", c.sea);
        text = ReplaceInGroup(text, "DIVISION0SHIP1", "CREWQUALITY=Average", c.quality);
        text = ReplaceInGroup(text, "DIVISION0SHIP1", "CREWFATIGUE=Normal", c.fatigue);
        ASSERT_TRUE(Load(text)) << c.sea;
        EXPECT_NEAR(ShipAt(0, 1)->crewEfficiency, c.expected, 1e-6) << c.sea << " " << c.quality;
        EndBattle();
    }
}

TEST_F(ScenarioTest, AbsentShipTextsKeepThePreviousShipsValues)
{
    std::string text = ReplaceInGroup(TinyScenario(), "DIVISION1SHIP1", "CLASS=Test Cruiser", "");
    text = ReplaceInGroup(text, "DIVISION1SHIP1", "SHORTNAME=Prinz", "");
    ASSERT_TRUE(Load(text));
    // Text fields carry over from one ship to the next, so the second cruiser gets the class and
    // short name of DIVISION1SHIP0. The order of the ships in the file therefore matters.
    EXPECT_STREQ(ShipAt(1, 1)->className, "Test Cruiser");
    EXPECT_STREQ(ShipAt(1, 1)->shortName, "Hipper");
}

TEST_F(ScenarioTest, BadScenariosAreRefusedAndLeaveNoBattle)
{
    // The diagnostic is optional; where it is set, the log must name the key and the group at
    // fault. NaN needs its own cases because it compares false with every limit, so a check such
    // as v > limit alone would let it pass.
    struct Case {
        const char* what;
        const char* group;
        const char* from;
        const char* to;
        const char* diagnostic = nullptr;
    } cases[] = {
        { "unknown class", "DIVISION1SHIP0", "CLASS=Test Cruiser", "CLASS=Test Carrier" },
        { "too many division groups", "SCENARIOINFO", "DIVISIONCNT=2", "DIVISIONCNT=29" },
        { "negative division count", "SCENARIOINFO", "DIVISIONCNT=2", "DIVISIONCNT=-1" },
        { "no division count", "SCENARIOINFO", "DIVISIONCNT=2", "" },
        { "more ships than a division holds", "DIVISION0", "SHIPCNT=3", "SHIPCNT=11" },
        { "negative ship count", "DIVISION0", "SHIPCNT=3", "SHIPCNT=-2" },
        { "eleven description lines", "SCENARIODATA", "DESCRIPTION_LINECNT=2", "DESCRIPTION_LINECNT=11" },
        { "ship name longer than its field", "DIVISION0SHIP0", "NAME=Washington",
            "NAME=An Extraordinarily Long Ship Name Indeed" },
        { "type longer than its field", "DIVISION0SHIP0", "TYPE=BB", "TYPE=BATTLESHIP" },
        { "ship missing from the master list", "DIVISION0SHIP0", "NAME=Washington", "NAME=Iowa" },
        // Reals that are not finite or lie past any sea, speed or turn.
        { "a position past float", "DIVISION0SHIP1", "XPOSITION=-550", "XPOSITION=-5.5e100",
            "XPOSITION of [DIVISION0SHIP1] is not a sane number" },
        { "a position 1e9 yards out", "DIVISION0SHIP2", "ZPOSITION=0", "ZPOSITION=1e9",
            "ZPOSITION of [DIVISION0SHIP2] is not a sane number" },
        { "a speed of 5000 knots", "DIVISION0", "SPEED=20", "SPEED=5000", "SPEED of [DIVISION0] is not a sane number" },
        { "a speed that is not a number", "DIVISION1", "SPEED=24", "SPEED=nan",
            "SPEED of [DIVISION1] is not a sane number" },
        { "an infinite heading", "DIVISION1", "FORMATIONHEADING=270", "FORMATIONHEADING=inf",
            "FORMATIONHEADING of [DIVISION1] is not a sane number" },
        { "a target box past any sea", "SCENARIODATA", "BLUE_TARGETBOX_X=0", "BLUE_TARGETBOX_X=-1e30",
            "BLUE_TARGETBOX_X of [SCENARIODATA] is not a sane number" },
        { "hit points that are not a number", "DIVISION0SHIP2", "CURRENTHITPOINTS=80", "CURRENTHITPOINTS=-nan",
            "CURRENTHITPOINTS of [DIVISION0SHIP2] is not a sane number" },
    };
    for (const Case& c : cases) {
        platform::LogCapture log;
        std::string text = ReplaceInGroup(TinyScenario(), c.group, c.from, c.to);
        // Guards the table itself: a case whose replacement changed nothing would only load the
        // good fixture.
        ASSERT_NE(text, TinyScenario()) << c.what;
        EXPECT_FALSE(Load(text)) << c.what;
        EXPECT_TRUE(log.Contains("GameWorld::LoadScenario() - ")) << c.what;
        if (c.diagnostic) {
            EXPECT_TRUE(log.Contains(std::string("refused: ") + c.diagnostic)) << c.what << ": " << log.Text();
        }
        // The fault may lie in a late group such as DIVISION1SHIP0, after good ships of DIVISION0,
        // so the counts and each ship slot of both sides are checked for leftovers.
        for (int side = 0; side < 2; ++side) {
            EXPECT_EQ(game.world.shipCount[side], 0) << c.what;
            for (int i = 0; i < kShipsPerSide; ++i)
                EXPECT_EQ(game.world.ships[side][i], nullptr) << c.what;
        }
        EXPECT_EQ(game.world.freshlyLoaded, 0) << c.what;
    }
}

TEST_F(ScenarioTest, FifteenShipsOnASideAreRefused)
{
    // Two divisions of 10 destroyers and battleships each would put 20 ships on one side.
    std::string text = TinyScenario();
    text = ReplaceInGroup(text, "DIVISION1", "SIDE=Red", "SIDE=Blue");
    text = ReplaceInGroup(text, "DIVISION0", "SHIPCNT=3", "SHIPCNT=10");
    text = ReplaceInGroup(text, "DIVISION1", "SHIPCNT=2", "SHIPCNT=10");
    platform::LogCapture log;
    EXPECT_FALSE(Load(text));
    // Load returns false for other faults too, so the message is needed to show that the limit per
    // side was the reason.
    EXPECT_TRUE(log.Contains("more than 14 ships"));
}

TEST_F(ScenarioTest, LongBriefingIsRefusedNotOverrun)
{
    std::string line(300, 'x');
    std::string text = Replace(TinyScenario(), "BLUEBRIEFING_LINECNT=1", "BLUEBRIEFING_LINECNT=2");
    text = Replace(
        text, "BLUEBRIEFING_LINE0=Sink the cruisers.", "BLUEBRIEFING_LINE0=" + line + "\nBLUEBRIEFING_LINE1=" + line);
    EXPECT_FALSE(Load(text));
}

TEST_F(ScenarioTest, HugeBriefingLineCountIsRefusedAtOnce)
{
    // Two thousand million still fits a signed 32-bit integer, so the number reads without
    // overflow and has to be rejected as a count, before any loop over the lines.
    std::string text = Replace(TinyScenario(), "REDBRIEFING_LINECNT=1", "REDBRIEFING_LINECNT=2000000000");
    EXPECT_FALSE(Load(text));
}

TEST_F(ScenarioTest, MissingFileIsRefused)
{
    platform::LogCapture log;
    EXPECT_FALSE(game.world.LoadScenario(dir.File("Nowhere.sch").c_str()));
    EXPECT_TRUE(log.Contains("cannot be opened"));
}

TEST_F(ScenarioTest, LoadingTwiceReplacesTheFirstShips)
{
    ASSERT_TRUE(Load(TinyScenario()));
    int objects = SCENE::objectCount;
    // No EndBattle comes between the two loads, so the second must release the first ships itself;
    // otherwise the number of scene objects would grow.
    ASSERT_TRUE(Load(TinyScenario()));
    EXPECT_EQ(SCENE::objectCount, objects);
    EXPECT_EQ(game.world.shipCount[0], 3);
    EXPECT_EQ(game.world.shipCount[1], 2);
}

TEST_F(ScenarioTest, EachDivisionDrawsOneTextureVariant)
{
    // The seed is set right before the load, since another draw in between would shift the
    // sequence the variants come from.
    SeedRandom(1);
    ASSERT_TRUE(Load(TinyScenario()));
    // From seed 1 the first two draws are 346 and 130.
    EXPECT_EQ(ShipAt(0, 0)->textureVariant, 346 % 9);
    // One draw is made per division, in file order: 346 = 38 x 9 + 4 and 130 = 14 x 9 + 4. The
    // world keeps the variant of the division loaded last.
    EXPECT_EQ(ShipAt(1, 0)->textureVariant, 130 % 9);
    EXPECT_EQ(game.world.divisionTextureVariant, 130 % 9);
}

} // namespace
