/*
 * Checks the percentage that ComputeHitChance returns and the breakdown it fills in. The chance
 * starts from a base set by range, is changed by a clamped sum of modifiers, and is scaled again
 * by the contact level held on the target. A barrel count of 0 asks for this plain figure; a
 * positive count applies the salvo rule, which compares the ship's salvoDraw with a threshold and
 * gives the whole salvo one result. The last test sends such salvos through ShellTable and
 * compares the hits with the formula.
 */
#include "divisions/Division.h"
#include "ships/CombatFixture.h"

#include <algorithm>
#include <cstring>
#include <functional>

using namespace shiptest;

namespace {

class HitChanceTest : public CombatBattle { };

TEST_F(HitChanceTest, EachModifierLandsInItsBreakdownFieldAndScalesTheBase)
{
    using Field = int32_t HitChanceBreakdown::*;
    // Each row changes at most one condition on a fresh battle and names the breakdown field that
    // should show it. The lambdas capture this, so they read the ship pointers when called, after
    // that round's SetUp.
    struct Case {
        const char* name;
        std::function<void()> set;
        Field field;
        int32_t expected;
    } cases[] = {
        { "battleship", [] {}, &HitChanceBreakdown::shipTypeModifier, 20 },
        { "one director out", [this] { bb->director1Damage = 300; }, &HitChanceBreakdown::directorModifier, -10 },
        { "director under repair", [this] { bb->director2Repairing = 1; }, &HitChanceBreakdown::directorModifier, -10 },
        { "both directors out",
            [this] {
                // Damage of either sign counts as out. Losing both directors costs 50, not twice
                // the 10 for one.
                bb->director1Damage = -1;
                bb->director2Damage = 20;
            },
            &HitChanceBreakdown::directorModifier, -50 },
        { "national characteristics off for KM", [] {}, &HitChanceBreakdown::nationalModifier, 0 },
        { "veteran crew", [] {}, &HitChanceBreakdown::crewQualityModifier, 10 },
        { "sea state 3, battleship", [this] { w.seaState = 3; }, &HitChanceBreakdown::seaStateModifier, -20 },
        { "sea state 2, battleship bonus never positive", [this] { w.seaState = 2; },
            &HitChanceBreakdown::seaStateModifier, -10 },
        { "sea state beyond the table", [this] { w.seaState = 40; }, &HitChanceBreakdown::seaStateModifier, -70 },
        { "negative sea state", [this] { w.seaState = -5; }, &HitChanceBreakdown::seaStateModifier, 0 },
        { "first salvo", [] {}, &HitChanceBreakdown::rangingModifier, -25 },
        { "second salvo", [this] { bb->mainEngagement[0][1] = 1; }, &HitChanceBreakdown::rangingModifier, -10 },
        { "ranged in", [this] { bb->mainEngagement[0][1] = 200; }, &HitChanceBreakdown::rangingModifier, 0 },
        { "evasive", [this] { bb->evasiveSteering = 1; }, &HitChanceBreakdown::evasiveModifier, -20 },
        { "target evasive", [this] { ca->evasiveSteering = 1; }, &HitChanceBreakdown::targetEvasiveModifier, -30 },
        { "target stopped", [this] { ca->speed = 0.0f; }, &HitChanceBreakdown::targetSpeedModifier, 10 },
        { "target at 30 knots", [this] { ca->speed = 30.0f * 1852.0f / 3600.0f; },
            &HitChanceBreakdown::targetSpeedModifier, -10 },
        { "target size", [] {}, &HitChanceBreakdown::targetSizeModifier, -13 },
        { "concentration needs range above 40 per cent", [] {}, &HitChanceBreakdown::concentrationModifier, 0 },
        { "night training only at night", [] {}, &HitChanceBreakdown::nightTrainingModifier, 0 },
        { "good night training at night", [this] { w.hours = 23; }, &HitChanceBreakdown::nightTrainingModifier, 10 },
        { "radar out of action", [this] { bb->radarDamage = -1; }, &HitChanceBreakdown::radarModifier, 0 },
        { "radar in sea state 7", [this] { w.seaState = 7; }, &HitChanceBreakdown::radarModifier, 0 },
    };
    for (const Case& c : cases) {
        SetUp();
        // Common starting values, set before c.set() so that a row can replace them. The factor
        // 1852 / 3600 turns knots into metres a second: 15 knots is about 7.7 and the 30-knot row
        // about 15.4.
        bb->radarRating = 3;
        ca->speed = 15.0f * 1852.0f / 3600.0f;
        c.set();
        HitChanceBreakdown b {};
        float h = ComputeHitChance(MainTurret(), 0, b);
        EXPECT_EQ(b.*c.field, c.expected) << c.name;
        // A modifier left out of this sum breaks the check as soon as it is not zero, so a new one
        // in the breakdown has to be added here too.
        int sum = b.shipTypeModifier + b.batteryModifier + b.directorModifier + b.nationalModifier
            + b.crewQualityModifier + b.crewFatigueModifier + b.rangingModifier + b.visibilityModifier + b.radarModifier
            + b.nightTrainingModifier + b.evasiveModifier + b.manoeuvreModifier + b.seaStateModifier
            + b.targetSizeModifier + b.targetEvasiveModifier + b.concentrationModifier + b.aspectModifier
            + b.targetSpeedModifier + b.targetManoeuvreModifier;
        EXPECT_EQ(b.totalModifier, Clamp(sum, -80, 80)) << c.name;
        // The total is a percentage of the base, not points added to it: a base of 10 with -25
        // gives 7.5. Anything under 0.1 is raised to 0.1, so a base of 0.1 with -80 does not sink
        // to 0.02.
        float expected = b.baseChance + b.baseChance * b.totalModifier / 100.0f;
        EXPECT_NEAR(h, expected < 0.1f ? 0.1f : expected, 1e-4f) << c.name;
        EXPECT_EQ(b.finalChance, h) << c.name;
        TearDown();
    }
    SetUp();
}

TEST_F(HitChanceTest, SettingsAndBatteryModifiers)
{
    // The battle is not rebuilt between these rows, so each one sets the options it depends on and
    // clears the turret's target at the end. Director 1 is out in all of them, which gives the
    // secondary battery a penalty to ignore.
    struct Case {
        const char* name;
        bool national;
        bool secondary;
        int32_t HitChanceBreakdown::*field;
        int expected;
    } cases[] = {
        { "KM cruiser with national characteristics", true, false, &HitChanceBreakdown::nationalModifier, 20 },
        { "KM cruiser without", false, false, &HitChanceBreakdown::nationalModifier, 0 },
        { "secondary battery", false, true, &HitChanceBreakdown::batteryModifier, -40 },
        { "secondary has no director penalty", false, true, &HitChanceBreakdown::directorModifier, 0 },
        { "main battery", false, false, &HitChanceBreakdown::batteryModifier, 0 },
    };
    for (const Case& c : cases) {
        game.world.nationalCharacteristics = c.national ? 1 : 0;
        // The cruiser fires at the battleship.
        ca->director1Damage = 100;
        Turret* t = nullptr;
        if (c.secondary) {
            // Finds the first mount that is present: t is replaced only while it is still null.
            for (auto& side : ca->secondaryMounts) {
                for (Turret& m : side)
                    t = !t && m.present ? &m : t;
            }
        } else {
            t = &ca->mainTurrets[0];
        }
        ASSERT_NE(t, nullptr) << c.name;
        ASSERT_TRUE(t->present) << c.name;
        t->target = bb;
        HitChanceBreakdown b {};
        ComputeHitChance(*t, 0, b);
        EXPECT_EQ(b.*c.field, c.expected) << c.name;
        t->target = nullptr;
    }
}

TEST_F(HitChanceTest, BaseChanceByRange)
{
    const GunData* gun = MainTurret().GetGun();
    ASSERT_NE(gun, nullptr);
    float maxMetres = 33000.0f / 1.0936133f; // the gun outranges the 33000-yard cap
    // The base is the square root of 33000 less that of the range in yards, over 10. Half range
    // gives (181.7 - 128.5) / 10, about 5.3. At the cap the difference is 0 and the floor of 0.1
    // applies; beyond it the range percentage stays at 100.
    struct Case {
        const char* name;
        float metres;
        float rangePercent;
        float base;
    } cases[] = {
        { "at the capped maximum", maxMetres, 100.0f, 0.1f },
        { "beyond 33000 yards", maxMetres * 1.5f, 100.0f, 0.1f },
        { "half range is not reduced", maxMetres / 2.0f, 50.0f, (std::sqrt(33000.0f) - std::sqrt(16500.0f)) / 10.0f },
        { "point blank", 10.0f, 0.0f, (std::sqrt(33000.0f) - std::sqrt(Yards(10.0f))) / 10.0f },
    };
    for (const Case& c : cases) {
        PlaceTarget(90.0f, c.metres, 0.0f);
        HitChanceBreakdown b {};
        ComputeHitChance(MainTurret(), 0, b);
        EXPECT_NEAR(b.rangePercent, c.rangePercent, 1.0f) << c.name;
        EXPECT_NEAR(b.baseChance, c.base, 0.05f) << c.name;
    }
    // A destroyer is a quarter harder to hit; the easiest level makes the player's guns better.
    PlaceTarget(90.0f, 5000.0f, 0.0f);
    HitChanceBreakdown normal {}, easy {}, destroyer {};
    ComputeHitChance(MainTurret(), 0, normal);
    // Level 0 multiplies the base by 1.3 and the hardest level by 0.8. Level 1 is put back before
    // the destroyer comparison, so that both of its figures are taken at the same level.
    game.world.difficulty = 0;
    ComputeHitChance(MainTurret(), 0, easy);
    EXPECT_NEAR(easy.baseChance, normal.baseChance * 1.3f, 1e-3f);
    game.world.difficulty = 9; // out of range counts as the hardest level, never outside the table
    ComputeHitChance(MainTurret(), 0, easy);
    EXPECT_NEAR(easy.baseChance, normal.baseChance * 0.8f, 1e-3f);
    game.world.difficulty = 1;
    // The cruiser fires at a destroyer and then at the battleship, each 5000 m away, so the target
    // is what differs. A base of 8 against the battleship becomes 6 against the destroyer.
    Ship* dd = S(0, 1);
    Turret& t = ca->mainTurrets[0];
    Pose(dd, ca->GetPosition().x + 5000.0f, 0.0f, 0.0f);
    t.target = dd;
    ComputeHitChance(t, 0, destroyer);
    t.target = bb;
    Pose(bb, ca->GetPosition().x + 5000.0f, 0.0f, 0.0f);
    ComputeHitChance(t, 0, normal);
    EXPECT_NEAR(destroyer.baseChance, normal.baseChance * 0.75f * 1.0f / 1.0f, 1e-3f);
}

TEST_F(HitChanceTest, SalvoRuleStraddlesOrMissesTogether)
{
    PlaceTarget(90.0f, 8000.0f, 0.0f);
    HitChanceBreakdown display {};
    float h = ComputeHitChance(MainTurret(), 0, display);
    // The threshold below grows with h, and the row that takes one off it needs it to be well
    // above zero.
    ASSERT_GT(h, 1.0f);
    // The threshold is barrels times h times 2/3, in hundredths of a per cent. With h = 3 and 9
    // barrels that is 18 per cent, or 1800: a draw of 1799 straddles and 1800 misses. After a
    // straddle each of 9 shells has 150 / 9, about 16.7 per cent. A single barrel gets 150, which
    // is not cut back to 100.
    struct Case {
        int barrels;
        int draw;
        float expected;
        bool straddled;
    } cases[] = {
        { 9, 0, 150.0f / 9.0f, true },
        { 9, static_cast<int>(9 * h * 2.0f / 3.0f * 100.0f) - 1, 150.0f / 9.0f, true },
        { 9, static_cast<int>(9 * h * 2.0f / 3.0f * 100.0f), 0.0f, false },
        { 1, 0, 150.0f, true },
        { 1, 9999, 0.0f, false },
    };
    for (const auto& c : cases) {
        // The draw is kept on the ship, not the turret, so all turrets of a salvo share one
        // straddle or one miss.
        bb->salvoDraw = c.draw;
        HitChanceBreakdown b {};
        EXPECT_NEAR(ComputeHitChance(MainTurret(), c.barrels, b), c.expected, 1e-3f)
            << c.barrels << " barrels, draw " << c.draw;
        EXPECT_EQ(b.straddled, c.straddled ? 1 : 0);
    }
}

TEST_F(HitChanceTest, ContactLevelScalesTheChance)
{
    // Levels 1 and 2 cut the chance to a half and three quarters. For 0 and 4 the chance is left
    // alone and the reported percentage is 0, which here means no scaling and not no chance.
    struct Case {
        int level;
        float factor;
        int percent;
    } cases[] = { { 1, 0.5f, 50 }, { 2, 0.75f, 75 }, { 3, 1.0f, 100 }, { 4, 1.0f, 0 }, { 0, 1.0f, 0 } };
    HitChanceBreakdown b {};
    // Level 3 is the unscaled reference. The level is looked up by the target's side and index.
    bb->contactLevel[1][0] = 3;
    float full = ComputeHitChance(MainTurret(), 0, b);
    for (const Case& c : cases) {
        bb->contactLevel[1][0] = c.level;
        EXPECT_NEAR(ComputeHitChance(MainTurret(), 0, b), full * c.factor, 1e-4f) << c.level;
        EXPECT_EQ(b.contactPercent, c.percent) << c.level;
    }
}

TEST_F(HitChanceTest, DisplayCallDrawsNothingAndChangesNoState)
{
    // At night with restricted visibility the target's gun flashes and fire help the gunners.
    game.world.restrictedVisibility = 1;
    w.hours = 23;
    w.visibility = 10;
    ca->recentGunfire = 1;
    ca->fireCount = 6;
    // Called ahead of the snapshot, so that whatever it prepares on the ship is already in the
    // copied bytes.
    MainTurret();
    // Comparing the whole ship byte by byte catches a change in any field, including ones added
    // later.
    std::vector<unsigned char> before(
        reinterpret_cast<unsigned char*>(bb), reinterpret_cast<unsigned char*>(bb) + sizeof(Ship));
    int32_t seed = randomSeed;
    HitChanceBreakdown a {}, b {};
    float first = MainTurret().GetHitChance(0);
    // Copied before the next calculation, so that the record still belongs to the GetHitChance
    // call.
    a = LastHitChanceBreakdown();
    float second = ComputeHitChance(MainTurret(), 0, b);
    EXPECT_EQ(randomSeed, seed);
    EXPECT_EQ(first, second);
    EXPECT_EQ(a.visibilityModifier, b.visibilityModifier);
    EXPECT_GT(a.visibilityModifier, -80) << "the night bonuses count";
    EXPECT_EQ(std::memcmp(before.data(), bb, sizeof(Ship)), 0);
    // The battery's call rolls the bonuses as the spotting does.
    bb->salvoDraw = 0;
    // A positive barrel count takes random numbers, so the seed moves. A count of 0 must not, or
    // merely displaying the chance would alter every later roll in the battle.
    ComputeHitChance(MainTurret(), 9, b);
    EXPECT_NE(randomSeed, seed);
}

// Over many salvos the shells that land on the target match the computed chance.
TEST_F(HitChanceTest, ObservedHitRateMatchesTheComputedChance)
{
    struct Case {
        float metres;
        int barrels;
    } cases[] = { { 6000.0f, 9 }, { 12000.0f, 3 }, { 16000.0f, 1 } };
    for (const Case& c : cases) {
        PlaceTarget(90.0f, c.metres, 0.0f);
        ca->structure = 1e9f;
        ca->flotation = 1e9f;
        Turret& t = MainTurret();
        HitChanceBreakdown b {};
        float h = ComputeHitChance(t, 0, b);
        const int salvos = 6000;
        int before = bb->mainHitsOn[1][0];
        SeedRandom(99);
        for (int i = 0; i < salvos; ++i) {
            // Drawn afresh for each salvo and before the chance is computed, because
            // ComputeHitChance compares it with the threshold. With one draw kept for the run, the
            // salvos would all straddle or all miss.
            bb->salvoDraw = UniformDraw10000();
            float shellChance = ComputeHitChance(t, c.barrels, b);
            for (int k = 0; k < c.barrels; ++k)
                ShellTable::Add(1.0f, b.rangePercent, shellChance, bb, ca, Ammunition::AP, bb->mainGun, 0);
            // The shells were added with a flight time of 1 s, so this update lands the whole
            // salvo before the next one is drawn.
            ShellTable::Update(1.0f);
            // Turrets lost to hits are restored so that damage does not build up over the run.
            // Empty slots keep their own status.
            for (Turret& m : ca->mainTurrets)
                m.status = m.present ? 0 : m.status;
        }
        // The tally runs on from case to case, so the count from before this run is taken off.
        double observed = static_cast<double>(bb->mainHitsOn[1][0] - before) / (salvos * c.barrels);
        // A salvo straddles with n h 2/3 per cent and each straddling shell hits with 150 / n per cent, neither
        // above certainty: n h / 100 hits a salvo while both stay below 100.
        double straddle = std::min(1.0, c.barrels * h * 2.0 / 3.0 / 100.0);
        // With 9 barrels and h = 5, the straddle chance is 0.30 and each shell then hits one time
        // in six: 5 per cent, h itself. A single barrel is capped at certainty after a straddle,
        // so h = 3 gives only 2 per cent.
        double expected = straddle * std::min(1.0, 1.5 / c.barrels) * 100.0;
        // Straddles group the hits, so the spread is wider than for independent shells: allow 12 per cent of the
        // expected rate, about four standard deviations for these sizes.
        EXPECT_NEAR(observed * 100.0, expected, expected * 0.12) << c.metres << " m, " << c.barrels << " barrels";
    }
}

} // namespace
