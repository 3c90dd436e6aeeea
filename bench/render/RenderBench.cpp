// A battle-sized 3D frame: 28 ship models, the sea plane, a sky dome and 100 smoke decals,
// drawn at 640x320 into a 640x480 back buffer, read back included. Without a GPU this runs
// on Mesa's llvmpipe through SDL's offscreen driver.
//   build/bin/bench_render
#include "engine/Engine3D.h"
#include "engine/RMTEXTUREMANAGER.h"
#include "platform/rm/Light.h"
#include "platform/rm/MeshBuilder.h"
#include "scene/DecalAnimation.h"
#include "scene/LIGHT.h"
#include "scene/SCENE.h"
#include "scene/SceneServices.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using rm::operator+;

void AddBox(rm::MeshBuilder* mb, const Vec3& a, const Vec3& b, uint32_t colour)
{
    int base = mb->VertexCount();
    for (int i = 0; i < 8; ++i)
        mb->AddVertex({ (i & 1) ? b.x : a.x, (i & 2) ? b.y : a.y, (i & 4) ? b.z : a.z });
    int n = mb->AddNormal({ 0, 1, 0 });
    const int faces[6][4] = { { 0, 2, 3, 1 }, { 5, 7, 6, 4 }, { 4, 6, 2, 0 }, { 1, 3, 7, 5 }, { 2, 6, 7, 3 },
        { 4, 0, 1, 5 } };
    for (const auto& f : faces) {
        int face = mb->AddFace();
        for (int c : f)
            mb->AddFaceCorner(face, base + c, n);
        mb->SetFaceColor(face, colour);
    }
}

rm::Mesh* Part(std::initializer_list<std::pair<Vec3, Vec3>> boxes, uint32_t colour)
{
    rm::MeshBuilder* mb = rm::MeshBuilder::Create();
    for (const auto& [a, b] : boxes)
        AddBox(mb, a, b, colour);
    mb->GenerateNormals(0.0f);
    mb->SetQuality(rm::kGouraudLit);
    rm::Mesh* mesh = mb->CreateMesh();
    mb->Release();
    return mesh;
}

// A warship of about 30 parts, each a frame with its own mesh, like a generated model.
struct Ship : SCENEOBJECT {
    std::vector<rm::Frame*> parts;
    std::vector<rm::Mesh*> meshes;
    rm::Frame* AddPart(rm::Frame* parent, const Vec3& at, rm::Mesh* mesh)
    {
        rm::Frame* f = rm::Frame::Create(parent);
        f->SetPosition(parent, at);
        f->AddVisual(mesh);
        parts.push_back(f);
        meshes.push_back(mesh);
        return f;
    }
    Ship(const Vec3& where, float heading)
    {
        frame = rm::Frame::Create(nullptr);
        frame->SetPosition(nullptr, where);
        frame->SetOrientation(nullptr, { std::sin(heading), 0, std::cos(heading) }, { 0, 1, 0 });
        AddPart(frame, {}, Part({ { { -12, -6, -100 }, { 12, 8, 90 } }, { { -6, -6, 90 }, { 6, 8, 110 } } }, 0xFF8A8E94));
        AddPart(frame, {}, Part({ { { -11, 8, -95 }, { 11, 8.5f, 85 } } }, 0xFFA08060));
        AddPart(frame, { 0, 8, 10 }, Part({ { { -6, 0, -10 }, { 6, 12, 10 } }, { { -3, 12, -4 }, { 3, 22, 4 } } }, 0xFF9098A0));
        for (int t = 0; t < 4; ++t) {
            float z = t < 2 ? 50.0f - t * 20.0f : -40.0f - (t - 2) * 20.0f;
            rm::Frame* turret = AddPart(frame, { 0, 8, z }, Part({ { { -5, 0, -5 }, { 5, 4, 5 } } }, 0xFF7C8086));
            for (int g = 0; g < 2; ++g)
                AddPart(turret, { -1.5f + 3.0f * g, 2, 5 }, Part({ { { -0.4f, -0.4f, 0 }, { 0.4f, 0.4f, 16 } } }, 0xFF505458));
        }
        for (int f = 0; f < 2; ++f)
            AddPart(frame, { 0, 8, -8.0f - 14 * f }, Part({ { { -3, 0, -4 }, { 3, 16, 4 } } }, 0xFF303030));
        for (int m = 0; m < 2; ++m)
            AddPart(frame, { 0, 20, 25.0f - 60 * m }, Part({ { { -0.5f, 0, -0.5f }, { 0.5f, 25, 0.5f } } }, 0xFF404040));
        for (int s = 0; s < 8; ++s) {
            float side = s % 2 ? 1.0f : -1.0f;
            AddPart(frame, { side * 10, 8, -20.0f + 8 * (s / 2) }, Part({ { { -2, 0, -2 }, { 2, 3, 2 } } }, 0xFF7C8086));
        }
        for (int d = 0; d < 6; ++d)
            AddPart(frame, { (d % 2 ? 12.1f : -12.1f), 2, -60.0f + 25 * (d / 2) },
                Part({ { { -0.05f, -3, -6 }, { 0.05f, 3, 6 } } }, 0xFF202020));
    }
    ~Ship() override
    {
        for (rm::Frame* f : parts)
            f->Release();
        for (rm::Mesh* m : meshes)
            m->Release();
        rm::SafeRelease(frame);
    }
};

struct Battle {
    Engine3D engine;
    platform::Surface backBuffer { 640, 480 };
    std::unique_ptr<LIGHT> ambient, sun;
    std::vector<std::unique_ptr<Ship>> ships;
    std::vector<std::unique_ptr<DecalAnimation>> puffs;
    SCENEOBJECT sea, sky;
    rm::Mesh* seaMesh = nullptr;
    rm::Mesh* skyMesh = nullptr;
    rm::Texture* seaTexture = nullptr;
    bool ok = false;

    Battle()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        Engine3DSettings settings;
        settings.viewport = { 0, 0, 640, 320 };
        settings.backend = rm::BackendKind::Gl;
        settings.hardware = false;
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
        for (int i = 0; i < 28; ++i) {
            int side = i / 14, n = i % 14;
            Vec3 at { (side ? 1500.0f : -1500.0f) + (n % 2) * 200.0f, 0, -3000.0f + n * 450.0f };
            ships.push_back(std::make_unique<Ship>(at, side ? 3.3f : 0.2f));
            engine.scene->AddObject(ships.back().get());
        }
        float sizes[8] = { 20, 30, 40, 50, 60, 70, 80, 90 };
        for (int i = 0; i < 100; ++i) {
            auto puff = std::make_unique<DecalAnimation>("xxSmoke", 8, sizes, 2.0f, 1);
            const Ship& s = *ships[i % 28];
            Vec3 p = s.frame->GetPosition(nullptr);
            puff->decalPosition = { p.x + (i % 7) * 15.0f, 20.0f + (i % 5) * 10.0f, p.z + (i % 3) * 30.0f };
            engine.scene->AddObject(puff.get());
            puff->Start(i % 8);
            puff->Update(0.0f);
            puffs.push_back(std::move(puff));
        }
        // Behind the western line, looking east across both lines.
        engine.cameraFrame->SetPosition(nullptr, { -2600, 60, -900 });
        engine.cameraFrame->SetOrientation(nullptr, { 1, -0.05f, 0.35f }, { 0, 1, 0 });
        // The dome follows the camera, as the sky does.
        Vec3 eye = engine.cameraFrame->GetPosition(nullptr);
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
                mb->AddVertex({ radius * std::cos(a) * std::sin(b), radius * std::sin(a) / 9, radius * std::cos(a) * std::cos(b) });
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
    Battle battle;
    if (!battle.ok) {
        state.SkipWithError("no OpenGL 3.3 (SDL_VIDEODRIVER=offscreen, Mesa)");
        return;
    }
    battle.Frame(0.0f); // uploads meshes and textures once
    for (auto _ : state)
        battle.Frame(1.0f / 60.0f);
    state.counters["decals_drawn"] = 100;
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
