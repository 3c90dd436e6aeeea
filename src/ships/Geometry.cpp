#include "ships/Geometry.h"

#include "base/Units.h"

#include <cmath>

Vec3 HeadingVector(float headingDegrees)
{
    float r = headingDegrees * kRadiansPerDegree;
    return Vec3 { std::sin(r), 0.0f, std::cos(r) };
}

float ArcCos(float c)
{
    if (c > 1.0f)
        c = 1.0f;
    if (c < -1.0f)
        c = -1.0f;
    return std::acos(c);
}

float AngleFromHeading(float heading, float dx, float dz)
{
    float length = std::sqrt(dx * dx + dz * dz);
    // Two points at the same place have no direction; without this the
    // normalisation divides by zero and every later comparison sees NaN.
    if (!(length > 0.0f))
        return 0.0f;
    dx /= length;
    dz /= length;
    Vec3 h = HeadingVector(heading);
    float t = ArcCos(dx * h.x + dz * h.z) / kRadiansPerDegree;
    Vec3 plus = HeadingVector(heading + t);
    Vec3 minus = HeadingVector(heading - t);
    // Which of the two turns lands on the direction. Comparing x alone cannot
    // tell them apart on headings near 90 and 270, where both turns share x.
    float e1 = (plus.x - dx) * (plus.x - dx) + (plus.z - dz) * (plus.z - dz);
    float e2 = (minus.x - dx) * (minus.x - dx) + (minus.z - dz) * (minus.z - dz);
    return e1 > e2 ? 360.0f - t : t;
}

float GetRelativeBearing(float fromX, float fromZ, float heading, float toX, float toZ)
{
    float dx = fromX - toX;
    float dz = fromZ - toZ;
    if (!(dx * dx + dz * dz > 0.0f))
        return 0.0f;
    // The direction is taken from the point back to the ship, hence the half turn.
    float angle = AngleFromHeading(heading, dx, dz) + 180.0f;
    if (angle >= 360.0f)
        angle -= 360.0f;
    return angle;
}

float AngleDifference(int mode, float a, float b)
{
    if (mode == 0) {
        float d = b - a;
        if (d < 0.0f)
            d += 360.0f;
        return d;
    }
    if (mode == 1) {
        float d = a - b;
        if (d < 0.0f)
            d += 360.0f;
        return -d;
    }
    return 0.0f;
}

bool SegmentCrossesAxis(float ua, float va, float ub, float vb, float limit)
{
    if (!((ua < 0.0f && ub > 0.0f) || (ua > 0.0f && ub < 0.0f)))
        return false;
    float u1 = ua, v1 = va, u2 = ub, v2 = vb;
    if (ub < ua) {
        u1 = ub;
        v1 = vb;
        u2 = ua;
        v2 = va;
    }
    float v = v1 + (v2 - v1) / (u2 - u1) * std::fabs(u1);
    return v > 0.0f && v <= limit;
}
