// The battle's effects drawn by the GL back end over the generated data set, on the effects'
// own generator seeded, compared with golden images within a tolerance: a shell splash, a hit
// burst, a fire with black smoke, a flare over the night sea, a smoke screen, a muzzle blast,
// and shell traces with a star shell climbing at night.
// Run with --update-golden (or TM_UPDATE_GOLDEN=1) to rewrite the golden files deliberately.
#include "BmpWrite.h"
#include "battle/BattleTestWorld.h"
#include "engine/Engine3D.h"
#include "scene/BattleEffects.h"
#include "scene/EffectRandom.h"
#include "scene/LIGHT.h"
#include "scene/OCEAN.h"
#include "scene/RMTEXTUREMANAGER.h"
#include "scene/SCENE.h"
#include "scene/SKY.h"
#include "scene/SceneServices.h"
#include "ships/SmokeScreen.h"
#include "ships/Targeting.h"
#include "support/GlTestEnvironment.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 200, kHeight = 120;

// At most 1 % of the pixels may differ by more than 24 in a channel (llvmpipe's rounding of
// blended decals moves a few edge pixels between builds).
constexpr int kChannelTolerance = 24;
constexpr int kPixelsAllowed = kWidth * kHeight / 100;

std::vector<uint8_t> ToRgb(const platform::Surface& picture)
{
    std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            uint16_t p = picture.Pixels()[y * picture.Pitch() / 2 + x];
            size_t i = (static_cast<size_t>(y) * kWidth + x) * 3;
            rgb[i] = static_cast<uint8_t>((p >> 11) << 3);
            rgb[i + 1] = static_cast<uint8_t>(((p >> 5) & 63) << 2);
            rgb[i + 2] = static_cast<uint8_t>((p & 31) << 3);
        }
    }
    return rgb;
}

// Pixels that differ by more than the tolerance in some channel.
int DifferingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    int bad = 0;
    for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3) {
        for (int c = 0; c < 3; ++c) {
            if (std::abs(a[i + c] - b[i + c]) > kChannelTolerance) {
                ++bad;
                break;
            }
        }
    }
    return bad;
}

void CompareWithGolden(const std::string& name, const std::vector<uint8_t>& rgb)
{
    std::string path = testsupport::GoldenPath("scene/effects_" + name + ".bmp");
    if (testsupport::UpdateGolden()) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(bmp::Write24(path, kWidth, kHeight, rgb));
        return;
    }
    std::string bytes;
    ASSERT_TRUE(testsupport::ReadFile(path, bytes)) << "no golden image " << path;
    int gw = 0, gh = 0;
    std::vector<uint8_t> golden;
    ASSERT_TRUE(bmp::Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), gw, gh, golden));
    ASSERT_EQ(gw, kWidth);
    ASSERT_EQ(gh, kHeight);
    int bad = DifferingPixels(rgb, golden);
    EXPECT_LE(bad, kPixelsAllowed) << name << ": " << bad << " pixels differ";
    if (bad > kPixelsAllowed)
        bmp::Write24("effects_" + name + "_actual.bmp", kWidth, kHeight, rgb);
}

class EffectsPictureTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Held until the process ends, so that Mesa's driver is still loaded when the leak check runs.
        static rm::Device* keepDriverLoaded = rm::Device::Create(8, 8, rm::BackendKind::Gl);
        ASSERT_NE(keepDriverLoaded, nullptr) << "OpenGL 3.3 is needed (SDL_VIDEODRIVER=offscreen, Mesa llvmpipe)";
        if (!std::filesystem::exists(testsupport::GamedataPath("Textures/xxComb1.bmp")))
            GTEST_SKIP() << "the generated data set is not built";
        if (!getcwd(previous, sizeof previous))
            previous[0] = '\0';
        ASSERT_EQ(chdir(testsupport::GamedataPath("").c_str()), 0);
        Engine3DSettings settings = testsupport::SmallGlEngineSettings();
        settings.viewDistance = 20000.0f;
        ASSERT_TRUE(engine.Init(settings));
        engine.textureManager->AddSearchPath(testsupport::GamedataPath("Textures").c_str());
        ASSERT_TRUE(engine.textureManager->HasTextureFormat(4, 4, 4, 4)) << "the effects draw their alpha set";
        ambient = std::make_unique<LIGHT>(0, 128, 128, 128);
        sun = std::make_unique<LIGHT>(3, 128, 128, 128);
        sun->lightYaw = 90.0f;
        sun->lightPitch = -30.0f;
        sun->Update();
        ocean = std::make_unique<OCEAN>(1.0f);
        sky = std::make_unique<SKY>();
        moon = std::make_unique<MOON>();
        moon->SetPhase(4);
        sky->ShowClouds(0);
        for (SCENEOBJECT* o : { static_cast<SCENEOBJECT*>(ambient.get()), static_cast<SCENEOBJECT*>(sun.get()),
                 static_cast<SCENEOBJECT*>(ocean.get()), static_cast<SCENEOBJECT*>(sky.get()) })
            engine.scene->AddObject(o);
        engine.scene->SetSunTimes(6, 0, 18, 0);
        ready = true;
    }
    void TearDown() override
    {
        if (!ready)
            return;
        DestroyEffects();
        moon.reset();
        sky.reset();
        ocean.reset();
        sun.reset();
        ambient.reset();
        if (previous[0] && chdir(previous) != 0)
            ADD_FAILURE() << "could not go back to " << previous;
    }
    void DestroyEffects()
    {
        DestroyAllSplashes();
        DestroyAllHitExplosions();
        DestroyAllExplosions();
        DestroyAllBlackSmoke();
        DestroyAllFlares();
        DestroyTracers();
        SMOKESCREEN::DestroyAll();
    }
    void Look(const Vec3& eye, const Vec3& at)
    {
        engine.cameraFrame->SetPosition(nullptr, eye);
        engine.cameraFrame->SetOrientation(nullptr, { at.x - eye.x, at.y - eye.y, at.z - eye.z }, { 0, 1, 0 });
    }
    bool Night(int hour) const { return hour < 6 || hour >= 18; }
    // Lights the scene by the hour, runs the effect for `seconds` in steps of 0.05 s (the frame's
    // move with each step, as a drawn battle runs its flashes) and draws it.
    std::vector<uint8_t> Run(int hour, float seconds, const std::function<void(float)>& step)
    {
        engine.scene->SetTimeOfDay(hour, 0, ocean.get(), sky.get(), sun.get(), ambient.get(), moon.get(), 0);
        const float dt = 0.05f;
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt) {
            step(dt);
            engine.MoveObjects(dt);
        }
        sky->Update(0.0f);
        ocean->Update();
        moon->SetPosition(CameraPosition());
        engine.ClearZBuffer();
        engine.Render(ocean.get(), sky.get(), Night(hour), &back);
        return ToRgb(back);
    }
    // The same scene drawn with no effect in it: each effect must change the picture.
    std::vector<uint8_t> Empty(int hour)
    {
        return Run(hour, 0.0f, [](float) {});
    }

    bool ready = false;
    char previous[4096] = {};
    Engine3D engine;
    platform::Surface back { kWidth, kHeight };
    std::unique_ptr<LIGHT> ambient, sun;
    std::unique_ptr<OCEAN> ocean;
    std::unique_ptr<SKY> sky;
    std::unique_ptr<MOON> moon;
};

// Each effect is seen from 120 to 400 m and must show: its picture differs from the empty
// sea in at least this many pixels.
constexpr int kShowsInPixels = 60;

TEST_F(EffectsPictureTest, SplashHitBurstFireAndMuzzleBlastByDay)
{
    const Vec3 at { 0.0f, 0.0f, 300.0f };
    Look({ -40.0f, 25.0f, 120.0f }, { at.x, 20.0f, at.z });
    const std::vector<uint8_t> empty = Empty(11);

    effects::SeedRandom(11);
    Splash* splash = new Splash();
    splash->LoadTexture();
    splash->Start(1.0f, at);
    std::vector<uint8_t> rgb = Run(11, 1.5f, [](float dt) { UpdateSplashes(dt); });
    EXPECT_GT(DifferingPixels(rgb, empty), kShowsInPixels) << "the splash shows";
    CompareWithGolden("splash", rgb);
    DestroyEffects();

    effects::SeedRandom(12);
    HITEXPLOSION* burst = new HITEXPLOSION();
    burst->Initialize(1.0f);
    burst->Start({ at.x, 12.0f, at.z }, 0, nullptr, 0.0f);
    rgb = Run(11, 0.5f, [](float dt) { UpdateHitExplosions(dt); });
    EXPECT_GT(DifferingPixels(rgb, empty), kShowsInPixels) << "the hit burst shows";
    CompareWithGolden("hit_burst", rgb);
    DestroyEffects();

    effects::SeedRandom(13);
    EXPLOSION* fire = new EXPLOSION();
    fire->Init();
    fire->Start();
    BLACKSMOKE* smoke = new BLACKSMOKE();
    smoke->Init(1.3f);
    smoke->Start();
    const Vec3 firePoint { at.x, 6.0f, at.z }, smokePoint { at.x + 20.0f, 10.0f, at.z };
    rgb = Run(11, 4.0f, [&](float dt) {
        fire->Update(firePoint, dt);
        smoke->Update(smokePoint, dt);
    });
    EXPECT_GT(DifferingPixels(rgb, empty), kShowsInPixels) << "the fire and its smoke show";
    CompareWithGolden("fire_and_black_smoke", rgb);
    DestroyEffects();

    effects::SeedRandom(14);
    MUZZLEFLASH flash;
    flash.Init(0);
    // A 15-inch gun firing to starboard of a ship heading north, its barrel raised 10 degrees.
    flash.Fire(nullptr, { at.x, 12.0f, at.z }, 0.0f, 90.0f, -10.0f, 4.0f);
    rgb = Run(11, 0.45f, [](float) {});
    EXPECT_TRUE(flash.Running());
    EXPECT_GT(DifferingPixels(rgb, empty), kShowsInPixels) << "the blast shows";
    CompareWithGolden("muzzle_blast", rgb);
    flash.Stop();
}

TEST_F(EffectsPictureTest, FlareAndShellTracesOverTheNightSea)
{
    // A flare 200 m over the sea a kilometre ahead, seen from a ship's bridge.
    const Vec3 over { 0.0f, 200.0f, 1000.0f };
    Look({ 0.0f, 25.0f, 0.0f }, { 0.0f, 120.0f, 1000.0f });
    const std::vector<uint8_t> dark = Empty(23);

    effects::SeedRandom(21);
    FLARE* flare = new FLARE();
    flare->Launch(over, 0.0f, 0.0f, nullptr);
    std::vector<uint8_t> rgb = Run(23, 3.0f, [](float dt) { UpdateFlares(dt); });
    EXPECT_FALSE(flare->finished);
    EXPECT_GT(DifferingPixels(rgb, dark), kShowsInPixels) << "the flare and the sea it lights show";
    CompareWithGolden("flare_night", rgb);
    DestroyEffects();

    // Four shell traces arcing toward a point 3 km off, and a star shell climbing beside them,
    // seen from abeam of the firing ship.
    effects::SeedRandom(22);
    Look({ -70.0f, 20.0f, -60.0f }, { 20.0f, 30.0f, 150.0f });
    const std::vector<uint8_t> night = Empty(23);
    for (int i = 0; i < 4; ++i) {
        TRACER* trace = new TRACER();
        trace->LaunchAt({ -20.0f + 10.0f * i, 12.0f, 0.0f }, 6.0f, 0, { 40.0f * i, 0.0f, 3000.0f });
    }
    TRACER* star = new TRACER();
    star->Launch({ 60.0f, 12.0f, 0.0f }, 300.0f, 10.0f, 20.0f, 1, nullptr);
    rgb = Run(23, 0.3f, [](float dt) { UpdateTracers(dt); });
    EXPECT_EQ(TracerCount(), 5);
    EXPECT_EQ(FlareCount(), 0) << "the star shell has not yet reached 200 m";
    EXPECT_GT(DifferingPixels(rgb, night), 20) << "the traces show";
    CompareWithGolden("tracers_star_shell", rgb);
}

TEST_F(EffectsPictureTest, ASmokeScreenLaidAcrossTheView)
{
    const std::vector<uint8_t> empty = Empty(15);
    effects::SeedRandom(31);
    // A destroyer's screen: a puff every 125 m along a line across the view, the oldest fading.
    std::vector<DecalAnimation*> puffs;
    for (int i = 0; i < 8; ++i)
        puffs.push_back(SMOKESCREEN::MakePuff({ -440.0f + 125.0f * i, 15.0f, 900.0f }).decal.get());
    Look({ 0.0f, 30.0f, 0.0f }, { 0.0f, 40.0f, 900.0f });
    std::vector<uint8_t> rgb = Run(15, 2.0f, [&](float dt) {
        for (DecalAnimation* d : puffs)
            d->Update(dt);
    });
    EXPECT_GT(DifferingPixels(rgb, empty), kShowsInPixels * 10) << "the screen hides much of the horizon";
    CompareWithGolden("smoke_screen", rgb);
}

// A gunnery battle drawn on GL twice in one process: the effects it makes (splashes, bursts,
// fires, smoke) all go with the battle's end, and the texture cache holds what it held before.
TEST(DrawnBattleEffects, TwoBattlesLeaveEveryListEmptyAndTheTexturesAsBefore)
{
    static rm::Device* keepDriverLoaded = rm::Device::Create(8, 8, rm::BackendKind::Gl);
    ASSERT_NE(keepDriverLoaded, nullptr) << "OpenGL 3.3 is needed (SDL_VIDEODRIVER=offscreen, Mesa llvmpipe)";
    if (!battletest::UseGamedataWorld()) {
        battletest::RestoreFixtureWorld();
        GTEST_SKIP() << "the generated data set is not built";
    }
    GameWorld& w = game.world;
    {
        Engine3D engine;
        ASSERT_TRUE(engine.Init(testsupport::SmallGlEngineSettings()));
        engine.textureManager->AddSearchPath(testsupport::GamedataPath("Textures").c_str());
        battletest::InDataFolder in(testsupport::GamedataPath(""));
        const int textures = engine.textureManager->TextureCount();
        platform::Surface back(kWidth, kHeight);
        for (int battle = 0; battle < 2; ++battle) {
            SCOPED_TRACE(battle);
            ASSERT_TRUE(w.LoadScenario("Scenarios\\Tests\\Gunnery Duel.scn"));
            SetUpBattle();
            w.paused = 0;
            w.autosaveInterval = 0;
            for (int side = 0; side < 2; ++side) {
                for (int i = 0; i < w.shipCount[side]; ++i)
                    w.ships[side][i]->mainTargetMode = kTargetModeNearest;
            }
            int splashes = 0, bursts = 0;
            for (int step = 0; step < 1200 && !w.battleOver; ++step) {
                StepBattleFrame(0.5f);
                splashes = std::max(splashes, SplashCount());
                bursts = std::max(bursts, HitExplosionCount());
                if (step % 10 == 0) {
                    engine.ClearZBuffer();
                    engine.MoveObjects(5.0f);
                    engine.Render(w.ocean, w.sky, w.IsNight(), &back);
                }
            }
            EXPECT_GT(splashes, 0) << "the duel throws up splashes";
            EXPECT_GT(bursts, 0) << "and hits";
            EndBattle();
            EXPECT_EQ(SplashCount(), 0);
            EXPECT_EQ(HitExplosionCount(), 0);
            EXPECT_EQ(ExplosionCount(), 0);
            EXPECT_EQ(BlackSmokeCount(), 0);
            EXPECT_EQ(TracerCount(), 0);
            EXPECT_EQ(FlareCount(), 0);
            EXPECT_TRUE(SMOKESCREEN::Puffs().empty());
            EXPECT_EQ(engine.textureManager->TextureCount(), textures) << "every effect's texture is given back";
        }
        // The swell grid the battle built goes before the engine's scene and texture cache.
        DestroyOceanGrid();
    }
    battletest::RestoreFixtureWorld();
}

} // namespace
