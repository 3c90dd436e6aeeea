// The viewport's CPU side: projection, picking, draw order, lights and depth modes.
#include "RmTestHelpers.h"
#include "platform/rm/Light.h"
#include "platform/rm/Texture.h"

#include <gtest/gtest.h>

namespace {

using rm::Vec4;
using rmtest::MakeBox;
using rmtest::Stage;
using rm::operator+;
using rm::operator-;

// The tests build small scenes on a device with the null backend and ask the viewport for
// projected points, picks or a RenderPass, then check the numbers and the lists; no picture is
// compared. Stage supplies the root, camera and viewport, with x to the east, y up and z to the
// north. BuildPass walks the tree it is given and fills the pass with draw items, lights and
// ambient, which is where sorting, culling and inherited modes show. The last two tests leave the
// viewport and check texture conversion and mesh building. Frames, meshes, textures and lights
// made by a test are released by it, apart from what Stage owns.
TEST(RmViewport, TransformPutsWorldPointsOnTheRightPixels)
{
    // Camera at the origin looking north (+z): east (+x) is to the right, up is up.
    Stage s(640, 320, rm::BackendKind::Null, { 0, 0, 0 }, { 0, 0, 1 });
    struct Case {
        Vec3 world;
        float x, y, w;
    } cases[] = {
        { { 0, 0, 100 }, 320, 160, 100 },
        { { 50, 0, 100 }, 640, 160, 100 }, // field 0.5 on the 640-wide side: half width at 100 m is 50 m
        { { 0, 25, 100 }, 320, 0, 100 },
        { { -10, -5, 200 }, 288, 176, 200 },
    };
    // Transform gives x and y still multiplied by w, and w is the depth along the view, so pixels
    // come from dividing. For (-10, -5, 200) the half width is 100 m and the half height 50 m: x =
    // 320 - 320 * 10 / 100 = 288 and y = 160 + 160 * 5 / 50 = 176, with y growing downward.
    for (const Case& c : cases) {
        Vec4 out;
        ASSERT_TRUE(s.viewport->Transform(c.world, out));
        EXPECT_NEAR(out.w, c.w, 1e-3f);
        EXPECT_NEAR(out.x / out.w, c.x, 1e-2f);
        EXPECT_NEAR(out.y / out.w, c.y, 1e-2f);
        Vec3 back;
        // The way back takes the divided pixel position and the depth, not the raw x and y from
        // Transform.
        ASSERT_TRUE(s.viewport->InverseTransform(out.x / out.w, out.y / out.w, out.w, back));
        EXPECT_NEAR(back.x, c.world.x, 1e-2f);
        EXPECT_NEAR(back.y, c.world.y, 1e-2f);
        EXPECT_NEAR(back.z, c.world.z, 1e-2f);
    }
    Vec4 behind;
    s.viewport->Transform({ 0, 0, -10 }, behind);
    // A negative w marks a point behind the camera. Test it before dividing, since the division
    // would mirror the point into the picture.
    EXPECT_LT(behind.w, 0.0f);
    float l, r, b, t;
    s.viewport->GetPlane(l, r, b, t);
    EXPECT_FLOAT_EQ(r, 0.5f);
    // The field sets the half width, and the half height follows the viewport's shape: 0.5 * 320 /
    // 640 = 0.25.
    EXPECT_FLOAT_EQ(t, 0.25f);
    EXPECT_FLOAT_EQ(l, -r);
}

TEST(RmViewport, TransformFollowsATurnedCamera)
{
    // Looking east (heading 90) from (0, 10, 0): north is on the left.
    Stage s(200, 100, rm::BackendKind::Null, { 0, 10, 0 }, { 1, 0, 0 });
    Vec4 out;
    // At a depth of 100 m the half width is 50 m, so 20 m to the north lands 40 pixels left of the
    // centre column 100, at 60, and 20 m to the south lands at 140.
    s.viewport->Transform({ 100, 10, 20 }, out);
    EXPECT_LT(out.x / out.w, 100.0f);
    s.viewport->Transform({ 100, 10, -20 }, out);
    EXPECT_GT(out.x / out.w, 100.0f);
}

TEST(RmViewport, PickFindsTheNearestMeshUnderThePixel)
{
    Stage s(320, 200, rm::BackendKind::Null, { 0, 0, 0 }, { 0, 0, 1 });
    rm::Mesh* nearBox = MakeBox({ -5, -5, 95 }, { 5, 5, 105 }, 0xFFFF0000);
    rm::Mesh* farBox = MakeBox({ -20, -20, 290 }, { 20, 20, 310 }, 0xFF00FF00);
    rm::Frame* nearFrame = rm::Frame::Create(s.root);
    rm::Frame* farFrame = rm::Frame::Create(s.root);
    nearFrame->AddVisual(nearBox);
    farFrame->AddVisual(farBox);

    std::vector<rm::PickRecord> picks;
    // The centre pixel lies over both boxes, and the records come back nearest first.
    ASSERT_TRUE(s.viewport->Pick(160, 100, picks));
    ASSERT_EQ(picks.size(), 2u);
    EXPECT_EQ(picks[0].visual, nearBox);
    EXPECT_EQ(picks[0].frame, nearFrame);
    // The distance is to the box's near face at z = 95, not to its centre at 100.
    EXPECT_NEAR(picks[0].distance, 95.0f, 0.1f);
    EXPECT_EQ(picks[1].visual, farBox);

    // Beside the near box only the far one is under the cursor.
    Vec4 p;
    // The point lands at x = 160 + 160 * 18 / 150, about 179. The near box reaches only to about
    // 177 and the far one to about 182, so this pixel lies between the two edges.
    s.viewport->Transform({ 18, 0, 300 }, p);
    ASSERT_TRUE(s.viewport->Pick(static_cast<int>(p.x / p.w), static_cast<int>(p.y / p.w), picks));
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0].visual, farBox);

    // Frames that are not pick-enabled are passed over, children included.
    nearFrame->SetTraversal(true, false);
    // The second flag of SetTraversal governs picking. The first stays true, so the frame would
    // still be drawn.
    s.viewport->Pick(160, 100, picks);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0].visual, farBox);

    // Outside the viewport there is nothing to pick.
    EXPECT_FALSE(s.viewport->Pick(400, 100, picks));
    EXPECT_TRUE(picks.empty());
    nearFrame->Release();
    farFrame->Release();
    nearBox->Release();
    farBox->Release();
}

// The caller owns the returned reference. The surface can be released here because the texture
// keeps it alive.
rm::Texture* SmallTexture(int w, int h)
{
    rm::Surface* surface = rm::Surface::CreatePalette8(w, h);
    rm::Texture* t = rm::Texture::CreateFromSurface(surface);
    surface->Release();
    return t;
}

TEST(RmViewport, DecalsUnderABackToFrontFrameAreDrawnFarthestFirstFacingTheCamera)
{
    Stage s(320, 200, rm::BackendKind::Null, { 0, 0, 0 }, { 0, 0, 1 });
    // This root has no parent, so it is handed to BuildPass as a tree of its own, and its sort
    // mode governs the frames below it.
    rm::Frame* decals = rm::Frame::Create(nullptr);
    decals->SetSortMode(rm::SortMode::BackToFront);
    rm::Texture* texture = SmallTexture(8, 8);
    // The origin is the middle of the 8 by 8 picture, so a decal of 10 by 10 m reaches 5 m to each
    // side of its frame.
    texture->SetDecalOrigin(4, 4);
    texture->SetDecalSize(10, 10);
    // The depths are deliberately out of order, so neither the order of insertion nor its reverse
    // would pass.
    const float depths[] = { 50, 400, 120, 3000, 8 };
    std::vector<rm::Frame*> frames;
    for (float d : depths) {
        rm::Frame* f = rm::Frame::Create(decals);
        f->SetPosition(nullptr, { 0, 0, d });
        f->AddVisual(texture);
        frames.push_back(f);
    }
    rm::RenderPass pass;
    ASSERT_TRUE(s.viewport->BuildPass(decals, pass));
    ASSERT_EQ(pass.items.size(), 5u);
    const float expected[] = { 3000, 400, 120, 50, 8 };
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(pass.items[i].kind, rm::DrawItem::Kind::Decal);
        EXPECT_FLOAT_EQ(pass.items[i].viewDepth, expected[i]);
    }
    // The billboard stands square to the view: corners at +-5 m across and up, centred on the frame.
    const rm::DrawItem& item = pass.items[4];
    EXPECT_NEAR(item.corners[0].x, -5, 1e-4);
    EXPECT_NEAR(item.corners[0].y, 5, 1e-4);
    EXPECT_NEAR(item.corners[2].x, 5, 1e-4);
    EXPECT_NEAR(item.corners[2].y, -5, 1e-4);
    EXPECT_NEAR(item.corners[2].z, 8, 1e-4);

    // Turning the camera turns the billboards with it, and puts a new order.
    s.camera->SetPosition(nullptr, { 0, 0, 3100 });
    s.camera->SetOrientation(nullptr, { 0, 0, -1 }, { 0, 1, 0 });
    s.viewport->BuildPass(decals, pass);
    ASSERT_EQ(pass.items.size(), 5u);
    // From z = 3100 looking south, the view depth is 3100 minus the frame's z. The frame at 8,
    // nearest before, is now farthest at 3092, and the one at 3000 is nearest at 100.
    EXPECT_FLOAT_EQ(pass.items[0].viewDepth, 3100 - 8);
    EXPECT_FLOAT_EQ(pass.items[4].viewDepth, 100);
    EXPECT_NEAR(pass.items[4].corners[0].x, 5, 1e-3); // the viewer's left is now +x
    for (rm::Frame* f : frames)
        f->Release();
    texture->Release();
    decals->Release();
}

TEST(RmViewport, ZBufferModeIsInheritedUntilAFrameSetsItsOwn)
{
    Stage s(320, 200, rm::BackendKind::Null, { 0, 0, 0 }, { 0, 0, 1 });
    rm::Mesh* box = MakeBox({ -1, -1, 20 }, { 1, 1, 22 }, 0xFFFFFFFF);
    rm::Frame* off = rm::Frame::Create(s.root);
    // This frame sets no mode of its own and must take Disable from its parent; its sibling sets
    // Enable, which must win over the same parent.
    rm::Frame* inherits = rm::Frame::Create(off);
    rm::Frame* on = rm::Frame::Create(off);
    off->SetZBufferMode(rm::ZBufferMode::Disable);
    on->SetZBufferMode(rm::ZBufferMode::Enable);
    // One box hangs on four frames, so the four items can differ in depth mode. They are expected
    // in tree order: root, off, inherits, on.
    for (rm::Frame* f : { s.root, off, inherits, on })
        f->AddVisual(box);
    rm::RenderPass pass;
    s.viewport->BuildPass(s.root, pass);
    ASSERT_EQ(pass.items.size(), 4u);
    EXPECT_TRUE(pass.items[0].depthTest);
    EXPECT_FALSE(pass.items[1].depthTest);
    EXPECT_FALSE(pass.items[2].depthTest);
    EXPECT_TRUE(pass.items[3].depthTest);
    // A frame that is not render-enabled hides its subtree.
    off->SetTraversal(false, true);
    s.viewport->BuildPass(s.root, pass);
    // Only the root's own box is left. The setting on the parent also hides the child that has its
    // own depth mode.
    EXPECT_EQ(pass.items.size(), 1u);
    inherits->Release();
    on->Release();
    off->Release();
    box->Release();
}

TEST(RmViewport, MeshesOutsideTheViewAreLeftOut)
{
    Stage s(320, 200, rm::BackendKind::Null, { 0, 0, 0 }, { 0, 0, 1 });
    // Stage puts the back plane at 20000; pulling it in to 1000 leaves 900 inside and 1500 beyond.
    s.viewport->SetBack(1000.0f);
    struct Case {
        Vec3 centre;
        float half;
        bool drawn;
    } cases[] = {
        { { 0, 0, 100 }, 3, true }, { { 0, 0, -100 }, 3, false }, // behind
        { { 500, 0, 100 }, 3, false }, // far right
        { { 0, 0, 1500 }, 3, false }, // beyond the back plane
        { { 52, 0, 100 }, 3, true }, // partly inside the right edge
        { { 0, 0, 900 }, 3, true }, // about two pixels across
        { { 0, 0, 900 }, 0.3f, false }, // less than half a pixel: nothing to see
    };
    // The view is 320 pixels and 900 m wide at a depth of 900. A 6 m box covers about 2.1 pixels
    // there and a 0.6 m box about 0.2. At a depth of 100 the right edge is at 50 m, so a box from
    // 49 to 55 is cut by it and still drawn.
    for (const Case& c : cases) {
        Vec3 h { c.half, c.half, c.half };
        rm::Mesh* box = MakeBox(c.centre - h, c.centre + h, 0xFFFFFFFF);
        rm::Frame* f = rm::Frame::Create(s.root);
        f->AddVisual(box);
        rm::RenderPass pass;
        s.viewport->BuildPass(s.root, pass);
        EXPECT_EQ(!pass.items.empty(), c.drawn) << c.centre.x << " " << c.centre.z;
        // The frame must leave the root before the next case, or its box would turn up in that
        // case's pass as well.
        s.root->DeleteChild(f);
        f->Release();
        box->Release();
    }
}

TEST(RmViewport, LightsAreCappedDirectionalFirstThenNearestPoints)
{
    Stage s(320, 200, rm::BackendKind::Null, { 0, 0, 0 }, { 0, 0, 1 });
    std::vector<rm::Frame*> frames;
    std::vector<rm::Light*> lights;
    // Puts each light on a frame of its own under the root, and keeps both in the lists so that
    // they can be released at the end.
    auto add = [&](rm::LightType type, float r, const Vec3& at) {
        rm::Light* l = rm::Light::Create(type, r, r, r);
        rm::Frame* f = rm::Frame::Create(s.root);
        f->SetPosition(nullptr, at);
        f->AddLight(l);
        frames.push_back(f);
        lights.push_back(l);
        return l;
    };
    // Ten flashes at growing distance, a black one close by, two ambient lights and the sun last.
    for (int i = 0; i < 10; ++i)
        add(rm::LightType::Point, 1.0f, { 0, 0, 100.0f * (10 - i) });
    // At 1 m this would be the nearest point light, so it has to be dropped for its colour before
    // distances decide.
    rm::Light* black = add(rm::LightType::Point, 0.0f, { 0, 0, 1 });
    add(rm::LightType::Ambient, 0.25f, {});
    add(rm::LightType::Ambient, 0.5f, {});
    rm::Light* sun = add(rm::LightType::Directional, 0.5f, {});
    rm::RenderPass pass;
    s.viewport->BuildPass(s.root, pass);
    ASSERT_EQ(pass.lights.size(), static_cast<size_t>(rm::kMaxActiveLights));
    // The sun was added last and still comes first.
    EXPECT_EQ(pass.lights[0].source, sun);
    // Then the points from 100 m to 700 m; the three farthest and the black one stay dark.
    for (int i = 1; i < rm::kMaxActiveLights; ++i) {
        EXPECT_EQ(pass.lights[i].type, rm::LightType::Point);
        EXPECT_FLOAT_EQ(pass.lights[i].position.z, 100.0f * i);
        EXPECT_NE(pass.lights[i].source, black);
    }
    // Ambient lights are summed, 0.25 + 0.5, and take up none of the capped places.
    EXPECT_FLOAT_EQ(pass.ambient.x, 0.75f);
    for (rm::Frame* f : frames)
        f->Release();
    for (rm::Light* l : lights)
        l->Release();
}

TEST(RmViewport, ASeparatelyDrawnRootIsLitByTheCamerasTree)
{
    Stage s(320, 200, rm::BackendKind::Null, { 0, 0, 0 }, { 0, 0, 1 });
    rm::Light* sun = rm::Light::Create(rm::LightType::Directional, 1, 1, 1);
    s.root->AddLight(sun);
    rm::Frame* sea = rm::Frame::Create(nullptr);
    rm::RenderPass pass;
    // The tree being drawn holds no light and is not connected to the camera, so the sun can only
    // have come from the root above the camera.
    s.viewport->BuildPass(sea, pass);
    ASSERT_EQ(pass.lights.size(), 1u);
    EXPECT_EQ(pass.lights[0].source, sun);
    sea->Release();
    sun->Release();
}

TEST(RmTexture, WordsAndColourKeyBecomeRgba)
{
    // The masks come in the order red, green, blue, alpha, so alpha is the top four bits of the
    // word.
    rm::TextureFormat f4444 { false, 16, 0x0F00, 0x00F0, 0x000F, 0xF000 };
    rm::Surface* surface = rm::Surface::CreateWord16(2, 1, f4444);
    surface->Pixels16()[0] = 0x8F00; // red, half alpha
    surface->Pixels16()[1] = 0x0000; // fully clear
    rm::Texture* t = rm::Texture::CreateFromSurface(surface);
    surface->Release();
    std::vector<uint8_t> rgba;
    t->ToRgba(rgba);
    // Four bits widen to eight by multiplying by 17: alpha 8 becomes 136 and red 15 becomes 255.
    EXPECT_EQ(rgba, (std::vector<uint8_t> { 255, 0, 0, 136, 0, 0, 0, 0 }));
    EXPECT_TRUE(t->HasTranslucency());
    t->Release();

    rm::Surface* paletted = rm::Surface::CreatePalette8(2, 1);
    // Only entry 1 is given a colour. Entry 0 stays as created, which the test relies on being
    // black.
    paletted->Palette()[1] = { 10, 20, 30 };
    paletted->Pixels8()[0] = 1;
    paletted->Pixels8()[1] = 0; // black: transparent once the decal transparency is on
    rm::Texture* keyed = rm::Texture::CreateFromSurface(paletted);
    paletted->Release();
    // The same pixels count as opaque until the colour key is switched on.
    EXPECT_FALSE(keyed->HasTranslucency());
    keyed->SetDecalTransparency(true);
    keyed->ToRgba(rgba);
    // The vector still held eight bytes from the first texture, so this also shows that ToRgba
    // replaces the contents and does not append.
    EXPECT_EQ(rgba, (std::vector<uint8_t> { 10, 20, 30, 255, 0, 0, 0, 0 }));
    EXPECT_TRUE(keyed->HasTranslucency());
    keyed->Release();
}

TEST(RmMeshBuilder, CreasedNormalsAndGroupsByTexture)
{
    rm::Mesh* box = MakeBox({ 0, 0, 0 }, { 2, 2, 2 }, 0xFF808080, rm::kGouraudLit);
    ASSERT_EQ(box->GroupCount(), 1);
    const rm::Mesh::Group& g = box->Groups()[0];
    EXPECT_EQ(g.indices.size(), 36u); // six quads as fans of two triangles
    // Crease 0: every corner keeps its own face's normal, so each corner of the cube appears three times.
    EXPECT_EQ(g.vertices.size(), 24u);
    for (const rm::Vertex& v : g.vertices) {
        float len = rm::Length(v.normal);
        // Measured from the centre (1, 1, 1), the corner (2, 2, 2) with an upward normal gives 1.
        // A face wound the other way would give a negative value.
        EXPECT_NEAR(len, 1.0f, 1e-5f);
        // Outward: the normal points away from the centre.
        EXPECT_GT(rm::Dot(v.normal, v.position - Vec3 { 1, 1, 1 }), 0.0f);
    }
    Vec3 least, greatest;
    ASSERT_TRUE(box->GetBox(least, greatest));
    EXPECT_FLOAT_EQ(greatest.y, 2.0f);
    box->Release();

    rm::MeshBuilder* mb = rm::MeshBuilder::Create();
    rm::Texture* t1 = SmallTexture(2, 2);
    for (int i = 0; i < 3; ++i)
        mb->AddVertex({ static_cast<float>(i), 0, static_cast<float>(i % 2) });
    int n = mb->AddNormal({ 0, 1, 0 });
    // Three faces share the same corners, and only the middle one has a texture. Faces 0 and 2
    // must meet in one group although they are not neighbours, which gives that group two
    // triangles, or 6 indices.
    for (int f = 0; f < 3; ++f) {
        int face = mb->AddFace();
        mb->AddFaceCorner(face, 0, n);
        mb->AddFaceCorner(face, 1, n);
        mb->AddFaceCorner(face, 2, n);
        if (f == 1)
            mb->SetFaceTexture(face, t1);
    }
    // The vertices are numbered 0 to 2 and the faces 0 to 2, so vertex 3 and face 7 are refused.
    // Face 0 stays a triangle, as the index count below confirms.
    EXPECT_FALSE(mb->AddFaceCorner(0, 3, n));
    EXPECT_FALSE(mb->AddFaceCorner(7, 0, n));
    rm::Mesh* mesh = mb->CreateMesh();
    ASSERT_EQ(mesh->GroupCount(), 2);
    EXPECT_EQ(mesh->GroupTexture(0), nullptr);
    EXPECT_EQ(mesh->GroupTexture(1), t1);
    EXPECT_EQ(mesh->Groups()[0].indices.size(), 6u);
    // With two groups, index 2 is one past the end and is refused.
    EXPECT_FALSE(mesh->SetGroupColor(2, 0));
    mb->Release();
    mesh->Release();
    // Once the builder and the mesh are gone, only the test's own reference is left, so both have
    // given back theirs.
    EXPECT_EQ(t1->RefCount(), 1);
    t1->Release();
}

} // namespace
