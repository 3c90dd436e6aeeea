// Pictures drawn by the GL back end, compared with golden images within a small tolerance.
// Run with --update-golden (or TM_UPDATE_GOLDEN=1) to rewrite the golden files deliberately.
#include "BmpWrite.h"
#include "RmTestHelpers.h"
#include "engine/Engine3D.h"
#include "platform/rm/Light.h"
#include "platform/rm/Texture.h"
#include "scene/LIGHT.h"
#include "scene/RMTEXTUREMANAGER.h"
#include "scene/SCENE.h"
#include "scene/SCENEOBJECT.h"
#include "scene/SPATIALOBJECT.h"
#include "support/GlTestEnvironment.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using rm::Vec4;
using rmtest::MakeBox;
using rmtest::Stage;
using rm::operator+;
using rm::operator-;

constexpr uint16_t kBackground = 0x07E0 >> 1; // a dark green no test draws

struct Rgb {
    int r, g, b;
};
Rgb ToRgb(uint16_t p)
{
    return { (p >> 11) << 3, ((p >> 5) & 63) << 2, (p & 31) << 3 };
}

// Compares a picture with its golden file: at most 0.5 % of the pixels may differ by more than 24 in a channel.
void CompareWithGolden(const std::string& name, const std::vector<uint16_t>& pixels, int w, int h)
{
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    for (int i = 0; i < w * h; ++i) {
        Rgb c = ToRgb(pixels[i]);
        rgb[i * 3] = static_cast<uint8_t>(c.r), rgb[i * 3 + 1] = static_cast<uint8_t>(c.g);
        rgb[i * 3 + 2] = static_cast<uint8_t>(c.b);
    }
    std::string path = testsupport::GoldenPath("rm/" + name + ".bmp");
    if (testsupport::UpdateGolden()) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(bmp::Write24(path, w, h, rgb));
        return;
    }
    std::string bytes;
    ASSERT_TRUE(testsupport::ReadFile(path, bytes)) << "no golden image " << path;
    int gw = 0, gh = 0;
    std::vector<uint8_t> golden;
    ASSERT_TRUE(bmp::Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), gw, gh, golden));
    ASSERT_EQ(gw, w);
    ASSERT_EQ(gh, h);
    int bad = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) {
        for (int c = 0; c < 3; ++c) {
            if (std::abs(rgb[i + c] - golden[i + c]) > 24) {
                ++bad;
                break;
            }
        }
    }
    EXPECT_LE(bad, w * h / 200) << name << ": " << bad << " pixels differ";
    if (bad > w * h / 200)
        bmp::Write24(name + "_actual.bmp", w, h, rgb);
}

std::vector<uint16_t> ReadBack(rm::Device* device, int w, int h)
{
    std::vector<uint16_t> pixels(static_cast<size_t>(w) * h, kBackground);
    EXPECT_TRUE(device->ReadBack(pixels.data(), w * 2, Rect { 0, 0, w, h }));
    return pixels;
}

class RenderTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Held until the process ends, so that Mesa's driver is still loaded when the leak check
        // runs and its own allocations can be told apart (and suppressed) by their frames.
        static rm::Device* keepDriverLoaded = rm::Device::Create(8, 8, rm::BackendKind::Gl);
        ASSERT_NE(keepDriverLoaded, nullptr) << "OpenGL 3.3 is needed (SDL_VIDEODRIVER=offscreen, Mesa llvmpipe)";
    }
};

TEST_F(RenderTest, LitModelShowsItsSunSideBrighter)
{
    Stage s(160, 100, rm::BackendKind::Gl, { 40, 25, -60 }, { -40, -20, 60 });
    s.device->SetTextureFilter(rm::TextureFilter::Nearest);
    // A hull with a superstructure, lit by a sun from the east-south-east and a dim ambient light.
    rm::Mesh* hull = MakeBox({ -5, 0, -30 }, { 5, 6, 30 }, 0xFFC0C0C0);
    rm::Mesh* bridge = MakeBox({ -3, 6, -5 }, { 3, 14, 5 }, 0xFFC08040, rm::kGouraudLit);
    rm::Frame* ship = rm::Frame::Create(s.root);
    rm::Frame* superstructure = rm::Frame::Create(ship);
    ship->AddVisual(hull);
    superstructure->AddVisual(bridge);
    superstructure->SetPosition(ship, { 0, 0, 8 });
    ship->SetOrientation(nullptr, { 0.3f, 0, 1 }, { 0, 1, 0 });
    rm::Light* ambient = rm::Light::Create(rm::LightType::Ambient, 0.2f, 0.2f, 0.2f);
    rm::Light* sun = rm::Light::Create(rm::LightType::Directional, 0.8f, 0.8f, 0.8f);
    rm::Frame* sunFrame = rm::Frame::Create(s.root);
    sunFrame->SetOrientation(nullptr, { -1, -0.7f, 0.3f }, { 0, 1, 0 });
    sunFrame->AddLight(sun);
    s.root->AddLight(ambient);

    s.viewport->Clear();
    ASSERT_TRUE(s.viewport->Render(s.root));
    std::vector<uint16_t> pixels = ReadBack(s.device, 160, 100);
    // The sun shines on the +x side, which the camera sees beside the shaded stern.
    auto pixelAt = [&](const Vec3& local) {
        Vec4 p;
        s.viewport->Transform(ship->WorldMatrix().TransformPoint(local), p);
        return ToRgb(pixels[static_cast<int>(p.y / p.w) * 160 + static_cast<int>(p.x / p.w)]);
    };
    Rgb sunSide = pixelAt({ 5, 3, -20 });
    Rgb stern = pixelAt({ 0, 3, -30 });
    EXPECT_GT(sunSide.r, stern.r + 40);
    EXPECT_GT(sunSide.r, 150);
    EXPECT_EQ(pixels[0], kBackground); // nothing drawn there: the back buffer keeps its pixel
    CompareWithGolden("lit_model", pixels, 160, 100);
    sunFrame->Release();
    superstructure->Release();
    ship->Release();
    sun->Release();
    ambient->Release();
    hull->Release();
    bridge->Release();
}

// A generated ship model on the sea, lit by the battle's two lights, with its shadow.
TEST_F(RenderTest, GeneratedShipModelIsLitAndShadowed)
{
    Engine3D engine;
    Engine3DSettings settings = testsupport::SmallGlEngineSettings();
    ASSERT_TRUE(engine.Init(settings));
    engine.textureManager->AddSearchPath(testsupport::GamedataPath("Textures").c_str());
    LIGHT ambient(0, 128, 128, 128);
    LIGHT sun(3, 128, 128, 128);
    sun.lightYaw = 90;
    sun.lightPitch = -30;
    sun.Update();
    engine.scene->AddObject(&ambient);
    engine.scene->AddObject(&sun);
    std::string path = testsupport::GamedataPath("Meshes/Fletcher.z3d");
    SPATIALOBJECT ship;
    ASSERT_TRUE(ship.Load(path.c_str(), &sun, -1)) << path;
    engine.scene->AddObject(&ship);
    ship.partPositions[0] = { 0, 0, 0 };
    ship.partYaw[0] = 300;
    ship.Update();
    engine.cameraFrame->SetPosition(nullptr, { 60, 35, -110 });
    engine.cameraFrame->SetOrientation(nullptr, { -60, -35, 110 }, { 0, 1, 0 });

    platform::Surface back(200, 120);
    back.Fill(kBackground);
    engine.ClearZBuffer();
    engine.Render(nullptr, nullptr, false, &back);
    std::vector<uint16_t> pixels(back.Pixels(), back.Pixels() + 200 * 120);
    // The ship fills the middle of the picture; its sunny side is lit, not black.
    Vec4 mid;
    engine.viewport->Transform({ 0, 3, 0 }, mid);
    Rgb centre = ToRgb(pixels[static_cast<int>(mid.y / mid.w) * 200 + static_cast<int>(mid.x / mid.w)]);
    EXPECT_NE(pixels[static_cast<int>(mid.y / mid.w) * 200 + static_cast<int>(mid.x / mid.w)], kBackground);
    EXPECT_GT(centre.r + centre.g + centre.b, 120);
    CompareWithGolden("ship_model", pixels, 200, 120);
    engine.scene->RemoveObject(&ship);
    engine.scene->RemoveObject(&sun);
    engine.scene->RemoveObject(&ambient);
}

// A sea plane from the engine's render pass, by day and by night.
TEST_F(RenderTest, SeaFogTurnsToTheSkyByDayAndToBlackAtNight)
{
    for (bool night : { false, true }) {
        Engine3D engine;
        Engine3DSettings settings;
        settings.screenX = 160;
        settings.screenY = 120;
        settings.viewport = { 0, 0, 160, 80 };
        settings.viewDistance = 10000.0f;
        settings.fov = 60.0f;
        settings.backend = rm::BackendKind::Gl;
        ASSERT_TRUE(engine.Init(settings));
        // At 34 m the row just below the horizon meets the sea some 9.4 km off: beyond the fog's end.
        engine.cameraFrame->SetPosition(nullptr, { 0, 34, 0 });
        engine.cameraFrame->SetOrientation(nullptr, { 0, 0, 1 }, { 0, 1, 0 });

        SCENEOBJECT sea;
        sea.kind = SCENEOBJECT::kOcean;
        sea.frame = rm::Frame::Create(nullptr);
        rm::MeshBuilder* mb = rm::MeshBuilder::Create();
        const float h = 20000.0f;
        mb->AddVertex({ -h, 0, h });
        mb->AddVertex({ h, 0, h });
        mb->AddVertex({ h, 0, -h });
        mb->AddVertex({ -h, 0, -h });
        int n = mb->AddNormal({ 0, 1, 0 });
        int f = mb->AddFace();
        for (int c : { 0, 1, 2, 3 })
            mb->AddFaceCorner(f, c, n);
        mb->SetColor(0xFF245468);
        mb->SetQuality(rm::kFlatUnlit);
        rm::Mesh* plane = mb->CreateMesh();
        mb->Release();
        sea.frame->AddVisual(plane);
        engine.scene->AddObject(&sea);

        platform::Surface back(160, 120);
        back.Fill(kBackground);
        engine.ClearZBuffer();
        engine.Render(&sea, nullptr, night, &back);
        std::vector<uint16_t> pixels(back.Pixels(), back.Pixels() + 160 * 120);
        // Near water (about 300 m off) keeps its colour; the row at the horizon is all fog;
        // below the viewport nothing changes.
        Rgb nearWater = ToRgb(pixels[79 * 160 + 80]);
        EXPECT_NEAR(nearWater.b, 0x68, 12);
        Rgb horizon = ToRgb(pixels[40 * 160 + 80]);
        if (night)
            EXPECT_LT(horizon.b, 40);
        else
            EXPECT_GT(horizon.b, 200);
        EXPECT_EQ(pixels[100 * 160 + 80], kBackground);
        CompareWithGolden(night ? "fog_night" : "fog_day", pixels, 160, 120);
        engine.scene->RemoveObject(&sea);
        rm::SafeRelease(sea.frame);
        plane->Release();
    }
}

TEST_F(RenderTest, DecalLeavesItsTransparentTexelsOut)
{
    Stage s(64, 64, rm::BackendKind::Gl, { 0, 0, 0 }, { 0, 0, 1 });
    // A ring: black centre and corners are transparent, the ring itself orange.
    rm::Surface* surface = rm::Surface::CreatePalette8(16, 16);
    surface->Palette()[1] = { 255, 128, 0 };
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            int dx = x - 8, dy = y - 8, d2 = dx * dx + dy * dy;
            surface->Pixels8()[y * 16 + x] = (d2 >= 16 && d2 < 49) ? 1 : 0;
        }
    }
    surface->MarkChanged();
    rm::Texture* ring = rm::Texture::CreateFromSurface(surface);
    surface->Release();
    ring->SetDecalTransparency(true);
    ring->SetDecalOrigin(8, 8);
    ring->SetDecalSize(20, 20);
    rm::Frame* decalRoot = rm::Frame::Create(nullptr);
    decalRoot->SetSortMode(rm::SortMode::BackToFront);
    rm::Frame* decal = rm::Frame::Create(decalRoot);
    decal->SetPosition(nullptr, { 0, 0, 20 });
    decal->AddVisual(ring);
    // A blue wall behind the decal shows through its hole.
    rm::Mesh* wall = MakeBox({ -50, -50, 40 }, { 50, 50, 41 }, 0xFF0000FF, rm::kFlatUnlit);
    rm::Frame* wallFrame = rm::Frame::Create(s.root);
    wallFrame->AddVisual(wall);

    s.viewport->Clear();
    s.viewport->Render(s.root);
    s.viewport->Render(decalRoot);
    std::vector<uint16_t> pixels = ReadBack(s.device, 64, 64);
    Rgb centre = ToRgb(pixels[32 * 64 + 32]);
    EXPECT_EQ(centre.b, 248);
    EXPECT_EQ(centre.r, 0);
    Rgb onRing = ToRgb(pixels[32 * 64 + 32 + 22]);
    EXPECT_GT(onRing.r, 200);
    CompareWithGolden("decal_alpha", pixels, 64, 64);
    decal->Release();
    decalRoot->Release();
    wallFrame->Release();
    wall->Release();
    ring->Release();
}

TEST_F(RenderTest, FrameWithoutZBufferDrawsOverNearerGeometry)
{
    Stage s(64, 64, rm::BackendKind::Gl, { 0, 0, 0 }, { 0, 0, 1 });
    rm::Mesh* nearBox = MakeBox({ -10, -10, 20 }, { 10, 10, 22 }, 0xFFFF0000, rm::kFlatUnlit);
    rm::Mesh* farBox = MakeBox({ -4, -4, 60 }, { 4, 4, 62 }, 0xFF00FF00, rm::kFlatUnlit);
    rm::Frame* nearFrame = rm::Frame::Create(s.root);
    rm::Frame* wakes = rm::Frame::Create(s.root);
    nearFrame->AddVisual(nearBox);
    wakes->AddVisual(farBox);
    wakes->SetZBufferMode(rm::ZBufferMode::Disable);
    s.viewport->Clear();
    s.viewport->Render(s.root);
    std::vector<uint16_t> pixels = ReadBack(s.device, 64, 64);
    EXPECT_EQ(pixels[32 * 64 + 32], 0x07E0); // green over red
    EXPECT_EQ(pixels[32 * 64 + 10], 0xF800);
    CompareWithGolden("zbuffer_off", pixels, 64, 64);

    // With the depth test on the nearer red box hides it.
    wakes->SetZBufferMode(rm::ZBufferMode::FromParent);
    s.viewport->Clear();
    s.viewport->Render(s.root);
    pixels = ReadBack(s.device, 64, 64);
    EXPECT_EQ(pixels[32 * 64 + 32], 0xF800);
    nearFrame->Release();
    wakes->Release();
    nearBox->Release();
    farBox->Release();
}

// Shadows of boxes with faces left out, under a sun 30 degrees high travelling east: a point at
// height y throws its shadow 1.732 y further east. The shadow falls on nothing, so it reads back black.
TEST_F(RenderTest, ShadowCoversWhatTheLightCannotReach)
{
    struct Case {
        const char* name;
        int faces;
        Vec3 least, greatest;
        float shadowed[2], lit[2]; // x on the plane along z = 0
    } cases[] = {
        { "box", rmtest::kAllFaces, { -1, 0, -1 }, { 1, 4, 1 }, { 3, 7 }, { 9, 11 } },
        { "box without a lid", rmtest::kAllFaces & ~rmtest::kTop, { -1, 0, -1 }, { 1, 4, 1 }, { 3, 7 }, { 9, 11 } },
        // Light entering at the top falls on the inside of the east wall, whose shadow reaches x = 7.9.
        { "tall tube", rmtest::kNearZ | rmtest::kFarZ | rmtest::kWestX | rmtest::kEastX, { -1, 0, -1 }, { 1, 4, 1 },
            { 3, 7 }, { 9, 11 } },
        // A short wide tube lets the sun through to the plane inside it.
        { "short tube", rmtest::kNearZ | rmtest::kFarZ | rmtest::kWestX | rmtest::kEastX, { -4, 0, -4 }, { 4, 1, 4 },
            { 4.5f, 5.5f }, { 0, 1 } },
    };
    for (const Case& c : cases) {
        Stage s(120, 80, rm::BackendKind::Gl, { 3, 60, -30 }, { 0, -60, 30 });
        rm::Mesh* mesh = MakeBox(c.least, c.greatest, 0xFFFFFFFF, rm::kFlatUnlit, c.faces);
        rm::Light* sun = rm::Light::Create(rm::LightType::Directional, 1, 1, 1);
        rm::Frame* sunFrame = rm::Frame::Create(s.root);
        sunFrame->SetOrientation(nullptr, { 0.8660254f, -0.5f, 0 }, { 0, 1, 0 });
        sunFrame->AddLight(sun);
        rm::Shadow* shadow = rm::Shadow::Create(mesh, sun, { 0, 0, 0 }, { 0, 1, 0 });
        rm::Frame* frame = rm::Frame::Create(s.root);
        frame->AddVisual(mesh);
        frame->AddVisual(shadow);
        s.viewport->Clear();
        ASSERT_TRUE(s.viewport->Render(s.root));
        std::vector<uint16_t> pixels = ReadBack(s.device, 120, 80);
        auto at = [&](float x) {
            Vec4 p;
            s.viewport->Transform({ x, 0, 0 }, p);
            return pixels[static_cast<int>(p.y / p.w) * 120 + static_cast<int>(p.x / p.w)];
        };
        for (float x : c.shadowed)
            EXPECT_EQ(at(x), 0) << c.name << " at x " << x;
        for (float x : c.lit)
            EXPECT_EQ(at(x), kBackground) << c.name << " at x " << x;
        frame->Release();
        sunFrame->Release();
        shadow->Release();
        sun->Release();
        mesh->Release();
    }
}

// Two viewports share the device's picture: clearing one leaves what the other drew.
TEST_F(RenderTest, ViewportsSideBySideKeepEachOthersPicture)
{
    Stage s(64, 32, rm::BackendKind::Gl, { 0, 0, 0 }, { 0, 0, 1 });
    rm::Viewport* right = rm::Viewport::Create(s.device, s.camera, 32, 0, 32, 32);
    ASSERT_NE(right, nullptr);
    s.viewport->Release();
    s.viewport = rm::Viewport::Create(s.device, s.camera, 0, 0, 32, 32);
    rm::Mesh* wall = MakeBox({ -50, -50, 40 }, { 50, 50, 41 }, 0xFFFF0000, rm::kFlatUnlit);
    rm::Frame* frame = rm::Frame::Create(s.root);
    frame->AddVisual(wall);
    for (int frameNumber = 0; frameNumber < 2; ++frameNumber) {
        s.viewport->Clear();
        ASSERT_TRUE(s.viewport->Render(s.root));
        right->Clear();
        std::vector<uint16_t> pixels = ReadBack(s.device, 64, 32);
        EXPECT_EQ(pixels[16 * 64 + 16], 0xF800) << frameNumber;
        EXPECT_EQ(pixels[16 * 64 + 48], kBackground) << frameNumber;
        ASSERT_TRUE(right->Render(s.root));
        pixels = ReadBack(s.device, 64, 32);
        EXPECT_EQ(pixels[16 * 64 + 16], 0xF800) << frameNumber;
        EXPECT_EQ(pixels[16 * 64 + 48], 0xF800) << frameNumber;
    }
    // Cleared again, the left one has nothing left to give.
    s.viewport->Clear();
    std::vector<uint16_t> pixels = ReadBack(s.device, 64, 32);
    EXPECT_EQ(pixels[16 * 64 + 16], kBackground);
    EXPECT_EQ(pixels[16 * 64 + 48], 0xF800);
    frame->Release();
    wall->Release();
    right->Release();
}

// A read-back rectangle of any width and place copies exactly the drawn pixels inside it.
TEST_F(RenderTest, ReadBackCopiesOnlyDrawnPixelsOfItsRectangle)
{
    Stage s(40, 24, rm::BackendKind::Gl, { 0, 0, 0 }, { 0, 0, 1 });
    // A red wall over the left part of the view.
    rm::Mesh* wall = MakeBox({ -50, -50, 40 }, { -5, 50, 41 }, 0xFFFF0000, rm::kFlatUnlit);
    rm::Frame* frame = rm::Frame::Create(s.root);
    frame->AddVisual(wall);
    s.viewport->Clear();
    ASSERT_TRUE(s.viewport->Render(s.root));
    std::vector<uint16_t> full = ReadBack(s.device, 40, 24);
    const Rect rects[] = { { 3, 2, 16, 9 }, { 0, 0, 40, 24 }, { 11, 5, 38, 23 }, { 17, 1, 18, 2 } };
    for (const Rect& r : rects) {
        std::vector<uint16_t> pixels(40 * 24, kBackground);
        ASSERT_TRUE(s.device->ReadBack(pixels.data(), 40 * 2, r));
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 40; ++x) {
                bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                ASSERT_EQ(pixels[y * 40 + x], inside ? full[y * 40 + x] : kBackground)
                    << x << ", " << y << " of " << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom;
            }
        }
    }
    EXPECT_EQ(full[12 * 40 + 2], 0xF800);
    EXPECT_EQ(full[12 * 40 + 38], kBackground);
    frame->Release();
    wall->Release();
}

// A part smaller than a pixel still shows where it covers a pixel centre, at any edge of a
// viewport that does not start at the device's corner.
TEST_F(RenderTest, SpeckOverAPixelCentreIsDrawn)
{
    Stage s(64, 48, rm::BackendKind::Gl, { 0, 0, 0 }, { 0, 0, 1 });
    s.viewport->Release();
    s.viewport = rm::Viewport::Create(s.device, s.camera, 16, 8, 32, 32);
    s.viewport->SetBack(1000.0f);
    const Point pixels[] = { { 16, 8 }, { 47, 39 }, { 16, 39 }, { 47, 8 }, { 30, 21 } };
    for (const Point& at : pixels) {
        // Nine tenths of a pixel wide, around the pixel's centre: big enough not to be left out
        // as a whole, too small to reach the next pixel's centre.
        Vec3 centre, corner;
        ASSERT_TRUE(s.viewport->InverseTransform(at.x + 0.5f, at.y + 0.5f, 100.0f, centre));
        ASSERT_TRUE(s.viewport->InverseTransform(at.x + 0.95f, at.y + 0.5f, 100.0f, corner));
        const float r = corner.x - centre.x;
        rm::Mesh* speck = MakeBox({ centre.x - r, centre.y - r, 100 }, { centre.x + r, centre.y + r, 100 + r / 10 },
            0xFFFF0000, rm::kFlatUnlit);
        rm::Frame* frame = rm::Frame::Create(s.root);
        frame->AddVisual(speck);
        s.viewport->Clear();
        ASSERT_TRUE(s.viewport->Render(s.root));
        std::vector<uint16_t> picture = ReadBack(s.device, 64, 48);
        EXPECT_EQ(picture[at.y * 64 + at.x], 0xF800) << at.x << ", " << at.y;
        int drawn = 0;
        for (uint16_t p : picture)
            drawn += p == 0xF800;
        EXPECT_EQ(drawn, 1) << at.x << ", " << at.y;
        s.root->DeleteChild(frame);
        frame->Release();
        speck->Release();
    }
}

// Many parts, prepared on several threads, are drawn in the order they came: of walls in one
// plane the first keeps the picture, the depth test letting no later one over it.
TEST_F(RenderTest, ManyPartsDrawInTheirOrder)
{
    Stage s(32, 32, rm::BackendKind::Gl, { 0, 0, 0 }, { 0, 0, 1 });
    const int count = 96;
    auto colour = [](int i) { return static_cast<uint32_t>(0xFF000000u | (i * 8) << 16 | (255 - i * 2) << 8 | 0x40); };
    auto pixel = [&](int i) {
        uint32_t c = colour(i);
        return static_cast<uint16_t>(((c >> 19) & 0x1F) << 11 | ((c >> 10) & 0x3F) << 5 | ((c >> 3) & 0x1F));
    };
    std::vector<rm::Mesh*> walls;
    std::vector<rm::Frame*> frames;
    for (int i = 0; i < count; ++i) {
        walls.push_back(MakeBox({ -40, -40, 50 }, { 40, 40, 51 }, colour(i), rm::kFlatUnlit, rmtest::kNearZ));
        frames.push_back(rm::Frame::Create(s.root));
        frames.back()->AddVisual(walls.back());
    }
    auto centre = [&]() {
        s.viewport->Clear();
        EXPECT_TRUE(s.viewport->Render(s.root));
        return ReadBack(s.device, 32, 32)[16 * 32 + 16];
    };
    EXPECT_EQ(centre(), pixel(0));
    // The first wall taken away, then put back last: the second, then the third comes first.
    s.root->DeleteChild(frames[0]);
    EXPECT_EQ(centre(), pixel(1));
    s.root->AddChild(frames[0]);
    s.root->DeleteChild(frames[1]);
    EXPECT_EQ(centre(), pixel(2));
    for (rm::Frame* f : frames)
        f->Release();
    for (rm::Mesh* m : walls)
        m->Release();
}

// Decals may be drawn out of their order to share a texture only where they do not overlap:
// without depth the last drawn shows, so the nearest red one must still come after the blue one.
TEST_F(RenderTest, OverlappingDecalsKeepTheirOrder)
{
    Stage s(64, 64, rm::BackendKind::Gl, { 0, 0, 0 }, { 0, 0, 1 });
    auto solid = [](uint8_t r, uint8_t g, uint8_t b) {
        rm::Surface* surface = rm::Surface::CreatePalette8(4, 4);
        surface->Palette()[1] = { r, g, b };
        for (int i = 0; i < 16; ++i)
            surface->Pixels8()[i] = 1;
        surface->MarkChanged();
        rm::Texture* texture = rm::Texture::CreateFromSurface(surface);
        surface->Release();
        texture->SetDecalOrigin(2, 2);
        texture->SetDecalSize(10, 10);
        return texture;
    };
    rm::Texture* red = solid(255, 0, 0);
    rm::Texture* blue = solid(0, 0, 255);
    rm::Frame* decalRoot = rm::Frame::Create(nullptr);
    decalRoot->SetSortMode(rm::SortMode::BackToFront);
    decalRoot->SetZBufferMode(rm::ZBufferMode::Disable);
    struct Place {
        Vec3 at;
        rm::Texture* texture;
    } places[] = {
        { { 0, 0, 40 }, red },
        { { -12, 12, 35 }, red }, // off to the side: free to join the first
        { { 0, 0, 30 }, blue },
        { { 0, 0, 20 }, red },
    };
    std::vector<rm::Frame*> frames;
    for (const Place& p : places) {
        frames.push_back(rm::Frame::Create(decalRoot));
        frames.back()->SetPosition(nullptr, p.at);
        frames.back()->AddVisual(p.texture);
    }
    s.viewport->Clear();
    ASSERT_TRUE(s.viewport->Render(decalRoot));
    std::vector<uint16_t> pixels = ReadBack(s.device, 64, 64);
    EXPECT_EQ(pixels[32 * 64 + 32], 0xF800);
    Vec4 side;
    s.viewport->Transform({ -12, 12, 35 }, side);
    EXPECT_EQ(pixels[static_cast<int>(side.y / side.w) * 64 + static_cast<int>(side.x / side.w)], 0xF800);
    for (rm::Frame* f : frames)
        f->Release();
    decalRoot->Release();
    red->Release();
    blue->Release();
}

} // namespace
