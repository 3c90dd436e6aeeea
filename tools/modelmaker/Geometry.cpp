/*
 * Builds triangle meshes from simple solids and turns finished trees of parts into the bytes of
 * the two model formats. The shapes add corners through Vertex and faces through Tri, the one
 * place where a face is stored, so winding and the dropping of slivers are settled there. Faces
 * hold plain indices into the vertices and materials of their own mesh, and nothing is removed
 * again, so an index stays good while more is added. The writers walk the node tree depth first
 * and put the counts ahead of the records they count.
 */
#include "Geometry.h"

#include "scene/D3dFile.h"
#include "scene/Z3dFile.h"

#include <cmath>
#include <cstring>
#include <functional>

// The order of the arguments sets the sign: x cross y gives (0, 0, 1), y cross x gives (0, 0, -1).
// Tri relies on this to tell which way a triangle faces.
V3 Cross(V3 a, V3 b)
{
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}
double Dot(V3 a, V3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

namespace {

constexpr double pi = 3.14159265358979323846;

double Length(V3 a)
{
    return std::sqrt(Dot(a, a));
}

// Appends the raw memory of the value, in the byte order and with the padding of the machine that
// runs this. T must therefore be a plain record laid out just as the file wants it. An array such
// as char[32] goes out whole, zeros included.
template <typename T> void Put(std::vector<uint8_t>& out, const T& value)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

// Rounds to the nearest millimetre instead of cutting off, so 0.0126 m becomes 13 and not 12.
int32_t Millimetres(double metres)
{
    return static_cast<int32_t>(std::lround(metres * 1000.0));
}

// Scales so that 1.0 becomes 4095 and 0.5 becomes 2048. The 16-bit result holds inputs from about
// -8 to 8; beyond that the cast would wrap.
int16_t TexCoord(double unit)
{
    return static_cast<int16_t>(std::lround(unit * 4095.0));
}

} // namespace

// Looks for an equal texture and colour first and hands back its index, so asking twice for the
// same paint gives one material. Callers may thus get the same number for two roles that happen to
// share a colour.
int Mesh::Material(Colour colour, const std::string& texture)
{
    for (size_t i = 0; i < materials.size(); ++i) {
        const MeshMaterial& m = materials[i];
        if (m.texture == texture && m.colour.r == colour.r && m.colour.g == colour.g && m.colour.b == colour.b) {
            return static_cast<int>(i);
        }
    }
    materials.push_back({ texture, colour });
    return static_cast<int>(materials.size() - 1);
}

// Grows vertices and uvs together, which keeps the two lists the same length and lets one index
// serve both. Equal points are not merged, so a caller can place two at one spot to give them
// different texture coordinates.
int Mesh::Vertex(V3 p, double u, double v)
{
    vertices.push_back(p);
    uvs.push_back({ u, v });
    return static_cast<int>(vertices.size() - 1);
}

void Mesh::Tri(int a, int b, int c, int material, V3 outward)
{
    const V3 pa = vertices[static_cast<size_t>(a)];
    const V3 n = Cross(vertices[static_cast<size_t>(b)] - pa, vertices[static_cast<size_t>(c)] - pa);
    // The length of n is twice the triangle's area, so anything below half a millionth of a square
    // metre is dropped. Shapes that narrow to a point count on this, as some of their triangles
    // have two corners in one place. The unused vertices stay in the mesh.
    if (Length(n) < 1e-6) {
        return;
    }
    // With a = (0,0,0), b = (1,0,0), c = (0,0,1) the normal is (0,-1,0). For an outward of (0,1,0)
    // the dot product is -1, so b and c change places and the face turns up. Only the sign
    // matters, so outward need not have unit length or be exact.
    if (Dot(n, outward) < 0) {
        std::swap(b, c);
    }
    faces.push_back({ a, b, c, material });
}

// Splits along the diagonal from a to c, so the corners must run round the outline, in either
// direction; a crossed order would give overlapping triangles. Each half is turned and checked for
// size on its own.
void Mesh::Quad(int a, int b, int c, int d, int material, V3 outward)
{
    Tri(a, b, c, material, outward);
    Tri(a, c, d, material, outward);
}

void Mesh::Sheet(int a, int b, int c, int d, int material)
{
    // The normal of a, b and c serves as one side and its negative as the other. The three must
    // not lie in one line, for a zero normal would name no side. Both copies use the same four
    // vertices, so a sheet costs four faces but no further corners.
    const V3 pa = vertices[static_cast<size_t>(a)];
    const V3 n = Cross(vertices[static_cast<size_t>(b)] - pa, vertices[static_cast<size_t>(c)] - pa);
    Quad(a, b, c, d, material, n);
    Quad(a, b, c, d, material, n * -1.0);
}

void Mesh::Box(V3 centre, V3 size, int material, double topScaleX, double topScaleZ, double topShiftZ)
{
    const double hx = size.x / 2, hy = size.y / 2, hz = size.z / 2;
    int v[8];
    // The bits of i pick the corner: 1 is the +x side, 2 the +z side, 4 the top. Corner 5 is thus
    // +x, -z, top. Going round the box, u runs 0, 0.5, 1, 0.5.
    for (int i = 0; i < 8; ++i) {
        const bool top = i >= 4;
        const double sx = (i & 1) ? 1 : -1;
        const double sz = (i & 2) ? 1 : -1;
        const double x = sx * hx * (top ? topScaleX : 1);
        const double z = sz * hz * (top ? topScaleZ : 1) + (top ? topShiftZ : 0);
        // Texture coordinates wrap the sides once, so a painted box shows its pattern.
        v[i] = Vertex(centre + V3 { x, top ? hy : -hy, z }, (sx + 1) / 4 + (sz + 1) / 4, top ? 0 : 1);
    }
    // Corner 3 comes before corner 2 in these lists because the bit numbering zigzags across a
    // face, while Quad wants its corners in order round the edge.
    Quad(v[0], v[1], v[3], v[2], material, { 0, -1, 0 });
    Quad(v[4], v[5], v[7], v[6], material, { 0, 1, 0 });
    Quad(v[0], v[1], v[5], v[4], material, { 0, 0, -1 });
    Quad(v[2], v[3], v[7], v[6], material, { 0, 0, 1 });
    Quad(v[0], v[2], v[6], v[4], material, { -1, 0, 0 });
    Quad(v[1], v[3], v[7], v[5], material, { 1, 0, 0 });
}

void Mesh::Prism(V3 from, V3 to, double rx, double ry, int sides, int material)
{
    const V3 axis = to - from;
    const double length = Length(axis);
    // Points that coincide give no direction to divide by, and fewer than three sides enclose
    // nothing, so the mesh is left untouched.
    if (length < 1e-6 || sides < 3) {
        return;
    }
    const V3 dir = axis * (1.0 / length);
    // Two directions across the axis; `across` stays horizontal where it can.
    V3 across = Cross({ 0, 1, 0 }, dir);
    // A vertical axis makes the cross product vanish. Falling back to x puts rx along x and ry
    // along z, which is what upright shapes with two different radii depend on.
    if (Length(across) < 1e-6) {
        across = { 1, 0, 0 };
    }
    across = across * (1.0 / Length(across));
    const V3 other = Cross(dir, across);
    std::vector<int> ringA, ringB;
    for (int i = 0; i < sides; ++i) {
        // The half step turns flat faces, not corners, toward the two directions. With four sides
        // the corners stand at 45, 135, 225 and 315 degrees, so the flats lie at about 0.71 of the
        // radius.
        const double a = 2 * pi * (i + 0.5) / sides;
        const V3 offset = across * (std::cos(a) * rx) + other * (std::sin(a) * ry);
        ringA.push_back(Vertex(from + offset));
        ringB.push_back(Vertex(to + offset));
    }
    const V3 mid = from + axis * 0.5;
    for (int i = 0; i < sides; ++i) {
        const int j = (i + 1) % sides;
        // The mean of two opposite corners is the middle of the panel. Seen from the middle of the
        // axis it lies outward, which gives Quad its facing without working out a normal.
        const V3 centre = (vertices[static_cast<size_t>(ringA[i])] + vertices[static_cast<size_t>(ringB[j])]) * 0.5;
        Quad(ringA[i], ringA[j], ringB[j], ringB[i], material, centre - mid);
    }
    // Closes both ends with a fan from corner 0, which is enough because the section is convex. In
    // all a prism has 4 * sides - 4 faces, so 8 for three sides and 36 for ten.
    for (int i = 1; i + 1 < sides; ++i) {
        Tri(ringA[0], ringA[i], ringA[i + 1], material, dir * -1.0);
        Tri(ringB[0], ringB[i], ringB[i + 1], material, dir);
    }
}

void Mesh::Frustum(V3 from, V3 to, double rx0, double ry0, double rx1, double ry1, int sides, int material, bool ends)
{
    const V3 axis = to - from;
    const double length = Length(axis);
    if (length < 1e-6 || sides < 3) {
        return;
    }
    const V3 dir = axis * (1.0 / length);
    V3 across = Cross({ 0, 1, 0 }, dir);
    if (Length(across) < 1e-6) {
        across = { 1, 0, 0 };
    }
    across = across * (1.0 / Length(across));
    const V3 other = Cross(dir, across);
    std::vector<int> ringA, ringB;
    for (int i = 0; i < sides; ++i) {
        const double a = 2 * pi * (i + 0.5) / sides;
        const double u = static_cast<double>(i) / sides;
        ringA.push_back(Vertex(from + across * (std::cos(a) * rx0) + other * (std::sin(a) * ry0), u, 1));
        ringB.push_back(Vertex(to + across * (std::cos(a) * rx1) + other * (std::sin(a) * ry1), u, 0));
    }
    const V3 mid = from + axis * 0.5;
    // Where a radius is 0 that ring's vertices all share one point. One half of each side panel
    // then has no area and Tri drops it, and the same happens to that end's fan, which leaves a
    // clean tip.
    for (int i = 0; i < sides; ++i) {
        const int j = (i + 1) % sides;
        const V3 centre = (vertices[static_cast<size_t>(ringA[i])] + vertices[static_cast<size_t>(ringB[j])]) * 0.5;
        Quad(ringA[i], ringA[j], ringB[j], ringB[i], material, centre - mid);
    }
    if (!ends) {
        return;
    }
    for (int i = 1; i + 1 < sides; ++i) {
        Tri(ringA[0], ringA[i], ringA[i + 1], material, dir * -1.0);
        Tri(ringB[0], ringB[i], ringB[i + 1], material, dir);
    }
}

void Mesh::Loft(const std::vector<std::array<double, 2>>& lower, double y0,
    const std::vector<std::array<double, 2>>& upper, double y1, V3 at, int material, bool bottom)
{
    const size_t n = lower.size();
    // Corner i of the lower outline is joined to corner i of the upper, so both need the same
    // count and a matching start and direction. Unequal outlines add nothing at all.
    if (n < 3 || upper.size() != n) {
        return;
    }
    // The mean of the lower corners acts as the middle from which the sides face outward. That
    // holds for convex outlines only, as does the fan that closes the top.
    double cx = 0, cz = 0;
    for (const auto& p : lower) {
        cx += p[0] / n;
        cz += p[1] / n;
    }
    std::vector<int> low, high;
    for (size_t i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / n;
        low.push_back(Vertex(at + V3 { lower[i][0], y0, lower[i][1] }, u, 1));
        high.push_back(Vertex(at + V3 { upper[i][0], y1, upper[i][1] }, u, 0));
    }
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        const V3 out { (lower[i][0] + lower[j][0]) / 2 - cx, 0, (lower[i][1] + lower[j][1]) / 2 - cz };
        Quad(low[i], low[j], high[j], high[i], material, out);
    }
    for (size_t i = 1; i + 1 < n; ++i) {
        Tri(high[0], high[i], high[i + 1], material, { 0, 1, 0 });
        if (bottom) {
            Tri(low[0], low[i], low[i + 1], material, { 0, -1, 0 });
        }
    }
}

void Mesh::Plate(char facing, double h, int material)
{
    V3 corners[4];
    V3 normal;
    switch (facing) {
    case 'x':
    case 'X':
        corners[0] = { 0, -h, -h };
        corners[1] = { 0, -h, h };
        corners[2] = { 0, h, h };
        corners[3] = { 0, h, -h };
        normal = { facing == 'x' ? 1.0 : -1.0, 0, 0 };
        break;
    case 'y':
    case 'Y':
        corners[0] = { -h, 0, -h };
        corners[1] = { h, 0, -h };
        corners[2] = { h, 0, h };
        corners[3] = { -h, 0, h };
        normal = { 0, facing == 'y' ? 1.0 : -1.0, 0 };
        break;
    // Takes 'z' and whatever is not named above; any letter other than 'z' faces toward -z.
    default:
        corners[0] = { -h, -h, 0 };
        corners[1] = { h, -h, 0 };
        corners[2] = { h, h, 0 };
        corners[3] = { -h, h, 0 };
        normal = { 0, 0, facing == 'z' ? 1.0 : -1.0 };
        break;
    }
    const double u[4] = { 0, 1, 1, 0 };
    const double v[4] = { 1, 1, 0, 0 };
    int ids[4];
    for (int i = 0; i < 4; ++i) {
        ids[i] = Vertex(corners[i], u[i], v[i]);
    }
    // Exactly four vertices and two faces: the loader's plate rule counts on it.
    Quad(ids[0], ids[1], ids[2], ids[3], material, normal);
}

// The parent owns the new node and the caller gets a plain pointer. It stays valid when more
// children are added, since the list moves its owning pointers and not the nodes themselves.
ModelNode* ModelNode::Add(const std::string& childName, V3 childPosition)
{
    auto node = std::make_unique<ModelNode>();
    node->name = childName;
    node->position = childPosition;
    children.push_back(std::move(node));
    return children.back().get();
}

int ModelNode::CountNodes() const
{
    int count = 1;
    for (const auto& child : children) {
        count += child->CountNodes();
    }
    return count;
}

// For each node come the header, materials, vertices and faces, then its children in the same way;
// the child count in the header is what lets a reader rebuild the tree. Bytes are appended as the
// walk goes, so after a failure out holds part of a model and must be thrown away.
bool WriteZ3d(const std::vector<const ModelNode*>& roots, std::vector<uint8_t>& out, std::string& error)
{
    std::function<bool(const ModelNode&)> write = [&](const ModelNode& node) -> bool {
        const Mesh& mesh = node.mesh;
        if (node.name.size() > 31) {
            error = "part name \"" + node.name + "\" is longer than 31 characters";
            return false;
        }
        // These are the largest values of the 8-bit child count and the 16-bit counts below.
        // Without the check 256 children would be stored as 0. Face indices also fit once the
        // vertex count does.
        if (node.children.size() > 255 || mesh.vertices.size() > 65535 || mesh.faces.size() > 65535
            || mesh.materials.size() > 65535) {
            error = "part \"" + node.name + "\" has more children, vertices, faces or materials than the format holds";
            return false;
        }
        Z3dNodeHeader header {};
        header.childCount = static_cast<uint8_t>(node.children.size());
        header.materialCount = static_cast<uint16_t>(mesh.materials.size());
        header.vertexCount = static_cast<uint16_t>(mesh.vertices.size());
        header.faceCount = static_cast<uint16_t>(mesh.faces.size());
        std::memcpy(header.name, node.name.c_str(), node.name.size());
        header.x = Millimetres(node.position.x);
        header.y = Millimetres(node.position.y);
        header.z = Millimetres(node.position.z);
        Put(out, header);
        for (const MeshMaterial& m : mesh.materials) {
            if (m.texture.size() > 19) {
                error = "texture name \"" + m.texture + "\" is longer than 19 characters";
                return false;
            }
            Z3dMaterialRecord record {};
            std::memcpy(record.texture, m.texture.c_str(), m.texture.size());
            record.red = m.colour.r;
            record.green = m.colour.g;
            record.blue = m.colour.b;
            Put(out, record);
        }
        // The corners are exchanged in a copy, because the mesh belongs to the caller and stays as
        // it was built.
        std::vector<V3> stored = mesh.vertices;
        std::vector<std::array<double, 2>> storedUv = mesh.uvs;
        // The plate rule is asked about the name without its leading "Dummy_", which is six
        // characters long.
        const std::string partName = node.name.rfind("Dummy_", 0) == 0 ? node.name.substr(6) : node.name;
        if (Z3dFile::SwapsPlateCorners(partName, stored.size())) {
            // The loader exchanges these two corners again.
            std::swap(stored[1], stored[3]);
        }
        for (const V3& p : stored) {
            Put(out, Z3dVertexRecord { Millimetres(p.x), Millimetres(p.y), Millimetres(p.z) });
        }
        // Texture coordinates are stored with the face, two for each corner, so they are looked up
        // here through the corner's vertex index.
        for (const MeshFace& f : mesh.faces) {
            Z3dFaceRecord record {};
            record.a = static_cast<uint16_t>(f.a);
            record.b = static_cast<uint16_t>(f.b);
            record.c = static_cast<uint16_t>(f.c);
            record.material = static_cast<uint16_t>(f.material);
            const int corners[3] = { f.a, f.b, f.c };
            for (int k = 0; k < 3; ++k) {
                record.uv[k * 2] = TexCoord(storedUv[static_cast<size_t>(corners[k])][0]);
                record.uv[k * 2 + 1] = TexCoord(storedUv[static_cast<size_t>(corners[k])][1]);
            }
            Put(out, record);
        }
        for (const auto& child : node.children) {
            if (!write(*child)) {
                return false;
            }
        }
        return true;
    };
    for (const ModelNode* root : roots) {
        if (!write(*root)) {
            return false;
        }
    }
    return true;
}

// Unlike the .z3d writer this one puts the number of roots first, and stores normals and unscaled
// float texture coordinates. The only limit it refuses is a node name above 31 characters; out
// holds partial data then too.
bool WriteD3d(const std::vector<const D3dMeshNode*>& roots, std::vector<uint8_t>& out, std::string& error)
{
    std::function<bool(const D3dMeshNode&)> write = [&](const D3dMeshNode& node) -> bool {
        if (node.name.size() > 31) {
            error = "node name \"" + node.name + "\" is longer than 31 characters";
            return false;
        }
        char name[32] = {};
        std::memcpy(name, node.name.c_str(), node.name.size());
        Put(out, name);
        Put(out, static_cast<int32_t>(d3dMesh));
        Put(out, static_cast<int32_t>(node.children.size()));
        Put(out, static_cast<int32_t>(1));
        Put(out, static_cast<int32_t>(0));
        const Mesh& mesh = node.mesh;
        D3dMeshHeader header {};
        header.materialCount = static_cast<int32_t>(mesh.materials.size());
        header.vertexCount = static_cast<int32_t>(mesh.vertices.size());
        header.faceCount = static_cast<int32_t>(mesh.faces.size());
        Put(out, header);
        for (const MeshMaterial& m : mesh.materials) {
            D3dMaterialRecord record {};
            // Longer texture names are cut to 39 characters here, where WriteZ3d refuses a name
            // that does not fit.
            std::memcpy(record.texture, m.texture.c_str(), std::min<size_t>(m.texture.size(), 39));
            record.red = m.colour.r / 255.0f;
            record.green = m.colour.g / 255.0f;
            record.blue = m.colour.b / 255.0f;
            // The format keeps transparency with the material, so the node's single value is
            // repeated in each of them.
            record.transparency = static_cast<float>(node.transparency);
            Put(out, record);
        }
        // Each face adds its cross product to its three corners. As that vector grows with the
        // face's area, large faces pull a shared corner's normal more than small ones.
        std::vector<V3> normals(mesh.vertices.size());
        for (const MeshFace& f : mesh.faces) {
            const V3 a = mesh.vertices[static_cast<size_t>(f.a)];
            const V3 n
                = Cross(mesh.vertices[static_cast<size_t>(f.b)] - a, mesh.vertices[static_cast<size_t>(f.c)] - a);
            for (int i : { f.a, f.b, f.c }) {
                normals[static_cast<size_t>(i)] = normals[static_cast<size_t>(i)] + n;
            }
        }
        for (const V3& p : mesh.vertices) {
            Put(out, D3dVector { static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z) });
        }
        for (V3 n : normals) {
            const double length = Length(n);
            // A vertex in no face, or one whose faces cancel exactly, has a zero sum. It gets a
            // normal pointing up, which avoids a division by zero.
            n = length > 0 ? n * (1.0 / length) : V3 { 0, 1, 0 };
            Put(out, D3dVector { static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z) });
        }
        for (const MeshFace& f : mesh.faces) {
            D3dFaceRecord record {};
            record.a = f.a;
            record.b = f.b;
            record.c = f.c;
            record.material = f.material;
            const int corners[3] = { f.a, f.b, f.c };
            for (int k = 0; k < 3; ++k) {
                record.uv[k * 2] = static_cast<float>(mesh.uvs[static_cast<size_t>(corners[k])][0]);
                record.uv[k * 2 + 1] = static_cast<float>(mesh.uvs[static_cast<size_t>(corners[k])][1]);
            }
            Put(out, record);
        }
        for (const auto& child : node.children) {
            if (!write(*child)) {
                return false;
            }
        }
        return true;
    };
    Put(out, static_cast<int32_t>(roots.size()));
    for (const D3dMeshNode* root : roots) {
        if (!write(*root)) {
            return false;
        }
    }
    return true;
}
