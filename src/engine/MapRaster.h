#pragma once
// CPU drawing into 16-bit RGB565 pictures for the tactical map, the clock dial
// and the divisions' turn plots: circles, one- and two-colour lines, additive
// triangles and rectangle tests. Colours are fractions 0..1 per channel
// (trunc(r x 31), trunc(g x 63), trunc(b x 31)).

#include "platform/Types.h"

#include <cstdint>

// A locked picture: its pixels, the pitch in bytes, and its size; nothing is
// ever written outside width x height, whatever clip a caller passes.
struct LockedPixels {
    uint16_t* pixels = nullptr;
    int32_t pitch = 0;
    int32_t width = 0;
    int32_t height = 0;
};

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
    int cx, int cy, int radius, const LockedPixels& target, float r, float g, float b, const Rect& clip, int dashed);

// A line including both end points, drawn from the left end. Pixels land only strictly
// inside the clip (its left column and top row stay untouched).
void DrawTwoColourLine16(int x0, int y0, int x1, int y1, const LockedPixels& target, float rA, float gA, float bA,
    float rB, float gB, float bB, int flags, const Rect& clip);

// Adds (r, g, b) (each -1..1; negative darkens) to every pixel of the triangle, on rows 0
// to 315 and columns 0 to 575 of the map; each row from its left edge up to its right edge.
void FillTriangle16(const Point corners[3], float r, float g, float b, const LockedPixels& target);

// Edges inclusive.
bool RectsOverlap(const Rect& a, const Rect& b);

namespace platform {
class Surface;
}

// Fills the sine table once (sin of 0..450 whole degrees); later calls return at once.
void BuildSineTable();
const double* SineTable();
// Rotates (x, y) clockwise by the angle (degrees, any range) with the table, and scales.
void RotateByTable(float x, float y, float* outX, float* outY, float angle, float scale);
// Draws the square source sprite turned clockwise by the angle and scaled into the whole
// output; pixels that fall outside the sprite take its top-left pixel.
void RotScale(const uint16_t* source, int height, int width, platform::Surface& output, float angle, float scale);
