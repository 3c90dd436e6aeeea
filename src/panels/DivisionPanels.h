#pragma once
// The panels of this folder as the battle screen's core panel runs them: the
// loaders in the core's order, the draws and mouse handlers by panel id, the
// release, and what each battle's start clears.

#include "platform/Surface.h"

#include <cstdint>

class Ship;

namespace panels {

// The loaders of the division main guns, secondary guns, illumination and navigation, then
// single illumination (which loads its parts itself); each item of the core menu must exist.
void LoadDivisionPanels();
// The parts loaders of navigation, main guns, secondary guns and illumination.
void LoadDivisionPanelParts();
void ReleaseDivisionPanels();
// The open panel's draw for ids 1 to 4 and 15, the data page for 5 to 10; false for other ids.
bool DrawDivisionPanel(int32_t panelId, platform::Surface& dest, Ship* selected);
// A command found in the open panel's hot spots; false when the id is not one of these panels'.
bool HandleDivisionPanelMouse(int32_t panelId, int32_t command, int32_t value, Ship* selected);
// A click on panel 1 that hit no control.
void HandleDivisionPanelPlotClick(int x, int y, Ship* selected);

// A battle starts: the All Ships lists filled afresh, and nothing left open from the last
// battle: the smoke and lights selections, the single-ship popup requests, the ship popup.
void StartDivisionPanelsForBattle();
// Routes the battle's sighting reports and battle starts here.
void InstallDivisionPanelHooks();

} // namespace panels
