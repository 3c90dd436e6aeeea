#pragma once
// The tactical map's view: where it looks and at what scale, the transform
// between world metres and map pixels, the eight zoom levels, the automatic
// fit to the ships, the display options and the overlay filters. The state is
// kept in GameWorld (the view lock and the options are saved with the battle);
// the drawing, the controls and the surfaces are the map's own (battleview/).

#include "base/Units.h"

#include <cstdint>

// The map area of the screen, and the pixel that shows the view's centre.
constexpr int kMapWidth = 577;
constexpr int kMapHeight = 324;
constexpr int kMapCentreX = 288;
constexpr int kMapCentreY = 162;
constexpr int kZoomLevels = 8;

// The display options, in the order the saved games keep them.
enum MapOption {
    MapMainGunRings,
    MapSecondaryGunRings,
    MapTorpedoRings,
    MapSightRingsLarge,
    MapSightRingsMedium,
    MapSightRingsSmall,
    MapShowPlots,
    MapPlotLength5,
    MapPlotLength15,
    MapPlotLength30,
    MapIncomingFire,
    MapOutgoingFire,
    MapNameLabels,
    MapTorpedoFans,
    MapSmokeScreens,
    MapFilterAll,
    MapFilterSelectedShip,
    MapFilterOwnDivision,
    MapFilterOwnSide,
    MapFilterEnemy,
    MapOptionCount
};

enum MapPopup { MapGridPopup, MapRingsPopup, MapOptionsPopup, MapZoomPopup, MapSpeedPopup, MapPopupCount };

// Grid settings.
constexpr int kGridWide = 11;
constexpr int kGridMedium = 12;
constexpr int kGridFine = 13;
constexpr int kGridNone = 14;

// Yards per pixel of each zoom level, by day and by night.
extern const int kZoomYardsDay[kZoomLevels];
extern const int kZoomYardsNight[kZoomLevels];
extern const float kZoomMetresDay[kZoomLevels];
extern const float kZoomMetresNight[kZoomLevels];

struct MapPoint {
    int x;
    int y;
};

// World (x, z) to map pixels with the view's centre and scale: north up, east right.
MapPoint WorldToMap(float x, float z, float centreX, float centreZ, float metresPerPixel);
// The same with the battle's present view.
MapPoint WorldToMap(float x, float z);

// Plot length of the turn-plot overlay in minutes: 5, 15 or 30 by the options, 15 when none is set.
int MapPlotMinutes(const uint8_t options[MapOptionCount]);

// Releases the map's surfaces and widgets (when the map is loaded). The map
// installs what does it; until then there is nothing to release.
void FreeMap();
void SetMapReleaser(void (*release)());
// Whether the panel that plots a division's course is open (with the core panel
// shown); the screen that owns the panels answers. None installed: never.
void SetMapPanelQuery(bool (*navigationPanelOpen)());
