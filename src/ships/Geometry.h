#pragma once
// Plane geometry on headings and bearings, degrees 0 to below 360 clockwise
// seen from above, heading 0 along +z and 90 along +x. A direction of zero
// length (two points at the same place) counts as dead ahead, bearing 0.

#include "platform/Types.h"

// (sin h, 0, cos h).
Vec3 HeadingVector(float headingDegrees);

// Clockwise angle from `heading` to the direction (dx, dz); 0 for a
// zero-length direction.
float AngleFromHeading(float heading, float dx, float dz);

// Bearing 0..360 of the point `to` from a ship at `from` on `heading`,
// clockwise from its bow.
float GetRelativeBearing(float fromX, float fromZ, float heading, float toX, float toZ);

// mode 0: b - a, plus 360 once when negative; mode 1: -(a - b, plus 360 once
// when negative); any other mode 0.
float AngleDifference(int mode, float a, float b);

// True when ua and ub have strictly opposite signs and the segment crosses
// u = 0 at a v with 0 < v <= limit.
bool SegmentCrossesAxis(float ua, float va, float ub, float vb, float limit);

float ArcCos(float c); // radians; the argument is held within -1..1
