// Models built from .z3d files: parts, dummies, variant textures, split vertices, posing,
// hiding, picking on a generated ship, and refusal of bad files.
#include "scene/SPATIALOBJECT.h"

#include "platform/Log.h"
#include "platform/rm/RmMath.h"
#include "scene/LIGHT.h"
#include "scene/ObjectTracker.h"
#include "scene/RMTEXTUREMANAGER.h"
#include "scene/SCENE.h"
#include "scene/SceneServices.h"
#include "support/TestSupport.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using rm::Vec4;

// A 2 x 2 8-bit bitmap of one grey colour.
std::string TinyBitmap()
{
    // The sizes are the 14-byte file header, the 40-byte info header, 256 palette entries of 4
    // bytes and 8 bytes of pixels: two rows of 2 pixels, each padded to 4 bytes. Filling with
    // zeros settles every field not set below.
    std::string b(14 + 40 + 1024 + 8, '\0');
    // Writes the lowest byte first, as the format requires, whatever the byte order of the host.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<char>(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put32(2, static_cast<uint32_t>(b.size()));
    // The pixels start right after the palette, at byte 1078.
    put32(10, 14 + 40 + 1024);
    put32(14, 40);
    put32(18, 2);
    put32(22, 2);
    // Planes and bits per pixel are 16-bit fields; their high bytes stay zero from the fill.
    b[26] = 1;
    b[28] = 8;
    b[54 + 4] = b[54 + 5] = b[54 + 6] = 90; // colour 1
    for (size_t i = 54 + 1024; i < b.size(); ++i)
        b[i] = 1;
    return b;
}

// At file level because RecordBox is a free function and cannot reach the fixture. SetUp empties
// it so that one test's messages do not count in the next.
std::vector<std::string> boxes;
void RecordBox(const char* text)
{
    boxes.push_back(text);
}

// Gives each test a null-backend device, a texture cache that searches a scratch folder, and a
// scene with camera and viewport, all installed in the global Services(). Models are locals of the
// test bodies, so they are gone before TearDown counts the textures still held.
class SpatialObjectTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir.File("Textures"));
        for (const char* name : { "TURRET.BMP", "TURRET_2.BMP" })
            ASSERT_TRUE(testsupport::WriteFile(dir.File(std::string("Textures/") + name), TinyBitmap()));
        device = rm::Device::Create(320, 200, rm::BackendKind::Null);
        cache = new RMTEXTUREMANAGER(device);
        cache->EnumTextureFormats(device);
        cache->AddSearchPath((dir.Path() + "/Textures").c_str());
        camera = rm::Frame::Create(scene.objectFrame);
        viewport = rm::Viewport::Create(device, camera, 0, 0, 320, 200);
        viewport->SetBack(20000.0f);
        // Copied before the fields below are overwritten, so that TearDown can put the whole set
        // back.
        saved = Services();
        Services().textureManager = cache;
        Services().scene = &scene;
        Services().viewport = viewport;
        Services().errorBox = RecordBox;
        boxes.clear();
    }
    // The count is checked before Reset, which would otherwise hide a reference a model failed to
    // give back. The cache and viewport were created on the device, so they go before it.
    void TearDown() override
    {
        Services() = saved;
        EXPECT_EQ(cache->TextureCount(), 0) << "textures given back";
        cache->Reset();
        delete cache;
        viewport->Release();
        camera->Release();
        device->Release();
    }
    std::string Fixture(const char* name) { return testsupport::FixturePath(std::string("scene/") + name); }

    testsupport::ScratchDir dir;
    rm::Device* device = nullptr;
    RMTEXTUREMANAGER* cache = nullptr;
    SCENE scene;
    rm::Frame* camera = nullptr;
    rm::Viewport* viewport = nullptr;
    SceneServices saved;
};

TEST_F(SpatialObjectTest, PartsDummiesAndVariantTextures)
{
    SPATIALOBJECT model;
    ASSERT_TRUE(model.Load(Fixture("model_good.z3d").c_str(), nullptr, 2));
    ASSERT_EQ(model.partCount, 5);
    // The model's own frame is the frame of part 0, so moving the root part moves the whole model.
    EXPECT_EQ(model.frame, model.partFrames[0]);
    EXPECT_EQ(TrackedObjectCount(Fixture("model_good.z3d").c_str()), 1);

    // The dummy has a frame and a mesh but shows nothing.
    EXPECT_EQ(model.FindPart("LitF01"), 1);
    EXPECT_EQ(model.partIsDummy[1], 1);
    EXPECT_TRUE(model.partFrames[1]->Visuals().empty());
    EXPECT_EQ(model.partFrames[1]->GetParent(), model.partFrames[0]);
    EXPECT_EQ(model.partFrames[3]->GetParent(), model.partFrames[2]);

    // A gun part with variant 2 takes the variant's texture.
    EXPECT_EQ(cache->RefCountOf("TURRET_2.BMP"), 1);
    // A count of -1 marks a texture the cache does not hold: the plain one was never loaded for
    // variant 2.
    EXPECT_EQ(cache->RefCountOf("TURRET.BMP"), -1);
    const rm::Mesh* gun = model.partMeshes[2];
    ASSERT_EQ(gun->GroupCount(), 1);
    ASSERT_NE(gun->GroupTexture(0), nullptr);

    // Corners at the edges of the texture are pulled 0.005 inside; the corner used with two
    // coordinates became two vertices (four in the file, five in the table and the mesh).
    EXPECT_EQ(model.partVertexTables[2].size(), 5u);
    EXPECT_EQ(gun->Groups()[0].vertices.size(), 5u);
    for (const rm::Vertex& v : gun->Groups()[0].vertices) {
        // Compared exactly, without tolerance: an inset that rounds differently fails here.
        EXPECT_TRUE(v.u == 0.005f || v.u == 0.995f) << v.u;
        EXPECT_TRUE(v.v == 0.005f || v.v == 0.995f) << v.v;
    }
    // The side damage plate had its corners 1 and 3 exchanged.
    EXPECT_FLOAT_EQ(model.partVertexTables[4][1].y, 1.0f);
    EXPECT_FLOAT_EQ(model.partVertexTables[4][3].x, 1.0f);

    // The box is the meshes' own, part positions not added.
    EXPECT_FLOAT_EQ(model.corners[0].x, -5.0f);
    EXPECT_FLOAT_EQ(model.corners[0].y, -9.0f);
    EXPECT_FLOAT_EQ(model.corners[0].z, 50.0f);
    EXPECT_FLOAT_EQ(model.corners[6].y, 8.0f);

    // An ordinary method call, not the end of the object's life: it gives back textures and parts,
    // and the same object can then Load again.
    model.Destructor();
    EXPECT_EQ(cache->RefCountOf("TURRET_2.BMP"), -1);
    EXPECT_EQ(model.partCount, 0);
    // Variant -1 selects the plain texture name.
    ASSERT_TRUE(model.Load(Fixture("model_good.z3d").c_str(), nullptr, -1));
    EXPECT_EQ(cache->RefCountOf("TURRET.BMP"), 1);
}

TEST_F(SpatialObjectTest, PosingHidingAndShowingParts)
{
    SPATIALOBJECT model;
    ASSERT_TRUE(model.Load(Fixture("model_good.z3d").c_str(), nullptr, -1));
    scene.AddObject(&model);
    model.partPositions[0] = { 100, 0, 200 };
    model.partYaw[0] = 90;
    model.partYaw[2] = 30;
    // Update copies the root part's position and yaw into the model's own fields and poses the
    // frames.
    model.Update();
    EXPECT_FLOAT_EQ(model.position.x, 100.0f);
    EXPECT_FLOAT_EQ(model.yaw, 90.0f);
    // The file's bow is at -z; heading 90 puts it east.
    Vec3 bow = model.partFrames[0]->WorldMatrix().TransformPoint({ 0, 0, -50 });
    EXPECT_NEAR(bow.x, 150.0f, 1e-3f);
    EXPECT_NEAR(bow.z, 200.0f, 1e-3f);
    model.partPositions[0] = { 110, 0, 200 };
    model.Update();
    // The second Update keeps the place it is leaving, 100, before taking over 110.
    EXPECT_FLOAT_EQ(model.previousPosition.x, 100.0f);

    model.HidePart("GunA");
    EXPECT_EQ(model.partVisible[2], 0);
    // Hiding detaches the frame from its parent, and showing must hang it back on the same one.
    EXPECT_EQ(model.partFrames[2]->GetParent(), nullptr);
    model.partYaw[2] = 60;
    model.Update(); // hidden parts are not posed
    model.ShowPart("GunA");
    EXPECT_EQ(model.partFrames[2]->GetParent(), model.partFrames[0]);
    Vec3 dir, up;
    model.partFrames[2]->GetOrientation(model.partFrames[0], dir, up);
    // No Update follows ShowPart, so ShowPart itself must apply the yaw set while hidden: sin 60
    // is 0.866, where the old yaw of 30 would give 0.5.
    EXPECT_NEAR(dir.x, std::sin(60 * 0.017453292f), 1e-4f);

    // The root part cannot be hidden, and -1 and 99 lie outside the five parts; such calls must
    // change nothing.
    for (int part : { 0, -1, 99 }) {
        model.HidePart(part);
        model.ShowPart(part);
    }
    model.HidePart("NoSuchPart");
    EXPECT_EQ(model.partFrames[0]->GetParent(), scene.objectFrame);
    EXPECT_EQ(model.partVisible[0], 1);

    model.SetPartColor(-1, 10, 20, 30, 255);
    // Here -1 is accepted, and the colour reaches part 4. Alpha is the top byte, then red, green
    // and blue: 255, 10, 20, 30 become FF, 0A, 14, 1E.
    EXPECT_EQ(model.partMeshes[4]->GroupColor(0), 0xFF0A141Eu);
    // The scene outlives this local model, so the model is taken out before it is destroyed.
    scene.RemoveObject(&model);
}

TEST_F(SpatialObjectTest, AScaledPartGrowsAboutItsOwnPlace)
{
    SPATIALOBJECT model;
    ASSERT_TRUE(model.Load(Fixture("model_good.z3d").c_str(), nullptr, -1));
    model.partYaw[0] = 90;
    // World length of the diagonal from (0,0,0) to (1,1,0). Subtracting the two points cancels
    // position, and rotation keeps lengths, so only scale shows: 1.414 at scale 1, 2.828 at scale
    // 2.
    auto reach = [&] {
        rm::Matrix world = model.partFrames[3]->WorldMatrix();
        Vec3 origin = world.TransformPoint({ 0, 0, 0 }), corner = world.TransformPoint({ 1, 1, 0 });
        return std::hypot(corner.x - origin.x, corner.y - origin.y, corner.z - origin.z);
    };
    model.SetPartScale(3, { 2, 2, 2 });
    model.Update();
    EXPECT_NEAR(reach(), 2 * std::sqrt(2.0f), 1e-4f);
    // The offset from the parent must not be scaled too; that would give 3, 2, -4.
    Vec3 at = model.partFrames[3]->GetPosition(model.partFrames[2]);
    EXPECT_NEAR(at.x, 1.5f, 1e-4f);
    EXPECT_NEAR(at.y, 1.0f, 1e-4f);
    EXPECT_NEAR(at.z, -2.0f, 1e-4f);
    // Posed again at scale 1 it is its own size, not the last scale's.
    model.SetPartScale(3, { 1, 1, 1 });
    model.Update();
    EXPECT_NEAR(reach(), std::sqrt(2.0f), 1e-4f);
}

TEST_F(SpatialObjectTest, PickingAGeneratedShipFindsItsParts)
{
    // A generated destroyer, 600 m ahead of a camera looking north, turned 30 degrees.
    std::string path = testsupport::GamedataPath("Meshes/Fletcher.z3d");
    // Without that ship, the first other model found will do. Directory order is unspecified, so
    // the checks below must hold for any ship.
    if (!std::filesystem::exists(path)) {
        for (const auto& e : std::filesystem::directory_iterator(testsupport::GamedataPath("Meshes"))) {
            if (e.path().extension() == ".z3d" && e.path().filename() != "Sky.z3d") {
                path = e.path().string();
                break;
            }
        }
    }
    SPATIALOBJECT ship;
    ASSERT_TRUE(ship.Load(path.c_str(), nullptr, -1)) << path;
    ASSERT_GT(ship.partCount, 5);
    scene.AddObject(&ship);
    ship.partPositions[0] = { 0, 0, 600 };
    ship.partYaw[0] = 30;
    ship.Update();
    camera->SetPosition(nullptr, { 0, 10, 0 });
    camera->SetOrientation(nullptr, { 0, 0, 1 }, { 0, 1, 0 });

    // Project the middle of the hull, then pick there: the nearest visual is the ship's.
    Vec4 at;
    ASSERT_TRUE(viewport->Transform({ 0, 2, 600 }, at));
    // A positive w means the point lies in front of the camera and makes the division below valid.
    ASSERT_GT(at.w, 0.0f);
    int px = static_cast<int>(at.x / at.w), py = static_cast<int>(at.y / at.w);
    std::vector<rm::PickRecord> picks;
    ASSERT_TRUE(viewport->Pick(px, py, picks));
    ASSERT_FALSE(picks.empty());
    EXPECT_TRUE(ship.OwnsVisual(picks[0].visual));
    // The hull's surface, not its centre, is hit, hence the wide margin: 570 to 630 passes.
    EXPECT_NEAR(picks[0].distance, 600.0f, 30.0f);
    // The pick's point projects back onto the pixel.
    Vec4 back;
    viewport->Transform(picks[0].position, back);
    // The cast dropped the fraction, so the pixel's centre is at px + 0.5. For px 160, anything
    // from 159.9 to 161.1 passes.
    EXPECT_NEAR(back.x / back.w, px + 0.5f, 0.6f);
    EXPECT_NEAR(back.y / back.w, py + 0.5f, 0.6f);

    // Open sea beside it holds nothing; a visual of another model is not the ship's.
    viewport->Pick(5, 5, picks);
    EXPECT_TRUE(picks.empty());
    SPATIALOBJECT other;
    ASSERT_TRUE(other.Load(Fixture("model_good.z3d").c_str(), nullptr, -1));
    EXPECT_FALSE(ship.OwnsVisual(other.partMeshes[0]));
    EXPECT_FALSE(ship.OwnsVisual(nullptr));
    scene.RemoveObject(&ship);
}

TEST_F(SpatialObjectTest, ShadowsHangOnVisiblePartsOnly)
{
    // Declared before the model so that it is destroyed after it.
    LIGHT sun(3, 128, 128, 128);
    SPATIALOBJECT model;
    ASSERT_TRUE(model.Load(Fixture("model_good.z3d").c_str(), &sun, -1));
    // The mesh comes first and the shadow second; the dummy, part 1, gets neither.
    EXPECT_EQ(model.partFrames[0]->Visuals().size(), 2u);
    EXPECT_EQ(model.partFrames[0]->Visuals()[1]->VisualKind(), rm::Visual::Kind::Shadow);
    EXPECT_TRUE(model.partFrames[1]->Visuals().empty());
    // Capturing starts before the parts are released, since leftover references are reported at
    // that moment.
    platform::LogCapture log;
    model.Destructor();
    EXPECT_FALSE(log.Contains("reference count was still")) << log.Text();
}

TEST_F(SpatialObjectTest, BadFilesAreRefusedWithAClearMessage)
{
    struct Case {
        const char* file;
        const char* says;
    } cases[] = {
        { "model_vertex_overrun.z3d", "more than four times" },
        { "model_vertex_index.z3d", "refers to vertex" },
        { "model_material_index.z3d", "refers to material" },
        { "model_truncated_faces.z3d", "runs past the end" },
        { "model_name_unterminated.z3d", "not terminated" },
        { "model_missing_child.z3d", "children" },
    };
    // A refused file must leave the model empty and raise exactly one box, so the list is cleared
    // on each pass.
    for (const Case& c : cases) {
        boxes.clear();
        SPATIALOBJECT model;
        EXPECT_FALSE(model.Load(Fixture(c.file).c_str(), nullptr, -1)) << c.file;
        EXPECT_EQ(model.partCount, 0);
        EXPECT_EQ(model.frame, nullptr);
        // Has to be an ASSERT, because the next line indexes boxes[0].
        ASSERT_EQ(boxes.size(), 1u) << c.file;
        EXPECT_NE(boxes[0].find(c.says), std::string::npos) << boxes[0];
    }
    boxes.clear();
    SPATIALOBJECT missing;
    EXPECT_FALSE(missing.Load("Meshes\\NoSuchShip.z3d", nullptr, -1));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Cant Open File: Meshes\\NoSuchShip.z3d");
}

TEST_F(SpatialObjectTest, AModelTheGameCannotDoWithoutEndsItWithAFailureCode)
{
    // EXPECT_EXIT runs its statement in a child process and matches the text against that child's
    // stderr, so the log must go there first. Unlike Load, which returns false, the constructor
    // ends the process with code 1.
    platform::SetLogToStderr(true);
    EXPECT_EXIT(SPATIALOBJECT("Meshes\\NoSuchShip.z3d", nullptr, -1), testing::ExitedWithCode(1), "Could Open File");
    EXPECT_EXIT(SPATIALOBJECT(Fixture("model_vertex_overrun.z3d").c_str(), nullptr, -1), testing::ExitedWithCode(1),
        "Bad model file");
    platform::SetLogToStderr(false);
}

} // namespace
