/*
 * Covers how hits start fires and how damage control fights them and repairs the ship. UpdateFires
 * looks at the global shellHit to see whether a shell pierced, then may raise the target's
 * fireCount. DamageControl stands for one second of work: it fights the fire and runs the damage
 * countdowns down. Since both draw random numbers, several tests repeat them thousands of times
 * and compare the average with the intended chance.
 */
#include "ships/CombatFixture.h"

using namespace shiptest;

namespace {

class FiresTest : public CombatBattle {
protected:
    // The huge structure and flotation keep the cruiser alive through tens of thousands of seconds
    // of fire. A shell that pierced without passing through is the starting case, and tests change
    // shellHit where they need another.
    void SetUp() override
    {
        CombatBattle::SetUp();
        ca->structure = 1e6f;
        ca->flotation = 1e6f;
        shellHit.penetrated = 1;
        shellHit.overPenetrated = 0;
    }
    // Seconds of damage control until the fire level changes; the level it reached.
    int RunUntilChange(int seconds)
    {
        int start = ca->fireCount;
        for (int i = 0; i < seconds && ca->fireCount == start; ++i)
            ca->DamageControl();
        return ca->fireCount;
    }
};

TEST_F(FiresTest, EveryFireLevelHasARow)
{
    struct Case {
        int level;
        int growth;
        int extinguishing;
    } cases[] = { { 0, 0, 0 }, { 1, 1, 2 }, { 5, 11, 8 }, { 9, 37, 25 }, { -3, 0, 0 }, { 14, 46, 30 } };
    // Levels outside the table are held at its ends: -3 reads the same zeros as level 0, and 14
    // still gets a burning row, stronger than that of level 9.
    for (const auto& c : cases) {
        FireLevelRow row = FireTableRow(c.level);
        EXPECT_EQ(row.growth, c.growth) << c.level;
        EXPECT_EQ(row.extinguishing, c.extinguishing) << c.level;
    }
    // Level 10 burns on and is fought like the levels below it.
    EXPECT_GT(FireTableRow(10).extinguishing, FireTableRow(9).extinguishing);
}

TEST_F(FiresTest, AFireAtItsHighestLevelIsFoughtAndNeverGrowsFurther)
{
    ca->fireCount = 10;
    int seen = 10;
    // The table gives the top level 30 chances in 900 a second before crew modifiers, about one
    // step down every 30 seconds, so 3000 seconds leave ample room.
    for (int i = 0; i < 3000 && ca->fireCount >= 9; ++i) {
        ca->DamageControl();
        EXPECT_LE(ca->fireCount, 10);
        seen = std::min(seen, ca->fireCount);
    }
    EXPECT_LT(seen, 10) << "a level-10 fire is put out step by step";
    ca->fireCount = 10;
    for (int i = 0; i < 200; ++i)
        Ship::UpdateFires(ca, 0);
    EXPECT_EQ(ca->fireCount, 10);
}

TEST_F(FiresTest, HitsStartFiresByKindAndPenetration)
{
    struct Case {
        int kind;
        bool penetrated;
        double chance;
    } cases[] = { { 0, true, 0.20 }, { 0, false, 0.01 }, { 1, true, 0.05 }, { 2, true, 0.10 }, { 3, false, 0.01 } };
    for (const auto& c : cases) {
        int started = 0;
        const int hits = 8000;
        for (int i = 0; i < hits; ++i) {
            // Each hit must meet a ship that is not burning, so that fireCount afterwards is 0 or
            // 1 and can be summed. The effects are removed too, or they would use up the fire
            // locations.
            ca->fireCount = 0;
            ca->RemoveFireEffects();
            shellHit.penetrated = c.penetrated ? 1 : 0;
            Ship::UpdateFires(ca, c.kind);
            started += ca->fireCount;
        }
        EXPECT_NEAR(started / double(hits), c.chance, 0.012) << c.kind << (c.penetrated ? " pierced" : "");
    }
    // A shell that passed straight through starts nothing and draws nothing.
    shellHit.overPenetrated = 1;
    ca->fireCount = 0;
    // An unchanged seed proves that the check for a clean pass-through comes before any random
    // draw.
    int32_t seed = randomSeed;
    Ship::UpdateFires(ca, 0);
    EXPECT_EQ(randomSeed, seed);
    EXPECT_EQ(ca->fireCount, 0);
}

TEST_F(FiresTest, OddLevelsLightANewFireEffectWhileLocationsRemain)
{
    int effects = ExplosionCount();
    shellHit.penetrated = 1;
    for (int i = 0; i < 4000 && ca->fireCount < 10; ++i)
        Ship::UpdateFires(ca, 0);
    ASSERT_EQ(ca->fireCount, 10);
    int lit = 0;
    for (auto& g : ca->fireEffect) {
        for (EXPLOSION* e : g)
            lit += e ? 1 : 0;
    }
    // Levels 1, 3, 5, 7 and 9 each light one effect, so ten levels make five. The count of
    // explosions is compared with its value at the start, as other effects may exist already.
    EXPECT_EQ(lit, 5);
    EXPECT_EQ(ExplosionCount() - effects, 5);
    ca->RemoveFireEffects();
    for (auto& g : ca->fireEffect) {
        for (EXPLOSION* e : g)
            EXPECT_EQ(e, nullptr);
    }
}

TEST_F(FiresTest, DamageControlRunsTheCountdownsDown)
{
    using Field = int32_t Ship::*;
    // A positive value counts seconds of repair left and stops at 0. The value -1 marks damage
    // that cannot be repaired, so it must not be counted on to -2.
    struct Case {
        const char* name;
        Field field;
        int32_t before;
        int32_t after;
    } cases[] = {
        { "propulsion", &Ship::propulsionDamage, 100, 99 },
        { "steering", &Ship::steeringDamage, 1, 0 },
        { "radar", &Ship::radarDamage, 50, 49 },
        { "bridge", &Ship::bridgeDamage, 50, 49 },
        { "steering lost for good", &Ship::steeringDamage, -1, -1 },
        { "radar lost for good", &Ship::radarDamage, -1, -1 },
        { "propulsion lost for good", &Ship::propulsionDamage, -1, -1 },
        { "damage control itself", &Ship::damageControlDamage, 10, 9 },
        { "electrical", &Ship::electricalDamage, 10, 9 },
    };
    // The other side on the middle level repairs one point a second.
    for (const auto& c : cases) {
        ca->*c.field = c.before;
        ca->DamageControl();
        EXPECT_EQ(ca->*c.field, c.after) << c.name;
        // Cleared for the next row. Damage to damage control left at 9 would stop the electrical
        // countdown that is tested after it.
        ca->*c.field = 0;
    }
}

TEST_F(FiresTest, PartiesOutOfActionDoNothingElse)
{
    ca->damageControlDamage = 100;
    ca->steeringDamage = 50;
    ca->fireCount = 9;
    float structure = ca->structure;
    for (int i = 0; i < 50; ++i)
        ca->DamageControl();
    // Fifty calls bring the parties' own countdown from 100 to 50. Until it ends nothing else may
    // move, neither repairs nor the fire nor the loss of structure.
    EXPECT_EQ(ca->damageControlDamage, 50);
    EXPECT_EQ(ca->steeringDamage, 50);
    EXPECT_EQ(ca->fireCount, 9);
    EXPECT_EQ(ca->structure, structure);
}

TEST_F(FiresTest, PowerComesBackWithTheElectrics)
{
    ca->electricalDamage = 2;
    // One second is left after this call, so power stays off and the radar counts as under repair.
    // The second call reaches 0 and must restore everything at once.
    ca->DamageControl();
    EXPECT_EQ(ca->radarRepairing, 1);
    EXPECT_EQ(ca->mainTurrets[0].powerLost, 1);
    EXPECT_EQ(ca->searchlights[0].powerLost, 1);
    ca->DamageControl();
    EXPECT_EQ(ca->electricalDamage, 0);
    EXPECT_EQ(ca->radarRepairing, 0);
    EXPECT_EQ(ca->mainTurrets[0].powerLost, 0);
    EXPECT_EQ(ca->torpedoMounts[0].powerLost, 0);
}

TEST_F(FiresTest, RepairSpeedByDifficultyAndSide)
{
    struct Case {
        int difficulty;
        bool playerSide;
        double meanStep;
    } cases[] = { { 0, true, 1.31 }, { 0, false, 1.0 - 0.29 }, { 1, true, 1.0 }, { 3, false, 1.11 } };
    for (const auto& c : cases) {
        game.world.difficulty = c.difficulty;
        Ship* s = c.playerSide ? bb : ca;
        const int seconds = 40000;
        // Even at 1.31 points a second, 40000 seconds use up 52400, so the countdown never reaches
        // 0 and the average is not cut short.
        s->propulsionDamage = 100000;
        for (int i = 0; i < seconds; ++i)
            s->DamageControl();
        EXPECT_NEAR((100000 - s->propulsionDamage) / double(seconds), c.meanStep, 0.03)
            << "difficulty " << c.difficulty << (c.playerSide ? " player" : " other");
        s->propulsionDamage = 0;
    }
}

TEST_F(FiresTest, ExtinguishingChanceWithTheCrewModifiers)
{
    // Chances are whole numbers out of 900. In the third row 6 loses 1 and then 2, leaving 3. At
    // level 1 the same fractions of 2 round down to nothing, so a weak crew does as well as an
    // average one.
    struct Case {
        int level;
        int quality;
        int fatigue;
        double chance;
    } cases[] = {
        { 1, 3, 2, 2.0 / 900 }, // average, fresh
        { 1, 2, 5, 2.0 / 900 }, // green and fatigued still fight a small fire as well
        { 4, 2, 5, 3.0 / 900 }, // 6, less a fifth, less two fifths, in whole numbers
        { 9, 5, 2, 30.0 / 900 }, // elite: 25 + 5
    };
    for (const auto& c : cases) {
        ca->crewQuality = c.quality;
        ca->crewFatigue = c.fatigue;
        const int seconds = 60000;
        int out = 0;
        for (int i = 0; i < seconds; ++i) {
            // Setting the level back every second makes each call a separate trial at the same
            // level.
            ca->fireCount = c.level;
            ca->DamageControl();
            out += ca->fireCount < c.level ? 1 : 0;
        }
        EXPECT_NEAR(out / double(seconds), c.chance, c.chance * 0.2 + 0.0005) << "level " << c.level;
    }
}

} // namespace
