#pragma once
// Frames: the nodes of the scene tree. Each frame has a position and an
// orientation relative to its parent, carries visuals and lights, and can run
// move callbacks. A frame without parent is a root; roots stand at the world
// origin, so "relative to nothing" means world coordinates.

#include "platform/rm/Object.h"
#include "platform/rm/RmMath.h"

#include <cstdint>
#include <vector>

namespace rm {

class Light;
class Visual;

enum class ZBufferMode { FromParent, Enable, Disable };
enum class SortMode { FromParent, None, BackToFront };

struct FogSettings {
    bool enabled = false;
    uint32_t color = 0; // 0xRRGGBB
    float start = 1.0f, end = 1000.0f;
    float density = 1.0f;
};

class Frame : public Object {
public:
    using MoveCallback = void (*)(Frame* frame, void* arg, float delta);

    // A new frame; with a parent it is added as that parent's child (the parent keeps its own reference).
    static Frame* Create(Frame* parent);

    Frame* GetParent() const { return parent; }
    // The topmost ancestor (this frame for a root).
    Frame* GetRoot();
    // Makes child a child of this frame, taking it from its former parent; its local placement is kept.
    bool AddChild(Frame* child);
    // Detaches a child; false when it is not one.
    bool DeleteChild(Frame* child);
    const std::vector<Frame*>& Children() const { return children; }

    bool AddVisual(Visual* visual);
    bool DeleteVisual(Visual* visual);
    const std::vector<Visual*>& Visuals() const { return visuals; }

    bool AddLight(Light* light);
    bool DeleteLight(Light* light);
    const std::vector<Light*>& Lights() const { return lights; }

    // Placement relative to reference (null: the world).
    void SetPosition(const Frame* reference, const Vec3& position);
    Vec3 GetPosition(const Frame* reference) const;
    void SetOrientation(const Frame* reference, const Vec3& dir, const Vec3& up);
    void GetOrientation(const Frame* reference, Vec3& dir, Vec3& up) const;
    const Matrix& LocalMatrix() const { return local; }
    void SetLocalMatrix(const Matrix& m) { local = m; }
    Matrix WorldMatrix() const;

    // Traversal: frames that are not render-enabled are skipped with their children when drawing,
    // frames that are not pick-enabled when picking.
    void SetTraversal(bool render, bool pick) { renderEnabled = render, pickEnabled = pick; }
    bool RenderEnabled() const { return renderEnabled; }
    bool PickEnabled() const { return pickEnabled; }

    void SetZBufferMode(ZBufferMode mode) { zbufferMode = mode; }
    ZBufferMode GetZBufferMode() const { return zbufferMode; }
    void SetSortMode(SortMode mode) { sortMode = mode; }
    SortMode GetSortMode() const { return sortMode; }

    // The size its decal visuals are drawn at, in place of each texture's own (0: the texture's):
    // decals that share a texture may each have their own size.
    void SetDecalSize(float w, float h) { decalW = w, decalH = h; }
    float DecalSizeW() const { return decalW; }
    float DecalSizeH() const { return decalH; }

    // Fog of the scene rendered from this frame as root.
    void SetFog(const FogSettings& fog) { fogSettings = fog; }
    const FogSettings& Fog() const { return fogSettings; }
    FogSettings& Fog() { return fogSettings; }

    // Move callbacks run in registration order; a callback may remove itself or others while running.
    bool AddMoveCallback(MoveCallback callback, void* arg);
    bool DeleteMoveCallback(MoveCallback callback, void* arg);
    // Runs the callbacks of this frame, then of its children, depth first.
    void Move(float delta);

private:
    Frame() = default;
    ~Frame() override;

    struct CallbackEntry {
        MoveCallback callback;
        void* arg;
        bool removed;
    };

    Frame* parent = nullptr;
    std::vector<Frame*> children;
    std::vector<Visual*> visuals;
    std::vector<Light*> lights;
    std::vector<CallbackEntry> callbacks;
    Matrix local;
    bool renderEnabled = true;
    bool pickEnabled = true;
    ZBufferMode zbufferMode = ZBufferMode::FromParent;
    SortMode sortMode = SortMode::FromParent;
    FogSettings fogSettings;
    int moveDepth = 0;
    float decalW = 0.0f, decalH = 0.0f;
};

} // namespace rm
