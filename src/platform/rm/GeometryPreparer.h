#pragma once
// Geometry made ready on the CPU for the GL back end's prepared programs: placed in the world, lit,
// and rid of what would draw nothing (faces turned away, triangles between pixel centres, shadow
// faces a solid does not need). The driver's vertex stage is single-threaded; ours can be split
// between threads, one preparer each, since a preparer only reads what it is given.

#include "platform/rm/RenderPass.h"
#include "platform/rm/RmMath.h"

#include <cstdint>
#include <vector>

namespace rm {

class Texture;

struct PreparedVertex {
    float pos[3];
    float uv[2];
    uint32_t color; // ARGB
};
static_assert(sizeof(PreparedVertex) == 24);

// What preparing a pass reads besides its draw items.
struct PrepareView {
    Matrix viewProj;
    Vec3 eye;
    int width = 0, height = 0; // of the viewport, in pixels
    float front = 1.0f;
    Vec3 ambient;
    const std::vector<LightParams>* lights = nullptr;
};

class GeometryPreparer {
public:
    struct Batch {
        const Texture* texture;
        std::vector<PreparedVertex> vertices;
        std::vector<uint32_t> indices;
    };

    // An opaque or lone mesh group, into the batch of its texture.
    void AddMesh(const PrepareView& view, const DrawItem& item);
    // A directional light's shadow: the first group's item brings the whole mesh, the others nothing.
    void AddShadow(const PrepareView& view, const DrawItem& item);
    // Empties the batches, keeping their room.
    void ClearBatches();
    // Fills the mesh caches an item's preparation reads, so that preparers on other threads only read.
    static void MakeCaches(const DrawItem& item);

    std::vector<Batch> batches; // the first batchCount are in use, in the order their textures came
    size_t batchCount = 0;
    std::vector<PreparedVertex> shadowVertices;
    std::vector<uint32_t> shadowIndices;

private:
    // Where placed points land in the viewport, in pixels; not known for points before the front plane.
    struct ScreenPoint {
        float x, y;
        bool known;
    };
    template <typename Position> void ToScreen(const PrepareView& view, size_t count, Position position);
    bool MissesEverySample(const PrepareView& view, uint32_t a, uint32_t b, uint32_t c) const;
    // Scratch of one mesh: placed positions, where each vertex went (or UINT32_MAX), screen points,
    // and the sides of a shadow's triangles (towards the light when positive).
    std::vector<Vec3> placed;
    std::vector<uint32_t> placedIndex;
    std::vector<ScreenPoint> screen;
    std::vector<float> sides;
};

} // namespace rm
