// A battle-sized 3D frame: 28 generated ship models 1 to 6 km off with their shadows and wakes,
// the sea plane with the swell grid, the sky dome with its clouds and 100 smoke puffs (those in
// view drawn), at 640x320 into a 640x480 back buffer, read back included. The third variant is
// the same battle at night with every effect at its limit, kept there each frame: 100 tracers,
// 20 flares, 50 fires, 560 muzzle blasts, 300 smoke-screen puffs, 100 smoke columns, 50 splashes. Without a GPU this
// runs on Mesa's llvmpipe through SDL's offscreen driver. Beside the time of the calling thread: other_threads_ms, the
// time of the driver's and the 3D layer's own threads.
//   build/bin/bench_render
// TM_BENCH_PICTURE=name writes each variant's picture to name_0.bmp and name_1.bmp, to see what is measured.
#include "BmpWrite.h"
#include "engine/Engine3D.h"
#include "platform/rm/Light.h"
#include "platform/rm/MeshBuilder.h"
#include "scene/BattleEffects.h"
#include "scene/DecalAnimation.h"
#include "scene/EffectRandom.h"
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
#include <chrono>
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
    bool withEffects = false;
    bool flaresStaggered = false;
    double effectSeconds = 0.0;
    MUZZLEFLASH flashes[560];
    std::vector<std::unique_ptr<DecalAnimation>> screens;
    std::vector<std::unique_ptr<EXPLOSION>> fires;
    std::vector<std::unique_ptr<BLACKSMOKE>> columns;

    // allFullDetail: every ship at level 0; otherwise each at the level the game picks by day
    // (full nearer than 1500 m, medium nearer than 4000 m, low beyond).
    explicit Battle(bool allFullDetail, bool nightWithEffects = false)
        : withEffects(nightWithEffects)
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
        if (withEffects) {
            engine.scene->SetSunTimes(6, 0, 18, 0);
            engine.scene->SetTimeOfDay(23, 0, sea.get(), sky.get(), sun.get(), ambient.get(), nullptr, 1);
            effects::SeedRandom(1);
            for (MUZZLEFLASH& f : flashes)
                f.Init(0);
            for (int i = 0; i < 300; ++i) {
                float ssSizes[15];
                std::fill(ssSizes, ssSizes + 15, 200.0f);
                auto puff = std::make_unique<DecalAnimation>("xxSS", 15, ssSizes, 6.5f, 1);
                // Four screens, one laid by each of four destroyers of each line.
                const Vec3 from = ships[(i % 8) * 3 + 1]->position;
                puff->decalPosition = { from.x + ((i / 8) % 2 ? 60.0f : -60.0f), 15.0f, from.z - (i / 8) * 125.0f };
                engine.scene->AddObject(puff.get());
                puff->Start(i % 15);
                screens.push_back(std::move(puff));
            }
            for (int i = 0; i < 100; ++i) {
                auto column = std::make_unique<BLACKSMOKE>();
                column->Init(1.0f + (i % 50) / 100.0f);
                column->Start();
                columns.push_back(std::move(column));
            }
            for (int i = 0; i < EXPLOSION::kMostBurning; ++i) {
                auto fire = std::make_unique<EXPLOSION>();
                fire->Init();
                fire->Start();
                fires.push_back(std::move(fire));
            }
            KeepEffectsAtTheirLimits();
        }
        sky->Update(0.0f);
        sea->Update();
        ok = true;
    }

    // A damage location of a ship: fires and columns stand on the ships, four of each per ship.
    Vec3 OnShip(int i, float height) const
    {
        const Vec3 p = ships[i % 28]->position;
        return { p.x + ((i / 28) % 4) * 12.0f - 18.0f, height, p.z + ((i / 28) % 4) * 8.0f };
    }

    // What a big night action holds at once: every list is filled back to its limit.
    void KeepEffectsAtTheirLimits()
    {
        for (int i = 0; TracerCount() < TRACER::kMostTracers; ++i) {
            const Vec3 from = ships[(i * 5) % 28]->position;
            const Vec3 to = ships[(i * 5 + 14) % 28]->position;
            (new TRACER())->LaunchAt({ from.x, 15.0f, from.z }, 8.0f + i % 7, 0, to);
        }
        for (int i = 0; FlareCount() < FLARE::kMostFlares - 1; ++i) {
            FLARE* flare = new FLARE();
            flare->Launch(OnShip(i * 3, 200.0f), 0.0f, 0.0f, nullptr);
            // Star shells go up one after another, not all at once.
            if (!flaresStaggered)
                flare->age = static_cast<float>(i % 19);
        }
        flaresStaggered = true;
        for (int i = 0; SplashCount() < 50; ++i) {
            Splash* splash = new Splash();
            splash->LoadTexture();
            const Vec3 near = ships[(i * 3) % 28]->position;
            splash->Start(0.3f + (i % 10) / 10.0f, { near.x + 80.0f - (i % 9) * 20.0f, 0.0f, near.z + 60.0f });
        }
        for (int i = 0; i < 560; ++i) {
            if (!flashes[i].Running()) {
                const int ship = i % 28;
                flashes[i].Fire(ships[ship].get(), OnShip(ship + 28 * (i % 4), 14.0f), 8.0f,
                    ships[ship]->partYaw[0] + 90.0f, -15.0f, 1.0f + (i % 5));
            }
        }
    }

    // Decals filed in the scene now (the puffs, and every piece of effect that shows).
    int DecalCount() const { return SCENE::decalCount; }

    void StepEffects(float dt)
    {
        KeepEffectsAtTheirLimits();
        UpdateSplashes(dt);
        UpdateTracers(dt);
        UpdateFlares(dt);
        for (size_t i = 0; i < fires.size(); ++i)
            fires[i]->Update(OnShip(static_cast<int>(i), 8.0f), dt);
        for (size_t i = 0; i < columns.size(); ++i)
            columns[i]->Update(OnShip(static_cast<int>(i) + 7, 12.0f), dt);
        for (auto& p : screens)
            p->Update(dt);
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
        if (withEffects) {
            auto before = std::chrono::steady_clock::now();
            StepEffects(dt);
            // The battle step lights the scene by the hour; the swell grid is made after the first.
            engine.scene->SetTimeOfDay(23, 0, sea.get(), sky.get(), sun.get(), ambient.get(), nullptr, 1);
            effectSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
        }
        engine.Render(sea.get(), sky.get(), withEffects, &backBuffer);
    }

    ~Battle()
    {
        if (!engine.scene)
            return;
        for (MUZZLEFLASH& f : flashes)
            f.Stop();
        for (auto& p : screens)
            engine.scene->RemoveObject(p.get());
        screens.clear();
        fires.clear();
        columns.clear();
        DestroyAllSplashes();
        DestroyTracers();
        DestroyAllFlares();
        DestroyAllExplosions();
        DestroyAllBlackSmoke();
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
    Battle battle(state.range(0) == 1, state.range(0) == 2);
    if (!battle.ok) {
        state.SkipWithError("no battle: OpenGL 3.3 (SDL_VIDEODRIVER=offscreen, Mesa) and the data set are needed");
        return;
    }
    battle.Frame(0.0f); // uploads meshes and textures once
    // The night's effects run for a few seconds first, so that the picture and the measured
    // frames show them as a battle does: flares of every age, puffs and columns under way.
    for (int i = 0; battle.withEffects && i < 150; ++i)
        battle.Frame(1.0f / 30.0f);
    battle.effectSeconds = 0.0;
    if (const char* picture = std::getenv("TM_BENCH_PICTURE"))
        battle.SavePicture(std::string(picture) + "_" + std::to_string(state.range(0)) + ".bmp");
    double process = CpuMs(RUSAGE_SELF), own = CpuMs(RUSAGE_THREAD);
    for (auto _ : state)
        battle.Frame(1.0f / 60.0f);
    // What the frame costs beyond the calling thread: the driver's rasteriser threads and the
    // 3D layer's preparation threads.
    double frames = static_cast<double>(state.iterations());
    state.counters["other_threads_ms"] = ((CpuMs(RUSAGE_SELF) - process) - (CpuMs(RUSAGE_THREAD) - own)) / frames;
    state.counters["decals"] = static_cast<double>(battle.DecalCount());
    // Of the frame's time, what stepping the effects and keeping them at their limits took.
    state.counters["effects_ms"] = battle.effectSeconds * 1e3 / frames;
}
// Argument 0: levels of detail by distance, as in a battle; 1: every ship at full detail; 2: by
// distance, at night, with every effect at its limit.
BENCHMARK(BM_BattleFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
