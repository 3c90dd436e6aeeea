#pragma once
// Drawing the divisions' tracks and the plots being edited on the tactical map:
// dashed lines whose dashes are five minutes of steaming each, alternating the
// order of two colours.

#include "engine/MapRaster.h"

// Where the map draws: its locked picture, its view, and which ships' overlays it shows.
struct PlotCanvas {
    engine::LockedSurface target;
    float centreX = 0.0f;
    float centreZ = 0.0f;
    float metresPerPixel = 1.0f;
    bool (*isShown)(int side, int index, bool includeWeakContacts) = nullptr;
};

struct PlotColours {
    float first[3];
    float second[3];
};

extern const PlotColours kDivisionTrackColours;
extern const PlotColours kEditedPlotColours;

// A world point on the way of a dashed track.
struct PlotPoint {
    float x;
    float z;
};

// One line of the track in the colour order of the phase (1: first colour), three pixels wide.
void DrawPlotSegment(
    const PlotPoint& from, const PlotPoint& to, int phase, const PlotColours& colours, const PlotCanvas& canvas);
// Draws from a to b in dashes of five minutes at the speed (20 m below 1 m/s); a is left at
// b, the phase and the accumulated length carry on to the next line.
void DrawDashedPlotLine(PlotPoint& a, const PlotPoint& b, int& phase, float& accumulated, float speed,
    const PlotColours& colours, const PlotCanvas& canvas);
// Every plot record of a shown ship of the player's side, minutes long.
void DrawShipTurnPlots(const PlotCanvas& canvas, int minutes);
