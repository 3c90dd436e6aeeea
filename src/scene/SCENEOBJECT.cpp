/*
 * Turns angles in degrees into directions and box corners for placed objects, and unhooks an
 * object from its scene when it is destroyed.
 */
#include "scene/SCENEOBJECT.h"

#include "base/Units.h"
#include "platform/rm/RmMath.h"
#include "scene/SCENE.h"
#include "scene/SceneServices.h"

#include <cmath>

namespace {
// Tests for exact values only, so a skipped turn leaves the vectors free of rounding; 720 is still
// turned.
bool Turns(float angle)
{
    return angle != 0.0f && angle != 360.0f;
}
} // namespace

// The order matters: roll, then pitch, then yaw. Roll leaves dir alone because it turns about dir
// itself.
void PoseDirections(float yaw, float pitch, float roll, Vec3& dir, Vec3& up)
{
    up = { 0.0f, 1.0f, 0.0f };
    dir = { 0.0f, 0.0f, 1.0f };
    if (Turns(roll))
        up = rm::VectorRotate(up, { 0.0f, 0.0f, 1.0f }, roll * kRadiansPerDegree);
    if (Turns(pitch)) {
        dir = rm::VectorRotate(dir, { -1.0f, 0.0f, 0.0f }, pitch * kRadiansPerDegree);
        up = rm::VectorRotate(up, { -1.0f, 0.0f, 0.0f }, pitch * kRadiansPerDegree);
    }
    if (Turns(yaw)) {
        dir = rm::VectorRotate(dir, { 0.0f, 1.0f, 0.0f }, yaw * kRadiansPerDegree);
        up = rm::VectorRotate(up, { 0.0f, 1.0f, 0.0f }, yaw * kRadiansPerDegree);
    }
}

// For least (-1, 0, -2) and greatest (1, 3, 2), corner 0 is (-1, 0, 2), corner 2 is (1, 0, -2) and
// corner 4 is (-1, 3, 2).
void SetBoxCorners(Vec3 corners[8], const Vec3& least, const Vec3& greatest)
{
    for (int level = 0; level < 2; ++level) {
        float y = level == 0 ? least.y : greatest.y;
        Vec3* c = corners + level * 4;
        c[0] = { least.x, y, greatest.z };
        c[1] = { greatest.x, y, greatest.z };
        c[2] = { greatest.x, y, least.z };
        c[3] = { least.x, y, least.z };
    }
}

SCENEOBJECT::~SCENEOBJECT()
{
    if (filedIn)
        filedIn->Forget(this);
    ForgetTimeOfDayObject(this);
}

// Only yaw is applied, so a pitched object gets the corners of its level box.
void SCENEOBJECT::GetCorners(Vec3 out[5]) const
{
    for (int i = 0; i < 4; ++i) {
        Vec3 turned
            = Turns(yaw) ? rm::VectorRotate(corners[i], { 0.0f, 1.0f, 0.0f }, yaw * kRadiansPerDegree) : corners[i];
        out[i] = { turned.x + position.x, turned.y + position.y, turned.z + position.z };
    }
    // Only y means anything here: a top at 3 on an object at height 10 gives 13.
    out[4] = { 0.0f, corners[4].y + position.y, 0.0f };
}

float SCENEOBJECT::DistanceToCamera(const Vec3& camera) const
{
    float dx = camera.x - position.x, dy = camera.y - position.y, dz = camera.z - position.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
