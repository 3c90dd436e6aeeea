/*
 * Keeps a ship's wake as up to 20 points, oldest first, and draws it as a ribbon mesh. Init makes
 * the frame and loads the texture. Each Update ages the points, drops a faded one, lays a new one
 * when the ship has gone far enough and then, unless hidden, rebuilds the mesh. The end at the
 * ship is added at each rebuild and is not a stored point. Release undoes Init, and Init may then
 * be called again.
 */
#include "scene/WAKE.h"

#include "base/Units.h"
#include "platform/rm/RmMath.h"
#include "scene/PartModel.h"
#include "scene/RMTEXTUREMANAGER.h"
#include "scene/SCENE.h"
#include "scene/SceneServices.h"

#include <algorithm>
#include <cmath>

WAKE::~WAKE()
{
    Release();
}

void WAKE::Release()
{
    if (texture && Services().textureManager)
        Services().textureManager->DestoyTexture(texture);
    texture = nullptr;
    // The mesh goes while the frame is still there to detach it from.
    DropMesh();
    if (frame && frame->GetParent())
        frame->GetParent()->DeleteChild(frame);
    rm::SafeRelease(frame);
}

void WAKE::Init(float)
{
    // A wake made again (a saved game read into a running battle) must not leave its old ribbon behind.
    Release();
    pointCount = 0;
    frame = rm::Frame::Create(GetScene()->wakeFrame);
    RMTEXTUREMANAGER* cache = Services().textureManager;
    if (cache && cache->HasTextureFormat(4, 4, 4, 4))
        cache->LoadTexture("xxBackWake1.bmp", &texture);
    distance = 0.0f;
    hidden = 0;
}

void WAKE::DropMesh()
{
    if (frame && mesh)
        frame->DeleteVisual(mesh);
    rm::SafeRelease(mesh);
}

Vec3 WAKE::SideBetween(const Vec3& from, const Vec3& to, const Vec3& fallback) const
{
    Vec3 along { to.x - from.x, 0.0f, to.z - from.z };
    // Two points at one place have no direction: the last side is kept.
    if (rm::Length(along) < 1e-4f)
        return fallback;
    // The length of the side is the halfWidth of this moment; RebuildMesh scales it by the point's
    // widthFactor.
    Vec3 side = rm::VectorRotate(along, { 0.0f, 1.0f, 0.0f }, 90.0f * kRadiansPerDegree);
    return rm::operator*(rm::Normalize(side), halfWidth);
}

void WAKE::AddPoint(const Vec3& position)
{
    // A point lasts 25 / 0.8 = 31.25 seconds, so above about 12.8 m/s the 20 places fill up and
    // new points are skipped until the oldest goes.
    if (pointCount >= kMaxPoints)
        return;
    Point& p = points[pointCount];
    p.position = position;
    p.intensity = kStartIntensity;
    p.widthFactor = 1.0f;
    p.side = pointCount > 0 ? points[pointCount - 1].side : Vec3 {};
    ++pointCount;
    if (pointCount == 2) {
        // The first point was laid without a direction of its own; it takes that of the first
        // stretch.
        points[0].side = SideBetween(points[0].position, points[1].position, points[0].side);
        points[1].side = points[0].side;
    } else if (pointCount > 2) {
        Point& before = points[pointCount - 2];
        p.side = SideBetween(before.position, p.position, before.side);
    }
}

void WAKE::Update(const PartModel* model, float speedMs, float dt)
{
    if (!model)
        return;
    float least = model->corners[0].x;
    if (least >= 0.0f)
        least = model->PlacedBox()[0].x;
    // A least x of -10 gives a half width of 9.
    halfWidth = -0.9f * least;
    for (int i = 0; i < pointCount; ++i) {
        Point& p = points[i];
        p.intensity -= 0.8f * dt;
        // Over a point's whole life this adds about 0.78, the growth slowing as the point fades.
        p.widthFactor += 0.002f * dt * std::max(p.intensity, 0.0f);
    }
    // The points fade at one rate, so the oldest is the first to reach zero.
    if (pointCount > 0 && points[0].intensity <= 0.0f) {
        std::copy(points + 1, points + pointCount, points);
        --pointCount;
    }
    distance += speedMs * dt;
    if (distance >= kPointSpacing) {
        distance = 0.0f;
        AddPoint(model->position);
    }
    if (!hidden)
        RebuildMesh(model);
}

void WAKE::RebuildMesh(const PartModel* model)
{
    if (pointCount < 2 || !frame) {
        DropMesh();
        return;
    }
    const int n = pointCount;
    rm::Vertex vertices[2 * kMaxPoints + 2];
    for (int i = 0; i < n; ++i) {
        const Point& p = points[i];
        // One point is dropped per update, so others may fade below zero before their turn.
        const float share = std::clamp(p.intensity / kStartIntensity, 0.0f, 1.0f);
        // An intensity of 12.5 gives a share of 0.5 and an alpha of 127 over white.
        const uint32_t colour = static_cast<uint32_t>(share * 255.0f) << 24 | 0xFFFFFFu;
        Vec3 side = rm::operator*(p.side, p.widthFactor);
        rm::Vertex& a = vertices[2 * i];
        rm::Vertex& b = vertices[2 * i + 1];
        a.position = { p.position.x - side.x, 0.0f, p.position.z - side.z };
        b.position = { p.position.x + side.x, 0.0f, p.position.z + side.z };
        a.normal = b.normal = { 0.0f, 1.0f, 0.0f };
        a.u = 1.0f, b.u = 0.0f;
        a.v = b.v = static_cast<float>(i);
        a.color = b.color = colour;
    }
    Vec3 d = rm::VectorRotate({ 0.0f, 0.0f, 1.0f }, { 0.0f, 1.0f, 0.0f }, (model->yaw + 90.0f) * kRadiansPerDegree);
    const Vec3& at = model->position;
    rm::Vertex& a = vertices[2 * n];
    rm::Vertex& b = vertices[2 * n + 1];
    a.position = { at.x - d.x * halfWidth, 0.0f, at.z - d.z * halfWidth };
    b.position = { at.x + d.x * halfWidth, 0.0f, at.z + d.z * halfWidth };
    a.normal = b.normal = { 0.0f, 1.0f, 0.0f };
    a.u = 1.0f, b.u = 0.0f;
    a.v = b.v = static_cast<float>(n);
    a.color = b.color = 0xFFFFFFFF;
    uint32_t indices[6 * kMaxPoints];
    // The n stored pairs and the pair at the ship bound n quads; q = 0 gives the triangles 2, 1, 0
    // and 2, 3, 1.
    for (int q = 0; q < n; ++q) {
        const uint32_t k = static_cast<uint32_t>(2 * q);
        const uint32_t face[6] = { k + 2, k + 1, k, k + 2, k + 3, k + 1 };
        std::copy(face, face + 6, indices + 6 * q);
    }
    DropMesh();
    mesh = rm::Mesh::Create();
    if (mesh->AddGroup(2 * n + 2, 2 * n, 3, indices) < 0 || !mesh->SetVertices(0, 0, 2 * n + 2, vertices)) {
        rm::SafeRelease(mesh);
        return;
    }
    // Without a texture (no 4-4-4-4 format) the ribbon shows white with its vertex alpha.
    if (texture)
        mesh->SetGroupTexture(0, texture);
    mesh->SetGroupQuality(0, rm::kGouraudUnlit);
    frame->AddVisual(mesh);
}

void WAKE::SetVisible(bool show)
{
    // Without a mesh the flag is enough, as Update attaches the ribbon once it builds one. With a
    // mesh, the early returns below keep it from being attached or detached twice in a row.
    if (!mesh) {
        hidden = show ? 0 : 1;
        return;
    }
    if (!show) {
        if (hidden)
            return;
        if (frame)
            frame->DeleteVisual(mesh);
        hidden = 1;
    } else {
        if (!hidden)
            return;
        if (frame)
            frame->AddVisual(mesh);
        hidden = 0;
    }
}
