/*
 * Tests the gunnery formulas as plain functions, without ships or a battle: the arcs a mount can
 * train through, the elevation a range needs, and the armour a shell pierces at a given share of
 * its range. Each test walks a table of cases, chosen mostly at limits, at the points where the
 * answer switches, and at input that would break the bare formula.
 */
#include "ships/GunneryMath.h"

#include <gtest/gtest.h>

namespace {

// The limited value is the bearing the mount ends up at: the wanted bearing itself inside the arc,
// otherwise one of the arc's two ends.
struct ArcCase {
    bool isMain;
    int position;
    float bearing;
    float limited;
};

TEST(TrainingArcTest, ArcsAndSplitPoints)
{
    // Outside the arc, a split point decides which end is taken. For slots 0 to 2 the blocked
    // sector runs from 140 to 220 and splits at 180: exactly 180 goes to 140, and 180.5 goes to
    // 220. The split is not always in the middle. Slots 7 and 8 are blocked from 320 through 0 to
    // 180, whose middle is 70, yet they switch just above 60.
    const ArcCase cases[] = {
        // slots 0..2: 220 through 0 to 140
        { true, 0, 0.0f, 0.0f },
        { true, 1, 140.0f, 140.0f },
        { true, 2, 220.0f, 220.0f },
        { true, 0, 150.0f, 140.0f },
        { true, 0, 180.0f, 140.0f },
        { true, 0, 180.5f, 220.0f },
        { true, 0, 219.0f, 220.0f },
        // slots 3, 4: 220 to 360, 0 counts as 360
        { true, 3, 0.0f, 0.0f },
        { true, 4, 300.0f, 300.0f },
        { true, 3, 1.0f, 0.0f },
        { true, 3, 109.9f, 0.0f },
        { true, 3, 110.0f, 220.0f },
        { true, 4, 219.9f, 220.0f },
        // slots 5, 6: 0 to 120
        { true, 5, 0.0f, 0.0f },
        { true, 5, 120.0f, 120.0f },
        { true, 6, 121.0f, 120.0f },
        { true, 6, 239.9f, 120.0f },
        { true, 5, 240.0f, 0.0f },
        { true, 6, 359.0f, 0.0f },
        // slots 7, 8: 180 to 320
        { true, 7, 180.0f, 180.0f },
        { true, 8, 320.0f, 320.0f },
        { true, 7, 321.0f, 320.0f },
        { true, 7, 0.0f, 320.0f },
        { true, 8, 60.0f, 320.0f },
        { true, 8, 60.5f, 180.0f },
        { true, 7, 179.0f, 180.0f },
        // slots 9, 10, 12, 13: both beams
        { true, 9, 10.0f, 40.0f },
        { true, 10, 90.0f, 90.0f },
        { true, 12, 160.0f, 140.0f },
        { true, 13, 180.0f, 140.0f },
        { true, 9, 181.0f, 220.0f },
        { true, 10, 270.0f, 270.0f },
        { true, 12, 330.0f, 320.0f },
        // slot 11: 180 to 360, 0 counts as 360
        { true, 11, 0.0f, 0.0f },
        { true, 11, 45.0f, 0.0f },
        { true, 11, 90.0f, 180.0f },
        { true, 11, 200.0f, 200.0f },
        // slot 14: 0 to 180
        { true, 14, 180.0f, 180.0f },
        { true, 14, 269.9f, 180.0f },
        { true, 14, 270.0f, 0.0f },
        // slots 15, 16: 40 to 180
        { true, 15, 300.0f, 180.0f },
        { true, 16, 300.5f, 40.0f },
        { true, 15, 10.0f, 40.0f },
        { true, 16, 100.0f, 100.0f },
        // slots 17..19: 40 to 320
        { true, 17, 39.0f, 40.0f },
        { true, 18, 321.0f, 320.0f },
        { true, 19, 180.0f, 180.0f },
        // secondary sides
        { false, 0, 270.0f, 270.0f },
        { false, 0, 331.0f, 330.0f },
        { false, 0, 89.9f, 330.0f },
        { false, 0, 90.0f, 210.0f },
        { false, 1, 90.0f, 90.0f },
        { false, 1, 270.0f, 150.0f },
        { false, 1, 270.5f, 30.0f },
        { false, 1, 10.0f, 30.0f },
        { false, 2, 0.0f, 0.0f },
        { false, 2, 180.0f, 150.0f },
        { false, 2, 180.5f, 210.0f },
        { false, 3, 20.0f, 30.0f },
        { false, 3, 340.0f, 330.0f },
        { false, 3, 180.0f, 180.0f },
    };
    for (const ArcCase& c : cases) {
        EXPECT_FLOAT_EQ(LimitToTrainingArc(c.isMain, c.position, c.bearing), c.limited)
            << (c.isMain ? "main " : "secondary ") << c.position << " at " << c.bearing;
        // Ties the two functions together: a bearing is in the arc exactly when limiting leaves it
        // unchanged. The exact comparison works because the expected numbers are written the same
        // way in both columns.
        EXPECT_EQ(IsInTrainingArc(c.isMain, c.position, c.bearing), c.limited == c.bearing)
            << (c.isMain ? "main " : "secondary ") << c.position << " at " << c.bearing;
    }
}

TEST(ElevationTest, ElevationFromRange)
{
    // Upward elevation is negative. With a = range x 9.8 / velocity squared, the angle is half of
    // asin(a): a of 0.5 gives 30 / 2 = 15 degrees, so -15. Above 1 asin has no answer, and a
    // velocity of 0 would divide by zero, so both fall back to the gun's maximum elevation.
    struct Case {
        float rangeYards, muzzleVelocity, maxElevation, expected;
    } cases[] = {
        { 0.0f, 800.0f, 40.0f, 0.0f },
        // a = 0.5: asin = 30 degrees, half of it upward
        { 800.0f * 800.0f * 0.5f / 9.8f, 800.0f, 40.0f, -15.0f },
        // a = 1: the 45 degree maximum of the ballistic curve
        { 800.0f * 800.0f / 9.8f, 800.0f, 50.0f, -45.0f },
        // beyond the ballistic reach: maximum elevation
        { 800.0f * 800.0f / 9.8f * 1.01f, 800.0f, 40.0f, -40.0f },
        // a gun that cannot elevate far enough lies at its limit
        { 800.0f * 800.0f * 0.5f / 9.8f, 800.0f, 10.0f, -10.0f },
        // no muzzle velocity: no division by zero
        { 1000.0f, 0.0f, 30.0f, -30.0f },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(RequiredElevation(c.rangeYards, c.muzzleVelocity, c.maxElevation), c.expected, 0.01f)
            << c.rangeYards;
}

TEST(PenetrationTest, BeltAndDeckAcrossTheRange)
{
    const float p = 20.0f; // inches at point blank
    // For AP the belt value drops from 20 to 10 at half range, then half as fast to 5 at full
    // range. At 200 percent it would be -5 and is held at 0.01. The deck value rises to 2 at half
    // range and then by 0.08 a percent: 2 + 150 x 0.08 = 14. HE keeps 0.4 of these and COM 0.6.
    // That factor comes after the floor, so the HE deck value at 0 is 0.004.
    struct Case {
        float percent;
        int ammunition;
        float belt, deck;
    } cases[] = {
        { 0.0f, Ammunition::AP, 20.0f, 0.01f }, { -10.0f, Ammunition::AP, 20.0f, 0.01f }, // below 0 counts as 0
        { 50.0f, Ammunition::AP, 10.0f, 2.0f }, { 100.0f, Ammunition::AP, 5.0f, 6.0f },
        { 75.0f, Ammunition::AP, 7.5f, 4.0f }, { 0.0f, Ammunition::HE, 8.0f, 0.004f },
        { 50.0f, Ammunition::HE, 4.0f, 0.8f }, { 100.0f, Ammunition::COM, 3.0f, 3.6f },
        { 200.0f, Ammunition::AP, 0.01f, 14.0f }, // belt never below the floor
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(BeltPenetration(p, c.percent, c.ammunition), c.belt, 1e-4f) << c.percent;
        EXPECT_NEAR(DeckPenetration(p, c.percent, c.ammunition), c.deck, 1e-4f) << c.percent;
    }
}

} // namespace
