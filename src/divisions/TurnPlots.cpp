/*
 * Keeps the shared table of turn plots in step with the index ranges that divisions hold into it.
 * CreateTurnPlots appends records and stores their range; removing a record closes the gap, so
 * later indices shift and the ranges of live divisions are lowered to match. A point count turns
 * negative once its leg runs, and saving keeps that sign. Loading fills a separate list first, and
 * ApplyTurnPlotSection then replaces the table from it.
 */
#include "divisions/TurnPlots.h"

#include "base/SaneReals.h"
#include "base/SavedSections.h"
#include "divisions/DivisionInternal.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace divisionstep;

TurnPlot turnPlots[kMaxTurnPlots];
int turnPlotCount = 0;

namespace {

// Decides what happens to a range that ends at the removed record: LastAtOrAbove shortens it,
// AboveOnly leaves its end alone for a caller that resets the range itself.
enum class Renumber { AboveOnly, LastAtOrAbove };

// Closes the gap at index and lowers the ranges of every live division that lie above it.
void RemoveRecord(int index, Renumber rule)
{
    if (index < 0 || index >= turnPlotCount)
        return;
    for (int i = index; i + 1 < turnPlotCount; ++i)
        turnPlots[i] = turnPlots[i + 1];
    turnPlotCount -= 1;
    memset(static_cast<void*>(&turnPlots[turnPlotCount]), 0, sizeof(TurnPlot));
    for (auto& side : divisions) {
        for (DIVISION_C& d : side) {
            if (d.shipCount <= 0)
                continue;
            for (int k = 0; k <= d.currentLeg && k < kTurnLegs; ++k) {
                // Removing record 5 turns a range 6 to 8 into 5 to 7. Under LastAtOrAbove a range
                // 3 to 5 becomes 3 to 4, and a range 5 to 5 becomes 5 to 4, which is empty and is
                // cleared below.
                if (d.firstPlot[k] > index)
                    d.firstPlot[k] -= 1;
                if (d.lastPlot[k] > index || (rule == Renumber::LastAtOrAbove && d.lastPlot[k] == index))
                    d.lastPlot[k] -= 1;
                // A range left with no record must not come to cover another division's plots.
                if (d.firstPlot[k] >= 0 && d.lastPlot[k] < d.firstPlot[k]) {
                    d.firstPlot[k] = -1;
                    d.lastPlot[k] = -1;
                }
            }
        }
    }
}

} // namespace

void RemoveShipPlot(int index)
{
    RemoveRecord(index, Renumber::LastAtOrAbove);
}

// Looks only in the range of the first leg. It returns straight after the removal, because the
// table and the range being walked have both shifted by then.
void DIVISION_C::RemoveShipTurnPlot(int slot)
{
    if (predictionMode || aiControlled || slot < 1 || slot > shipCount || firstPlot[0] < 0 || lastPlot[0] < 0)
        return;
    const Ship* ship = SlotShip(*this, slot);
    for (int i = firstPlot[0]; ship && i <= lastPlot[0] && i < turnPlotCount; ++i) {
        if (turnPlots[i].ship == ship) {
            RemoveShipPlot(i);
            return;
        }
    }
}

void MarkTurnPlotsRunning(int first, int last)
{
    if (predictionMode || first < 0 || last < 0)
        return;
    // Counts already negative are left alone, so marking a range twice does not turn it back.
    for (int i = first; i <= last && i < turnPlotCount; ++i) {
        if (turnPlots[i].pointCount > 0)
            turnPlots[i].pointCount = -turnPlots[i].pointCount;
    }
}

// The ranges held by divisions are not reset here.
void FreeTurnPlots()
{
    memset(static_cast<void*>(turnPlots), 0, sizeof turnPlots);
    turnPlotCount = 0;
}

void DIVISION_C::RemoveTurnPlots(int leg)
{
    if (predictionMode || aiControlled || leg < 0 || leg >= kTurnLegs)
        return;
    if (firstPlot[leg] != -1 && lastPlot[leg] != -1) {
        // Start and number are copied before the loop because RemoveRecord can lower this leg's
        // lastPlot on the way. For a range 3 to 5, record 3 is removed three times, the later ones
        // sliding down into its place.
        int first = firstPlot[leg];
        int times = lastPlot[leg] - firstPlot[leg] + 1;
        for (int n = 0; n < times; ++n)
            RemoveRecord(first, Renumber::AboveOnly);
    }
    firstPlot[leg] = -1;
    lastPlot[leg] = -1;
}

// Fills the record just past the used part of the table; the caller raises turnPlotCount and
// stores the range. The track starts from the position and heading kept in the slot, not from the
// ship itself, so the slot must be up to date.
void DIVISION_C::CreatePlot(int slot, float stepDegrees)
{
    if (turnPlotCount >= kMaxTurnPlots || slot < 1 || slot > shipCount)
        return;
    int leg = currentLeg;
    turnRadius[leg] = ComputeTurnRadius();
    float r = turnRadius[leg];
    const DivisionSlot& s = slots[slot];
    float h = s.heading / kDegreesPerRadian;
    bool clockwise = turnDirection[leg] == 0;
    // The turn's centre lies one radius to the right of the heading for a clockwise turn and to
    // the left otherwise. At heading 0 a clockwise centre is at x + r with z unchanged.
    float sign = clockwise ? 1.0f : -1.0f;
    float cx = s.x + sign * r * cosf(h);
    float cz = s.z - sign * r * sinf(h);
    float rx = s.x - cx, rz = s.z - cz;
    // The angle is measured clockwise, so a turn the other way covers the rest of the circle: 270
    // degrees taken anticlockwise is an arc of 90. In steps of 10 that gives n = 9 and 11 points,
    // the start, nine steps and one past the end.
    float arc = clockwise ? turnAngle[leg] : 360.0f - turnAngle[leg];
    int n = static_cast<int>(arc / stepDegrees);
    if (n < 0)
        n = 0;
    // A full circle in steps of 10 gives 36 + 2 = 38 points, just filling the array; finer steps
    // are cut off here.
    if (n + 2 > kMaxTurnPlotPoints)
        n = kMaxTurnPlotPoints - 2;
    TurnPlot& plot = turnPlots[turnPlotCount];
    plot.pointCount = n + 2;
    for (int j = 0; j < n + 2; ++j) {
        float b = static_cast<float>(j) * stepDegrees / kDegreesPerRadian;
        // A positive b rotates anticlockwise on the map, so clockwise turns negate it. The heading
        // below subtracts b and so rises by one step per point.
        if (clockwise)
            b = -b;
        plot.points[j].x = cx + rx * cosf(b) - rz * sinf(b);
        plot.points[j].z = cz + rx * sinf(b) + rz * cosf(b);
        plot.points[j].heading = Normalise(s.heading - b * kDegreesPerRadian);
    }
    plot.ship = SlotShip(*this, slot);
    plot.endHeading = plot.points[0].heading + turnAngle[leg];
}

// Does nothing for a leg without a turn angle or one already started, so the plots of a running
// leg are not rebuilt.
void DIVISION_C::CreateTurnPlots()
{
    if (predictionMode || aiControlled || shipCount <= 0)
        return;
    int leg = currentLeg;
    if (turnAngle[leg] == 0.0f || legStarted[leg])
        return;
    // Old plots go first, which frees their room before the table is checked for space. If there
    // is still too little, the leg is left with no range.
    if (firstPlot[leg] != -1)
        RemoveTurnPlots(leg);
    // Here the plot of slot 1 stands for the whole division, so first and last are the same index.
    if (turnStrategy == 0) {
        if (turnPlotCount >= kMaxTurnPlots)
            return;
        CreatePlot(1, 10.0f);
        firstPlot[leg] = lastPlot[leg] = turnPlotCount;
        turnPlotCount += 1;
        return;
    }
    // Either all members fit or none is plotted, which keeps the leg's range complete and
    // unbroken.
    if (turnPlotCount + shipCount > kMaxTurnPlots)
        return;
    firstPlot[leg] = turnPlotCount;
    for (int i = 1; i <= shipCount; ++i) {
        CreatePlot(i, 10.0f);
        turnPlotCount += 1;
    }
    lastPlot[leg] = turnPlotCount - 1;
}

// Station offsets are measured from slot 0, which is read but not updated here. A slot without a
// ship keeps its old values.
void DIVISION_C::RefreshShipSlots()
{
    for (int i = 1; i <= shipCount; ++i) {
        const Ship* ship = SlotShip(*this, i);
        if (!ship)
            continue;
        DivisionSlot& s = slots[i];
        ShipPosition(*ship, s.x, s.z, s.heading);
        s.stationOffsetX = s.x - slots[0].x;
        s.stationOffsetZ = s.z - slots[0].z;
        currentSpeed = ship->speed;
    }
}

bool WriteTurnPlotSection(FILE* file)
{
    if (!file || !PutInt32(file, turnPlotCount))
        return false;
    for (int i = 0; i < turnPlotCount; ++i) {
        const TurnPlot& plot = turnPlots[i];
        int32_t shipIndex = plot.ship ? plot.ship->index : 0;
        if (!PutInt32(file, plot.pointCount) || !PutInt32(file, shipIndex)
            || !PutBytes(file, &plot.endHeading, sizeof plot.endHeading))
            return false;
        // The count is written with its sign, but the points that follow number its absolute
        // value.
        int points = abs(plot.pointCount);
        if (points > 0 && !PutBytes(file, plot.points, sizeof(TurnPlotPoint) * static_cast<size_t>(points)))
            return false;
    }
    return true;
}

bool ReadTurnPlotSection(SectionReader& in, std::vector<SavedTurnPlot>& plots)
{
    int32_t count = 0;
    if (!in.TakeInt(count) || count < 0 || count > kMaxTurnPlots)
        return in.Refuse("the turn-plot count is out of range");
    plots.assign(static_cast<size_t>(count), SavedTurnPlot {});
    for (SavedTurnPlot& plot : plots) {
        if (!in.TakeInt(plot.pointCount) || !in.TakeInt(plot.shipIndex)
            || !in.Take(&plot.endHeading, sizeof plot.endHeading))
            return in.Refuse("the turn plots are cut short");
        // This has to come before the points are read: it keeps the loop below within the 38
        // entries of the array.
        if (plot.pointCount < -kMaxTurnPlotPoints || plot.pointCount > kMaxTurnPlotPoints || plot.shipIndex < 0
            || plot.shipIndex >= kShipsPerSide)
            return in.Refuse("a turn plot is out of range");
        if (!IsSaneReal(plot.endHeading, kMaxSaneDegrees))
            return in.Refuse("a turn plot's heading is not a sane number");
        for (int k = 0; k < abs(plot.pointCount); ++k) {
            TurnPlotPoint& p = plot.points[k];
            if (!in.Take(&p, sizeof p))
                return in.Refuse("the turn plots are cut short");
            if (!IsSaneReal(p.x, kMaxSaneMetres) || !IsSaneReal(p.z, kMaxSaneMetres)
                || !IsSaneReal(p.heading, kMaxSaneDegrees))
                return in.Refuse("a turn plot's point is not a sane number");
        }
    }
    return true;
}

void ApplyTurnPlotSection(const std::vector<SavedTurnPlot>& plots)
{
    FreeTurnPlots();
    const BattleContext& w = Battle();
    for (size_t i = 0; i < plots.size() && i < static_cast<size_t>(kMaxTurnPlots); ++i) {
        const SavedTurnPlot& saved = plots[i];
        // Records go back in saved order from index 0, so a plot keeps the index it was saved
        // under. The copy below relies on point counts already checked by ReadTurnPlotSection.
        TurnPlot& plot = turnPlots[turnPlotCount++];
        plot.pointCount = saved.pointCount;
        plot.ship = w.GetShip(w.playerSide, saved.shipIndex);
        plot.endHeading = saved.endHeading;
        memcpy(plot.points, saved.points, sizeof(TurnPlotPoint) * static_cast<size_t>(abs(saved.pointCount)));
    }
}
