/*
 * Turns a parsed model file into live scene objects and lets callers pose, recolour and query them
 * by node number. Load parses the bytes, copies the node data into parallel arrays, creates the
 * frames parent first, then hangs meshes and lights on them. Later calls work on those arrays:
 * Update pushes mesh positions and angles into the frames, while the selecting methods switch a
 * node to another key, setting or mesh. What Load creates is held until Release, which runs before
 * a new load and on destruction.
 */
#include "scene/D3DOBJECT.h"

#include "base/Catalog.h"
#include "platform/Log.h"
#include "scene/RMTEXTUREMANAGER.h"
#include "scene/SceneServices.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <strings.h>
#include <tuple>

namespace {

constexpr size_t kMaxModelBytes = 256u * 1024 * 1024; // far beyond any real file; larger is refused

// Types 1, 2 and 3 map to point, directional and spot. Another value, say 7, clears known and
// still returns Spot, so the caller must test known before using the result.
rm::LightType FileLightType(int32_t type, bool& known)
{
    known = type >= 1 && type <= 3;
    return type == 1 ? rm::LightType::Point : type == 2 ? rm::LightType::Directional : rm::LightType::Spot;
}

void PlaceByKey(rm::Frame* frame, const Vec3& position, const Vec3& direction, const Vec3& up)
{
    rm::Frame* parent = frame->GetParent();
    frame->SetPosition(parent, position);
    frame->SetOrientation(parent, direction, up);
}

} // namespace

D3DOBJECT::D3DOBJECT() = default;

// The result of Load is dropped here. After a failure the three node counts are zero and frame is
// null.
D3DOBJECT::D3DOBJECT(const char* path)
{
    Load(path);
}

D3DOBJECT::~D3DOBJECT()
{
    Release();
}

bool D3DOBJECT::Load(const char* path)
{
    // Releasing first means that a failed load leaves an empty object, not the earlier model.
    Release();
    std::vector<uint8_t> bytes;
    char text[300];
    if (!path || !ReadWholeCatFile(path, bytes, kMaxModelBytes)) {
        std::snprintf(text, sizeof(text), "Cant Open File: %s", path ? path : "");
        ShowSceneError(text);
        return false;
    }
    D3dFile parsed;
    if (!parsed.Parse(bytes.data(), bytes.size(), path)) {
        std::snprintf(text, sizeof(text), "Bad object file: %s", parsed.Error().c_str());
        ShowSceneError(text);
        return false;
    }
    // NodeFrame and ParentFrame read the node tables through this pointer. It points at a local,
    // so it is set back to null before Load returns.
    file = &parsed;

    // One node number indexes all the mesh arrays, so a new per-node array needs an entry here and
    // a clear in Release.
    for (const D3dNode& node : parsed.MeshNodes()) {
        meshNodeNames.push_back(node.name);
        meshNodeItemCounts.push_back(static_cast<int32_t>(node.meshes.size()));
        meshNodePositions.push_back(node.meshes.empty() ? Vec3 {} : node.meshes[0].position);
        meshNodeYaw.push_back(0.0f);
        meshNodePitch.push_back(0.0f);
        meshNodeRoll.push_back(0.0f);
        meshNodeFrames.push_back(nullptr);
        meshNodeMeshes.emplace_back();
        meshNodeShownMesh.push_back(0);
    }
    for (const D3dNode& node : parsed.FrameNodes()) {
        frameNodeNames.push_back(node.name);
        frameNodeItemCounts.push_back(static_cast<int32_t>(node.keys.size()));
        frameNodeFrames.push_back(nullptr);
        frameNodeKeys.push_back(node.keys);
        frameNodeCurrentKey.push_back(0);
        frameNodeFlags.push_back(0);
    }
    for (const D3dNode& node : parsed.LightNodes()) {
        lightNodeNames.push_back(node.name);
        lightNodeItemCounts.push_back(static_cast<int32_t>(node.lights.size()));
        lightNodeFrames.push_back(nullptr);
        lightNodeLights.push_back(nullptr);
        lightNodeSettings.push_back(node.lights);
        lightNodeCurrentSetting.push_back(0);
    }
    meshNodeCount = static_cast<int32_t>(meshNodeNames.size());
    frameNodeCount = static_cast<int32_t>(frameNodeNames.size());
    lightNodeCount = static_cast<int32_t>(lightNodeNames.size());
    stringTables = parsed.StringTables();
    kind6Nodes = parsed.Kind6Nodes();

    // Frames parent first, whatever table the parent is in.
    for (int i = 0; i < meshNodeCount; ++i)
        NodeFrame(d3dMesh, i);
    for (int i = 0; i < frameNodeCount; ++i)
        NodeFrame(d3dFrame, i);
    for (int i = 0; i < lightNodeCount; ++i)
        NodeFrame(d3dLight, i);

    // The alternative meshes are all built now, but just the first is attached. That matches the 0
    // stored in meshNodeShownMesh, which tells ShowMesh what to remove.
    for (int i = 0; i < meshNodeCount; ++i) {
        for (const D3dMesh& mesh : parsed.MeshNodes()[i].meshes)
            meshNodeMeshes[i].push_back(BuildMesh(mesh));
        if (!meshNodeMeshes[i].empty())
            meshNodeFrames[i]->AddVisual(meshNodeMeshes[i][0]);
    }
    for (int i = 0; i < lightNodeCount; ++i) {
        // Setting 0 exists because the parser refuses a light node without items. An unknown type
        // leaves the light pointer null, yet the frame is still placed for the sake of nodes hung
        // from it.
        const D3dLightSetting& setting = lightNodeSettings[i][0];
        bool known = false;
        rm::LightType type = FileLightType(setting.type, known);
        if (known) {
            lightNodeLights[i] = rm::Light::Create(type, setting.colour.x, setting.colour.y, setting.colour.z);
            lightNodeFrames[i]->AddLight(lightNodeLights[i]);
        }
        PlaceByKey(lightNodeFrames[i], setting.position, setting.direction, setting.up);
    }
    // Key 0 gives its position as stored, without its orientation. SelectFrameKey also sets the
    // orientation and negates x and z, so selecting key 0 later can move the node.
    for (int i = 0; i < frameNodeCount; ++i)
        frameNodeFrames[i]->SetPosition(frameNodeFrames[i]->GetParent(), frameNodeKeys[i][0].position);

    // This is a second pointer to the first mesh node's frame, not a separate object. A model
    // without mesh nodes has none, and AttachObject then refuses it as a child.
    frame = meshNodeCount > 0 ? meshNodeFrames[0] : nullptr;
    if (!parsed.BoundsEmpty())
        SetBoxCorners(corners, parsed.BoundsLeast(), parsed.BoundsGreatest());
    file = nullptr;
    return true;
}

// A parent index counts within the table of the parent's kind, and d3dFrame6 nodes are stored in
// the frame table. A root node has index -1 and so no parent.
rm::Frame* D3DOBJECT::ParentFrame(const D3dNode& node)
{
    if (node.parentIndex < 0)
        return nullptr;
    int32_t kind = node.parentKind == d3dFrame6 ? d3dFrame : node.parentKind;
    return NodeFrame(kind, node.parentIndex);
}

// Creates a frame on first request and returns the stored one afterwards. Creation asks
// ParentFrame, which calls back here, so a chain is built from the top down. If mesh 0 hangs from
// frame 4, the mesh loop in Load already creates frame 4 and the frame loop finds it in place.
rm::Frame* D3DOBJECT::NodeFrame(int32_t kind, int index)
{
    std::vector<rm::Frame*>* frames = kind == d3dMesh ? &meshNodeFrames
        : kind == d3dLight                            ? &lightNodeFrames
                                                      : &frameNodeFrames;
    const std::vector<D3dNode>& nodes = kind == d3dMesh ? file->MeshNodes()
        : kind == d3dLight                              ? file->LightNodes()
                                                        : file->FrameNodes();
    if (index < 0 || index >= static_cast<int>(frames->size()))
        return nullptr;
    if ((*frames)[index])
        return (*frames)[index];
    rm::Frame* parent = ParentFrame(nodes[index]); // parents are registered before their children
    rm::Frame* created = rm::Frame::Create(parent);
    if (kind == d3dMesh)
        created->SetPosition(parent, meshNodePositions[index]);
    (*frames)[index] = created;
    return created;
}

// Makes one group for each material that has faces. Load stores the returned mesh, and Release
// gives it up.
rm::Mesh* D3DOBJECT::BuildMesh(const D3dMesh& source)
{
    rm::Mesh* mesh = rm::Mesh::Create();
    RMTEXTUREMANAGER* cache = Services().textureManager;
    // A slot stays null when the material names no texture, there is no manager or loading fails.
    // textureNames gets one entry per successful load, repeats included, so that Release gives
    // back as many as were taken.
    std::vector<rm::Texture*> textures(source.materials.size(), nullptr);
    for (size_t m = 0; m < source.materials.size(); ++m) {
        const std::string& name = source.materials[m].texture;
        if (name.empty() || !cache)
            continue;
        rm::Texture* texture = nullptr;
        if (cache->LoadTexture(name.c_str(), &texture)) {
            textures[m] = texture;
            textureNames.push_back(name);
        }
    }
    for (size_t m = 0; m < source.materials.size(); ++m) {
        // Corners share a vertex of the group when position, normal and texture coordinates agree.
        std::vector<rm::Vertex> vertices;
        std::vector<uint32_t> indices;
        // Two triangles that agree along a shared edge have 6 corners but yield 4 vertices and 6
        // indices. A seam with different texture coordinates keeps its vertices apart.
        std::map<std::tuple<float, float, float, float, float, float, float, float>, uint32_t> seen;
        for (const D3dFace& face : source.faces) {
            if (face.material != static_cast<int32_t>(m))
                continue;
            for (int k = 0; k < 3; ++k) {
                rm::Vertex v;
                // The parser has checked the corner against the vertex count and reads as many
                // normals as vertices, so one index serves both lists.
                v.position = source.vertices[face.corner[k]];
                v.normal = rm::Normalize(source.normals[face.corner[k]]);
                v.u = face.uv[k * 2];
                v.v = face.uv[k * 2 + 1];
                auto key = std::make_tuple(
                    v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z, v.u, v.v);
                // The next free index is offered and ignored if the key is already present. With 4
                // vertices stored, a repeat of the second one gives 1, not 4.
                auto [it, added] = seen.emplace(key, static_cast<uint32_t>(vertices.size()));
                if (added)
                    vertices.push_back(v);
                indices.push_back(it->second);
            }
        }
        // A material without faces gets no group, so group numbers can fall behind material
        // numbers. The calls below must use g for the mesh and m for the source.
        if (indices.empty())
            continue;
        int g = mesh->AddGroup(
            static_cast<int>(vertices.size()), static_cast<int>(indices.size() / 3), 3, indices.data());
        mesh->SetVertices(g, 0, static_cast<int>(vertices.size()), vertices.data());
        const D3dMaterial& material = source.materials[m];
        // The scaled value is truncated: a transparency of 0.25 gives alpha 0.75 * 255 = 191. A
        // textured material keeps its alpha but takes white in place of the file's colour.
        auto byte = [](float f) { return static_cast<uint32_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f); };
        uint32_t alpha = byte(1.0f - material.transparency) << 24;
        uint32_t color = material.texture.empty()
            ? alpha | byte(material.red) << 16 | byte(material.green) << 8 | byte(material.blue)
            : alpha | 0xFFFFFF;
        mesh->SetGroupColor(g, color);
        mesh->SetGroupTexture(g, textures[m]);
        mesh->SetGroupQuality(g, rm::kGouraudLit);
    }
    // The groups hold their own references; the cache's are given back by name on release.
    return mesh;
}

// Overwrites the mesh frames from the arrays, so a pose set directly on such a frame is lost at
// the next call. Change the arrays instead. Frame and light nodes are not touched.
void D3DOBJECT::Update()
{
    for (int i = 0; i < meshNodeCount; ++i) {
        rm::Frame* f = meshNodeFrames[i];
        rm::Frame* parent = f->GetParent();
        f->SetPosition(parent, meshNodePositions[i]);
        Vec3 dir, up;
        // The first node is posed half a turn round: a yaw of 30 is shown as 210, while the yaw
        // copied below stays 30.
        PoseDirections(i == 0 ? meshNodeYaw[i] + 180.0f : meshNodeYaw[i], meshNodePitch[i], meshNodeRoll[i], dir, up);
        f->SetOrientation(parent, dir, up);
    }
    if (meshNodeCount > 0) {
        previousPosition = position;
        position = meshNodePositions[0];
        yaw = meshNodeYaw[0];
        pitch = meshNodePitch[0];
    }
}

// Node -1 recolours all mesh nodes, and alternatives not on show are included so that the colour
// survives ShowMesh. Components are masked, not clamped: 256 becomes 0.
void D3DOBJECT::SetMeshColor(int node, int red, int green, int blue, int alpha)
{
    uint32_t color
        = static_cast<uint32_t>((alpha & 0xFF) << 24 | (red & 0xFF) << 16 | (green & 0xFF) << 8 | (blue & 0xFF));
    for (int i = 0; i < meshNodeCount; ++i) {
        if (node != -1 && node != i)
            continue;
        for (rm::Mesh* mesh : meshNodeMeshes[i]) {
            // The empty loop walks up the group numbers until SetGroupColor refuses one.
            for (int g = 0; mesh->SetGroupColor(g, color); ++g) { }
        }
    }
}

bool D3DOBJECT::ShowMesh(int node, int item)
{
    if (node < 0 || node >= meshNodeCount || item < 0 || item >= meshNodeItemCounts[node])
        return false;
    // The old index is needed to take the current mesh off, so it is replaced after the swap.
    meshNodeFrames[node]->DeleteVisual(meshNodeMeshes[node][meshNodeShownMesh[node]]);
    meshNodeFrames[node]->AddVisual(meshNodeMeshes[node][item]);
    meshNodeShownMesh[node] = item;
    return true;
}

bool D3DOBJECT::SelectFrameKey(int node, int item)
{
    if (node < 0 || node >= frameNodeCount || item < 0 || item >= frameNodeItemCounts[node])
        return false;
    frameNodeCurrentKey[node] = item;
    const D3dFrameKey& key = frameNodeKeys[node][item];
    // A stored position of (2, 1, 5) is placed at (-2, 1, -5), while direction and up go in as
    // stored.
    PlaceByKey(frameNodeFrames[node], { -key.position.x, key.position.y, -key.position.z }, key.direction, key.up);
    return true;
}

// The setting's type is ignored, as the light keeps the type Load gave it from setting 0. A node
// without a light is just moved.
bool D3DOBJECT::SelectLightSetting(int node, int item)
{
    if (node < 0 || node >= lightNodeCount || item < 0 || item >= lightNodeItemCounts[node])
        return false;
    lightNodeCurrentSetting[node] = item;
    const D3dLightSetting& s = lightNodeSettings[node][item];
    PlaceByKey(lightNodeFrames[node], s.position, s.direction, s.up);
    if (lightNodeLights[node])
        lightNodeLights[node]->SetColor(s.colour.x, s.colour.y, s.colour.z);
    return true;
}

// The first match in row order wins. The text belongs to stringTables, so the pointer ends with
// the next Load or the object.
const char* D3DOBJECT::FindString(int table, int32_t key) const
{
    if (table < 0 || table >= static_cast<int>(stringTables.size()))
        return nullptr;
    for (const auto& row : stringTables[table].rows) {
        for (const D3dStringEntry& entry : row) {
            if (entry.key == key)
                return entry.text.c_str();
        }
    }
    return nullptr;
}

// Takes at most one string per table: three tables with the key in two of them give 2. The records
// point into stringTables too.
int D3DOBJECT::CollectStrings(int32_t key, std::vector<StringRecord>& out) const
{
    out.clear();
    for (size_t t = 0; t < stringTables.size(); ++t) {
        if (const char* text = FindString(static_cast<int>(t), key))
            out.push_back({ text, stringTables[t].frameNodeIndex, 0 });
    }
    return static_cast<int>(out.size());
}

bool D3DOBJECT::AttachObject(int node, SCENEOBJECT* object)
{
    if (node < 0 || node >= meshNodeCount || !object || !object->frame)
        return false;
    return meshNodeFrames[node]->AddChild(object->frame);
}

bool D3DOBJECT::DetachObject(int node, SCENEOBJECT* object)
{
    if (node < 0 || node >= meshNodeCount || !object || !object->frame)
        return false;
    return meshNodeFrames[node]->DeleteChild(object->frame);
}

namespace {
// A null name fails the loop condition at once and gives -1. Case is ignored, and the lowest index
// wins among equal names.
int FindName(const std::vector<std::string>& names, const char* name)
{
    for (size_t i = 0; name && i < names.size(); ++i) {
        if (strcasecmp(names[i].c_str(), name) == 0)
            return static_cast<int>(i);
    }
    return -1;
}
} // namespace

int D3DOBJECT::FindMeshNode(const char* nodeName) const
{
    return FindName(meshNodeNames, nodeName);
}
int D3DOBJECT::FindFrameNode(const char* nodeName) const
{
    return FindName(frameNodeNames, nodeName);
}
int D3DOBJECT::FindLightNode(const char* nodeName) const
{
    return FindName(lightNodeNames, nodeName);
}

int D3DOBJECT::FindMeshNodeWithStrings(const char* nodeName) const
{
    for (size_t i = 0; nodeName && i < meshNodeNames.size(); ++i) {
        // A name match without a table does not end the search, so a later node of the same name
        // can be returned.
        if (strcasecmp(meshNodeNames[i].c_str(), nodeName) != 0)
            continue;
        for (const D3dStringTable& table : stringTables) {
            if (table.frameNodeIndex == static_cast<int>(i))
                return static_cast<int>(i);
        }
    }
    return -1;
}

void D3DOBJECT::Release()
{
    for (rm::Frame*& f : meshNodeFrames) {
        if (f && f->GetParent())
            f->GetParent()->DeleteChild(f);
    }
    for (auto& meshes : meshNodeMeshes) {
        for (rm::Mesh* m : meshes)
            m->Release();
    }
    // Lights are taken off their frames while the frames are still held; those are released in the
    // next loop.
    for (int i = 0; i < lightNodeCount; ++i) {
        if (lightNodeLights[i]) {
            lightNodeFrames[i]->DeleteLight(lightNodeLights[i]);
            lightNodeLights[i]->Release();
        }
    }
    for (auto* list : { &meshNodeFrames, &frameNodeFrames, &lightNodeFrames }) {
        for (rm::Frame* f : *list) {
            if (f && f->GetParent())
                f->GetParent()->DeleteChild(f);
        }
        // Releasing is a second pass so that no frame of this list is given up while others in it
        // are still being detached.
        for (rm::Frame* f : *list) {
            if (f)
                f->Release();
        }
        list->clear();
    }
    RMTEXTUREMANAGER* cache = Services().textureManager;
    for (const std::string& name : textureNames) {
        if (cache)
            cache->DestroyTextureName(name.c_str());
    }
    textureNames.clear();
    meshNodeMeshes.clear();
    meshNodeItemCounts.clear();
    meshNodeNames.clear();
    meshNodePositions.clear();
    meshNodeYaw.clear();
    meshNodePitch.clear();
    meshNodeRoll.clear();
    meshNodeShownMesh.clear();
    frameNodeItemCounts.clear();
    frameNodeNames.clear();
    frameNodeKeys.clear();
    frameNodeCurrentKey.clear();
    frameNodeFlags.clear();
    lightNodeItemCounts.clear();
    lightNodeNames.clear();
    lightNodeLights.clear();
    lightNodeSettings.clear();
    lightNodeCurrentSetting.clear();
    stringTables.clear();
    kind6Nodes.clear();
    meshNodeCount = frameNodeCount = lightNodeCount = 0;
    frame = nullptr;
}
