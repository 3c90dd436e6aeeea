// The ship viewer's 3D view over the generated data set: the orbit of the camera
// with its bounds, the 3D commands, the battle's scene, viewport, camera, lights
// and effect lists found again after the viewer, and the start pose drawn with
// GL (SDL's offscreen driver on Mesa's llvmpipe) against its golden picture.

#include "../battle/BattleTestWorld.h"
#include "BattleHarness.h"
#include "battle/BattleRunner.h"
#include "battleview/Camera.h"
#include "engine/BitMapFont.h"
#include "engine/VKTLIB.h"
#include "frontend/FrontEnd.h"
#include "frontend/ShipViewer.h"
#include "platform/KeyCodes.h"
#include "scene/DamageEffects.h"
#include "scene/SCENE.h"
#include "scene/SceneServices.h"
#include "support/GlTestEnvironment.h"
#include "support/GoldenFrame.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace battletest;
using namespace shipviewer;

int Row(const char* classKey)
{
    const GameWorld& w = game.world;
    for (int i = 0; i < w.shipClassCount; ++i)
        if (std::strcmp(w.shipClasses[i].classKey, classKey) == 0)
            return i;
    return -1;
}

void ExpectRect(const Rect& a, const Rect& b)
{
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.top, b.top);
    EXPECT_EQ(a.right, b.right);
    EXPECT_EQ(a.bottom, b.bottom);
}

void ExpectVec(const Vec3& a, const Vec3& b)
{
    EXPECT_FLOAT_EQ(a.x, b.x);
    EXPECT_FLOAT_EQ(a.y, b.y);
    EXPECT_FLOAT_EQ(a.z, b.z);
}

TEST(ShipViewerOrbit, PosesAroundTheModelLookingBackAtIt)
{
    struct Case {
        float azimuth, elevation, distance;
        Vec3 root;
        Vec3 position;
        float pitch, yaw;
    } cases[] = {
        // The start pose: 216.5 to starboard, 125 above the sea, looking down 30 degrees to the west.
        { 90, 30, 250, { 0, 0, 0 }, { 216.506f, 125, 0 }, -30, 270 },
        // Around the ship's root; the height is over the sea, not over the root.
        { 0, 30, 250, { 100, 7, -40 }, { 100, 125, 176.506f }, -30, 180 },
        { 180, 60, 100, { 0, 0, 0 }, { 0, 86.603f, -50 }, -60, 0 },
        // Past the top the camera stands on the far side.
        { 90, 150, 200, { 0, 0, 0 }, { -173.205f, 100, 0 }, -150, 270 },
        // Whole turns either way keep the heading within one turn.
        { -270, 30, 250, { 0, 0, 0 }, { 216.506f, 125, 0 }, -30, 270 },
        { -190, 10, 100, { 0, 0, 0 }, { 17.101f, 17.365f, -96.985f }, -10, 350 },
        { 810, 30, 250, { 0, 0, 0 }, { 216.506f, 125, 0 }, -30, 270 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.azimuth);
        const CameraPose p = OrbitPose(c.azimuth, c.elevation, c.distance, c.root);
        EXPECT_NEAR(p.position.x, c.position.x, 0.01f);
        EXPECT_NEAR(p.position.y, c.position.y, 0.01f);
        EXPECT_NEAR(p.position.z, c.position.z, 0.01f);
        EXPECT_FLOAT_EQ(p.pitch, c.pitch);
        EXPECT_NEAR(p.yaw, c.yaw, 1e-3f);
    }
    // A full turn held either way: every heading within 0..360.
    for (float a = -800.0f; a <= 800.0f; a += 1.7f) {
        const float yaw = OrbitPose(a, 30, 250, {}).yaw;
        EXPECT_GE(yaw, 0.0f) << a;
        EXPECT_LT(yaw, 360.0f) << a;
    }
}

TEST(ShipViewerOrbit, RollTurnsThePictureUprightWithinSixTenthsOfASecond)
{
    struct Case {
        float roll, elevation, dt, expected;
    } cases[] = {
        { 0, 89.9f, 0.1f, 0 }, // below the top: nothing to turn
        { 0, 90, 0.1f, 30 }, { 170, 120, 0.1f, 180 }, // capped
        { 180, 120, 0.1f, 180 }, { 180, 60, 0.1f, 150 }, { 10, 60, 0.1f, 0 }, // floored
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(StepRoll(c.roll, c.elevation, c.dt), c.expected) << c.roll << " " << c.elevation;
    float roll = 0.0f;
    int frames = 0;
    while (roll < 180.0f && frames < 100) {
        roll = StepRoll(roll, 100.0f, 1.0f / 60.0f);
        ++frames;
    }
    EXPECT_EQ(frames, 36);
}

// The viewer in 3D mode with its engine: a GL or null device, the battle's world made in the
// engine's scene, the engine's camera, and a host that hands the engine to the viewer.
class ViewerHost : public FrontEndHost {
public:
    float& ClickLatch() override { return latch; }
    uint8_t& QuitRequested() override { return quit; }
    int& HelpContext() override { return help; }
    int& SavedHelpContext() override { return savedHelp; }
    platform::Surface& BackBuffer() override { return engine->backBuffer; }
    VKTLIB* Engine() override { return engine; }
    int RunPreferenceScreens(int) override { return 1; }
    float latch = 0.0f;
    uint8_t quit = 0;
    int help = 7, savedHelp = 0;
    VKTLIB* engine = nullptr;
};

class ShipViewerSceneTest : public ::testing::Test {
protected:
    void Open(rm::BackendKind backend)
    {
        if (backend == rm::BackendKind::Gl) {
            // Held until the process ends, so that Mesa's driver is still loaded when the leak check runs.
            static rm::Device* keepDriverLoaded = rm::Device::Create(8, 8, rm::BackendKind::Gl);
            ASSERT_NE(keepDriverLoaded, nullptr) << "OpenGL 3.3 is needed (SDL_VIDEODRIVER=offscreen, Mesa llvmpipe)";
        }
        if (!UseGamedataWorld()) {
            RestoreFixtureWorld();
            GTEST_SKIP() << "the generated data set is not built";
        }
        in = std::make_unique<InDataFolder>(testsupport::GamedataPath(""));
        LoadFirstFont();
        LoadOtherFonts();
        engine = std::make_unique<VKTLIB>();
        engine->screenX = 640;
        engine->screenY = 480;
        engine->viewportRect = Rect { 0, 0, 640, 320 };
        engine->requestedView = engine->viewportRect;
        ASSERT_TRUE(engine->backBuffer.Create(640, 480));
        Engine3DSettings settings;
        settings.viewport = engine->viewportRect;
        settings.viewDistance = 20000.0f;
        settings.backend = backend;
        engine->engine3D = std::make_unique<Engine3D>();
        ASSERT_TRUE(engine->engine3D->Init(settings));
        CameraHooks hooks;
        hooks.makeCamera = MakeEngineCamera;
        hooks.update = UpdateEngineCamera;
        engine->SetCameraHooks(hooks);
        game.world.Create3DWorld();
        host.engine = engine.get();
        SetFrontEndHost(&host);
        opened = true;
    }
    void TearDown() override
    {
        EndViewer();
        if (opened) {
            game.world.Release3DWorld();
            DeleteEngineCamera();
            engine.reset();
            SetFrontEndHost(nullptr);
        }
        RestoreFixtureWorld();
    }
    void Frames(int count, const uint8_t* keys, float dt = 1.0f / 60.0f)
    {
        for (int i = 0; i < count; ++i)
            ViewerFrame(dt, Point { 0, 0 }, false, keys, engine->backBuffer);
    }
    void Press(int key, float dt = 1.0f / 60.0f)
    {
        uint8_t keys[256] = {};
        keys[key] = 0x80;
        Frames(1, keys, dt);
        Frames(9, none, dt);
    }
    ViewerHost host;
    std::unique_ptr<VKTLIB> engine;
    std::unique_ptr<InDataFolder> in;
    bool opened = false;
    uint8_t none[256] = {};
};

TEST_F(ShipViewerSceneTest, CameraCommandsMoveTheOrbitAndStopAtItsBoundsAfterTheChange)
{
    Open(rm::BackendKind::Null);
    ASSERT_TRUE(BeginViewer(Row("Bismarck")));
    State& s = ViewerState();
    DoCommand(2, 0.0f);
    ASSERT_FALSE(s.profileMode);
    ASSERT_NE(ViewerShip(), nullptr);
    const float radius = ModelRadius();
    // The model's box, not nothing: a battleship is some 250 m long.
    EXPECT_GT(radius, 100.0f);
    EXPECT_LT(radius, 200.0f);

    struct Case {
        int code;
        float azimuth, elevation, distance; // before
        float dt;
        float expectAzimuth, expectElevation, expectDistance;
    } cases[] = {
        { 3, 90, 30, 250, 0.1f, 80, 30, 250 },
        { 4, 90, 30, 250, 0.1f, 100, 30, 250 },
        { 4, 350, 30, 250, 0.5f, 400, 30, 250 },
        { 5, 90, 30, 250, 0.1f, 90, 25.5f, 250 },
        { 6, 90, 30, 250, 0.1f, 90, 34.5f, 250 },
        // A slow frame would take the camera under the sea or over the top: the bound holds at once.
        { 5, 90, 2, 250, 0.5f, 90, 1, 250 },
        { 5, 90, 1, 250, 0.5f, 90, 1, 250 },
        { 6, 90, 178, 250, 0.5f, 90, 179, 250 },
        { 7, 90, 30, 250, 0.1f, 90, 30, 265 },
        { 8, 90, 30, 250, 0.1f, 90, 30, 235 },
        { 7, 90, 30, 1990, 1.0f, 90, 30, 2000 },
        { 8, 90, 30, radius + 25, 1.0f, 90, 30, radius + 20 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        s.cameraAzimuth = c.azimuth;
        s.cameraElevation = c.elevation;
        s.cameraDistance = c.distance;
        host.latch = 0.0f;
        DoCommand(c.code, c.dt);
        EXPECT_FLOAT_EQ(s.cameraAzimuth, c.expectAzimuth);
        EXPECT_FLOAT_EQ(s.cameraElevation, c.expectElevation);
        EXPECT_FLOAT_EQ(s.cameraDistance, c.expectDistance);
        // Held, a camera command acts again next frame.
        EXPECT_EQ(host.latch, 0.0f);
    }

    // Held arrows turn the camera every frame; the model sails and the camera keeps it in view.
    s.cameraAzimuth = 90.0f;
    uint8_t keys[256] = {};
    keys[platform::DIK_LEFT] = 0x80;
    Frames(30, keys, 0.1f);
    EXPECT_NEAR(s.cameraAzimuth, 390.0f, 1e-3f);
    const CAMERA* camera = CameraListHead();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->type, CAM_FIXED);
    const Vec3 ship = ViewerShip()->GetPosition();
    EXPECT_NEAR(ship.z, 30 * 0.1f * 10.288889f, 0.5f);
    EXPECT_NEAR(ship.x, 0.0f, 1e-3f);
    const CameraPose pose = OrbitPose(s.cameraAzimuth, s.cameraElevation, s.cameraDistance, ship);
    EXPECT_NEAR(camera->fixedView.position.z, pose.position.z, 0.5f);
    EXPECT_NEAR(camera->fixedView.heading, pose.yaw, 1e-3f);
}

TEST_F(ShipViewerSceneTest, ModelCommandsActOnlyInTheThreeDimensionalView)
{
    Open(rm::BackendKind::Null);
    ASSERT_TRUE(BeginViewer(Row("Hipper_I")));
    State& s = ViewerState();
    // In profile mode nothing is built and the 3D keys do nothing.
    Press(platform::DIK_W);
    EXPECT_EQ(s.weatherType, 1);
    EXPECT_EQ(ViewerShip()->lods[0]->PartCount(), 0);

    Press(platform::DIK_F2);
    ASSERT_FALSE(s.profileMode);
    Ship& ship = *ViewerShip();
    ASSERT_GT(ship.lods[0]->PartCount(), 0);
    EXPECT_EQ(ship.side, -1);
    EXPECT_EQ(ship.index, -1);
    EXPECT_FLOAT_EQ(ship.speed, 10.288889f);

    struct Case {
        int key;
        int camouflage, hour, weather;
    } cases[] = {
        { platform::DIK_W, 1, 11, 2 },
        { platform::DIK_W, 1, 11, 3 },
        { platform::DIK_W, 1, 11, 0 },
        { platform::DIK_W, 1, 11, 1 },
        { platform::DIK_F8, 1, 22, 1 },
        { platform::DIK_F7, 1, 10, 1 },
        { platform::DIK_8, 7, 10, 1 },
        { platform::DIK_F9, 0, 10, 1 },
        { platform::DIK_F9, 1, 10, 1 },
        { platform::DIK_1, 0, 10, 1 },
    };
    for (const Case& c : cases) {
        Press(c.key);
        EXPECT_EQ(s.camouflage, c.camouflage) << c.key;
        EXPECT_EQ(s.hour, c.hour) << c.key;
        EXPECT_EQ(s.weatherType, c.weather) << c.key;
    }

    // Bow wave and hull damage show and hide their parts; a new class keeps what the toggles say.
    auto shown = [](const Ship& sh, int part) { return part >= 0 && sh.lods[0]->PartShown(part); };
    EXPECT_FALSE(shown(*ViewerShip(), ViewerShip()->frontWakePart));
    Press(platform::DIK_G);
    EXPECT_TRUE(s.frontWakeOn);
    EXPECT_TRUE(shown(*ViewerShip(), ViewerShip()->frontWakePart));
    ASSERT_GE(ViewerShip()->damagePart[0][0], 0);
    EXPECT_FALSE(shown(*ViewerShip(), ViewerShip()->damagePart[0][0]));
    Press(platform::DIK_F);
    EXPECT_TRUE(shown(*ViewerShip(), ViewerShip()->damagePart[0][0]));
    Press(platform::DIK_PRIOR);
    EXPECT_TRUE(shown(*ViewerShip(), ViewerShip()->frontWakePart));
    EXPECT_TRUE(shown(*ViewerShip(), ViewerShip()->damagePart[0][0]));
    Press(platform::DIK_F);
    Press(platform::DIK_G);
    EXPECT_FALSE(shown(*ViewerShip(), ViewerShip()->damagePart[0][0]));
    EXPECT_FALSE(shown(*ViewerShip(), ViewerShip()->frontWakePart));

    // Back to profile mode: the model goes.
    Press(platform::DIK_F1);
    EXPECT_TRUE(s.profileMode);
    EXPECT_EQ(ViewerShip()->lods[0]->PartCount(), 0);
}

TEST_F(ShipViewerSceneTest, LeavesTheBattleSceneViewportCameraLightsAndEffectsAsFound)
{
    Open(rm::BackendKind::Null);
    GameWorld& w = game.world;
    Engine3D& side = *engine->engine3D;
    // A battle's fire, smoke column and hit burst, and its camera somewhere of its own.
    auto* fire = new EXPLOSION();
    auto* smoke = new BLACKSMOKE();
    auto* hit = new HITEXPLOSION();
    CAMERA* camera = CameraListHead();
    ASSERT_NE(camera, nullptr);
    camera->SetMode(CAM_OVERHEAD, 0);
    camera->position = Vec3 { 1000, 400, -300 };
    camera->heading = 45.0f;
    w.cameraPosition = camera->position;
    const int type = camera->type;

    SCENE* scene = side.scene;
    rm::Viewport* viewport = side.viewport;
    const Rect rect = engine->viewportRect;
    rm::Frame* eyeParent = camera->Frame()->GetParent();
    LIGHT* sun = w.sunLight;
    LIGHT* ambient = w.ambientLight;
    MOON* moon = w.moon;
    const int fires = ExplosionCount(), columns = BlackSmokeCount(), hits = HitExplosionCount();
    const int32_t seed = randomSeed;

    ASSERT_TRUE(BeginViewer(Row("Fletcher")));
    EXPECT_NE(side.scene, scene);
    ExpectRect(engine->viewportRect, Rect { 0, 28, 640, 240 });
    EXPECT_EQ(HitExplosionCount() + ExplosionCount() + BlackSmokeCount(), 0);
    Press(platform::DIK_F2);
    uint8_t keys[256] = {};
    keys[platform::DIK_UP] = 0x80;
    Frames(200, keys, 0.05f);
    EXPECT_FLOAT_EQ(ViewerState().cameraElevation, 179.0f);
    EXPECT_FLOAT_EQ(ViewerState().cameraRoll, 180.0f);
    EXPECT_FLOAT_EQ(camera->roll, 180.0f);
    Press(platform::DIK_A);
    Press(platform::DIK_PRIOR);
    Press(platform::DIK_ESCAPE);
    EXPECT_FALSE(ViewerState().running);
    EndViewer();

    EXPECT_EQ(side.scene, scene);
    EXPECT_EQ(Services().scene, scene);
    EXPECT_EQ(side.viewport, viewport);
    EXPECT_EQ(Services().viewport, viewport);
    // The panel's view, not one guessed from the map flag.
    ExpectRect(engine->viewportRect, rect);
    ExpectRect(side.viewportRect, rect);
    EXPECT_EQ(camera->Frame()->GetParent(), eyeParent);
    EXPECT_EQ(camera->type, type);
    ExpectVec(camera->position, Vec3 { 1000, 400, -300 });
    EXPECT_FLOAT_EQ(camera->heading, 45.0f);
    EXPECT_FLOAT_EQ(camera->roll, 0.0f);
    EXPECT_EQ(w.sunLight, sun);
    EXPECT_EQ(w.ambientLight, ambient);
    EXPECT_EQ(w.moon, moon);
    ExpectVec(w.cameraPosition, Vec3 { 1000, 400, -300 });
    EXPECT_TRUE(scene->Contains(sun));
    EXPECT_TRUE(scene->Contains(ambient));
    EXPECT_EQ(ExplosionCount(), fires);
    EXPECT_EQ(BlackSmokeCount(), columns);
    EXPECT_EQ(HitExplosionCount(), hits);
    EXPECT_EQ(EXPLOSION::head, fire);
    EXPECT_EQ(BLACKSMOKE::head, smoke);
    EXPECT_EQ(HITEXPLOSION::head, hit);
    EXPECT_EQ(randomSeed, seed);
    for (MUZZLEFLASH* flash : w.viewerCannonFire)
        EXPECT_EQ(flash, nullptr);
    EXPECT_EQ(ViewerShip(), nullptr);
    DestroyAllHitExplosions();
    DestroyAllExplosions();
    DestroyAllBlackSmoke();
}

// Display code: a battle with the viewer opened and closed halfway decides what it decides without.
TEST_F(ShipViewerSceneTest, ABattleWithTheViewerOpenedHalfwayEndsAsOneWithout)
{
    Open(rm::BackendKind::Null);
    auto fight = [&](bool viewer) {
        if (!StartHarnessBattle("Scenarios\\Tests\\Gunnery Duel.scn", 3))
            return std::string("not loaded");
        SetAllDivisionsAIControlled(true);
        for (int step = 0; step < 1500 && !game.world.battleOver; ++step) {
            if (viewer && step == 700) {
                const Ship* ship = game.world.GetShip(game.world.playerSide, 0);
                if (!ship || !BeginViewer(ship->classIndex))
                    return std::string("no viewer");
                Press(platform::DIK_F2);
                uint8_t keys[256] = {};
                keys[platform::DIK_RIGHT] = keys[platform::DIK_UP] = 0x80;
                Frames(60, keys);
                for (int key : { platform::DIK_A, platform::DIK_F, platform::DIK_G, platform::DIK_F8, platform::DIK_W,
                         platform::DIK_PRIOR, platform::DIK_ESCAPE })
                    Press(key);
                EndViewer();
            }
            StepBattleFrame(0.1f);
        }
        char text[16];
        std::snprintf(text, sizeof text, "%08x", BattleChecksum());
        return std::string(text) + " " + std::to_string(game.world.battleOver);
    };
    const std::string without = fight(false);
    // Fought: a checksum and the flag of the end.
    ASSERT_EQ(without.size(), 10u) << without;
    EXPECT_EQ(fight(true), without);
}

// The picture of the start pose compared within a tolerance: at most 2 % of the frame's pixels
// may differ by more than 24 in a channel (the 2D overlay around the view band is exact anyway).
TEST_F(ShipViewerSceneTest, StartPoseMatchesItsGoldenWithinTolerance)
{
    Open(rm::BackendKind::Gl);
    ASSERT_TRUE(BeginViewer(Row("Bismarck")));
    Press(platform::DIK_F2, 0.0f);
    Frames(1, none, 0.0f);
    EXPECT_TRUE(goldenframe::MatchesGoldenFrameWithin(engine->backBuffer, "viewer/start_pose_bismarck", 24, 0.02));
}

} // namespace
