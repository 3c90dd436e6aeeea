/*
 * Runs a small battle through frame timing, commands, the settling of damaged ships and the
 * teardown. The fixture loads a tiny scenario, sets the battle up and unpauses it; tests then
 * change ships or flags in the global world, call ResolveDamagedShips, FinishBattle or EndBattle
 * and read the world back. Chance is tied down by a fixed seed or by states that leave one
 * outcome. Since the world is global, the battle is ended after each test.
 */
#include "battle/BattleTestWorld.h"
#include "platform/Log.h"
#include "ships/LineOfSight.h"
#include "ships/Shells.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace battletest;

namespace {

TEST(SpeedTable, FactorsAndUnknownIndices)
{
    // A previous factor of 9 differs from the factors expected for 0 to 5, so it would show if a
    // known index let it through. For 6 and -1 it is the answer.
    struct Case {
        int index;
        float previous, expected;
    } cases[] = { { 0, 9.0f, 1.0f }, { 1, 9.0f, 1.5f }, { 2, 9.0f, 2.0f }, { 3, 9.0f, 3.0f }, { 4, 9.0f, 4.0f },
        { 5, 9.0f, 8.0f }, { 6, 1.5f, 1.5f }, { -1, 3.0f, 3.0f } };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(SpeedFactor(c.index, c.previous), c.expected) << c.index;
}

class BattleRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFixtureWorld();
        // A failed load leaves SetUp at once; gtest then skips the test body but still calls
        // TearDown.
        ASSERT_TRUE(LoadText(dir, TinyScenario()));
        SetUpBattle();
        w.paused = 0;
    }
    // Also runs after tests that have already torn the battle down, so EndBattle must cope with an
    // empty one.
    void TearDown() override { EndBattle(); }
    GameWorld& w = game.world;
    testsupport::ScratchDir dir;
};

TEST_F(BattleRunnerTest, FrameStepUsesTheSpeedFactorOrThreeSecondsToTheEnd)
{
    game.world.gameSpeed = 3;
    EXPECT_FLOAT_EQ(StepBattleFrame(0.1f), 0.3f);
    // No factor belongs to 9, so the 3 of the step before stays in force. The two steps have to
    // run in this order.
    game.world.gameSpeed = 9;
    EXPECT_FLOAT_EQ(StepBattleFrame(0.1f), 0.3f) << "an unknown index keeps the factor";
    game.DoCommand(CMD_ACCELERATE_END, 0);
    EXPECT_EQ(w.paused, 0);
    EXPECT_EQ(w.accelerating, 1);
    for (const DIVISION_C& d : divisions[0])
        EXPECT_TRUE(d.IsAIControlled());
    // The 0.1 passed in no longer matters: the kept factor of 3 would give 0.3, but accelerating
    // makes the step 3 seconds.
    EXPECT_FLOAT_EQ(StepBattleFrame(0.1f), 3.0f);
    // gameSpeed lives in the global world, so it is put back for the tests that follow.
    game.world.gameSpeed = 0;
}

TEST_F(BattleRunnerTest, TurretsStartAtTheirRestBearings)
{
    const Ship* bb = w.ships[0][0];
    const Turret& x = bb->mainTurrets[17]; // X
    ASSERT_TRUE(x.present);
    EXPECT_FLOAT_EQ(bb->lods[0]->PartYaw(x.part), 180.0f);
    EXPECT_FLOAT_EQ(bb->lods[0]->PartYaw(bb->mainTurrets[0].part), 0.0f);
}

TEST_F(BattleRunnerTest, EndGameGivesThePlayersFleetUp)
{
    EXPECT_TRUE(game.DoCommand(CMD_END_GAME, 0));
    EXPECT_EQ(game.world.battleOver, 1);
    FinishBattle(game.quitRequested != 0);
    EXPECT_EQ(w.shipCount[0], 0) << "the battle is torn down";
    EXPECT_GT(game.world.enemyVictoryPoints, 0.0f);
    // 120 + 25 + 25 = 170, times 1.5 is 255. It is read after the ships are gone, so the score
    // must not depend on them.
    EXPECT_FLOAT_EQ(game.world.enemyVictoryPoints, (120 + 25 + 25) * 1.5f);
}

TEST_F(BattleRunnerTest, FiresBurnOutOrCostStructure)
{
    // Ten fires: q = 100, the ship always burns out.
    Ship* ship = w.ships[1][0];
    ship->fireCount = 10;
    w.airSuperiority = 2;
    ResolveDamagedShips();
    EXPECT_EQ(ship->state, SHIPSTATE_SUNK);
    EXPECT_EQ(game.world.lostToFire[1][0], 1);
    EXPECT_FLOAT_EQ(ship->structure, 0.0f);
    EXPECT_EQ(w.ships[1][1]->state, SHIPSTATE_NORMAL) << "air superiority 2 spares every survivor";
    // This ship had no fires, which makes it the control for the burning one.
    EXPECT_EQ(w.ships[1][1]->fireCount, 0);
}

TEST_F(BattleRunnerTest, SinkingShipsCountAsSunk)
{
    // Sinking is not left as a final state: settling turns it into sunk, even at the air
    // superiority that spares survivors.
    w.ships[0][1]->state = SHIPSTATE_SINKING;
    w.airSuperiority = 2;
    ResolveDamagedShips();
    EXPECT_EQ(w.ships[0][1]->state, SHIPSTATE_SUNK);
}

TEST_F(BattleRunnerTest, StoppedShipNeverEscapesWithoutAirCover)
{
    w.airSuperiority = 0;
    // Twenty seeds stand in for chance. State, structure and flotation are restored in each round,
    // because settling the round before may have lowered them or sunk the ship.
    for (int seed = 1; seed <= 20; ++seed) {
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < w.shipCount[side]; ++i) {
                Ship* s = w.ships[side][i];
                s->state = SHIPSTATE_NORMAL;
                s->structure = s->ClassData().hitPoints;
                s->flotation = s->ClassData().floatPoints;
                s->propulsionDamage = -1; // 0 knots
            }
        }
        SeedRandom(seed);
        ResolveDamagedShips();
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < w.shipCount[side]; ++i)
                EXPECT_TRUE(game.world.damagedOnWithdrawal[side][i] || game.world.lostOnWithdrawal[side][i]) << seed;
        }
    }
}

TEST_F(BattleRunnerTest, WithdrawalDamageUsesTheClassValues)
{
    // Air superiority 3 spares side 0; a stopped cruiser of side 1 is always attacked.
    w.airSuperiority = 3;
    Ship* ca = w.ships[1][0];
    ca->propulsionDamage = -1;
    SeedRandom(5);
    // The draws: the escape roll, then the structure and flotation shares.
    RandomNumber();
    // The remainder is 0 to 49, so a share lies between 30 and 79 per cent.
    int structureShare = 30 + RandomNumber() % 50;
    int flotationShare = 30 + RandomNumber() % 50;
    // The same seed replays the draws taken above. Side 0 is spared and the cruiser is first on
    // its side, so its rolls must come first in the stream for the shares to match.
    SeedRandom(5);
    ResolveDamagedShips();
    EXPECT_FLOAT_EQ(ca->structure, 400.0f - 400 * structureShare / 100);
    // The loss is a whole number: a share of 33 takes 360 * 33 / 100 = 118 points, not 118.8, and
    // leaves 242.
    EXPECT_FLOAT_EQ(ca->flotation, 360.0f - 360 * flotationShare / 100);
    EXPECT_EQ(game.world.damagedOnWithdrawal[1][0], 1);
    EXPECT_EQ(w.ships[0][0]->state, SHIPSTATE_NORMAL);
    EXPECT_EQ(game.world.damagedOnWithdrawal[0][0], 0);
}

TEST_F(BattleRunnerTest, EndBattleEmptiesTheBattle)
{
    // A salvo still in flight when the battle ends must not land on the next battle's ships.
    ShellTable::Add(20.0f, 50.0f, 50.0f, w.ships[0][0], w.ships[1][0], 0, 0, 0);
    // Without a shell in flight here, the zero expected after EndBattle would prove nothing.
    ASSERT_GT(ShellTable::InFlight(), 0);
    // The second ship of the column placed across the line from the first to the enemy.
    ASSERT_NE(w.ships[0][1], nullptr);
    Vec3 from = w.ships[0][0]->GetPosition(), to = w.ships[1][0]->GetPosition();
    // Distance in the x-z plane; height plays no part in where the ship is placed.
    float length = std::hypot(to.x - from.x, to.z - from.z);
    Ship* between = w.ships[0][1];
    // Moves 200 units from the first ship toward the enemy by scaling the offset with 200 /
    // length, and keeps the ship's own y.
    between->SetPosition({ from.x + (to.x - from.x) * 200.0f / length, between->GetPosition().y,
        from.z + (to.z - from.z) * 200.0f / length });
    // Sight lines are worked out anew after the move, so that the blocked result below reflects
    // the new position.
    UpdateLineOfSight();
    ASSERT_EQ(GetLineOfSight(0, 0, 1, 0), kLineBlockedByShip);
    EndBattle();
    // Nothing of this battle's sight lines or shells may reach the next one.
    EXPECT_EQ(GetLineOfSight(0, 0, 1, 0), kLineClear);
    EXPECT_EQ(ShellTable::InFlight(), 0);
    EXPECT_EQ(w.paused, 1);
    EXPECT_EQ(w.slotCount, 1);
    EXPECT_EQ(w.currentSlot, 0);
    EXPECT_FLOAT_EQ(w.lastSecond, 59.0f);
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(w.shipCount[side], 0);
        // Runs over the full capacity, since shipCount is 0 by now and a loop up to it would check
        // no slot.
        for (int i = 0; i < kShipsPerSide; ++i) {
            EXPECT_EQ(w.ships[side][i], nullptr);
            EXPECT_EQ(divisions[side][i].GetShipCount(), 0);
        }
    }
}

} // namespace
