/*
 * Tests the table of turn plots that the divisions share: turnPlots, with turnPlotCount entries in
 * use, where a division marks its own entries by firstPlot and lastPlot, both -1 when it has none.
 * The tests order a turn and plot it, then start, cancel, detach from or save it, and compare the
 * table with the ranges. The entries sit side by side, so removing one shifts those behind it, and
 * the ranges of other divisions have to move along.
 */
#include "DivisionFixture.h"
#include "base/SavedSections.h"
#include "platform/Log.h"

#include <cstdio>
#include <unistd.h>

using namespace divisiontest;

namespace {

class TurnPlots : public DivisionFixture { };

// The expected points are one for each whole 10 degrees of arc, the start included, and one more
// beyond: 90 degrees gives 10 + 1 = 11, 95 also gives 11, and 5 gives 1 + 1 = 2. A turn to port
// covers 360 less the angle, so 270 to port is an arc of 90 with 11 points.
TEST_F(TurnPlots, MadeFromTheHeadsCircle)
{
    struct Case {
        const char* what;
        int strategy;
        float angle;
        int direction;
        int records;
        int points;
    } cases[] = {
        { "column, 90 to starboard", 0, 90.0f, 0, 1, 11 },
        { "column, 95 degrees", 0, 95.0f, 0, 1, 11 },
        { "column, 5 degrees", 0, 5.0f, 0, 1, 2 },
        { "column, 90 to port", 0, 270.0f, 1, 1, 11 },
        { "together: one plot per ship", 1, 90.0f, 0, 3, 11 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Load());
        DIVISION_C& d = Div();
        d.SetTurnStrategy(c.strategy);
        d.SetTurnDirection(c.direction);
        d.SetTurnAngle(c.angle);
        d.CreateTurnPlots();
        d.CreateTurnPlots(); // rebuilt each step, never piled up
        ASSERT_EQ(turnPlotCount, c.records);
        EXPECT_EQ(d.firstPlot[0], 0);
        EXPECT_EQ(d.lastPlot[0], c.records - 1);
        for (int r = 0; r < c.records; ++r) {
            const TurnPlot& plot = turnPlots[r];
            EXPECT_EQ(plot.pointCount, c.points);
            EXPECT_EQ(plot.ship, ShipOf(r + 1));
            Pose p = PoseOf(plot.ship);
            EXPECT_NEAR(plot.points[0].x, p.x, 0.01f);
            EXPECT_NEAR(plot.points[0].z, p.z, 0.01f);
            // The end heading is not wrapped: 90 + 270 stays 360 here, while the arc's last point
            // reports the same course as 0.
            EXPECT_FLOAT_EQ(plot.endHeading, 90.0f + c.angle);
        }
        if (c.strategy == 0 && (c.angle == 90.0f || c.angle == 270.0f)) {
            // The arc's end is where the head leaves the circle when the leg starts.
            const TurnPlotPoint& end = turnPlots[0].points[9];
            EXPECT_NEAR(end.heading, c.direction == 0 ? 180.0f : 0.0f, 0.01f);
            d.StartTurn();
            EXPECT_NEAR(end.x, d.legEndX[0], 0.05f);
            EXPECT_NEAR(end.z, d.legEndZ[0], 0.05f);
            // A running plot is marked by a negated point count, so 11 becomes -11. Code that
            // needs the number of points must take the magnitude.
            EXPECT_EQ(turnPlots[0].pointCount, -11) << "running";
            d.CreateTurnPlots();
            EXPECT_EQ(turnPlotCount, 1) << "a running leg is not replotted";
            ASSERT_TRUE(RunTurn(0.5f));
            EXPECT_EQ(turnPlotCount, 0) << "removed when the leg is over";
            EXPECT_EQ(d.firstPlot[0], -1);
        }
        EndBattle();
    }
}

TEST_F(TurnPlots, RemovingRenumbersEveryDivision)
{
    ASSERT_TRUE(Load());
    DIVISION_C& mine = Div();
    DIVISION_C& other = divisions[1][0];
    mine.SetTurnStrategy(1);
    mine.SetTurnAngle(90.0f);
    mine.CreateTurnPlots();
    other.SetTurnAngle(45.0f);
    other.CreateTurnPlots();
    ASSERT_EQ(turnPlotCount, 4);
    // Three ships turning together fill places 0 to 2, so the other division's single plot lands
    // on 3.
    ASSERT_EQ(other.firstPlot[0], 3);

    // A ship leaving the turn takes its own plot with it.
    Ship* leaving = ShipOf(2);
    ASSERT_EQ(DetachShipFromItsDivision(leaving, -99999.0f, 0, -99999.0f), 1);
    EXPECT_EQ(turnPlotCount, 3);
    // Place 1 was freed: this division shrinks from 0..2 to 0..1 and the other slides from 3 to 2.
    EXPECT_EQ(mine.firstPlot[0], 0);
    EXPECT_EQ(mine.lastPlot[0], 1);
    EXPECT_EQ(other.firstPlot[0], 2);
    EXPECT_EQ(other.lastPlot[0], 2);
    for (int r = 0; r < 2; ++r)
        EXPECT_NE(turnPlots[r].ship, leaving);

    mine.CancelPlot();
    EXPECT_EQ(turnPlotCount, 1);
    EXPECT_EQ(mine.firstPlot[0], -1);
    EXPECT_EQ(other.firstPlot[0], 0);
    EXPECT_EQ(other.lastPlot[0], 0);
    EXPECT_EQ(turnPlots[0].ship, w.ships[1][0]);
    EXPECT_EQ(turnPlots[1].pointCount, 0) << "the freed place is cleared";
}

TEST_F(TurnPlots, AnEmptiedRangeNeverCoversAnotherDivisionsPlots)
{
    ASSERT_TRUE(Load());
    // The third ship becomes a division of its own, so three divisions hold one plot each, placed
    // in the order they are created below: 0, 1 and 2.
    ASSERT_EQ(DetachShipFromItsDivision(w.ships[0][2], -99999.0f, 0, -99999.0f), 1);
    DIVISION_C& lone = divisions[0][1];
    DIVISION_C& other = divisions[1][0];
    Div().SetTurnAngle(90.0f);
    Div().CreateTurnPlots();
    other.SetTurnAngle(90.0f);
    other.CreateTurnPlots();
    lone.SetTurnAngle(45.0f);
    lone.CreateTurnPlots();
    ASSERT_EQ(turnPlotCount, 3);
    ASSERT_EQ(lone.firstPlot[0], 2);

    RemoveShipPlot(1); // the other division's only plot
    EXPECT_EQ(other.firstPlot[0], -1);
    EXPECT_EQ(other.lastPlot[0], -1);
    Div().CancelPlot();
    // This range is already empty, so nothing may be removed. The lone ship's plot has by now
    // moved from 2 through 1 to 0, where a stale range could take it.
    other.RemoveTurnPlots(0);
    ASSERT_EQ(turnPlotCount, 1) << "the lone ship's plot stays";
    EXPECT_EQ(turnPlots[0].ship, w.ships[0][2]);
    EXPECT_EQ(lone.firstPlot[0], 0);
    EXPECT_EQ(lone.lastPlot[0], 0);
}

TEST_F(TurnPlots, SavedSectionRoundTripAndBrokenSections)
{
    ASSERT_TRUE(Load());
    DIVISION_C& d = Div();
    d.SetTurnStrategy(1);
    d.SetTurnAngle(30.0f);
    d.CreateTurnPlots();
    d.StartTurn();
    ASSERT_EQ(turnPlotCount, 3);
    // Copied out because the table is emptied before the section is read back.
    TurnPlot saved[3];
    for (int r = 0; r < 3; ++r)
        saved[r] = turnPlots[r];

    FILE* file = tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(WriteTurnPlotSection(file));
    long size = ftell(file);
    // A 4-byte count, then for each record 12 bytes of header and 12 for each point: 4 + 3 * 72 =
    // 220.
    EXPECT_EQ(size, 4 + 3 * (12 + 12 * 5)) << "30 degrees: points at 0, 10, 20, 30 and 40";
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    rewind(file);
    ASSERT_EQ(fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    fclose(file);
    FreeTurnPlots();
    SectionReader in(bytes.data(), bytes.size());
    std::vector<SavedTurnPlot> plots;
    ASSERT_TRUE(ReadTurnPlotSection(in, plots)) << in.Fault();
    EXPECT_EQ(in.Left(), 0u);
    EXPECT_EQ(turnPlotCount, 0) << "reading alone leaves the table as it was";
    ApplyTurnPlotSection(plots);
    ASSERT_EQ(turnPlotCount, 3);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(turnPlots[r].pointCount, -5) << "still running";
        EXPECT_EQ(turnPlots[r].ship, saved[r].ship);
        EXPECT_FLOAT_EQ(turnPlots[r].endHeading, saved[r].endHeading);
        EXPECT_FLOAT_EQ(turnPlots[r].points[3].z, saved[r].points[3].z);
    }

    // The words are the record count, then for a record its point count, its ship, one more header
    // word and three words for each point. INT32_MIN is a case of its own because a negative point
    // count means running, and this one has no positive int32_t counterpart to turn it into.
    struct Case {
        const char* what;
        std::vector<int32_t> words;
    } cases[] = {
        { "more records than the table holds", { 281 } },
        { "a negative count", { -1 } },
        { "a record cut short", { 1, 2 } },
        { "points cut short", { 1, 2, 0, 0, 0 } },
        { "too many points", { 1, 39, 0, 0 } },
        { "no such ship", { 1, 1, 14, 0, 0, 0, 0 } },
        { "the smallest count", { 1, INT32_MIN, 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SectionReader broken(reinterpret_cast<const uint8_t*>(c.words.data()), c.words.size() * sizeof(int32_t));
        EXPECT_FALSE(ReadTurnPlotSection(broken, plots));
        EXPECT_STRNE(broken.Fault(), "");
        EXPECT_EQ(turnPlotCount, 3) << "the table is untouched";
    }
}

} // namespace
