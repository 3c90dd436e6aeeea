/*
 * Turns a parsed model file into frames and meshes, kept in parallel arrays where one index means
 * the same part everywhere and 0 is the root. Setters only store a position, angle or scale; Pose
 * carries the stored values to a frame when Update or UpdatePart runs. Parents are built before
 * their children, which loading, offset sums and the release from last to first depend on. The
 * arrays hold their own references to frames and meshes, so a hidden part can be hung back, and
 * Destructor gives these up together with the textures.
 */
#include "scene/SPATIALOBJECT.h"

#include "base/Catalog.h"
#include "platform/Log.h"
#include "platform/rm/MeshBuilder.h"
#include "scene/LIGHT.h"
#include "scene/ObjectTracker.h"
#include "scene/RMTEXTUREMANAGER.h"
#include "scene/SceneServices.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kMaxModelBytes = 256u * 1024 * 1024; // far beyond any real file; larger is refused

} // namespace

SPATIALOBJECT::SPATIALOBJECT() = default;

SPATIALOBJECT::SPATIALOBJECT(const char* path, LIGHT* shadowLight, int variant)
{
    std::string message;
    LoadResult result = LoadFile(path, shadowLight, variant, message);
    if (result == LoadResult::NotOpened) {
        char text[300];
        std::snprintf(text, sizeof(text), "Could Open File: %s", path ? path : "");
        FatalSceneError(text);
    }
    if (result == LoadResult::Refused)
        FatalSceneError(message.c_str());
}

// Destructor releases the parts but keeps the tracked name, since the object may be loaded again;
// the name is given up only here or when LoadFile replaces it.
SPATIALOBJECT::~SPATIALOBJECT()
{
    Destructor();
    if (tracked)
        UntrackObjectName(trackedPath.c_str());
}

bool SPATIALOBJECT::Load(const char* path, LIGHT* shadowLight, int variant)
{
    std::string message;
    LoadResult result = LoadFile(path, shadowLight, variant, message);
    if (result == LoadResult::NotOpened) {
        char text[300];
        std::snprintf(text, sizeof(text), "Cant Open File: %s", path ? path : "");
        ShowSceneError(text);
        return false;
    }
    if (result == LoadResult::Refused) {
        ShowSceneError(message.c_str());
        return false;
    }
    return true;
}

// Does the work for both the constructor and Load, which differ only in how they report failure;
// message is filled only for Refused. BuildPart appends to the arrays, so the object must be
// empty: with old parts present, the file's parent indices would point at the wrong frames.
SPATIALOBJECT::LoadResult SPATIALOBJECT::LoadFile(
    const char* path, LIGHT* shadowLight, int variant, std::string& message)
{
    if (!path)
        return LoadResult::NotOpened;
    // Gives back the name of an earlier load. The new one is tracked before the file is opened, so
    // a failed load still has a name for the destructor to untrack.
    if (tracked)
        UntrackObjectName(trackedPath.c_str());
    TrackObjectName(path);
    tracked = true;
    trackedPath = path;
    // name holds 31 characters and cuts a longer path; trackedPath keeps it whole because
    // untracking needs the same string.
    std::snprintf(name, sizeof(name), "%s", path);

    std::vector<uint8_t> bytes;
    if (!ReadWholeCatFile(path, bytes, kMaxModelBytes))
        return LoadResult::NotOpened;
    // Every count, index and length of the file is checked before anything is built from it.
    Z3dFile file;
    if (!file.Parse(bytes.data(), bytes.size(), path)) {
        message = "Bad model file: " + file.Error();
        return LoadResult::Refused;
    }
    for (const Z3dPart& part : file.Parts())
        BuildPart(part, shadowLight, variant);
    // The scene object's frame is the root part's, shared with partFrames and not a separate one.
    frame = partFrames.empty() ? nullptr : partFrames[0];
    ComputeBounds();
    ComputePlacedBox();
    return LoadResult::Loaded;
}

// Adds one part at the end of every array. The parent index must refer to a part already built,
// because its frame is looked up here.
void SPATIALOBJECT::BuildPart(const Z3dPart& part, LIGHT* shadowLight, int variant)
{
    rm::Frame* parentFrame = part.parent >= 0 ? partFrames[static_cast<size_t>(part.parent)] : nullptr;
    rm::Frame* partFrame = rm::Frame::Create(parentFrame);
    partFrame->SetPosition(parentFrame, part.position);
    partPositions.push_back(part.position);
    partYaw.push_back(0.0f);
    partPitch.push_back(0.0f);
    partRoll.push_back(0.0f);
    partNames.push_back(part.name);
    partIsDummy.push_back(part.isDummy ? 1 : 0);
    partParents.push_back(part.parent);
    partVisible.push_back(1);
    partScales.push_back({ 1.0f, 1.0f, 1.0f });
    partFrames.push_back(partFrame);

    // Textures per material, with the hull and gun variant rule.
    std::vector<rm::Texture*> materialTextures(part.materials.size(), nullptr);
    RMTEXTUREMANAGER* cache = Services().textureManager;
    for (size_t m = 0; m < part.materials.size(); ++m) {
        if (part.materials[m].texture.empty() || !cache)
            continue;
        std::string file = Z3dFile::TextureFileName(part.materials[m].texture, part.name, variant);
        rm::Texture* texture = nullptr;
        // Only textures the cache gave are recorded, so that the release gives back only what was taken.
        if (cache->LoadTexture(file.c_str(), &texture)) {
            materialTextures[m] = texture;
            // Recorded once per successful load, even if two materials name the same file, so that
            // Destructor returns the texture as often as it was taken.
            textureNames.push_back(file);
        }
    }

    // Texture coordinates belong to mesh vertices: corners that disagree get vertices of their own.
    std::vector<Z3dTableVertex> table;
    std::vector<uint32_t> cornerEntries;
    Z3dFile::BuildVertexTable(part, table, cornerEntries); // the reader refused parts it would overrun

    rm::MeshBuilder* builder = rm::MeshBuilder::Create();
    builder->Reserve(
        static_cast<int>(table.size()), static_cast<int>(table.size()), static_cast<int>(part.faces.size()));
    // Each table entry adds one vertex and one normal, so a single index serves for both in
    // AddFaceCorner.
    for (const Z3dTableVertex& entry : table) {
        builder->AddVertex({ entry.x, entry.y, entry.z });
        builder->AddNormal({ 0.0f, 1.0f, 0.0f });
    }
    for (size_t f = 0; f < part.faces.size(); ++f) {
        const Z3dFace& face = part.faces[f];
        int index = builder->AddFace();
        for (int k = 0; k < 3; ++k) {
            // Three entries per face in corner order: corner 1 of face 2 is cornerEntries[7], with
            // its coordinates in uv[2] and uv[3].
            int entry = static_cast<int>(cornerEntries[f * 3 + k]);
            builder->AddFaceCorner(index, entry, entry);
            builder->SetFaceTextureCoordinates(
                index, k, Z3dFile::MeshTexCoord(face.uv[k * 2]), Z3dFile::MeshTexCoord(face.uv[k * 2 + 1]));
        }
        const Z3dMaterial& material = part.materials[face.material];
        if (!material.texture.empty()) {
            // A texture the cache could not find leaves the face plain white.
            builder->SetFaceTexture(index, materialTextures[face.material]);
        } else {
            builder->SetFaceColor(
                index, rm::ColorRgba(material.red / 255.0f, material.green / 255.0f, material.blue / 255.0f));
        }
    }
    builder->GenerateNormals(0.0f);
    builder->SetQuality(rm::kGouraudLit);
    builder->SetPerspective(true);
    rm::Mesh* mesh = builder->CreateMesh();
    builder->Release();
    // Stored for dummies too, although theirs is never added to a frame, so that partMeshes stays
    // in step with the other arrays.
    partMeshes.push_back(mesh);

    if (!part.isDummy) {
        partFrame->AddVisual(mesh);
        if (shadowLight && shadowLight->light) {
            // On the sea: the plane through (0, 0, 100) facing up.
            rm::Shadow* shadow = rm::Shadow::Create(mesh, shadowLight->light, { 0, 0, 100 }, { 0, 100, 0 });
            partFrame->AddVisual(shadow);
            // The frame keeps the shadow from here on; no array records it, so Destructor reaches
            // it through the frame's visuals.
            shadow->Release();
        }
    }
    ++partCount;
    partVertexTables.push_back(std::move(table));
}

// Merges the boxes of all part meshes, dummies included, each in its mesh's own coordinates
// without the part's offset. The start values lie beyond any expected model, so the first box
// replaces them.
void SPATIALOBJECT::ComputeBounds()
{
    Vec3 least { 99999.0f, 99999.0f, 99999.0f }, greatest { -99999.0f, -99999.0f, -99999.0f };
    for (rm::Mesh* mesh : partMeshes) {
        Vec3 a, b;
        if (!mesh->GetBox(a, b))
            continue;
        least = { std::min(least.x, a.x), std::min(least.y, a.y), std::min(least.z, a.z) };
        greatest = { std::max(greatest.x, b.x), std::max(greatest.y, b.y), std::max(greatest.z, b.z) };
    }
    SetBoxCorners(corners, least, greatest);
}

// Sends one part's stored values to its frame, relative to its parent. A yaw of 90 turns the root
// to 270 but leaves any other part at 90.
void SPATIALOBJECT::Pose(int i)
{
    rm::Frame* f = partFrames[static_cast<size_t>(i)];
    rm::Frame* parent = f->GetParent();
    f->SetPosition(parent, partPositions[i]);
    Vec3 dir, up;
    // Models face -z in the file; the root turns half round so that yaw 0 looks north.
    float turn = i == 0 ? partYaw[i] + 180.0f : partYaw[i];
    PoseDirections(turn, partPitch[i], partRoll[i], dir, up);
    f->SetOrientation(parent, dir, up);
    const Vec3& s = partScales[i];
    if (s.x != 1.0f || s.y != 1.0f || s.z != 1.0f) {
        // The scale multiplies the three axis rows of the matrix, so the orientation has to be set
        // first. The position row is not touched, and an unscaled part skips this.
        rm::Matrix m = f->LocalMatrix();
        for (int k = 0; k < 3; ++k) {
            m.m[k] *= s.x;
            m.m[4 + k] *= s.y;
            m.m[8 + k] *= s.z;
        }
        f->SetLocalMatrix(m);
    }
}

void SPATIALOBJECT::Update()
{
    for (int i = 0; i < partCount; ++i) {
        // Hidden parts are off their parent's frame, so posing waits until ShowPart hangs them
        // back.
        if (partVisible[i])
            Pose(i);
    }
    if (partCount > 0) {
        // Only Update moves previousPosition, so it holds the root's place as of the Update
        // before, whatever UpdatePart does between.
        previousPosition = position;
        position = partPositions[0];
        yaw = partYaw[0];
        pitch = partPitch[0];
    }
}

// Poses one part at once, hidden or not, without waiting for Update; the object's position and yaw
// are refreshed from the root whichever part was asked for.
void SPATIALOBJECT::UpdatePart(int i)
{
    if (i < 0 || i >= partCount)
        return;
    Pose(i);
    position = partPositions[0];
    yaw = partYaw[0];
}

// Exact match, and the first part wins if names repeat. The -1 for no match can go straight to the
// setters, which ignore invalid indices.
int SPATIALOBJECT::FindPart(const char* partName) const
{
    if (!partName)
        return -1;
    for (int i = 0; i < partCount; ++i) {
        if (partNames[i] == partName)
            return i;
    }
    return -1;
}

// Takes the part's frame off its parent, and everything below it disappears too, though those
// parts keep their own partVisible flag. The root, index 0, cannot be hidden.
void SPATIALOBJECT::HidePart(int i)
{
    if (i < 1 || i >= partCount)
        return;
    partVisible[i] = 0;
    if (partParents[i] >= 0)
        partFrames[partParents[i]]->DeleteChild(partFrames[i]);
}

void SPATIALOBJECT::ShowPart(int i)
{
    if (i < 1 || i >= partCount)
        return;
    partVisible[i] = 1;
    if (partParents[i] >= 0)
        partFrames[partParents[i]]->AddChild(partFrames[i]);
    // Values written while the part was hidden have not reached its frame, so it is posed now.
    UpdatePart(i);
}

// A part of -1 colours the whole model. Each channel keeps its low 8 bits without clamping, so 300
// becomes 44.
void SPATIALOBJECT::SetPartColor(int part, int red, int green, int blue, int alpha)
{
    uint32_t color
        = static_cast<uint32_t>((alpha & 0xFF) << 24 | (red & 0xFF) << 16 | (green & 0xFF) << 8 | (blue & 0xFF));
    for (int i = 0; i < partCount; ++i) {
        if (part != -1 && part != i)
            continue;
        // Colours group after group until SetGroupColor reports that there is no such group.
        for (int g = 0; partMeshes[i]->SetGroupColor(g, color); ++g) { }
    }
}

// Compares addresses only, so the visual is never dereferenced. The first 200 visuals of each
// frame are searched.
bool SPATIALOBJECT::OwnsVisual(const rm::Visual* visual) const
{
    if (!visual)
        return false;
    for (rm::Frame* f : partFrames) {
        const auto& visuals = f->Visuals();
        size_t count = std::min<size_t>(visuals.size(), 200);
        for (size_t v = 0; v < count; ++v) {
            if (visuals[v] == visual)
                return true;
        }
    }
    return false;
}

void SPATIALOBJECT::Destructor()
{
    // Runs backwards so that children come off before their parents are released. After it
    // partCount is 0, and a second call finds nothing to release.
    for (int i = partCount - 1; i >= 0; --i) {
        partVertexTables[i].clear();
        rm::Frame* f = partFrames[i];
        if (f->GetParent())
            f->GetParent()->DeleteChild(f);
        // The mesh and its shadow come off the frame before the mesh is let go.
        for (rm::Visual* v : std::vector<rm::Visual*>(f->Visuals()))
            f->DeleteVisual(v);
        int left = partMeshes[i]->Release();
        // A count other than 0 means something else still holds the mesh; it is logged and the
        // release goes on.
        if (left != 0)
            platform::DebugPrintf("SPATIALOBJECT::Destructor: Released Mesh, reference count was still %d. (%s)\n",
                left, partNames[i].c_str());
        left = f->Release();
        if (left != 0)
            platform::DebugPrintf("SPATIALOBJECT::Destructor: Released Frme, reference count was still %d. (%s)\n",
                left, partNames[i].c_str());
    }
    RMTEXTUREMANAGER* cache = Services().textureManager;
    for (const std::string& texture : textureNames) {
        if (cache)
            cache->DestroyTextureName(texture.c_str());
    }
    textureNames.clear();
    partPositions.clear();
    partYaw.clear();
    partPitch.clear();
    partRoll.clear();
    partNames.clear();
    partIsDummy.clear();
    partParents.clear();
    partVisible.clear();
    partScales.clear();
    partFrames.clear();
    partMeshes.clear();
    partVertexTables.clear();
    partCount = 0;
    frame = nullptr;
    ClearPlacedBox();
}

// Gives an empty object a single root without faces, so code that poses part 0 works without a
// model file. It must be empty, since frame is taken from index 0.
void SPATIALOBJECT::AddBareRoot(const char* partName)
{
    Z3dPart root;
    root.name = partName ? partName : "";
    root.nodeName = root.name;
    BuildPart(root, nullptr, -1);
    frame = partFrames[0];
    ComputeBounds();
    ComputePlacedBox();
}

const std::string& SPATIALOBJECT::PartName(int part) const
{
    // Static, so that the reference returned for an invalid part stays valid after the call.
    static const std::string none;
    return Valid(part) ? partNames[part] : none;
}

Vec3 SPATIALOBJECT::PartOffset(int part) const
{
    // Summed from the part up as the file reader sums it; the root's own position is the pose.
    Vec3 sum;
    // Stops at the root without adding it. With part 5 under 2 and 2 under 0, the sum is the
    // positions of 5 and 2. Angles and scales are not applied, and an invalid index gives zero.
    for (int i = part; i > 0 && i < partCount; i = partParents[i])
        sum = { sum.x + partPositions[i].x, sum.y + partPositions[i].y, sum.z + partPositions[i].z };
    return sum;
}

// False for a dummy, whose mesh is never drawn, as well as for an invalid part.
bool SPATIALOBJECT::PartMeshBounds(int part, Vec3& least, Vec3& greatest) const
{
    return Valid(part) && !partIsDummy[part] && partMeshes[part]->GetBox(least, greatest);
}

// Only stores the value, like the setters below; the frame moves at the next Update or UpdatePart.
void SPATIALOBJECT::SetRootPosition(const Vec3& value)
{
    if (partCount > 0)
        partPositions[0] = value;
}

void SPATIALOBJECT::SetPartYaw(int part, float value)
{
    if (Valid(part))
        partYaw[part] = value;
}

void SPATIALOBJECT::SetPartPitch(int part, float value)
{
    if (Valid(part))
        partPitch[part] = value;
}

void SPATIALOBJECT::SetPartRoll(int part, float value)
{
    if (Valid(part))
        partRoll[part] = value;
}

void SPATIALOBJECT::SetPartScale(int part, const Vec3& value)
{
    if (Valid(part))
        partScales[part] = value;
}

// The object comes back empty and needs Load or AddBareRoot before it has parts; the caller owns
// it.
PartModel* MakeSpatialObject()
{
    return new SPATIALOBJECT;
}
