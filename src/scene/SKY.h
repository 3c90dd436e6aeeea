#pragma once
// The sky: a dome model that follows the camera, coloured from a small table
// of top and horizon colours, with a textured cloud layer that drifts and
// shifts against the camera's movement; and the moon, a decal of its phase
// that stands in the sky at night.

#include "platform/rm/Mesh.h"
#include "platform/rm/Texture.h"
#include "scene/DecalAnimation.h"
#include "scene/SCENEOBJECT.h"

#include <cstdint>
#include <vector>

class SPATIALOBJECT;

class SKY : public SCENEOBJECT {
public:
    SKY();
    ~SKY() override;

    // The frame cycle's step: the dome follows the camera, the clouds drift by driftStep
    // (1 per second of frame time, 0 in a pause) and shift against the camera's movement.
    void Update(float driftStep);
    void Update(float driftStep, const Vec3& camera);
    // Sky row by the hour (night before sunrise and from sunset) and the clouds' opacity by
    // the light level, clamped to 0..1.
    void SetTimeOfDay(int hour, int minute, float lightLevel, int weatherClass, int sunriseHour, int sunsetHour);
    void ShowClouds(uint8_t on);
    void SetVertColorRow(int row);
    void SetVertColor(uint32_t top, uint32_t horizon);

    static constexpr int kRows = 6;
    // Top and horizon colours (r, g, b) of each row: day by weather class 0..3, an unused dusk row, night.
    static const uint8_t kColours[kRows][2][3];

    float cloudTileSize = 1200.0f;
    rm::Vertex cloudVertices[4];
    uint32_t domeVertexCount = 0;
    std::vector<rm::Vertex> domeVertices;
    uint8_t cloudsShown = 0;
    int32_t fogRed = 0, fogGreen = 0, fogBlue = 0;
    rm::Texture* cloudTexture = nullptr;
    rm::Mesh* cloudMesh = nullptr;
    SPATIALOBJECT* dome = nullptr;
    // The top colour last given to the dome (per sky, so that a new sky is always coloured).
    uint32_t lastTopColour = 0;
    int32_t rowApplied = -1;

private:
    void BuildSky(float viewDistance);
    bool cameraKnown = false;
    Vec3 previousCamera;
};

class MOON {
public:
    MOON();
    ~MOON();
    MOON(const MOON&) = delete;
    MOON& operator=(const MOON&) = delete;

    void SetPosition(const Vec3& camera);
    void Show(bool night);
    // 0 full, 1 half, 2 quarter, 3 none. The phase's decal is in the sky only at night.
    void SetPhase(int phase);
    // Takes every moon's decal out of the scene.
    static void HideAll();
    // The decal in the sky now, or none.
    DecalAnimation* ShownDecal() const;

    DecalAnimation* phaseDecals[3] = {};
    int32_t moonPhase = 3;
    uint8_t nightShown = 0;
    MOON* next = nullptr;
    uint8_t decalInScene = 0;

private:
    void PutUp();
    void TakeDown();
};

// Deletes every moon of the program's list.
void DeleteAllMoons();
int MoonCount();
