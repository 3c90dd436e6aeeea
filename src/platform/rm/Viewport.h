#pragma once
// A viewport: a rectangle of the device seen from a camera frame, with front
// and back clipping planes and a field (the half-extent of the larger side of
// the view at distance 1 from the camera). Render draws one root frame's tree;
// Transform projects world points; Pick finds the meshes under a pixel.
//
// Lights: every light of the rendered tree counts, and of the camera's tree
// when the rendered root is another (the sea and sky are drawn on their own). Ambient lights add up.
// Of the others at most kMaxActiveLights shine at once: directional lights
// first (in tree order), then point and spot lights nearest the camera; lights
// of zero colour are left out.

#include "platform/rm/Device.h"
#include "platform/rm/Frame.h"
#include "platform/rm/RenderPass.h"

#include <vector>

namespace rm {

class Visual;

struct PickRecord {
    Visual* visual = nullptr;
    Frame* frame = nullptr;
    float distance = 0.0f; // depth of the hit seen from the camera
    Vec3 position; // world
};

class Viewport : public Object {
public:
    static Viewport* Create(Device* device, Frame* camera, int x, int y, int width, int height);

    void SetFront(float distance) { front = distance; }
    void SetBack(float distance) { back = distance; }
    void SetField(float value) { field = value; }
    float GetFront() const { return front; }
    float GetBack() const { return back; }
    float GetField() const { return field; }
    // Extents of the view at the front plane.
    void GetPlane(float& left, float& right, float& bottom, float& top) const;
    int X() const { return x; }
    int Y() const { return y; }
    int Width() const { return width; }
    int Height() const { return height; }
    Frame* GetCamera() const { return camera; }
    void SetCamera(Frame* frame);
    Device* GetDevice() const { return device; }

    // Clears the depth of the viewport's rectangle (the colour is kept).
    bool Clear();
    // Draws root's tree with root's fog; depth is shared with the other roots drawn since Clear.
    bool Render(Frame* root);
    // The draw list Render would hand to the back end.
    bool BuildPass(Frame* root, RenderPass& pass) const;

    // Homogeneous screen point of a world point: x / w and y / w are device pixels, z / w runs
    // 0..1 from the front to the back plane, w is the depth seen from the camera (negative behind it).
    bool Transform(const Vec3& world, Vec4& out) const;
    // The world point at device pixel (sx, sy) and depth seen from the camera.
    bool InverseTransform(float sx, float sy, float depth, Vec3& world) const;
    // Meshes under device pixel (px, py) in the camera's tree, nearest first.
    bool Pick(int px, int py, std::vector<PickRecord>& picks) const;

    Matrix ViewMatrix() const;

private:
    Viewport() = default;
    ~Viewport() override;
    Device* device = nullptr;
    Frame* camera = nullptr;
    int x = 0, y = 0, width = 1, height = 1;
    float front = 1.0f, back = 100.0f, field = 0.5f;
    // The camera tree's lights, gathered once per frame (from one Clear to the next).
    uint32_t frameStamp = 1;
    mutable uint32_t cameraLightsStamp = 0;
    mutable const Frame* cameraLightsRoot = nullptr;
    mutable std::vector<LightParams> cameraDirectional, cameraPositional;
    mutable Vec3 cameraAmbient;
    RenderPass renderPass; // kept with its room from one Render to the next
};

} // namespace rm
