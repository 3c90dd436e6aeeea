/*
 * Tests the plane geometry behind headings and bearings: direction vectors, bearings relative to a
 * heading, angle differences and the crossing of a segment with an axis. Heading 0 points along +z
 * and 90 along +x, and relative bearings run clockwise from the bow, from 0 up to but not
 * including 360. Most cases sit on edges such as the wrap at 360, coinciding points and exact
 * limits.
 */
#include "ships/Geometry.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(GeometryTest, HeadingVectors)
{
    struct Case {
        float heading, x, z;
    } cases[] = { { 0.0f, 0.0f, 1.0f }, { 90.0f, 1.0f, 0.0f }, { 180.0f, 0.0f, -1.0f }, { 270.0f, -1.0f, 0.0f } };
    for (const Case& c : cases) {
        Vec3 v = HeadingVector(c.heading);
        EXPECT_NEAR(v.x, c.x, 1e-6f) << c.heading;
        EXPECT_EQ(v.y, 0.0f);
        EXPECT_NEAR(v.z, c.z, 1e-6f) << c.heading;
    }
}

TEST(GeometryTest, RelativeBearings)
{
    // The bearing is the direction to the point less the heading, wrapped: a point straight along
    // +z seen on heading 123 lies at 360 - 123 = 237.
    struct Case {
        float heading, toX, toZ, bearing;
    } cases[] = {
        { 0.0f, 0.0f, 100.0f, 0.0f }, { 0.0f, 100.0f, 0.0f, 90.0f }, { 0.0f, 0.0f, -100.0f, 180.0f },
        { 0.0f, -100.0f, 0.0f, 270.0f }, { 90.0f, 100.0f, 0.0f, 0.0f }, { 90.0f, 0.0f, 100.0f, 270.0f },
        { 45.0f, 100.0f, 100.0f, 0.0f }, { 270.0f, 100.0f, 0.0f, 180.0f }, { 123.0f, 0.0f, 1e-3f, 237.0f },
        { 0.0f, 1e-6f, 1000.0f, 0.0f }, // rounds the dot product above 1
    };
    for (const Case& c : cases) {
        float b = GetRelativeBearing(0.0f, 0.0f, c.heading, c.toX, c.toZ);
        float diff = std::fabs(b - c.bearing);
        // Angles either side of north are close together: 359.98 against 0 differs by 359.98,
        // which becomes 0.02.
        if (diff > 180.0f)
            diff = 360.0f - diff;
        EXPECT_LT(diff, 0.05f) << "heading " << c.heading << " to " << c.toX << "," << c.toZ << " gave " << b;
        EXPECT_GE(b, 0.0f);
        EXPECT_LT(b, 360.0f);
    }
}

// Every heading, including 90 and 270 where the two candidate turns share
// their x component, must put a point at the bearing it was placed at.
TEST(GeometryTest, BearingOfPlacedPointOnEveryHeading)
{
    for (int heading = 0; heading < 360; heading += 15) {
        for (int bearing = 0; bearing < 360; bearing += 10) {
            Vec3 dir = HeadingVector(static_cast<float>(heading + bearing));
            float b = GetRelativeBearing(
                10.0f, 20.0f, static_cast<float>(heading), 10.0f + dir.x * 500.0f, 20.0f + dir.z * 500.0f);
            float diff = std::fabs(b - static_cast<float>(bearing));
            if (diff > 180.0f)
                diff = 360.0f - diff;
            EXPECT_LT(diff, 0.05f) << "heading " << heading << " bearing " << bearing << " gave " << b;
        }
    }
}

TEST(GeometryTest, PointsAtTheSamePlaceHaveBearingZero)
{
    // The direction to the same place has length zero, and normalising it would give NaN. Zero is
    // the agreed answer on any heading.
    for (float heading : { 0.0f, 90.0f, 211.0f }) {
        float b = GetRelativeBearing(50.0f, -20.0f, heading, 50.0f, -20.0f);
        EXPECT_FALSE(std::isnan(b));
        EXPECT_EQ(b, 0.0f);
        EXPECT_EQ(AngleFromHeading(heading, 0.0f, 0.0f), 0.0f);
    }
}

TEST(GeometryTest, AngleDifferenceModes)
{
    // Mode 0 turns b - a into 0 to 360, so 10 - 30 becomes 340. Mode 1 gives the same turn the
    // other way round, as a negative angle: 20 becomes -340. Mode 2 yields 0 here.
    struct Case {
        int mode;
        float a, b, result;
    } cases[] = {
        { 0, 10.0f, 30.0f, 20.0f },
        { 0, 30.0f, 10.0f, 340.0f },
        { 1, 30.0f, 10.0f, -20.0f },
        { 1, 10.0f, 30.0f, -340.0f },
        { 2, 10.0f, 30.0f, 0.0f },
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(AngleDifference(c.mode, c.a, c.b), c.result) << c.mode << " " << c.a << " " << c.b;
}

TEST(GeometryTest, SegmentCrossings)
{
    // The u values must lie on opposite sides of 0, and the crossing must have v above 0 and no
    // greater than the limit. From (-3, 0) to (1, 8) the axis is met three quarters of the way
    // along, at v 6.
    struct Case {
        float ua, va, ub, vb, limit;
        bool crosses;
    } cases[] = {
        { -1.0f, 10.0f, 1.0f, 10.0f, 20.0f, true },
        { 1.0f, 10.0f, -1.0f, 30.0f, 20.0f, true }, // crosses at v 20, the limit counts
        { 1.0f, 10.0f, -1.0f, 32.0f, 20.0f, false }, // crosses at 21
        { 0.0f, 10.0f, 1.0f, 10.0f, 20.0f, false }, // ua on the axis
        { -1.0f, -5.0f, 1.0f, -5.0f, 20.0f, false }, // behind
        { -1.0f, 0.0f, 1.0f, 0.0f, 20.0f, false }, // v exactly 0
        { 1.0f, 5.0f, 2.0f, 5.0f, 20.0f, false }, // same side
        { -3.0f, 0.0f, 1.0f, 8.0f, 20.0f, true }, // crosses at 6
    };
    for (const Case& c : cases)
        EXPECT_EQ(SegmentCrossesAxis(c.ua, c.va, c.ub, c.vb, c.limit), c.crosses)
            << c.ua << "," << c.va << " " << c.ub << "," << c.vb;
}

} // namespace
