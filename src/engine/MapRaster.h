#pragma once
// CPU drawing into 16-bit surfaces for the tactical map, the clock dial and
// the turn plots: a sine table by whole degrees, rotated and scaled sprites,
// circles, one- and two-colour lines, additive triangles and rectangle tests.
// Colours are fractions 0..1 per channel (trunc(r x 31), trunc(g x 63), trunc(b x 31)).

#include "platform/Surface.h"
#include "platform/Types.h"

#include <cstdint>

namespace engine {

// A surface the caller has locked: its first pixel, its pitch in bytes and its
// size. The shape routines never write outside width x height, whatever clip a
// caller passes.
struct LockedSurface {
    uint16_t* pixels = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
};

constexpr int kSineTableSize = 451;

// Fills the table of sin(0..450 degrees) once; later calls return at once.
void BuildSineTable();
// The table (built on first use); the cosine of a in 0..360 is entry a + 90.
const double* SineTable();

// Brings an angle into 0..360 the table's way: a negative whole turn maps to 360.
double NormaliseTableAngle(double angle);

// x' = x cos + y sin, y' = -x sin + y cos, scaled, by whole degrees from the table.
void RotateByTable(double x, double y, double* outX, double* outY, double angle, double scale);

// Draws the width x height source rotated clockwise by angle and scaled into
// the whole of output; pixels falling outside the source take its top-left
// pixel. The output point (width/2, height/2) shows the source's centre.
void RotScale(const uint16_t* source, int height, int width, platform::Surface* output, float angle, float scale);

// Line styles of DrawTwoColourLine16.
enum LineFlags {
    LineSolid = 0,
    LineDashed = 1, // 4 pixels of colour A, 4 left out
    LineAlternating = 2, // 4 pixels of colour A, 4 of colour B
    LineWide = 8, // three pixels wide
};

// Midpoint circle outline. Points are plotted where left <= x < right and top <= y < bottom
// of the clip. Dashed (1) leaves out every other run of 4 steps in each octant.
void DrawCircle16(
    int cx, int cy, int radius, const LockedSurface& target, float r, float g, float b, const Rect& clip, int dashed);

// A line including both end points, drawn from the left end. Pixels land only strictly
// inside the clip (its left column and top row stay untouched).
void DrawTwoColourLine16(int x0, int y0, int x1, int y1, const LockedSurface& target, float rA, float gA, float bA,
    float rB, float gB, float bB, int flags, const Rect& clip);

// Adds (r, g, b) (each -1..1; negative darkens) to every pixel of the triangle, on rows 0
// to 315 and columns 0 to 575 of the map; each row from its left edge up to its right edge.
void FillTriangle16(const Point corners[3], float r, float g, float b, const LockedSurface& target);

// Edges inclusive.
bool RectsOverlap(const Rect& a, const Rect& b);

} // namespace engine
