#include "Camouflage.h"

#include "BmpWrite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

namespace {

const char* const navies[] = { "USN", "RN", "KM", "IJN" };

struct Tone {
    int r, g, b;
};

// The plain paint of each navy, light to dark.
void NavyTones(const std::string& navy, Tone tones[3])
{
    if (navy == "USN") {
        tones[0] = { 150, 158, 168 };
        tones[1] = { 104, 114, 126 };
        tones[2] = { 62, 72, 90 };
    } else if (navy == "RN") {
        tones[0] = { 190, 196, 200 };
        tones[1] = { 150, 156, 160 };
        tones[2] = { 92, 104, 112 };
    } else if (navy == "KM") {
        tones[0] = { 182, 184, 186 };
        tones[1] = { 128, 130, 132 };
        tones[2] = { 70, 72, 76 };
    } else {
        tones[0] = { 136, 140, 146 };
        tones[1] = { 96, 100, 106 };
        tones[2] = { 58, 62, 68 };
    }
}

uint32_t Hash(int x, int y, int seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u
        + static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Smooth noise in 0..1 over cells of the given size.
double Blotch(int x, int y, int cell, int seed)
{
    const double fx = static_cast<double>(x) / cell, fy = static_cast<double>(y) / cell;
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const double sx = fx - x0, sy = fy - y0;
    auto at = [&](int i, int j) { return (Hash(i, j, seed) & 0xFFFF) / 65535.0; };
    const double a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const double b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

// Which tone (0 light, 1 middle, 2 dark) a texel of a scheme takes. u runs
// along the ship, v from the deck edge (0) down to the waterline (1).
int SchemeTone(int scheme, int x, int y, int width, int height)
{
    const double u = (x + 0.5) / width, v = (y + 0.5) / height;
    switch (scheme) {
    case 0: // plain
    case 1:
        return 1;
    case 2: // dark hull below a light upper band
        return v < 0.35 ? 0 : 2;
    case 3: { // dazzle: slanted bands
        const double band = std::fmod(u * 9 + v * 1.6, 3.0);
        return static_cast<int>(band);
    }
    case 4: // soft blotches
        return Blotch(x, y, 12, 4) < 0.45 ? 2 : 1;
    case 5: // dark overall
        return 2;
    case 6: // light overall
        return 0;
    case 7: { // broken splinter pattern
        const double n = Blotch(x, y, 8, 7) + 0.3 * std::sin(u * 40);
        return n < 0.45 ? 0 : (n < 0.8 ? 1 : 2);
    }
    default: { // graded: darker toward the waterline, broken by blotches
        const double n = v + 0.5 * (Blotch(x, y, 10, 8) - 0.5);
        return n < 0.35 ? 0 : (n < 0.7 ? 1 : 2);
    }
    }
}

// Scheme 8 and the odd schemes lean to sea blue or green, the others keep the navy's greys.
Tone Tinted(Tone t, int scheme)
{
    if (scheme == 7) {
        return { t.r * 80 / 100, t.g * 92 / 100, std::min(255, t.b * 110 / 100) };
    }
    if (scheme == 8) {
        return { t.r * 85 / 100, std::min(255, t.g * 105 / 100), t.b * 88 / 100 };
    }
    return t;
}

bool WritePicture(const std::string& path, int width, int height, int scheme, const Tone base[3], int grain, bool boot,
    std::string& error)
{
    // Three tones and the boot-topping, each in four shades of grain.
    std::vector<bmp::Rgb> palette;
    const Tone bootTone { 38, 40, 44 };
    for (int t = 0; t < 4; ++t) {
        const Tone tone = t < 3 ? Tinted(base[t], scheme) : bootTone;
        for (int s = 0; s < 4; ++s) {
            const int d = (s - 2) * 4;
            palette.push_back({ static_cast<uint8_t>(std::clamp(tone.r + d, 0, 255)),
                static_cast<uint8_t>(std::clamp(tone.g + d, 0, 255)),
                static_cast<uint8_t>(std::clamp(tone.b + d, 0, 255)) });
        }
    }
    // The loader puts the file's bottom row on the texture's first row, so
    // texture row y (v from the deck edge down) is picture row height - 1 - y.
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int tone = SchemeTone(scheme, x, y, width, height);
            if (boot && (y + 0.5) / height >= bootTopping)
                tone = 3;
            const int shade = static_cast<int>(Hash(x, y, grain) % 4);
            pixels[static_cast<size_t>((height - 1 - y) * width + x)] = static_cast<uint8_t>(tone * 4 + shade);
        }
    }
    return bmp::Write8(path, width, height, pixels, palette, &error);
}

} // namespace

std::string HullTexture(const std::string& navy)
{
    return "HULL" + navy + ".BMP";
}
std::string GunTexture(const std::string& navy)
{
    return "GUN" + navy + ".BMP";
}

namespace {

const char* const deckNames[]
    = { "DECKWOOD.BMP", "DECKLINO.BMP", "DECKSTEELUSN.BMP", "DECKSTEELRN.BMP", "DECKSTEELKM.BMP", "DECKSTEELIJN.BMP" };

// Planks run along the ship (u) with butt joints staggered plank by plank; v runs across the deck.
bool WriteDeck(const std::string& path, const Tone& light, const Tone& dark, bool planked, std::string& error)
{
    const int width = 256, height = 32;
    std::vector<bmp::Rgb> palette;
    for (const Tone& t : { light, dark })
        for (int s = 0; s < 4; ++s) {
            const int d = (s - 2) * 5;
            palette.push_back({ static_cast<uint8_t>(std::clamp(t.r + d, 0, 255)),
                static_cast<uint8_t>(std::clamp(t.g + d, 0, 255)), static_cast<uint8_t>(std::clamp(t.b + d, 0, 255)) });
        }
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int tone = 0;
            int shade = static_cast<int>(Hash(x / 3, y, 21) % 4);
            if (planked) {
                const int plank = y / 2;
                const int joint = static_cast<int>(Hash(plank, 0, 22) % 24);
                shade = static_cast<int>(Hash(plank, (x + joint) / 24, 23) % 4);
                tone = (y % 2 == 1 || (x + joint) % 24 == 0) ? 1 : 0;
            } else {
                tone = Hash(x / 16, y / 8, 24) % 9 == 0 ? 1 : 0; // patched plates
            }
            pixels[static_cast<size_t>((height - 1 - y) * width + x)] = static_cast<uint8_t>(tone * 4 + shade);
        }
    return bmp::Write8(path, width, height, pixels, palette, &error);
}

} // namespace

std::string DeckTexture(const std::string& covering, const std::string& navy)
{
    if (covering == "wood")
        return deckNames[0];
    if (covering == "linoleum")
        return deckNames[1];
    return "DECKSTEEL" + navy + ".BMP";
}

const char* const* DeckTextureNames(int& count)
{
    count = static_cast<int>(std::size(deckNames));
    return deckNames;
}

bool WriteCamouflage(const std::string& folder, std::string& error)
{
    // Decks: teak, red-brown linoleum, and each navy's deck grey; the loader asks the
    // hull's textures by scheme too, so every scheme gets the same covering.
    const struct {
        const char* name;
        Tone light, dark;
        bool planked;
    } decks[] = {
        { "DECKWOOD", { 176, 150, 112 }, { 112, 90, 62 }, true },
        { "DECKLINO", { 132, 82, 62 }, { 98, 60, 46 }, false },
        { "DECKSTEELUSN", { 84, 96, 116 }, { 62, 72, 90 }, false },
        { "DECKSTEELRN", { 96, 100, 104 }, { 70, 74, 78 }, false },
        { "DECKSTEELKM", { 108, 110, 112 }, { 80, 82, 86 }, false },
        { "DECKSTEELIJN", { 92, 94, 98 }, { 68, 70, 74 }, false },
    };
    for (const auto& d : decks)
        for (int scheme = 0; scheme <= camouflageSchemes; ++scheme) {
            const std::string suffix = scheme == 0 ? ".BMP" : "_" + std::to_string(scheme) + ".BMP";
            if (!WriteDeck(folder + "/" + d.name + suffix, d.light, d.dark, d.planked, error))
                return false;
        }
    for (const char* navy : navies) {
        Tone tones[3];
        NavyTones(navy, tones);
        for (int scheme = 0; scheme <= camouflageSchemes; ++scheme) {
            const std::string suffix = scheme == 0 ? ".BMP" : "_" + std::to_string(scheme) + ".BMP";
            const std::string stem = std::string(navy) + suffix;
            if (!WritePicture(folder + "/HULL" + stem, 256, 64, scheme, tones, 11, true, error)
                || !WritePicture(folder + "/GUN" + stem, 32, 32, scheme, tones, 12, false, error)) {
                return false;
            }
        }
    }
    return true;
}
