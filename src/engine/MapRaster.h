#pragma once
// CPU drawing into 16-bit surfaces for the tactical map, the clock dial and
// the turn plots: a sine table by whole degrees and rotated, scaled sprites.

#include "platform/Surface.h"

#include <cstdint>

namespace engine {

// A surface the caller has locked: its first pixel and its pitch in bytes.
struct LockedSurface {
    uint16_t* pixels = nullptr;
    int pitch = 0;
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

} // namespace engine
