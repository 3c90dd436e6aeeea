// Draws the textures of the 3D view: 8-bit pictures with a colour ramp as
// palette, and for "xx" names an alpha companion whose pixel values are the
// alpha. Everything is computed from fixed seeds, so the output never changes.
// Usage: texmake <folder> name:frames ...
#include "BmpWrite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Hash noise in 0..1, tileable over period cells.
float Hash(int x, int y, int seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u
        + static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

float ValueNoise(float x, float y, int period, int seed)
{
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - x0, fy = y - y0;
    auto at
        = [&](int i, int j) { return Hash(((i % period) + period) % period, ((j % period) + period) % period, seed); };
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

// Sum of octaves, tileable over the picture of size (cells of the first octave = base).
float Fractal(float u, float v, int base, int seed)
{
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < 4; ++o) {
        int period = base << o;
        sum += amp * ValueNoise(u * period, v * period, period, seed + o * 17);
        norm += amp;
        amp *= 0.5f;
    }
    return sum / norm;
}

struct Look {
    bmp::Rgb dark, light; // colour ramp from intensity 0 to 1
    bool alphaByIntensity = true;
};

Look LookOf(const std::string& stem)
{
    auto rgb = [](int r, int g, int b) { return bmp::Rgb { uint8_t(r), uint8_t(g), uint8_t(b) }; };
    if (stem == "Comb")
        return { rgb(120, 40, 0), rgb(255, 240, 160) };
    if (stem == "Smoke" || stem == "SS")
        return { rgb(90, 90, 95), rgb(225, 225, 230) };
    if (stem == "Explo")
        return { rgb(140, 20, 0), rgb(255, 230, 120) };
    if (stem == "BlackSmoke")
        return { rgb(10, 10, 10), rgb(70, 65, 60) };
    if (stem == "Flare" || stem == "StarShell" || stem == "RunningLight")
        return { rgb(200, 200, 120), rgb(255, 255, 240) };
    if (stem == "Tracer")
        return { rgb(220, 120, 20), rgb(255, 240, 180) };
    if (stem == "HitParticle" || stem == "Particle")
        return { rgb(150, 60, 10), rgb(255, 210, 120) };
    if (stem.find("Moon") != std::string::npos)
        return { rgb(150, 150, 140), rgb(250, 250, 235) };
    if (stem == "Splashtex" || stem.find("Wake") != std::string::npos || stem == "SpreadTex")
        return { rgb(170, 190, 200), rgb(255, 255, 255) };
    if (stem == "Damage")
        return { rgb(20, 15, 10), rgb(80, 60, 40) };
    if (stem == "Cloud")
        return { rgb(200, 205, 215), rgb(255, 255, 255) };
    return { rgb(30, 70, 90), rgb(70, 130, 150) };
}

// Intensity (colour) and coverage (alpha) of one texel, u and v in 0..1, t the frame's share of the series.
void Shape(const std::string& stem, float u, float v, float t, int seed, float& intensity, float& cover)
{
    float dx = u - 0.5f, dy = v - 0.5f;
    float r = std::sqrt(dx * dx + dy * dy) * 2.0f; // 0 centre, 1 edge
    float n = Fractal(u, v, 4, seed);
    if (stem == "Cloud") {
        float c = Fractal(u, v, 4, seed);
        intensity = 0.6f + 0.4f * c;
        cover = std::clamp((c - 0.45f) * 3.0f, 0.0f, 1.0f);
        return;
    }
    if (stem.find("Wake") != std::string::npos || stem == "SpreadTex" || stem == "Damage") {
        float streak = Fractal(u * 0.5f, v, 4, seed);
        float edge = 1.0f - std::fabs(dx) * 2.0f;
        intensity = 0.5f + 0.5f * streak;
        cover = std::clamp(edge * 1.5f * (0.4f + streak), 0.0f, 1.0f);
        return;
    }
    if (stem.find("Moon") != std::string::npos) {
        float lit = 1.0f;
        if (stem == "HalfMoon")
            lit = dx > 0 ? 1.0f : 0.0f;
        if (stem == "QuarterMoon")
            lit = dx > 0.25f ? 1.0f : 0.0f;
        intensity = 0.7f + 0.3f * n;
        cover = r < 0.9f ? lit : 0.0f;
        return;
    }
    if (stem == "Tracer" || stem == "Flare" || stem == "StarShell" || stem == "RunningLight") {
        float glow = std::clamp(1.0f - r, 0.0f, 1.0f);
        intensity = glow;
        cover = std::clamp(glow * glow * 1.5f * (1.0f - 0.5f * t), 0.0f, 1.0f);
        return;
    }
    if (stem == "Splashtex") {
        // A water column seen from the side: the splash mesh maps its peak to the middle and its
        // foot to the edges, so the cover reaches out to the foot and frays there into spray.
        float edge = std::clamp((0.9f - r + 0.3f * (n - 0.5f)) / 0.3f, 0.0f, 1.0f);
        intensity = std::clamp(0.55f + 0.45f * n - 0.2f * r, 0.0f, 1.0f);
        cover = std::clamp(edge * (0.7f + 0.4f * n), 0.0f, 1.0f);
        return;
    }
    // Puffs: a ragged ball that grows and thins out over the series.
    float radius = 0.45f + 0.5f * t;
    float edge = std::clamp((radius - r + 0.25f * (n - 0.5f)) / 0.25f, 0.0f, 1.0f);
    float fade = stem == "Comb" || stem == "Explo" || stem == "HitParticle" || stem == "Particle" ? 1.0f - 0.85f * t
                                                                                                  : 1.0f - 0.6f * t;
    intensity = std::clamp((1.0f - r) * 0.6f + n * 0.6f - 0.5f * t, 0.0f, 1.0f);
    cover = std::clamp(edge * fade * (0.6f + 0.6f * n), 0.0f, 1.0f);
}

bool WritePicture(const std::string& folder, const std::string& file, int size, const std::vector<uint8_t>& surfaceRows,
    const std::vector<bmp::Rgb>& palette)
{
    // The game's texture reader puts the file's first stored row on top; bmp::Write8 stores the bottom
    // row first. Flipping here keeps the picture upright on screen.
    std::vector<uint8_t> topDown(surfaceRows.size());
    for (int y = 0; y < size; ++y)
        std::memcpy(&topDown[static_cast<size_t>(y) * size], &surfaceRows[static_cast<size_t>(size - 1 - y) * size],
            static_cast<size_t>(size));
    std::string error;
    if (!bmp::Write8(folder + "/" + file, size, size, topDown, palette, &error)) {
        std::fprintf(stderr, "texmake: %s: %s\n", file.c_str(), error.c_str());
        return false;
    }
    return true;
}

bool MakeSea(const std::string& folder, const std::string& name, bool stormy)
{
    // One tile covers 240 m of sea: broad swells and wave trains that repeat only at the tile's
    // edges, over a fine ripple layer, so that the repeat does not read as a grid at battle ranges.
    const int size = 256;
    std::vector<bmp::Rgb> palette(256);
    bmp::Rgb dark = stormy ? bmp::Rgb { 40, 52, 60 } : bmp::Rgb { 18, 56, 84 };
    bmp::Rgb light = stormy ? bmp::Rgb { 120, 130, 135 } : bmp::Rgb { 86, 146, 172 };
    for (int i = 0; i < 256; ++i) {
        float t = i / 255.0f;
        palette[i] = { uint8_t(dark.r + (light.r - dark.r) * t), uint8_t(dark.g + (light.g - dark.g) * t),
            uint8_t(dark.b + (light.b - dark.b) * t) };
    }
    const float twoPi = 2.0f * 3.14159265f;
    // Wave trains as (cycles across, cycles down, weight): whole cycles keep the tile seamless.
    const float trains[][3]
        = { { 3, 1, 0.30f }, { 2, -3, 0.22f }, { 5, 2, 0.16f }, { -7, 4, 0.10f }, { 11, 6, 0.06f } };
    std::vector<uint8_t> pixels(size * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float u = x / float(size), v = y / float(size);
            float broad = Fractal(u, v, 2, stormy ? 91 : 7);
            float waves = 0.0f, weights = 0.0f;
            for (const auto& w : trains) {
                float phase = (u * w[0] + v * w[1]) * twoPi + 4.0f * broad;
                waves += w[2] * (0.5f + 0.5f * std::sin(phase));
                weights += w[2];
            }
            waves /= weights;
            float detail = Fractal(u, v, 32, stormy ? 93 : 11);
            float crest = std::clamp((waves - 0.8f) * 4.0f, 0.0f, 1.0f) * detail;
            float value = broad * 0.35f + waves * 0.4f + detail * 0.25f + crest * (stormy ? 0.5f : 0.3f);
            pixels[y * size + x] = uint8_t(std::clamp(value, 0.0f, 1.0f) * 255);
        }
    }
    return WritePicture(folder, name + ".bmp", size, pixels, palette);
}

bool MakeEffect(const std::string& folder, const std::string& name, int frames)
{
    bool withAlpha = name.rfind("xx", 0) == 0;
    std::string stem = name.substr(withAlpha ? 2 : 1);
    Look look = LookOf(stem);
    const int size = stem == "Cloud" ? 128 : 32;
    std::vector<bmp::Rgb> palette(256), greys(256);
    for (int i = 0; i < 256; ++i) {
        float t = i / 255.0f;
        palette[i] = { uint8_t(look.dark.r + (look.light.r - look.dark.r) * t),
            uint8_t(look.dark.g + (look.light.g - look.dark.g) * t),
            uint8_t(look.dark.b + (look.light.b - look.dark.b) * t) };
        greys[i] = { uint8_t(i), uint8_t(i), uint8_t(i) };
    }
    // Black is left out by the colour key; "xx" pictures use it too, for devices without alpha textures.
    palette[0] = { 0, 0, 0 };
    int count = frames == 0 ? 1 : frames;
    for (int f = 0; f < count; ++f) {
        float t = count > 1 ? f / float(count - 1) : 0.0f;
        std::vector<uint8_t> colour(size * size), alpha(size * size);
        int seed = static_cast<int>(std::hash<std::string> {}(stem)&0xFFFF) + f * 31;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                float intensity, cover;
                Shape(stem, (x + 0.5f) / size, (y + 0.5f) / size, t, seed, intensity, cover);
                uint8_t c = uint8_t(std::clamp(intensity, 0.0f, 1.0f) * 255);
                c = cover < 0.35f ? 0 : std::max<uint8_t>(c, 1);
                colour[y * size + x] = c;
                alpha[y * size + x] = uint8_t(std::clamp(cover, 0.0f, 1.0f) * 255);
            }
        }
        std::string base = frames == 0 ? name : name + std::to_string(f + 1);
        if (!WritePicture(folder, base + ".bmp", size, colour, palette))
            return false;
        if (withAlpha && !WritePicture(folder, base + "Alpha.bmp", size, alpha, greys))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: texmake <folder> name:frames ...\n");
        return 2;
    }
    std::string folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (int i = 2; i < argc; ++i) {
        std::string entry = argv[i];
        size_t colon = entry.find(':');
        if (colon == std::string::npos) {
            std::fprintf(stderr, "texmake: bad entry \"%s\"\n", entry.c_str());
            return 2;
        }
        std::string name = entry.substr(0, colon);
        int frames = std::atoi(entry.c_str() + colon + 1);
        bool ok = name == "NewOcean1" ? MakeSea(folder, name, false)
            : name == "OceanD1"       ? MakeSea(folder, name, true)
                                      : MakeEffect(folder, name, frames);
        if (!ok)
            return 1;
    }
    return 0;
}
