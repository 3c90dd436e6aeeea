/*
 * Draws ships' tracks on the map as dashed lines, taking the turns from the shared plot table.
 * DrawTurnPlots goes through a division's members and follows their started legs, while
 * DrawShipTurnPlots draws the records whose point count is still positive. Both spend a length
 * budget of minutes times speed in a TrackWalk, which passes its lines to DrawDashedPlotLine and
 * uses what is left on a straight run. Dash phase and accumulated length last for the whole walk,
 * so the pattern does not restart at a bend.
 */
#include "divisions/TurnPlotDrawing.h"

#include "divisions/Division.h"
#include "divisions/TurnPlots.h"
#include "ships/BattleContext.h"

#include <cmath>

const PlotColours kDivisionTrackColours { { 0.2f, 0.4f, 1.0f }, { 0.1f, 0.1f, 0.6f } };
const PlotColours kEditedPlotColours { { 0.3f, 0.9f, 0.3f }, { 0.1f, 0.4f, 0.1f } };

namespace {

constexpr Rect kPlotClip { 0, 0, 577, 324 };
constexpr int kSimultaneousTurn = 1;

float Distance(const PlotPoint& a, const PlotPoint& b)
{
    return std::hypot(b.x - a.x, b.z - a.z);
}

// The walk along one ship's track with its length budget.
struct TrackWalk {
    const PlotCanvas& canvas;
    const PlotColours& colours;
    float speed;
    float budget;
    // Where the track has got to; DrawDashedPlotLine moves it to the end of the line just drawn.
    PlotPoint at;
    float drawn = 0.0f;
    int phase = 1;
    float accumulated = 0.0f;

    // A dashed line on to p; true when the budget is used up.
    bool To(const PlotPoint& p)
    {
        // The distance has to be taken first, because the drawing call moves at on to p. The line
        // is drawn whole before the budget is tested, so the last one may run past it.
        drawn += Distance(at, p);
        DrawDashedPlotLine(at, p, phase, accumulated, speed, colours, canvas);
        return drawn > budget;
    }
    // Straight on along the heading for what is left of the budget.
    void Straight(float heading)
    {
        const float rest = budget - drawn;
        if (rest <= 0.0f)
            return;
        // Heading 0 runs along +z and 90 along +x, hence the sine for x and the cosine for z.
        const float r = heading * kPi / 180.0f;
        To(PlotPoint { at.x + std::sin(r) * rest, at.z + std::cos(r) * rest });
    }
};

// Returns 0 for a ship that is not to be drawn: null, with side or index out of range, not visible
// to the player, or turned down by the map's filter. A canvas with no isShown callback shows no
// ships.
int ShownLevel(const PlotCanvas& canvas, const Ship* ship)
{
    const BattleContext& w = Battle();
    if (!ship || ship->side < 0 || ship->side >= kSides || ship->index < 0 || ship->index >= kShipsPerSide)
        return 0;
    const int level = w.visibleToPlayer[ship->side][ship->index];
    if (level <= 0 || !canvas.isShown || !canvas.isShown(ship->side, ship->index, true))
        return 0;
    return level;
}

void DrawPlotRecord(const TurnPlot& plot, const Ship& ship, const PlotColours& colours, const PlotCanvas& canvas,
    int minutes, float endHeading)
{
    // Negative counts, which mark a running leg, also end here; DrawMemberPlot handles those.
    if (plot.pointCount < 1)
        return;
    const Vec3 p = ship.GetPosition();
    TrackWalk walk { canvas, colours, ship.speed, minutes * ship.speed * 60.0f, PlotPoint { p.x, p.z } };
    const int count = std::min(plot.pointCount, kMaxTurnPlotPoints);
    // Point 0 is the start of the turn and the last point lies past its end, so both are left out.
    // A 90 degree turn has 11 points: 1 to 9 are walked, point 9 being the one at 90 degrees.
    for (int i = 1; i <= count - 2; ++i) {
        if (walk.To(PlotPoint { plot.points[i].x, plot.points[i].z }))
            return;
    }
    walk.Straight(endHeading);
}

} // namespace

void DrawPlotSegment(
    const PlotPoint& from, const PlotPoint& to, int phase, const PlotColours& colours, const PlotCanvas& canvas)
{
    const float m = canvas.metresPerPixel;
    // Pixel 288, 162 shows the view centre, and rows grow downwards while z grows upwards. At 100
    // metres per pixel, a point 1000 m east and 500 m north of the centre lands on 298, 157.
    const int x0 = static_cast<int>((from.x - canvas.centreX) / m) + 288;
    const int y0 = static_cast<int>(-(from.z - canvas.centreZ) / m) + 162;
    const int x1 = static_cast<int>((to.x - canvas.centreX) / m) + 288;
    const int y1 = static_cast<int>(-(to.z - canvas.centreZ) / m) + 162;
    const float* a = phase == 1 ? colours.first : colours.second;
    const float* b = phase == 1 ? colours.second : colours.first;
    engine::DrawTwoColourLine16(
        x0, y0, x1, y1, canvas.target, a[0], a[1], a[2], b[0], b[1], b[2], engine::LineWide, kPlotClip);
}

void DrawDashedPlotLine(PlotPoint& a, const PlotPoint& b, int& phase, float& accumulated, float speed,
    const PlotColours& colours, const PlotCanvas& canvas)
{
    const float length = static_cast<int>(speed) > 0 ? speed * 300.0f : 20.0f;
    const int whole = std::max(static_cast<int>(length), 1);
    float d = Distance(a, b);
    // What is left of the dash that the previous line broke off. At 10 m/s a dash is 3000 m; with
    // 4000 m accumulated, 1000 m of the current dash is used and 2000 m remain. The result is at
    // least 1, so the divisions by d below are reached only with d above zero.
    float left = length - static_cast<float>(static_cast<int>(std::lround(accumulated)) % whole);
    // The line ends inside the current dash, so the phase stays and the next line goes on in the
    // same colour order.
    if (left > d) {
        DrawPlotSegment(a, b, phase, colours, canvas);
        accumulated += d;
        a = b;
        return;
    }
    // With the 2000 m above and a line of 6000 m, the loop draws 2000 m and 3000 m, flipping the
    // phase after each. The last 1000 m are drawn below in the new phase and count towards the
    // next line's first dash.
    do {
        const PlotPoint k { a.x + (b.x - a.x) * left / d, a.z + (b.z - a.z) * left / d };
        DrawPlotSegment(a, k, phase, colours, canvas);
        a = k;
        accumulated += left;
        phase = phase == 1 ? 0 : 1;
        d = Distance(a, b);
        left = length;
    } while (length <= d);
    DrawPlotSegment(a, b, phase, colours, canvas);
    accumulated += d;
    a = b;
}

// Legs count from 1 here, the arrays from 0. Gives -1 for a leg beyond the current one and 0 for
// bad arguments or a leg not started. A simultaneous turn has only leg 1, which reports 2 once
// started.
int DIVISION_C::GetPlotLegStatus(int slot, int leg) const
{
    if (leg < 1 || leg > kTurnLegs || slot < 0 || slot >= kDivisionSlots)
        return 0;
    if (turnStrategy == kSimultaneousTurn) {
        if (leg != 1 || !legStarted[0])
            return 0;
        return 2;
    }
    if (leg - 1 > currentLeg)
        return -1;
    if (!legStarted[leg - 1])
        return 0;
    return slots[slot].legStatus[leg - 1];
}

// The leg is not checked here, so callers need a positive GetPlotLegStatus for it first. Outside a
// simultaneous turn all members share the first record of the leg's range.
int DIVISION_C::PlotRecordForMember(int slot, int leg) const
{
    const int first = firstPlot[leg - 1];
    if (first < 0 || first >= turnPlotCount)
        return -1;
    if (turnStrategy != kSimultaneousTurn)
        return first;
    // Each member has its own record in the leg's range, in no particular order.
    const Ship* ship = Battle().GetShip(side, slots[slot].shipIndex);
    const int last = std::min(lastPlot[leg - 1], turnPlotCount - 1);
    for (int i = first; i <= last; ++i) {
        if (turnPlots[i].ship == ship)
            return i;
    }
    return -1;
}

void DIVISION_C::DrawMemberPlot(int slot, float speed, const PlotColours& colours, const PlotCanvas& canvas,
    int minutes, bool otherSide, bool straight) const
{
    const Ship* ship = Battle().GetShip(side, slots[slot].shipIndex);
    if (!ship)
        return;
    const Vec3 p = ship->GetPosition();
    TrackWalk walk { canvas, colours, speed, minutes * speed * 60.0f, PlotPoint { p.x, p.z } };
    const TurnPlot* followed = nullptr;
    if (!otherSide) {
        for (int leg = 1; leg <= 3 && leg <= kTurnLegs; ++leg) {
            const int status = GetPlotLegStatus(slot, leg);
            if (status <= 0 || firstPlot[leg - 1] < 0)
                break;
            if (status > 2)
                return;
            const int record = PlotRecordForMember(slot, leg);
            if (record < 0)
                break;
            const TurnPlot& plot = turnPlots[record];
            // A running leg's records hold negative counts.
            const int count = std::min(std::abs(plot.pointCount), kMaxTurnPlotPoints);
            if (count < 1)
                break;
            int start = 0;
            if (status == 1) {
                if (walk.To(PlotPoint { plot.points[0].x, plot.points[0].z }))
                    return;
            } else {
                // The member is already in the turn, so the walk joins the arc at the point whose
                // heading is nearest its own. Heading 43 against points at 30, 40 and 50 picks 40;
                // on a tie the earlier point wins.
                float best = 1e30f;
                for (int i = 0; i < count; ++i) {
                    const float diff = std::fabs(plot.points[i].heading - ship->GetHeading());
                    if (diff < best) {
                        best = diff;
                        start = i;
                    }
                }
                if (walk.To(PlotPoint { plot.points[start].x, plot.points[start].z }))
                    return;
            }
            for (int i = start + 1; i <= count - 2; ++i) {
                if (walk.To(PlotPoint { plot.points[i].x, plot.points[i].z }))
                    return;
            }
            followed = &plot;
        }
        // Only the last leg followed sets the final course, since each leg starts where the walk
        // left the one before.
        if (followed) {
            walk.Straight(followed->endHeading);
            return;
        }
    }
    if (straight)
        walk.Straight(ship->GetHeading());
}

void DIVISION_C::DrawTurnPlots(const PlotCanvas& canvas, int minutes, bool project) const
{
    const BattleContext& w = Battle();
    // Members fill the slots from 1; slot 0 holds no ship to draw.
    for (int slot = 1; slot <= shipCount && slot < kDivisionSlots; ++slot) {
        const Ship* ship = w.GetShip(side, slots[slot].shipIndex);
        if (!ShownLevel(canvas, ship))
            continue;
        // The player's own ships follow their plots, with project adding a straight run for those
        // that have none. Ships of the other side get only the straight run, and only when project
        // is set.
        if (side == w.playerSide)
            DrawMemberPlot(slot, currentSpeed, kDivisionTrackColours, canvas, minutes, false, project);
        else if (project)
            DrawMemberPlot(slot, currentSpeed, kDivisionTrackColours, canvas, minutes, true, true);
    }
}

void DrawShipTurnPlots(const PlotCanvas& canvas, int minutes)
{
    const BattleContext& w = Battle();
    for (int i = 0; i < turnPlotCount && i < kMaxTurnPlots; ++i) {
        const TurnPlot& plot = turnPlots[i];
        if (!plot.ship || plot.ship->side != w.playerSide || !ShownLevel(canvas, plot.ship))
            continue;
        DrawPlotRecord(plot, *plot.ship, kEditedPlotColours, canvas, minutes, plot.endHeading);
    }
}
