#pragma once
// Plays a film file (anything FFmpeg can read: AVI first of all) onto a
// 16-bit surface: each frame centred on black, scaled down to fit when larger
// than the surface, shown when its time stamp is due on the injectable clock;
// its sound on an OpenAL stream of its own (22050 Hz, 16-bit stereo).

#include "platform/Surface.h"

#include <cstdint>
#include <functional>
#include <string>

namespace platform::movie {

struct FilmHooks {
    // Shows the finished frame.
    std::function<void(const Surface&)> present;
    // Pumps window events; true when the window was asked to close.
    std::function<bool()> pumpEvents;
    // True when a key went down since the last poll (mouse buttons do not count).
    std::function<bool()> keyPressed;
    // Milliseconds on the game's clock, and its sleep; the defaults are platform's.
    std::function<uint32_t()> clockMs;
    std::function<void(uint32_t)> sleepMs;
    // Where the film's sound goes: false plays it silently.
    bool withSound = true;
};

struct FilmReport {
    int framesShown = 0;
    int width = 0; // the film's own size
    int height = 0;
    Rect placed; // where its frames were drawn on the surface
    int64_t audioFrames = 0; // sound frames (at 22050 Hz) decoded
    bool skipped = false;
    bool closed = false;
};

// 0 when the film was played (or skipped or closed), 1 when it cannot be started.
int PlayFilm(
    const std::string& hostPath, Surface& target, bool allowSkip, const FilmHooks& hooks, FilmReport* report = nullptr);

// Where a film of w x h lands on a surface: centred, scaled down (aspect kept) when it does not fit.
Rect PlaceFilm(int w, int h, int surfaceWidth, int surfaceHeight);

} // namespace platform::movie
