/*
 * Checks the world's geometry, clock and map queries against values worked out by hand. Headings
 * are degrees clockwise from +z, so +x is 90, and they run from 0 up to but not including 360. The
 * geometry queries need no world object, while the day and map tests first write their fields into
 * the shared game.world and leave them changed.
 */
#include "battle/BattleTestWorld.h"

#include <gtest/gtest.h>

namespace {

TEST(WorldQueries, HeadingOfAVector)
{
    // The zero vector has no direction and must still give 0.
    struct Case {
        float x, z, heading;
    } cases[] = { { 0, 0, 0 }, { 0, 5, 0 }, { 0, -5, 180 }, { -1, 0, 270 }, { 1, 0, 90 }, { 1, -1, 135 }, { 1, 1, 45 },
        { -1, 1, 315 }, { -1, -1, 225 } };
    for (const Case& c : cases)
        EXPECT_NEAR(GameWorld::HeadingOf(c.x, 0, c.z), c.heading, 1e-4) << c.x << "," << c.z;
}

TEST(WorldQueries, HeadingBetweenTwoPoints)
{
    struct Case {
        float x2, z2, heading;
    } cases[]
        = { { 0, 100, 0 }, { 100, 0, 90 }, { 0, -100, 180 }, { -100, 0, 270 }, { 100, 100, 45 }, { -3, -3, 225 } };
    for (const Case& c : cases) {
        float h = GameWorld::HeadingBetween(0, 0, 0, c.x2, 0, c.z2);
        EXPECT_NEAR(h, c.heading, 1e-3) << c.x2 << "," << c.z2;
        EXPECT_GE(h, 0.0f);
        EXPECT_LT(h, 360.0f);
    }
    // A dot product a hair over 1 from rounding still gives a number.
    EXPECT_NEAR(GameWorld::HeadingBetween(1e-3f, 0, 0, 1e-3f, 0, 1e7f), 0.0f, 1e-3);
}

TEST(WorldQueries, RelativeBearing)
{
    for (float heading : { 0.0f, 45.0f, 90.0f, 200.0f, 359.0f }) {
        Vec3 ahead = GameWorld::RotateByHeading(heading);
        // Negating the ahead vector puts the point straight astern, so 180 is due whatever the
        // heading.
        EXPECT_NEAR(GameWorld::RelativeBearing(0, 0, 0, heading, -ahead.x * 50, 0, -ahead.z * 50), 180.0f, 1e-3)
            << heading;
        // Dead ahead must come out near 0; a result just under 360 would fail here.
        EXPECT_NEAR(GameWorld::RelativeBearing(0, 0, 0, heading, ahead.x * 50, 0, ahead.z * 50), 0.0f, 1e-2) << heading;
    }
    EXPECT_NEAR(GameWorld::RelativeBearing(0, 0, 0, 90, 0, 0, -100), 90.0f, 1e-3) << "south is starboard heading east";
    EXPECT_NEAR(GameWorld::RelativeBearing(0, 0, 0, 90, 0, 0, 100), 270.0f, 1e-3);
}

TEST(WorldQueries, DayAndNightAtTheirMinutes)
{
    GameWorld& w = game.world;
    w.sunriseHour = 6;
    w.sunriseMinute = 10;
    w.sunsetHour = 18;
    w.sunsetMinute = 20;
    // Each change belongs to the new state: 18:20 is already night, 6:10 already day.
    struct Case {
        int h, m;
        bool night, day;
    } cases[] = { { 18, 20, true, false }, { 18, 19, false, true }, { 6, 10, false, true }, { 6, 9, true, false },
        { 12, 0, false, true }, { 23, 0, true, false }, { 3, 0, true, false } };
    for (const Case& c : cases) {
        w.hours = c.h;
        w.minutes = c.m;
        EXPECT_EQ(w.IsNight(), c.night) << c.h << ":" << c.m;
        EXPECT_EQ(w.IsDay(), c.day) << c.h << ":" << c.m;
    }
}

TEST(WorldQueries, MinutesSecondsArePaddedWithBlanks)
{
    char text[16];
    // The fraction is dropped, not rounded: 65.9 s is 1 minute 5 seconds.
    FormatMinutesSeconds(65.9f, text, sizeof text);
    EXPECT_STREQ(text, " 1: 5");
    FormatMinutesSeconds(754.0f, text, sizeof text);
    EXPECT_STREQ(text, "12:34");
}

TEST(WorldQueries, MapPixelToWorld)
{
    GameWorld& w = game.world;
    w.mapCentreX = 1000.0f;
    w.mapCentreZ = -500.0f;
    w.metresPerPixel = 10.0f;
    // Ten pixels from the centre at 10 m each make the 100 m on both axes, which puts the map
    // centre at column 288.
    Vec3 p = w.MapToWorld(298, 152);
    EXPECT_FLOAT_EQ(p.x, 1100.0f);
    EXPECT_FLOAT_EQ(p.z, -400.0f);
}

} // namespace
