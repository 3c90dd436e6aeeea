// The scene container, lights, the pose scheme and the scene reset that keeps the world's objects.
#include "engine/Engine3D.h"
#include "platform/Log.h"
#include "platform/rm/Light.h"
#include "platform/rm/RmMath.h"
#include "scene/LIGHT.h"
#include "scene/SCENE.h"
#include "scene/SceneServices.h"

#include <gtest/gtest.h>

namespace {

// A plain scene object with a frame of its own.
struct Thing : SCENEOBJECT {
    // The kind decides where AddObject files the thing. The frame starts without a parent and with
    // one reference, the thing's own.
    explicit Thing(int32_t k)
    {
        kind = k;
        frame = rm::Frame::Create(nullptr);
    }
    // Gives back the reference taken from Create; the one a scene holds while the thing is filed
    // is counted apart.
    ~Thing() override { rm::SafeRelease(frame); }
};

void ExpectNear(const Vec3& a, const Vec3& b, float tolerance = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(Scene, ObjectsAreFiledByKindOnce)
{
    SCENE scene;
    Thing plain(SCENEOBJECT::kPlain), decal(SCENEOBJECT::kDecal), sky1(SCENEOBJECT::kSky), sky2(SCENEOBJECT::kSky);
    Thing ocean(SCENEOBJECT::kOcean);
    // Has no frame at all, which makes AddObject turn it away further down.
    SCENEOBJECT frameless;

    scene.AddObject(&plain);
    scene.AddObject(&plain);
    EXPECT_EQ(scene.objectFrame->Children().size(), 1u);
    // One reference from the thing and one from the scene. The second AddObject added neither a
    // child nor a reference.
    EXPECT_EQ(plain.frame->RefCount(), 2);
    EXPECT_EQ(plain.inScene, 1);

    scene.AddObject(&decal);
    EXPECT_EQ(decal.frame->GetParent(), scene.decalFrame);
    EXPECT_EQ(scene.objectFrame->Children().size(), 1u);

    scene.AddObject(&sky1);
    scene.AddObject(&sky2);
    scene.AddObject(&ocean);
    // There is one slot for a sky, and the later one takes it.
    EXPECT_EQ(scene.sky, &sky2);
    EXPECT_EQ(scene.ocean, &ocean);
    EXPECT_EQ(sky1.frame->GetParent(), nullptr); // drawn apart, hung nowhere
    scene.RemoveObject(&sky1); // either sky empties the slot
    EXPECT_EQ(scene.sky, nullptr);

    scene.AddObject(&frameless);
    EXPECT_EQ(frameless.inScene, 0);

    scene.RemoveObject(&plain);
    // The second removal must do nothing. Releasing the frame again would take the thing's own
    // reference, and the count below would not be 1.
    scene.RemoveObject(&plain);
    EXPECT_TRUE(scene.objectFrame->Children().empty());
    EXPECT_EQ(plain.inScene, 0);
    // Removal also switches drawing off on the frame itself.
    EXPECT_FALSE(plain.frame->RenderEnabled());
    EXPECT_EQ(plain.frame->RefCount(), 1);
    scene.RemoveObject(&decal);
    EXPECT_TRUE(scene.decalFrame->Children().empty());
    scene.RemoveObject(&ocean);
    EXPECT_EQ(scene.ocean, nullptr);
}

TEST(Scene, AnObjectDestroyedInTheSceneIsStruckOff)
{
    SCENE scene;
    {
        // The things end at the close of this block while the scene goes on, without anyone
        // calling RemoveObject.
        Thing plain(SCENEOBJECT::kPlain), sky(SCENEOBJECT::kSky);
        scene.AddObject(&plain);
        scene.AddObject(&sky);
        EXPECT_TRUE(scene.Contains(&plain));
    }
    EXPECT_EQ(scene.sky, nullptr);
    // Taking the scene's objects over, and ending the scene, meet nothing that is gone.
    SCENE next;
    next.TakeOverObjects(scene);
    EXPECT_EQ(next.sky, nullptr);
}

TEST(Scene, RootFramesCarryTheirModes)
{
    SCENE scene;
    // Blended decals come out right when farther ones are drawn before nearer ones, hence the
    // sorting.
    EXPECT_EQ(scene.decalFrame->GetSortMode(), rm::SortMode::BackToFront);
    EXPECT_EQ(scene.wakeFrame->GetZBufferMode(), rm::ZBufferMode::Disable);
    EXPECT_EQ(scene.waveFrame->GetZBufferMode(), rm::ZBufferMode::Disable);
    EXPECT_EQ(scene.objectFrame->GetZBufferMode(), rm::ZBufferMode::FromParent);
}

TEST(Scene, LinearFogWithoutFactorRunsFromStartToEnd)
{
    SCENE scene;
    Thing ocean(SCENEOBJECT::kOcean);
    scene.AddObject(&ocean);
    scene.SetFog(7692.3f, 9900.0f, 0.00015f, 255, 128, 1);
    const rm::FogSettings& fog = scene.objectFrame->Fog();
    EXPECT_TRUE(fog.enabled);
    EXPECT_FLOAT_EQ(fog.start, 7692.3f);
    EXPECT_FLOAT_EQ(fog.end, 9900.0f);
    // Red 255, green 128 and blue 1 pack to FF, 80 and 01; three different values would show up
    // two swapped channels.
    EXPECT_EQ(fog.color, 0xFF8001u);
    // The sea's frame is given the fog as well as the root of the objects.
    EXPECT_FLOAT_EQ(ocean.frame->Fog().end, 9900.0f);
    // The factor scales both distances of the SetFog that follows: 1000 and 2000 at 0.5 become 500
    // and 1000.
    scene.SetFogFactor(0.5f);
    scene.SetFog(1000.0f, 2000.0f, 1.0f, 0, 0, 0);
    EXPECT_FLOAT_EQ(scene.objectFrame->Fog().start, 500.0f);
    EXPECT_FLOAT_EQ(scene.objectFrame->Fog().end, 1000.0f);
    scene.RemoveObject(&ocean);
}

TEST(Light, PoseFollowsRollPitchYaw)
{
    // Yaw turns from +z toward +x, a negative pitch points down, and a roll of 90 lays the up
    // vector on -x. For yaw 90 and pitch -30, dir is (cos 30, -sin 30, 0) and up is (sin 30, cos
    // 30, 0).
    struct Case {
        float yaw, pitch, roll;
        Vec3 dir, up;
    } cases[] = {
        { 0, 0, 0, { 0, 0, 1 }, { 0, 1, 0 } },
        { 360, 360, 360, { 0, 0, 1 }, { 0, 1, 0 } },
        { 90, 0, 0, { 1, 0, 0 }, { 0, 1, 0 } },
        // The battle's sun at the start: east and 30 degrees down.
        { 90, -30, 0, { 0.8660254f, -0.5f, 0 }, { 0.5f, 0.8660254f, 0 } },
        { 0, 0, 90, { 0, 0, 1 }, { -1, 0, 0 } },
    };
    SCENE scene;
    for (const Case& c : cases) {
        // A new light for each case, so no pose carries over from the one before.
        LIGHT light(3, 128, 128, 128);
        scene.AddObject(&light);
        light.lightYaw = c.yaw;
        light.lightPitch = c.pitch;
        light.lightRoll = c.roll;
        light.lightPosition = { 1, 2, 3 };
        light.Update();
        Vec3 dir, up;
        light.lightFrame->GetOrientation(nullptr, dir, up);
        ExpectNear(dir, c.dir);
        ExpectNear(up, c.up);
        ExpectNear(light.lightFrame->GetPosition(nullptr), { 1, 2, 3 });
        // Colours go in as bytes and come out as fractions: 128 / 255 is about 0.502.
        EXPECT_FLOAT_EQ(light.light->Red(), 128 / 255.0f);
        scene.RemoveObject(&light);
    }
    platform::LogCapture log;
    // 9 is not a kind of light the constructor can make, so it logs and leaves light null. Filing,
    // updating and removing such an object must still work.
    LIGHT broken(9, 1, 2, 3);
    EXPECT_TRUE(log.Contains("LIGHT(constructor)... Could not create the light!"));
    EXPECT_EQ(broken.light, nullptr);
    scene.AddObject(&broken);
    broken.Update();
    scene.RemoveObject(&broken);
}

TEST(Scene, ResetKeepsTheWorldsLightsSeaAndSky)
{
    Engine3D engine;
    Engine3DSettings settings;
    settings.backend = rm::BackendKind::Null;
    ASSERT_TRUE(engine.Init(settings));
    LIGHT ambient(0, 128, 128, 128);
    LIGHT sun(3, 128, 128, 128);
    Thing ocean(SCENEOBJECT::kOcean), sky(SCENEOBJECT::kSky);
    // The list type is spelled out because the braces hold pointers to different classes, from
    // which no common type is deduced.
    for (SCENEOBJECT* o : std::initializer_list<SCENEOBJECT*> { &ambient, &sun, &ocean, &sky })
        engine.scene->AddObject(o);

    // Repeated, so that a scene which was itself filled by a reset also has to hand its objects
    // on.
    for (int battle = 0; battle < 3; ++battle) {
        SCENE* before = engine.scene;
        ASSERT_TRUE(engine.ResetScene());
        // The two addresses are sure to differ if the new scene is made while the old one still
        // exists, as handing over the objects requires.
        EXPECT_NE(engine.scene, before);
        EXPECT_EQ(Services().scene, engine.scene);
        EXPECT_EQ(ambient.lightFrame->GetParent(), engine.scene->objectFrame);
        EXPECT_EQ(sun.lightFrame->GetParent(), engine.scene->objectFrame);
        EXPECT_EQ(engine.scene->ocean, &ocean);
        EXPECT_EQ(engine.scene->sky, &sky);
        // A ship model added in the new battle is lit by the world's lights.
        rm::RenderPass pass;
        rm::Frame* model = rm::Frame::Create(nullptr);
        engine.scene->objectFrame->AddChild(model);
        engine.viewport->BuildPass(engine.scene->objectFrame, pass);
        // Two lights are filed but one is listed: the ambient light goes into pass.ambient, which
        // the next line checks.
        EXPECT_EQ(pass.lights.size(), 1u);
        EXPECT_GT(pass.ambient.x, 0.0f);
        // DeleteChild gives back the scene's reference, and Release the one from Create.
        engine.scene->objectFrame->DeleteChild(model);
        model->Release();
        // The camera still hangs in the scene it looks at.
        EXPECT_EQ(engine.cameraFrame->GetRoot(), engine.scene->objectFrame);
    }
    for (SCENEOBJECT* o : std::initializer_list<SCENEOBJECT*> { &ambient, &sun, &ocean, &sky })
        engine.scene->RemoveObject(o);
}

// A battle's world made before the engine's 3D side (or without one) is filed in a scene nothing
// draws; once the engine has its scene, the objects are found there, lights hung in its roots.
TEST(Scene, ObjectsFiledWithoutAnEngineMoveIntoItsScene)
{
    // A precondition: with a scene already entered in Services(), GetScene would return that one
    // and there would be no move to observe.
    ASSERT_EQ(Services().scene, nullptr);
    SCENE* own = GetScene();
    LIGHT sun(3, 128, 128, 128);
    Thing ship(SCENEOBJECT::kPlain), sky(SCENEOBJECT::kSky);
    for (SCENEOBJECT* o : std::initializer_list<SCENEOBJECT*> { &sun, &ship, &sky })
        own->AddObject(o);
    {
        Engine3D engine;
        Engine3DSettings settings;
        settings.backend = rm::BackendKind::Null;
        ASSERT_TRUE(engine.Init(settings));
        EXPECT_EQ(GetScene(), engine.scene);
        EXPECT_TRUE(engine.scene->Contains(&sun));
        EXPECT_TRUE(engine.scene->Contains(&ship));
        EXPECT_EQ(engine.scene->sky, &sky);
        EXPECT_EQ(sun.lightFrame->GetParent(), engine.scene->objectFrame);
        // The objects are moved, not shared: the scene they came from is empty afterwards.
        EXPECT_TRUE(own->IsEmpty());
        // Removing through the engine's scene takes them out for good.
        engine.scene->RemoveObject(&ship);
        EXPECT_FALSE(engine.scene->Contains(&ship));
    }
    // The engine's scene went with the engine and left its objects free to be filed again.
    EXPECT_EQ(GetScene(), own);
    // AddObject passes over an object that is marked as filed, so a mark left by the ended scene
    // would keep the light out of the next one.
    EXPECT_EQ(sun.inScene, 0);
    own->AddObject(&sun);
    EXPECT_TRUE(own->Contains(&sun));
    own->RemoveObject(&sun);
}

TEST(Scene, ViewportRequestsFollowTheEnginesRules)
{
    Engine3D engine;
    Engine3DSettings settings;
    settings.backend = rm::BackendKind::Null;
    settings.viewport = { 0, 0, 640, 480 };
    settings.fov = 90.0f;
    settings.viewDistance = 10000.0f;
    ASSERT_TRUE(engine.Init(settings));
    // The field is the tangent of half the angle: half of 90 is 45, and tan 45 is 1.
    EXPECT_NEAR(engine.viewport->GetField(), 1.0f, 1e-5f);
    // At Init the far plane lies 10 beyond the view distance: 10000 + 10. The resize further down
    // sets it to 10000 exactly.
    EXPECT_NEAR(engine.viewport->GetBack(), 10010.0f, 1e-2f);
    rm::Viewport* first = engine.viewport;
    // Asking for the present rectangle succeeds and keeps the viewport object.
    EXPECT_TRUE(engine.SetViewport(0, 0, 640, 480));
    EXPECT_EQ(engine.viewport, first);
    EXPECT_FALSE(engine.SetViewport(0, 0, 641, 480));
    // A refused request is still remembered in requestedView, while viewportRect goes on
    // describing the view in use.
    EXPECT_EQ(engine.requestedView.right, 641);
    EXPECT_EQ(engine.viewportRect.right, 640);
    EXPECT_TRUE(engine.SetViewport(0, 0, 640, 320));
    EXPECT_EQ(engine.viewport->Height(), 320);
    EXPECT_FLOAT_EQ(engine.viewport->GetBack(), 10000.0f);
    EXPECT_FLOAT_EQ(engine.viewport->GetField(), 0.5f); // the layer's default until the next reset
    // The reset brings the field back to what the angle of 90 asks for, and keeps the resized
    // height of 320.
    engine.ResetScene();
    EXPECT_NEAR(engine.viewport->GetField(), 1.0f, 1e-5f);
    EXPECT_EQ(engine.viewport->Height(), 320);
}

} // namespace
