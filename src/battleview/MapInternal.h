#pragma once
// The map's own state, shared by its files.

#include "battle/MapView.h"
#include "battleview/Map.h"
#include "engine/MapRaster.h"
#include "engine/Menu.h"
#include "platform/Surface.h"

#include <memory>
#include <vector>

namespace mapdetail {

using namespace engine;

// A ship's symbol, turned for its heading and kept until the heading, kind or zoom changes.
struct IconCache {
    platform::Surface surface;
    int heading = -1; // -1: stale
    int kind = -1; // 0 red arrow, 1 blue arrow, 2 ship icon
};

struct NameLabel {
    char text[32];
    int side;
    int index;
    Rect rect;
};

constexpr int kMaxLabels = 28;

struct MapState {
    // Made on the first load and kept for the run.
    bool firstLoadDone = false;
    std::vector<uint16_t> redArrow, blueArrow, shipIcon, sinkLite, sinkDark, outOfService, cameraIcon;
    platform::Surface scratch;
    platform::Surface lockCell, scrollDark, gridsCell, zoomsCell, autoNavCell;
    platform::Surface gridPopupDark, zoomPopupDark, compassDark, compassLight;
    platform::Surface smoke[3];

    // Made by every load, released by FreeMap.
    platform::Surface mapSurface;
    platform::Surface columnSurface;
    std::unique_ptr<Menu> menu;
    std::unique_ptr<MenuItem> water, waterDark, gridHighlight, zoomHighlight;
    platform::Surface ringsDark, ringsLite, speedDark, speedLite, miscDark, miscLite;
    // The division flags; the battle screen's own widget once it has one.
    MenuItem flags;

    IconCache icons[2][14];

    // What the control column was last drawn for.
    int columnHour = -1;
    int columnMinute = -1;
    int columnSpeed = -1;
    bool columnPlot = false;
    bool columnPause = false;
    int columnZoom = -1;

    int clickState = 3;
    // Scroll buttons held down: the command, the frame it last came in, the time toward the next step.
    int scrollId = 0;
    long scrollFrame = -2;
    float scrollTime = 0.0f;
    long frame = 0;

    NameLabel labels[kMaxLabels];
    int labelCount = 0;
};

MapState& State();
LockedSurface LockMap();
void UnlockMap();

// Drawing steps of DrawMap kept in their own files.
void DrawOverlays(const LockedSurface& target, float yardsPerPixel);
void DrawLabels(const LockedSurface& target);
void DrawControlColumn();
void DrawColumnPopups();
void DrawGridAndZoomPopups();
void MarkIconsStale();

// A keyed (or plain) blit of src onto dst, both rectangles with right and bottom exclusive; nothing
// when either surface is missing.
void Blit(platform::Surface& dest, const Rect& dst, const platform::Surface& src, const Rect& source, bool keyed);

} // namespace mapdetail
