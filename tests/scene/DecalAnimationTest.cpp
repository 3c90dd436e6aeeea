// Decal animations on the generated effect textures: stepping, looping, delayed starts, copies.
#include "scene/DecalAnimation.h"

#include "platform/Log.h"
#include "scene/ObjectTracker.h"
#include "scene/RMTEXTUREMANAGER.h"
#include "scene/SCENE.h"
#include "scene/SceneServices.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Gives each test a device on the null back end, a texture manager over the generated textures and
// a scene, and enters the last two in Services(). The animations are locals of the test bodies, so
// they are gone before TearDown runs; that is why it can demand that no texture is still held.
class DecalAnimationTest : public testing::Test {
protected:
    void SetUp() override
    {
        device = rm::Device::Create(32, 32, rm::BackendKind::Null);
        cache = new RMTEXTUREMANAGER(device);
        cache->EnumTextureFormats(device);
        cache->AddSearchPath(testsupport::GamedataPath("Textures").c_str());
        // Taken before the two pointers are replaced. TearDown puts this back before it deletes
        // the manager, so Services() is not left pointing at a dead one.
        saved = Services();
        Services().textureManager = cache;
        Services().scene = &scene;
    }
    void TearDown() override
    {
        Services() = saved;
        EXPECT_EQ(cache->TextureCount(), 0) << "every texture given back";
        cache->Reset();
        delete cache;
        // Last, because the texture manager was made on this device.
        device->Release();
    }
    // The texture now shown, or null.
    static rm::Visual* Shown(const DecalAnimation& d)
    {
        const auto& v = d.animationFrame->Visuals();
        return v.empty() ? nullptr : v.back();
    }
    static size_t ShownCount(const DecalAnimation& d) { return d.animationFrame->Visuals().size(); }

    rm::Device* device = nullptr;
    RMTEXTUREMANAGER* cache = nullptr;
    SCENE scene;
    SceneServices saved;
    // Entry i is the width of frame i. The longest series here has 15 frames, so 16 entries are
    // enough.
    const float sizes[16] = { 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 };
};

TEST_F(DecalAnimationTest, NonLoopingSeriesRunsOnceThenShowsNothing)
{
    // Three frames at 10 a second, not looping: one step is 0.1 s, the time each Update below
    // passes in.
    DecalAnimation d("xxSmoke", 3, sizes, 10.0f, 0);
    EXPECT_STREQ(d.name, "(Decal) xxSmoke");
    EXPECT_EQ(d.kind, SCENEOBJECT::kDecal);
    ASSERT_EQ(d.frameTextures.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(d.frameTextures[i], nullptr);
        EXPECT_FLOAT_EQ(d.frameTextures[i]->DecalWidth(), sizes[i]);
        // An origin at half the width centres the decal on its position.
        EXPECT_EQ(d.frameTextures[i]->DecalOriginX(), d.frameTextures[i]->Width() / 2);
    }
    scene.AddObject(&d);
    d.decalPosition = { 10, 20, 30 };
    // Frame 0 is attached by Start itself, before any time has passed.
    d.Start(0);
    EXPECT_EQ(Shown(d), d.frameTextures[0]);
    const int expected[] = { 1, 2 };
    for (int frame : expected) {
        d.Update(0.1f);
        EXPECT_EQ(d.currentFrame, frame);
        EXPECT_EQ(ShownCount(d), 1u);
        EXPECT_EQ(Shown(d), d.frameTextures[frame]);
    }
    // The step after frame 2 finds no frame 3. Without looping the series stops, goes back to
    // frame 0 and takes its texture off the frame.
    d.Update(0.1f);
    EXPECT_EQ(d.running, 0);
    EXPECT_EQ(d.currentFrame, 0);
    EXPECT_EQ(ShownCount(d), 0u);
    // The animation has been moved to decalPosition as well, both its frame and the position field
    // it has as a scene object.
    EXPECT_FLOAT_EQ(d.animationFrame->GetPosition(scene.decalFrame).y, 20.0f);
    EXPECT_FLOAT_EQ(d.position.z, 30.0f);
    scene.RemoveObject(&d);
}

TEST_F(DecalAnimationTest, StepsAtMostOneFrameAndKeepsTheExcess)
{
    DecalAnimation d("xxExplo", 15, sizes, 10.0f, 1);
    scene.AddObject(&d);
    d.Start(0);
    // 0.35 s is worth three steps of 0.1 s, but one Update takes a single step. The remaining 0.35
    // - 0.1 = 0.25 s stays in frameTimer for later calls.
    d.Update(0.35f);
    EXPECT_EQ(d.currentFrame, 1);
    EXPECT_NEAR(d.frameTimer, 0.25f, 1e-5f);
    d.Start(5); // already running: nothing changes
    EXPECT_EQ(d.currentFrame, 1);
    scene.RemoveObject(&d);
}

TEST_F(DecalAnimationTest, LoopingSingleFrameStaysShown)
{
    DecalAnimation moon("xxFullMoon", 1, sizes, 1.0f, 1);
    scene.AddObject(&moon);
    moon.Start(0);
    for (int i = 0; i < 3; ++i) {
        moon.decalPosition = { static_cast<float>(i), 0, 0 };
        // Each second the single frame is followed by itself. The count of 1 shows that the step
        // neither leaves the frame empty nor attaches the texture twice.
        moon.Update(1.0f);
        EXPECT_EQ(ShownCount(moon), 1u);
        EXPECT_FLOAT_EQ(moon.animationFrame->GetPosition(nullptr).x, static_cast<float>(i));
    }
    scene.RemoveObject(&moon);
}

TEST_F(DecalAnimationTest, DelayedStartAndHiddenAnimations)
{
    DecalAnimation d("xxComb", 9, sizes, 10.0f, 0);
    scene.AddObject(&d);
    // A negative start is a delay counted in steps: -3, -2, -1, then frame 0 appears on the third
    // step.
    d.Start(-3);
    EXPECT_EQ(ShownCount(d), 0u);
    d.decalPosition = { 7, 0, 0 };
    d.Update(0.05f); // between steps the decal is still placed
    EXPECT_FLOAT_EQ(d.position.x, 7.0f);
    d.decalPosition = { 8, 0, 0 };
    d.Update(0.05f); // first step: frame -2, nothing attached, not moved
    EXPECT_EQ(d.currentFrame, -2);
    EXPECT_FLOAT_EQ(d.position.x, 7.0f);
    d.Update(0.1f);
    EXPECT_EQ(ShownCount(d), 0u);
    d.Update(0.1f); // third step attaches frame 0
    EXPECT_EQ(d.currentFrame, 0);
    EXPECT_EQ(Shown(d), d.frameTextures[0]);
    // Hiding affects what is attached, not the clock: the frame number still goes from 0 to 1.
    d.visible = 0;
    d.Update(0.1f);
    EXPECT_EQ(d.currentFrame, 1);
    EXPECT_EQ(ShownCount(d), 0u);
    // Stop leaves the frame number where it was, unlike the natural end of a series, which returns
    // it to 0.
    d.Stop();
    EXPECT_EQ(d.currentFrame, 1);
    scene.RemoveObject(&d);

    // Out of the scene nothing advances and nothing moves.
    DecalAnimation outside("xxComb", 9, sizes, 10.0f, 0);
    outside.Start(0);
    outside.decalPosition = { 3, 3, 3 };
    outside.Update(1.0f);
    EXPECT_EQ(outside.currentFrame, 0);
    EXPECT_FLOAT_EQ(outside.position.x, 0.0f);
}

TEST_F(DecalAnimationTest, CopiesShareTheTemplatesTextures)
{
    DecalAnimation templateAnim("xxSS", 15, sizes, 5.0f, 1);
    int before = cache->RefCountOf("XXSS1.BMP");
    {
        // The inner block ends the copies before the last two checks, while the template lives on.
        DecalAnimation copies[3];
        for (DecalAnimation& c : copies) {
            templateAnim.CopyTo(&c);
            // Equal pointers: a copy loads nothing again. Its frame is its own, so that it can be
            // placed apart from the template.
            EXPECT_EQ(c.frameTextures, templateAnim.frameTextures);
            EXPECT_NE(c.animationFrame, templateAnim.animationFrame);
            EXPECT_EQ(c.frame, c.animationFrame);
        }
        // Each copy takes a reference of its own, 3 in all, and gives it back when it ends.
        // Without that the copies would release textures the template still shows.
        EXPECT_EQ(cache->RefCountOf("XXSS1.BMP"), before + 3);
        // Copies are tracked under the template's name: 1 template and 3 copies make 4.
        EXPECT_EQ(TrackedObjectCount("(Decal) xxSS"), 4);
    }
    EXPECT_EQ(cache->RefCountOf("XXSS1.BMP"), before);
    EXPECT_EQ(TrackedObjectCount("(Decal) xxSS"), 1);
}

TEST_F(DecalAnimationTest, CopyOntoAFilledAnimationEndsTheProgram)
{
    DecalAnimation a("xxTracer", 1, sizes, 1.0f, 1);
    DecalAnimation b("xxTracer", 1, sizes, 1.0f, 1);
    // The statement runs in a child process, so its exit with code 1 does not end the test
    // program. The target already holds textures of its own, which is what CopyTo refuses.
    EXPECT_EXIT(a.CopyTo(&b), testing::ExitedWithCode(1), "");
}

TEST(ObjectTracker, CountsAndMarksUnknownReleases)
{
    TrackObjectName("Meshes\\Test.z3d");
    // Another spelling of the same name: letter case is ignored, so the count goes 1, 2 and then
    // back to 1.
    TrackObjectName("MESHES\\TEST.Z3D");
    UntrackObjectName("Meshes\\Test.z3d");
    EXPECT_EQ(TrackedObjectCount("meshes\\test.z3d"), 1);
    // Releasing a name that was not tracked leaves -100, a mark that stands out from a count that
    // is merely one too low.
    UntrackObjectName("Never.z3d");
    EXPECT_EQ(TrackedObjectCount("Never.z3d"), -100);
    platform::LogCapture log;
    DumpObjectNames();
    // The dump uses the first spelling, with 1 still held and 2 as the highest count reached.
    EXPECT_TRUE(log.Contains("Meshes\\Test.z3d        1 current,     2 max"));
    // The dump also clears the mark of the unknown name, which reads 0 from then on.
    EXPECT_EQ(TrackedObjectCount("Never.z3d"), 0);
}

} // namespace
