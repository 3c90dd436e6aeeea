/*
 * Checks shells from firing to landing. Add writes a shell into a ring of records, Update runs its
 * flight time down and, when that is used up, rolls against the hit chance fixed at firing. The
 * tests read the outcome from the firing ship's hit count, the splashes, the under-fire flag or
 * the random seed. The table and the seed are shared, so a test sets them itself where the outcome
 * depends on them.
 */
#include "ships/CombatFixture.h"

using namespace shiptest;

namespace {

class ShellsTest : public CombatBattle { };

TEST_F(ShellsTest, FlightTimeAndSalvoSoundTables)
{
    // The time steps up at 1000 yards: 999 still takes 1 second. Ranges below zero or far out take
    // the end values, 1 and 80.
    struct Case {
        float yards;
        int seconds;
    } flights[] = { { 0.0f, 1 }, { 999.0f, 1 }, { 1000.0f, 2 }, { 14500.0f, 22 }, { 39999.0f, 80 }, { 52000.0f, 80 },
        { -5.0f, 1 } };
    for (const auto& c : flights)
        EXPECT_EQ(FlightTimeSeconds(c.yards), c.seconds) << c.yards;
    // Main salvos use ids 1 to 5 and secondary ones 6 to 10, by barrels up to five: three
    // secondary barrels give 8, twelve give 10.
    struct Sound {
        int barrels;
        bool secondary;
        int id;
    } sounds[]
        = { { 1, false, 1 }, { 4, false, 4 }, { 9, false, 5 }, { 1, true, 6 }, { 3, true, 8 }, { 12, true, 10 } };
    for (const auto& c : sounds)
        EXPECT_EQ(SalvoSoundId(c.barrels, c.secondary), c.id) << c.barrels << (c.secondary ? " secondary" : " main");
}

TEST_F(ShellsTest, TheRingOverwritesTheOldestShell)
{
    // The one extra shell wraps round into slot 0 and leaves slot 1 as the next to be written.
    for (int i = 0; i < kShellRecords + 1; ++i)
        ShellTable::Add(10.0f + i, 50.0f, 0.0f, bb, ca, Ammunition::AP, bb->mainGun, 0);
    EXPECT_EQ(ShellTable::next, 1);
    EXPECT_FLOAT_EQ(ShellTable::shells[0].flightTime, 10.0f + kShellRecords);
    EXPECT_EQ(ShellTable::InFlight(), kShellRecords);
    ShellTable::Clear();
    EXPECT_EQ(ShellTable::InFlight(), 0);
    EXPECT_EQ(ShellTable::next, 0);
}

TEST_F(ShellsTest, LandingRollsAgainstTheFixedChance)
{
    struct Case {
        const char* name;
        float chance;
        float flight;
        float dt;
        bool lands;
        bool splash;
        bool hit;
    } cases[] = {
        { "a sure hit lands in the step that covers its flight", 100.0f, 3.0f, 5.0f, true, false, true },
        { "still in flight", 100.0f, 3.0f, 2.0f, false, false, false },
        { "a miss throws up a splash", 0.01f, 1.0f, 1.0f, true, true, false },
        { "a shell of a salvo that did not straddle lands silently", 0.0f, 1.0f, 1.0f, true, false, false },
    };
    for (const auto& c : cases) {
        SeedRandom(4);
        ShellTable::Clear();
        DestroyAllSplashes();
        int hits = bb->mainHitsOn[1][0];
        // Far more structure than a hit can use up, so the target stays afloat through all the
        // rows.
        ca->structure = 1e6f;
        ShellTable::Add(c.flight, 40.0f, c.chance, bb, ca, Ammunition::AP, bb->mainGun, 0);
        ShellTable::Update(c.dt);
        EXPECT_EQ(ShellTable::shells[0].flightTime <= 0.0f, c.lands) << c.name;
        if (c.lands) {
            EXPECT_EQ(ShellTable::shells[0].flightTime, 0.0f) << c.name;
            EXPECT_EQ(w.underFire[1], 1) << c.name;
        }
        EXPECT_EQ(SplashCount() > 0, c.splash) << c.name;
        EXPECT_EQ(bb->mainHitsOn[1][0] - hits, c.hit ? 1 : 0) << c.name;
        w.underFire[1] = 0;
    }
}

TEST_F(ShellsTest, SilentShellsDrawOnlyTheirHitRoll)
{
    ShellTable::Add(1.0f, 40.0f, 0.0f, bb, ca, Ammunition::AP, bb->mainGun, 0);
    // Seeded after Add, so the comparison covers the draws made by Update alone.
    SeedRandom(8);
    ShellTable::Update(2.0f);
    int32_t after = randomSeed;
    SeedRandom(8);
    RandomNumber();
    EXPECT_EQ(randomSeed, after);
}

TEST_F(ShellsTest, AShellLandsOnATargetThatSankMeanwhile)
{
    ca->state = SHIPSTATE_SUNK;
    ca->structure = 100.0f;
    ShellTable::Add(1.0f, 10.0f, 150.0f, bb, ca, Ammunition::HE, bb->mainGun, 0);
    ShellTable::Update(1.0f);
    EXPECT_EQ(bb->mainHitsOn[1][0], 1);
}

TEST_F(ShellsTest, WarningTimeBySpeed)
{
    // Speeds 1, 2 and 3 divide the base of 2.7 by 1.5, 2 and 3; the other indexes give the base.
    const float expected[6] = { 2.7f, 1.8f, 1.35f, 0.9f, 2.7f, 2.7f };
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(ShellTable::WarningTime(i), expected[i]) << i;
}

} // namespace
