/*
 * Turns a frame tree seen from a camera frame into a RenderPass of draw items and lights, which
 * Render hands to the device's back end. BuildPass walks the tree with Traverse, which culls
 * meshes and decals and gathers lights, then picks the active lights and finally turns the shadows
 * set aside during the walk into items. Clear advances frameStamp, which decides how long the
 * lights taken from the camera's tree are reused, so it has to run before the renders of each new
 * frame. Transform, InverseTransform and Pick use the same camera and field to go between world
 * and screen.
 */
#include "platform/rm/Viewport.h"

#include "platform/rm/Light.h"
#include "platform/rm/Mesh.h"
#include "platform/rm/Texture.h"

#include <algorithm>
#include <cmath>

namespace rm {

namespace {

// Working state of one BuildPass, handed by reference down the recursion. The camera axes are unit
// vectors in world space, while extents and side normals belong to camera space.
struct Traversal {
    const Viewport* viewport;
    Matrix view;
    Vec3 eye;
    Vec3 cameraRight, cameraUp;
    float extentX, extentY; // half-extents of the view at depth 1
    float sideX, sideY; // 1 / sqrt(1 + extent^2): unit normals of the side planes
    float pixelsPerUnit; // at depth 1
    float front, back;
    bool blended;
    RenderPass* pass;
    // Kept apart because directional lights take the limited light slots first and only positional
    // ones are ordered by distance.
    std::vector<LightParams> directional, positional;
    // A shadow met during the walk, with the world matrix, depth test and depth that were in force
    // at its frame.
    struct PendingShadow {
        const Shadow* shadow;
        Matrix world;
        bool depthTest;
        float viewDepth;
        const Frame* frame;
    };
    // Kept from pass to pass with its room: a battle has a shadow for every part of every ship.
    std::vector<PendingShadow>* shadows;
};

// False when a sphere in camera space lies wholly outside the view, or would cover less than
// half a pixel (a mast three kilometres off gives nothing to see, but costs as much to draw).
bool SphereVisible(const Traversal& t, const Vec3& c, float r)
{
    if (c.z + r < t.front || c.z - r > t.back)
        return false;
    // The projected radius is r * pixelsPerUnit / c.z: with 640 pixels per unit, a radius of 1 is
    // dropped beyond depth 1280. Spheres that reach around the camera (c.z <= r) skip this test.
    if (c.z > r && r * t.pixelsPerUnit < 0.5f * c.z)
        return false;
    // Each test is a signed distance to a side plane through the eye. With extentX 0.75, sideX is
    // 0.8, so a centre at x = 10, z = 10 lies (10 - 7.5) * 0.8 = 2 outside, and a radius below 2
    // is culled.
    const float nx = t.sideX, ny = t.sideY;
    if ((c.x - t.extentX * c.z) * nx > r || (-c.x - t.extentX * c.z) * nx > r)
        return false;
    if ((c.y - t.extentY * c.z) * ny > r || (-c.y - t.extentY * c.z) * ny > r)
        return false;
    return true;
}

// Tries the cheap group colour first, then the texture's cached answer, and scans the vertices
// last. The scan is repeated only when g.version has moved, so whoever edits vertex colours must
// advance it.
bool GroupTranslucent(const Mesh::Group& g)
{
    if ((g.color >> 24) != 0xFF)
        return true;
    if (g.texture && g.texture->HasTranslucency())
        return true;
    if (g.alphaVersion != g.version) {
        g.vertexAlpha = std::any_of(
            g.vertices.begin(), g.vertices.end(), [](const Vertex& v) { return (v.color >> 24) != 0xFF; });
        g.alphaVersion = g.version;
    }
    return g.vertexAlpha;
}

LightParams MakeLightParams(const Light* light, const Matrix& world)
{
    LightParams p;
    p.type = light->Type();
    p.color = { light->Red(), light->Green(), light->Blue() };
    p.position = world.Translation();
    p.direction = Normalize(world.AxisZ());
    p.range = light->Range();
    p.attConstant = light->AttenuationConstant();
    p.attLinear = light->AttenuationLinear();
    p.attQuadratic = light->AttenuationQuadratic();
    p.cosUmbra = std::cos(light->Umbra());
    // A penumbra narrower than the umbra is widened to it, so for angles up to pi the outer cosine
    // never exceeds the inner one.
    p.cosPenumbra = std::cos(std::max(light->Penumbra(), light->Umbra()));
    p.source = light;
    // The parameters treat this type as shining along its frame's z axis, so ShadowMatrix takes
    // its parallel branch for it.
    if (p.type == LightType::ParallelPoint)
        p.type = LightType::Directional;
    return p;
}

void CollectLight(Traversal& t, const Light* light, const Matrix& world)
{
    // Black lights are left out so that they do not use up one of the active slots. Ambient light
    // is summed into the pass and takes no slot.
    if (light->Red() <= 0.0f && light->Green() <= 0.0f && light->Blue() <= 0.0f)
        return;
    LightParams p = MakeLightParams(light, world);
    switch (light->Type()) {
    case LightType::Ambient:
        t.pass->ambient = t.pass->ambient + p.color;
        break;
    case LightType::Directional:
    case LightType::ParallelPoint:
        t.directional.push_back(p);
        break;
    case LightType::Point:
    case LightType::Spot:
        t.positional.push_back(p);
        break;
    }
}

// Walks depth first: a frame adds its lights, then its own visuals, then its children. A frame
// with rendering disabled drops its whole subtree, lights included. depthTest is inherited until a
// frame's own mode enables or disables it.
void Traverse(Traversal& t, const Frame* frame, const Matrix& parentWorld, bool depthTest)
{
    if (!frame->RenderEnabled())
        return;
    Matrix world = parentWorld * frame->LocalMatrix();
    if (frame->GetZBufferMode() == ZBufferMode::Enable)
        depthTest = true;
    else if (frame->GetZBufferMode() == ZBufferMode::Disable)
        depthTest = false;
    // Every visual of this frame is given the depth of the frame's origin, not of its own centre.
    Vec3 originView = t.view.TransformPoint(world.Translation());
    // An index rather than an iterator, because the vector may reallocate while items are added.
    size_t firstItem = t.pass->items.size();

    // Lights are gathered before any culling, so a light out of view still lights what is visible.
    for (const Light* light : frame->Lights())
        CollectLight(t, light, world);

    for (const Visual* visual : frame->Visuals()) {
        if (visual->VisualKind() == Visual::Kind::Mesh) {
            const Mesh* mesh = static_cast<const Mesh*>(visual);
            Vec3 least, greatest;
            if (!mesh->GetBox(least, greatest))
                continue;
            // The bounding sphere is centred on the box with half its diagonal as radius: a 6 x 8
            // x 0 box gives 5. The radius stays in mesh units, which suits frames that do not
            // scale.
            Vec3 centre = world.TransformPoint((least + greatest) * 0.5f);
            float radius = Length(greatest - least) * 0.5f;
            if (!SphereVisible(t, t.view.TransformPoint(centre), radius))
                continue;
            for (int g = 0; g < mesh->GroupCount(); ++g) {
                const Mesh::Group& group = mesh->Groups()[g];
                if (group.indices.empty())
                    continue;
                DrawItem& item = t.pass->items.emplace_back();
                item.kind = DrawItem::Kind::MeshGroup;
                item.mesh = mesh;
                item.group = g;
                item.world = world;
                item.depthTest = depthTest;
                item.blend = t.blended && GroupTranslucent(group);
                item.viewDepth = originView.z;
                item.frame = frame;
            }
        } else if (visual->VisualKind() == Visual::Kind::Texture) {
            const Texture* texture = static_cast<const Texture*>(visual);
            float w = texture->DecalWidth(), h = texture->DecalHeight();
            // A positive width on the frame replaces both sides of the texture's own decal size.
            if (frame->DecalSizeW() > 0.0f)
                w = frame->DecalSizeW(), h = frame->DecalSizeH();
            float tw = static_cast<float>(texture->Width()), th = static_cast<float>(texture->Height());
            // Places the origin texel on the frame's origin, with rows counted downward from the
            // top. A 64-texel width with origin 32 and size 10 spans -5 to 5.
            float left = -texture->DecalOriginX() / tw * w, right = left + w;
            float top = texture->DecalOriginY() / th * h, bottom = top - h;
            // The sphere sits at the origin texel, which may be a corner; the far corner is then
            // up to 1.414 times the longer side away, so 1.5 covers an origin inside the texture.
            if (!SphereVisible(t, originView, std::max(std::fabs(w), std::fabs(h)) * 1.5f))
                continue;
            Vec3 o = world.Translation();
            DrawItem item;
            item.kind = DrawItem::Kind::Decal;
            item.texture = texture;
            // The corners are laid out along the camera's axes, so a decal faces the camera
            // however its frame is turned.
            item.corners[0] = o + t.cameraRight * left + t.cameraUp * top;
            item.corners[1] = o + t.cameraRight * right + t.cameraUp * top;
            item.corners[2] = o + t.cameraRight * right + t.cameraUp * bottom;
            item.corners[3] = o + t.cameraRight * left + t.cameraUp * bottom;
            item.depthTest = depthTest;
            item.blend = t.blended && texture->HasTranslucency();
            item.viewDepth = originView.z;
            item.frame = frame;
            t.pass->items.push_back(item);
        } else {
            // Shadows need the lights of the whole tree; they are resolved after the traversal.
            t.shadows->push_back({ static_cast<const Shadow*>(visual), world, depthTest, originView.z, frame });
        }
    }

    for (const Frame* child : frame->Children())
        Traverse(t, child, world, depthTest);

    // Reorders only the items added since firstItem, that is this frame and its descendants,
    // farthest first. Stability keeps items of equal depth, such as the groups of one mesh, in
    // tree order. Shadows are appended later and are not part of this sort.
    if (frame->GetSortMode() == SortMode::BackToFront) {
        std::stable_sort(t.pass->items.begin() + static_cast<long>(firstItem), t.pass->items.end(),
            [](const DrawItem& a, const DrawItem& b) { return a.viewDepth > b.viewDepth; });
    }
}

// Lights only, for a tree that lights the rendered one without being drawn.
void CollectTreeLights(Traversal& t, const Frame* frame, const Matrix& parentWorld)
{
    // A leaf without lights is left before the matrix product is spent on it.
    if (!frame->RenderEnabled() || (frame->Lights().empty() && frame->Children().empty()))
        return;
    Matrix world = parentWorld * frame->LocalMatrix();
    for (const Light* light : frame->Lights())
        CollectLight(t, light, world);
    for (const Frame* child : frame->Children())
        CollectTreeLights(t, child, world);
}

// Flattens points onto a plane along the light's rays.
bool ShadowMatrix(const LightParams& light, const Vec3& planePoint, const Vec3& n, Matrix& out)
{
    float d = Dot(n, planePoint);
    if (light.type == LightType::Directional) {
        Vec3 l = light.direction;
        float nl = Dot(n, l);
        // Also keeps the divisions by nl below away from zero for light that grazes the plane.
        if (nl > -1e-4f)
            return false; // the light does not reach the plane from above
        // p' = p - l (n.p - d) / (n.l)
        Matrix m;
        // With n = (0, 1, 0), d = 0 and l = (0.6, -0.8, 0), nl is -0.8 and the point (0, 4, 0)
        // lands at (3, 0, 0): x is 0.75 * 4.
        for (int row = 0; row < 3; ++row) {
            float lr = row == 0 ? l.x : row == 1 ? l.y : l.z;
            m.At(row, 0) = (row == 0 ? 1.0f : 0.0f) - lr * n.x / nl;
            m.At(row, 1) = (row == 1 ? 1.0f : 0.0f) - lr * n.y / nl;
            m.At(row, 2) = (row == 2 ? 1.0f : 0.0f) - lr * n.z / nl;
            m.At(row, 3) = lr * d / nl;
        }
        out = m;
        return true;
    }
    // Point light at s: p' = s + (p - s) (d - n.s) / (n.(p - s)); a projective matrix.
    Vec3 s = light.position;
    // Height of the light above the plane; at or below it no shadow is cast.
    float ns = Dot(n, s) - d;
    if (ns <= 0.0f)
        return false;
    // Both sides are multiplied by n.(s - p), which becomes w, so the division is left to whoever
    // uses the result. A light at (0, 10, 0) over the plane y = 0 sends (2, 5, 0) to x = 20, w =
    // 5, hence x = 4.
    Matrix m;
    float nv[4] = { n.x, n.y, n.z, -d };
    float sv[4] = { s.x, s.y, s.z, 1.0f };
    float dot = n.x * s.x + n.y * s.y + n.z * s.z - d;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col)
            m.At(row, col) = (row == col ? dot : 0.0f) - sv[row] * nv[col];
    }
    out = m;
    return true;
}

} // namespace

// Returns null unless the rectangle has a positive size and lies wholly within the device. The
// camera may be null and set later; until then BuildPass, the transforms and Pick return false.
Viewport* Viewport::Create(Device* device, Frame* camera, int x, int y, int width, int height)
{
    if (!device || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > device->Width()
        || y + height > device->Height())
        return nullptr;
    Viewport* v = new Viewport;
    v->device = device;
    device->AddRef();
    v->SetCamera(camera);
    v->x = x;
    v->y = y;
    v->width = width;
    v->height = height;
    return v;
}

Viewport::~Viewport()
{
    SafeRelease(camera);
    SafeRelease(device);
}

void Viewport::SetCamera(Frame* frame)
{
    // The new reference is taken before the old one is dropped, so setting the same camera again
    // cannot free it in between.
    if (frame)
        frame->AddRef();
    SafeRelease(camera);
    camera = frame;
}

void Viewport::GetPlane(float& left, float& right, float& bottom, float& top) const
{
    // field is the half-extent at depth 1 along the longer side. For 640 x 480, field 0.5 and
    // front 2, the near plane reaches 1 sideways and 0.75 up.
    float larger = static_cast<float>(std::max(width, height));
    float ex = field * width / larger * front;
    float ey = field * height / larger * front;
    left = -ex, right = ex, bottom = -ey, top = ey;
}

Matrix Viewport::ViewMatrix() const
{
    if (!camera)
        return Matrix::Identity();
    Matrix world = camera->WorldMatrix();
    // The camera is rigid: the inverse is the transposed rotation and the turned-back translation.
    Vec3 r = Normalize(world.AxisX()), u = Normalize(world.AxisY()), d = Normalize(world.AxisZ());
    Vec3 p = world.Translation();
    Matrix v;
    v.At(0, 0) = r.x, v.At(0, 1) = r.y, v.At(0, 2) = r.z, v.At(0, 3) = -Dot(r, p);
    v.At(1, 0) = u.x, v.At(1, 1) = u.y, v.At(1, 2) = u.z, v.At(1, 3) = -Dot(u, p);
    v.At(2, 0) = d.x, v.At(2, 1) = d.y, v.At(2, 2) = d.z, v.At(2, 3) = -Dot(d, p);
    return v;
}

bool Viewport::Clear()
{
    // Makes the lights remembered from the camera's tree stale, so the next pass that needs them
    // collects them again.
    ++frameStamp;
    device->GetBackend()->Clear(x, y, width, height);
    return true;
}

bool Viewport::BuildPass(Frame* root, RenderPass& pass) const
{
    // The lists keep their room from the last pass.
    std::vector<DrawItem> items = std::move(pass.items);
    std::vector<LightParams> lights = std::move(pass.lights);
    items.clear();
    lights.clear();
    // Resets all other fields. The vectors were moved out beforehand because this assignment would
    // replace their buffers too.
    pass = RenderPass {};
    pass.items = std::move(items);
    pass.lights = std::move(lights);
    // On this failure the pass is already emptied, so no items of an earlier pass remain in it.
    if (!root || !camera)
        return false;
    // One list per thread, cleared for each pass; Traverse fills it through t.shadows.
    thread_local std::vector<Traversal::PendingShadow> pendingShadows;
    pendingShadows.clear();
    float larger = static_cast<float>(std::max(width, height));
    Traversal t;
    t.viewport = this;
    t.view = ViewMatrix();
    Matrix camWorld = camera->WorldMatrix();
    t.eye = camWorld.Translation();
    t.cameraRight = Normalize(camWorld.AxisX());
    t.cameraUp = Normalize(camWorld.AxisY());
    t.extentX = field * width / larger;
    t.extentY = field * height / larger;
    t.pixelsPerUnit = larger * 0.5f / field;
    t.sideX = 1.0f / std::sqrt(1.0f + t.extentX * t.extentX);
    t.sideY = 1.0f / std::sqrt(1.0f + t.extentY * t.extentY);
    t.front = front;
    t.back = back;
    t.blended = device->BlendedTransparency();
    t.pass = &pass;
    t.shadows = &pendingShadows;

    pass.view = t.view;
    pass.x = x, pass.y = y, pass.width = width, pass.height = height;
    pass.front = front, pass.back = back;
    pass.fog = root->Fog();
    // Camera space (x right, y up, z ahead) to GL clip space; w = depth.
    Matrix proj;
    proj.At(0, 0) = 1.0f / t.extentX;
    proj.At(1, 1) = 1.0f / t.extentY;
    float range = back - front;
    proj.At(2, 2) = (back + front) / range;
    proj.At(2, 3) = -2.0f * back * front / range;
    proj.At(3, 2) = 1.0f;
    proj.At(3, 3) = 0.0f;
    pass.projection = proj;

    // The root may hang inside a larger tree, so the walk starts from its parent's world matrix.
    // Lights elsewhere in that tree are not collected.
    Matrix rootParent = root->GetParent() ? root->GetParent()->WorldMatrix() : Matrix::Identity();
    Traverse(t, root, rootParent, true);
    // A root drawn on its own (the sea, the sky) is lit by the lights of the camera's tree as well.
    Frame* cameraRoot = camera->GetRoot();
    if (cameraRoot != root->GetRoot()) {
        // Several roots drawn between two calls of Clear share one collection of these lights, as
        // long as the camera's tree stays the same.
        if (cameraLightsStamp != frameStamp || cameraLightsRoot != cameraRoot) {
            // The copy keeps the view values but writes to a scratch pass, so this ambient light
            // can be remembered separately. The copied light lists are cleared because they
            // already hold the root's own lights.
            Traversal lightsOnly = t;
            RenderPass scratch;
            lightsOnly.pass = &scratch;
            lightsOnly.directional.clear();
            lightsOnly.positional.clear();
            CollectTreeLights(lightsOnly, cameraRoot, Matrix::Identity());
            cameraDirectional = std::move(lightsOnly.directional);
            cameraPositional = std::move(lightsOnly.positional);
            cameraAmbient = scratch.ambient;
            cameraLightsStamp = frameStamp;
            cameraLightsRoot = cameraRoot;
        }
        // Added behind the root's own lights, which therefore keep precedence among the
        // directional ones.
        t.directional.insert(t.directional.end(), cameraDirectional.begin(), cameraDirectional.end());
        t.positional.insert(t.positional.end(), cameraPositional.begin(), cameraPositional.end());
        pass.ambient = pass.ambient + cameraAmbient;
    }

    // Lights: directional first in tree order, then the positional lights nearest the camera.
    std::stable_sort(t.positional.begin(), t.positional.end(), [&](const LightParams& a, const LightParams& b) {
        return Length(a.position - t.eye) < Length(b.position - t.eye);
    });
    // Lights beyond kMaxActiveLights are dropped; many directional lights can leave no slot for
    // positional ones.
    for (const LightParams& l : t.directional) {
        if (static_cast<int>(pass.lights.size()) < kMaxActiveLights)
            pass.lights.push_back(l);
    }
    for (const LightParams& l : t.positional) {
        if (static_cast<int>(pass.lights.size()) < kMaxActiveLights)
            pass.lights.push_back(l);
    }

    const Light* lastLight = nullptr;
    // Holds the parameters of lastLight, so a run of shadows with the same light computes the
    // light's world matrix once.
    LightParams lp;
    for (const Traversal::PendingShadow& pending : pendingShadows) {
        const Shadow* shadow = pending.shadow;
        const Light* light = shadow->GetLight();
        // A light attached to no frame has no position or direction to cast from.
        if (!light->GetFrame())
            continue;
        if (light->Type() == LightType::Ambient)
            continue;
        // Nearly every shadow of a battle has the sun for its light.
        if (light != lastLight)
            lp = MakeLightParams(light, light->GetFrame()->WorldMatrix());
        lastLight = light;
        // Lifted a little off the plane so that the sea at the same height does not hide it.
        Vec3 lifted = shadow->PlanePoint() + shadow->PlaneNormal() * 0.05f;
        Matrix flatten;
        if (!ShadowMatrix(lp, lifted, shadow->PlaneNormal(), flatten))
            continue;
        const Mesh* mesh = shadow->GetMesh();
        Vec3 least, greatest;
        if (!mesh->GetBox(least, greatest))
            continue;
        // The flattened part lies around its centre's shadow, stretched at most by the light's slant.
        Matrix placed = flatten * pending.world;
        // Only a parallel light leaves this bottom row zero. A point light's matrix needs a divide
        // by w that TransformPoint does not do, so its shadows are not culled.
        if (placed.m[3] == 0.0f && placed.m[7] == 0.0f && placed.m[11] == 0.0f) {
            float slant = std::fabs(Dot(shadow->PlaneNormal(), lp.direction));
            // Low light stretches the shadow: at a slant of 0.5 a radius of 3 becomes 6. The floor
            // of 0.1 limits the stretch to tenfold.
            float radius = Length(greatest - least) * 0.5f / std::max(slant, 0.1f);
            Vec3 centre = placed.TransformPoint((least + greatest) * 0.5f);
            if (!SphereVisible(t, t.view.TransformPoint(centre), radius))
                continue;
        }
        for (int g = 0; g < mesh->GroupCount(); ++g) {
            DrawItem& item = pass.items.emplace_back();
            item.kind = DrawItem::Kind::Shadow;
            item.mesh = mesh;
            item.group = g;
            item.world = placed;
            item.planeNormal = shadow->PlaneNormal();
            item.depthTest = pending.depthTest;
            // Shadows blend even when the device's blended transparency is off.
            item.blend = true;
            item.viewDepth = pending.viewDepth;
            item.frame = pending.frame;
        }
    }
    return true;
}

bool Viewport::Render(Frame* root)
{
    if (!BuildPass(root, renderPass))
        return false;
    return device->GetBackend()->Render(renderPass);
}

bool Viewport::Transform(const Vec3& world, Vec4& out) const
{
    if (!camera)
        return false;
    // For a 640 x 480 viewport at (0, 0) with field 0.5, scale is 640. The camera-space point (1,
    // 1, 4) gives x = 1920, y = 320, w = 4, which is pixel (480, 80). Screen y runs downward,
    // hence the minus.
    Vec3 v = ViewMatrix().TransformPoint(world);
    float larger = static_cast<float>(std::max(width, height));
    float scale = larger * 0.5f / field;
    float cx = x + width * 0.5f, cy = y + height * 0.5f;
    // Homogeneous: the divide by w = depth gives pixels.
    out.w = v.z;
    out.x = cx * v.z + v.x * scale;
    out.y = cy * v.z - v.y * scale;
    // After the divide z runs linearly from 0 at front to 1 at back, unlike the projection matrix
    // of BuildPass. Points behind the camera get a negative w, which callers must check before
    // dividing.
    out.z = (v.z - front) / (back - front) * v.z;
    return true;
}

// Reverses Transform for a pixel position. depth is measured along the camera's z axis, not along
// the ray: pixel (480, 80) at depth 4 in the example there returns to (1, 1, 4) in camera space.
bool Viewport::InverseTransform(float sx, float sy, float depth, Vec3& world) const
{
    if (!camera)
        return false;
    float larger = static_cast<float>(std::max(width, height));
    float scale = larger * 0.5f / field;
    float cx = x + width * 0.5f, cy = y + height * 0.5f;
    Vec3 v { (sx - cx) * depth / scale, -(sy - cy) * depth / scale, depth };
    world = camera->WorldMatrix().TransformPoint(v);
    return true;
}

namespace {
// dir has unit length, so ray parameters are world distances; cameraDir turns them into depths.
struct PickState {
    Vec3 origin, dir; // world ray
    Vec3 cameraDir;
    float front, back;
    std::vector<PickRecord>* picks;
};

// Adds at most one record per mesh visual, for its nearest hit. A frame with picking disabled
// excludes its whole subtree.
void PickTraverse(PickState& s, Frame* frame, const Matrix& parentWorld)
{
    if (!frame->PickEnabled())
        return;
    Matrix world = parentWorld * frame->LocalMatrix();
    for (Visual* visual : frame->Visuals()) {
        if (visual->VisualKind() != Visual::Kind::Mesh)
            continue;
        const Mesh* mesh = static_cast<const Mesh*>(visual);
        Vec3 least, greatest;
        if (!mesh->GetBox(least, greatest))
            continue;
        // Ray against the bounding sphere first.
        Vec3 c = world.TransformPoint((least + greatest) * 0.5f);
        float r = Length(greatest - least) * 0.5f;
        Vec3 oc = c - s.origin;
        float along = Dot(oc, s.dir);
        // Squared distance from the centre to the ray's line, with a little slack for rounding.
        // Spheres behind the origin can pass; their triangles fall to the dist test.
        if (Dot(oc, oc) - along * along > r * r + 1e-3f)
            continue;
        float best = -1.0f;
        for (const Mesh::Group& g : mesh->Groups()) {
            for (size_t i = 0; i + 2 < g.indices.size(); i += 3) {
                Vec3 a = world.TransformPoint(g.vertices[g.indices[i]].position);
                Vec3 b = world.TransformPoint(g.vertices[g.indices[i + 1]].position);
                Vec3 cc = world.TransformPoint(g.vertices[g.indices[i + 2]].position);
                // Both sides of a triangle are hit.
                Vec3 e1 = b - a, e2 = cc - a;
                // Solves for the ray distance and the barycentric coordinates u and v; the point
                // is inside when both are non-negative and their sum is at most 1. A det near zero
                // means a ray parallel to the triangle or a triangle without area.
                Vec3 p = Cross(s.dir, e2);
                float det = Dot(e1, p);
                if (std::fabs(det) < 1e-12f)
                    continue;
                float inv = 1.0f / det;
                Vec3 tv = s.origin - a;
                float u = Dot(tv, p) * inv;
                if (u < 0.0f || u > 1.0f)
                    continue;
                Vec3 q = Cross(tv, e1);
                float v = Dot(s.dir, q) * inv;
                if (v < 0.0f || u + v > 1.0f)
                    continue;
                float dist = Dot(e2, q) * inv;
                if (dist <= 0.0f)
                    continue;
                if (best < 0.0f || dist < best)
                    best = dist;
            }
        }
        if (best < 0.0f)
            continue;
        Vec3 hit = s.origin + s.dir * best;
        // The range applies to depth along the view axis: a hit 10 away on a ray 60 degrees off it
        // has depth 5.
        float depth = Dot(hit - s.origin, s.cameraDir);
        if (depth < s.front || depth > s.back)
            continue;
        s.picks->push_back({ visual, frame, depth, hit });
    }
    for (Frame* child : frame->Children())
        PickTraverse(s, child, world);
}
} // namespace

bool Viewport::Pick(int px, int py, std::vector<PickRecord>& picks) const
{
    picks.clear();
    // The right and bottom edges are exclusive, so neighbouring viewports do not both claim a
    // pixel.
    if (!camera || px < x || py < y || px >= x + width || py >= y + height)
        return false;
    Vec3 nearPoint;
    // Any positive depth would do, since only the direction from the eye is used; the half moves
    // to the pixel's centre.
    InverseTransform(px + 0.5f, py + 0.5f, 1.0f, nearPoint);
    Matrix camWorld = camera->WorldMatrix();
    PickState s;
    s.origin = camWorld.Translation();
    s.dir = Normalize(nearPoint - s.origin);
    s.cameraDir = Normalize(camWorld.AxisZ());
    s.front = front;
    s.back = back;
    s.picks = &picks;
    // Searches the camera's whole tree, whichever root was rendered. Finding nothing still returns
    // true with picks empty.
    Frame* root = camera->GetRoot();
    PickTraverse(s, root, Matrix::Identity());
    std::stable_sort(
        picks.begin(), picks.end(), [](const PickRecord& a, const PickRecord& b) { return a.distance < b.distance; });
    return true;
}

} // namespace rm
