#pragma once
// What the UI kit (fonts, widgets, screens, popup, error box) needs of the
// engine object, the input object, the sound system and the hover help.
// Bitmaps are read and message boxes shown from the start; ConnectUiHost
// wires the rest to the engine object, and the sound system and the hover help
// add theirs. Tests fill in their own. A service left empty is skipped, so the
// kit runs headless without any of them.

#include "platform/Surface.h"
#include "platform/Types.h"

#include <functional>
#include <string>

namespace engine {

struct UiHost {
    // The 640x480 picture that screens, menus and the popup draw into.
    platform::Surface* backBuffer = nullptr;
    // The engine's SCREENX and SCREENY and the bottom of its 3D viewport.
    int screenWidth = 640;
    int screenHeight = 480;
    int viewportBottom = 480;

    // Reads a 24-bit or 8-bit BMP (through its colour table) via the catalog into a new surface of its size.
    std::function<bool(const std::string& gamePath, platform::Surface& out)> loadBitmap;

    std::function<Point()> cursor;
    std::function<void()> updateInput;
    std::function<bool()> leftButtonDown;
    std::function<void()> pumpMessages;
    // Typed characters since the last call, at most max of them, into buffer; returns how many.
    std::function<int(char* buffer, int max)> readTypedText;
    std::function<void()> playClickSound;
    std::function<void()> drawHoverHelp;
    std::function<void()> flip;
    std::function<void()> stopFade;
    std::function<void(bool busy)> busyCursor;
    // Shows a box with an OK button; false when no box could be shown.
    std::function<bool(const std::string& text, const std::string& caption)> messageBox;
};

// The one host of the running program.
UiHost& Ui();
// A host with only the services that need no engine: the bitmap reader (name
// rule, catalog, 8- and 24-bit files) and the window system's message box.
UiHost DefaultUiHost();

// Helpers that skip a service that is not there.
bool UiLoadBitmap(const std::string& gamePath, platform::Surface& out);
Point UiCursor();

} // namespace engine

class VKTLIB;
// Points the host at the engine object: its back buffer, screen and viewport
// sizes, cursor, input, typed text, message pump, fade and flip. The flip's
// general-popup hook is the game's to set (UpdateGeneralPopup).
void ConnectUiHost(VKTLIB& engine);
