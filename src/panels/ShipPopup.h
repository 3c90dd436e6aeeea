#pragma once
// The ship popup: a column of rows over the battle screen through which the
// player picks ships for an order. Multiple choice (a "Close" row is shown)
// toggles ships and closes only on "Close"; single choice picks one ship, or
// none, and closes at once. The popup keeps no order: its controller fills a
// request every frame, draws it at an anchor, hands it a left press and reads
// the ticks back.

#include "platform/Surface.h"
#include "platform/Types.h"

#include <cstdint>

class Ship;

namespace panels {

constexpr int kPopupShips = 28;
constexpr int kPopupRows = 31;
constexpr int kPopupButtonHeight = 16;
constexpr int kPopupShipHeight = 35;
constexpr int kPopupWidth = 96;

struct ShipPopupRequest {
    bool open = false;
    int32_t count = 0; // 0 to 28
    Ship* ships[kPopupShips] = {};
    bool ticked[kPopupShips] = {};
    bool closeButton = false; // also selects multiple choice
    bool allButton = false;
    bool noneButton = false;

    // Multiple choice: close, all and none. Single choice: none alone.
    void AskMultiple() { closeButton = allButton = noneButton = true; }
    void AskSingle()
    {
        closeButton = allButton = false;
        noneButton = true;
    }
    // Appends a ship with its tick; false when the list is full.
    bool Add(Ship* ship, bool tick);
};

// The one request the controller fills.
ShipPopupRequest& TheShipPopupRequest();

// Rows from the anchor (the bottom-left corner of the lowest row) upward: "Close", "None",
// "All", then the ships; edges included. Rows not laid out are (-1,-1,-1,-1).
struct ShipPopupLayout {
    Rect rows[kPopupRows];
    int32_t rowCount = 0;
    bool hasClose = false;
    bool hasNone = false;
    bool hasAll = false;
};

// Anchors of the panels that raise the popup.
constexpr Point kSmokeLightsAnchor { 320, 470 };
constexpr Point kGunTargetAnchors[2] { { 289, 418 }, { 289, 466 } };
constexpr Point kTorpedoTargetAnchor { 271, 408 };
constexpr Point kStarShellTargetAnchors[2] { { 231, 415 }, { 231, 462 } };
constexpr Point kSearchlightTargetAnchors[2] { { 472, 415 }, { 472, 462 } };

void ResetShipPopup();
void LayoutShipPopup(Point anchor, const ShipPopupRequest& request);
const ShipPopupLayout& GetShipPopupLayout();
// Draws the popup onto dest when the request is open; the bitmaps are loaded on first use.
void DrawShipPopup(platform::Surface& dest, Point anchor, const ShipPopupRequest& request);
// One left press at a point: sets the panel-changed flag, applies the press to the request,
// and when the popup closes itself sets the click latch to 1 so the press reaches nothing else.
void HandleShipPopupClick(Point click, Point anchor, ShipPopupRequest& request);
void ReleaseShipPopupSurfaces();

} // namespace panels
