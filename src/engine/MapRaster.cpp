#include "engine/MapRaster.h"

#include "platform/Log.h"

#include <cmath>
#include <cstddef>

namespace engine {

namespace {

constexpr double kDegreesToRadians = 0.017453292;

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
    const long long turns = static_cast<long long>(angle) / 360;
    if (angle >= 0.0)
        return angle - static_cast<double>(turns) * 360.0;
    return angle + static_cast<double>(-turns) * 360.0 + 360.0;
}

void RotateByTable(double x, double y, double* outX, double* outY, double angle, double scale)
{
    const double* table = SineTable();
    const int i = static_cast<int>(NormaliseTableAngle(angle));
    const double s = scale * table[i];
    const double c = scale * table[i + 90];
    *outX = x * c + y * s;
    *outY = -x * s + y * c;
}

void RotScale(const uint16_t* source, int height, int width, platform::Surface* output, float angle, float scale)
{
    uint16_t* pixels = output && source && width > 0 && height > 0 ? output->Lock() : nullptr;
    if (!pixels) {
        platform::DebugOutput("RotScale: Could not lock output surface!\n");
        return;
    }
    // A zero scale would step by infinity; nothing of the sprite is visible then.
    const double k = scale != 0.0f && std::isfinite(scale) ? 1.0 / scale : 1.0e9;
    const double a = NormaliseTableAngle(angle);
    double rowX, rowY, colX, colY, startX, startY;
    RotateByTable(0.0, 1.0, &rowX, &rowY, a, k);
    RotateByTable(1.0, 0.0, &colX, &colY, a, k);
    const double halfW = width / 2.0, halfH = height / 2.0;
    RotateByTable(-halfW, -halfH, &startX, &startY, a, k);
    const int pitch = output->PitchPixels();
    for (int y = 0; y < output->Height(); ++y) {
        double u = startX, v = startY;
        uint16_t* row = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
        for (int x = 0; x < output->Width(); ++x) {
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

} // namespace engine
