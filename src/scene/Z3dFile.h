#pragma once
// Headless reader of .z3d model files: the tree of named parts with their
// positions, materials, vertices and faces, and the model's bounding box.
// Every count, index and length is checked; a file that does not hold
// exactly a sequence of whole nodes is refused with one diagnostic line.
// The 3D layer builds its meshes from what this reader gives.

#include "platform/Types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// On-disk records, little-endian.
#pragma pack(push, 1)
struct Z3dNodeHeader {
    uint8_t reserved;
    uint8_t childCount;
    uint16_t materialCount;
    uint16_t vertexCount;
    uint16_t faceCount;
    char name[32];
    int32_t x; // millimetres, relative to the parent node's frame
    int32_t y;
    int32_t z;
};
static_assert(sizeof(Z3dNodeHeader) == 52);

struct Z3dMaterialRecord {
    char texture[20];
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t unused;
};
static_assert(sizeof(Z3dMaterialRecord) == 24);

struct Z3dVertexRecord {
    int32_t x; // millimetres in the node's frame
    int32_t y;
    int32_t z;
};
static_assert(sizeof(Z3dVertexRecord) == 12);

struct Z3dFaceRecord {
    uint16_t a;
    uint16_t b;
    uint16_t c;
    uint16_t material;
    int16_t uv[6]; // ua, va, ub, vb, uc, vc in units of 1/4095
};
static_assert(sizeof(Z3dFaceRecord) == 20);
#pragma pack(pop)

struct Z3dMaterial {
    std::string texture; // file name as stored, empty for a plain colour
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

struct Z3dFace {
    uint16_t corner[3] = {}; // vertex indexes a, b, c
    uint16_t material = 0;
    int16_t uv[6] = {};
};

// One entry of a part's split vertex table: texture coordinates belong to
// face corners in the file but to vertices in the mesh.
struct Z3dTableVertex {
    float x, y, z, u, v;
};

struct Z3dPart {
    std::string nodeName; // as stored
    std::string name; // without a "Dummy_" prefix
    bool isDummy = false; // has a frame, shows no mesh
    int parent = -1; // part index, -1 for a root part
    int childCount = 0;
    Vec3 position; // metres, relative to the parent part's frame
    std::vector<Z3dMaterial> materials;
    std::vector<Vec3> vertices; // metres in the part's frame, damage-plate corners already swapped
    std::vector<Z3dFace> faces;
};

struct Z3dBox {
    Vec3 least;
    Vec3 greatest;
    bool empty = true;
};

class Z3dFile {
public:
    // Reads a loose file by game path ("Meshes\Bismarck.z3d").
    bool Load(std::string_view gamePath);
    // Reads a whole file already in memory; sourceName only labels diagnostics.
    bool Parse(const uint8_t* data, size_t size, std::string_view sourceName);

    int PartCount() const { return static_cast<int>(parts.size()); }
    const Z3dPart& Part(int index) const { return parts[static_cast<size_t>(index)]; }
    const std::vector<Z3dPart>& Parts() const { return parts; }
    // Index of the first part with exactly this name (case matters), -1 if none.
    int FindPart(std::string_view name) const;
    // Position of a part relative to the root of its tree, with every part unturned.
    Vec3 OffsetFromRoot(int index) const;
    // Box over every part's vertices in the part's own frame (part positions
    // are not added), as the model box is defined.
    const Z3dBox& Bounds() const { return bounds; }
    // The last failure, also written to the log.
    const std::string& Error() const { return error; }

    // Four-vertex damage plates whose name ends in a side letter have corners
    // 1 and 3 exchanged after reading; writers apply the same rule.
    static bool SwapsPlateCorners(std::string_view partName, size_t vertexCount);
    // The split vertex table of a part and, per face corner, its entry.
    // False when the part would need more than four entries per file vertex.
    static bool BuildVertexTable(
        const Z3dPart& part, std::vector<Z3dTableVertex>& table, std::vector<uint32_t>& cornerEntries);

    // The bitmap a material of a part loads: the name in upper case with its
    // extension replaced by ".BMP", or by "_<variant>.BMP" on the part "Hull"
    // and on parts whose names begin with "Gun" when a variant (not -1) is given.
    static std::string TextureFileName(std::string_view materialTexture, std::string_view partName, int variant);
    // A stored texture coordinate as the mesh takes it: 0..1, kept 0.005 inside the edges.
    static float MeshTexCoord(int16_t stored);

    static constexpr int maxParts = 4096;

private:
    bool Fail(std::string text);

    std::vector<Z3dPart> parts;
    Z3dBox bounds;
    std::string error;
    std::string source;
};
