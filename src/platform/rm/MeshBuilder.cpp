/*
 * Collects positions, normals and faces piece by piece, which CreateMesh then copies into a new
 * Mesh. Corners name vertices and normals by index, so these must be added before the corners that
 * use them. GenerateNormals can replace the normals once the faces are complete, working from the
 * positions at the time of the call. CreateMesh leaves the builder unchanged, and later edits do
 * not reach a mesh already made. Faces hold counted references to their textures, and the groups
 * of the mesh take their own.
 */
#include "platform/rm/MeshBuilder.h"

#include "platform/rm/Texture.h"

#include <cmath>
#include <map>
#include <tuple>

namespace rm {

MeshBuilder* MeshBuilder::Create()
{
    return new MeshBuilder;
}

MeshBuilder::~MeshBuilder()
{
    for (Face& f : faces)
        SafeRelease(f.texture);
}

void MeshBuilder::Reserve(int vertexCount, int normalCount, int faceCount)
{
    if (vertexCount > 0) {
        positions.reserve(static_cast<size_t>(vertexCount));
        us.reserve(static_cast<size_t>(vertexCount));
        vs.reserve(static_cast<size_t>(vertexCount));
    }
    if (normalCount > 0)
        normals.reserve(static_cast<size_t>(normalCount));
    if (faceCount > 0)
        faces.reserve(static_cast<size_t>(faceCount));
}

int MeshBuilder::AddVertex(const Vec3& position)
{
    positions.push_back(position);
    // us and vs grow with positions, since one vertex index serves all three.
    us.push_back(0.0f);
    vs.push_back(0.0f);
    return static_cast<int>(positions.size()) - 1;
}

int MeshBuilder::AddNormal(const Vec3& normal)
{
    normals.push_back(Normalize(normal));
    return static_cast<int>(normals.size()) - 1;
}

bool MeshBuilder::SetTextureCoordinates(int vertex, float u, float v)
{
    if (vertex < 0 || vertex >= VertexCount())
        return false;
    us[vertex] = u;
    vs[vertex] = v;
    return true;
}

bool MeshBuilder::GetTextureCoordinates(int vertex, float& u, float& v) const
{
    if (vertex < 0 || vertex >= VertexCount())
        return false;
    u = us[vertex];
    v = vs[vertex];
    return true;
}

int MeshBuilder::AddFace()
{
    faces.emplace_back();
    return static_cast<int>(faces.size()) - 1;
}

bool MeshBuilder::AddFaceCorner(int face, int vertex, int normal)
{
    // A normal index is required even when GenerateNormals is to replace it later, so at least one
    // normal must exist by now.
    if (face < 0 || face >= FaceCount() || vertex < 0 || vertex >= VertexCount() || normal < 0
        || normal >= static_cast<int>(normals.size()))
        return false;
    faces[face].corners.push_back({ vertex, normal });
    return true;
}

bool MeshBuilder::SetFaceTextureCoordinates(int face, int corner, float u, float v)
{
    if (face < 0 || face >= FaceCount() || corner < 0 || corner >= static_cast<int>(faces[face].corners.size()))
        return false;
    return SetTextureCoordinates(faces[face].corners[corner].vertex, u, v);
}

bool MeshBuilder::SetFaceColor(int face, uint32_t argb)
{
    if (face < 0 || face >= FaceCount())
        return false;
    faces[face].color = argb;
    return true;
}

bool MeshBuilder::SetFaceTexture(int face, Texture* texture)
{
    if (face < 0 || face >= FaceCount())
        return false;
    if (texture)
        texture->AddRef();
    SafeRelease(faces[face].texture);
    faces[face].texture = texture;
    return true;
}

void MeshBuilder::SetTexture(Texture* texture)
{
    // Only the faces added so far get the texture; later ones start with none. SetFaceTexture
    // takes a reference for each face.
    for (int i = 0; i < FaceCount(); ++i)
        SetFaceTexture(i, texture);
}

void MeshBuilder::SetColor(uint32_t argb)
{
    for (Face& f : faces)
        f.color = argb;
}

Vec3 MeshBuilder::FaceNormal(const Face& face) const
{
    if (face.corners.size() < 3)
        return { 0.0f, 1.0f, 0.0f };
    // Clockwise front faces in a left-handed world: (b - a) x (c - a) points out of the front.
    const Vec3& a = positions[face.corners[0].vertex];
    Vec3 sum {};
    for (size_t i = 1; i + 1 < face.corners.size(); ++i) {
        const Vec3& b = positions[face.corners[i].vertex];
        const Vec3& c = positions[face.corners[i + 1].vertex];
        // A cross product is twice as long as its triangle's area, so larger triangles of the fan
        // weigh more, and in a concave face those turned the other way subtract.
        sum = sum + Cross(b - a, c - a);
    }
    Vec3 n = Normalize(sum);
    return Length(n) > 0.0f ? n : Vec3 { 0.0f, 1.0f, 0.0f };
}

void MeshBuilder::GenerateNormals(float creaseRadians)
{
    std::vector<Vec3> faceNormals(faces.size());
    for (size_t f = 0; f < faces.size(); ++f)
        faceNormals[f] = FaceNormal(faces[f]);
    // Faces meeting at each position, whatever vertex entry (texture coordinates) they use there.
    std::map<std::tuple<float, float, float>, std::vector<int>> facesAt;
    for (size_t f = 0; f < faces.size(); ++f) {
        for (const Corner& c : faces[f].corners) {
            const Vec3& p = positions[c.vertex];
            facesAt[{ p.x, p.y, p.z }].push_back(static_cast<int>(f));
        }
    }
    // The slack lets faces exactly at the crease angle pass despite rounding. At 45 degrees the
    // limit is about 0.707: adjoining sides of a cube have a dot product of 0, so its edges stay
    // sharp and its 24 corners share 6 normals.
    const float minDot = std::cos(creaseRadians) - 1e-4f;
    // Indices handed out by AddNormal end here; the loop below gives every corner a new one.
    normals.clear();
    std::map<std::tuple<float, float, float>, int> normalIndex;
    for (size_t f = 0; f < faces.size(); ++f) {
        for (Corner& c : faces[f].corners) {
            const Vec3& p = positions[c.vertex];
            Vec3 sum {};
            for (int other : facesAt[{ p.x, p.y, p.z }]) {
                if (other == static_cast<int>(f) || Dot(faceNormals[other], faceNormals[f]) >= minDot)
                    sum = sum + faceNormals[other];
            }
            Vec3 n = Normalize(sum);
            // Normals facing opposite ways can cancel out; the corner then takes that of its own
            // face.
            if (Length(n) == 0.0f)
                n = faceNormals[f];
            auto key = std::make_tuple(n.x, n.y, n.z);
            // Equal normals share one entry because CreateMesh joins corners by normal index;
            // duplicates would split vertices needlessly.
            auto it = normalIndex.find(key);
            if (it == normalIndex.end()) {
                normals.push_back(n);
                it = normalIndex.emplace(key, static_cast<int>(normals.size()) - 1).first;
            }
            c.normal = it->second;
        }
    }
}

void MeshBuilder::Scale(float sx, float sy, float sz)
{
    for (Vec3& p : positions)
        p = { p.x * sx, p.y * sy, p.z * sz };
}

bool MeshBuilder::GetBox(Vec3& least, Vec3& greatest) const
{
    // An empty builder leaves the arguments alone. Vertices that no face uses count here but do
    // not reach the mesh, so its box can be smaller.
    if (positions.empty())
        return false;
    least = greatest = positions[0];
    for (const Vec3& p : positions) {
        least = { std::fmin(least.x, p.x), std::fmin(least.y, p.y), std::fmin(least.z, p.z) };
        greatest = { std::fmax(greatest.x, p.x), std::fmax(greatest.y, p.y), std::fmax(greatest.z, p.z) };
    }
    return true;
}

Mesh* MeshBuilder::CreateMesh() const
{
    Mesh* mesh = Mesh::Create();
    std::vector<Texture*> groupTextures;
    std::vector<std::map<std::tuple<int, int, uint32_t>, uint32_t>> vertexMaps;
    for (const Face& face : faces) {
        // Checked before the search for a group, so a texture used only by such faces makes none.
        if (face.corners.size() < 3)
            continue;
        // g is the same index in groupTextures, vertexMaps and the mesh's groups, which grow
        // together. Faces without a texture share the group of the null entry.
        size_t g = 0;
        while (g < groupTextures.size() && groupTextures[g] != face.texture)
            ++g;
        if (g == groupTextures.size()) {
            groupTextures.push_back(face.texture);
            vertexMaps.emplace_back();
            Mesh::Group group;
            group.quality = quality;
            group.perspective = perspective;
            group.texture = face.texture;
            if (face.texture)
                face.texture->AddRef();
            mesh->groups.push_back(std::move(group));
        }
        // Taken after the push_back above, which may move the groups.
        Mesh::Group& group = mesh->groups[g];
        std::vector<uint32_t> corners;
        for (const Corner& c : face.corners) {
            auto key = std::make_tuple(c.vertex, c.normal, face.color);
            // The value offered is the index the vertex will have if it is new. Corners alike in
            // vertex, normal and colour share it: a cube of one colour with 8 positions and 6
            // normals gives 24 vertices.
            auto [it, inserted] = vertexMaps[g].emplace(key, static_cast<uint32_t>(group.vertices.size()));
            if (inserted) {
                Vertex v;
                v.position = positions[c.vertex];
                v.normal = normals[c.normal];
                v.u = us[c.vertex];
                v.v = vs[c.vertex];
                v.color = face.color;
                group.vertices.push_back(v);
            }
            corners.push_back(it->second);
        }
        for (size_t i = 1; i + 1 < corners.size(); ++i) {
            group.indices.push_back(corners[0]);
            group.indices.push_back(corners[i]);
            group.indices.push_back(corners[i + 1]);
        }
    }
    mesh->Changed();
    return mesh;
}

} // namespace rm
