// The sea, the sky, the moon and the time of day, wakes, searchlight beams, running lights and
// path plotters on the null back end, over the generated data set.
#include "engine/Engine3D.h"
#include "platform/Log.h"
#include "platform/rm/RmMath.h"
#include "scene/D3DOBJECT.h"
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
#include "support/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Sets up by hand a device, texture manager, scene, camera and viewport and enters them in
// Services(), because the constructors under test, such as OCEAN(1.0f), are not passed any of
// these. The tests run with the data directory as working directory, since models and textures are
// named by relative paths.
class SeaSkyTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Checked before anything is made or changed. A skip leaves ready false, and TearDown then
        // has nothing to undo.
        if (!std::filesystem::exists(testsupport::GamedataPath("Meshes/Sky.z3d")))
            GTEST_SKIP() << "the generated data set is not built";
        // An empty string marks the old directory as unknown, and TearDown then does not try to go
        // back.
        if (!getcwd(previous, sizeof previous))
            previous[0] = '\0';
        ASSERT_EQ(chdir(testsupport::GamedataPath("").c_str()), 0);
        device = rm::Device::Create(320, 200, rm::BackendKind::Null);
        cache = new RMTEXTUREMANAGER(device);
        cache->EnumTextureFormats(device);
        cache->AddSearchPath("Textures");
        scene = new SCENE;
        camera = rm::Frame::Create(scene->objectFrame);
        viewport = rm::Viewport::Create(device, camera, 0, 0, 320, 200);
        saved = Services();
        Services().textureManager = cache;
        Services().device = device;
        Services().scene = scene;
        Services().viewport = viewport;
        Services().camera = camera;
        Services().viewDistance = 10000.0f;
        // A switch shared by the whole program. One test below turns it off, so each test starts
        // by turning it on.
        SetSeaSwells(true);
        ready = true;
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp was skipped or stopped early, and the pointers are still
        // null then.
        if (!ready)
            return;
        // The grid, the plotters and the moons are kept outside the fixture. They have to go while
        // Services() still names this scene and manager, and before the textures are counted.
        DestroyOceanGrid();
        DestroyAllPathPlotters();
        DeleteAllMoons();
        delete scene;
        Services() = saved;
        EXPECT_EQ(cache->TextureCount(), 0) << "textures given back";
        cache->Reset();
        delete cache;
        viewport->Release();
        camera->Release();
        // Last of the three, since the viewport and the texture manager were made on this device.
        device->Release();
        if (previous[0] && chdir(previous) != 0)
            ADD_FAILURE() << "could not go back to " << previous;
    }
    // A scene made anew, as the engine does at each battle start.
    void ResetScene()
    {
        // The new scene is made while the old one exists, because TakeOverObjects reads from it;
        // the old one is deleted after that.
        SCENE* fresh = new SCENE;
        fresh->TakeOverObjects(*scene);
        // The camera is a bare frame and not a scene object, so it is moved by hand. Otherwise it
        // would stay with the root of the deleted scene.
        fresh->objectFrame->AddChild(camera);
        delete scene;
        scene = fresh;
        Services().scene = scene;
    }
    void PutCamera(float x, float z) { camera->SetPosition(nullptr, { x, 30.0f, z }); }

    bool ready = false;
    char previous[4096] = {};
    SceneServices saved;
    rm::Device* device = nullptr;
    RMTEXTUREMANAGER* cache = nullptr;
    SCENE* scene = nullptr;
    rm::Frame* camera = nullptr;
    rm::Viewport* viewport = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The sea plane

TEST_F(SeaSkyTest, ThePlaneMovesInWholeTilesUnderTheCamera)
{
    OCEAN ocean(1.0f);
    // The size comes from the view distance of 10000 entered in SetUp; OceanHalfSize is tested
    // with the same pair of numbers below.
    EXPECT_FLOAT_EQ(ocean.halfSize, 9500.0f);
    EXPECT_FLOAT_EQ(ocean.tileSize, OCEAN::kTileMetres);
    ASSERT_NE(ocean.oceanMesh, nullptr);
    EXPECT_EQ(ocean.oceanMesh->Groups().at(0).texture, ocean.seaTexture);
    // Camera positions are cut to whole tiles toward zero: one metre short of a tile gives 0, and
    // -3.5 tiles give -3, not -4. Moving by whole tiles lets the repeating texture land on itself,
    // so the water does not slide along with the camera.
    struct Case {
        float cameraX, cameraZ, planeX, planeZ;
    } cases[] = {
        { OCEAN::kTileMetres - 1.0f, 0.0f, 0.0f, 0.0f },
        { OCEAN::kTileMetres + 1.0f, 0.0f, OCEAN::kTileMetres, 0.0f },
        { 0.0f, -3.5f * OCEAN::kTileMetres, 0.0f, -3.0f * OCEAN::kTileMetres },
    };
    for (const Case& c : cases) {
        ocean.Update({ c.cameraX, 50.0f, c.cameraZ });
        Vec3 p = ocean.oceanFrame->GetPosition(nullptr);
        EXPECT_FLOAT_EQ(p.x, c.planeX) << c.cameraX << ", " << c.cameraZ;
        EXPECT_FLOAT_EQ(p.z, c.planeZ) << c.cameraX << ", " << c.cameraZ;
    }
    // Switching the texture off and on rebuilds a plain, then a textured plane.
    ocean.SetOcean(0);
    EXPECT_EQ(ocean.oceanMesh->Groups().at(0).texture, nullptr);
    // Without a texture the colour has to come from the vertices: opaque, with red 24, green 54
    // and blue 68 in hexadecimal.
    EXPECT_EQ(ocean.oceanMesh->Groups().at(0).vertices.at(0).color, 0xFF245468u);
    ocean.SetOcean(1);
    EXPECT_EQ(ocean.oceanMesh->Groups().at(0).texture, ocean.seaTexture);
    // After two rebuilds one mesh is attached; the earlier ones were taken off the frame.
    EXPECT_EQ(ocean.oceanFrame->Visuals().size(), 1u);
}

TEST(OceanHalfSize, AShortViewStillHasAWholeTile)
{
    // One tile is the lower limit of the half size, and it also catches a view distance of zero or
    // below.
    struct Case {
        float view, half;
    } cases[] = { { 10000.0f, 9500.0f }, { 500.0f, OCEAN::kTileMetres }, { 0.0f, OCEAN::kTileMetres },
        { -40.0f, OCEAN::kTileMetres } };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(OceanHalfSize(c.view), c.half) << c.view;
}

// ---------------------------------------------------------------------------------------------
// The swell grid

TEST_F(SeaSkyTest, SwellHeightsFollowTheWeatherLevel)
{
    // Heights swing about -2 by half the level: level 4 gives -2 plus or minus 2, level 8 gives -2
    // plus or minus 4, and level 0 is flat.
    struct Case {
        int level;
        float least, greatest;
    } cases[] = { { 0, -2.0f, -2.0f }, { 4, -4.0f, 0.0f }, { 8, -6.0f, 2.0f } };
    for (const Case& c : cases) {
        UpdateOceanGrid(0.05f, false, c.level);
        ASSERT_TRUE(OceanGridBuilt());
        float least = 100.0f, greatest = -100.0f;
        for (int b = 0; b < 32; ++b) {
            for (int a = 0; a < 32; ++a) {
                float h = OceanGridPointHeight(a, b);
                // Checked first, since a height that is not a number would slip through least and
                // greatest unnoticed.
                ASSERT_TRUE(std::isfinite(h));
                least = std::min(least, h);
                greatest = std::max(greatest, h);
            }
        }
        EXPECT_GE(least, c.least - 1e-4f) << c.level;
        EXPECT_LE(greatest, c.greatest + 1e-4f) << c.level;
        if (c.level > 0) {
            // Staying within the limits is not enough, as a flat sea would do so too; half a metre
            // of spread shows real swell.
            EXPECT_LT(least + 0.5f, greatest) << "the sea moves at level " << c.level;
        }
    }
    EXPECT_EQ(OceanGridFrame()->GetParent(), scene->waveFrame);
    // 32 points a side enclose 31 cells. Two triangles a cell, with no shared vertices, give 31 *
    // 31 * 6 = 5766.
    EXPECT_EQ(OceanGridMesh()->Groups().at(0).vertices.size(), 5766u);
}

TEST_F(SeaSkyTest, PhasesOutsideTheCircleAreWrappedBeforeTheLookup)
{
    // A grid built in a pause keeps phases from -360 to 360, and the entries past the animated
    // ones are never wrapped; every lookup must still land in the table of whole degrees.
    UpdateOceanGrid(0.0f, true, 8);
    // Below zero, close under 360, exactly 360, and many turns away in both directions. For
    // instance 725 is two turns and 5 degrees, and -0.5 is 359.5.
    const float phases[] = { -359.6f, -90.0f, -0.5f, 359.9f, 360.0f, 725.0f, 1e7f, -1e7f };
    for (float phase : phases) {
        // 1089 is 33 * 33, more than the 1024 points of a 32 by 32 grid, so the entries beyond the
        // animated ones get the phase too.
        for (int e = 0; e < 1089; ++e)
            OceanGridPhase(e) = phase;
        // Paused, so that the phases are looked up as written and not moved on first.
        UpdateOceanGrid(0.05f, true, 8);
        // fmod keeps the sign of its argument, so one call would leave -0.5 negative. Adding 360
        // and taking the remainder again gives 359.5, which floor turns into table entry 359.
        const double wrapped = std::fmod(std::fmod(static_cast<double>(phase), 360.0) + 360.0, 360.0);
        // At level 8 the height is 4 times the sine, less 2. A phase of -90 wraps to 270, whose
        // sine of -1 gives -6.
        const float expected
            = static_cast<float>(4.0 * std::sin(std::floor(wrapped) * 3.14159265358979 / 180.0)) - 2.0f;
        EXPECT_NEAR(OceanGridPointHeight(5, 7), expected, 1e-4f) << phase;
        EXPECT_NEAR(OceanGridPointHeight(31, 31), expected, 1e-4f) << phase;
    }
}

TEST_F(SeaSkyTest, PausedGridKeepsItsHeightsAndTheGridFollowsTheCameraByWholeCells)
{
    // This call builds the grid; the next one steps a grid that already exists.
    UpdateOceanGrid(0.05f, false, 8);
    UpdateOceanGrid(0.05f, false, 8);
    const float before = OceanGridPointHeight(3, 4);
    UpdateOceanGrid(0.05f, true, 8);
    EXPECT_FLOAT_EQ(OceanGridPointHeight(3, 4), before) << "paused: the phases stand";
    UpdateOceanGrid(0.5f, false, 8);
    EXPECT_NE(OceanGridPointHeight(3, 4), before) << "running: the sea moves";

    // Three cells at once move the frame by 300 m and shift the phase field by one cell.
    const float phaseOfNeighbour = OceanGridPhase(1 * 32 + 5);
    // Cells are 100 m wide, so 305 m is three whole cells and the frame goes to 300, with the last
    // 5 m left over.
    PutCamera(305.0f, 0.0f);
    UpdateOceanGrid(0.05f, true, 8);
    EXPECT_FLOAT_EQ(OceanGridFrame()->GetPosition(nullptr).x, 300.0f);
    // Entries run in rows of 32. What stood at column 5 of row 1 is now at column 4, a shift of
    // one although three cells were crossed. The pause keeps the phases from moving on, so the
    // values can be compared.
    EXPECT_FLOAT_EQ(OceanGridPhase(1 * 32 + 4), phaseOfNeighbour);

    // The preference off takes the grid away on the next step; on again builds it at the origin.
    SetSeaSwells(false);
    // SetSeaSwells records the wish; this call carries it out.
    UpdateOceanGrid(0.05f, false, 8);
    EXPECT_FALSE(OceanGridBuilt());
    EXPECT_TRUE(scene->waveFrame->Children().empty());
    SetSeaSwells(true);
    UpdateOceanGrid(0.05f, false, 8);
    ASSERT_TRUE(OceanGridBuilt());
    // The new grid stands at the origin although the camera is still at 305 m.
    EXPECT_FLOAT_EQ(OceanGridFrame()->GetPosition(nullptr).x, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Time of day

struct World3D {
    // Makes new ones of the objects SetTimeOfDay works on. Phase 0 gives the moon a decal to show
    // at night; the moon has phases without one.
    World3D()
    {
        ambient = new LIGHT(0, 128, 128, 128);
        sun = new LIGHT(3, 128, 128, 128);
        ocean = new OCEAN(1.0f);
        sky = new SKY();
        moon = new MOON();
        moon->SetPhase(0);
    }
    // Deletes in the reverse order of making.
    ~World3D()
    {
        delete moon;
        delete sky;
        delete ocean;
        delete sun;
        delete ambient;
    }
    void Apply(SCENE& scene, int hour, int minute, int weather)
    {
        scene.SetTimeOfDay(hour, minute, ocean, sky, sun, ambient, moon, weather);
    }
    // The tests read red alone as the level of the light, here and for the sun.
    float Ambient() const { return ambient->light->Red(); }
    float Sun() const { return sun->light->Red(); }
    // The alpha is the top byte of the vertex colour.
    uint32_t CloudAlpha() const { return sky->cloudVertices[0].color >> 24; }
    LIGHT* ambient;
    LIGHT* sun;
    OCEAN* ocean;
    SKY* sky;
    MOON* moon;
};

TEST_F(SeaSkyTest, TheClockLightsTheScene)
{
    // By day the clouds' alpha is the light level times 255, cut to a whole number: 0.6 gives 153,
    // 0.8 gives 204 and 0.7 gives 178. In the storm row it comes from the level before the storm's
    // 0.4 is taken off: 0.7833 * 255 gives 199. Yaw 90 is a sun in the east of the path, -90 one
    // past noon.
    struct Case {
        const char* what;
        int rise, set, setMinute, hour, minute, weather;
        float ambient, sun, yaw, pitch;
        bool moonShown;
        int row;
        uint32_t cloudAlpha;
        int stormy;
    } cases[] = {
        // 07:30 lies in the morning with its fraction before 0: clamped, the morning starts at 0.6.
        { "morning", 6, 18, 0, 7, 30, 0, 0.6f, 0.78f, 90.0f, -60.0f, false, 0, 153, 0 },
        { "night", 6, 18, 0, 21, 0, 0, 0.4325f, 0.4625f, -90.0f, 0.0f, true, 5, 97, 0 },
        // Sunset 18:02 puts noon at 12:00 exactly: still the morning, but the sun already turns west.
        { "noon", 6, 18, 2, 12, 0, 0, 0.8f, 0.98f, -90.0f, -90.0f, false, 0, 204, 0 },
        { "storm by day", 6, 18, 0, 13, 0, 3, 0.8f - 0.1f / 6.0f - 0.4f, 0.8f - 0.1f / 6.0f + 0.3f - 0.12f - 0.4f,
            -90.0f, -90.0f + 50.0f / 6.0f, false, 3, 199, 1 },
        { "dusk", 6, 18, 0, 17, 0, 1, 0.7f, 0.88f, -90.0f, -40.0f, false, 1, 178, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World3D world;
        SCENE fresh;
        fresh.SetSunTimes(c.rise, 0, c.set, c.setMinute);
        // A scene starts with class -1, which no call passes in, so its first SetTimeOfDay cannot
        // be taken for a repeat.
        EXPECT_EQ(fresh.weatherClass, -1);
        world.Apply(fresh, c.hour, c.minute, c.weather);
        // In the storm row the hour past noon takes 0.1 / 6 off 0.8, which leaves 0.7833, and the
        // storm takes 0.4, so the ambient level is 0.3833. The sun adds 0.3 - 0.12 to that and
        // comes to 0.5633.
        EXPECT_NEAR(world.Ambient(), c.ambient, 2e-3f);
        EXPECT_NEAR(world.Sun(), c.sun, 2e-3f);
        EXPECT_FLOAT_EQ(world.sun->lightYaw, c.yaw);
        EXPECT_NEAR(world.sun->lightPitch, c.pitch, 1e-3f);
        EXPECT_EQ(world.moon->ShownDecal() != nullptr, c.moonShown);
        EXPECT_EQ(world.sky->rowApplied, c.row);
        // Compared with a margin of 1, because cutting to a whole number can fall on either side.
        EXPECT_NEAR(static_cast<double>(world.CloudAlpha()), c.cloudAlpha, 1.0);
        EXPECT_EQ(world.ocean->stormy, c.stormy);
        // moonShown also marks the night row here: fog is black at night and a pale blue by day,
        // even in the storm.
        EXPECT_EQ(fresh.objectFrame->Fog().color, c.moonShown ? 0u : (192u << 16 | 224u << 8 | 240u))
            << "objects fog as the sea does";
        EXPECT_TRUE(fresh.objectFrame->Fog().enabled);
    }
}

TEST_F(SeaSkyTest, ExtremeSunTimesKeepEveryColourInRange)
{
    // Barents Sea: the sun is up from 10:15 to 13:45, so the fixed hours of the phases lie far off.
    World3D world;
    for (int weather = 0; weather <= 3; ++weather) {
        for (int hour = 0; hour < 24; ++hour) {
            for (int minute : { 0, 15, 59 }) {
                // A new scene each time, so every call does the full work; the objects are reused,
                // so each call also has to overwrite what the last one set.
                SCENE fresh;
                fresh.SetSunTimes(10, 15, 13, 45);
                world.Apply(fresh, hour, minute, weather);
                SCOPED_TRACE(testing::Message() << hour << ":" << minute << " class " << weather);
                for (float v : { world.Ambient(), world.Sun(), fresh.lightLevel }) {
                    EXPECT_TRUE(std::isfinite(v));
                    EXPECT_GE(v, 0.0f);
                    EXPECT_LE(v, 1.0f);
                }
                EXPECT_TRUE(std::isfinite(world.sun->lightPitch));
                // The level must lie between 0 and 1 for this to hold: above 1 the product would
                // no longer fit the alpha byte.
                EXPECT_EQ(world.CloudAlpha(), static_cast<uint32_t>(fresh.lightLevel * 255.0f));
            }
        }
    }
}

TEST_F(SeaSkyTest, ARepeatedTimeOnlyRecordsTheAmbientLightButNewObjectsAreLitAfresh)
{
    scene->SetSunTimes(6, 0, 18, 0);
    {
        World3D first;
        first.Apply(*scene, 11, 0, 0);
        const float lit = first.Ambient();
        // A mark of 0.5 that a full recalculation would overwrite.
        first.ambient->SetColor(0.5f, 0.5f, 0.5f);
        first.Apply(*scene, 11, 0, 0);
        EXPECT_FLOAT_EQ(first.Ambient(), 0.5f) << "the same hour, minute and class change nothing";
        // The one thing a repeat still does is to note which ambient light the scene has.
        EXPECT_EQ(scene->ambientLight, first.ambient);
        // If the calculated level happened to be 0.5 too, the mark would prove nothing.
        EXPECT_NE(lit, 0.5f);
    }
    // A second battle (or the ship viewer) at the same hour with new objects gets what a fresh
    // process gets.
    World3D second;
    // The scene still remembers 11:00 and class 0 from the first world. Taking this call for a
    // repeat would leave the new objects with the colours they were constructed with.
    second.Apply(*scene, 11, 0, 0);
    World3D reference;
    // A scene without any memory, so its call does the full work and supplies the values to
    // compare with.
    SCENE fresh;
    fresh.SetSunTimes(6, 0, 18, 0);
    reference.Apply(fresh, 11, 0, 0);
    EXPECT_FLOAT_EQ(second.Ambient(), reference.Ambient());
    EXPECT_FLOAT_EQ(second.Sun(), reference.Sun());
    EXPECT_EQ(second.sky->rowApplied, reference.sky->rowApplied);
    EXPECT_EQ(second.sky->domeVertices.at(0).color, reference.sky->domeVertices.at(0).color);
    EXPECT_EQ(scene->objectFrame->Fog().color, fresh.objectFrame->Fog().color);
}

TEST_F(SeaSkyTest, TheMoonShowsItsPhaseOnlyAtNight)
{
    MOON moon;
    moon.SetPhase(1);
    EXPECT_EQ(moon.ShownDecal(), nullptr) << "by day the phase waits";
    moon.Show(true);
    ASSERT_EQ(moon.ShownDecal(), moon.phaseDecals[1]);
    // Showing a phase means filing its decal in the scene.
    EXPECT_TRUE(scene->Contains(moon.phaseDecals[1]));
    moon.SetPhase(1);
    EXPECT_EQ(moon.ShownDecal(), moon.phaseDecals[1]) << "the same phase changes nothing";
    moon.SetPhase(2);
    // A change of phase at night swaps the decals at once; the old one must leave the scene before
    // the sky holds two moons.
    EXPECT_FALSE(scene->Contains(moon.phaseDecals[1]));
    EXPECT_TRUE(scene->Contains(moon.phaseDecals[2]));
    moon.SetPhase(3);
    // Phase 3 has no decal, so nothing is shown even though it is night.
    EXPECT_EQ(moon.ShownDecal(), nullptr);
    EXPECT_FALSE(scene->Contains(moon.phaseDecals[2]));
    // The moon is still switched to night here, so Show(false) has a phase to take out of the
    // scene.
    moon.SetPhase(0);
    moon.Show(false);
    EXPECT_EQ(moon.ShownDecal(), nullptr);
    EXPECT_FALSE(scene->Contains(moon.phaseDecals[0]));
}

TEST_F(SeaSkyTest, CloudsDriftByFrameTimeAndStandStillInAPause)
{
    SKY sky;
    const float u0 = sky.cloudVertices[0].u;
    sky.Update(0.0f, { 0, 0, 0 });
    sky.Update(0.0f, { 0, 0, 0 });
    EXPECT_FLOAT_EQ(sky.cloudVertices[0].u, u0) << "paused";
    // One second of frames drifts the same at 20 and at 60 frames a second.
    for (int i = 0; i < 20; ++i)
        sky.Update(1.0f / 20.0f, { 0, 0, 0 });
    const float after20 = sky.cloudVertices[0].u;
    for (int i = 0; i < 60; ++i)
        sky.Update(1.0f / 60.0f, { 0, 0, 0 });
    // The drift is 0.035 of the texture a second. 20 steps of 1/20 s and 60 steps of 1/60 s both
    // add up to one second, so both must move the clouds equally far.
    EXPECT_NEAR(after20 - u0, 0.035f, 1e-4f);
    EXPECT_NEAR(sky.cloudVertices[0].u - after20, 0.035f, 1e-4f);
    sky.ShowClouds(0);
    EXPECT_EQ(sky.cloudsShown, 0);
    sky.ShowClouds(1);
    EXPECT_EQ(sky.cloudsShown, 1);
}

// ---------------------------------------------------------------------------------------------
// Wakes

class WakeModel {
public:
    // The wake tests need some model with a box. The path is relative and works because the
    // fixture has changed to the data directory.
    WakeModel() { model.Load("Meshes\\Sky.z3d", nullptr, 0); }
    SPATIALOBJECT model;
};

TEST_F(SeaSkyTest, AWakeLaysPointsByDistanceAndFadesThemOut)
{
    WakeModel ship;
    PartModel& m = ship.model;
    WAKE wake;
    wake.Init(15.0f);
    // Corner 0 lies on the negative x side of a model that has a width. A model without a mesh has
    // all corners at 0 and would be caught here.
    ASSERT_GT(-m.corners[0].x, 0.0f);
    // 10 m/s: a point every 2 s; a point lives 31.25 s, so a steady wake holds about 16.
    float z = 0.0f;
    // 400 steps of 0.25 s are 100 s, over three lifetimes of a point, so laying and fading have
    // long been in balance: 31.25 / 2 is about 16 points.
    for (int step = 0; step < 400; ++step) {
        z += 10.0f * 0.25f;
        m.position = { 0.0f, 0.0f, z };
        wake.Update(&m, 10.0f, 0.25f);
        for (int i = 0; i < wake.pointCount; ++i) {
            ASSERT_TRUE(std::isfinite(wake.points[i].side.x));
        }
    }
    EXPECT_GE(wake.pointCount, 15);
    EXPECT_LE(wake.pointCount, 17);
    ASSERT_NE(wake.mesh, nullptr);
    // Each point has a left and a right vertex, and two more close the ribbon at the ship: 16
    // points make 34.
    EXPECT_EQ(wake.mesh->Groups().at(0).vertices.size(), static_cast<size_t>(2 * wake.pointCount + 2));
    // Points are kept oldest first, so entry 0 is the widest part of the ribbon.
    EXPECT_NEAR(wake.points[0].widthFactor, 1.78f, 0.05f);
    // Stopped: no new points, the old fade one by one and never wrap to opaque.
    for (int step = 0; step < 400; ++step) {
        wake.Update(&m, 0.0f, 0.25f);
        // With fewer than two points left there is no ribbon, and so no colours to check.
        if (!wake.mesh)
            continue;
        const auto& vertices = wake.mesh->Groups().at(0).vertices;
        for (int i = 0; i < wake.pointCount; ++i) {
            // Full strength is 25. Limiting the share before it becomes a byte matters: a value
            // below 0 cast to an unsigned number would not come out as transparent.
            const float share = std::clamp(wake.points[i].intensity / 25.0f, 0.0f, 1.0f);
            ASSERT_EQ(vertices[2 * i].color >> 24, static_cast<uint32_t>(share * 255.0f)) << step << " " << i;
        }
    }
    // One point may remain, since a single point draws nothing.
    EXPECT_LT(wake.pointCount, 2);
    EXPECT_EQ(wake.mesh, nullptr) << "fewer than two points show nothing";
}

TEST_F(SeaSkyTest, WakePointsAtOnePlaceKeepTheirSideAndFadedPointsStayTransparent)
{
    WakeModel ship;
    PartModel& m = ship.model;
    WAKE wake;
    wake.Init(15.0f);
    // Jumps of 20 m and then two points at the same place.
    const float zs[] = { 0.0f, 20.0f, 40.0f, 40.0f, 40.0f };
    for (float z : zs) {
        m.position = { 0.0f, 0.0f, z };
        // 20 m/s for 1 s matches the jumps of 20 m, so the early updates lay a point each.
        wake.Update(&m, 20.0f, 1.0f);
    }
    ASSERT_GE(wake.pointCount, 4);
    for (int i = 0; i < wake.pointCount; ++i) {
        // Between two points at z 40 the step is zero, and dividing by its length would give a
        // side that is not a number. Such a point has to get a usable side some other way.
        EXPECT_TRUE(std::isfinite(wake.points[i].side.x)) << i;
        EXPECT_GT(rm::Length(wake.points[i].side), 0.0f) << i;
    }
    // A long update fades every point below zero at once; only one goes per update.
    wake.Update(&m, 0.0f, 40.0f);
    // One point goes per update, so at least three are left and a ribbon still exists.
    ASSERT_NE(wake.mesh, nullptr);
    const auto& vertices = wake.mesh->Groups().at(0).vertices;
    // The two vertices at the ship are left out, because they belong to no point.
    for (int i = 0; i < 2 * wake.pointCount; ++i)
        EXPECT_EQ(vertices[i].color >> 24, 0u) << i;
}

TEST_F(SeaSkyTest, WithoutAlphaTexturesAWakeIsAnUntexturedRibbonWithVertexAlpha)
{
    std::vector<rm::TextureFormat> formats = device->TextureFormats();
    formats.pop_back(); // the 4-4-4-4 format
    device->SetTextureFormats(formats);
    // The manager keeps its own idea of the formats, so it has to ask the device again after the
    // list was shortened.
    cache->EnumTextureFormats(device);
    ASSERT_FALSE(cache->HasTextureFormat(4, 4, 4, 4));
    WakeModel ship;
    PartModel& m = ship.model;
    WAKE wake;
    wake.Init(15.0f);
    // The choice falls in Init: with no 4-4-4-4 format the wake takes no texture at all.
    EXPECT_EQ(wake.texture, nullptr);
    for (float z : { 0.0f, 20.0f, 40.0f }) {
        m.position = { 0.0f, 0.0f, z };
        wake.Update(&m, 20.0f, 1.0f);
    }
    ASSERT_NE(wake.mesh, nullptr);
    const rm::Mesh::Group& group = wake.mesh->Groups().at(0);
    EXPECT_EQ(group.texture, nullptr);
    EXPECT_LT(group.vertices.at(0).color >> 24, 255u) << "the oldest point has begun to fade";
    EXPECT_EQ(group.vertices.back().color, 0xFFFFFFFFu) << "at the ship the ribbon is opaque white";
}

TEST_F(SeaSkyTest, AWakeMadeAgainLeavesNoRibbonBehindAndAResetCarriesIt)
{
    WakeModel ship;
    PartModel& m = ship.model;
    {
        WAKE wake;
        // The first Init has already hung a frame in the scene; the second must take that one
        // away, or two children would be counted below.
        wake.Init(15.0f);
        wake.Init(15.0f);
        EXPECT_EQ(scene->wakeFrame->Children().size(), 1u);
        for (float z : { 0.0f, 20.0f, 40.0f }) {
            m.position = { 0.0f, 0.0f, z };
            wake.Update(&m, 20.0f, 1.0f);
        }
        // Builds the grid before the reset, so the reset has one to deal with.
        UpdateOceanGrid(0.05f, false, 4);
        ResetScene();
        EXPECT_EQ(scene->wakeFrame->Children().size(), 1u) << "the wake moved into the new scene";
        EXPECT_EQ(wake.frame->GetParent(), scene->wakeFrame);
        // The grid is rebuilt in (or carried into) the scene that is drawn now.
        UpdateOceanGrid(0.05f, false, 4);
        EXPECT_EQ(OceanGridFrame()->GetParent(), scene->waveFrame);
        wake.SetVisible(false);
        // Hiding takes the mesh off the frame. The frame itself stays in the scene, so showing
        // again needs no new ribbon.
        EXPECT_TRUE(wake.frame->Visuals().empty());
        wake.SetVisible(true);
        EXPECT_EQ(wake.frame->Visuals().size(), 1u);
    }
    EXPECT_TRUE(scene->wakeFrame->Children().empty()) << "a deleted wake takes its ribbon with it";
}

// ---------------------------------------------------------------------------------------------
// Lights of a ship and path plotters

TEST_F(SeaSkyTest, SearchlightsShowOnlyWhileLitAndRunningLightsFollowTheirSwitch)
{
    SEARCHLIGHT beam;
    // A new searchlight is lit and already in the scene. It consists of two objects, a light and a
    // model, and both must go when it is switched off.
    EXPECT_EQ(beam.on, 1);
    EXPECT_TRUE(scene->Contains(beam.light));
    beam.SetOn(false);
    EXPECT_FALSE(scene->Contains(beam.light));
    EXPECT_FALSE(scene->Contains(beam.model));
    beam.yaw = 45.0f;
    beam.position = { 10.0f, 20.0f, 30.0f };
    beam.Update(1.0f);
    EXPECT_FLOAT_EQ(beam.light->lightYaw, 0.0f) << "an unlit beam is not posed";
    beam.SetOn(true);
    // Lighting the beam files it again; the pose set while it was dark arrives with this Update.
    beam.Update(1.0f);
    EXPECT_FLOAT_EQ(beam.light->lightYaw, 45.0f);
    EXPECT_FLOAT_EQ(beam.light->lightFrame->GetPosition(nullptr).y, 20.0f);
    ResetScene();
    EXPECT_TRUE(scene->Contains(beam.light)) << "a lit beam lives on in the new scene";

    RUNNINGLIGHT light;
    light.Init();
    light.Show(true);
    // Showing twice must count as once, because a single Show(false) below has to take the light
    // out.
    light.Show(true);
    EXPECT_TRUE(scene->Contains(&light));
    light.Show(false);
    EXPECT_FALSE(scene->Contains(&light));
}

TEST_F(SeaSkyTest, PlotRibbonsRampFromTheirColourTowardWhite)
{
    // n points make n - 1 legs, so fewer than two draw nothing. Each leg raises the dark channels
    // by 255 / n: with 5 points by 51, or 0x33, and with 3 by 85, or 0x55. A negative count means
    // as many points as its size, drawn in green instead of red-free blue.
    struct Case {
        int count;
        std::vector<uint32_t> colours;
    } cases[] = {
        { 2, { 0xFF0000FF } },
        { 5, { 0xFF0000FF, 0xFF3333FF, 0xFF6666FF, 0xFF9999FF } },
        { -3, { 0xFF00E100, 0xFF55E155 } },
        { 1, {} },
        { 0, {} },
        { -1, {} },
    };
    // The points lie on a straight line. The third value is its angle from the second axis: the
    // arc tangent of 100 / 50 is 63.43 degrees.
    PATHPLOTTER::PathPoint points[5];
    for (int i = 0; i < 5; ++i)
        points[i] = { 100.0f * i, 50.0f * i, 63.43f };
    for (const Case& c : cases) {
        // Not deleted here: plotters are registered when they are made, and DestroyAllPathPlotters
        // below frees them all.
        auto* plotter = new PATHPLOTTER();
        plotter->Update(points, c.count);
        ASSERT_EQ(plotter->mesh->GroupCount(), static_cast<int>(c.colours.size())) << c.count;
        for (size_t g = 0; g < c.colours.size(); ++g)
            EXPECT_EQ(plotter->mesh->GroupColor(static_cast<int>(g)), c.colours[g]) << c.count << " leg " << g;
        // A plotter without legs is not hung in the scene at all.
        EXPECT_EQ(plotter->frame->GetParent() == scene->objectFrame, !c.colours.empty());
    }
    // A leg is a triangle 24 m wide at its start, 1 m above the sea, with its tip at the next point.
    auto* leg = new PATHPLOTTER();
    leg->BuildSegment({ 0.0f, 0.0f, 0.0f }, { 0.0f, 100.0f, 0.0f });
    EXPECT_NEAR(leg->vertices[0].position.x, -12.0f, 1e-4f);
    EXPECT_NEAR(leg->vertices[2].position.x, 12.0f, 1e-4f);
    EXPECT_FLOAT_EQ(leg->vertices[1].position.z, 100.0f);
    EXPECT_FLOAT_EQ(leg->vertices[1].position.y, 1.0f);
    // Six from the table of cases and the one made for the single leg.
    EXPECT_EQ(PathPlotterCount(), 7);
    DestroyAllPathPlotters();
    EXPECT_EQ(PathPlotterCount(), 0);
    EXPECT_TRUE(scene->objectFrame->Children().size() == 1u) << "only the camera is left";
}

} // namespace

namespace {

// The engine's scene reset at a battle start, on the null back end.
TEST(SeaSkyReset, TheEnginesSceneResetKeepsTheWorldAndFreesThePlotRibbons)
{
    // No fixture here: Engine3D makes its own device and scene, so the check for the data set and
    // the change of directory are done by hand.
    if (!std::filesystem::exists(testsupport::GamedataPath("Meshes/Sky.z3d")))
        GTEST_SKIP() << "the generated data set is not built";
    char previous[4096] = {};
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(testsupport::GamedataPath("").c_str()), 0);
    {
        // In a block of its own, so that the engine is gone before the directory is changed back.
        Engine3D engine;
        Engine3DSettings settings;
        settings.backend = rm::BackendKind::Null;
        ASSERT_TRUE(engine.Init(settings));
        SetSeaSwells(true);
        {
            auto* ambient = new LIGHT(0, 128, 128, 128);
            auto* sun = new LIGHT(3, 128, 128, 128);
            auto* ocean = new OCEAN(1.0f);
            auto* sky = new SKY();
            auto* moon = new MOON();
            moon->SetPhase(0);
            for (SCENEOBJECT* o : { static_cast<SCENEOBJECT*>(ambient), static_cast<SCENEOBJECT*>(sun),
                     static_cast<SCENEOBJECT*>(ocean), static_cast<SCENEOBJECT*>(sky) })
                engine.scene->AddObject(o);
            engine.scene->SetSunTimes(6, 0, 18, 0);
            // 23:00 is night, so the moon files its decal, and ShownDecal() below has an object to
            // look for. The moon itself is not added above, because the decal is what the scene
            // holds.
            engine.scene->SetTimeOfDay(23, 0, ocean, sky, sun, ambient, moon, 1);
            SEARCHLIGHT beam;
            RUNNINGLIGHT light;
            light.Init();
            light.Show(true);
            WAKE wake;
            wake.Init(10.0f);
            UpdateOceanGrid(0.05f, false, 4);
            PATHPLOTTER::PathPoint points[2] = { { 0, 0, 0 }, { 0, 100, 0 } };
            (new PATHPLOTTER())->Update(points, 2);
            // Kept for comparison: the new scene must come out of the reset with the night's fog
            // and not with that of an unlit scene.
            const uint32_t fog = engine.scene->objectFrame->Fog().color;

            ASSERT_TRUE(engine.ResetScene());
            SCENE* s = engine.scene;
            EXPECT_EQ(s->ocean, ocean);
            EXPECT_EQ(s->sky, sky);
            for (const SCENEOBJECT* o :
                { static_cast<const SCENEOBJECT*>(ambient), static_cast<const SCENEOBJECT*>(sun),
                    static_cast<const SCENEOBJECT*>(beam.light), static_cast<const SCENEOBJECT*>(beam.model),
                    static_cast<const SCENEOBJECT*>(&light), static_cast<const SCENEOBJECT*>(moon->ShownDecal()) })
                EXPECT_TRUE(s->Contains(o));
            EXPECT_EQ(wake.frame->GetParent(), s->wakeFrame);
            EXPECT_EQ(OceanGridFrame()->GetParent(), s->waveFrame);
            // The plot ribbons are the exception: the reset deletes them, while the objects
            // checked above are carried over.
            EXPECT_EQ(PathPlotterCount(), 0);
            // A scene that was merely new would have class -1 here.
            EXPECT_EQ(s->weatherClass, 1);
            EXPECT_EQ(s->objectFrame->Fog().color, fog);

            // The grid and the objects made with new go while the engine and its scene still
            // exist; the beam, the light and the wake follow at the end of the block.
            DestroyOceanGrid();
            delete moon;
            delete sky;
            delete ocean;
            delete sun;
            delete ambient;
        }
    }
    ASSERT_EQ(chdir(previous), 0);
}

} // namespace
