#pragma once
// A model read from a .d3d file: a tree of mesh nodes (each with one or more
// alternative meshes), frame nodes with transform keys, light nodes with light
// settings, and keyed string tables. The searchlight is its one user.

#include "platform/rm/Light.h"
#include "platform/rm/Mesh.h"
#include "scene/D3dFile.h"
#include "scene/SCENEOBJECT.h"

#include <string>
#include <vector>

class D3DOBJECT : public SCENEOBJECT {
public:
    // One string found by CollectStrings.
    struct StringRecord {
        const char* text;
        int frameNodeIndex;
        int unused;
    };

    D3DOBJECT();
    explicit D3DOBJECT(const char* path);
    ~D3DOBJECT() override;

    // False after the error box when the file cannot be opened or is refused.
    bool Load(const char* path);
    void Update();

    void SetMeshColor(int node, int red, int green, int blue, int alpha);
    bool ShowMesh(int node, int item);
    bool SelectFrameKey(int node, int item);
    bool SelectLightSetting(int node, int item);
    const char* FindString(int table, int32_t key) const;
    int CollectStrings(int32_t key, std::vector<StringRecord>& out) const;
    bool AttachObject(int node, SCENEOBJECT* object);
    bool DetachObject(int node, SCENEOBJECT* object);
    int FindMeshNode(const char* nodeName) const;
    int FindFrameNode(const char* nodeName) const;
    int FindLightNode(const char* nodeName) const;
    int FindMeshNodeWithStrings(const char* nodeName) const;

    std::vector<std::string> textureNames;
    int32_t meshNodeCount = 0;
    std::vector<int32_t> meshNodeItemCounts;
    std::vector<std::string> meshNodeNames;
    std::vector<Vec3> meshNodePositions;
    std::vector<float> meshNodeYaw, meshNodePitch, meshNodeRoll;
    std::vector<rm::Frame*> meshNodeFrames;
    std::vector<std::vector<rm::Mesh*>> meshNodeMeshes;
    std::vector<int32_t> meshNodeShownMesh;
    int32_t frameNodeCount = 0;
    std::vector<int32_t> frameNodeItemCounts;
    std::vector<std::string> frameNodeNames;
    std::vector<rm::Frame*> frameNodeFrames;
    std::vector<std::vector<D3dFrameKey>> frameNodeKeys;
    std::vector<int32_t> frameNodeCurrentKey;
    std::vector<int32_t> frameNodeFlags;
    int32_t lightNodeCount = 0;
    std::vector<int32_t> lightNodeItemCounts;
    std::vector<std::string> lightNodeNames;
    std::vector<rm::Frame*> lightNodeFrames;
    std::vector<rm::Light*> lightNodeLights;
    std::vector<std::vector<D3dLightSetting>> lightNodeSettings;
    std::vector<int32_t> lightNodeCurrentSetting;
    std::vector<D3dStringTable> stringTables;
    std::vector<int32_t> kind6Nodes;

private:
    void Release();
    rm::Frame* NodeFrame(int32_t kind, int index);
    rm::Frame* ParentFrame(const D3dNode& node);
    rm::Mesh* BuildMesh(const D3dMesh& mesh);
    const D3dFile* file = nullptr; // only while loading
};
