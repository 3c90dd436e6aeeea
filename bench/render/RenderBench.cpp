// A battle-sized 3D frame: 28 generated ship models 1 to 6 km off with their shadows, the sea
// plane, a sky dome and 100 smoke puffs (those in view drawn), at 640x320 into a 640x480 back
// buffer, read back included. Without a GPU this runs on Mesa's llvmpipe through SDL's offscreen
// driver. Beside the time of the calling thread: other_threads_ms, the time of the driver's and
// the 3D layer's own threads.
//   build/bin/bench_render
// TM_BENCH_PICTURE=name writes each variant's picture to name_0.bmp and name_1.bmp, to see what is measured.
#include "BmpWrite.h"
#include "engine/Engine3D.h"
#include "platform/rm/Light.h"
#include "platform/rm/MeshBuilder.h"
#include "scene/DecalAnimation.h"
#include "scene/LIGHT.h"
#include "scene/RMTEXTUREMANAGER.h"
#include "scene/SCENE.h"
#include "scene/SPATIALOBJECT.h"
#include "scene/SceneServices.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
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
    SCENEOBJECT sea, sky;
    rm::Mesh* seaMesh = nullptr;
    rm::Mesh* skyMesh = nullptr;
    rm::Texture* seaTexture = nullptr;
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
        ambient = std::make_unique<LIGHT>(0, 90, 90, 90);
        sun = std::make_unique<LIGHT>(3, 180, 180, 170);
        sun->lightYaw = 90;
        sun->lightPitch = -30;
        sun->Update();
        engine.scene->AddObject(ambient.get());
        engine.scene->AddObject(sun.get());
        BuildSea();
        BuildSky();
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
        // The dome follows the camera, as the sky does.
        sky.frame->SetPosition(nullptr, { eye.x, 0, eye.z });
        ok = true;
    }

    void BuildSea()
    {
        engine.textureManager->LoadTexture("NewOcean1.bmp", &seaTexture);
        rm::MeshBuilder* mb = rm::MeshBuilder::Create();
        const float h = 9500.0f, repeats = 2 * h / 60.0f;
        for (int i = 0; i <= 12; ++i) {
            for (int j = 0; j <= 12; ++j) {
                int v = mb->AddVertex({ j * 2 * h / 12 - h, 0, h - 2 * h * i / 12 });
                mb->SetTextureCoordinates(v, repeats * j / 12, repeats * i / 12);
            }
        }
        int n = mb->AddNormal({ 0, 1, 0 });
        for (int q = 0; q < 144; ++q) {
            int c = q % 12 + (q / 12) * 13;
            const int tris[2][3] = { { c, c + 1, c + 14 }, { c, c + 14, c + 13 } };
            for (const auto& tri : tris) {
                int f = mb->AddFace();
                for (int k = 0; k < 3; ++k)
                    mb->AddFaceCorner(f, tri[k], n);
            }
        }
        if (seaTexture)
            mb->SetTexture(seaTexture);
        mb->SetQuality(rm::kFlatLit);
        seaMesh = mb->CreateMesh();
        mb->Release();
        sea.kind = SCENEOBJECT::kOcean;
        sea.frame = rm::Frame::Create(nullptr);
        sea.frame->AddVisual(seaMesh);
        engine.scene->AddObject(&sea);
    }

    void BuildSky()
    {
        rm::MeshBuilder* mb = rm::MeshBuilder::Create();
        const int rings = 6, segments = 16;
        const float radius = 9000.0f;
        for (int r = 0; r <= rings; ++r) {
            float a = r * 1.5707963f / rings;
            for (int s = 0; s < segments; ++s) {
                float b = s * 6.2831853f / segments;
                mb->AddVertex({ radius * std::cos(a) * std::sin(b), radius * std::sin(a) / 9,
                    radius * std::cos(a) * std::cos(b) });
            }
        }
        int n = mb->AddNormal({ 0, -1, 0 });
        for (int r = 0; r < rings; ++r) {
            for (int s = 0; s < segments; ++s) {
                int a = r * segments + s, b = r * segments + (s + 1) % segments;
                int f = mb->AddFace();
                // Seen from inside.
                for (int c : { a, a + segments, b + segments, b })
                    mb->AddFaceCorner(f, c, n);
                mb->SetFaceColor(f, r < 2 ? 0xFFDEF0FF : 0xFF218CC1);
            }
        }
        mb->SetQuality(rm::kGouraudUnlit);
        skyMesh = mb->CreateMesh();
        mb->Release();
        sky.kind = SCENEOBJECT::kSky;
        sky.frame = rm::Frame::Create(nullptr);
        sky.frame->SetZBufferMode(rm::ZBufferMode::Disable);
        sky.frame->AddVisual(skyMesh);
        engine.scene->AddObject(&sky);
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
        engine.ClearZBuffer();
        engine.MoveObjects(dt);
        for (auto& p : puffs)
            p->Update(dt);
        engine.Render(&sea, &sky, false, &backBuffer);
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
        engine.scene->RemoveObject(ambient.get());
        engine.scene->RemoveObject(sun.get());
        engine.scene->RemoveObject(&sea);
        engine.scene->RemoveObject(&sky);
        ambient.reset();
        sun.reset();
        rm::SafeRelease(sea.frame);
        rm::SafeRelease(sky.frame);
        rm::SafeRelease(seaMesh);
        rm::SafeRelease(skyMesh);
        if (seaTexture)
            engine.textureManager->DestoyTexture(seaTexture);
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
