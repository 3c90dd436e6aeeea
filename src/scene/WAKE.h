#pragma once
// The white trail a ship leaves on the sea: a flat ribbon from the ship back
// through the points it passed, one laid every 20 m of travel, each fading
// and widening as it ages. It hangs under the scene's wake frame.

#include "platform/Types.h"
#include "platform/rm/Frame.h"
#include "platform/rm/Mesh.h"
#include "platform/rm/Texture.h"

#include <cstdint>

class PartModel;

class WAKE {
public:
    static constexpr int kMaxPoints = 20;
    static constexpr float kStartIntensity = 25.0f;
    static constexpr float kPointSpacing = 20.0f; // metres

    struct Point {
        Vec3 position;
        float intensity = 0.0f;
        float widthFactor = 1.0f;
        Vec3 side;
    };

    WAKE() = default;
    WAKE(const WAKE&) = delete;
    WAKE& operator=(const WAKE&) = delete;
    ~WAKE();

    // Starts an empty wake (what an earlier Init made is given back first); the top speed is not used.
    void Init(float topSpeedMs);
    // model: the ship's full-detail model; speed in m/s.
    void Update(const PartModel* model, float speedMs, float dt);
    void SetVisible(bool show);
    void Release();

    int32_t pointCount = 0;
    Point points[kMaxPoints];
    float halfWidth = 0.0f;
    rm::Mesh* mesh = nullptr;
    rm::Frame* frame = nullptr;
    rm::Texture* texture = nullptr;
    float distance = 0.0f;
    uint8_t hidden = 0;

private:
    void AddPoint(const Vec3& position);
    Vec3 SideBetween(const Vec3& from, const Vec3& to, const Vec3& fallback) const;
    void RebuildMesh(const PartModel* model);
    void DropMesh();
};
