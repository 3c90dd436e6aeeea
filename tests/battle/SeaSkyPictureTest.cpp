// The sea, the sky and the lights drawn by the GL back end over the generated data set, compared
// with golden images within a tolerance: day by weather class, dusk, night with a full moon, clouds
// off, a wake behind a moving ship, beams and running lights at night, blue and green plot ribbons.
// Run with --update-golden (or TM_UPDATE_GOLDEN=1) to rewrite the golden files deliberately.
#include "BmpWrite.h"
#include "engine/Engine3D.h"
#include "scene/LIGHT.h"
#include "scene/OCEAN.h"
#include "scene/PATHPLOTTER.h"
#include "scene/RMTEXTUREMANAGER.h"
#include "scene/SCENE.h"
#include "scene/SEARCHLIGHT.h"
#include "scene/SKY.h"
#include "scene/SPATIALOBJECT.h"
#include "scene/SceneServices.h"
#include "scene/WAKE.h"
#include "support/GlTestEnvironment.h"
#include "support/TestSupport.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kWidth = 200, kHeight = 120;

// At most 1 % of the pixels may differ by more than 24 in a channel.
void CompareWithGolden(const std::string& name, const platform::Surface& picture)
{
    std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Pitch is in bytes and a pixel takes two, hence the halving. A surface row may be
            // longer than the picture, so kWidth cannot stand in for it.
            uint16_t p = picture.Pixels()[y * picture.Pitch() / 2 + x];
            size_t i = (static_cast<size_t>(y) * kWidth + x) * 3;
            // Pixels are 5-6-5 bits. The low bits stay 0 after the shift, so full white comes out
            // as 248, 252, 248; golden files written in update mode go through the same
            // conversion.
            rgb[i] = static_cast<uint8_t>((p >> 11) << 3);
            rgb[i + 1] = static_cast<uint8_t>(((p >> 5) & 63) << 2);
            rgb[i + 2] = static_cast<uint8_t>((p & 31) << 3);
        }
    }
    std::string path = testsupport::GoldenPath("scene/" + name + ".bmp");
    if (testsupport::UpdateGolden()) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(bmp::Write24(path, kWidth, kHeight, rgb));
        return;
    }
    std::string bytes;
    // A failing ASSERT leaves only this helper, not the test that called it, so later pictures are
    // still drawn and compared. The size checks below must precede the loop, which indexes golden
    // by the size of rgb.
    ASSERT_TRUE(testsupport::ReadFile(path, bytes)) << "no golden image " << path;
    int gw = 0, gh = 0;
    std::vector<uint8_t> golden;
    ASSERT_TRUE(bmp::Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), gw, gh, golden));
    ASSERT_EQ(gw, kWidth);
    ASSERT_EQ(gh, kHeight);
    int bad = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) {
        for (int c = 0; c < 3; ++c) {
            // The bytes widen to int before the subtraction, so a negative difference is kept. The
            // break counts a pixel once however many channels are off; the limit is 24000 / 100 =
            // 240 pixels.
            if (std::abs(rgb[i + c] - golden[i + c]) > 24) {
                ++bad;
                break;
            }
        }
    }
    EXPECT_LE(bad, kWidth * kHeight / 100) << name << ": " << bad << " pixels differ";
    if (bad > kWidth * kHeight / 100)
        bmp::Write24(name + "_actual.bmp", kWidth, kHeight, rgb);
}

// Starts the engine in the data directory and puts sea, sky and lights into its scene; the moon is
// not added there but handed over in Light and placed in Draw. A test calls Light and Look before
// Draw. The flag ready is set last, because TearDown also runs after a skip or a failed SetUp and
// must then not take down objects that were never made.
class SeaSkyPictureTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Held until the process ends, so that Mesa's driver is still loaded when the leak check runs.
        static rm::Device* keepDriverLoaded = rm::Device::Create(8, 8, rm::BackendKind::Gl);
        ASSERT_NE(keepDriverLoaded, nullptr) << "OpenGL 3.3 is needed (SDL_VIDEODRIVER=offscreen, Mesa llvmpipe)";
        if (!std::filesystem::exists(testsupport::GamedataPath("Meshes/Sky.z3d")))
            GTEST_SKIP() << "the generated data set is not built";
        if (!getcwd(previous, sizeof previous))
            previous[0] = '\0';
        // Models are named by relative paths, such as the ship's in the second test, so the
        // process has to stand in the data directory before they are loaded.
        ASSERT_EQ(chdir(testsupport::GamedataPath("").c_str()), 0);
        Engine3DSettings settings = testsupport::SmallGlEngineSettings();
        settings.viewDistance = 20000.0f;
        ASSERT_TRUE(engine.Init(settings));
        ambient = std::make_unique<LIGHT>(0, 128, 128, 128);
        sun = std::make_unique<LIGHT>(3, 128, 128, 128);
        sun->lightYaw = 90.0f;
        sun->lightPitch = -30.0f;
        sun->Update();
        ocean = std::make_unique<OCEAN>(1.0f);
        sky = std::make_unique<SKY>();
        moon = std::make_unique<MOON>();
        moon->SetPhase(0);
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
        DestroyOceanGrid();
        DestroyAllPathPlotters();
        // The objects go in the reverse order of their creation, while the engine, a member of the
        // fixture, still exists.
        moon.reset();
        sky.reset();
        ocean.reset();
        sun.reset();
        ambient.reset();
        if (previous[0] && chdir(previous) != 0)
            ADD_FAILURE() << "could not go back to " << previous;
    }
    void Look(const Vec3& eye, const Vec3& direction)
    {
        engine.cameraFrame->SetPosition(nullptr, eye);
        engine.cameraFrame->SetOrientation(nullptr, direction, { 0, 1, 0 });
    }
    void Light(int hour, int minute, int weather)
    {
        engine.scene->SetTimeOfDay(hour, minute, ocean.get(), sky.get(), sun.get(), ambient.get(), moon.get(), weather);
    }
    // The moon is placed at the camera, so Look has to come first. The time steps are 0, so
    // drawing does not move the scene on and a picture can be repeated. The result is the shared
    // member back: it must be compared before the next Draw overwrites it.
    const platform::Surface& Draw(bool night)
    {
        sky->Update(0.0f);
        ocean->Update();
        moon->SetPosition(CameraPosition());
        engine.ClearZBuffer();
        engine.MoveObjects(0.0f);
        engine.Render(ocean.get(), sky.get(), night, &back);
        return back;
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

TEST_F(SeaSkyPictureTest, SkyAndSeaByHourAndWeather)
{
    struct Case {
        const char* name;
        int hour, minute, weather;
        bool clouds;
        Vec3 look;
    } cases[] = {
        { "day_class0", 10, 0, 0, true, { 0, 0.12f, 1 } },
        { "day_class3", 10, 0, 3, true, { 0, 0.12f, 1 } },
        { "dusk", 17, 30, 1, true, { 0, 0.12f, 1 } },
        // The full moon stands north-west of the camera, some 18 degrees up.
        { "night_full_moon", 22, 0, 0, true, { -1, 0.3f, 1 } },
        { "day_clouds_off", 10, 0, 0, false, { 0, 0.12f, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sky->ShowClouds(c.clouds ? 1 : 0);
        Light(c.hour, c.minute, c.weather);
        Look({ 0, 30, 0 }, c.look);
        // The hours match the sun times of 6:00 and 18:00 given in SetUp: dusk at 17:30 is still
        // drawn as day, 22:00 as night.
        CompareWithGolden(c.name, Draw(c.hour < 6 || c.hour >= 18));
    }
}

TEST_F(SeaSkyPictureTest, WakesBeamsLightsAndPlotRibbons)
{
    // The scene gets the address of this local object, which is why it is removed again before the
    // test returns.
    SPATIALOBJECT ship("Meshes\\1934A_Type.z3d", sun.get(), -1);
    engine.scene->AddObject(&ship);
    WAKE wake;
    wake.Init(18.0f);
    // Twenty seconds at 15 m/s along 045.
    const float h = 45.0f * 0.017453292f;
    // Step 0 stands at the origin and step 40 at 40 x 0.5 x 15 = 300 m, about (212, 0, 212). The
    // ship is updated before the wake, which is given the ship to follow.
    for (int step = 0; step <= 40; ++step) {
        float run = step * 0.5f * 15.0f;
        ship.partPositions[0] = { std::sin(h) * run, 0.0f, std::cos(h) * run };
        ship.partYaw[0] = 45.0f;
        ship.Update();
        wake.Update(&ship, 15.0f, 0.5f);
    }
    const Vec3 at = ship.position;
    Light(10, 0, 0);
    // The camera stays here for all three pictures, south-west of the ship and looking down past
    // it.
    Look({ at.x - 120.0f, 70.0f, at.z - 160.0f }, { 0.5f, -0.35f, 1.0f });
    CompareWithGolden("wake", Draw(false));

    // At night: a beam from the bridge to starboard, the running lights at bow and stern.
    Light(23, 0, 0);
    SEARCHLIGHT beam;
    beam.position = { at.x, 14.0f, at.z };
    beam.yaw = 135.0f;
    beam.pitch = 2.0f;
    beam.Update(0.0f);
    RUNNINGLIGHT bow, stern;
    bow.Init();
    stern.Init();
    bow.decalPosition = { at.x + std::sin(h) * 45.0f, 10.0f, at.z + std::cos(h) * 45.0f };
    stern.decalPosition = { at.x - std::sin(h) * 45.0f, 8.0f, at.z - std::cos(h) * 45.0f };
    bow.Show(true);
    stern.Show(true);
    bow.Update(0.0f);
    stern.Update(0.0f);
    CompareWithGolden("night_lights", Draw(true));
    // The beam and the lights live until the test ends, so they are switched off here to keep them
    // out of the next picture.
    bow.Show(false);
    stern.Show(false);
    beam.SetOn(false);

    // A blue plot ahead to port and a green one to starboard.
    Light(10, 0, 0);
    PATHPLOTTER::PathPoint blue[6], green[6];
    for (int i = 0; i < 6; ++i) {
        // Headings run from 45 down to 45 - 60 = -15 degrees on the blue plot and up to 105 on the
        // green one. The sign of the count passed to Update, 6 or -6, tells the two kinds apart.
        float turn = 45.0f - 12.0f * i, turnGreen = 45.0f + 12.0f * i;
        blue[i] = { at.x - 60.0f + 40.0f * i * std::sin(turn * 0.0174533f), at.z + 40.0f * i, turn };
        green[i] = { at.x + 60.0f + 40.0f * i * std::sin(turnGreen * 0.0174533f), at.z + 40.0f * i, turnGreen };
    }
    (new PATHPLOTTER())->Update(blue, 6);
    (new PATHPLOTTER())->Update(green, -6);
    CompareWithGolden("plot_ribbons", Draw(false));
    // The plotters were made with new and no pointer was kept, so this call is what destroys them.
    DestroyAllPathPlotters();
    engine.scene->RemoveObject(&ship);
}

} // namespace
