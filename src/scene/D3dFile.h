#pragma once
// Headless reader of .d3d object files: mesh, frame and light nodes with
// their items, string tables, and the box of the first mesh of every mesh
// node. Every count, index and length is checked; a bad file is refused
// with one diagnostic line.

#include "platform/Types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// On-disk records, little-endian.
#pragma pack(push, 1)
struct D3dMeshHeader {
    uint8_t unused0[8];
    int32_t materialCount;
    int32_t vertexCount; // also the number of normals
    int32_t faceCount;
    uint8_t unused1[32];
    float x; // node frame relative to its parent
    float y;
    float z;
};
static_assert(sizeof(D3dMeshHeader) == 64);

struct D3dMaterialRecord {
    char texture[40];
    float red;
    float green;
    float blue;
    uint8_t unused[24];
    float transparency; // 0 opaque, 1 clear
};
static_assert(sizeof(D3dMaterialRecord) == 80);

struct D3dFaceRecord {
    int32_t a; // vertex and normal index
    int32_t b;
    int32_t c;
    int32_t material;
    float uv[6];
};
static_assert(sizeof(D3dFaceRecord) == 40);

struct D3dVector {
    float x, y, z;
};
static_assert(sizeof(D3dVector) == 12);

struct D3dLightRecord {
    int32_t type; // 1 point, 2 directional, 3 spot
    D3dVector unused;
    D3dVector up;
    D3dVector direction;
    D3dVector position;
    D3dVector colour;
};
static_assert(sizeof(D3dLightRecord) == 64);

struct D3dFrameRecord {
    D3dVector unused;
    D3dVector up;
    D3dVector direction;
    D3dVector position;
};
static_assert(sizeof(D3dFrameRecord) == 48);

struct D3dBoxRecord {
    int32_t value;
    D3dVector least;
    D3dVector greatest;
};
static_assert(sizeof(D3dBoxRecord) == 28);
#pragma pack(pop)

enum D3dKind : int32_t {
    d3dEnd = 0,
    d3dMesh = 1,
    d3dLight = 2,
    d3dBox = 3,
    d3dFrame = 4,
    d3dStringTable = 5,
    d3dFrame6 = 6,
    d3dText = 7,
};

struct D3dMaterial {
    std::string texture;
    float red = 0, green = 0, blue = 0, transparency = 0;
};

struct D3dFace {
    int32_t corner[3] = {};
    int32_t material = 0;
    float uv[6] = {};
};

struct D3dMesh {
    Vec3 position; // node frame relative to its parent (from the item's header)
    std::vector<D3dMaterial> materials;
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;
    std::vector<D3dFace> faces;
};

struct D3dLightSetting {
    int32_t type = 0;
    Vec3 up, direction, position, colour;
};

struct D3dFrameKey {
    Vec3 up, direction, position;
};

// One registered node of the mesh, frame or light table.
struct D3dNode {
    std::string name;
    int32_t kind = 0;
    int32_t parentKind = 0; // 0 for a root node
    int parentIndex = -1; // index in the parent's table, -1 for a root node
    std::vector<D3dMesh> meshes; // mesh node items
    std::vector<D3dLightSetting> lights; // light node items
    std::vector<D3dFrameKey> keys; // frame node items
};

struct D3dStringEntry {
    int32_t key = 0;
    std::string text;
};

struct D3dStringTable {
    int frameNodeIndex = 0; // frame-node count when the table was read
    std::vector<std::vector<D3dStringEntry>> rows;
};

class D3dFile {
public:
    bool Load(std::string_view gamePath);
    bool Parse(const uint8_t* data, size_t size, std::string_view sourceName);

    const std::vector<D3dNode>& MeshNodes() const { return meshNodes; }
    const std::vector<D3dNode>& FrameNodes() const { return frameNodes; }
    const std::vector<D3dNode>& LightNodes() const { return lightNodes; }
    const std::vector<D3dStringTable>& StringTables() const { return stringTables; }
    // Frame-node indexes of the nodes of kind 6.
    const std::vector<int>& Kind6Nodes() const { return kind6Nodes; }

    // First node of the table with the name, compared without regard to case; -1 if none.
    int FindMeshNode(std::string_view name) const;
    int FindFrameNode(std::string_view name) const;
    int FindLightNode(std::string_view name) const;
    // Text of the first entry with the key in the table, row by row; null if none.
    const std::string* FindString(int table, int32_t key) const;

    // Box over the first mesh of every mesh node, each in its own frame.
    Vec3 BoundsLeast() const { return least; }
    Vec3 BoundsGreatest() const { return greatest; }
    bool BoundsEmpty() const { return boundsEmpty; }
    const std::string& Error() const { return error; }

    static constexpr int maxTableNodes = 100;
    static constexpr int maxStringTables = 100;
    static constexpr int maxDepth = 64;

private:
    struct Reader;
    bool ReadNode(Reader& reader, int parentIndex, int32_t parentKind, int depth);
    bool Fail(std::string text);
    void Clear();

    std::vector<D3dNode> meshNodes;
    std::vector<D3dNode> frameNodes;
    std::vector<D3dNode> lightNodes;
    std::vector<D3dStringTable> stringTables;
    std::vector<int> kind6Nodes;
    Vec3 least, greatest;
    bool boundsEmpty = true;
    std::string error;
    std::string source;
};
