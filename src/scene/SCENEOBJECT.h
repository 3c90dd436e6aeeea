#pragma once
// The root class of every 3D object: its frame, placement and bounding box,
// and the kind that decides where the scene files it.

#include "platform/Types.h"
#include "platform/rm/Frame.h"

#include <cstdint>

class SCENE;

class SCENEOBJECT {
public:
    enum Kind : int32_t { kPlain = 0, kSky = 1, kOcean = 2, kDecal = 3 };

    SCENEOBJECT() = default;
    SCENEOBJECT(const SCENEOBJECT&) = delete;
    SCENEOBJECT& operator=(const SCENEOBJECT&) = delete;
    // An object destroyed while still filed in a scene is struck off its lists.
    virtual ~SCENEOBJECT();

    // Four lower corners turned by yaw and moved to position; corners[4].y is the top's height.
    void GetCorners(Vec3 corners[5]) const;
    float DistanceToCamera(const Vec3& cameraPosition) const;

    uint8_t inScene = 0;
    uint8_t visible = 0;
    rm::Frame* frame = nullptr;
    float yaw = 0.0f;
    float pitch = 0.0f;
    Vec3 position;
    Vec3 previousPosition;
    int32_t kind = kPlain;
    // Corners 0..3 at the least y, 4..7 at the greatest; each four run
    // (least x, greatest z), (greatest x, greatest z), (greatest x, least z), (least x, least z).
    Vec3 corners[8];

private:
    friend class SCENE;
    SCENE* filedIn = nullptr; // the scene whose lists or slots hold this object
};

// Writes the eight corners of a box in the order above.
void SetBoxCorners(Vec3 corners[8], const Vec3& least, const Vec3& greatest);

// The pose scheme shared by lights, model parts and .d3d nodes: up (0, 1, 0) turned by roll about
// (0, 0, 1); direction (0, 0, 1) and up turned by pitch about (-1, 0, 0); both turned by yaw about
// (0, 1, 0). An angle of exactly 0 or 360 skips its turn. Degrees.
void PoseDirections(float yaw, float pitch, float roll, Vec3& dir, Vec3& up);
