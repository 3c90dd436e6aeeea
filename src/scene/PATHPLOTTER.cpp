/*
 * Draws a plotted course as one mesh with a coloured triangle per leg and hangs it in the scene's
 * object frame. Every plotter links itself into a global list when constructed and unlinks itself
 * when destroyed, which lets DestroyAllPathPlotters delete them all; plotters must therefore be
 * made with new.
 */
#include "scene/PATHPLOTTER.h"

#include "base/Units.h"
#include "platform/Log.h"
#include "platform/rm/RmMath.h"
#include "scene/SCENE.h"
#include "scene/SceneServices.h"

#include <cstdlib>

namespace {
PATHPLOTTER* plotters = nullptr;
int plotterCount = 0;
const uint32_t kTriangle[3] = { 0, 1, 2 };
} // namespace

PATHPLOTTER::PATHPLOTTER()
{
    next = plotters;
    plotters = this;
    ++plotterCount;
    frame = rm::Frame::Create(nullptr);
    mesh = rm::Mesh::Create();
    if (!mesh)
        platform::DebugOutput("PATHPLOTTER::PATHPLOTTER() - create mesh failed!\n");
}

PATHPLOTTER::~PATHPLOTTER()
{
    for (PATHPLOTTER** at = &plotters; *at; at = &(*at)->next) {
        if (*at == this) {
            *at = next;
            break;
        }
    }
    if (inScene && frame && frame->GetParent())
        frame->GetParent()->DeleteChild(frame);
    --plotterCount;
    if (frame && mesh)
        frame->DeleteVisual(mesh);
    rm::SafeRelease(mesh);
    rm::SafeRelease(frame);
}

void PATHPLOTTER::BuildSegment(const PathPoint& a, const PathPoint& b)
{
    // The forward axis turned by heading + 90 points across the course. Scaled to 12 m and applied
    // both ways it gives a base 24 m wide at a, narrowing to a tip at b.
    Vec3 s = rm::VectorRotate({ 0.0f, 0.0f, 1.0f }, { 0.0f, 1.0f, 0.0f }, (a.heading + 90.0f) * kRadiansPerDegree);
    s = rm::operator*(s, 12.0f);
    vertices[0].position = { a.x - s.x, 1.0f, a.z - s.z };
    vertices[1].position = { b.x, 1.0f, b.z };
    vertices[2].position = { a.x + s.x, 1.0f, a.z + s.z };
    for (rm::Vertex& v : vertices) {
        v.normal = { 0.0f, 1.0f, 0.0f };
        v.u = v.v = 0.0f;
        v.color = 0xFFFFFFFF;
    }
}

void PATHPLOTTER::Update(const PathPoint* points, int count)
{
    const int n = std::abs(count);
    const bool blue = count > 0;
    if (n <= 1 || !points || !mesh || !frame)
        return;
    pointCount = n;
    for (int i = 0; i + 1 < n; ++i) {
        // The ramp divides by the number of points, not legs, so it stops short of 255: 4 points
        // make 3 legs with v = 0, 63 and 127.
        const auto v = static_cast<uint32_t>(static_cast<float>(i) / static_cast<float>(n) * 255.0f);
        BuildSegment(points[i], points[i + 1]);
        int group = mesh->AddGroup(3, 1, 3, kTriangle);
        if (group < 0) {
            platform::DebugOutput("PATHPLOTTER::Update() - AddGroup failed!\n");
            break;
        }
        if (!mesh->SetVertices(group, 0, 3, vertices)) {
            platform::DebugOutput("PATHPLOTTER::Update() - SetVertices failed!\n");
            break;
        }
        // On a blue plot v fills red and green under a full blue; on a green one it fills red and
        // blue while green stays at 225.
        const uint32_t colour = blue ? 0xFF000000u | v << 16 | v << 8 | 255u : 0xFF000000u | v << 16 | 225u << 8 | v;
        if (!mesh->SetGroupColor(group, colour)) {
            platform::DebugOutput("PATHPLOTTER::Update() - SetGroupColor failed!\n");
            break;
        }
        if (!mesh->SetGroupQuality(group, rm::kFlatLit)) {
            platform::DebugOutput("PATHPLOTTER::Update() - SetGroupQuality failed!\n");
            break;
        }
    }
    frame->AddVisual(mesh);
    if (!GetScene()->objectFrame->AddChild(frame)) {
        platform::DebugOutput("PATHPLOTTER::Update() - AddChild failed!\n");
        return;
    }
    // Set only once the frame hangs in the scene, because the destructor detaches the frame from
    // its parent on this flag.
    inScene = 1;
}

void DestroyAllPathPlotters()
{
    // The loop ends because each destructor takes its plotter out of the list, moving the head on.
    while (plotters)
        delete plotters;
    plotterCount = 0;
}

int PathPlotterCount()
{
    return plotterCount;
}
