/*
 * Paints turn plots and projected tracks on a canvas in memory and judges them by the pixels that
 * light up. The dash tests call the line routine directly with a chosen scale and speed, following
 * the colours along one pixel row. The member tests go through a division of the fixture battle,
 * with a running turn leg built by hand, and count lit pixels to tell whether a track was drawn.
 */
#include "divisions/TurnPlotDrawing.h"

#include "MapFixture.h"
#include "divisions/Division.h"
#include "divisions/TurnPlots.h"

#include <vector>

namespace {

using maptest::MapFixture;

// Metres per second in one knot, 1852 / 3600.
constexpr float kKnot = 0.514444f;

// A canvas of 577 by 324 pixels whose centre (288, 162) shows the given world point. X grows to
// the right and z upwards, so world (0, 0) with centre (5560, -1240) at 20 m to the pixel falls on
// 288 - 278 = 10 and 162 - 62 = 100.
struct PlotPicture {
    PlotPicture(float centreX, float centreZ, float metresPerPixel)
        : surface(577, 324)
    {
        // The canvas writes through this raw pointer, so the surface stays locked until the
        // destructor.
        canvas.target = engine::LockedSurface { surface.Lock(), surface.Pitch(), 577, 324 };
        canvas.centreX = centreX;
        canvas.centreZ = centreZ;
        canvas.metresPerPixel = metresPerPixel;
        canvas.isShown = [](int, int, bool) { return true; };
    }
    ~PlotPicture() { surface.Unlock(); }
    int Lit() const
    {
        int n = 0;
        for (int y = 0; y < 324; ++y)
            for (int x = 0; x < 577; ++x)
                n += surface.GetPixel(x, y) != 0;
        return n;
    }
    // The colours met along a row, one entry per change.
    std::vector<uint16_t> Runs(int y) const
    {
        // Black pixels are skipped, so a gap between two stretches of one colour does not start a
        // new entry.
        std::vector<uint16_t> runs;
        for (int x = 0; x < 577; ++x) {
            const uint16_t c = surface.GetPixel(x, y);
            if (c && (runs.empty() || runs.back() != c))
                runs.push_back(c);
        }
        return runs;
    }
    platform::Surface surface;
    PlotCanvas canvas;
};

const uint16_t kFirst = platform::PackColour(0.2f, 0.4f, 1.0f);
const uint16_t kSecond = platform::PackColour(0.1f, 0.1f, 0.6f);

TEST(TurnPlotDashes, FifteenKnotsForFifteenMinutesIsThreeDashesOfFiveMinutes)
{
    // A point at pixel (10, 100) with 20 m to the pixel.
    PlotPicture p((288 - 10) * 20.0f, -(162 - 100) * 20.0f, 20.0f);
    // 15 knots are about 7.72 m/s, or 2315 m in five minutes and 6945 m in fifteen. At 20 m to the
    // pixel a dash is about 116 pixels long, so pixels 60, 185 and 300 fall in the first, second
    // and third dash.
    const float v = 15 * kKnot;
    const float budget = 15 * v * 60.0f;
    EXPECT_NEAR(budget, 6945.0f, 1.0f);
    PlotPoint a { 0.0f, 0.0f };
    int phase = 1;
    float accumulated = 0.0f;
    // About 6.9 km of track: two whole dashes of 2315 m and most of a third.
    DrawDashedPlotLine(a, PlotPoint { 6900.0f, 0.0f }, phase, accumulated, v, kDivisionTrackColours, p.canvas);
    EXPECT_EQ(p.Runs(100), (std::vector<uint16_t> { kFirst, kSecond, kFirst }));
    EXPECT_EQ(p.surface.GetPixel(60, 100), kFirst);
    EXPECT_EQ(p.surface.GetPixel(185, 100), kSecond);
    EXPECT_EQ(p.surface.GetPixel(300, 100), kFirst);
    EXPECT_EQ(p.surface.GetPixel(185, 101), kSecond); // three pixels wide
    EXPECT_NEAR(accumulated, 6900.0f, 0.5f);
    EXPECT_FLOAT_EQ(a.x, 6900.0f);
}

// Five minutes at 0.5 m/s would make dashes of 150 m, but here they are 20 m long. The 90 m line
// therefore has four whole dashes and half of a fifth.
TEST(TurnPlotDashes, SlowShipsGetTwentyMetreDashes)
{
    PlotPicture p((288 - 10) * 1.0f, -(162 - 100) * 1.0f, 1.0f);
    PlotPoint a { 0.0f, 0.0f };
    int phase = 1;
    float accumulated = 0.0f;
    DrawDashedPlotLine(a, PlotPoint { 90.0f, 0.0f }, phase, accumulated, 0.5f, kEditedPlotColours, p.canvas);
    EXPECT_EQ(p.Runs(100).size(), 5u);
    EXPECT_EQ(p.surface.GetPixel(20, 100), platform::PackColour(0.3f, 0.9f, 0.3f));
    EXPECT_EQ(p.surface.GetPixel(40, 100), platform::PackColour(0.1f, 0.4f, 0.1f));
}

// The first line stops at 30, halfway through the second dash, and the next goes on from there
// because phase and accumulated are passed along. Starting afresh at 30 would give four runs
// instead of three.
TEST(TurnPlotDashes, TheDashCarriesOnAcrossLines)
{
    PlotPicture p((288 - 10) * 1.0f, -(162 - 100) * 1.0f, 1.0f);
    PlotPoint a { 0.0f, 0.0f };
    int phase = 1;
    float accumulated = 0.0f;
    DrawDashedPlotLine(a, PlotPoint { 30.0f, 0.0f }, phase, accumulated, 0.5f, kEditedPlotColours, p.canvas);
    DrawDashedPlotLine(a, PlotPoint { 55.0f, 0.0f }, phase, accumulated, 0.5f, kEditedPlotColours, p.canvas);
    EXPECT_EQ(p.Runs(100).size(), 3u); // 0-20, 20-40, 40-55
    EXPECT_FLOAT_EQ(accumulated, 55.0f);
}

class TurnPlotMembers : public MapFixture {
protected:
    DIVISION_C& Own() { return divisions[0][w.ships[0][0]->division]; }
    int OwnSlot()
    {
        // Slots are numbered from 1 to shipCount, and -1 means that ship 0 is in none of them.
        DIVISION_C& d = Own();
        for (int s = 1; s <= d.shipCount; ++s)
            if (d.slots[s].shipIndex == 0)
                return s;
        return -1;
    }
    // One column leg running: the head's plot a quarter circle from the ship's bow.
    void RunColumnLeg(int status)
    {
        DIVISION_C& d = Own();
        const Vec3 at = w.ships[0][0]->GetPosition();
        FreeTurnPlots();
        TurnPlot& plot = turnPlots[0];
        plot.ship = w.ships[0][0];
        plot.pointCount = -10; // running
        plot.endHeading = 180.0f;
        // Ten points from 2000 m beside the ship, with the heading going from 90 to 90 + 9 x 10 =
        // 180, which matches endHeading.
        for (int i = 0; i < 10; ++i)
            plot.points[i] = TurnPlotPoint { at.x + 2000.0f + i * 100.0f, at.z - i * 100.0f, 90.0f + i * 10.0f };
        turnPlotCount = 1;
        d.turnStrategy = 0;
        d.currentLeg = 0;
        d.legStarted[0] = 1;
        d.firstPlot[0] = 0;
        d.lastPlot[0] = 0;
        d.slots[OwnSlot()].legStatus[0] = status;
    }
};

// Both draws share one canvas, so the finished ship has to come first: the picture must still be
// black when status 3 is checked, before status 1 lights it.
TEST_F(TurnPlotMembers, AShipThatFinishedItsTurnShowsNoTrack)
{
    const Vec3 at = w.ships[0][0]->GetPosition();
    PlotPicture p(at.x, at.z, 50.0f);
    RunColumnLeg(3);
    Own().DrawMemberPlot(OwnSlot(), 10.0f, kDivisionTrackColours, p.canvas, 15, false, true);
    EXPECT_EQ(p.Lit(), 0);
    RunColumnLeg(1);
    Own().DrawMemberPlot(OwnSlot(), 10.0f, kDivisionTrackColours, p.canvas, 15, false, true);
    EXPECT_GT(p.Lit(), 0);
    FreeTurnPlots();
}

// At speed 0 the ship covers no distance in the 15 minutes, yet the line to the first point of the
// turn is still drawn in full.
TEST_F(TurnPlotMembers, AStoppedShipDrawsOnlyTheFirstLineOfItsPlot)
{
    const Vec3 at = w.ships[0][0]->GetPosition();
    PlotPicture p(at.x, at.z, 50.0f);
    RunColumnLeg(1);
    Own().DrawMemberPlot(OwnSlot(), 0.0f, kDivisionTrackColours, p.canvas, 15, false, true);
    // 2000 m to the turning point at 50 m to the pixel: a line about 40 pixels long, 3 wide.
    EXPECT_NEAR(p.Lit(), 41 * 3, 6);
    FreeTurnPlots();
}

TEST_F(TurnPlotMembers, EnemyShipsAreProjectedOnlyOnRequestAndStraight)
{
    DIVISION_C* enemy = nullptr;
    for (DIVISION_C& d : divisions[1])
        if (d.shipCount > 0 && !enemy)
            enemy = &d;
    ASSERT_NE(enemy, nullptr);
    const Ship* ship = w.GetShip(1, enemy->slots[1].shipIndex);
    // The ship is made visible to the player first, so the empty picture below comes from the
    // missing request and not from an unsighted enemy.
    w.visibleToPlayer[1][ship->index] = 3;
    const Vec3 at = ship->GetPosition();
    PlotPicture p(at.x, at.z, 50.0f);
    enemy->DrawTurnPlots(p.canvas, 15, false);
    EXPECT_EQ(p.Lit(), 0);
    enemy->DrawTurnPlots(p.canvas, 15, true);
    EXPECT_GT(p.Lit(), 0);
    // Straight along the heading from the ship's own point.
    const float h = ship->GetHeading() * kPi / 180.0f;
    // A point 1000 m ahead is 20 pixels from the centre. Heading 90 would give (308, 162).
    const int px = 288 + static_cast<int>(std::sin(h) * 1000.0f / 50.0f);
    const int py = 162 - static_cast<int>(std::cos(h) * 1000.0f / 50.0f);
    // Looks at a square of 5 by 5 pixels, because the truncation to whole pixels can put the
    // expected point slightly beside the line.
    int near = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            near += p.surface.GetPixel(px + dx, py + dy) != 0;
    EXPECT_GT(near, 0);
}

} // namespace
