#pragma once
// What the battle screen's popup controller does with the requests of these
// panels, one frame at a time: fill the ship popup's request from the open
// selection, and write the ticks back into the ships after a press. The
// controller itself (when to draw, when a press counts) is the screen's.

#include "panels/ShipPopup.h"
#include "platform/Types.h"

#include <cstdint>

class Ship;

namespace panels {

// The navigation panel's smoke or lights selection, when one is open: the division's ships
// (without transports for smoke), each ticked by its flag; multiple choice at (320,470).
bool FillNavigationSelection(const Ship* selected, ShipPopupRequest& request, Point& anchor);
// Writes the ticks into the making-smoke flags (starting or stopping each generator) or the
// running-lights flags; once the request is closed, ends the selection and gives the hover
// help its context back.
void ApplyNavigationSelection(const ShipPopupRequest& request);

// The single-ship illumination panel's first raised request: the ship's visible enemies,
// the current target ticked; single choice at the request's anchor. -1 when none is raised.
int FillIlluminationTargetRequest(const Ship* selected, ShipPopupRequest& request, Point& anchor);
// Stores the ticked ship (none when nothing is ticked) in the requested slot; once the
// request is closed, clears the request and gives the hover help its context back.
void ApplyIlluminationTargetRequest(Ship* selected, int which, const ShipPopupRequest& request);

// The single-ship gun and torpedo panels' open target list, when one is open (panel 12 or 13:
// 0 first target, 1 second; panel 14: 2 the torpedo target): the ship's visible enemies, the
// present target ticked; single choice at the list's anchor. -1 when none is open.
int FillSingleShipTargetRequest(Ship* selected, int32_t panelId, ShipPopupRequest& request, Point& anchor);
// Stores the ticked ship (none when nothing is ticked): a first gun target is given to every
// fitted gun of the battery; a new torpedo target unchooses the mounts and drops the plotted
// spread. Once the request is closed, ends the choice and gives the hover help its context back.
void ApplySingleShipTargetRequest(Ship* selected, int32_t panelId, int which, const ShipPopupRequest& request);

// The torpedo plotting upkeep of each frame: the plotted spread goes when the torpedo panel is
// not open or the selected ship's torpedo target changed. True, with the target and the fan's
// heading, while a target and a plotted spread both exist (the torpedo camera follows them).
bool UpdateTorpedoPlotting(Ship* selected, int32_t openPanelId, Ship*& target, float& spreadHeading);

// The target whose tag the right button shows over the open panel's target box under the
// cursor (panels 12 to 15), and the tag's corner; null when the cursor is on no such box.
const Ship* PanelTargetUnderCursor(const Ship* selected, int32_t panelId, Point cursor, Point& at);

} // namespace panels
