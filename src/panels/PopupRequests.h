#pragma once
// What the battle screen's popup controller does with the requests of these
// panels, one frame at a time: fill the ship popup's request from the open
// selection, and write the ticks back into the ships after a press. The
// controller itself (when to draw, when a press counts) is the screen's.

#include "panels/ShipPopup.h"
#include "platform/Types.h"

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

} // namespace panels
