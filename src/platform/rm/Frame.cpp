/*
 * Builds the scene tree: frames carry a local matrix and hold child frames, visuals and lights. A
 * frame takes a reference on what is attached and releases it on detaching or in its destructor,
 * while the pointer from child to parent holds none. World placement is worked out on demand by
 * walking up the parents, and the setters convert back into the parent's space. Move runs the
 * callbacks from the top down and tolerates changes to the tree and the callback list while it
 * runs.
 */
#include "platform/rm/Frame.h"

#include "platform/rm/Light.h"

#include <algorithm>

namespace rm {

Frame* Frame::Create(Frame* parent)
{
    Frame* frame = new Frame;
    if (parent)
        parent->AddChild(frame);
    return frame;
}

Frame::~Frame()
{
    for (Frame* child : children) {
        // Others may still hold the child, so its pointer to this dying frame is cleared before
        // the release.
        child->parent = nullptr;
        child->Release();
    }
    for (Visual* visual : visuals)
        visual->Release();
    for (Light* light : lights) {
        // A light may already name another frame, and that link must stay intact.
        if (light->frame == this)
            light->frame = nullptr;
        light->Release();
    }
}

Frame* Frame::GetRoot()
{
    Frame* f = this;
    while (f->parent)
        f = f->parent;
    return f;
}

bool Frame::AddChild(Frame* child)
{
    if (!child || child == this)
        return false;
    // Refuse cycles: this frame may not hang below the child.
    for (Frame* f = this; f; f = f->parent) {
        if (f == child)
            return false;
    }
    if (child->parent == this)
        return true;
    // The new reference comes first, because the old parent's DeleteChild releases its own and
    // could otherwise destroy the child in the middle of the move.
    child->AddRef();
    if (child->parent)
        child->parent->DeleteChild(child);
    child->parent = this;
    children.push_back(child);
    return true;
}

bool Frame::DeleteChild(Frame* child)
{
    auto it = std::find(children.begin(), children.end(), child);
    if (it == children.end())
        return false;
    children.erase(it);
    // This must come before Release, which may destroy the child.
    child->parent = nullptr;
    child->Release();
    return true;
}

// The same visual can be added more than once. Each call takes its own entry and reference, and
// DeleteVisual undoes one of them.
bool Frame::AddVisual(Visual* visual)
{
    if (!visual)
        return false;
    visual->AddRef();
    visuals.push_back(visual);
    return true;
}

bool Frame::DeleteVisual(Visual* visual)
{
    auto it = std::find(visuals.begin(), visuals.end(), visual);
    if (it == visuals.end())
        return false;
    visuals.erase(it);
    visual->Release();
    return true;
}

bool Frame::AddLight(Light* light)
{
    if (!light)
        return false;
    if (light->frame && light->frame != this)
        light->frame->DeleteLight(light);
    // Adding a light again keeps a single entry and a single reference.
    if (std::find(lights.begin(), lights.end(), light) != lights.end())
        return true;
    light->AddRef();
    light->frame = this;
    lights.push_back(light);
    return true;
}

bool Frame::DeleteLight(Light* light)
{
    auto it = std::find(lights.begin(), lights.end(), light);
    if (it == lights.end())
        return false;
    lights.erase(it);
    if (light->frame == this)
        light->frame = nullptr;
    light->Release();
    return true;
}

Matrix Frame::WorldMatrix() const
{
    Matrix m = local;
    for (const Frame* f = parent; f; f = f->parent)
        m = f->local * m;
    return m;
}

void Frame::SetPosition(const Frame* reference, const Vec3& position)
{
    // Relative to the parent is the local translation itself: no round trip through the world,
    // which cost two walks up the chain and an inverse per part posed.
    if (reference == parent) {
        // Elements 12 to 14 hold the translation. A root frame with a null reference also comes
        // this way, since both pointers are null.
        local.m[12] = position.x;
        local.m[13] = position.y;
        local.m[14] = position.z;
        return;
    }
    Vec3 world = reference ? reference->WorldMatrix().TransformPoint(position) : position;
    // A null reference means world space. From there the inverse of the parent's world matrix
    // gives the local position; a root needs no conversion.
    Vec3 inParent = parent ? parent->WorldMatrix().Inverse().TransformPoint(world) : world;
    local.m[12] = inParent.x;
    local.m[13] = inParent.y;
    local.m[14] = inParent.z;
}

Vec3 Frame::GetPosition(const Frame* reference) const
{
    Vec3 world = WorldMatrix().Translation();
    return reference ? reference->WorldMatrix().Inverse().TransformPoint(world) : world;
}

// Replaces the axes and keeps the local position. As in SetPosition, the vectors go from the
// reference to the world and then into the parent's space, but as directions, so translations do
// not affect them.
void Frame::SetOrientation(const Frame* reference, const Vec3& dir, const Vec3& up)
{
    if (reference == parent) {
        Vec3 right, u, d;
        OrientationAxes(dir, up, right, u, d);
        local = Matrix::FromAxes(right, u, d, local.Translation());
        return;
    }
    Vec3 worldDir = dir, worldUp = up;
    if (reference) {
        Matrix r = reference->WorldMatrix();
        worldDir = r.TransformDirection(dir);
        worldUp = r.TransformDirection(up);
    }
    Vec3 localDir = worldDir, localUp = worldUp;
    if (parent) {
        Matrix inv = parent->WorldMatrix().Inverse();
        localDir = inv.TransformDirection(worldDir);
        localUp = inv.TransformDirection(worldUp);
    }
    Vec3 right, u, d;
    OrientationAxes(localDir, localUp, right, u, d);
    local = Matrix::FromAxes(right, u, d, local.Translation());
}

void Frame::GetOrientation(const Frame* reference, Vec3& dir, Vec3& up) const
{
    Matrix w = WorldMatrix();
    dir = w.AxisZ();
    up = w.AxisY();
    if (reference) {
        Matrix inv = reference->WorldMatrix().Inverse();
        dir = inv.TransformDirection(dir);
        up = inv.TransformDirection(up);
    }
    // Scaling along the chain can stretch the axes, so the results are brought back to unit
    // length.
    dir = Normalize(dir);
    up = Normalize(up);
}

bool Frame::AddMoveCallback(MoveCallback callback, void* arg)
{
    if (!callback)
        return false;
    callbacks.push_back({ callback, arg, false });
    return true;
}

bool Frame::DeleteMoveCallback(MoveCallback callback, void* arg)
{
    for (size_t i = 0; i < callbacks.size(); ++i) {
        // Callback and argument must both match. If a pair was added twice, one call removes the
        // first live entry. Entries already marked are passed over, so a second delete during the
        // same pass finds the next one.
        if (!callbacks[i].removed && callbacks[i].callback == callback && callbacks[i].arg == arg) {
            if (moveDepth > 0)
                callbacks[i].removed = true; // erased once the running pass is over
            else
                callbacks.erase(callbacks.begin() + static_cast<long>(i));
            return true;
        }
    }
    return false;
}

void Frame::Move(float delta)
{
    AddRef(); // a callback may drop the last outside reference
    ++moveDepth;
    // Callbacks added while running wait for the next move.
    size_t count = callbacks.size();
    for (size_t i = 0; i < count && i < callbacks.size(); ++i) {
        if (!callbacks[i].removed) {
            // Works on a copy, because the callback may add another one and so reallocate the
            // list.
            CallbackEntry entry = callbacks[i];
            entry.callback(this, entry.arg, delta);
        }
    }
    // Callbacks further down may attach or detach children. The copy keeps the loop steady, and
    // the references taken before the first child moves keep later ones alive; a child detached
    // meanwhile still gets this move.
    std::vector<Frame*> snapshot = children;
    for (Frame* child : snapshot)
        child->AddRef();
    for (Frame* child : snapshot) {
        child->Move(delta);
        child->Release();
    }
    --moveDepth;
    // A callback may call Move on this same frame. Only the outermost pass erases the marked
    // entries, so the indexes of the passes around it stay valid.
    if (moveDepth == 0) {
        callbacks.erase(
            std::remove_if(callbacks.begin(), callbacks.end(), [](const CallbackEntry& e) { return e.removed; }),
            callbacks.end());
    }
    // Must stay last, as it may destroy this frame.
    Release();
}

} // namespace rm
