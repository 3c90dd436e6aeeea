#pragma once
// Meshes: groups of triangles, each group with its own vertices, colour,
// texture and shading. The final colour of a vertex is the group colour times
// the vertex colour (times the texture, when there is one); lit groups are
// then lit by the lights of the frame tree being rendered.

#include "platform/rm/Object.h"
#include "platform/rm/RmMath.h"

#include <cstdint>
#include <vector>

namespace rm {

class Texture;

struct Vertex {
    Vec3 position;
    Vec3 normal;
    float u = 0.0f, v = 0.0f;
    uint32_t color = 0xFFFFFFFF; // ARGB
};

enum class Shade { Flat, Gouraud };

struct Quality {
    Shade shade = Shade::Gouraud;
    bool lit = true;
    bool operator==(const Quality&) const = default;
};
constexpr Quality kGouraudLit { Shade::Gouraud, true };
constexpr Quality kFlatLit { Shade::Flat, true };
constexpr Quality kGouraudUnlit { Shade::Gouraud, false };
constexpr Quality kFlatUnlit { Shade::Flat, false };

// ARGB from 0..1 floats, each cut to a byte.
uint32_t ColorRgba(float r, float g, float b, float a = 1.0f);

class Mesh : public Visual {
public:
    struct Group {
        std::vector<Vertex> vertices;
        std::vector<uint32_t> indices; // three per triangle
        uint32_t color = 0xFFFFFFFF;
        Texture* texture = nullptr;
        Quality quality;
        bool perspective = true;
        uint32_t version = 1;
        // GPU copy, managed by the GL back end.
        mutable uint32_t gpuVertexBuffer = 0;
        mutable uint32_t gpuIndexBuffer = 0;
        mutable uint32_t gpuCount = 0;
        mutable uint32_t gpuGeneration = 0;
        mutable uint32_t gpuVersion = 0;
        // Triangle list of the group for batching (flat groups with face normals), made on demand.
        mutable std::vector<Vertex> triangles;
        mutable uint32_t trianglesVersion = 0;
        // Whether any vertex colour has alpha, as of alphaVersion.
        mutable bool vertexAlpha = false;
        mutable uint32_t alphaVersion = 0;
        const std::vector<Vertex>& Triangles() const;
    };

    static Mesh* Create();

    // Adds a group of vertexCount vertices and faceCount faces of verticesPerFace corners
    // (indices holds faceCount x verticesPerFace entries; faces with more than three corners
    // are split into fans). Returns the group index, -1 when an index is out of range.
    int AddGroup(int vertexCount, int faceCount, int verticesPerFace, const uint32_t* indices);
    int GroupCount() const { return static_cast<int>(groups.size()); }
    bool SetVertices(int group, int first, int count, const Vertex* vertices);
    bool GetVertices(int group, int first, int count, Vertex* vertices) const;
    int GroupVertexCount(int group) const;
    // Colour as 0xAARRGGBB; false for a group that does not exist.
    bool SetGroupColor(int group, uint32_t argb);
    bool SetGroupTexture(int group, Texture* texture);
    bool SetGroupQuality(int group, Quality quality);
    bool SetGroupPerspective(int group, bool on);
    uint32_t GroupColor(int group) const;
    Texture* GroupTexture(int group) const;
    Quality GroupQuality(int group) const;

    // Scales every vertex position.
    void Scale(float sx, float sy, float sz);
    // Least and greatest corner of all vertex positions; false for an empty mesh.
    bool GetBox(Vec3& least, Vec3& greatest) const;

    const std::vector<Group>& Groups() const { return groups; }

    // What a shadow needs of the mesh, made on demand: each position once and the triangles of
    // all groups that have area. Closed: they bound a solid, once the flat loops of open edges in
    // caps (points in the order of the triangles' edges) are closed.
    struct Outline {
        std::vector<Vec3> points;
        std::vector<uint32_t> indices;
        std::vector<std::vector<uint32_t>> caps;
        bool closed = false;
    };
    const Outline& ShadowOutline() const;

private:
    void Changed() { ++changes; }
    uint32_t changes = 1;
    mutable uint32_t boxChanges = 0;
    mutable uint32_t outlineChanges = 0;
    mutable Outline outline;
    mutable bool boxAny = false;
    mutable Vec3 boxLeast, boxGreatest;
    Mesh()
        : Visual(Kind::Mesh)
    {
    }
    ~Mesh() override;
    std::vector<Group> groups;
    friend class MeshBuilder;
};

class Light;

// A mesh's shadow thrown by a light onto a plane, drawn as a dark flattened copy.
class Shadow : public Visual {
public:
    static Shadow* Create(Mesh* mesh, Light* light, const Vec3& planePoint, const Vec3& planeNormal);
    Mesh* GetMesh() const { return mesh; }
    Light* GetLight() const { return light; }
    Vec3 PlanePoint() const { return point; }
    Vec3 PlaneNormal() const { return normal; }

private:
    Shadow()
        : Visual(Kind::Shadow)
    {
    }
    ~Shadow() override;
    Mesh* mesh = nullptr;
    Light* light = nullptr;
    Vec3 point, normal;
};

} // namespace rm
