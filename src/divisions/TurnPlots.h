#pragma once
// Turn plots: the projected track of a ship through a plotted turn, points 10
// degrees apart on its turn circle. One table serves all divisions; each
// division keeps per leg the range of table indices that belong to the leg.

#include <cstdint>
#include <cstdio>
#include <vector>

class SectionReader;
class Ship;

constexpr int kMaxTurnPlots = 280;
// A full circle in steps of 10 degrees plus the point past its end.
constexpr int kMaxTurnPlotPoints = 38;

struct TurnPlotPoint {
    float x;
    float z;
    float heading;
};
static_assert(sizeof(TurnPlotPoint) == 12);

struct TurnPlot {
    int32_t pointCount; // negative while the plot's leg runs
    Ship* ship;
    float endHeading; // first point's heading + the leg's turn angle, not normalised
    TurnPlotPoint points[kMaxTurnPlotPoints];
};

extern TurnPlot turnPlots[kMaxTurnPlots];
extern int turnPlotCount;

// Removes one record and renumbers the ranges of every live division.
void RemoveShipPlot(int index);
// Negates the point count of every record in the range that is not yet running.
void MarkTurnPlotsRunning(int first, int last);
void FreeTurnPlots();

// A turn plot as a saved game holds it: its ship by index on the player's side.
struct SavedTurnPlot {
    int32_t pointCount;
    int32_t shipIndex;
    float endHeading;
    TurnPlotPoint points[kMaxTurnPlotPoints];
};

// The saved-game section: the count, then each plot's point count, ship index,
// end heading and points.
bool WriteTurnPlotSection(FILE* file);
// Reads and checks the section; the table is not touched.
bool ReadTurnPlotSection(SectionReader& in, std::vector<SavedTurnPlot>& plots);
// Puts the plots in the table, on the ships of the player's side, which must stand in every slot.
void ApplyTurnPlotSection(const std::vector<SavedTurnPlot>& plots);
