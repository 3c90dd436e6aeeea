#pragma once
// Small scenes for the 3D layer's tests.

#include "platform/rm/Device.h"
#include "platform/rm/Frame.h"
#include "platform/rm/Mesh.h"
#include "platform/rm/MeshBuilder.h"
#include "platform/rm/Viewport.h"

namespace rmtest {

// Faces of a box, for boxes with some of them left out.
enum BoxFace { kNearZ = 1, kFarZ = 2, kWestX = 4, kEastX = 8, kTop = 16, kBottom = 32, kAllFaces = 63 };

// A box from least to greatest with outward clockwise faces, one colour; only the faces in mask.
inline rm::Mesh* MakeBox(
    const Vec3& a, const Vec3& b, uint32_t argb, rm::Quality quality = rm::kFlatLit, int mask = kAllFaces)
{
    rm::MeshBuilder* mb = rm::MeshBuilder::Create();
    // Corners: bit 0 x, bit 1 y, bit 2 z.
    for (int i = 0; i < 8; ++i)
        mb->AddVertex({ (i & 1) ? b.x : a.x, (i & 2) ? b.y : a.y, (i & 4) ? b.z : a.z });
    int n = mb->AddNormal({ 0, 1, 0 });
    // Each face seen from outside runs clockwise.
    const int faces[6][4] = {
        { 0, 2, 3, 1 }, // -z: seen from -z, x right, y up
        { 5, 7, 6, 4 }, // +z
        { 4, 6, 2, 0 }, // -x
        { 1, 3, 7, 5 }, // +x
        { 2, 6, 7, 3 }, // +y
        { 4, 0, 1, 5 }, // -y
    };
    for (int k = 0; k < 6; ++k) {
        if (!(mask & (1 << k)))
            continue;
        int face = mb->AddFace();
        for (int c : faces[k])
            mb->AddFaceCorner(face, c, n);
    }
    mb->SetColor(argb);
    mb->SetQuality(quality);
    mb->GenerateNormals(0.0f);
    rm::Mesh* mesh = mb->CreateMesh();
    mb->Release();
    return mesh;
}

// A root, a camera frame under it at position looking along dir, and a viewport.
struct Stage {
    rm::Device* device = nullptr;
    rm::Frame* root = nullptr;
    rm::Frame* camera = nullptr;
    rm::Viewport* viewport = nullptr;

    Stage(int width, int height, rm::BackendKind kind, const Vec3& eye, const Vec3& dir, float field = 0.5f)
    {
        device = rm::Device::Create(width, height, kind);
        root = rm::Frame::Create(nullptr);
        camera = rm::Frame::Create(root);
        camera->SetPosition(nullptr, eye);
        camera->SetOrientation(nullptr, dir, { 0, 1, 0 });
        if (device) {
            viewport = rm::Viewport::Create(device, camera, 0, 0, width, height);
            viewport->SetFront(1.0f);
            viewport->SetBack(20000.0f);
            viewport->SetField(field);
        }
    }
    ~Stage()
    {
        rm::SafeRelease(viewport);
        rm::SafeRelease(camera);
        rm::SafeRelease(root);
        rm::SafeRelease(device);
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;
};

} // namespace rmtest
