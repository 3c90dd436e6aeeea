#pragma once
// Mesh building blocks of the model maker and the writers of the two model
// formats. Model frame: x to port, y up, bow toward -z (the loader turns
// every root part by half a turn, so -z becomes the heading).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct V3 {
    double x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b)
{
    return { a.x + b.x, a.y + b.y, a.z + b.z };
}
inline V3 operator-(V3 a, V3 b)
{
    return { a.x - b.x, a.y - b.y, a.z - b.z };
}
inline V3 operator*(V3 a, double s)
{
    return { a.x * s, a.y * s, a.z * s };
}
V3 Cross(V3 a, V3 b);
double Dot(V3 a, V3 b);

struct Colour {
    uint8_t r = 0, g = 0, b = 0;
};

struct MeshMaterial {
    std::string texture;
    Colour colour;
};

struct MeshFace {
    int a, b, c, material;
};

// One part's mesh. Every vertex carries one texture coordinate, so the
// loader never has to split vertices.
class Mesh {
public:
    int Material(Colour colour, const std::string& texture = "");
    int Vertex(V3 p, double u = 0, double v = 0);
    // A triangle turned so that its front (clockwise seen from outside in the
    // left-handed frame) faces along `outward`; slivers are dropped.
    void Tri(int a, int b, int c, int material, V3 outward);
    void Quad(int a, int b, int c, int d, int material, V3 outward);
    // Both faces of a thin sheet.
    void Sheet(int a, int b, int c, int d, int material);

    // Axis-aligned box from its centre and full sizes; the top face may be
    // narrowed (topScaleX, topScaleZ) and shifted along z (topShiftZ).
    void Box(V3 centre, V3 size, int material, double topScaleX = 1, double topScaleZ = 1, double topShiftZ = 0);
    // Prism between two points with an elliptic section (radii rx across,
    // ry in the other direction), `sides` faces, closed at both ends.
    void Prism(V3 from, V3 to, double rx, double ry, int sides, int material);
    // Like Prism, narrowing from (rx0, ry0) at `from` to (rx1, ry1) at `to`; a
    // radius of 0 closes that end in a point. `ends`: also close the two ends.
    void Frustum(
        V3 from, V3 to, double rx0, double ry0, double rx1, double ry1, int sides, int material, bool ends = true);
    // A solid between two horizontal convex outlines with the same number of
    // corners, given as (x, z) around the outline: the lower at height y0, the
    // upper at y1, both offset by `at`. The top is closed; the bottom only when asked.
    void Loft(const std::vector<std::array<double, 2>>& lower, double y0,
        const std::vector<std::array<double, 2>>& upper, double y1, V3 at, int material, bool bottom = false);
    // Quad centred on the origin facing along one axis (+x, -x, +y, -y, +z, -z
    // given as 'x','X','y','Y','z','Z' for positive and negative), textured 0..1.
    void Plate(char facing, double halfSize, int material);

    bool Empty() const { return faces.empty(); }
    size_t VertexCount() const { return vertices.size(); }

    std::vector<MeshMaterial> materials;
    std::vector<V3> vertices;
    std::vector<std::array<double, 2>> uvs;
    std::vector<MeshFace> faces;
};

struct ModelNode {
    std::string name;
    V3 position; // relative to the parent node
    Mesh mesh;
    std::vector<std::unique_ptr<ModelNode>> children;

    ModelNode* Add(const std::string& childName, V3 childPosition);
    int CountNodes() const;
};

// Serialises a tree of nodes as .z3d; false with a message when a limit of
// the format is exceeded.
bool WriteZ3d(const std::vector<const ModelNode*>& roots, std::vector<uint8_t>& out, std::string& error);

// One mesh node of a .d3d file (the only kind the models here need).
struct D3dMeshNode {
    std::string name;
    Mesh mesh;
    double transparency = 0;
    std::vector<std::unique_ptr<D3dMeshNode>> children;
};
bool WriteD3d(const std::vector<const D3dMeshNode*>& roots, std::vector<uint8_t>& out, std::string& error);
