// The division navigation panel: hot spots, the steering and speed commands,
// the speed dial, the compass click, EXECUTE PLOT under the realism setting,
// the smoke and lights selections, and the plot box's scale.

#include "PanelFixture.h"
#include "divisions/Division.h"
#include "panels/DivisionNavigationPanel.h"
#include "panels/PopupRequests.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace panels;

constexpr float kKnot = 0.5144445f;

class NavigationPanel : public paneltest::PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        LoadDivisionPanels();
    }
    DIVISION_C& D() { return *DivisionOf(Own(0)); }
    DivisionNavigationPanel& Nav() { return TheDivisionNavigationPanel(); }
    void Press(int command) { Nav().HandleMouse(command, 0, Own(0)); }
};

TEST_F(NavigationPanel, HotSpotsAtTheirEdgesLaterOnesWinning)
{
    const struct {
        int x, y, command;
    } cases[] = {
        { 248, 380, 206 }, // EXECUTE (219..248) and CANCEL (248..277): CANCEL was added later
        { 247, 380, 19 },
        { 277, 406, 206 },
        { 278, 406, 0 },
        { 200, 376, 208 },
        { 201, 386, 207 },
        { 375, 457, 210 },
        { 376, 472, 209 },
        { 129, 406, 18 },
        { 128, 406, 20 },
        { 3, 369, 322 },
        { 8, 449, 320 },
        { 216, 474, 321 },
        { 278, 423, 389 },
        { 379, 465, 209 }, // the dial (278..379) lies under INCREASE SPEED, added later
        { 375, 440, 389 },
        { 422, 428, 204 },
        { 443, 431, 374 },
        { 422, 473, 323 },
        { 100, 440, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandAt(kItemDivisionNavigation, c.x, c.y), c.command) << c.x << "," << c.y;
}

TEST_F(NavigationPanel, SpeedButtonsStepByAKnotWithinTheirBounds)
{
    D().SetOrderedSpeed(39.5f * kKnot);
    Press(209);
    EXPECT_NEAR(D().GetOrderedSpeed() / kKnot, 40.5f, 1e-3f);
    Press(209);
    EXPECT_NEAR(D().GetOrderedSpeed() / kKnot, 40.5f, 1e-3f);
    D().SetOrderedSpeed(2.5f * kKnot);
    Press(210);
    EXPECT_NEAR(D().GetOrderedSpeed() / kKnot, 1.5f, 1e-3f);
    Press(210);
    EXPECT_NEAR(D().GetOrderedSpeed() / kKnot, 1.5f, 1e-3f);
    EXPECT_GT(host->clickLatch, 0.0f);
}

TEST_F(NavigationPanel, SpeedDialTakesClicksOnTheGaugeLine)
{
    const struct {
        int x, y;
        bool taken;
        float knots;
    } cases[] = {
        { 325, 442, true, 20.17f }, { 325, 447, false, 0.0f }, // a few pixels below the line
        { 379, 427, true, 40.0f }, // beyond the 40-knot point
        { 280, 454, true, 1.0f }, // held to 1 knot
    };
    for (const auto& c : cases) {
        float knots = -1.0f;
        EXPECT_EQ(SpeedDialKnots(c.x, c.y, knots), c.taken) << c.x << "," << c.y;
        if (c.taken) {
            EXPECT_NEAR(knots, c.knots, 0.01f) << c.x << "," << c.y;
        }
        D().SetOrderedSpeed(10.0f);
        host->cursor = Point { c.x, c.y };
        Press(389);
        EXPECT_NEAR(D().GetOrderedSpeed(), c.taken ? c.knots * kKnot : 10.0f, 0.01f) << c.x << "," << c.y;
    }
}

TEST_F(NavigationPanel, CompassClickSetsTheTurnAngle)
{
    const struct {
        int x, y;
        float angle;
    } cases[] = { { 109, 380, 330.0f }, { 175, 442, 90.0f } };
    for (const auto& c : cases) {
        D().CancelPlot();
        host->clickLatch = 0.0f;
        Nav().HandlePlotClick(c.x, c.y, Own(0));
        EXPECT_EQ(D().turnAngle[D().GetCurrentLeg()], c.angle) << c.x << "," << c.y;
        EXPECT_GT(host->clickLatch, 0.0f);
    }
    // Outside the compass box, with the latch set, or with the panels hidden: nothing.
    for (int variant = 0; variant < 3; ++variant) {
        D().CancelPlot();
        host->clickLatch = variant == 1 ? 0.5f : 0.0f;
        host->panelsHidden = variant == 2;
        Nav().HandlePlotClick(variant == 0 ? 217 : 109, 380, Own(0));
        EXPECT_EQ(D().turnAngle[D().GetCurrentLeg()], 0.0f) << variant;
    }
}

TEST_F(NavigationPanel, ExecutePlotWaitsForASightingUnderLimitedCourseChanges)
{
    w.limitedCourseChanges = 1;
    w.bEnemyShipSighted[w.playerSide] = 0;
    D().SetTurnAngle(90.0f);
    ASSERT_NE(static_cast<int>(D().GetOrderedHeading()), static_cast<int>(D().GetLeadShipHeading()));
    Press(19);
    EXPECT_FALSE(D().IsTurnLocked());
    w.bEnemyShipSighted[w.playerSide] = 1;
    Press(19);
    EXPECT_TRUE(D().IsTurnLocked());
    w.limitedCourseChanges = 0;
}

TEST_F(NavigationPanel, ExecutePlotNeedsAHeadingChange)
{
    D().CancelPlot();
    Press(19);
    EXPECT_FALSE(D().IsTurnLocked());
    D().SetTurnAngle(45.0f);
    Press(19);
    EXPECT_TRUE(D().IsTurnLocked());
    // A locked leg refuses the angle.
    const float heading = D().GetOrderedHeading();
    Press(207);
    EXPECT_EQ(D().GetOrderedHeading(), heading);
}

TEST_F(NavigationPanel, SteeringCommandsReachTheDivision)
{
    Press(20);
    EXPECT_EQ(D().GetTurnDirection(), 1);
    Press(18);
    EXPECT_EQ(D().GetTurnDirection(), 0);
    Press(322);
    EXPECT_TRUE(D().IsHardTurn());
    Press(323);
    EXPECT_TRUE(D().IsEvasiveSteering());
    ASSERT_EQ(D().GetFormation(), 1); // column
    Press(321);
    EXPECT_EQ(D().GetTurnStrategy(), 1);
    Press(320);
    EXPECT_EQ(D().GetTurnStrategy(), 0);
    // In convoy formation the strategy buttons do nothing.
    D().formation = 2;
    Press(321);
    EXPECT_EQ(D().GetTurnStrategy(), 0);
    D().formation = 1;
    D().SetTurnAngle(30.0f);
    Press(207);
    EXPECT_EQ(D().turnAngle[D().GetCurrentLeg()], 31.0f);
    Press(208);
    Press(208);
    EXPECT_EQ(D().turnAngle[D().GetCurrentLeg()], 29.0f);
    Press(206);
    EXPECT_EQ(D().turnAngle[D().GetCurrentLeg()], 0.0f);
}

TEST_F(NavigationPanel, SelectionsExcludeEachOtherAndWriteTheShips)
{
    host->helpContext = 33;
    Press(204);
    EXPECT_EQ(Nav().smokeSelection, 1);
    EXPECT_EQ(host->savedHelpContext, 33);
    EXPECT_EQ(host->helpContext, 0);
    Press(374);
    EXPECT_EQ(Nav().lightsSelection, 0);

    ShipPopupRequest request;
    Point anchor;
    ASSERT_TRUE(FillNavigationSelection(Own(0), request, anchor));
    EXPECT_EQ(anchor.x, 320);
    EXPECT_EQ(anchor.y, 470);
    EXPECT_EQ(request.count, 3);
    EXPECT_TRUE(request.closeButton && request.allButton && request.noneButton);
    request.ticked[1] = true;
    ApplyNavigationSelection(request);
    EXPECT_EQ(Own(1)->makingSmoke, 1);
    EXPECT_EQ(Own(0)->makingSmoke, 0);
    EXPECT_EQ(Nav().smokeSelection, 1);
    request.open = false; // "Close"
    ApplyNavigationSelection(request);
    EXPECT_EQ(Nav().smokeSelection, 0);
    EXPECT_EQ(host->helpContext, 33);

    Press(374);
    EXPECT_EQ(Nav().lightsSelection, 1);
    Press(204);
    EXPECT_EQ(Nav().smokeSelection, 0);
    ASSERT_TRUE(FillNavigationSelection(Own(0), request, anchor));
    request.ticked[2] = true;
    request.open = false;
    ApplyNavigationSelection(request);
    EXPECT_EQ(Own(2)->lightsIndicator, 1);
    EXPECT_EQ(Nav().lightsSelection, 0);
}

TEST_F(NavigationPanel, PlotBoxScalesToTheKnownShipsAndGuardsAZeroScale)
{
    platform::Surface screen(640, 480);
    Ship* v = Own(0);
    for (int i = 0; i < w.shipCount[w.playerSide]; ++i) {
        w.visibleToPlayer[w.playerSide][i] = 4;
        v->contactLevel[w.playerSide][i] = 2;
    }
    for (int i = 0; i < w.shipCount[w.enemySide]; ++i) {
        w.visibleToPlayer[w.enemySide][i] = 0;
        v->contactLevel[w.enemySide][i] = 0;
    }
    // Only the division known: the box spans the column and draws the three ships.
    EXPECT_EQ(Nav().DrawPlot(screen, v), 3);
    // Every known ship on the viewer's spot: no scale, no icon, no division by zero.
    const Vec3 at = v->GetPosition();
    for (int i = 1; i < 3; ++i)
        Own(i)->SetPosition(at);
    EXPECT_EQ(Nav().DrawPlot(screen, v), 0);
}

} // namespace

namespace {

std::vector<int> Points(const bool (&marks)[36])
{
    std::vector<int> points;
    for (int i = 0; i < 36; ++i)
        if (marks[i])
            points.push_back(i);
    return points;
}

std::vector<int> Range(int from, int to)
{
    std::vector<int> points;
    for (int i = from; i <= to; ++i)
        points.push_back(i);
    return points;
}

TEST(Compass, ArcsSignsAndLine)
{
    using panels::ComputeCompassMarks;
    // 90 degrees clockwise from north: green on points 0 to 9, the ordered sign on 9; the east
    // sign gives way to the ordered heading and the north sign to the lead heading.
    auto m = ComputeCompassMarks(0.0f, 90.0f, 0, 0.0f);
    EXPECT_EQ(Points(m.green), Range(0, 9));
    EXPECT_TRUE(Points(m.red).empty());
    EXPECT_EQ(m.orderedPoint, 9);
    EXPECT_TRUE(m.currentSign);
    EXPECT_EQ(m.cardinalPoint[0], -1);
    EXPECT_EQ(m.cardinalPoint[1], -1);
    EXPECT_EQ(m.cardinalPoint[2], 18);
    EXPECT_EQ(m.cardinalPoint[3], 27);
    // 350 degrees counter-clockwise: red on every point.
    m = ComputeCompassMarks(0.0f, 10.0f, 1, 0.0f);
    EXPECT_EQ(Points(m.red), Range(0, 35));
    // Counter-clockwise to the heading of the clockwise turn above: the other arc.
    m = ComputeCompassMarks(0.0f, 90.0f, 1, 0.0f);
    std::vector<int> other = Range(9, 35);
    other.insert(other.begin(), 0);
    EXPECT_EQ(Points(m.red), other);
    // Nothing plotted: no arc, no current sign, the ordered sign on point 0.
    m = ComputeCompassMarks(123.4f, 127.9f, 0, 0.0f);
    EXPECT_TRUE(Points(m.green).empty());
    EXPECT_FALSE(m.currentSign);
    EXPECT_EQ(m.orderedPoint, 0);
    // The formation's line and its reverse, relative to the lead heading truncated to tens.
    m = ComputeCompassMarks(7.0f, 7.0f, 0, 45.0f);
    EXPECT_EQ(Points(m.inLine), (std::vector<int> { 4, 22 }));
    m = ComputeCompassMarks(250.0f, 250.0f, 0, 300.0f);
    EXPECT_EQ(Points(m.inLine), (std::vector<int> { 5, 23 }));
}

class NavigationText : public paneltest::PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        LoadDivisionPanels();
    }
    std::vector<std::string> Rows()
    {
        platform::Surface screen(640, 480);
        TheDivisionNavigationPanel().DrawText(screen, Own(0));
        std::vector<std::string> texts;
        for (int r = 16; r < 40; ++r)
            if (host->HelpTable(kHelpNavigation)[r].style != 2)
                texts.push_back(host->HelpTable(kHelpNavigation)[r].text);
        return texts;
    }
};

TEST_F(NavigationText, HelpRowsFollowTheDivisionAndThePlot)
{
    DIVISION_C& d = *DivisionOf(Own(0));
    d.CancelPlot();
    std::vector<std::string> rows = Rows();
    const std::vector<std::string> idle
        = { "SIMULTANEOUS TURN", "COLUMN TURN/REFORM COLUMN TURN", "DIVISION MAXIMUM SPEED", "DIVISION ORDERED SPEED",
              "DIVISION CURRENT SPEED", "CANCEL PLOT  ", "EXECUTE PLOT", "LEAD SHIP ORDERED HEADING" };
    EXPECT_EQ(rows, idle);
    d.SetTurnAngle(90.0f);
    d.StartTurn();
    rows = Rows();
    EXPECT_NE(std::find(rows.begin(), rows.end(), "PLOT LOCKED-IN"), rows.end());
    EXPECT_EQ(std::find(rows.begin(), rows.end(), "EXECUTE PLOT"), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "LEAD SHIP CURRENT HEADING"), rows.end());
    // A division of one ship has no strategy buttons to explain.
    const int count = d.shipCount;
    d.shipCount = 1;
    rows = Rows();
    EXPECT_EQ(std::find(rows.begin(), rows.end(), "SIMULTANEOUS TURN"), rows.end());
    EXPECT_EQ(std::find(rows.begin(), rows.end(), "COLUMN TURN/REFORM COLUMN TURN"), rows.end());
    d.shipCount = count;
}

} // namespace
