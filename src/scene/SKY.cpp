/*
 * Builds the dome and the cloud quad once, then changes them by rewriting vertex copies kept in
 * memory: colours in domeVertices, opacity and texture drift in cloudVertices, each sent back
 * whole with SetVertices. The time of day picks the colour row and cloud alpha, while the frame
 * update moves the dome and scrolls the clouds. The cloud mesh hangs on the dome's root frame and
 * so moves with it. Moons link themselves into one global list, and the calls that put up a moon's
 * decal first clear the decals of the whole list, so at most one shows.
 */
#include "scene/SKY.h"

#include "platform/Log.h"
#include "platform/rm/MeshBuilder.h"
#include "scene/RMTEXTUREMANAGER.h"
#include "scene/SCENE.h"
#include "scene/SPATIALOBJECT.h"
#include "scene/SceneServices.h"

#include <algorithm>
#include <cmath>

const uint8_t SKY::kColours[SKY::kRows][2][3] = {
    { { 33, 140, 193 }, { 222, 240, 255 } },
    { { 43, 130, 183 }, { 192, 200, 230 } },
    { { 120, 160, 180 }, { 192, 192, 192 } },
    { { 96, 96, 96 }, { 160, 160, 160 } },
    { { 16, 16, 32 }, { 16, 16, 64 } },
    { { 16, 16, 16 }, { 24, 24, 24 } },
};

SKY::SKY()
{
    kind = kSky;
    const float viewDistance = Services().viewDistance;
    // The dome is sized to the view distance: 4204 gives s = 2, so x and z double and y is scaled
    // by 2/9.
    const float s = viewDistance / 2102.0f;
    if (RMTEXTUREMANAGER* cache = Services().textureManager)
        cache->LoadTexture("xxCloud.bmp", &cloudTexture);
    dome = new SPATIALOBJECT("Meshes\\Sky.z3d", nullptr, 0);
    // The frame is the dome's own root part, borrowed rather than owned; it is valid only while
    // the dome lives.
    frame = dome->partCount > 0 ? dome->partFrames[0] : nullptr;
    rm::Mesh* mesh = dome->partCount > 0 ? dome->partMeshes[0] : nullptr;
    if (mesh && mesh->GroupCount() > 0) {
        // Without a texture or lighting the dome shows its vertex colours alone, which is how
        // SetVertColor paints it.
        if (!mesh->SetGroupTexture(0, nullptr))
            platform::DebugOutput("SKY() - Could not SetGroupTexture\n");
        if (!mesh->SetGroupQuality(0, rm::kGouraudUnlit))
            platform::DebugOutput("SKY() - Could not set group quality!\n");
        mesh->SetGroupColor(0, 0xFFFFFFFF);
        mesh->Scale(s, s / 9.0f, s);
    }
    if (frame)
        frame->SetZBufferMode(rm::ZBufferMode::Disable);
    else
        platform::DebugOutput("SKY() - Could not disable zbuffer!\n");
    BuildSky(viewDistance);
    // cloudsShown is set only when BuildSky reached its end, so a layer that failed halfway is
    // never hung on the frame.
    if (cloudsShown && frame)
        frame->AddVisual(cloudMesh);
    // Read after Scale: SetVertColor writes these vertices back with their positions, so a copy
    // taken earlier would undo the scaling.
    if (mesh && mesh->GroupCount() > 0) {
        domeVertexCount = static_cast<uint32_t>(mesh->GroupVertexCount(0));
        domeVertices.resize(domeVertexCount);
        if (!mesh->GetVertices(0, 0, static_cast<int>(domeVertexCount), domeVertices.data()))
            platform::DebugOutput("SKY() - Could not get vertices\n");
    } else {
        platform::DebugOutput("SKY() - Could not get group\n");
    }
    // Comes last because it colours domeVertices, which must be filled by then.
    SetVertColorRow(0);
}

SKY::~SKY()
{
    if (cloudTexture && Services().textureManager)
        Services().textureManager->DestoyTexture(cloudTexture);
    cloudTexture = nullptr;
    // The clouds come off the frame and the frame off its parent before the dome is deleted, since
    // that releases the frame.
    if (frame && cloudMesh)
        frame->DeleteVisual(cloudMesh);
    rm::SafeRelease(cloudMesh);
    if (frame && frame->GetParent())
        frame->GetParent()->DeleteChild(frame);
    delete dome;
    dome = nullptr;
    frame = nullptr;
}

// Makes a flat square of half-width d at height h, in the dome's coordinates. For v = 2000, d is
// 1800, the texture repeats 3 times across the 3600 units, h is 24 and one repeat covers 1200
// units.
void SKY::BuildSky(float v)
{
    const float d = v - v / 10.0f;
    const float repeats = 2.0f * d / 1200.0f;
    const float h = d / 75.0f;
    rm::MeshBuilder* builder = rm::MeshBuilder::Create();
    if (!builder) {
        platform::DebugOutput("BuildSky() - Could not make meshbuilder!\n");
        return;
    }
    const Vec3 corners[4] = { { d, h, d }, { -d, h, d }, { -d, h, -d }, { d, h, -d } };
    const float uv[4][2] = { { 0, repeats }, { repeats, repeats }, { repeats, 0 }, { 0, 0 } };
    for (int i = 0; i < 4; ++i) {
        builder->AddVertex(corners[i]);
        builder->AddNormal({ 0, 1, 0 });
        builder->SetTextureCoordinates(i, uv[i][0], uv[i][1]);
    }
    builder->SetPerspective(true);
    cloudTileSize = 2.0f * d / repeats;
    // Seen from below: the faces turn down toward the viewer.
    int f0 = builder->AddFace();
    for (int c : { 0, 1, 2 })
        builder->AddFaceCorner(f0, c, c);
    int f1 = builder->AddFace();
    for (int c : { 2, 3, 0 })
        builder->AddFaceCorner(f1, c, c);
    if (cloudTexture)
        builder->SetTexture(cloudTexture);
    builder->GenerateNormals(0.0f);
    builder->SetQuality(rm::kFlatUnlit);
    builder->SetColor(0xFFFFFFFF);
    cloudMesh = builder->CreateMesh();
    builder->Release();
    if (!cloudMesh) {
        platform::DebugOutput("BuildSky() - Could not create mesh!\n");
        return;
    }
    // The vertices are read back because later changes go through cloudVertices, which holds
    // exactly four; a mesh with another count is refused.
    if (cloudMesh->GroupCount() < 1 || cloudMesh->GroupVertexCount(0) != 4
        || !cloudMesh->GetVertices(0, 0, 4, cloudVertices)) {
        platform::DebugOutput("BuildSky() - Could not get vertices\n");
        return;
    }
    for (rm::Vertex& vertex : cloudVertices)
        vertex.color = 0xFFFFFFFF;
    cloudMesh->SetVertices(0, 0, 4, cloudVertices);
    cloudsShown = 1;
}

// Packs the row's two colours as opaque ARGB and paints the dome: the top of row 0, (33, 140,
// 193), becomes 0xFF218CC1. A row outside the table changes nothing.
void SKY::SetVertColorRow(int row)
{
    if (row < 0 || row >= kRows)
        return;
    auto pack = [](const uint8_t c[3]) {
        return 0xFF000000u | static_cast<uint32_t>(c[0]) << 16 | static_cast<uint32_t>(c[1]) << 8 | c[2];
    };
    rowApplied = row;
    SetVertColor(pack(kColours[row][0]), pack(kColours[row][1]));
}

void SKY::SetVertColor(uint32_t top, uint32_t horizon)
{
    // Only the top colour is compared, so each table row needs a top of its own, as all six have
    // now. The starting value 0 matches no packed colour because their alpha is 0xFF, so the first
    // call always paints.
    if (top == lastTopColour)
        return;
    lastTopColour = top;
    // Vertices above the dome's y = 0 take the top colour, those at or below it the horizon's.
    for (rm::Vertex& v : domeVertices)
        v.color = v.position.y > 0.0f ? top : horizon;
    rm::Mesh* mesh = dome && dome->partCount > 0 ? dome->partMeshes[0] : nullptr;
    if (!mesh || domeVertices.empty()
        || !mesh->SetVertices(0, 0, static_cast<int>(domeVertices.size()), domeVertices.data()))
        platform::DebugOutput("SKY::SetVertColor() - Could not set vertices\n");
}

void SKY::SetTimeOfDay(int hour, int, float lightLevel, int weatherClass, int sunriseHour, int sunsetHour)
{
    // Night is the default and the day row replaces it. With sunrise 6 and sunset 20, hour 6 is
    // day and hour 20 is night.
    SetVertColorRow(5);
    if (sunriseHour <= hour && hour < sunsetHour)
        SetVertColorRow(std::clamp(weatherClass, 0, 3));
    // A NaN would pass through clamp and has no defined conversion to an integer, so non-finite
    // levels count as dark. A level of 0.5 gives alpha 127.
    const float level = std::isfinite(lightLevel) ? std::clamp(lightLevel, 0.0f, 1.0f) : 0.0f;
    const uint32_t alpha = static_cast<uint32_t>(level * 255.0f);
    // Only the colour changes; the drift gathered in u and v stays in the copy and goes out with
    // it.
    for (rm::Vertex& v : cloudVertices)
        v.color = alpha << 24 | 0xFFFFFFu;
    if (cloudMesh && cloudMesh->GroupCount() > 0)
        cloudMesh->SetVertices(0, 0, 4, cloudVertices);
}

void SKY::Update(float driftStep)
{
    Update(driftStep, CameraPosition());
}

void SKY::Update(float driftStep, const Vec3& c)
{
    float du = 0.0f, dv = 0.0f;
    // The first call has no earlier camera to compare with, so it adds no shift and the clouds do
    // not jump.
    if (cameraKnown) {
        // A move of 500 along +x makes du -0.1 and so adds 0.1 to u, a tenth of a texture repeat.
        du = (previousCamera.x - c.x) / 5000.0f;
        dv = (previousCamera.z - c.z) / 5000.0f;
    }
    if (dome && dome->partCount > 0) {
        // Follows the camera in x and z only; the dome's base stays at height 0 however high the
        // camera is.
        dome->SetRootPosition({ c.x, 0.0f, c.z });
        dome->Update();
    }
    position = { c.x, 0.0f, c.z };
    if (cloudsShown && cloudMesh) {
        for (rm::Vertex& v : cloudVertices) {
            v.u += 0.035f * driftStep - du;
            v.v += 0.019f * driftStep + dv;
        }
        if (!cloudMesh->SetVertices(0, 0, 4, cloudVertices))
            platform::DebugOutput("SKY::Update() - SetVertices failed!\n");
    }
    // Stored even while the clouds are hidden, so showing them again does not apply all the
    // movement made meanwhile at once.
    previousCamera = c;
    cameraKnown = true;
}

// Only the value 1 shows the clouds; any other hides them. The cloudsShown test keeps the mesh
// from being added to the frame twice.
void SKY::ShowClouds(uint8_t on)
{
    if (on == 1) {
        if (cloudMesh && frame && !cloudsShown) {
            frame->AddVisual(cloudMesh);
            cloudsShown = 1;
        }
    } else if (cloudsShown) {
        if (frame && cloudMesh)
            frame->DeleteVisual(cloudMesh);
        cloudsShown = 0;
    }
}

// ---------------------------------------------------------------------------

namespace {
MOON* moonList = nullptr;
const char* const kPhaseNames[3] = { "xxFullMoon", "xxHalfMoon", "xxQuarterMoon" };
} // namespace

MOON::MOON()
{
    next = moonList;
    moonList = this;
    decalInScene = 0;
    const float v = Services().viewDistance;
    const float size = 250.0f;
    for (int i = 0; i < 3; ++i) {
        phaseDecals[i] = new DecalAnimation(kPhaseNames[i], 1, &size, 1.0f, 1);
        // Height is v - v / 1.1, about a eleventh of the view distance: 100 for 1100. SetPosition
        // later moves only x and z, so this height stays.
        phaseDecals[i]->decalPosition = { -0.2f * v, v - v / 1.1f, 0.2f * v };
    }
    moonPhase = 3;
    nightShown = 0;
}

MOON::~MOON()
{
    // Walking the links themselves lets the head and a later entry be unlinked the same way.
    for (MOON** at = &moonList; *at; at = &(*at)->next) {
        if (*at == this) {
            *at = next;
            break;
        }
    }
    // The decal must leave the scene before it is deleted, or the scene would keep a dangling
    // pointer.
    TakeDown();
    for (DecalAnimation*& decal : phaseDecals) {
        delete decal;
        decal = nullptr;
    }
    ForgetTimeOfDayObject(this);
}

DecalAnimation* MOON::ShownDecal() const
{
    return decalInScene && moonPhase >= 0 && moonPhase < 3 ? phaseDecals[moonPhase] : nullptr;
}

// Does nothing for phase 3, which has no decal, or when a decal is already up. Callers clear the
// other moons first.
void MOON::PutUp()
{
    if (moonPhase < 0 || moonPhase >= 3 || decalInScene)
        return;
    DecalAnimation* decal = phaseDecals[moonPhase];
    GetScene()->AddObject(decal);
    decalInScene = 1;
    decal->Start(0);
    decal->Update(1.0f);
}

// Finds the decal through moonPhase, so it must run before the phase changes. A decal the scene no
// longer lists is taken off its parent frame directly.
void MOON::TakeDown()
{
    if (!decalInScene || moonPhase < 0 || moonPhase >= 3)
        return;
    DecalAnimation* decal = phaseDecals[moonPhase];
    decalInScene = 0;
    if (SCENE* scene = GetScene(); scene->Contains(decal))
        scene->RemoveObject(decal);
    else if (decal->inScene && decal->frame && decal->frame->GetParent())
        decal->frame->GetParent()->DeleteChild(decal->frame);
    decal->inScene = 0;
    decal->Stop();
}

void MOON::SetPosition(const Vec3& c)
{
    const float v = Services().viewDistance;
    for (DecalAnimation* decal : phaseDecals) {
        decal->decalPosition.x = c.x - 0.2f * v;
        decal->decalPosition.z = c.z + 0.2f * v;
    }
    if (DecalAnimation* decal = ShownDecal())
        decal->Update(1.0f);
}

// Leaves each moon's nightShown as it was, so a moon hidden here does not return on a repeated
// Show(true); it needs Show(false) first or a new phase.
void MOON::HideAll()
{
    for (MOON* moon = moonList; moon; moon = moon->next)
        moon->TakeDown();
}

void MOON::Show(bool night)
{
    if (night) {
        if (nightShown)
            return;
        HideAll();
        PutUp();
        // Set even when phase 3 puts nothing up, so that a later SetPhase(1) in the same night
        // shows the half moon at once.
        nightShown = 1;
    } else {
        if (!nightShown)
            return;
        TakeDown();
        nightShown = 0;
    }
}

void MOON::SetPhase(int phase)
{
    if (phase < 0 || phase > 3 || phase == moonPhase)
        return;
    // Uses the old phase to find the decal, hence before moonPhase is assigned.
    TakeDown();
    if (nightShown)
        HideAll();
    moonPhase = phase;
    // By day the phase waits for the night.
    if (nightShown)
        PutUp();
}

void DeleteAllMoons()
{
    // Ends because each destructor unlinks its moon from the head. Every moon still listed must
    // have been made with new.
    while (moonList)
        delete moonList;
}

int MoonCount()
{
    int n = 0;
    for (MOON* moon = moonList; moon; moon = moon->next)
        ++n;
    return n;
}
