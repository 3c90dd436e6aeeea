/*
 * Checks critical hits on the cruiser of the combat fixture, from the table entry through the
 * number of hits rolled to the damage done to a system. Single effects are applied directly by
 * type under several seeds, while chances are measured over thousands of rolls and compared within
 * a tolerance. The count of criticals is read from the combat trace, so that test depends on the
 * hook and on the wording of its lines. The fixture seeds the random numbers, which makes the
 * measured shares repeatable.
 */
#include "ships/CombatFixture.h"

#include <functional>

using namespace shiptest;

namespace {

class CriticalsTest : public CombatBattle { };

TEST_F(CriticalsTest, EachCriticalTypeHitsItsSystem)
{
    struct Case {
        const char* name;
        int type;
        float pen;
        // The lambdas capture the fixture and not the ship, so they read ca when called and see
        // the cruiser of the latest SetUp.
        std::function<void()> before;
        std::function<bool()> holds;
    } cases[] = {
        { "propulsion loses power or needs repair", 1, 10.0f, [] {},
            [this] { return ca->propulsionPercent < 100.0f || ca->propulsionDamage >= 240; } },
        { "propulsion at 15 per cent can be lost for good", 1, 10.0f, [this] { ca->propulsionPercent = 5.0f; },
            [this] {
                // Two outcomes are allowed: no power with damage -1, which is loss for good, or a
                // repair time from the long range, which starts at 240.
                return (ca->propulsionPercent == 0.0f && ca->propulsionDamage == -1) || ca->propulsionDamage >= 240;
            } },
        { "engines lost stay lost", 1, 10.0f,
            [this] {
                ca->propulsionPercent = 0.0f;
                // Since -1 marks a permanent loss, a later hit must not replace it with a repair
                // time, which would make the engines repairable again.
                ca->propulsionDamage = -1;
            },
            [this] { return ca->propulsionDamage == -1 && ca->propulsionPercent == 0.0f; } },
        { "rudder", 2, 10.0f, [] {}, [this] { return ca->steeringDamage >= 60 && ca->steeringDamage <= 1439; } },
        { "rudder lost for good stays lost", 2, 10.0f, [this] { ca->steeringDamage = -1; },
            [this] { return ca->steeringDamage == -1; } },
        { "damage control", 5, 10.0f, [] {},
            [this] { return ca->damageControlDamage >= 60 && ca->damageControlDamage <= 1439; } },
        { "damage control lost for good stays lost", 5, 10.0f, [this] { ca->damageControlDamage = -1; },
            [this] { return ca->damageControlDamage == -1; } },
        { "bridge pierced", 6, 7.0f, [] {}, [this] { return ca->bridgeDamage >= 60; } },
        { "bridge armour equal to the shell holds", 6, 6.0f, [] {}, [this] { return ca->bridgeDamage == 0; } },
        { "radar", 7, 1.0f, [this] { ca->radarRating = 2; }, [this] { return ca->radarDamage != 0; } },
        { "no radar, no radar damage", 7, 1.0f, [this] { ca->radarRating = 0; },
            [this] { return ca->radarDamage == 0; } },
        { "directors", 8, 1.0f, [] {}, [this] { return (ca->director1Damage != 0) != (ca->director2Damage != 0); } },
        { "searchlight", 9, 1.0f, [] {},
            [this] {
                int lost = 0;
                for (const SearchLight& l : ca->searchlights)
                    lost += l.status == -1 ? 1 : 0;
                // One hit puts out exactly one light, however many the ship carries.
                return lost == 1;
            } },
        { "structure loses 5 to 20 per cent", 10, 1.0f, [this] { ca->structure = 400.0f; },
            [this] { return ca->structure <= 400.0f - 20.0f && ca->structure >= 400.0f - 80.0f; } },
        { "flotation loses 5 to 20 per cent", 11, 1.0f, [this] { ca->flotation = 360.0f; },
            [this] { return ca->flotation <= 360.0f - 18.0f && ca->flotation >= 360.0f - 72.0f; } },
        { "none", 4, 1.0f, [] {}, [this] { return ca->structure == 400.0f && ca->flotation == 360.0f; } },
        { "unknown type", 42, 1.0f, [] {}, [this] { return ca->structure == 400.0f && ca->flotation == 360.0f; } },
    };
    for (const auto& c : cases) {
        for (int seed = 1; seed <= 12; ++seed) {
            SetUp();
            // SetUp seeds the generator with a fixed number of its own, so the seed of the case
            // has to be set after it. The preparation follows too, as it changes the new ship.
            SeedRandom(seed);
            c.before();
            ApplyCriticalHit(c.type, ca, c.pen);
            EXPECT_TRUE(c.holds()) << c.name << ", seed " << seed;
            TearDown();
        }
    }
    // The test framework calls TearDown once more after the body, so the battle torn down by the
    // last pass is set up again for it.
    SetUp();
}

TEST_F(CriticalsTest, MagazineIsLostAndSometimesExplodes)
{
    int exploded = 0;
    const int tries = 2000;
    for (int i = 0; i < tries; ++i) {
        // A hit leaves a magazine at -1 with no rounds and may take all flotation, so each try
        // starts from whole magazines and full flotation.
        ca->magazineA = Magazine { 0, 10, 10, 10 };
        ca->magazineB = Magazine { 0, 10, 10, 10 };
        ca->flotation = 360.0f;
        ApplyCriticalHit(3, ca, 1.0f);
        bool aLost = ca->magazineA.damage == -1 && ca->magazineA.apRounds == 0 && ca->magazineA.heRounds == 0;
        bool bLost = ca->magazineB.damage == -1 && ca->magazineB.comRounds == 0;
        // Exactly one of the two magazines is lost, never both or neither.
        ASSERT_NE(aLost, bLost);
        exploded += ca->flotation == 0.0f ? 1 : 0;
    }
    // An explosion shows as flotation 0. With a chance of 0.25 over 2000 tries the standard
    // deviation is about 0.0097, so the tolerance is about three of them.
    EXPECT_NEAR(exploded / double(tries), 0.25, 0.03);
}

TEST_F(CriticalsTest, ArmourThatHoldsCausesNoCriticalExceptOnTheStructure)
{
    struct Case {
        int table;
        bool penetrated;
        bool anyPossible;
    } cases[] = { { 0, false, false }, { 2, false, false }, { 3, false, false }, { 1, false, true }, { 0, true, true },
        { 2, true, true }, { 3, true, true } };
    for (const auto& c : cases) {
        bool any = false;
        for (int e = 0; e < 20; ++e) {
            int type = CriticalTableEntry(c.table, c.penetrated, e);
            // Types 0 and 4 do no damage, so a row made up of them alone counts as having no
            // critical.
            any = any || (type != 0 && type != 4);
        }
        EXPECT_EQ(any, c.anyPossible) << c.table << (c.penetrated ? " pierced" : "");
    }
    // A structure hit that holds can still cost the radar or a searchlight, never the engines.
    for (int e = 0; e < 20; ++e) {
        int type = CriticalTableEntry(1, false, e);
        EXPECT_TRUE(type == 0 || type == 7 || type == 9) << e;
    }
}

TEST_F(CriticalsTest, NumberOfCriticalsByTable)
{
    struct Case {
        int table;
        double none, two;
    } cases[] = { { 0, 0.60, 0.10 }, { 1, 0.60, 0.10 }, { 2, 0.50, 0.20 }, { 3, 0.40, 0.20 } };
    std::vector<std::string> lines;
    // The hook lambda captures nothing and reaches the local vector through this static pointer.
    // The fixture's TearDown takes the hook off again.
    static std::vector<std::string>* sink;
    sink = &lines;
    SetCombatTraceHook([](const char* line) { sink->push_back(line); });
    // The roll is not told whether the armour was pierced, so it is set here to agree with the
    // pierced entries used for the expected shares.
    shellHit.penetrated = 1;
    for (const auto& c : cases) {
        int counts[3] = {};
        const int rolls = 6000;
        for (int i = 0; i < rolls; ++i) {
            lines.clear();
            // Keep every system fit so that each critical leaves its trace line.
            ca->structure = 1e6f;
            ca->flotation = 1e6f;
            RollCriticalHits(ca, c.table, 1.0f);
            int n = 0;
            // An exploding magazine adds a line of its own to the same critical, so lines with
            // "explodes" are left out to keep one line per critical.
            for (const std::string& l : lines)
                n += l.rfind("critical", 0) == 0 && l.find("explodes") == std::string::npos ? 1 : 0;
            ++counts[n > 2 ? 2 : n];
        }
        // Entries of type 0 apply nothing, so zero-count rolls include those: compare the share of two.
        double zeroShare = 0.0;
        for (int e = 0; e < 20; ++e)
            zeroShare += CriticalTableEntry(c.table, true, e) == 0 ? 0.05 : 0.0;
        // A roll shows nothing if it gives no critical, one blank entry, or two blank ones. With
        // 0.60 and 0.10 and a blank share of 0.1, that would be 0.60 + 0.30 * 0.1 + 0.10 * 0.01 =
        // 0.631.
        double noneExpected = c.none + (1.0 - c.none - c.two) * zeroShare + c.two * zeroShare * zeroShare;
        // Both entries must be real ones to count as two: with the same blank share, 0.10 * 0.9 *
        // 0.9 = 0.081.
        double twoExpected = c.two * (1.0 - zeroShare) * (1.0 - zeroShare);
        EXPECT_NEAR(counts[0] / double(rolls), noneExpected, 0.025) << c.table;
        EXPECT_NEAR(counts[2] / double(rolls), twoExpected, 0.025) << c.table;
    }
}

TEST_F(CriticalsTest, RepairTimeRanges)
{
    // The lows start above and the highs below any expected time, so the first draw replaces them.
    int shortLow = 100000, shortHigh = 0, longLow = 100000, longHigh = 0;
    for (int i = 0; i < 20000; ++i) {
        int s = ShortRepairTime(), l = LongRepairTime();
        shortLow = std::min(shortLow, s);
        shortHigh = std::max(shortHigh, s);
        longLow = std::min(longLow, l);
        longHigh = std::max(longHigh, l);
    }
    // Both ends must actually be drawn, not merely respected. The long range has 1200 values, so
    // 20000 draws are enough to reach its ends if they are evenly spread; far fewer could miss
    // one.
    EXPECT_EQ(shortLow, 60);
    EXPECT_EQ(shortHigh, 359);
    EXPECT_EQ(longLow, 240);
    EXPECT_EQ(longHigh, 1439);
}

} // namespace
