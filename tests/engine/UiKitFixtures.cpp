/*
 * Gives the UI tests a font, a host and a picture check that need no game data. Rows of text
 * become a surface, which serves as the font strip. ScriptedHost replaces the global engine::Ui()
 * for its lifetime: reading the cursor moves the script on, and the button then answers from the
 * same frame. Surfaces are compared with golden files as encoded BMP bytes, so the encoder's
 * output must stay stable or every golden file has to be rewritten.
 */
#include "UiKitFixtures.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace uikit {

// The literal is split because a hex escape takes in every hex digit that follows: unsplit, the D
// would become part of the escape.
const char* const kFixtureGlyphs = "ABC\xE4"
                                   "D";

platform::Surface SurfaceFromArt(const std::vector<std::string>& rows, uint16_t ink)
{
    // The first row sets the width, so there must be at least one row and none may be longer than
    // the first.
    platform::Surface s(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            if (rows[y][x] == '#')
                s.SetPixel(static_cast<int>(x), static_cast<int>(y), ink);
    return s;
}

platform::Surface FixtureStrip()
{
    // Columns: A 0-2, black 3, B 4-5, black 6 and 7 (C gets width 0), ä 8-10, black 11, D 12.
    return SurfaceFromArt({
        ".#..##..#.#.#",
        "#.#.#.......#",
        "###.##..###.#",
        "#.#.#...#.#..",
        "#.#.##..###.#",
        ".............",
    });
}

void LoadFixtureFont(BitMapFont& font, const char* glyphs)
{
    font.LoadFromSurface("Fixture.bmp", FixtureStrip(), glyphs ? glyphs : kFixtureGlyphs);
}

ScriptedHost::ScriptedHost()
    : saved(engine::Ui())
{
    back.Create(640, 480);
    engine::UiHost& ui = engine::Ui();
    // Start from an empty host, so that no callback of the previous one stays reachable.
    ui = engine::UiHost {};
    ui.backBuffer = &back;
    // Screens read the cursor first in each frame, so that is where the script moves on.
    ui.cursor = [this] {
        // Past the end of the script the cursor stands at -1,-1 with the button up, so further
        // frames are idle.
        if (next < frames.size())
            current = frames[next++];
        else
            current = Frame {};
        return Point { current.x, current.y };
    };
    ui.leftButtonDown = [this] { return current.down; };
    ui.playClickSound = [this] { ++clicks; };
    ui.flip = [this] { ++flips; };
    ui.loadBitmap = [this](const std::string& path, platform::Surface& out) {
        // Noted before the lookup, so that failed requests are listed as well.
        loaded.push_back(path);
        auto it = bitmaps.find(path);
        if (it == bitmaps.end())
            return false;
        it->second(out);
        return true;
    };
}

ScriptedHost::~ScriptedHost()
{
    engine::Ui() = saved;
}

void ScriptedHost::AddBitmap(const std::string& gamePath, int width, int height, uint16_t colour)
{
    // Only a recipe is kept; each load paints a new surface from the copied size and colour.
    bitmaps[gamePath] = [width, height, colour](platform::Surface& out) {
        out.Create(width, height);
        out.Fill(colour);
    };
}

void ScriptedHost::Script(std::vector<Frame> script)
{
    frames = std::move(script);
    // The current frame stays as it was until the next cursor reading.
    next = 0;
}

platform::Surface Crop(const platform::Surface& s, const Rect& r)
{
    platform::Surface out(r.right - r.left, r.bottom - r.top);
    out.BltFast(0, 0, s, &r);
    return out;
}

std::string EncodeSurface(const platform::Surface& s)
{
    const int w = s.Width(), h = s.Height();
    // BMP rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes of pixels and a
    // row of 16.
    const uint32_t row = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
    std::string out;
    // Writes the low byte first, as BMP wants its numbers.
    auto put = [&out](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    out += "BM";
    put(54 + row * h, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(w, 4);
    put(h, 4);
    put(1, 2);
    put(24, 2);
    for (int i = 0; i < 6; ++i)
        put(0, 4);
    for (int y = h - 1; y >= 0; --y) {
        size_t start = out.size();
        for (int x = 0; x < w; ++x) {
            // Splits 5-6-5 bits into blue, green and red bytes, leaving the low bits zero: 0xFFE0
            // becomes 0, 252, 248.
            const uint16_t v = s.GetPixel(x, y);
            out.push_back(static_cast<char>((v & 0x1F) << 3));
            out.push_back(static_cast<char>(((v >> 5) & 0x3F) << 2));
            out.push_back(static_cast<char>((v >> 11) << 3));
        }
        out.append(row - (out.size() - start), '\0');
    }
    return out;
}

::testing::AssertionResult MatchesGolden(const platform::Surface& s, const std::string& name)
{
    const std::string path = testsupport::GoldenPath("engine/" + name);
    const std::string bytes = EncodeSurface(s);
    // In update mode the picture is stored and passes without a comparison.
    if (testsupport::UpdateGolden()) {
        if (!testsupport::WriteFile(path, bytes))
            return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess();
    }
    std::string expected;
    if (!testsupport::ReadFile(path, expected))
        return ::testing::AssertionFailure() << "no golden file " << path << " (run with --update-golden)";
    if (expected != bytes) {
        // The bare name puts the picture in the working directory, away from the golden files.
        testsupport::WriteFile(name + ".actual.bmp", bytes);
        return ::testing::AssertionFailure()
            << name << " differs from " << path << "; picture written to " << name << ".actual.bmp";
    }
    return ::testing::AssertionSuccess();
}

} // namespace uikit
