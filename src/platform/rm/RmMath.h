#pragma once
// Vector and matrix helpers of the 3D layer. The world is left-handed: x east,
// y up, z north; a heading of 0 looks along +z and 90 along +x. Matrices map
// column vectors (p' = M p) and are stored column-major, as GL reads them.

#include "platform/Types.h"

#include <cmath>

namespace rm {

inline Vec3 MakeVec(float x, float y, float z)
{
    return Vec3 { x, y, z };
}
inline Vec3 operator+(const Vec3& a, const Vec3& b)
{
    return { a.x + b.x, a.y + b.y, a.z + b.z };
}
inline Vec3 operator-(const Vec3& a, const Vec3& b)
{
    return { a.x - b.x, a.y - b.y, a.z - b.z };
}
inline Vec3 operator*(const Vec3& a, float s)
{
    return { a.x * s, a.y * s, a.z * s };
}
inline float Dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}
inline float Length(const Vec3& a)
{
    return std::sqrt(Dot(a, a));
}
// Unit vector; a zero vector stays zero.
inline Vec3 Normalize(const Vec3& a)
{
    float len = Length(a);
    return len > 0.0f ? a * (1.0f / len) : a;
}
// Turns v by angle radians about axis. Positive angles follow the world's
// handedness: (0, 0, 1) about (0, 1, 0) by +90 degrees gives (1, 0, 0).
Vec3 VectorRotate(const Vec3& v, const Vec3& axis, float angleRadians);

struct Vec4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

struct Matrix {
    float m[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    float& At(int row, int col) { return m[col * 4 + row]; }
    float At(int row, int col) const { return m[col * 4 + row]; }

    static Matrix Identity() { return Matrix {}; }
    // Rotation whose columns are the frame's x (right), y (up) and z (direction) axes, then a translation.
    static Matrix FromAxes(const Vec3& right, const Vec3& up, const Vec3& dir, const Vec3& position);
    Vec3 TransformPoint(const Vec3& p) const
    {
        return { m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14] };
    }
    Vec3 TransformDirection(const Vec3& d) const
    {
        return { m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
            m[2] * d.x + m[6] * d.y + m[10] * d.z };
    }
    Vec3 Translation() const { return { m[12], m[13], m[14] }; }
    Vec3 AxisX() const { return { m[0], m[1], m[2] }; }
    Vec3 AxisY() const { return { m[4], m[5], m[6] }; }
    Vec3 AxisZ() const { return { m[8], m[9], m[10] }; }
    // Inverse of a matrix made of rotation, uniform-free scale allowed, and translation (general 4x4 inverse).
    Matrix Inverse() const;
};

Matrix operator*(const Matrix& a, const Matrix& b);

// Orthonormal axes from a direction and an up vector; up is made perpendicular to the direction.
// A degenerate pair keeps a usable basis instead of producing NaNs.
void OrientationAxes(const Vec3& dir, const Vec3& up, Vec3& right, Vec3& upOut, Vec3& dirOut);

} // namespace rm
