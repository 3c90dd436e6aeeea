/*
 * Turns vectors about an axis, multiplies and inverts column-major matrices, and derives an
 * orthonormal basis from a direction and an up vector. The three axes that OrientationAxes yields
 * are in the form FromAxes takes as its columns. Degenerate input gets a defined answer: a
 * singular matrix inverts to the identity, and a zero or parallel direction falls back to fixed
 * axes.
 */
#include "platform/rm/RmMath.h"

namespace rm {

// Keeps the part of v along the axis and turns the part across it. The axis may have any non-zero
// length.
Vec3 VectorRotate(const Vec3& v, const Vec3& axis, float angleRadians)
{
    Vec3 k = Normalize(axis);
    float c = std::cos(angleRadians);
    float s = std::sin(angleRadians);
    Vec3 kxv = Cross(k, v);
    float kdv = Dot(k, v);
    return v * c + kxv * s + k * (kdv * (1.0f - c));
}

Matrix Matrix::FromAxes(const Vec3& right, const Vec3& up, const Vec3& dir, const Vec3& position)
{
    Matrix r;
    r.m[0] = right.x, r.m[1] = right.y, r.m[2] = right.z, r.m[3] = 0;
    r.m[4] = up.x, r.m[5] = up.y, r.m[6] = up.z, r.m[7] = 0;
    r.m[8] = dir.x, r.m[9] = dir.y, r.m[10] = dir.z, r.m[11] = 0;
    r.m[12] = position.x, r.m[13] = position.y, r.m[14] = position.z, r.m[15] = 1;
    return r;
}

Matrix operator*(const Matrix& a, const Matrix& b)
{
    // Frames are affine: both bottom rows (0, 0, 0, 1) make the product cheap.
    if (a.m[3] == 0.0f && a.m[7] == 0.0f && a.m[11] == 0.0f && a.m[15] == 1.0f && b.m[3] == 0.0f && b.m[7] == 0.0f
        && b.m[11] == 0.0f && b.m[15] == 1.0f) {
        Matrix r;
        for (int col = 0; col < 4; ++col) {
            const float* bc = b.m + col * 4;
            for (int row = 0; row < 3; ++row)
                r.m[col * 4 + row] = a.m[row] * bc[0] + a.m[4 + row] * bc[1] + a.m[8 + row] * bc[2]
                    + (col == 3 ? a.m[12 + row] : 0.0f);
        }
        r.m[3] = r.m[7] = r.m[11] = 0.0f;
        r.m[15] = 1.0f;
        return r;
    }
    // Projective factors, such as the point-light matrix of a shadow, have a different bottom row
    // and need the full sum.
    Matrix r;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.At(row, k) * b.At(k, col);
            r.At(row, col) = sum;
        }
    }
    return r;
}

Matrix Matrix::Inverse() const
{
    // Affine inverse: invert the upper 3x3 by cofactors, then the translation.
    const float a = At(0, 0), b = At(0, 1), c = At(0, 2);
    const float d = At(1, 0), e = At(1, 1), f = At(1, 2);
    const float g = At(2, 0), h = At(2, 1), i = At(2, 2);
    float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    Matrix r;
    if (det == 0.0f)
        return r;
    float inv = 1.0f / det;
    r.At(0, 0) = (e * i - f * h) * inv;
    r.At(0, 1) = (c * h - b * i) * inv;
    r.At(0, 2) = (b * f - c * e) * inv;
    r.At(1, 0) = (f * g - d * i) * inv;
    r.At(1, 1) = (a * i - c * g) * inv;
    r.At(1, 2) = (c * d - a * f) * inv;
    r.At(2, 0) = (d * h - e * g) * inv;
    r.At(2, 1) = (b * g - a * h) * inv;
    r.At(2, 2) = (a * e - b * d) * inv;
    // Undoes the turned translation: a scale of 2 with translation 6 inverts to 0.5 and -3.
    Vec3 t = Translation();
    for (int row = 0; row < 3; ++row)
        r.At(row, 3) = -(r.At(row, 0) * t.x + r.At(row, 1) * t.y + r.At(row, 2) * t.z);
    return r;
}

// dirOut is written before up is read, so the two must not be the same variable.
void OrientationAxes(const Vec3& dir, const Vec3& up, Vec3& right, Vec3& upOut, Vec3& dirOut)
{
    dirOut = Normalize(dir);
    if (Length(dirOut) == 0.0f)
        dirOut = { 0.0f, 0.0f, 1.0f };
    // Left-handed: right = up x dir, so (0,1,0) x (0,0,1) = (1,0,0).
    right = Cross(up, dirOut);
    // Here up is zero or parallel to the direction. Looking straight up, (0, 1, 0), picks (0, 0,
    // -1) and gives right = (1, 0, 0).
    if (Length(right) < 1e-6f) {
        Vec3 other = std::fabs(dirOut.y) < 0.9f ? Vec3 { 0.0f, 1.0f, 0.0f } : Vec3 { 0.0f, 0.0f, -1.0f };
        right = Cross(other, dirOut);
    }
    right = Normalize(right);
    upOut = Cross(dirOut, right);
}

} // namespace rm
