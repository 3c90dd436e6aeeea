/*
 * Checks the table that tells whether two ships can see each other. Each test poses ships, calls
 * UpdateLineOfSight to rebuild the table and reads pairs back as side and ship, side and ship; a
 * ship moved after the rebuild does not change the answer. The blocker is in the target's
 * division, on the other side from the observer. Smoke and the table live outside the ships, so
 * TearDown clears both.
 */
#include "ships/LineOfSight.h"

#include "ships/TinyBattle.h"

using namespace shiptest;

namespace {

class LineOfSightTest : public TinyBattle {
protected:
    void SetUp() override
    {
        TinyBattle::SetUp();
        Scatter();
        observer = S(0, 0);
        target = S(1, 0);
        blocker = S(1, 1);
    }
    void TearDown() override
    {
        SMOKESCREEN::DestroyAll();
        ClearLineOfSight();
        TinyBattle::TearDown();
    }
    Ship* observer = nullptr;
    Ship* target = nullptr;
    Ship* blocker = nullptr;
};

// The cruiser in the way has a footprint of 21 m by 198 m, lying along z whatever its heading.
TEST_F(LineOfSightTest, ShipsInTheWayBlockOnlyNearEitherEnd)
{
    struct Case {
        const char* what;
        float tx, tz;
        float bx, bz;
        int expected;
    } cases[] = {
        { "across the line near the observer", 0, 5000, 0, 500, kLineBlockedByShip },
        { "across the line near the target", 0, 5000, 0, 4400, kLineBlockedByShip },
        { "mid-way on a long line is too far from both ends", 0, 5000, 0, 2500, kLineClear },
        { "behind the observer", 0, 5000, 0, -500, kLineClear },
        { "beyond the target", 0, 5000, 0, 5500, kLineClear },
        { "beside the line", 0, 5000, 100, 500, kLineClear },
        { "on a diagonal line", 3000, 3000, 300, 300, kLineBlockedByShip },
        { "beside a diagonal line", 3000, 3000, 300, -300, kLineClear },
        { "on a line running west", -3000, 0, -500, 0, kLineBlockedByShip },
        { "huge distance to both ends", 0, 10000, 0, 5000, kLineClear },
    };
    for (const Case& c : cases) {
        Pose(observer, 0, 0, 0);
        Pose(target, c.tx, c.tz, 0);
        // The heading of 77 does not turn the footprint: at x 100 it covers 89.5 to 110.5 and
        // misses a line along x 0.
        Pose(blocker, c.bx, c.bz, 77);
        UpdateLineOfSight();
        EXPECT_EQ(GetLineOfSight(0, 0, 1, 0), c.expected) << c.what;
        EXPECT_EQ(GetLineOfSight(1, 0, 0, 0), c.expected) << c.what << " (seen the other way)";
    }
}

TEST_F(LineOfSightTest, SmokeAndShipsAndDivisions)
{
    Pose(observer, 0, 0, 0);
    Pose(target, 0, 5000, 0);
    // This ship lies beyond the smoke as seen from the observer, yet stays visible because the two
    // share a division.
    Pose(S(0, 1), 0, 3000, 0);
    SMOKESCREEN::MakePuff(Vec3 { 5.0f, 0.0f, 2000.0f });
    SMOKESCREEN::UpdateAll(0.0f);
    UpdateLineOfSight();
    EXPECT_EQ(GetLineOfSight(0, 0, 1, 0), kLineBlockedBySmoke);
    EXPECT_EQ(GetLineOfSight(0, 0, 0, 1), kLineClear) << "ships of one division always see each other";
    EXPECT_EQ(GetLineOfSight(0, 0, 0, 0), kLineClear);
    EXPECT_EQ(GetLineOfSight(1, 0, 1, 1), kLineClear);
    EXPECT_EQ(GetLineOfSight(7, 0, 1, 0), kLineClear) << "outside the table";
    EXPECT_EQ(GetLineOfSight(0, 14, 1, 0), kLineClear);
}

TEST_F(LineOfSightTest, SunkHulksBlockAndValuesWaitForTheRebuild)
{
    Pose(observer, 0, 0, 0);
    Pose(target, 0, 5000, 0);
    Pose(blocker, 0, 600, 0);
    blocker->state = SHIPSTATE_SUNK;
    UpdateLineOfSight();
    EXPECT_EQ(GetLineOfSight(0, 0, 1, 0), kLineBlockedByShip);
    // The state is back to normal, but a normal ship in the way blocks as well, so the clear line
    // at the end comes from the move and the rebuild.
    blocker->state = SHIPSTATE_NORMAL;

    Pose(blocker, 30000, 600, 0);
    EXPECT_EQ(GetLineOfSight(0, 0, 1, 0), kLineBlockedByShip) << "unchanged until the rebuild";
    UpdateLineOfSight();
    EXPECT_EQ(GetLineOfSight(0, 0, 1, 0), kLineClear);
}

} // namespace
