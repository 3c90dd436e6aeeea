// What a shadow is cast from: a mesh's positions taken once, and whether its faces bound a solid.
#include "RmTestHelpers.h"

#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace rmtest;

// A mesh of one group from quads given by their corner positions (clockwise seen from outside).
rm::Mesh* MakeQuads(const std::vector<std::array<Vec3, 4>>& quads)
{
    rm::MeshBuilder* mb = rm::MeshBuilder::Create();
    int n = mb->AddNormal({ 0, 1, 0 });
    for (const auto& q : quads) {
        int face = mb->AddFace();
        for (const Vec3& p : q)
            mb->AddFaceCorner(face, mb->AddVertex(p), n);
    }
    mb->SetQuality(rm::kFlatLit);
    rm::Mesh* mesh = mb->CreateMesh();
    mb->Release();
    return mesh;
}

TEST(RmShadowOutline, TellsSolidsAndTheirMissingCapsFromOpenShapes)
{
    struct Case {
        const char* name;
        rm::Mesh* mesh;
        size_t points, triangles;
        bool closed;
        size_t caps;
    };
    const Vec3 a { -1, 0, -1 }, b { 1, 4, 1 };
    // Two boxes meeting along one edge: that edge is met twice each way.
    rm::Mesh* pair = MakeQuads({
        { { { 0, 0, 0 }, { 0, 1, 0 }, { 1, 1, 0 }, { 1, 0, 0 } } }, // first box, -z
        { { { 1, 0, 1 }, { 1, 1, 1 }, { 0, 1, 1 }, { 0, 0, 1 } } }, // +z
        { { { 0, 0, 1 }, { 0, 1, 1 }, { 0, 1, 0 }, { 0, 0, 0 } } }, // -x
        { { { 1, 0, 0 }, { 1, 1, 0 }, { 1, 1, 1 }, { 1, 0, 1 } } }, // +x
        { { { 0, 1, 0 }, { 0, 1, 1 }, { 1, 1, 1 }, { 1, 1, 0 } } }, // +y
        { { { 0, 0, 1 }, { 0, 0, 0 }, { 1, 0, 0 }, { 1, 0, 1 } } }, // -y
        { { { 1, 1, 0 }, { 1, 2, 0 }, { 2, 2, 0 }, { 2, 1, 0 } } }, // second box, one unit up and east
        { { { 2, 1, 1 }, { 2, 2, 1 }, { 1, 2, 1 }, { 1, 1, 1 } } },
        { { { 1, 1, 1 }, { 1, 2, 1 }, { 1, 2, 0 }, { 1, 1, 0 } } },
        { { { 2, 1, 0 }, { 2, 2, 0 }, { 2, 2, 1 }, { 2, 1, 1 } } },
        { { { 1, 2, 0 }, { 1, 2, 1 }, { 2, 2, 1 }, { 2, 2, 0 } } },
        { { { 1, 1, 1 }, { 1, 1, 0 }, { 2, 1, 0 }, { 2, 1, 1 } } },
    });
    // Three fins on one edge: no solid, whatever caps.
    rm::Mesh* fins = MakeQuads({
        { { { 0, 0, 0 }, { 0, 1, 0 }, { 1, 1, 0 }, { 1, 0, 0 } } },
        { { { 0, 1, 0 }, { 0, 0, 0 }, { 0, 0, 1 }, { 0, 1, 1 } } },
        { { { 0, 0, 0 }, { 0, 1, 0 }, { -1, 1, 0 }, { -1, 0, 0 } } },
    });
    // A tube whose top rim is bent: that opening cannot be capped flat.
    rm::Mesh* bent = MakeQuads({
        { { { -1, 0, -1 }, { -1, 4, -1 }, { 1, 5, -1 }, { 1, 0, -1 } } },
        { { { 1, 0, 1 }, { 1, 4, 1 }, { -1, 4, 1 }, { -1, 0, 1 } } },
        { { { -1, 0, 1 }, { -1, 4, 1 }, { -1, 4, -1 }, { -1, 0, -1 } } },
        { { { 1, 0, -1 }, { 1, 5, -1 }, { 1, 4, 1 }, { 1, 0, 1 } } },
    });
    Case cases[] = {
        { "closed box", MakeBox(a, b, 0xFFFFFFFF), 8, 12, true, 0 },
        { "box without a bottom", MakeBox(a, b, 0xFFFFFFFF, rm::kFlatLit, kAllFaces & ~kBottom), 8, 10, true, 1 },
        { "tube", MakeBox(a, b, 0xFFFFFFFF, rm::kFlatLit, kNearZ | kFarZ | kWestX | kEastX), 8, 8, true, 2 },
        { "plate", MakeBox(a, b, 0xFFFFFFFF, rm::kFlatLit, kTop), 4, 2, true, 1 },
        { "two boxes on one edge", pair, 14, 24, true, 0 },
        { "fins", fins, 8, 6, false, 0 },
        { "bent tube", bent, 8, 8, false, 0 },
    };
    for (const Case& c : cases) {
        const rm::Mesh::Outline& o = c.mesh->ShadowOutline();
        EXPECT_EQ(o.points.size(), c.points) << c.name;
        EXPECT_EQ(o.indices.size(), c.triangles * 3) << c.name;
        EXPECT_EQ(o.closed, c.closed) << c.name;
        EXPECT_EQ(o.caps.size(), c.caps) << c.name;
        for (const auto& cap : o.caps)
            EXPECT_EQ(cap.size(), 4u) << c.name;
        c.mesh->Release();
    }
}

TEST(RmShadowOutline, FollowsChangedVerticesAndLeavesOutFacesWithoutArea)
{
    rm::Mesh* box = MakeBox({ 0, 0, 0 }, { 2, 2, 2 }, 0xFFFFFFFF);
    ASSERT_TRUE(box->ShadowOutline().closed);
    // Flattening the box to a square: its sides lose their area, top and bottom stay.
    std::vector<rm::Vertex> vertices(box->GroupVertexCount(0));
    ASSERT_TRUE(box->GetVertices(0, 0, static_cast<int>(vertices.size()), vertices.data()));
    for (rm::Vertex& v : vertices)
        v.position.y = 0;
    ASSERT_TRUE(box->SetVertices(0, 0, static_cast<int>(vertices.size()), vertices.data()));
    const rm::Mesh::Outline& flat = box->ShadowOutline();
    EXPECT_EQ(flat.points.size(), 4u);
    EXPECT_EQ(flat.indices.size(), 4u * 3);
    EXPECT_TRUE(flat.closed); // the two squares face opposite ways
    box->Release();
}

} // namespace
