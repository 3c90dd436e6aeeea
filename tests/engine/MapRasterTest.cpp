#include "engine/MapRaster.h"

#include "platform/Log.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(SineTable, CoversWholeDegreesToFourHundredFifty)
{
    const double* table = engine::SineTable();
    EXPECT_DOUBLE_EQ(table[0], 0.0);
    EXPECT_NEAR(table[90], 1.0, 1e-9);
    EXPECT_NEAR(table[180], 0.0, 1e-7);
    EXPECT_NEAR(table[450], 1.0, 1e-9); // cos 360
    EXPECT_NEAR(table[30 + 90], 0.8660254, 1e-6);
}

TEST(SineTable, AnglesNormaliseTheTablesWay)
{
    const struct {
        double in, out;
    } cases[] = {
        { 0.0, 0.0 },
        { 359.5, 359.5 },
        { 360.0, 0.0 },
        { 725.0, 5.0 },
        { -30.0, 330.0 },
        { -720.0, 360.0 }, // a negative whole turn lands on 360, still in the table
        { -0.5, 359.5 },
    };
    for (const auto& k : cases)
        EXPECT_DOUBLE_EQ(engine::NormaliseTableAngle(k.in), k.out) << k.in;
}

TEST(SineTable, RotationByTableUsesWholeDegrees)
{
    double x = 0.0, y = 0.0;
    engine::RotateByTable(1.0, 0.0, &x, &y, 90.7, 2.0); // truncates to 90
    EXPECT_NEAR(x, 0.0, 1e-6);
    EXPECT_NEAR(y, -2.0, 1e-9);
    engine::RotateByTable(0.0, 1.0, &x, &y, -30.0, 1.0); // entry 330
    EXPECT_NEAR(x, -0.5, 1e-6);
    EXPECT_NEAR(y, 0.8660254, 1e-6);
}

// An 8x8 sprite: background 1 in the top-left pixel, its top-right quadrant 7, the rest 2.
std::vector<uint16_t> Sprite()
{
    std::vector<uint16_t> s(64, 2);
    for (int y = 0; y < 4; ++y)
        for (int x = 4; x < 8; ++x)
            s[y * 8 + x] = 7;
    s[0] = 1;
    return s;
}

TEST(RotScale, TurnsClockwiseAboutTheCentre)
{
    const std::vector<uint16_t> sprite = Sprite();
    platform::Surface out(8, 8);
    const struct {
        float angle;
        int markerX, markerY; // the middle of the quadrant holding the marker
    } cases[]
        = { { 0.0f, 6, 1 }, { 90.0f, 6, 6 }, { 180.0f, 1, 6 }, { 270.0f, 1, 1 }, { 450.0f, 6, 6 }, { -90.0f, 1, 1 } };
    for (const auto& k : cases) {
        engine::RotScale(sprite.data(), 8, 8, &out, k.angle, 1.0f);
        EXPECT_EQ(out.GetPixel(k.markerX, k.markerY), 7) << k.angle;
        EXPECT_EQ(out.GetPixel(7 - k.markerX, 7 - k.markerY), 2) << k.angle;
    }
}

TEST(RotScale, HalfScaleFillsTheRestWithTheBackground)
{
    const std::vector<uint16_t> sprite = Sprite();
    platform::Surface out(16, 16);
    engine::RotScale(sprite.data(), 8, 8, &out, 0.0f, 0.5f);
    // Shrunk to 4x4 about output (4, 4), the source's centre in its own size.
    EXPECT_EQ(out.GetPixel(3, 2), 2);
    EXPECT_EQ(out.GetPixel(5, 2), 7);
    EXPECT_EQ(out.GetPixel(5, 5), 2);
    for (int p : { out.GetPixel(0, 0), out.GetPixel(15, 15), out.GetPixel(8, 4), out.GetPixel(4, 8) })
        EXPECT_EQ(p, 1);
}

TEST(RotScale, NoOutputDrawsNothingAndSaysSo)
{
    const std::vector<uint16_t> sprite = Sprite();
    platform::LogCapture log;
    platform::Surface none;
    engine::RotScale(sprite.data(), 8, 8, &none, 0.0f, 1.0f);
    EXPECT_TRUE(log.Contains("RotScale: Could not lock output surface!\n"));
    platform::Surface out(8, 8);
    engine::RotScale(
        sprite.data(), 8, 8, &out, 0.0f, 0.0f); // zero scale: no division by zero, the background all round
    EXPECT_EQ(out.GetPixel(0, 0), 1);
    EXPECT_EQ(out.GetPixel(7, 7), 1);
}

} // namespace
