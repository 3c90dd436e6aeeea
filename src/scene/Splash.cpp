/*
 * Builds and animates water splashes. The constructor puts a new splash at the front of a shared
 * list. LoadTexture must come before Start, since Start puts the shared texture on the mesh if it
 * is there, then hangs the frame in the scene and sets active. UpdateSplashes purges, then steps
 * each splash; one whose points are down is marked finished for a later purge. DestroyAllSplashes
 * empties the list and gives the texture back.
 */
#include "scene/Splash.h"

#include "platform/Log.h"
#include "scene/EffectMath.h"
#include "scene/EffectRandom.h"
#include "scene/RMTEXTUREMANAGER.h"
#include "scene/SCENE.h"
#include "scene/SceneServices.h"

#include <cmath>
#include <cstdlib>
#include <utility>

Splash* Splash::head = nullptr;

namespace {

rm::Texture* splashTexture = nullptr;
uint32_t indices[Splash::kVertices];
bool indicesBuilt = false;
int liveCount = 0;

// A splash that never came down (no mesh, or steps that never add up) goes after this long.
constexpr float kLongestSplash = 30.0f;

struct GridPoint {
    int gx, gz;
};

// The 84 corners of the 28 triangles, in grid coordinates -2..2.
void Layout(GridPoint out[Splash::kVertices])
{
    // Twelve cells give two triangles and the four corner cells one: 12 * 6 + 4 * 3 = 84 corners,
    // so out is filled exactly.
    int n = 0;
    auto add = [&](int x, int z) { out[n++] = { x, z }; };
    for (int cz = -2; cz < 2; ++cz) {
        for (int cx = -2; cx < 2; ++cx) {
            int x0 = cx, x1 = cx + 1, z0 = cz, z1 = cz + 1;
            bool cornerX = cx == -2 || cx == 1, cornerZ = cz == -2 || cz == 1;
            if (cornerX && cornerZ) {
                // The three corners nearest the centre, wound as the split cells are.
                GridPoint c[4] = { { x0, z1 }, { x1, z0 }, { x0, z0 }, { x1, z1 } };
                GridPoint tri[3];
                int k = 0;
                for (const GridPoint& g : c) {
                    if (!(std::abs(g.gx) == 2 && std::abs(g.gz) == 2))
                        tri[k++] = g;
                }
                int area = (tri[1].gx - tri[0].gx) * (tri[2].gz - tri[0].gz)
                    - (tri[1].gz - tri[0].gz) * (tri[2].gx - tri[0].gx);
                // The split cells come out with area -1. In the corner cell at (-2, -2) the kept
                // points are (-2, -1), (-1, -2) and (-1, -1) with area 1, so two are swapped to
                // face the same way.
                if (area > 0)
                    std::swap(tri[1], tri[2]);
                for (const GridPoint& g : tri)
                    add(g.gx, g.gz);
                continue;
            }
            add(x0, z1), add(x1, z0), add(x0, z0);
            add(x0, z1), add(x1, z1), add(x1, z0);
        }
    }
}

} // namespace

Splash::Splash()
{
    next = head;
    head = this;
    ++liveCount;
}

// Does not take the splash off the list; whoever deletes one must unlink it first, as
// DestroyAllSplashes does by clearing head.
Splash::~Splash()
{
    if (frame) {
        if (mesh)
            frame->DeleteVisual(mesh);
        if (frame->GetParent())
            frame->GetParent()->DeleteChild(frame);
    }
    rm::SafeRelease(frame);
    rm::SafeRelease(mesh);
    --liveCount;
}

void Splash::LoadTexture()
{
    if (!frame)
        frame = rm::Frame::Create(nullptr);
    RMTEXTUREMANAGER* cache = Services().textureManager;
    if (!splashTexture && cache)
        cache->LoadTexture("xxSplashtex.bmp", &splashTexture);
}

void Splash::Start(float size, const Vec3& point)
{
    if (!(size > 0.045f))
        size = 0.05f;
    if (size >= 1.51f)
        size = 1.5f;
    float c = 127.0f * size + 2.7f;
    cellSize = c / 16.0f;
    for (float& v : speed)
        v = 0.0f;
    float d = 0.875f * std::sqrt(20.0f * c);
    GridPoint layout[kVertices];
    Layout(layout);
    // Size 1 gives c = 129.7, a centre speed of about 44.6 and a spread of 16. The smallest size
    // let through still gives a spread of 1, so RandomBelow is not called with 0.
    int spread = static_cast<int>(c / 8.0f);
    for (int gz = -1; gz <= 1; ++gz) {
        for (int gx = -1; gx <= 1; ++gx) {
            // Drawn once per grid point: the triangles share no vertices, so the copies of a point
            // need the same speed or the surface tears. The outer points keep speed 0.
            int r = effects::RandomBelow(spread);
            float v = (gx == 0 && gz == 0 ? d : 0.8333333f * d) + static_cast<float>(r);
            for (int i = 0; i < kVertices; ++i) {
                if (layout[i].gx == gx && layout[i].gz == gz)
                    speed[i] = v;
            }
        }
    }
    if (!indicesBuilt) {
        for (uint32_t i = 0; i < kVertices; ++i)
            indices[i] = i;
        indicesBuilt = true;
    }
    age = 0.0f;
    if (!frame)
        frame = rm::Frame::Create(nullptr);
    mesh = rm::Mesh::Create();
    if (!mesh) {
        // This and the failures below leave active at 0, so Update lets the splash run out by age.
        platform::DebugOutput("Splash::Start() - create mesh failed!\n");
        return;
    }
    if (mesh->AddGroup(kVertices, kFaces, 3, indices) < 0) {
        platform::DebugOutput("Splash::Start() - AddGroup failed!\n");
        return;
    }
    for (int i = 0; i < kVertices; ++i) {
        rm::Vertex& v = vertices[i];
        v.position = { layout[i].gx * cellSize + point.x, 0.0f, layout[i].gz * cellSize + point.z };
        v.normal = { 0.0f, 1.0f, 0.0f };
        v.u = (layout[i].gx + 2) / 4.0f;
        v.v = (layout[i].gz + 2) / 4.0f;
    }
    if (!mesh->SetVertices(0, 0, kVertices, vertices)) {
        platform::DebugOutput("Splash::Start() - SetVertices failed!\n");
        return;
    }
    if (!frame->AddVisual(mesh)) {
        platform::DebugOutput("Splash::Start() - AddVisual failed!\n");
        return;
    }
    mesh->SetGroupQuality(0, rm::kFlatLit);
    if (splashTexture)
        mesh->SetGroupTexture(0, splashTexture);
    SCENE* scene = GetScene();
    if (!scene->objectFrame || !scene->objectFrame->AddChild(frame)) {
        platform::DebugOutput("Splash::Start() - AddChild failed!\n");
        return;
    }
    active = 1;
}

void Splash::Update(float dt)
{
    if (!(dt > 0.0f))
        return;
    age += dt;
    if (!active) {
        // One that could not be built shows nothing and goes on its own clock.
        if (age > kLongestSplash)
            finished = 1;
        return;
    }
    int down = 0;
    for (int i = 0; i < kVertices; ++i) {
        float& y = vertices[i].position.y;
        y += speed[i] * dt;
        // A point still rising is up however low it is: short steps must not end a splash.
        if (y > 0.01f || speed[i] > 0.0f) {
            // The height moves first, then 15 per second comes off the speed. A point thrown up at
            // 44.6 is down again after about 2 * 44.6 / 15 = 5.9 seconds.
            speed[i] -= 15.0f * dt;
        } else {
            y = 0.0f;
            speed[i] = 0.0f;
            ++down;
        }
    }
    if (mesh)
        mesh->SetVertices(0, 0, kVertices, vertices);
    // The outer points count as down from the first step, so this waits on the inner nine.
    if (down == kVertices || age > kLongestSplash) {
        active = 0;
        finished = 1;
    }
}

void UpdateSplashes(float dt)
{
    effects::PurgeFinished(Splash::head);
    for (Splash* s = Splash::head; s; s = s->next)
        s->Update(dt);
}

void DestroyAllSplashes()
{
    Splash* s = Splash::head;
    Splash::head = nullptr;
    while (s) {
        Splash* next = s->next;
        delete s;
        s = next;
    }
    // Given back after the splashes whose meshes used it; the null lets LoadTexture fetch it
    // again.
    if (splashTexture) {
        if (RMTEXTUREMANAGER* cache = Services().textureManager)
            cache->DestoyTexture(splashTexture);
        splashTexture = nullptr;
    }
}

int SplashCount()
{
    return liveCount;
}
