/*
 * Checks the map's software drawing: the sine table and the rotation built on it, sprite turning
 * and scaling, and circles, lines and triangles put straight into 16-bit pixels. The shape tests
 * draw on a Canvas through its locked description, then read the surface back and compare lit or
 * changed pixels. Lines and triangles run as tables of named cases. Edges get the closest look,
 * because the rows and columns left out differ between circles, lines and triangles.
 */
#include "engine/MapRaster.h"

#include "platform/Log.h"
#include "platform/Surface.h"

#include <cctype>
#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The table holds one sine per whole degree, and a cosine is read 90 entries further on: entry 120
// is cos 30. An angle can normalise to 360 itself, so index 450 has to exist.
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
    // The result is x cos + y sin and y cos - x sin, times the scale. (1, 0) at 90 degrees and
    // scale 2 gives (0, -2); at entry 330 the sine is -0.5, so (0, 1) gives (-0.5, 0.866).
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
    // The check points lie inside a quadrant, off its border with the next, so rounding by a pixel
    // does not decide the result.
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
    // 4 x 4 pixels about (4, 4) cover columns and rows 2 to 5. The rest takes the value of the
    // sprite's top-left pixel, here 1.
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

namespace {

using namespace engine;

constexpr Rect kMapClip { 0, 0, 577, 324 };
constexpr uint16_t kWhite = 0xFFFF;

// A black map-sized picture with its locked description.
struct Canvas {
    explicit Canvas(int w = 577, int h = 324)
        : surface(w, h)
    {
        // target keeps the pointer that Lock returned, so the surface stays locked until the
        // destructor and target must not be used after that.
        target = LockedSurface { surface.Lock(), surface.Pitch(), w, h };
    }
    ~Canvas() { surface.Unlock(); }
    uint16_t At(int x, int y) const { return surface.GetPixel(x, y); }
    // A pixel counts as lit when it is not 0, so a shape drawn in black would not show up.
    std::set<std::pair<int, int>> Lit() const
    {
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < surface.Height(); ++y)
            for (int x = 0; x < surface.Width(); ++x)
                if (surface.GetPixel(x, y))
                    out.insert({ x, y });
        return out;
    }
    platform::Surface surface;
    LockedSurface target;
};

TEST(MapRasterCircle, RadiusZeroPlotsItsCentreOnly)
{
    Canvas c;
    DrawCircle16(100, 50, 0, c.target, 1, 1, 1, kMapClip, 0);
    EXPECT_EQ(c.Lit(), (std::set<std::pair<int, int>> { { 100, 50 } }));
    EXPECT_EQ(c.At(100, 50), kWhite);
}

TEST(MapRasterCircle, OutlineLiesOnTheRadiusInEveryOctant)
{
    Canvas c;
    DrawCircle16(200, 150, 30, c.target, 1, 0.5f, 0, kMapClip, 0);
    const auto lit = c.Lit();
    for (auto [x, y] : lit) {
        const double d = std::hypot(x - 200, y - 150);
        EXPECT_NEAR(d, 30.0, 0.75) << x << "," << y;
        EXPECT_EQ(c.At(x, y), platform::PackColour(1, 0.5f, 0));
    }
    for (auto p : std::vector<std::pair<int, int>> { { 230, 150 }, { 170, 150 }, { 200, 120 }, { 200, 180 } })
        EXPECT_TRUE(lit.count(p)) << p.first << "," << p.second;
}

TEST(MapRasterCircle, DashedRadius20LeavesGapsEveryFourSteps)
{
    Canvas solid, dashed;
    DrawCircle16(100, 100, 20, solid.target, 1, 1, 1, kMapClip, 0);
    DrawCircle16(100, 100, 20, dashed.target, 1, 1, 1, kMapClip, 1);
    // Steps 0-3 of the octant from the top are drawn, 4-7 left out, 8-11 drawn again.
    for (int x = 0; x < 4; ++x)
        EXPECT_TRUE(dashed.At(100 + x, 80) || dashed.At(100 + x, 81)) << x;
    int drawnSolid = static_cast<int>(solid.Lit().size()), drawnDashed = static_cast<int>(dashed.Lit().size());
    EXPECT_LT(drawnDashed, drawnSolid);
    EXPECT_GT(drawnDashed, drawnSolid / 3);
    // Step 4 lies on row 80, as sqrt(400 - 16) = 19.6 rounds to 20. By step 7 the row may have
    // moved to 81, so both rows are checked.
    EXPECT_EQ(dashed.At(104, 80), 0);
    EXPECT_EQ(dashed.At(107, 80) | dashed.At(107, 81), 0);
    const auto solidLit = solid.Lit();
    for (auto p : dashed.Lit()) {
        EXPECT_TRUE(solidLit.count(p));
    }
}

TEST(MapRasterCircle, ClipIsHalfOpen)
{
    Canvas c;
    DrawCircle16(0, 0, 10, c.target, 1, 1, 1, Rect { 0, 0, 10, 324 }, 0);
    for (auto [x, y] : c.Lit()) {
        EXPECT_GE(x, 0);
        EXPECT_LT(x, 10);
    }
    // The circle meets the axes at distance 10. Row 10 is well inside the clip, while column 10
    // equals its right edge and is left out.
    EXPECT_TRUE(c.At(0, 10));
    EXPECT_FALSE(c.At(10, 0)); // on the clip's right edge
}

struct LineCase {
    const char* name;
    int x0, y0, x1, y1, flags;
    std::vector<std::pair<int, int>> mustBeLit;
    std::vector<std::pair<int, int>> mustBeDark;
    int litCount; // -1: not checked
};

class MapRasterLine : public ::testing::TestWithParam<LineCase> { };

TEST_P(MapRasterLine, DrawsThePixelsOfItsCase)
{
    const LineCase& t = GetParam();
    Canvas c;
    DrawTwoColourLine16(t.x0, t.y0, t.x1, t.y1, c.target, 1, 1, 1, 1, 0, 0, t.flags, kMapClip);
    const auto lit = c.Lit();
    for (auto p : t.mustBeLit) {
        EXPECT_TRUE(lit.count(p)) << p.first << "," << p.second;
    }
    for (auto p : t.mustBeDark) {
        EXPECT_FALSE(lit.count(p)) << p.first << "," << p.second;
    }
    if (t.litCount >= 0) {
        EXPECT_EQ(static_cast<int>(lit.size()), t.litCount);
    }
}

// A line draws both ends, so unclipped it has max(|dx|, |dy|) + 1 pixels: 21 for the shallow case,
// 31 for the steep one. Row 0 and column 0 stay dark although the clip starts there. A wide line
// is 3 pixels thick: 3 x 3 = 9, or 2 x 3 = 6 when one of its columns falls on column 0. Dashes
// draw 4 steps and skip 4, so 16 steps give 8 pixels.
INSTANTIATE_TEST_SUITE_P(Cases, MapRasterLine,
    ::testing::Values(LineCase { "point", 10, 10, 10, 10, 0, { { 10, 10 } }, {}, 1 },
        LineCase { "reversed diagonal", 15, 10, 10, 15, 0,
            { { 10, 15 }, { 11, 14 }, { 12, 13 }, { 13, 12 }, { 14, 11 }, { 15, 10 } }, {}, 6 },
        LineCase { "diagonal from the clip's corner", 5, 0, 0, 5, 0, { { 1, 4 }, { 2, 3 }, { 3, 2 }, { 4, 1 } },
            { { 0, 5 }, { 5, 0 } }, 4 },
        LineCase { "top row never visible", 10, 0, 100, 0, 0, {}, {}, 0 },
        LineCase { "left column never visible", 0, 10, 0, 100, 0, {}, {}, 0 },
        LineCase { "horizontal", 10, 20, 19, 20, 0, { { 10, 20 }, { 19, 20 } }, { { 20, 20 } }, 10 },
        LineCase { "vertical upward", 30, 40, 30, 31, 0, { { 30, 40 }, { 30, 31 } }, {}, 10 },
        LineCase { "shallow", 10, 10, 30, 15, 0, { { 10, 10 }, { 30, 15 } }, {}, 21 },
        LineCase { "steep", 10, 10, 15, 40, 0, { { 10, 10 }, { 15, 40 } }, {}, 31 },
        LineCase { "dashed", 10, 50, 25, 50, LineDashed, { { 10, 50 }, { 13, 50 }, { 18, 50 }, { 21, 50 } },
            { { 14, 50 }, { 17, 50 }, { 22, 50 }, { 25, 50 } }, 8 },
        LineCase { "wide horizontal", 10, 50, 12, 50, LineWide, { { 11, 49 }, { 11, 51 } }, {}, 9 },
        LineCase { "wide vertical", 50, 10, 50, 12, LineWide, { { 49, 11 }, { 51, 11 } }, {}, 9 },
        LineCase { "wide against the clip's edge", 1, 10, 1, 12, LineWide, { { 1, 10 }, { 2, 10 } }, { { 0, 10 } }, 6 },
        LineCase { "past the right edge", 570, 100, 600, 100, 0, { { 576, 100 } }, {}, 7 }),
    [](const auto& info) {
        // Test names may hold letters, digits and underscores, so other characters are replaced.
        // The cast keeps a negative char away from isalnum, which does not allow one.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(MapRasterLineColours, AlternatingSwitchesColourEveryFourPixels)
{
    Canvas c;
    DrawTwoColourLine16(10, 10, 25, 10, c.target, 1, 1, 1, 1, 0, 0, LineAlternating, kMapClip);
    const uint16_t a = platform::PackColour(1, 1, 1), b = platform::PackColour(1, 0, 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(c.At(10 + i, 10), (i / 4) % 2 ? b : a) << i;
}

TEST(MapRasterLineColours, ClippedStepsStillAdvanceThePattern)
{
    Canvas whole, cut;
    DrawTwoColourLine16(10, 10, 25, 10, whole.target, 1, 1, 1, 0, 0, 0, LineDashed, kMapClip);
    // The step counter has to run on through clipped pixels: x = 14 is step 4 and dark, but a
    // pattern restarted at the clip would light it. The comparison starts at 14 because 13 is the
    // clip's left edge, which stays dark like column 0 in the cases above.
    DrawTwoColourLine16(10, 10, 25, 10, cut.target, 1, 1, 1, 0, 0, 0, LineDashed, Rect { 13, 0, 577, 324 });
    for (int x = 14; x < 26; ++x)
        EXPECT_EQ(whole.At(x, 10), cut.At(x, 10)) << x;
}

int CountChanged(const Canvas& c, uint16_t background)
{
    int n = 0;
    for (int y = 0; y < c.surface.Height(); ++y)
        for (int x = 0; x < c.surface.Width(); ++x)
            n += c.At(x, y) != background;
    return n;
}

struct TriangleCase {
    const char* name;
    Point p[3];
    int changed; // -1: only "some"
};

class MapRasterTriangle : public ::testing::TestWithParam<TriangleCase> { };

TEST_P(MapRasterTriangle, FillsWithoutDividingByZero)
{
    const TriangleCase& t = GetParam();
    Canvas c;
    const uint16_t grey = platform::PackColour(0.5f, 0.5f, 0.5f);
    c.surface.Fill(grey);
    FillTriangle16(t.p, 0.15f, 0.15f, 0.15f, c.target);
    const int n = CountChanged(c, grey);
    if (t.changed >= 0) {
        EXPECT_EQ(n, t.changed);
    } else {
        EXPECT_GT(n, 0);
    }
}

// A triangle without height is filled as one row from its smallest to its largest x, right end
// left out: 10 to 40 gives 30 pixels, and 20, 25, 5 gives 20. A single point has no width and
// gives 0. The fill is given no clip, so corners outside the picture have to be caught by its own
// limits.
INSTANTIATE_TEST_SUITE_P(Cases, MapRasterTriangle,
    ::testing::Values(TriangleCase { "flat_top", { { 10, 10 }, { 20, 10 }, { 15, 20 } }, -1 },
        TriangleCase { "flat_bottom", { { 15, 10 }, { 10, 20 }, { 20, 20 } }, -1 },
        TriangleCase { "zero_height", { { 10, 30 }, { 40, 30 }, { 25, 30 } }, 30 },
        TriangleCase { "zero_height_middle_outside", { { 20, 30 }, { 25, 30 }, { 5, 30 } }, 20 },
        TriangleCase { "single_point", { { 10, 10 }, { 10, 10 }, { 10, 10 } }, 0 },
        TriangleCase { "beyond_row_315", { { 10, 316 }, { 40, 320 }, { 25, 323 } }, 0 },
        TriangleCase { "reaching_row_316", { { 10, 300 }, { 10, 323 }, { 30, 323 } }, -1 },
        TriangleCase { "above_the_top", { { 10, -50 }, { 30, -50 }, { 20, -10 } }, 0 },
        TriangleCase { "wide_of_the_columns", { { -100, 10 }, { 900, 10 }, { 400, 20 } }, -1 }));

TEST(MapRasterTriangleRows, ReachingRow316IsCutThere)
{
    Canvas c;
    // Row 315 is the last one filled although the picture has 324 rows, so this triangle loses its
    // lower part.
    const Point p[3] = { { 10, 300 }, { 10, 323 }, { 40, 323 } };
    FillTriangle16(p, 0.2f, 0.2f, 0.2f, c.target);
    bool row315 = false;
    for (int x = 0; x < 577; ++x) {
        row315 |= c.At(x, 315) != 0;
        for (int y = 316; y < 324; ++y)
            EXPECT_EQ(c.At(x, y), 0) << x << "," << y;
    }
    EXPECT_TRUE(row315);
}

TEST(MapRasterTriangleRows, AddsAndClampsEachChannel)
{
    Canvas c;
    c.surface.Fill(static_cast<uint16_t>(30 << 11 | 2 << 5 | 10));
    const Point p[3] = { { 0, 0 }, { 20, 0 }, { 0, 20 } };
    // Amounts are cut to whole channel steps: 0.15 x 31 = 4.65 gives 4 and 0.15 x 63 = 9.45 gives
    // 9. Without the clamps 30 + 4 would overflow the five red bits and 2 - 9 would go below zero.
    FillTriangle16(p, 0.15f, -0.15f, 0.15f, c.target);
    // +4 red (clamped at 31), -9 green (clamped at 0), +4 blue.
    EXPECT_EQ(c.At(2, 2), static_cast<uint16_t>(31 << 11 | 0 << 5 | 14));
    EXPECT_EQ(c.At(20, 0), static_cast<uint16_t>(30 << 11 | 2 << 5 | 10)); // the right end is not filled
}

TEST(MapRasterTriangleRows, ColumnsStopBeforeColumn576)
{
    Canvas c;
    // Row 10 runs from 500 to 700 and must end at column 575, one short of the picture's last
    // column.
    const Point p[3] = { { 500, 10 }, { 700, 10 }, { 600, 11 } };
    FillTriangle16(p, 0.2f, 0.2f, 0.2f, c.target);
    EXPECT_NE(c.At(575, 10), 0);
    EXPECT_EQ(c.At(576, 10), 0);
}

TEST(MapRasterRects, OverlapCountsTouchingEdges)
{
    struct Case {
        Rect a, b;
        bool overlap;
    } cases[] = {
        { { 0, 0, 10, 10 }, { 5, 5, 15, 15 }, true },
        { { 0, 0, 10, 10 }, { 10, 10, 20, 20 }, true },
        { { 0, 0, 10, 10 }, { 11, 0, 20, 10 }, false },
        { { 0, 0, 10, 10 }, { 0, 11, 10, 20 }, false },
        { { 5, 5, 6, 6 }, { 0, 0, 10, 10 }, true },
    };
    // Sharing an edge coordinate counts as overlap, unlike in the half-open clips above: right 10
    // meets left 10 but not left 11. Both argument orders are tried, so a rectangle wholly inside
    // the other is found either way.
    for (const Case& t : cases) {
        EXPECT_EQ(RectsOverlap(t.a, t.b), t.overlap);
        EXPECT_EQ(RectsOverlap(t.b, t.a), t.overlap);
    }
}

} // namespace
