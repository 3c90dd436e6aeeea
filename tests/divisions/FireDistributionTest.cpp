/*
 * Checks how a division shares out main battery, searchlight and star shell targets among its
 * ships. Each test poses ships at known ranges, fills their visible lists by hand, calls
 * DistributeFire on the division and reads back the pair of targets in each ship, first choice in
 * [0] and second in [1]. The first fixture works on the tiny battle as loaded; the second rebuilds
 * that battle with a chosen number of ships a side. Positions and visible lists must be in place
 * before DistributeFire, since the expected pairs follow from both.
 */
#include "divisions/Division.h"
#include "ships/Targeting.h"
#include "ships/TinyBattle.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace shiptest;

namespace {

class FireDistributionTest : public TinyBattle {
protected:
    void SetUp() override
    {
        TinyBattle::SetUp();
        Scatter();
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < w.shipCount[side]; ++i) {
                Ship* s = S(side, i);
                // Only ships with this flag take part in the distribution, so the tests start with
                // it set on both sides and clear it where a ship has to stay out.
                s->mainDivisionControl = s->illuminationDivisionControl = 1;
                s->mainTargets[0] = s->mainTargets[1] = nullptr;
            }
        }
    }
    void TearDown() override
    {
        // Undoes the transport type that the first test gives this ship. Being in TearDown, it
        // also runs when an ASSERT has ended the test early.
        S(0, 1)->shipType = SHIP_DD;
        TinyBattle::TearDown();
    }
    DIVISION_C& DivisionOf(Ship* s) { return divisions[s->side][s->division]; }
    // Replaces the whole visible list of a ship, so an empty list makes it blind. The count must
    // match the filled entries, and the order given here is the order the tests later expect to
    // find again.
    static void See(Ship* s, std::initializer_list<Ship*> ships)
    {
        memset(s->visibleShips, 0, sizeof s->visibleShips);
        s->visibleCount = 0;
        for (Ship* v : ships)
            s->visibleShips[s->visibleCount++] = v;
    }
};

TEST_F(FireDistributionTest, OneShipFiresAtItsNearestTwo)
{
    Ship* ca = S(1, 0);
    S(1, 1)->mainDivisionControl = 0;
    Pose(ca, 0, 0, 0);
    Pose(S(0, 0), 0, 9000, 0);
    Pose(S(0, 1), 0, 6000, 0);
    Pose(S(0, 2), 0, 7000, 0);
    See(ca, { S(0, 0), S(0, 1), S(0, 2) });
    // This ship can see an enemy, so its missing target below can only come from the cleared
    // control flag.
    See(S(1, 1), { S(0, 0) });
    ASSERT_TRUE(DivisionOf(ca).DivisionNeedsTargets(kBatteryMain));
    DivisionOf(ca).DistributeFire(kBatteryMain);
    EXPECT_EQ(ca->mainTargets[0], S(0, 1));
    EXPECT_EQ(ca->mainTargets[1], S(0, 2));
    EXPECT_EQ(ca->visibleCount, 3) << "the list is restored";
    // The farthest enemy, at 9000 m, was listed first. Finding it there again shows that the list
    // was not left sorted by range.
    EXPECT_EQ(ca->visibleShips[0], S(0, 0));
    EXPECT_EQ(S(1, 1)->mainTargets[0], nullptr) << "a ship not under division control keeps its own";

    // A transport close by ranks after a destroyer far off.
    S(0, 1)->shipType = SHIP_TR;
    Pose(S(0, 1), 0, 3000, 0);
    // Ranges are now 3000 m for the transport, 9000 m for S(0, 0) and 12000 m for S(0, 2). By
    // range alone the transport would come first; ranked last, it drops out of the pair
    // altogether. The targets of the first distribution are still set here and have to be
    // replaced.
    Pose(S(0, 2), 0, 12000, 0);
    DivisionOf(ca).DistributeFire(kBatteryMain);
    EXPECT_EQ(ca->mainTargets[0], S(0, 0));
    EXPECT_EQ(ca->mainTargets[1], S(0, 2));
}

TEST_F(FireDistributionTest, TwoShipsShareTwoEnemiesWithTheSmallestSummedRange)
{
    Ship* a = S(1, 0);
    Ship* b = S(1, 1);
    Pose(a, 0, 0, 0);
    Pose(b, 1000, 0, 0);
    // Both ships have S(0, 0) nearest: 8000 m from a, and 8062 m from b against 8500 m to the
    // other. Giving a the first enemy and b the second sums to 8000 + 8500 = 16500 m, while the
    // crossed pairing sums to 8559 + 8062 = 16621 m. So b must give up its nearest enemy as first
    // target and take it as second.
    Pose(S(0, 0), 0, 8000, 0);
    Pose(S(0, 1), 1000, 8500, 0);
    See(a, { S(0, 0), S(0, 1) });
    See(b, { S(0, 0), S(0, 1) });
    DivisionOf(a).DistributeFire(kBatteryMain);
    EXPECT_EQ(a->mainTargets[0], S(0, 0));
    EXPECT_EQ(a->mainTargets[1], S(0, 1));
    EXPECT_EQ(b->mainTargets[0], S(0, 1));
    EXPECT_EQ(b->mainTargets[1], S(0, 0));
    EXPECT_FALSE(DivisionOf(a).DivisionNeedsTargets(kBatteryMain));
}

TEST_F(FireDistributionTest, ThreeShipsOneEnemyAllFireAtIt)
{
    Ship* enemy = S(1, 0);
    Pose(enemy, 0, 10000, 0);
    for (int i = 0; i < 3; ++i) {
        Pose(S(0, i), 600.0f * i, 0, 0);
        See(S(0, i), { enemy });
    }
    DivisionOf(S(0, 0)).DistributeFire(kBatteryMain);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(S(0, i)->mainTargets[0], enemy) << i;
        // With a single enemy the second place stays empty instead of repeating the first.
        EXPECT_EQ(S(0, i)->mainTargets[1], nullptr) << i;
    }
}

TEST_F(FireDistributionTest, EveryEnemyIsCoveredBeforeAnyIsShared)
{
    // Three ships each see both cruisers: the first two split them, the third doubles up on one.
    Ship* far = S(1, 0);
    Ship* near = S(1, 1);
    Pose(far, 0, 15000, 0);
    Pose(near, 0, 5000, 0);
    for (int i = 0; i < 3; ++i) {
        Pose(S(0, i), 100.0f * i, 0, 0);
        See(S(0, i), { far, near });
    }
    DivisionOf(S(0, 0)).DistributeFire(kBatteryMain);
    // The near cruiser is about 5000 m from all three ships and the far one about 15000 m, so
    // ships choosing by range alone would leave the far one uncovered. Which ship takes it is left
    // open; the test asks only that both appear as somebody's first target.
    bool farCovered = false, nearCovered = false;
    for (int i = 0; i < 3; ++i) {
        Ship* s = S(0, i);
        ASSERT_NE(s->mainTargets[0], nullptr) << i;
        EXPECT_NE(s->mainTargets[0], s->mainTargets[1]) << i;
        farCovered = farCovered || s->mainTargets[0] == far;
        nearCovered = nearCovered || s->mainTargets[0] == near;
    }
    EXPECT_TRUE(farCovered);
    EXPECT_TRUE(nearCovered);
}

TEST_F(FireDistributionTest, IlluminationKeepsToTheWeaponsReach)
{
    struct Case {
        const char* what;
        int kind;
        // Index on side 1 of the one enemy within the limits: ship 0 stands at 6000 m and ship 1
        // at 3000 m.
        int firstEnemy;
    } cases[] = {
        { "searchlights ignore enemies beyond 4572 m", kBatterySearchlights, 1 },
        { "star shells ignore enemies within 3657.6 m", kBatteryStarShells, 0 },
    };
    Ship* own = S(0, 0);
    Pose(own, 0, 0, 0);
    Pose(S(1, 0), 0, 6000, 0);
    Pose(S(1, 1), 0, 3000, 0);
    // The other two members are blind, so the pair under test depends on this one ship's list.
    See(S(0, 1), {});
    See(S(0, 2), {});
    for (const Case& c : cases) {
        See(own, { S(1, 0), S(1, 1) });
        DivisionOf(own).DistributeFire(c.kind);
        Ship** pair = c.kind == kBatterySearchlights ? own->searchlightTargets : own->starShellTargets;
        EXPECT_EQ(pair[0], S(1, c.firstEnemy)) << c.what;
        // The other enemy is out of the weapon's limits, so it must not fill the second place
        // either.
        EXPECT_EQ(pair[1], nullptr) << c.what;
        EXPECT_EQ(own->visibleCount, 2) << c.what;
    }
}

// A division of `own` destroyers against `enemies` cruisers, every ship seeing every enemy: own ship i at
// 600 m astern of the one before, enemy j 10 km off and 4 km further along than the one before, so that
// every own ship has enemy 0 nearest, then enemy 1, then enemy 2.
class FireDistributionShapeTest : public FireDistributionTest {
protected:
    // Own ships are all of the master list's Benson, enemies of its Hipper.
    static std::string ShipGroup(int division, int index, float x, float z)
    {
        char text[512];
        snprintf(text, sizeof text,
            "[DIVISION%dSHIP%d]\nNAME=%s\nSHORTNAME=S%d%d\nTYPE=%s\nCLASS=%s\nNAVY=%s\n"
            "XPOSITION=%g\nYPOSITION=0\nZPOSITION=%g\nCREWQUALITY=Average\nCREWFATIGUE=Normal\n"
            "NIGHTTRAINING=Average\nRADARTYPE=Historical\n\n",
            division, index, division == 0 ? "Benson" : "Hipper", division, index, division == 0 ? "DD" : "CA",
            division == 0 ? "Test Destroyer" : "Test Cruiser", division == 0 ? "USN" : "KM", x, z);
        return text;
    }
    static std::string Division(int division, const char* side, int ships)
    {
        return "[DIVISION" + std::to_string(division) + "]\nDIVISIONNAME=Group " + std::to_string(division)
            + "\nENCUMBERED=0\nSIDE=" + side + "\nFORMATION=Column\nFORMATIONHEADING=90\nFORMATIONSPACING=600\n"
            + "SPEED=20\nSHIPCNT=" + std::to_string(ships) + "\nFLAGSHIPINDEX=0\n\n";
    }

    // Replaces the tiny battle with the shape's; false when it does not load.
    bool LoadShape(int own, int enemies)
    {
        std::string text = battletest::TinyScenario();
        // Keeps what stands before the first division in the tiny scenario and drops its ships, so
        // the new divisions can reuse the numbers 0 and 1.
        text = text.substr(0, text.find("[DIVISION0]"));
        text += Division(0, "Blue", own);
        for (int i = 0; i < own; ++i)
            text += ShipGroup(0, i, -600.0f * i, 0.0f);
        text += Division(1, "Red", enemies);
        for (int j = 0; j < enemies; ++j)
            text += ShipGroup(1, j, 4000.0f * j, 10000.0f);
        // The running battle has to end before another is loaded. On a failed load the function
        // returns with no battle set up, so callers must ASSERT on the result before they touch
        // any ship.
        EndBattle();
        if (!battletest::LoadText(dir, text) || w.shipCount[0] != own || w.shipCount[1] != enemies)
            return false;
        SetUpBattle();
        w.paused = 0;
        // Clears old sightings before the visible lists are written by hand below.
        ForgetSightings();
        for (int i = 0; i < own; ++i) {
            Ship* s = S(0, i);
            Pose(s, -600.0f * i, 0.0f, 90.0f);
            s->mainDivisionControl = 1;
            s->mainTargets[0] = s->mainTargets[1] = nullptr;
            memset(s->visibleShips, 0, sizeof s->visibleShips);
            s->visibleCount = 0;
            for (int j = 0; j < enemies; ++j)
                s->visibleShips[s->visibleCount++] = S(1, j);
        }
        for (int j = 0; j < enemies; ++j)
            Pose(S(1, j), 4000.0f * j, 10000.0f, 270.0f);
        return true;
    }
};

TEST_F(FireDistributionShapeTest, FourShipsAgainstThreeShareTheirSecondTargetsToo)
{
    ASSERT_TRUE(LoadShape(4, 3));
    DIVISION_C& d = divisions[0][0];
    ASSERT_EQ(d.GetShipCount(), 4);
    ASSERT_TRUE(d.DivisionNeedsTargets(kBatteryMain));
    // Ship 0 has the enemies at 10000, 10770 and 12806 m, and ship 3, 1800 m astern, at 10160,
    // 11560 and 14001 m. Four ships cannot have one enemy each out of three, so nothing forces a
    // ship onto the third.
    d.DistributeFire(kBatteryMain);
    // Sharing is allowed, so the smallest summed range puts every ship on the nearest two.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(S(0, i)->mainTargets[0], S(1, 0)) << i;
        EXPECT_EQ(S(0, i)->mainTargets[1], S(1, 1)) << i;
    }
    EXPECT_FALSE(d.DivisionNeedsTargets(kBatteryMain)) << "the division would distribute again at every step";
}

TEST_F(FireDistributionShapeTest, EveryShipGetsTwoTargetsWhateverTheShape)
{
    // Six and nine ships are split in two groups, each distributed on its own.
    struct Case {
        int own, enemies;
    } cases[] = { { 2, 3 }, { 3, 3 }, { 4, 3 }, { 5, 3 }, { 4, 2 }, { 3, 4 }, { 5, 4 }, { 3, 5 }, { 6, 3 }, { 9, 4 } };
    for (const Case& c : cases) {
        std::string what = std::to_string(c.own) + " ships against " + std::to_string(c.enemies);
        ASSERT_TRUE(LoadShape(c.own, c.enemies)) << what;
        DIVISION_C& d = divisions[0][0];
        d.DistributeFire(kBatteryMain);
        EXPECT_FALSE(d.DivisionNeedsTargets(kBatteryMain)) << what;
        // Works out which promises hold for the shape. One first target each needs a single group
        // and at least as many enemies as ships; full coverage also needs enough places, two per
        // ship. Three against five gives both, as 5 >= 3 and 5 <= 6. Four against three gives
        // neither, and six against three is split, so only the checks for two different targets
        // remain.
        bool oneGroup = c.own <= 5;
        bool oneEach = oneGroup && c.enemies >= c.own;
        bool allCovered = oneEach && c.enemies <= 2 * c.own;
        bool covered[kShipsPerSide] = {};
        for (int i = 0; i < c.own; ++i) {
            Ship** pair = S(0, i)->mainTargets;
            // Also fails when both places are empty, because two null pointers are equal.
            EXPECT_NE(pair[0], pair[1]) << what << ", ship " << i;
            for (int j = 0; j < c.enemies; ++j)
                covered[j] = covered[j] || pair[0] == S(1, j) || pair[1] == S(1, j);
            for (int k = 0; k < i && oneEach; ++k)
                EXPECT_NE(pair[0], S(0, k)->mainTargets[0]) << what << ": enough enemies for one each";
        }
        for (int j = 0; j < c.enemies && allCovered; ++j)
            EXPECT_TRUE(covered[j]) << what << ": enemy " << j << " is nobody's target";
    }
}

} // namespace
