/*
 * Keeps triangles in groups and derives from them, on demand, an expanded triangle list, a
 * bounding box and a merged outline for shadows. AddGroup fixes the indices and leaves the
 * vertices blank for SetVertices to fill. Two counters keep the derived data right: a group's
 * version outdates its triangle list, the mesh-wide count of changes outdates the box and the
 * outline, so code that moves vertices must raise both. Textures, and the mesh and light of a
 * shadow, are held by counted references that the destructors give back.
 */
#include "platform/rm/Mesh.h"

#include "platform/rm/Light.h"
#include "platform/rm/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>

namespace rm {

uint32_t ColorRgba(float r, float g, float b, float a)
{
    auto byte = [](float v) {
        v = std::clamp(v, 0.0f, 1.0f);
        // The cast drops the fraction: 0.5 becomes 127, and only 1.0 or more gives 255.
        return static_cast<uint32_t>(v * 255.0f);
    };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

Mesh* Mesh::Create()
{
    return new Mesh;
}

const std::vector<Vertex>& Mesh::Group::Triangles() const
{
    // version starts at 1 and trianglesVersion at 0, so the first call builds the list. The
    // returned reference sees its contents replaced by a later rebuild.
    if (trianglesVersion == version)
        return triangles;
    triangles.clear();
    triangles.reserve(indices.size());
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        Vertex a = vertices[indices[i]], b = vertices[indices[i + 1]], c = vertices[indices[i + 2]];
        if (quality.shade == Shade::Flat) {
            // One normal and one colour per face.
            Vec3 n = Normalize(Cross(b.position - a.position, c.position - a.position));
            if (Length(n) == 0.0f)
                n = a.normal;
            a.normal = b.normal = c.normal = n;
            b.color = c.color = a.color;
        }
        triangles.push_back(a);
        triangles.push_back(b);
        triangles.push_back(c);
    }
    trianglesVersion = version;
    return triangles;
}

const Mesh::Outline& Mesh::ShadowOutline() const
{
    // Only added, set or scaled vertices raise changes; a new colour, texture or quality keeps the
    // outline.
    if (outlineChanges == changes)
        return outline;
    outline = Outline {};
    // Corners split for their normals or texture coordinates fall together again.
    auto key = [](const Vec3& p) {
        // Equal floats must give equal bits here: -0 and 0 compare equal below but would otherwise
        // get different keys.
        const float c[3] = { p.x + 0.0f, p.y + 0.0f, p.z + 0.0f }; // -0 as 0
        uint32_t b[3];
        std::memcpy(b, c, sizeof(b));
        return (static_cast<uint64_t>(b[0]) * 0x9E3779B97F4A7C15ull) ^ (static_cast<uint64_t>(b[1]) << 21)
            ^ (static_cast<uint64_t>(b[2]) * 0xC2B2AE3D27D4EB4Full);
    };
    std::unordered_multimap<uint64_t, uint32_t> seen;
    std::vector<uint32_t> remap;
    std::vector<uint32_t> indices;
    for (const Group& g : groups) {
        // Indices are shifted by the vertices of the earlier groups, so this must run before remap
        // grows by this group's own. After a group of 8 vertices, index 2 becomes 10.
        for (uint32_t index : g.indices)
            indices.push_back(static_cast<uint32_t>(remap.size()) + index);
        for (const Vertex& v : g.vertices) {
            const Vec3& p = v.position;
            uint64_t k = key(p);
            uint32_t found = UINT32_MAX;
            auto [first, last] = seen.equal_range(k);
            for (auto it = first; it != last; ++it) {
                const Vec3& q = outline.points[it->second];
                // Different positions can share a key, so the coordinates themselves decide.
                if (q.x == p.x && q.y == p.y && q.z == p.z) {
                    found = it->second;
                    break;
                }
            }
            if (found == UINT32_MAX) {
                found = static_cast<uint32_t>(outline.points.size());
                outline.points.push_back(p);
                seen.emplace(k, found);
            }
            remap.push_back(found);
        }
    }
    std::unordered_map<uint64_t, int> edges; // directed edge -> times met
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        uint32_t t[3] = { remap[indices[i]], remap[indices[i + 1]], remap[indices[i + 2]] };
        // Triangles that collapsed in the merge, or have no area, are left out so that their edges
        // do not disturb the count below.
        if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2])
            continue;
        Vec3 n = Cross(outline.points[t[1]] - outline.points[t[0]], outline.points[t[2]] - outline.points[t[0]]);
        if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f)
            continue;
        for (int c = 0; c < 3; ++c) {
            outline.indices.push_back(t[c]);
            // The start goes in the high half, the end in the low half: triangle 0, 1, 2 counts 0
            // to 1, 1 to 2 and 2 to 0. A neighbour wound the same way meets the shared edge in
            // reverse.
            ++edges[static_cast<uint64_t>(t[c]) << 32 | t[(c + 1) % 3]];
        }
    }
    // A surface is closed when each edge is met as often one way as the other. Edges met once
    // more one way must form flat loops (an open bottom, say): each loop could be capped to close it.
    bool solid = !outline.indices.empty();
    std::unordered_map<uint32_t, uint32_t> next; // along the open edges
    for (const auto& [edge, count] : edges) {
        // Swapping the halves gives the reverse edge. Two one way and one back is a surplus of 1,
        // or -1 seen from the reverse; only the positive side enters next, so an open edge is
        // stored once, in the direction of its triangle.
        auto back = edges.find(edge << 32 | edge >> 32);
        int surplus = count - (back == edges.end() ? 0 : back->second);
        if (surplus > 1 || surplus < -1) {
            solid = false;
            break;
        }
        if (surplus == 1 && !next.emplace(static_cast<uint32_t>(edge >> 32), static_cast<uint32_t>(edge)).second) {
            solid = false; // two open edges leave one corner
            break;
        }
    }
    std::vector<uint8_t> visited(outline.points.size());
    // A corner has at most one way out in next, so a walk along it cannot branch. A box without
    // its bottom leaves four open edges, which give one loop of four points.
    for (const auto& [start, unused] : next) {
        if (!solid)
            break;
        if (visited[start])
            continue;
        std::vector<uint32_t> loop;
        uint32_t at = start;
        while (!visited[at]) {
            visited[at] = 1;
            loop.push_back(at);
            auto it = next.find(at);
            if (it == next.end()) {
                solid = false;
                break;
            }
            at = it->second;
        }
        // The walk also stops at a corner visited earlier, even by a previous loop; only a stop at
        // start itself closes the loop.
        if (!solid || at != start || loop.size() < 3) {
            solid = false;
            break;
        }
        // Flat within a thousandth of its size.
        Vec3 normal, least = outline.points[loop[0]], greatest = least, centre;
        for (size_t k = 0; k < loop.size(); ++k) {
            const Vec3& p = outline.points[loop[k]];
            const Vec3& q = outline.points[loop[(k + 1) % loop.size()]];
            // Newell's method: the sum over the edges gives a normal for the loop as a whole, even
            // when it is not convex or its first corners lie on one line.
            normal = normal + Vec3 { (p.y - q.y) * (p.z + q.z), (p.z - q.z) * (p.x + q.x), (p.x - q.x) * (p.y + q.y) };
            least = { std::min(least.x, p.x), std::min(least.y, p.y), std::min(least.z, p.z) };
            greatest = { std::max(greatest.x, p.x), std::max(greatest.y, p.y), std::max(greatest.z, p.z) };
            centre = centre + p;
        }
        centre = centre * (1.0f / loop.size());
        normal = Normalize(normal);
        // The size is the diagonal of the loop's box: with a diagonal of 10, points may lie 0.01
        // off the plane through the centre.
        float limit = Length(greatest - least) * 1e-3f;
        for (uint32_t k : loop) {
            if (Length(normal) == 0.0f || std::fabs(Dot(outline.points[k] - centre, normal)) > limit)
                solid = false;
        }
        outline.caps.push_back(std::move(loop));
    }
    // Caps found before a failure are dropped, so an outline that is not closed has none. Its
    // points and indices stay filled.
    if (!solid)
        outline.caps.clear();
    bool closed = solid;
    outline.closed = closed;
    outlineChanges = changes;
    return outline;
}

Mesh::~Mesh()
{
    for (Group& g : groups) {
        SafeRelease(g.texture);
        if (g.gpuVertexBuffer)
            detail::QueueGpuDelete(detail::GpuKind::Buffer, g.gpuVertexBuffer, g.gpuGeneration);
        if (g.gpuIndexBuffer)
            detail::QueueGpuDelete(detail::GpuKind::Buffer, g.gpuIndexBuffer, g.gpuGeneration);
    }
}

int Mesh::AddGroup(int vertexCount, int faceCount, int verticesPerFace, const uint32_t* indices)
{
    if (vertexCount < 0 || faceCount < 0 || verticesPerFace < 3 || (faceCount > 0 && !indices))
        return -1;
    // The group is built aside, so a bad index returns with the mesh unchanged.
    Group g;
    g.vertices.resize(static_cast<size_t>(vertexCount));
    for (int f = 0; f < faceCount; ++f) {
        const uint32_t* face = indices + static_cast<size_t>(f) * verticesPerFace;
        for (int c = 0; c < verticesPerFace; ++c) {
            if (face[c] >= static_cast<uint32_t>(vertexCount))
                return -1;
        }
        // A face 5, 6, 7, 8 becomes 5 6 7 and 5 7 8, which keeps its winding.
        for (int c = 1; c + 1 < verticesPerFace; ++c) {
            g.indices.push_back(face[0]);
            g.indices.push_back(face[c]);
            g.indices.push_back(face[c + 1]);
        }
    }
    groups.push_back(std::move(g));
    Changed();
    return static_cast<int>(groups.size()) - 1;
}

bool Mesh::SetVertices(int group, int first, int count, const Vertex* vertices)
{
    if (group < 0 || group >= GroupCount() || first < 0 || count < 0 || !vertices)
        return false;
    Group& g = groups[group];
    // Summed as size_t, since two large ints could overflow. With 4 vertices, first 2 and count 2
    // fit; count 3 is refused.
    if (static_cast<size_t>(first) + count > g.vertices.size())
        return false;
    std::copy(vertices, vertices + count, g.vertices.begin() + first);
    ++g.version;
    Changed();
    return true;
}

bool Mesh::GetVertices(int group, int first, int count, Vertex* vertices) const
{
    if (group < 0 || group >= GroupCount() || first < 0 || count < 0 || !vertices)
        return false;
    const Group& g = groups[group];
    if (static_cast<size_t>(first) + count > g.vertices.size())
        return false;
    std::copy(g.vertices.begin() + first, g.vertices.begin() + first + count, vertices);
    return true;
}

int Mesh::GroupVertexCount(int group) const
{
    return group >= 0 && group < GroupCount() ? static_cast<int>(groups[group].vertices.size()) : 0;
}

bool Mesh::SetGroupColor(int group, uint32_t argb)
{
    if (group < 0 || group >= GroupCount())
        return false;
    // No version is raised: the group colour is kept apart from the vertices and does not enter
    // the triangle list.
    groups[group].color = argb;
    return true;
}

bool Mesh::SetGroupTexture(int group, Texture* texture)
{
    if (group < 0 || group >= GroupCount())
        return false;
    // Taking the new reference first keeps a texture alive when it is set again on the group that
    // holds its last reference. Null clears the texture.
    if (texture)
        texture->AddRef();
    SafeRelease(groups[group].texture);
    groups[group].texture = texture;
    return true;
}

bool Mesh::SetGroupQuality(int group, Quality quality)
{
    if (group < 0 || group >= GroupCount())
        return false;
    groups[group].quality = quality;
    ++groups[group].version; // flat groups are uploaded with face normals
    return true;
}

bool Mesh::SetGroupPerspective(int group, bool on)
{
    if (group < 0 || group >= GroupCount())
        return false;
    groups[group].perspective = on;
    return true;
}

uint32_t Mesh::GroupColor(int group) const
{
    return group >= 0 && group < GroupCount() ? groups[group].color : 0;
}
// The pointer is lent: no reference is added, so a caller that keeps it must call AddRef.
Texture* Mesh::GroupTexture(int group) const
{
    return group >= 0 && group < GroupCount() ? groups[group].texture : nullptr;
}
Quality Mesh::GroupQuality(int group) const
{
    return group >= 0 && group < GroupCount() ? groups[group].quality : Quality {};
}

void Mesh::Scale(float sx, float sy, float sz)
{
    for (Group& g : groups) {
        for (Vertex& v : g.vertices)
            v.position = { v.position.x * sx, v.position.y * sy, v.position.z * sz };
        ++g.version;
    }
    Changed();
}

// An empty mesh is remembered too, through boxAny. The corners mean nothing when the result is
// false.
bool Mesh::GetBox(Vec3& least, Vec3& greatest) const
{
    // Asked for every mesh on every frame: kept until the vertices change.
    if (boxChanges == changes) {
        least = boxLeast;
        greatest = boxGreatest;
        return boxAny;
    }
    bool any = false;
    for (const Group& g : groups) {
        for (const Vertex& v : g.vertices) {
            if (!any) {
                least = greatest = v.position;
                any = true;
                continue;
            }
            least
                = { std::min(least.x, v.position.x), std::min(least.y, v.position.y), std::min(least.z, v.position.z) };
            greatest = { std::max(greatest.x, v.position.x), std::max(greatest.y, v.position.y),
                std::max(greatest.z, v.position.z) };
        }
    }
    boxChanges = changes;
    boxAny = any;
    boxLeast = least;
    boxGreatest = greatest;
    return any;
}

Shadow* Shadow::Create(Mesh* mesh, Light* light, const Vec3& planePoint, const Vec3& planeNormal)
{
    if (!mesh || !light)
        return nullptr;
    Shadow* s = new Shadow;
    s->mesh = mesh;
    s->light = light;
    // The shadow's own references keep both alive after the caller releases them.
    mesh->AddRef();
    light->AddRef();
    s->point = planePoint;
    s->normal = Normalize(planeNormal);
    return s;
}

Shadow::~Shadow()
{
    SafeRelease(mesh);
    SafeRelease(light);
}

} // namespace rm
