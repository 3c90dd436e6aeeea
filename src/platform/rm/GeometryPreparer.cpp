#include "platform/rm/GeometryPreparer.h"

#include "platform/rm/Mesh.h"

#include <algorithm>
#include <cmath>

namespace rm {

namespace {

// The vertex shader's lighting, for vertices lit on the CPU.
Vec3 LightAt(const PrepareView& view, const Vec3& p, const Vec3& n)
{
    Vec3 light = view.ambient;
    for (const LightParams& l : *view.lights) {
        Vec3 dir;
        float att = 1.0f;
        if (l.type == LightType::Directional) {
            dir = l.direction * -1.0f;
        } else {
            Vec3 d = l.position - p;
            float dist = Length(d);
            if (dist > l.range)
                continue;
            dir = d * (1.0f / std::max(dist, 1e-6f));
            att = 1.0f / std::max(l.attConstant + l.attLinear * dist + l.attQuadratic * dist * dist, 1e-6f);
            if (l.type == LightType::Spot) {
                float c = -Dot(dir, l.direction);
                float lo = l.cosPenumbra, hi = std::max(l.cosUmbra, l.cosPenumbra + 1e-4f);
                float t = std::clamp((c - lo) / (hi - lo), 0.0f, 1.0f);
                att *= t * t * (3.0f - 2.0f * t);
            }
        }
        float k = std::max(Dot(n, dir), 0.0f) * att;
        light = light + l.color * k;
    }
    return { std::min(light.x, 1.0f), std::min(light.y, 1.0f), std::min(light.z, 1.0f) };
}

} // namespace

template <typename Position> void GeometryPreparer::ToScreen(const PrepareView& view, size_t count, Position position)
{
    const float* m = view.viewProj.m;
    const float halfWidth = view.width * 0.5f, halfHeight = view.height * 0.5f;
    const float front = view.front;
    screen.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const Vec3 p = position(i);
        const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        if (!(w >= front)) {
            screen[i] = { 0, 0, false };
            continue;
        }
        const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
        const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
        screen[i] = { (x / w + 1.0f) * halfWidth, (y / w + 1.0f) * halfHeight, true };
    }
}

// True when a triangle wholly past the front plane has no pixel centre within its bounds (with a
// margin for the driver's own rounding): it would draw nothing, yet cost the driver's single-threaded
// setup as much as any other. Most parts of ships kilometres off are made of such triangles.
bool GeometryPreparer::MissesEverySample(const PrepareView& view, uint32_t a, uint32_t b, uint32_t c) const
{
    const ScreenPoint &pa = screen[a], &pb = screen[b], &pc = screen[c];
    if (!pa.known || !pb.known || !pc.known)
        return false;
    constexpr float margin = 1.0f / 32;
    auto none = [](float p, float q, float r, int size) {
        float least = std::min({ p, q, r }) - 0.5f - margin, greatest = std::max({ p, q, r }) - 0.5f + margin;
        // Centres at k + 0.5 for k from 0 to size - 1.
        float first = std::max(std::ceil(least), 0.0f), last = std::min(std::floor(greatest), size - 1.0f);
        return first > last;
    };
    return none(pa.x, pb.x, pc.x, view.width) || none(pa.y, pb.y, pc.y, view.height);
}

void GeometryPreparer::AddMesh(const PrepareView& view, const DrawItem& item)
{
    const Mesh::Group& group = item.mesh->Groups()[item.group];
    Batch* batch = nullptr;
    for (size_t b = 0; b < batchCount; ++b) {
        if (batches[b].texture == group.texture) {
            batch = &batches[b];
            break;
        }
    }
    if (!batch) {
        if (batchCount == batches.size())
            batches.emplace_back();
        batch = &batches[batchCount++];
        batch->texture = group.texture;
        batch->vertices.clear();
        batch->indices.clear();
    }
    const uint32_t gc = group.color;
    const float gr = ((gc >> 16) & 0xFF) / 255.0f, gg = ((gc >> 8) & 0xFF) / 255.0f, gb = (gc & 0xFF) / 255.0f,
                ga = ((gc >> 24) & 0xFF) / 255.0f;
    const bool lit = group.quality.lit;
    const Matrix& w = item.world;
    Vec3 ax = Normalize(w.AxisX()), ay = Normalize(w.AxisY()), az = Normalize(w.AxisZ());
    // Gouraud groups keep their indices; flat groups come as one triangle per three vertices.
    const bool flat = group.quality.shade == Shade::Flat;
    const std::vector<Vertex>& verts = flat ? group.Triangles() : group.vertices;
    const size_t count = verts.size();
    placed.resize(count);
    placedIndex.assign(count, UINT32_MAX);
    for (size_t i = 0; i < count; ++i)
        placed[i] = w.TransformPoint(verts[i].position);
    ToScreen(view, count, [&](size_t i) { return placed[i]; });
    auto emit = [&](uint32_t i) {
        if (placedIndex[i] != UINT32_MAX)
            return placedIndex[i];
        const Vertex& v = verts[i];
        const Vec3& p = placed[i];
        float r = ((v.color >> 16) & 0xFF) * gr, g = ((v.color >> 8) & 0xFF) * gg, b = (v.color & 0xFF) * gb;
        float a = (v.color >> 24) * ga;
        if (lit) {
            Vec3 n = ax * v.normal.x + ay * v.normal.y + az * v.normal.z;
            Vec3 k = LightAt(view, p, Normalize(n));
            r *= k.x, g *= k.y, b *= k.z;
        }
        uint32_t c = static_cast<uint32_t>(a + 0.5f) << 24 | static_cast<uint32_t>(r + 0.5f) << 16
            | static_cast<uint32_t>(g + 0.5f) << 8 | static_cast<uint32_t>(b + 0.5f);
        placedIndex[i] = static_cast<uint32_t>(batch->vertices.size());
        batch->vertices.push_back({ { p.x, p.y, p.z }, { v.u, v.v }, c });
        return placedIndex[i];
    };
    // Faces turned away from the eye are culled here rather than by GL: neither they nor the
    // vertices only they use reach the driver, whose vertex stage is single-threaded.
    auto front = [&](uint32_t a, uint32_t b, uint32_t c) {
        const Vec3& pa = placed[a];
        return Dot(Cross(placed[b] - pa, placed[c] - pa), view.eye - pa) > 0.0f;
    };
    const size_t triangles = flat ? count / 3 : group.indices.size() / 3;
    for (size_t t = 0; t < triangles; ++t) {
        uint32_t a, b, c;
        if (flat) {
            a = static_cast<uint32_t>(t * 3), b = a + 1, c = a + 2;
        } else {
            a = group.indices[t * 3], b = group.indices[t * 3 + 1], c = group.indices[t * 3 + 2];
        }
        if (!front(a, b, c) || MissesEverySample(view, a, b, c))
            continue;
        uint32_t ia = emit(a), ib = emit(b), ic = emit(c);
        batch->indices.push_back(ia);
        batch->indices.push_back(ib);
        batch->indices.push_back(ic);
    }
}

void GeometryPreparer::AddShadow(const PrepareView& view, const DrawItem& item)
{
    // A shadow comes as one item per group, all with the same placing: the first brings the
    // whole mesh, whose groups together may close a solid where none does alone.
    if (item.group != 0)
        return;
    const Mesh::Outline& outline = item.mesh->ShadowOutline();
    const size_t count = outline.points.size();
    placed.resize(count);
    placedIndex.assign(count, UINT32_MAX);
    for (size_t k = 0; k < count; ++k)
        placed[k] = item.world.TransformPoint(outline.points[k]);
    auto at = [&](uint32_t k) { return placed[k]; };
    // Every ray through a solid enters it by a face towards the light and leaves by one turned
    // away: either set alone casts the whole shadow. An open solid may give up the set its
    // missing caps would belong to. Anything else keeps all its faces.
    enum Keep { All = 0, Towards = 1, Away = -1 };
    Keep keep = All;
    int capsTowards = 0, capsAway = 0;
    for (const std::vector<uint32_t>& loop : outline.caps) {
        Vec3 area;
        for (size_t k = 0; k < loop.size(); ++k)
            area = area + Cross(at(loop[(k + 1) % loop.size()]), at(loop[k]));
        float side = Dot(area, item.planeNormal);
        capsTowards += side > 0.0f;
        capsAway += side < 0.0f;
    }
    ToScreen(view, count, [&](size_t k) { return placed[k]; });
    sides.clear();
    int towards = 0, away = 0;
    for (size_t i = 0; i + 2 < outline.indices.size(); i += 3) {
        const uint32_t a = outline.indices[i], b = outline.indices[i + 1], c = outline.indices[i + 2];
        float side = Dot(Cross(at(b) - at(a), at(c) - at(a)), item.planeNormal);
        sides.push_back(side);
        towards += side > 0.0f;
        away += side < 0.0f;
    }
    if (outline.closed) {
        const int caps = static_cast<int>(outline.caps.size());
        if (caps == 0)
            keep = towards <= away ? Towards : Away;
        else if (capsAway == caps)
            keep = Towards;
        else if (capsTowards == caps)
            keep = Away;
    }
    for (size_t t = 0; t < sides.size(); ++t) {
        // Flattened edge-on: nothing to fill.
        if (sides[t] == 0.0f || (keep == Towards && sides[t] < 0.0f) || (keep == Away && sides[t] > 0.0f))
            continue;
        if (MissesEverySample(view, outline.indices[t * 3], outline.indices[t * 3 + 1], outline.indices[t * 3 + 2]))
            continue;
        for (int corner = 0; corner < 3; ++corner) {
            const uint32_t k = outline.indices[t * 3 + corner];
            if (placedIndex[k] == UINT32_MAX) {
                placedIndex[k] = static_cast<uint32_t>(shadowVertices.size());
                shadowVertices.push_back({ { placed[k].x, placed[k].y, placed[k].z }, { 0, 0 }, 0x80000000 });
            }
            shadowIndices.push_back(placedIndex[k]);
        }
    }
}

void GeometryPreparer::ClearBatches()
{
    for (size_t b = 0; b < batchCount; ++b) {
        batches[b].vertices.clear();
        batches[b].indices.clear();
    }
    batchCount = 0;
}

void GeometryPreparer::MakeCaches(const DrawItem& item)
{
    if (item.kind == DrawItem::Kind::Shadow) {
        if (item.group == 0)
            item.mesh->ShadowOutline();
        return;
    }
    const Mesh::Group& group = item.mesh->Groups()[item.group];
    if (group.quality.shade == Shade::Flat)
        group.Triangles();
}

} // namespace rm
