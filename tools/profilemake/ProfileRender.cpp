/*
 * Turns a model into a small flat-shaded picture on the CPU. The view functions supply three axes,
 * and RenderModel projects each shown face onto them, settles one colour per face, then fits the
 * result to the frame. Faces are drawn into sample buffers finer than the picture, where a depth
 * test decides which part owns a sample. The owner buffer then gives the seams and the outline,
 * and the samples are averaged down into the target. The buffers are local to a call, so no state
 * passes from one picture to the next.
 */
#include "ProfileRender.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tools {

namespace {

constexpr int kSamples = 4; // per pixel edge; a pixel is covered when half its samples are
constexpr int kOutline = 2; // outline width in samples, outside the model
const Rgb kOutlineColour { 30, 32, 36 };
const Rgb kSeamColour { 52, 56, 62 };

// x and y are first in model units with y growing downward, and later in samples. Depth stays in
// model units, and a larger value is farther from the viewer.
struct Projected {
    double x, y, depth;
};

double Dot(const double a[3], double x, double y, double z)
{
    return a[0] * x + a[1] * y + a[2] * z;
}

struct Triangle {
    Projected p[3];
    Rgb colour;
    int part;
};

// The light factor can exceed 1, so bright channels need the upper clamp: 240 at 1.12 gives 269
// and is held to 255, while 0 is raised to 16.
Rgb Shade(const Z3dMaterial& material, double light)
{
    auto channel = [light](uint8_t c) {
        const int v = static_cast<int>(c * light + 0.5);
        return static_cast<uint8_t>(std::clamp(v, 16, 255)); // never the key colour
    };
    return Rgb { channel(material.red), channel(material.green), channel(material.blue) };
}

} // namespace

ProfileView SideView()
{
    return ProfileView { { 0, 0, 1 }, { 0, 1, 0 }, { -1, 0, 0 } };
}

// With both angles at zero the axes would equal those of SideView, so yaw and pitch are turns away
// from the side picture.
ProfileView ThreeQuarterView()
{
    // Yaw 40 degrees toward the bow, pitch 25 degrees down.
    const double yaw = 40.0 * 3.14159265358979323846 / 180.0, pitch = 25.0 * 3.14159265358979323846 / 180.0;
    const double cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    // Looking from port-forward: away points to starboard and aft, tilted down.
    const double away[3] = { -cy * cp, -sp, sy * cp };
    const double right[3] = { sy, 0, cy };
    // up = right x away (left-handed frame keeps the picture upright)
    const double up[3] = { right[1] * away[2] - right[2] * away[1], right[2] * away[0] - right[0] * away[2],
        right[0] * away[1] - right[1] * away[0] };
    // The y part of the cross product is -cos(pitch), about -0.91 here, so it is stored negated to
    // make screen up point upward in the model.
    ProfileView v {};
    for (int i = 0; i < 3; ++i) {
        v.right[i] = right[i];
        v.up[i] = -up[i];
        v.away[i] = away[i];
    }
    if (v.up[1] < 0)
        for (double& c : v.up)
            c = -c;
    return v;
}

// Screen up is the model's +x, so the port side lies at the top of the picture.
ProfileView TopView()
{
    return ProfileView { { 0, 0, 1 }, { 1, 0, 0 }, { 0, -1, 0 } };
}

// Damage_ is matched as a prefix, the other two as whole names, and case matters in all three.
bool IsHiddenInPictures(const std::string& partName)
{
    return partName.rfind("Damage_", 0) == 0 || partName == "FrontWake" || partName == "HullBot";
}

// Works in three passes: collect and light the faces while measuring their extent, rasterise them
// into sample buffers, then average into target. Pixels that are not covered are not written, so
// the caller's background stays. The frame must be more than two pixels wide and high, or the
// margins leave no room for a positive scale.
void RenderModel(const Z3dFile& model, const ProfileView& view, const ProfileFrame& frame, Image& target)
{
    // The light comes from above, ahead and the viewer's side.
    double light[3] = { 0.45, 0.8, -0.4 };
    // Unit length keeps the dot product with a unit normal at 1 or below.
    const double length = std::sqrt(light[0] * light[0] + light[1] * light[1] + light[2] * light[2]);
    for (double& c : light)
        c /= length;

    std::vector<Triangle> triangles;
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = -minX, maxY = -minX;
    for (int i = 0; i < model.PartCount(); ++i) {
        const Z3dPart& part = model.Part(i);
        // Skipped before the extent is measured, so parts that are left out do not shrink or shift
        // the ship.
        if (part.isDummy || IsHiddenInPictures(part.name) || part.faces.empty())
            continue;
        // Vertices are relative to their part. Adding this offset brings the parts into one model
        // frame; no rotation is applied.
        const Vec3 origin = model.OffsetFromRoot(i);
        for (const Z3dFace& face : part.faces) {
            double w[3][3];
            Triangle t {};
            for (int k = 0; k < 3; ++k) {
                const Vec3& v = part.vertices[face.corner[k]];
                w[k][0] = static_cast<double>(origin.x) + v.x;
                w[k][1] = static_cast<double>(origin.y) + v.y;
                w[k][2] = static_cast<double>(origin.z) + v.z;
                // Screen up is negated because picture rows count downward.
                t.p[k] = { Dot(view.right, w[k][0], w[k][1], w[k][2]), -Dot(view.up, w[k][0], w[k][1], w[k][2]),
                    Dot(view.away, w[k][0], w[k][1], w[k][2]) };
            }
            const double e1[3] = { w[1][0] - w[0][0], w[1][1] - w[0][1], w[1][2] - w[0][2] };
            const double e2[3] = { w[2][0] - w[0][0], w[2][1] - w[0][1], w[2][2] - w[0][2] };
            double n[3]
                = { e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0] };
            const double nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            // A face without area has no normal to divide by. Leaving here also keeps it out of
            // the extent.
            if (nl <= 0.0)
                continue;
            for (double& c : n)
                c /= nl;
            // Faces are lit on the side that faces the viewer.
            if (Dot(view.away, n[0], n[1], n[2]) > 0)
                for (double& c : n)
                    c = -c;
            const double lambert = std::max(0.0, n[0] * light[0] + n[1] * light[1] + n[2] * light[2]);
            // A material index past the end takes the last material. The part must have at least
            // one.
            const Z3dMaterial& material = part.materials[std::min<size_t>(face.material, part.materials.size() - 1)];
            // The factor runs from 0.62 for a face turned from the light to 1.12 for one squarely
            // facing it.
            t.colour = Shade(material, 0.62 + 0.5 * lambert);
            t.part = i;
            for (const Projected& p : t.p) {
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
            triangles.push_back(t);
        }
    }
    // Without width or height the scale below would divide by zero, so target is left as it was.
    if (triangles.empty() || maxX <= minX || maxY <= minY)
        return;

    // Fit inside the frame, leaving room for the outline.
    const double margin = 1.0;
    const double frameW = frame.right - frame.left - 2 * margin, frameH = frame.bottom - frame.top - 2 * margin;
    // The smaller ratio keeps the aspect. A 520x182 frame leaves 518x180 inside the margins; a
    // model 200000 by 40000 units gives 0.00259 and 0.0045, so width decides, at 0.01036 samples
    // per unit.
    const double scale = std::min(frameW / (maxX - minX), frameH / (maxY - minY)) * kSamples;
    const int width = (frame.right - frame.left) * kSamples, height = (frame.bottom - frame.top) * kSamples;
    const double offsetX = (width - (maxX - minX) * scale) / 2 - minX * scale;
    // Bottom alignment puts the lowest point one margin, four samples, above the frame's edge,
    // which leaves room for the two-sample outline.
    const double offsetY = frame.alignBottom ? height - margin * kSamples - maxY * scale
                                             : (height - (maxY - minY) * scale) / 2 - minY * scale;

    // The largest depth lets the first face win any sample, and owner -1 marks a sample as empty.
    std::vector<double> depth(static_cast<size_t>(width) * height, std::numeric_limits<double>::max());
    std::vector<int> owner(static_cast<size_t>(width) * height, -1);
    std::vector<Rgb> colour(static_cast<size_t>(width) * height);
    for (const Triangle& t : triangles) {
        Projected p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = { t.p[k].x * scale + offsetX, t.p[k].y * scale + offsetY, t.p[k].depth };
        // Twice the signed area, whose sign depends on the winding. Triangles seen edge-on are
        // dropped before the division by it.
        const double area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
        if (std::fabs(area) < 1e-12)
            continue;
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({ p[0].x, p[1].x, p[2].x }))));
        const int x1 = std::min(width - 1, static_cast<int>(std::ceil(std::max({ p[0].x, p[1].x, p[2].x }))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({ p[0].y, p[1].y, p[2].y }))));
        const int y1 = std::min(height - 1, static_cast<int>(std::ceil(std::max({ p[0].y, p[1].y, p[2].y }))));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const double sx = x + 0.5, sy = y + 0.5;
                double b[3];
                for (int k = 0; k < 3; ++k) {
                    const Projected& a = p[(k + 1) % 3];
                    const Projected& c = p[(k + 2) % 3];
                    // The weight of corner k is the area opposite it as a share of the whole.
                    // Dividing by the signed area makes the weights positive inside for either
                    // winding.
                    b[k] = ((c.x - a.x) * (sy - a.y) - (sx - a.x) * (c.y - a.y)) / area;
                }
                // A weight of exactly zero counts as inside, so neighbouring faces leave no gap
                // along a shared edge.
                if (b[0] < 0 || b[1] < 0 || b[2] < 0)
                    continue;
                const double z = b[0] * p[0].depth + b[1] * p[1].depth + b[2] * p[2].depth;
                const size_t at = static_cast<size_t>(y) * width + x;
                // On equal depth the face drawn first keeps the sample.
                if (z < depth[at]) {
                    depth[at] = z;
                    owner[at] = t.part;
                    colour[at] = t.colour;
                }
            }
    }

    // Seams between parts, then the outline around the whole model.
    std::vector<Rgb> finished = colour;
    // Kept apart from owner: if outline samples were entered there, the scan below would take them
    // for model and the outline would spread.
    std::vector<bool> covered(owner.size());
    for (size_t i = 0; i < owner.size(); ++i)
        covered[i] = owner[i] >= 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t at = static_cast<size_t>(y) * width + x;
            if (owner[at] < 0) {
                bool near = false;
                for (int dy = -kOutline; dy <= kOutline && !near; ++dy)
                    for (int dx = -kOutline; dx <= kOutline && !near; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        // The bounds tests must come before the index, which they guard.
                        near = nx >= 0 && ny >= 0 && nx < width && ny < height
                            && owner[static_cast<size_t>(ny) * width + nx] >= 0;
                    }
                if (near) {
                    covered[at] = true;
                    finished[at] = kOutlineColour;
                }
                continue;
            }
            // Looking only right and down puts the seam on one side of a boundary, one sample
            // thick. Empty neighbours do not count, as the outline covers that edge.
            const int right = x + 1 < width ? owner[at + 1] : -1;
            const int below = y + 1 < height ? owner[at + width] : -1;
            if ((right >= 0 && right != owner[at]) || (below >= 0 && below != owner[at]))
                finished[at] = kSeamColour;
        }

    for (int y = 0; y < frame.bottom - frame.top; ++y)
        for (int x = 0; x < frame.right - frame.left; ++x) {
            int count = 0, r = 0, g = 0, b = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const size_t at = static_cast<size_t>(y * kSamples + sy) * width + x * kSamples + sx;
                    if (!covered[at])
                        continue;
                    ++count;
                    r += finished[at].r;
                    g += finished[at].g;
                    b += finished[at].b;
                }
            // At least 8 of the 16 samples must be covered, which also keeps count above zero for
            // the division. The average takes covered samples alone, so the background does not
            // darken the edges.
            if (count * 2 < kSamples * kSamples)
                continue;
            target.Set(frame.left + x, frame.top + y,
                Rgb { static_cast<uint8_t>(r / count), static_cast<uint8_t>(g / count),
                    static_cast<uint8_t>(b / count) });
        }
}

} // namespace tools
