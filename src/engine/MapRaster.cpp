/*
 * Draws into 16-bit pixel memory on the CPU, with one shared sine table behind the sprite
 * rotation. RotScale locks and unlocks its output itself, while the circle, line and triangle
 * routines write into a surface the caller has already locked and return at once when its pixel
 * pointer is null. Angles are normalised before they index the table, which keeps the index inside
 * it. The shape routines limit coordinates before they write, since the row helper checks nothing.
 */
#include "engine/MapRaster.h"

#include "platform/Log.h"
#include "platform/Surface.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

namespace engine {

namespace {

constexpr double kDegreesToRadians = 0.017453292;

// Entries run on to 450 degrees so that a cosine can be read 90 entries further along, even for
// angle 360.
double sineTable[kSineTableSize];
bool sineTableBuilt = false;

} // namespace

void BuildSineTable()
{
    if (sineTableBuilt)
        return;
    for (int i = 0; i < kSineTableSize; ++i)
        sineTable[i] = std::sin(i * kDegreesToRadians);
    sineTableBuilt = true;
}

const double* SineTable()
{
    BuildSineTable();
    return sineTable;
}

double NormaliseTableAngle(double angle)
{
    // Non-finite or huge angles have no whole-turn count; they draw as 0.
    if (!std::isfinite(angle) || std::fabs(angle) > 1.0e9)
        return 0.0;
    // The cast and division cut towards zero, so the negative branch adds one turn more: -450
    // gives turns -1, and -450 + 360 + 360 = 270.
    const long long turns = static_cast<long long>(angle) / 360;
    if (angle >= 0.0)
        return angle - static_cast<double>(turns) * 360.0;
    return angle + static_cast<double>(-turns) * 360.0 + 360.0;
}

void RotateByTable(double x, double y, double* outX, double* outY, double angle, double scale)
{
    const double* table = SineTable();
    // The fraction of a degree is cut off, so 45.9 turns by 45 degrees.
    const int i = static_cast<int>(NormaliseTableAngle(angle));
    const double s = scale * table[i];
    const double c = scale * table[i + 90];
    *outX = x * c + y * s;
    *outY = -x * s + y * c;
}

// Works backwards from the output: each output pixel looks up the source pixel that lands on it,
// so enlarging leaves no holes. The source must have no padding between rows, since they are
// addressed by width alone.
void RotScale(const uint16_t* source, int height, int width, platform::Surface* output, float angle, float scale)
{
    // Lock is called only once the arguments pass, so the log line below also covers bad
    // arguments.
    uint16_t* pixels = output && source && width > 0 && height > 0 ? output->Lock() : nullptr;
    if (!pixels) {
        platform::DebugOutput("RotScale: Could not lock output surface!\n");
        return;
    }
    // A zero scale would step by infinity; nothing of the sprite is visible then.
    const double k = scale != 0.0f && std::isfinite(scale) ? 1.0 / scale : 1.0e9;
    const double a = NormaliseTableAngle(angle);
    double rowX, rowY, colX, colY, startX, startY;
    // The source steps per output row and column are constant, so the table is not needed inside
    // the loops. They use the inverse scale: at scale 2 and angle 0, colX is 0.5 and each source
    // pixel covers two output columns.
    RotateByTable(0.0, 1.0, &rowX, &rowY, a, k);
    RotateByTable(1.0, 0.0, &colX, &colY, a, k);
    const double halfW = width / 2.0, halfH = height / 2.0;
    // Offset from the source's centre for output pixel (0, 0). A 40-wide source at scale 2 and
    // angle 0 starts at -10, so sx begins at 10 and reaches the centre, 20, at output column 20.
    RotateByTable(-halfW, -halfH, &startX, &startY, a, k);
    const int pitch = output->PitchPixels();
    for (int y = 0; y < output->Height(); ++y) {
        double u = startX, v = startY;
        uint16_t* row = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
        for (int x = 0; x < output->Width(); ++x) {
            // The range is tested on the fractional values, because the cast would turn -0.5 into
            // column 0.
            const double sx = u + halfW, sy = v + halfH;
            if (sx >= 0.0 && sx < width && sy >= 0.0 && sy < height)
                row[x] = source[static_cast<int>(sy) * width + static_cast<int>(sx)];
            else
                row[x] = source[0];
            u += colX;
            v += colY;
        }
        startX += rowX;
        startY += rowY;
    }
    output->Unlock();
}

namespace {

// The clip cut to the picture, so that a caller's clip can never reach past it.
Rect CutToPicture(const Rect& clip, const LockedSurface& target)
{
    // A clip wholly off the picture gives a rectangle whose edges meet or cross, and no pixel
    // passes that.
    return Rect { std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, target.width),
        std::min(clip.bottom, target.height) };
}

uint16_t* Row(const LockedSurface& target, int y)
{
    // Pitch is in bytes but the pointer steps in 16-bit pixels, hence the halving.
    return target.pixels + static_cast<std::ptrdiff_t>(y) * (target.pitch / 2);
}

int ClampChannel(int v, int top)
{
    return v < 0 ? 0 : (v > top ? top : v);
}

} // namespace

void DrawCircle16(
    int cx, int cy, int radius, const LockedSurface& target, float r, float g, float b, const Rect& clip, int dashed)
{
    if (!target.pixels)
        return;
    const uint16_t colour = platform::PackColour(r, g, b);
    const Rect c = CutToPicture(clip, target);
    auto plot = [&](int px, int py) {
        if (px >= c.left && px < c.right && py >= c.top && py < c.bottom)
            Row(target, py)[px] = colour;
    };
    // Walks one octant from the axis to the diagonal and mirrors each step eight ways. Radius 3
    // gives (0, 3), (1, 3), (2, 2); radius 0 plots the centre alone and a negative radius nothing.
    int x = 0, y = radius, d = 1 - radius, n = 0;
    while (y >= x) {
        if (!(dashed == 1 && ((n / 4) & 1))) {
            plot(cx + x, cy + y);
            plot(cx - x, cy + y);
            plot(cx + x, cy - y);
            plot(cx - x, cy - y);
            plot(cx + y, cy + x);
            plot(cx - y, cy + x);
            plot(cx + y, cy - x);
            plot(cx - y, cy - x);
        }
        ++n;
        ++x;
        // A negative d means the midpoint between the two candidate pixels lies inside the circle,
        // so y stays; otherwise y moves in by one. Both increments use the already advanced x.
        if (d < 0) {
            d += 2 * x + 1;
        } else {
            --y;
            d += 2 * (x - y) + 1;
        }
    }
}

void DrawTwoColourLine16(int x0, int y0, int x1, int y1, const LockedSurface& target, float rA, float gA, float bA,
    float rB, float gB, float bB, int flags, const Rect& clip)
{
    if (!target.pixels)
        return;
    const uint16_t colourA = platform::PackColour(rA, gA, bA);
    const uint16_t colourB = platform::PackColour(rB, gB, bB);
    // The strict test below keeps the clip's left column and top row clear; the cut only
    // keeps the right and bottom inside the picture.
    const Rect c { clip.left, clip.top, std::min(clip.right, target.width), std::min(clip.bottom, target.height) };
    // The test in step is strict, so a limit of -1 still lets column 0 through; anything lower
    // would admit negative columns.
    const int left = std::max(c.left, -1), top = std::max(c.top, -1);
    uint16_t current = colourA;
    bool gap = false;
    int count = 0;
    auto write = [&](int x, int y) { Row(target, y)[x] = current; };
    // across: the wide line's neighbours lie left and right (true) or above and below.
    auto step = [&](int x, int y, bool across) {
        if (!gap && left < x && x < c.right && top < y && y < c.bottom) {
            write(x, y);
            if (flags & LineWide) {
                if (across) {
                    // Each neighbour needs its own test, as the centre pixel may lie on the last
                    // permitted column.
                    if (x < c.right - 1)
                        write(x + 1, y);
                    if (x > left + 1)
                        write(x - 1, y);
                } else {
                    if (y < c.bottom - 1)
                        write(x, y + 1);
                    if (y > top + 1)
                        write(x, y - 1);
                }
            }
        }
        // Clipped points count too, so the pattern stays fixed to the line's starting point
        // whatever the clip. With both style flags set, dashing wins.
        if (++count > 3) {
            count = 0;
            if (flags & LineDashed)
                gap = !gap;
            else if (flags & LineAlternating)
                current = current == colourA ? colourB : colourA;
        }
    };
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    if (x0 == x1) {
        const int dy = y1 >= y0 ? 1 : -1;
        // The end test follows the draw, so a line whose ends coincide still gives one pixel.
        for (int y = y0;; y += dy) {
            step(x0, y, true);
            if (y == y1)
                break;
        }
    } else if (y0 == y1) {
        for (int x = x0; x <= x1; ++x)
            step(x, y0, false);
    } else if (std::abs(y1 - y0) < x1 - x0) {
        // One point per column; the slope is below 1 in size, so y moves at most one row. From (0,
        // 0) to (8, 4), columns 0 to 3 get rows 0, 1, 1, 2.
        const float m = static_cast<float>(y1 - y0) / static_cast<float>(x1 - x0);
        float yf = static_cast<float>(y0);
        int y = y0;
        for (int x = x0; x <= x1; ++x) {
            step(x, y, false);
            yf += m;
            if (static_cast<int>(yf + 0.5f) != y)
                y += m > 0.0f ? 1 : -1;
        }
    } else {
        // One point per row; exact diagonals come here too. As x1 > x0, a negative m means y
        // decreases, so dy takes over the sign and x only ever grows.
        float m = static_cast<float>(x1 - x0) / static_cast<float>(y1 - y0);
        int dy = 1;
        if (m < 0.0f) {
            m = -m;
            dy = -1;
        }
        float xf = static_cast<float>(x0);
        int x = x0;
        for (int y = y0;; y += dy) {
            step(x, y, true);
            if (y == y1)
                break;
            xf += m;
            if (static_cast<int>(xf + 0.5f) != x)
                ++x;
        }
    }
}

void FillTriangle16(const Point corners[3], float r, float g, float b, const LockedSurface& target)
{
    if (!target.pixels)
        return;
    constexpr int kLastRow = 315;
    constexpr int kLastColumn = 576;
    // Signed amounts in channel units, cut towards zero: r of -0.5 gives -15.
    const int dr = static_cast<int>(r * 31.0f), dg = static_cast<int>(g * 63.0f), db = static_cast<int>(b * 31.0f);
    Point p[3] = { corners[0], corners[1], corners[2] };
    // Three swaps order the corners by y, which the edge stepping below depends on.
    if (p[1].y < p[0].y)
        std::swap(p[0], p[1]);
    if (p[2].y < p[0].y)
        std::swap(p[0], p[2]);
    if (p[2].y < p[1].y)
        std::swap(p[1], p[2]);

    auto fillRow = [&](int y, float xa, float xb) {
        if (y < 0 || y >= target.height)
            return;
        // The last column serves as an exclusive end. If from is not below to, the row draws
        // nothing.
        int from = std::clamp(static_cast<int>(std::min(xa, xb)), 0, kLastColumn);
        int to = std::clamp(static_cast<int>(std::max(xa, xb)), 0, kLastColumn);
        to = std::min(to, target.width);
        uint16_t* row = Row(target, y);
        for (int x = from; x < to; ++x) {
            const uint16_t v = row[x];
            // Clamping each channel keeps a sum such as 28 + 10 at 31 and stops it spilling into
            // the neighbouring bits.
            const int cr = ClampChannel((v >> 11) + dr, 31);
            const int cg = ClampChannel(((v >> 5) & 63) + dg, 63);
            const int cb = ClampChannel((v & 31) + db, 31);
            row[x] = static_cast<uint16_t>(cr << 11 | cg << 5 | cb);
        }
    };

    // All three corners on one row: no edge has a height to step along.
    if (p[0].y == p[2].y) {
        if (p[0].y <= kLastRow) {
            const int lo = std::min({ p[0].x, p[1].x, p[2].x }), hi = std::max({ p[0].x, p[1].x, p[2].x });
            fillRow(p[0].y, static_cast<float>(lo), static_cast<float>(hi));
        }
        return;
    }
    // The long edge runs from the top corner to the bottom one; the short edges meet at the
    // middle corner. A short edge of no height (a flat top or bottom) is never stepped along.
    float xl = static_cast<float>(p[0].x);
    const float dl = static_cast<float>(p[2].x - p[0].x) / static_cast<float>(p[2].y - p[0].y);
    float xr = static_cast<float>(p[0].x);
    float dr2 = p[1].y > p[0].y ? static_cast<float>(p[1].x - p[0].x) / static_cast<float>(p[1].y - p[0].y) : 0.0f;
    for (int y = p[0].y; y <= p[2].y; ++y) {
        // The short side changes edge here. Setting xr to the corner drops accumulated rounding
        // and also handles a flat top, where this happens on the first row. Corners (0, 0), (10,
        // 10), (0, 20) give xr 5 on row 5, 10 on row 10 and 5 on row 15.
        if (y == p[1].y) {
            xr = static_cast<float>(p[1].x);
            dr2 = p[2].y > p[1].y ? static_cast<float>(p[2].x - p[1].x) / static_cast<float>(p[2].y - p[1].y) : 0.0f;
        }
        if (y > kLastRow)
            return;
        fillRow(y, xl, xr);
        // The edges also step on rows above the picture, so the first visible row starts at the
        // right columns.
        xl += dl;
        xr += dr2;
    }
}

bool RectsOverlap(const Rect& a, const Rect& b)
{
    // Rectangles that merely touch count: a right edge of 10 overlaps a left edge of 10.
    return a.bottom >= b.top && b.bottom >= a.top && a.right >= b.left && b.right >= a.left;
}

} // namespace engine
