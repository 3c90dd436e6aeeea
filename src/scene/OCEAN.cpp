/*
 * Draws the sea as two separate layers: a flat plane owned by an OCEAN object, and an animated
 * swell grid held in one shared SwellGrid. The plane is built in the constructor, rebuilt by
 * SetOcean and otherwise only moved. UpdateOceanGrid drives the swell grid: it builds it on
 * demand, recentres it on the camera, advances a field of phases, turns them into heights through
 * a sine table and uploads the vertices. Both layers follow the camera in fixed steps, so the
 * texture does not slide over the water.
 */
#include "scene/OCEAN.h"

#include "platform/Log.h"
#include "platform/rm/MeshBuilder.h"
#include "scene/RMTEXTUREMANAGER.h"
#include "scene/SCENE.h"
#include "scene/SceneServices.h"

#include <cmath>
#include <cstring>

namespace {
const char* const kSeaTexture = "NewOcean1.bmp";
const char* const kStormTexture = "OceanD1.bmp";
} // namespace

float OceanHalfSize(float viewDistance)
{
    // The plane ends 500 m short of the view distance: 3000 gives 2500, while 600 would give 100
    // and is raised to 240.
    float half = viewDistance - 500.0f;
    // A short view would leave no tile (and a zero tile size to divide by).
    return half < OCEAN::kTileMetres ? OCEAN::kTileMetres : half;
}

OCEAN::OCEAN(float parameter)
{
    oceanParameter = parameter;
    // Textures are loaded before BuildOcean runs, because it falls back to a plain colour when
    // seaTexture is not set.
    if (RMTEXTUREMANAGER* cache = Services().textureManager) {
        cache->LoadTexture(kSeaTexture, &seaTexture);
        cache->LoadTexture(kStormTexture, &stormTexture);
    }
    oceanFrame = rm::Frame::Create(nullptr);
    if (!oceanFrame)
        platform::DebugOutput("OCEAN::OCEAN() - Could not Create Frame\n");
    textured = 1;
    BuildOcean(OceanHalfSize(Services().viewDistance), textured);
    if (oceanFrame && oceanMesh && !oceanFrame->AddVisual(oceanMesh))
        platform::DebugOutput("OCEAN::OCEAN() - Could not AddVisual\n");
    frame = oceanFrame;
    kind = kOcean;
    stormy = previousStormy = 0;
}

OCEAN::~OCEAN()
{
    if (RMTEXTUREMANAGER* cache = Services().textureManager) {
        if (seaTexture)
            cache->DestoyTexture(seaTexture);
        if (stormTexture)
            cache->DestoyTexture(stormTexture);
    }
    seaTexture = stormTexture = nullptr;
    // The frame leaves its parent and the mesh leaves the frame before either is released; frame
    // is an alias of oceanFrame, so it is cleared, not released.
    if (oceanFrame) {
        if (oceanFrame->GetParent())
            oceanFrame->GetParent()->DeleteChild(oceanFrame);
        if (oceanMesh)
            oceanFrame->DeleteVisual(oceanMesh);
    }
    rm::SafeRelease(oceanFrame);
    rm::SafeRelease(oceanMesh);
    frame = nullptr;
}

void OCEAN::BuildOcean(float half, uint8_t withTexture)
{
    halfSize = half;
    rm::MeshBuilder* builder = rm::MeshBuilder::Create();
    if (!builder) {
        platform::DebugOutput("OCEAN::BuildOcean() - Could not create MeshBuilder\n");
        return;
    }
    // One repeat spans 240 m, so half = 2400 gives 20 repeats over the 4800 m side, and tileSize
    // comes back as 240, the step that Update moves by.
    const float repeats = 2.0f * half / kTileMetres;
    builder->Reserve(169, 169, 288);
    for (int i = 0; i <= 12; ++i) {
        for (int j = 0; j <= 12; ++j) {
            int v = builder->AddVertex({ j * 2.0f * half / 12.0f - half, 0.0f, half - 2.0f * half * i / 12.0f });
            builder->AddNormal({ 0.0f, 1.0f, 0.0f });
            if (!builder->SetTextureCoordinates(v, repeats * j / 12.0f, repeats * i / 12.0f))
                platform::DebugOutput("OCEAN::BuildOcean() - Could not SetTexturecoordinates\n");
        }
    }
    tileSize = 2.0f * half / repeats;
    static const char* const kCornerFailures[6]
        = { "OCEAN::BuildOcean() - Could not AddVertex1\n", "OCEAN::BuildOcean() - Could not AddVertex2\n",
              "OCEAN::BuildOcean() - Could not AddVertex3\n", "OCEAN::BuildOcean() - Could not AddVertex4\n",
              "OCEAN::BuildOcean() - Could not AddVertex5\n", "OCEAN::BuildOcean() - Could not AddVertex6\n" };
    // Vertices lie in rows of 13, so row i, column j has index i * 13 + j. Each quad becomes two
    // triangles sharing the diagonal c to c + 14: for q = 13 row and column are both 1, so c = 14
    // and the corners are 14, 15, 28 and 14, 28, 27.
    for (int q = 0; q < 144; ++q) {
        int c = q % 12 + (q / 12) * 13;
        const int corners[6] = { c, c + 1, c + 14, c, c + 14, c + 13 };
        for (int t = 0; t < 2; ++t) {
            int face = builder->AddFace();
            for (int k = 0; k < 3; ++k) {
                int corner = corners[t * 3 + k];
                if (!builder->AddFaceCorner(face, corner, corner))
                    platform::DebugOutput(kCornerFailures[t * 3 + k]);
            }
        }
    }
    if (withTexture && seaTexture) {
        builder->SetTexture(seaTexture);
        builder->SetPerspective(true);
    } else {
        builder->SetColor(0xFF245468);
    }
    builder->GenerateNormals(0.0f);
    builder->SetQuality(rm::kFlatLit);
    oceanMesh = builder->CreateMesh();
    if (!oceanMesh)
        platform::DebugOutput("OCEAN::BuildOcean() - Could not CreateMesh\n");
    builder->Release();
}

void OCEAN::SetOcean(uint8_t withTexture)
{
    if (withTexture == textured)
        return;
    // The old mesh must leave the frame before it is replaced, or the frame would go on holding
    // it. halfSize is kept from the previous build.
    if (oceanFrame && oceanMesh)
        oceanFrame->DeleteVisual(oceanMesh);
    rm::SafeRelease(oceanMesh);
    textured = withTexture;
    BuildOcean(halfSize, textured);
    if (oceanFrame && oceanMesh && !oceanFrame->AddVisual(oceanMesh))
        platform::DebugOutput("OCEAN::SetOcean() - Could not AddVisual\n");
}

void OCEAN::Update()
{
    Update(CameraPosition());
}

void OCEAN::Update(const Vec3& c)
{
    if (!oceanFrame || tileSize <= 0.0f)
        return;
    // The casts truncate toward zero, so the plane stays put until the camera is a whole tile away
    // on an axis. With 240 m tiles a camera 500 m off moves it 2 tiles, 480 m, and one at -500 m
    // moves it -480 m.
    Vec3 p = oceanFrame->GetPosition(nullptr);
    auto n = static_cast<int>((c.x - p.x) / tileSize);
    auto m = static_cast<int>((c.z - p.z) / tileSize);
    p.x += static_cast<float>(n) * tileSize;
    p.z += static_cast<float>(m) * tileSize;
    oceanFrame->SetPosition(nullptr, p);
    position = p;
}

void OCEAN::SetStormy(int flag)
{
    // The old state is saved first, so the two fields differ after a change and agree again once
    // the same flag is set twice.
    previousStormy = stormy;
    stormy = flag == 1 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// The swell grid.

namespace {

constexpr int kPoints = 32;
constexpr int kCells = 31;
constexpr int kVertices = kCells * kCells * 6; // 5766
constexpr int kPhases = 33 * 33; // 1089
constexpr float kCellMetres = 100.0f;
constexpr float kRepeatsPerCell = 50.0f / 32.0f;

struct SwellGrid {
    rm::Vertex vertices[kVertices];
    uint32_t indices[kVertices];
    float phases[kPhases];
    float uOffset = 0.0f, vOffset = 0.0f;
    rm::Frame* frame = nullptr;
    rm::Mesh* mesh = nullptr;
    rm::Texture* texture = nullptr;
    uint8_t built = 0;
    float globalPhase = 0.0f;
    double sines[451];
    bool sinesMade = false;
    bool swellsOn = true;
};

SwellGrid& Grid()
{
    static SwellGrid* grid = new SwellGrid;
    return *grid;
}

double SineOfWholeDegree(float degrees)
{
    SwellGrid& g = Grid();
    if (!g.sinesMade) {
        for (int i = 0; i <= 450; ++i)
            g.sines[i] = std::sin(i * 3.14159265358979 / 180.0);
        g.sinesMade = true;
    }
    // Every phase is wrapped here: entries past the animated ones and those of a grid built
    // in a pause would otherwise index outside the table.
    double wrapped = std::fmod(static_cast<double>(degrees), 360.0);
    if (wrapped < 0.0)
        wrapped += 360.0;
    // Catches NaN, which fails both comparisons, and a tiny negative angle that rounds to exactly
    // 360 when 360 is added.
    if (!(wrapped >= 0.0 && wrapped < 360.0))
        wrapped = 0.0;
    // The fraction is dropped: 90.7 reads entry 90, which is 1.0, and -30 arrives here as 330,
    // giving -0.5.
    return g.sines[static_cast<int>(wrapped)];
}

// With withPlace false only the height and texture coordinates change. Point 16 is the frame's
// origin, so x and z run from -1600 to 1500 m.
void SetVertex(int index, int a, int b, float y, bool withPlace)
{
    SwellGrid& g = Grid();
    rm::Vertex& v = g.vertices[index];
    if (withPlace) {
        v.position = { (a - 16) * kCellMetres, y, (b - 16) * kCellMetres };
        v.normal = { 0.0f, 1.0f, 0.0f };
        v.color = 0xFFFFFFFF;
    }
    v.position.y = y;
    v.u = a * kRepeatsPerCell + g.uOffset;
    v.v = b * kRepeatsPerCell + g.vOffset;
}

// Every vertex that stores grid point (a, b).
void SetCell(int a, int b, float y, bool withPlace)
{
    // Cells share no vertices, so every copy of a point must be written. In a cell's six slots, 0
    // and 3 hold its (a, b) corner, 1 holds (a, b + 1), 2 and 4 hold (a + 1, b + 1), and 5 holds
    // (a + 1, b). An inner point fills six vertices in four cells, while point (31, 0) fills only
    // slot 5 of cell (30, 0).
    auto at = [](int ca, int cb, int k) { return cb * (kCells * 6) + ca * 6 + k; };
    if (a < kCells && b < kCells) {
        SetVertex(at(a, b, 0), a, b, y, withPlace);
        SetVertex(at(a, b, 3), a, b, y, withPlace);
    }
    if (a > 0 && b < kCells)
        SetVertex(at(a - 1, b, 5), a, b, y, withPlace);
    if (a < kCells && b > 0)
        SetVertex(at(a, b - 1, 1), a, b, y, withPlace);
    if (a > 0 && b > 0) {
        SetVertex(at(a - 1, b - 1, 2), a, b, y, withPlace);
        SetVertex(at(a - 1, b - 1, 4), a, b, y, withPlace);
    }
}

void ReleaseGridParts()
{
    SwellGrid& g = Grid();
    if (g.frame) {
        if (g.frame->GetParent())
            g.frame->GetParent()->DeleteChild(g.frame);
        if (g.mesh)
            g.frame->DeleteVisual(g.mesh);
    }
    rm::SafeRelease(g.frame);
    rm::SafeRelease(g.mesh);
    if (g.texture && Services().textureManager)
        Services().textureManager->DestoyTexture(g.texture);
    g.texture = nullptr;
    g.built = 0;
}

// A build that fails part way gives back what it made, so a retry on the next step leaks nothing.
bool BuildGrid()
{
    SwellGrid& g = Grid();
    g.frame = rm::Frame::Create(nullptr);
    RMTEXTUREMANAGER* cache = Services().textureManager;
    if (cache)
        cache->LoadTexture(kSeaTexture, &g.texture);
    for (int i = 0; i < kVertices; ++i)
        g.indices[i] = static_cast<uint32_t>(i);
    g.mesh = rm::Mesh::Create();
    if (!g.mesh) {
        platform::DebugOutput("Splash::Start() - create mesh failed!\n");
        ReleaseGridParts();
        return false;
    }
    if (g.mesh->AddGroup(kVertices, kVertices / 3, 3, g.indices) < 0) {
        platform::DebugOutput("Splash::Start() - AddGroup failed!\n");
        ReleaseGridParts();
        return false;
    }
    g.uOffset = g.vOffset = 0.0f;
    for (int b = 0; b < kPoints; ++b) {
        for (int a = 0; a < kPoints; ++a)
            SetCell(a, b, 2.0f, true);
    }
    for (int e = 0; e < kPhases; ++e) {
        // The entry number is taken as radians, which scatters the phases without a random
        // generator: entry 1 gives about 303 degrees, entry 4 about -272. Negative ones are
        // wrapped later.
        g.phases[e] = static_cast<float>(360.0 * std::sin(static_cast<double>(e)));
        if (g.phases[e] >= 360.0f)
            g.phases[e] = 0.0f;
    }
    if (!g.mesh->SetVertices(0, 0, kVertices, g.vertices)) {
        platform::DebugOutput("Splash::Start() - SetVertices failed!\n");
        ReleaseGridParts();
        return false;
    }
    if (!g.frame->AddVisual(g.mesh)) {
        platform::DebugOutput("Splash::Start() - AddVisual failed!\n");
        ReleaseGridParts();
        return false;
    }
    if (!g.mesh->SetGroupQuality(0, rm::kGouraudLit)) {
        platform::DebugOutput("Splash::Start() - SetMaterialMode failed!\n");
        ReleaseGridParts();
        return false;
    }
    if (g.texture && !g.mesh->SetGroupTexture(0, g.texture)) {
        platform::DebugOutput("Splash::Start() - SetTexture failed!\n");
        ReleaseGridParts();
        return false;
    }
    SCENE* scene = GetScene();
    if (!scene || !scene->waveFrame->AddChild(g.frame)) {
        platform::DebugOutput("Splash::Start() - AddChild failed!\n");
        ReleaseGridParts();
        return false;
    }
    // Set last, so that built means frame, mesh and scene link all exist; UpdateOceanGrid and
    // DestroyOceanGrid depend on that.
    g.built = 1;
    return true;
}

// Rotates the 32 x 32 animated phases by one cell, wrapping at the edges.
void ShiftOceanGrid(int direction)
{
    SwellGrid& g = Grid();
    float copy[kPoints * kPoints];
    std::memcpy(copy, g.phases, sizeof copy);
    for (int b = 0; b < kPoints; ++b) {
        for (int a = 0; a < kPoints; ++a) {
            int sa = a, sb = b;
            switch (direction) {
            // After a move of one cell toward +x, point a stands where a + 1 stood and takes over
            // its phase, so the waves keep their place in the world.
            case 3:
                sa = (a + 1) % kPoints;
                break;
            case 1:
                sa = (a + kPoints - 1) % kPoints;
                break;
            case 0:
                sb = (b + 1) % kPoints;
                break;
            default:
                sb = (b + kPoints - 1) % kPoints;
                break;
            }
            g.phases[b * kPoints + a] = copy[sb * kPoints + sa];
        }
    }
}

} // namespace

void SetSeaSwells(bool on)
{
    Grid().swellsOn = on;
}

bool SeaSwellsOn()
{
    return Grid().swellsOn;
}

bool OceanGridBuilt()
{
    return Grid().built != 0;
}

rm::Frame* OceanGridFrame()
{
    return Grid().frame;
}

rm::Mesh* OceanGridMesh()
{
    return Grid().mesh;
}

float& OceanGridPhase(int e)
{
    static float none = 0.0f;
    return e >= 0 && e < kPhases ? Grid().phases[e] : none;
}

float OceanGridPointHeight(int a, int b)
{
    SwellGrid& g = Grid();
    if (a < 0 || b < 0 || a >= kPoints || b >= kPoints)
        return 0.0f;
    // The last row and column start no cell of their own, so their points are read from the cell
    // before: (31, 31) is slot 2 of cell (30, 30).
    int ca = a < kCells ? a : a - 1, cb = b < kCells ? b : b - 1;
    int k = a < kCells ? (b < kCells ? 0 : 1) : (b < kCells ? 5 : 2);
    return g.vertices[cb * (kCells * 6) + ca * 6 + k].position.y;
}

void RecenterOceanGrid(const Vec3& c)
{
    SwellGrid& g = Grid();
    if (!g.frame)
        return;
    Vec3 p = g.frame->GetPosition(nullptr);
    // For a camera 130 m ahead in x, n is 1: the phases rotate one cell, the texture offset grows
    // by 1.5625 repeats and the frame moves 100 m. The new phases and offsets show only once
    // UpdateOceanGrid uploads the vertices.
    auto n = static_cast<int>((c.x - p.x) / kCellMetres);
    auto m = static_cast<int>((c.z - p.z) / kCellMetres);
    if (n != 0) {
        ShiftOceanGrid(n > 0 ? 3 : 1);
        g.uOffset += static_cast<float>(n) * kRepeatsPerCell;
    }
    if (m != 0) {
        ShiftOceanGrid(m > 0 ? 0 : 2);
        g.vOffset += static_cast<float>(m) * kRepeatsPerCell;
    }
    p.x += static_cast<float>(n) * kCellMetres;
    p.z += static_cast<float>(m) * kCellMetres;
    g.frame->SetPosition(nullptr, p);
}

void UpdateOceanGrid(float dt, bool paused, int weatherLevel)
{
    SwellGrid& g = Grid();
    if (!g.swellsOn || !Services().textureManager) {
        DestroyOceanGrid();
        return;
    }
    // A grid left outside the current scene (one made since) is built anew in it.
    if (g.built && g.frame->GetParent() != GetScene()->waveFrame)
        DestroyOceanGrid();
    if (!g.built) {
        if (!BuildGrid())
            return;
    } else {
        RecenterOceanGrid(CameraPosition());
    }
    // The phases turn at 85 degrees a second, a full wave in about 4.2 s; a step of 0.02 s adds
    // 1.7 degrees.
    float d = dt * 85.0f;
    g.globalPhase += d;
    if (g.globalPhase > 360.0f)
        g.globalPhase = 0.0f;
    if (!paused) {
        for (int e = 0; e < kPoints * kPoints; ++e) {
            float p = g.phases[e] + d;
            p = std::fmod(p, 360.0f);
            if (p < 0.0f)
                p += 360.0f;
            g.phases[e] = p;
        }
    }
    // The amplitude is half the weather level in metres: level 4 swings between -4 and 0 m about
    // the mean of -2, and level 0 leaves a flat sheet at -2.
    const float amplitude = static_cast<float>(weatherLevel) / 4.0f * 2.0f;
    // Both loops run one past the last point; the largest index, 32 * 32 + 32 = 1056, is still
    // inside the 1089 phases.
    for (int b = 0; b <= kPoints; ++b) {
        for (int a = 0; a <= kPoints; ++a) {
            float h = amplitude * static_cast<float>(SineOfWholeDegree(g.phases[b * kPoints + a])) - 2.0f;
            if (a < kPoints && b < kPoints)
                SetCell(a, b, h, false);
        }
    }
    if (!g.mesh->SetVertices(0, 0, kVertices, g.vertices)) {
        platform::DebugOutput("Splash::Start() - SetVertices failed!\n");
        return;
    }
    // Whole repeats make no difference to a repeating texture, so only the fraction is kept and
    // the offsets stay small however far the camera travels: 1.5625 becomes 0.5625.
    g.uOffset -= std::trunc(g.uOffset);
    g.vOffset -= std::trunc(g.vOffset);
}

void DestroyOceanGrid()
{
    if (Grid().built)
        ReleaseGridParts();
}
