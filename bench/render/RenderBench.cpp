// A battle-sized 3D frame: 28 generated ship models 1 to 6 km off with their shadows and wakes,
// the sea plane with the swell grid, the sky dome with its clouds and 100 smoke puffs (those in
// view drawn), at 640x320 into a 640x480 back buffer, read back included. Without a GPU this runs on Mesa's llvmpipe
// through SDL's offscreen driver. Beside the time of the calling thread: other_threads_ms, the time of the driver's and
// the 3D layer's own threads.
//   build/bin/bench_render
// TM_BENCH_PICTURE=name writes each variant's picture to name_0.bmp and name_1.bmp, to see what is measured.
#include "BmpWrite.h"
#include "engine/Engine3D.h"
#include "platform/rm/Light.h"
#include "platform/rm/MeshBuilder.h"
#include "scene/DecalAnimation.h"
#include "scene/LIGHT.h"
#include "scene/OCEAN.h"
#include "scene/RMTEXTUREMANAGER.h"
#include "scene/SCENE.h"
#include "scene/SKY.h"
#include "scene/SPATIALOBJECT.h"
#include "scene/SceneServices.h"
#include "scene/WAKE.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

double CpuMs(int who)
{
    rusage u {};
    getrusage(who, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// The full-detail generated ship models of the data set (the _M and _L levels and the sky left out).
std::vector<std::string> ShipModels()
{
    std::vector<std::string> paths;
    for (const auto& e : std::filesystem::directory_iterator(TM_GAMEDATA_DIR "/Meshes")) {
        std::string stem = e.path().stem().string();
        if (e.path().extension() != ".z3d" || stem == "Sky" || stem.ends_with("_L") || stem.ends_with("_M"))
            continue;
        paths.push_back(e.path().string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

struct Battle {
    Engine3D engine;
    platform::Surface backBuffer { 640, 480 };
    std::unique_ptr<LIGHT> ambient, sun;
    std::vector<std::unique_ptr<SPATIALOBJECT>> ships;
    std::vector<std::unique_ptr<DecalAnimation>> puffs;
    std::vector<std::unique_ptr<WAKE>> wakes;
    std::unique_ptr<OCEAN> sea;
    std::unique_ptr<SKY> sky;
    bool ok = false;

    // allFullDetail: every ship at level 0; otherwise each at the level the game picks by day
    // (full nearer than 1500 m, medium nearer than 4000 m, low beyond).
    explicit Battle(bool allFullDetail)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        Engine3DSettings settings;
        settings.viewport = { 0, 0, 640, 320 };
        settings.backend = rm::BackendKind::Gl;
        // As the shipped "Ini\\VktLib.ini" sets them: mipmapped textures, 20 km of view.
        settings.hardware = true;
        settings.viewDistance = 20000.0f;
        if (!engine.Init(settings))
            return;
        engine.textureManager->AddSearchPath(TM_GAMEDATA_DIR "/Textures");
        // The sky's dome is read by its name in the data set.
        if (chdir(TM_GAMEDATA_DIR) != 0)
            return;
        ambient = std::make_unique<LIGHT>(0, 90, 90, 90);
        sun = std::make_unique<LIGHT>(3, 180, 180, 170);
        sun->lightYaw = 90;
        sun->lightPitch = -30;
        sun->Update();
        engine.scene->AddObject(ambient.get());
        engine.scene->AddObject(sun.get());
        sea = std::make_unique<OCEAN>(1.0f);
        sky = std::make_unique<SKY>();
        engine.scene->AddObject(sea.get());
        engine.scene->AddObject(sky.get());
        SetSeaSwells(true);
        std::vector<std::string> models = ShipModels();
        if (models.empty())
            return;
        const Vec3 eye { -2600, 60, -900 };
        for (int i = 0; i < 28; ++i) {
            int side = i / 14, n = i % 14;
            Vec3 at { (side ? 1500.0f : -1500.0f) + (n % 2) * 200.0f, 0, -3000.0f + n * 450.0f };
            float distance = std::hypot(at.x - eye.x, at.z - eye.z);
            // Every fourth class of the list, so that big and small ships mix.
            std::string path = models[(i * 4) % models.size()];
            if (!allFullDetail && distance >= 1500.0f) {
                std::string level = path;
                level.insert(level.size() - 4, distance < 4000.0f ? "_M" : "_L");
                if (std::filesystem::exists(level))
                    path = level;
            }
            auto ship = std::make_unique<SPATIALOBJECT>();
            if (!ship->Load(path.c_str(), sun.get(), -1))
                return;
            ship->partPositions[0] = at;
            ship->partYaw[0] = side ? 190.0f : 10.0f;
            ship->Update();
            engine.scene->AddObject(ship.get());
            // A wake of a ship at 12 m/s, laid over the last half minute.
            auto wake = std::make_unique<WAKE>();
            wake->Init(15.0f);
            const float heading = ship->partYaw[0] * 0.017453292f;
            for (int k = 0; k < 60; ++k) {
                const float back = (60 - k) * 6.0f;
                ship->position = { at.x - std::sin(heading) * back, 0.0f, at.z - std::cos(heading) * back };
                wake->Update(ship.get(), 12.0f, 0.5f);
            }
            ship->position = at;
            wake->Update(ship.get(), 12.0f, 0.0f);
            wakes.push_back(std::move(wake));
            ships.push_back(std::move(ship));
        }
        float sizes[8] = { 20, 30, 40, 50, 60, 70, 80, 90 };
        for (int i = 0; i < 100; ++i) {
            auto puff = std::make_unique<DecalAnimation>("xxSmoke", 8, sizes, 2.0f, 1);
            Vec3 p = ships[i % 28]->position;
            puff->decalPosition = { p.x + (i % 7) * 15.0f, 20.0f + (i % 5) * 10.0f, p.z + (i % 3) * 30.0f };
            engine.scene->AddObject(puff.get());
            puff->Start(i % 8);
            puff->Update(0.0f);
            puffs.push_back(std::move(puff));
        }
        // Behind the western line, looking east across both lines.
        engine.cameraFrame->SetPosition(nullptr, eye);
        engine.cameraFrame->SetOrientation(nullptr, { 1, -0.05f, 0.35f }, { 0, 1, 0 });
        sky->Update(0.0f);
        sea->Update();
        ok = true;
    }

    void SavePicture(const std::string& path)
    {
        std::vector<uint8_t> rgb;
        for (int y = 0; y < 320; ++y) {
            for (int x = 0; x < 640; ++x) {
                uint16_t p = backBuffer.Pixels()[y * backBuffer.Pitch() / 2 + x];
                rgb.push_back(static_cast<uint8_t>((p >> 11) << 3));
                rgb.push_back(static_cast<uint8_t>(((p >> 5) & 63) << 2));
                rgb.push_back(static_cast<uint8_t>((p & 31) << 3));
            }
        }
        bmp::Write24(path, 640, 320, rgb);
    }

    void Frame(float dt)
    {
        // The battle step's share: the swell at weather level 4.
        UpdateOceanGrid(dt, false, 4);
        engine.ClearZBuffer();
        sky->Update(dt);
        sea->Update();
        engine.MoveObjects(dt);
        for (auto& p : puffs)
            p->Update(dt);
        engine.Render(sea.get(), sky.get(), false, &backBuffer);
    }

    ~Battle()
    {
        if (!engine.scene)
            return;
        for (auto& p : puffs)
            engine.scene->RemoveObject(p.get());
        puffs.clear();
        for (auto& s : ships)
            engine.scene->RemoveObject(s.get());
        ships.clear();
        wakes.clear();
        DestroyOceanGrid();
        engine.scene->RemoveObject(ambient.get());
        engine.scene->RemoveObject(sun.get());
        engine.scene->RemoveObject(sea.get());
        engine.scene->RemoveObject(sky.get());
        ambient.reset();
        sun.reset();
        sea.reset();
        sky.reset();
    }
};

void BM_BattleFrame(benchmark::State& state)
{
    Battle battle(state.range(0) != 0);
    if (!battle.ok) {
        state.SkipWithError("no battle: OpenGL 3.3 (SDL_VIDEODRIVER=offscreen, Mesa) and the data set are needed");
        return;
    }
    battle.Frame(0.0f); // uploads meshes and textures once
    if (const char* picture = std::getenv("TM_BENCH_PICTURE"))
        battle.SavePicture(std::string(picture) + "_" + std::to_string(state.range(0)) + ".bmp");
    double process = CpuMs(RUSAGE_SELF), own = CpuMs(RUSAGE_THREAD);
    for (auto _ : state)
        battle.Frame(1.0f / 60.0f);
    // What the frame costs beyond the calling thread: the driver's rasteriser threads and the
    // 3D layer's preparation threads.
    double frames = static_cast<double>(state.iterations());
    state.counters["other_threads_ms"] = ((CpuMs(RUSAGE_SELF) - process) - (CpuMs(RUSAGE_THREAD) - own)) / frames;
    state.counters["decals"] = 100;
}
// Argument 0: levels of detail by distance, as in a battle; 1: every ship at full detail.
BENCHMARK(BM_BattleFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
