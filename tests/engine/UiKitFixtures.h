#pragma once
// Shared helpers of the UI kit tests: a tiny hand-drawn font, a scripted host
// (cursor, button, bitmaps by name) and golden-image comparison.

#include "engine/BitMapFont.h"
#include "engine/UiHost.h"
#include "platform/Surface.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace uikit {

// Glyph string of the fixture font: A, B, a zero-width C, ä (held 2 rows low), D.
extern const char* const kFixtureGlyphs;
constexpr uint16_t kInk = 0xFFE0; // yellow in 16 bits

// The strip drawn from rows of '#' (ink) and '.' (black).
platform::Surface SurfaceFromArt(const std::vector<std::string>& rows, uint16_t ink = kInk);
platform::Surface FixtureStrip();
void LoadFixtureFont(BitMapFont& font, const char* glyphs = nullptr);

// One frame of scripted input.
struct Frame {
    int x = -1;
    int y = -1;
    bool down = false;
};

// Installs a host whose cursor and button follow a script, one step per cursor reading (once a frame),
// and whose bitmap reader makes plain pictures of registered sizes. Restores on destruction.
class ScriptedHost {
public:
    ScriptedHost();
    ~ScriptedHost();
    ScriptedHost(const ScriptedHost&) = delete;
    ScriptedHost& operator=(const ScriptedHost&) = delete;

    void AddBitmap(const std::string& gamePath, int width, int height, uint16_t colour);
    void Script(std::vector<Frame> frames);

    platform::Surface back;
    int clicks = 0;
    int flips = 0;
    std::vector<std::string> loaded;
    std::vector<std::string> messageBoxes;

private:
    engine::UiHost saved;
    std::vector<Frame> frames;
    size_t next = 0;
    Frame current;
    std::map<std::string, std::function<void(platform::Surface&)>> bitmaps;
};

// A copy of one rectangle of a surface, for golden pictures of just the part that matters.
platform::Surface Crop(const platform::Surface& s, const Rect& r);
// 24-bit BMP of a surface, bottom-up, for golden files a person can open.
std::string EncodeSurface(const platform::Surface& s);
// Compares with tests/golden/engine/<name>, or rewrites it under --update-golden.
::testing::AssertionResult MatchesGolden(const platform::Surface& s, const std::string& name);

} // namespace uikit
