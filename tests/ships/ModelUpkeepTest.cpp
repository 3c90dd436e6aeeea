/*
 * Checks how a ship's records and effects show on its model: smoke and fires at damage locations,
 * the ensign, turret poses, the bow wave, running lights and hit sounds. A test writes into the
 * ship or the world, runs one of the updates and reads the result from the model at full detail,
 * the effects or the random seed. A part index of -1 stands for a part the model lacks.
 */
#include "base/Utilities.h"
#include "game/Game.h"
#include "ships/TinyBattle.h"

using namespace shiptest;

namespace {

class ModelUpkeepTest : public TinyBattle { };

TEST_F(ModelUpkeepTest, FireSoundByFireLevel)
{
    // The number of fires is held between 1 and 4, and each one above the first adds 1 to sound
    // 70: three fires give 72, six give 73, and -2 gives 70.
    struct Case {
        int fires, sound;
    } cases[] = { { 0, 70 }, { 1, 70 }, { 2, 71 }, { 3, 72 }, { 4, 73 }, { 6, 73 }, { -2, 70 } };
    for (const Case& c : cases)
        EXPECT_EQ(FireSoundFor(c.fires), c.sound) << c.fires;
}

// A location whose part the model lacks (-1) is skipped by every effect
// update, even with an effect attached to it.
TEST_F(ModelUpkeepTest, MissingDamageLocationsAreSkipped)
{
    Ship* s = S(0, 0);
    s->visible = 1;
    BLACKSMOKE* smoke = new BLACKSMOKE();
    smoke->Init(1.0f);
    smoke->Start();
    EXPECT_NE(s->damagePart[0][0], -1);
    s->damagePart[0][0] = -1;
    s->firePart[0][0] = -1;
    s->damageSmoke[0][0] = smoke;
    EXPLOSION* fire = new EXPLOSION();
    fire->Init();
    fire->Start();
    s->fireEffect[0][0] = fire;
    // Counted after both effects exist, so stopping them must bring each count down by exactly
    // one.
    int columns = BlackSmokeCount(), fires = ExplosionCount();
    s->UpdateDamageSmoke(1.0f);
    s->UpdateFireEffects(1.0f);
    s->UpdateModel(1.0f, 5.0f);
    EXPECT_EQ(smoke->nextPuff, 0) << "nowhere to put a puff";
    // Stopping clears them all, present part or not, and lets them go.
    s->StopDamageSmoke();
    s->RemoveFireEffects();
    EXPECT_EQ(s->damageSmoke[0][0], nullptr);
    EXPECT_EQ(s->fireEffect[0][0], nullptr);
    EXPECT_EQ(BlackSmokeCount(), columns - 1);
    EXPECT_EQ(ExplosionCount(), fires - 1);
}

TEST_F(ModelUpkeepTest, EnsignShownOnlyToAPlayerWhoKnowsTheShip)
{
    Ship* enemy = S(1, 0);
    ASSERT_NE(enemy->flagPart, -1);
    struct Case {
        int level;
        bool shown;
    } cases[] = { { 0, false }, { 2, false }, { 3, true }, { 4, true }, { 1, false } };
    // The last row drops the level from 4 to 1, so the update must also hide a flag it has already
    // shown.
    for (const Case& c : cases) {
        w.visibleToPlayer[1][0] = c.level;
        enemy->UpdateModel(0.1f, 0.0f);
        EXPECT_EQ(enemy->lods[0]->PartShown(enemy->flagPart), c.shown) << c.level;
    }
}

TEST_F(ModelUpkeepTest, ModelFollowsTheTurretRecords)
{
    Ship* bb = S(0, 0);
    Turret& t = bb->mainTurrets[0];
    // The update copies the record to the part as it stands. There is no gradual swing, so exact
    // equality holds after a step of 0.1 seconds.
    t.training = 123.0f;
    t.barrels[0].elevation = -7.0f;
    bb->UpdateModel(0.1f, 0.0f);
    EXPECT_EQ(bb->lods[0]->PartYaw(t.part), 123.0f);
    EXPECT_EQ(bb->lods[0]->PartPitch(t.barrels[0].part), -7.0f);
}

TEST_F(ModelUpkeepTest, BowWaveCyclesAtFullDetail)
{
    Ship* s = S(0, 1);
    s->currentLod = 0;
    s->bowWaveFrame = 0;
    s->bowWaveTimer = 0.0f;
    // Three steps make 0.3 seconds, enough for one change of frame but not two.
    for (int i = 0; i < 3; ++i)
        s->UpdateModel(0.1f, s->speed);
    EXPECT_EQ(s->bowWaveFrame, 1);
    // The next step is a full second, which would move the frame on if the game were not paused.
    w.paused = 1;
    s->UpdateModel(1.0f, s->speed);
    EXPECT_EQ(s->bowWaveFrame, 1);
}

TEST_F(ModelUpkeepTest, RunningLightsFollowEitherSwitch)
{
    Ship* s = S(0, 0);
    int fitted = 0;
    for (const RunningLight& l : s->runningLights)
        fitted += l.present ? 1 : 0;
    ASSERT_GT(fitted, 0);
    struct Case {
        uint8_t division, own, paused;
        bool shown;
    } cases[] = { { 0, 0, 0, false }, { 1, 0, 0, true }, { 0, 1, 0, true }, { 0, 0, 1, true }, { 0, 0, 0, false } };
    // The order of the rows matters: the paused row has both switches off and expects the lights
    // still on from the row before it.
    for (const Case& c : cases) {
        s->lightsShown = c.division;
        s->lightsIndicator = c.own;
        w.paused = c.paused; // a paused step leaves the lights as they were
        s->UpdateRunningLights(0.1f);
        for (const RunningLight& l : s->runningLights) {
            if (l.present) {
                EXPECT_EQ(l.decal->inScene != 0, c.shown) << int(c.division) << int(c.own) << int(c.paused);
            }
        }
        w.paused = 0;
    }
}

TEST_F(ModelUpkeepTest, ShellHitSoundsByRoll)
{
    SeedRandom(1234);
    int before = randomSeed;
    game.world.PlayShellHitSound(S(0, 0), true);
    EXPECT_EQ(randomSeed, before); // a quiet hit draws nothing
    // Each heard hit draws exactly one roll, so the battle's sequence of draws stays the game's.
    SeedRandom(1234);
    for (int i = 0; i < 2000; ++i)
        RandomRange(0, 100);
    int afterRolls = randomSeed;
    SeedRandom(1234);
    // A call that drew twice, or not at all, would put the seed out of step with the 2000 plain
    // rolls above.
    for (int i = 0; i < 2000; ++i)
        game.world.PlayShellHitSound(S(0, 0), false);
    EXPECT_EQ(randomSeed, afterRolls);
}

} // namespace
