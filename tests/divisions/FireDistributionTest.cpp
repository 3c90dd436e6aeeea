#include "divisions/Division.h"
#include "ships/Targeting.h"
#include "ships/TinyBattle.h"

#include <cstring>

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
                s->mainDivisionControl = s->illuminationDivisionControl = 1;
                s->mainTargets[0] = s->mainTargets[1] = nullptr;
            }
        }
    }
    void TearDown() override
    {
        S(0, 1)->shipType = SHIP_DD;
        TinyBattle::TearDown();
    }
    DIVISION_C& DivisionOf(Ship* s) { return divisions[s->side][s->division]; }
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
    See(S(1, 1), { S(0, 0) });
    ASSERT_TRUE(DivisionOf(ca).DivisionNeedsTargets(kBatteryMain));
    DivisionOf(ca).DistributeFire(kBatteryMain);
    EXPECT_EQ(ca->mainTargets[0], S(0, 1));
    EXPECT_EQ(ca->mainTargets[1], S(0, 2));
    EXPECT_EQ(ca->visibleCount, 3) << "the list is restored";
    EXPECT_EQ(ca->visibleShips[0], S(0, 0));
    EXPECT_EQ(S(1, 1)->mainTargets[0], nullptr) << "a ship not under division control keeps its own";

    // A transport close by ranks after a destroyer far off.
    S(0, 1)->shipType = SHIP_TR;
    Pose(S(0, 1), 0, 3000, 0);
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
        int firstEnemy;
    } cases[] = {
        { "searchlights ignore enemies beyond 4572 m", kBatterySearchlights, 1 },
        { "star shells ignore enemies within 3657.6 m", kBatteryStarShells, 0 },
    };
    Ship* own = S(0, 0);
    Pose(own, 0, 0, 0);
    Pose(S(1, 0), 0, 6000, 0);
    Pose(S(1, 1), 0, 3000, 0);
    See(S(0, 1), {});
    See(S(0, 2), {});
    for (const Case& c : cases) {
        See(own, { S(1, 0), S(1, 1) });
        DivisionOf(own).DistributeFire(c.kind);
        Ship** pair = c.kind == kBatterySearchlights ? own->searchlightTargets : own->starShellTargets;
        EXPECT_EQ(pair[0], S(1, c.firstEnemy)) << c.what;
        EXPECT_EQ(pair[1], nullptr) << c.what;
        EXPECT_EQ(own->visibleCount, 2) << c.what;
    }
}

} // namespace
