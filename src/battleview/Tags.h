#pragma once
// The ID tags over ships: per ship a small tag (silhouette or contact icon, name,
// range), a name plate (the "third" tag, also used by panels) and a big tag with
// range, bearing, heading, speed, damage, armament, bars and the targeting pips,
// composed from the "DataTags" atlas and text at most once a second. Each frame
// the overlay picks which tags show, places the small tags on a grid of 57 x 35
// cells so that they do not overlap, and draws the big tag the right button
// holds open. The same module finds the ship under a point of the 3D view.

#include "platform/Surface.h"
#include "platform/Types.h"

#include <cstdint>
#include <memory>

class Ship;

class TAG {
public:
    TAG();
    // Composes the three images for the ship as the player's side knows it.
    void Update(const Ship& ship);
    // Image 1 small, 2 big, 3 the name plate, black transparent; another number draws the small one.
    bool BltTag(platform::Surface& destination, int x, int y, int which);

    platform::Surface small;
    platform::Surface big;
    platform::Surface third;
    bool loaded = false;
    bool expanded = false;
    bool hovered = false;
    float hoverTime = 0.0f;
    bool forced = false;
    bool radarContact = false;
    bool upToDate = false;
    int32_t screenX = 0;
    int32_t screenY = 0;
};

// The per-frame overlay: in the 3D view, or over the tactical map while it is shown.
void DrawShipTags(platform::Surface& backBuffer, float dt, int cursorX, int cursorY);
// The right button's handler: expands or collapses the tag under the point.
void ToggleTagAt(int x, int y);
// The ship whose model is nearest under the screen point of the 3D view; null for none.
Ship* GetPickedShip3d(int x, int y);
// The index of the side's ship under the point (any of the models picked there), 14 for none:
// the battle's GameWorld::PickShip, installed with SetShipPicker.
int PickShipIndex(int x, int y, int side);
// Set when a big tag was drawn this frame (the ship popup reads it).
bool IsBigTagShown();

// What the overlay needs of the battle screen; without one installed the right button is up,
// no popup holds it, the All Ships screen is closed and the control panel's width is the camera's.
class TagHost {
public:
    virtual ~TagHost() = default;
    virtual bool RightButtonDown() const { return false; }
    virtual bool ShipPopupHoldsRightButton() const { return false; }
    virtual bool AllShipsShown() const { return false; }
    virtual float& RightClickHoldOff() { return holdOff; }
    virtual void PlayMenuSelectSound() { }
    float holdOff = 0.0f;
};
void SetTagHost(TagHost* host);

// The tag of a ship, made when it has none (the tags live here; a ship only points at its own).
TAG* TagOf(Ship& ship);
// Forgets every tag (battle end, tests); the ships' pointers are cleared.
void ReleaseTags();

// The placement grid, for tests: a cell's screen position after the last frame.
struct TagCellInfo {
    int x, y, column, row;
    bool bottomCentre;
    const TAG* tag;
};
int TagCellCount();
TagCellInfo TagCell(int index);
int TagGridTop();
// Places tags as the frame does on a grid of columns x rows cells of 57 x 35 from y = top: each
// goes to a free cell (a bottom-centre one from the bottom middle), then back to where it wanted
// to be unless that lies at the right edge or overlaps another.
struct TagPlacement {
    int wantedX, wantedY;
    bool bottomCentre;
    int x, y;
};
void PlaceTags(TagPlacement* placements, int count, int columns, int rows, int top);
