/*
 * Checks how points are scored for damage and for the mission, how a side's modifier turns them
 * into a total, and which victory text two totals give. The tests load the fixture scenario,
 * change ship states, structure or battle type directly in the global world, and ask for the
 * points again. In the fixture the ships of side 0 are worth 120, 25 and 25 points, those of side
 * 1 are worth 70 each.
 */
#include "battle/VictoryPoints.h"

#include "battle/BattleTestWorld.h"

#include <gtest/gtest.h>
#include <limits>

using namespace battletest;

namespace {

TEST(VictoryLevel, ThePartsExamples)
{
    UseFixtureWorld();
    testsupport::ScratchDir dir;
    ASSERT_TRUE(LoadText(dir, TinyScenario()));
    // Three times the loser's points, 30 to 10, reads Major and 29 to 10 just misses it; five
    // times reads Decisive. The gap alone does not decide: 0 against -20 is 20 points apart, like
    // 30 against 10, yet only Marginal.
    struct Case {
        float player, enemy;
        const char* text;
    } cases[] = {
        { 10, 10, "Draw" },
        { 30, 10, "Major Victory - UNITED STATES NAVY" },
        { 0, -20, "Marginal Victory - UNITED STATES NAVY" },
        { 10, 50, "Decisive Victory - KRIEGSMARINE" },
        { 29, 10, "Marginal Victory - UNITED STATES NAVY" },
        { 50, 10, "Decisive Victory - UNITED STATES NAVY" },
    };
    for (const Case& c : cases) {
        char text[80];
        EXPECT_STREQ(VictoryLevelText(c.player, c.enemy, text, sizeof text), c.text) << c.player << " " << c.enemy;
    }
    EndBattle();
}

class VictoryPointsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFixtureWorld();
        ASSERT_TRUE(LoadText(dir, TinyScenario()));
    }
    void TearDown() override
    {
        // Both flags sit in the global world and change what the point methods return, so they are
        // cleared after each test.
        game.world.battleOver = 0;
        game.world.restrictedVictoryPointsInfo = 0;
        EndBattle();
    }
    GameWorld& w = game.world;
    testsupport::ScratchDir dir;
};

TEST_F(VictoryPointsTest, MeetingEngagementScoresDamageOnly)
{
    EXPECT_EQ(game.world.GetMissionPoints(0), 0);
    EXPECT_EQ(game.world.GetMissionPoints(1), 0);
    // Gleaves starts at 80 of 120 structure: (int)(25 x 1/3 x 0.75) = 6 for side 1.
    EXPECT_EQ(game.world.GetDamagePoints(1), 6);
    EXPECT_EQ(game.world.GetDamagePoints(0), 0);
    w.ships[1][0]->structure = 200.0f; // half of 400
    EXPECT_EQ(game.world.GetDamagePoints(0), static_cast<int>(70 * 0.5f * 0.75));
    w.ships[1][1]->state = SHIPSTATE_SINKING;
    // The half-damaged cruiser gives 70 x 0.5 x 0.75 = 26.25, cut to 26. A sinking ship counts its
    // full 70, without the factor 0.75.
    EXPECT_EQ(game.world.GetDamagePoints(0), 26 + 70);
    ComputeVictoryTotals();
    EXPECT_FLOAT_EQ(game.world.playerVictoryPoints, 96.0f);
    EXPECT_FLOAT_EQ(game.world.enemyVictoryPoints, 6 * 1.5f);
}

TEST_F(VictoryPointsTest, RestrictedInfoHidesDamageUntilTheEnd)
{
    game.world.restrictedVictoryPointsInfo = 1;
    w.ships[1][0]->structure = 200.0f;
    // The 26 points for the damaged cruiser are held back while the battle runs; the 70 for a sunk
    // ship show at once.
    EXPECT_EQ(game.world.GetDamagePoints(0), 0);
    w.ships[1][1]->state = SHIPSTATE_SUNK;
    EXPECT_EQ(game.world.GetDamagePoints(0), 70);
    game.world.battleOver = 1;
    EXPECT_EQ(game.world.GetDamagePoints(0), 70 + 26);
}

TEST_F(VictoryPointsTest, ModifierBelowOneCountsAsOneAndNegativeSumsIgnoreIt)
{
    w.victoryMods[0] = 0.5f;
    w.ships[1][0]->state = SHIPSTATE_SUNK;
    EXPECT_FLOAT_EQ(VictoryTotal(0), 70.0f);
    w.victoryMods[1] = 3.0f;
    w.battleType = 1; // bombardment: side 1 scores nothing for its mission
    EXPECT_FLOAT_EQ(VictoryTotal(1), 6 * 3.0f);
}

TEST_F(VictoryPointsTest, BombardmentContestedOrEarned)
{
    w.battleType = 1;
    w.targetBoxCentre[0] = { 0.0f, 0.0f, 0.0f };
    for (int i = 0; i < 3; ++i) {
        Ship* s = w.ships[0][i];
        s->magazineA.heRounds = s->ClassData().magazineA[0];
        s->magazineB.heRounds = s->ClassData().magazineB[0];
    }
    // Cruisers at 15 km: not contested; all three ships of side 0 stand within 5000 yards.
    int total = 120 + 25 + 25;
    // Each ship earns 40 percent of its points and the side pays 20 percent of all of them: 48 +
    // 10 + 10 - 34 = 34.
    EXPECT_EQ(game.world.GetMissionPoints(0), 120 * 40 / 100 + 2 * (25 * 40 / 100) - total * 20 / 100);
    // An enemy inside 5000 yards contests the bombardment whatever side 0 does.
    w.ships[1][0]->SetPosition({ 3000.0f, 0.0f, 0.0f });
    // 5000 yards are 4572 m, so the cruiser at 3000 m is inside; the gains drop out and only -34
    // remains.
    EXPECT_EQ(game.world.GetMissionPoints(0), -(total * 20 / 100));
    // With no magazine supply a ship earns nothing.
    w.ships[1][0]->state = SHIPSTATE_SUNK;
    w.ships[1][1]->state = SHIPSTATE_SUNK;
    w.ships[0][0]->magazineA.heRounds = 0;
    w.ships[0][0]->magazineB.heRounds = 0;
    EXPECT_EQ(game.world.GetMissionPoints(0), 2 * (25 * 40 / 100) - total * 20 / 100);
}

TEST_F(VictoryPointsTest, ConvoyShipsCountAsThroughWhileTheBattleRunsAndDisengageOnceItIsOver)
{
    w.battleType = 2;
    w.ships[1][0]->state = SHIPSTATE_SUNK;
    w.ships[1][1]->state = SHIPSTATE_OUT_OF_ACTION;
    // The scoreboard of a running battle scores them and leaves the battle as it is.
    w.battleOver = 0;
    EXPECT_EQ(game.world.GetMissionPoints(0), 120 / 4 + 25 / 4 + 25 / 4);
    EXPECT_EQ(w.ships[0][0]->state, SHIPSTATE_NORMAL);
    w.battleOver = 1;
    // Once the battle is over the same call also changes the ships from normal to disengaged, so
    // asking for the points has a side effect. The sum is 30 + 6 + 6 = 42 both times.
    EXPECT_EQ(game.world.GetMissionPoints(0), 120 / 4 + 25 / 4 + 25 / 4);
    EXPECT_EQ(w.ships[0][0]->state, SHIPSTATE_DISENGAGED);
    w.battleType = 3;
    EXPECT_EQ(game.world.GetMissionPoints(1), 0);
    EXPECT_EQ(game.world.GetMissionPoints(0), 0);
    w.battleOver = 0;
}

TEST_F(VictoryPointsTest, TacticalTransportCountsDestroyersWhoseTaskIsDone)
{
    w.battleType = 4;
    EXPECT_EQ(game.world.GetMissionPoints(0), 0);
    w.ships[0][1]->transportTask = -1;
    w.ships[0][2]->transportTask = 1;
    // Only the destroyer with task -1 counts, for half its points cut to 12; the one with task 1
    // adds nothing.
    EXPECT_EQ(game.world.GetMissionPoints(0), 25 / 2);
}

TEST_F(VictoryPointsTest, ModifiersOutsideSaneValuesCountOneAndAFlaglessNavyNamesNone)
{
    struct Case {
        float modifier, counted;
    };
    // 1000 is still counted as it stands, while 1e30, infinity and NaN fall back to 1, as do
    // values below 1.
    const Case cases[] = { { 0.5f, 1.0f }, { 2.5f, 2.5f }, { 1000.0f, 1000.0f }, { 1.0e30f, 1.0f },
        { std::numeric_limits<float>::quiet_NaN(), 1.0f }, { std::numeric_limits<float>::infinity(), 1.0f } };
    for (const Case& c : cases)
        EXPECT_EQ(CountedVictoryModifier(c.modifier), c.counted) << c.modifier;
    // A total that could not be written as "%d" is not made: the modifier counts 1.0.
    w.victoryMods[0] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(VictoryTotal(0), static_cast<float>(game.world.GetMissionPoints(0) + game.world.GetDamagePoints(0)));
    w.victoryMods[0] = 1.0f;
    char text[96];
    const int nation = w.ships[0][0]->nation;
    // Nation 7 yields no navy name, so the text ends after the level. A failing EXPECT does not
    // return, so the line that restores the nation is still reached.
    w.ships[0][0]->nation = 7;
    EXPECT_STREQ(VictoryLevelText(30.0f, 10.0f, text, sizeof text), "Major Victory");
    w.ships[0][0]->nation = nation;
}

} // namespace
