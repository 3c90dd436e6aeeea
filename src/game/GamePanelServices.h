#pragma once
// What the division panels, the ship popup and the All Ships screen need of
// the game: its click latch, frame time, help context and redraw flag, and the
// battle screen's core menu, first ship tab and hover-help tables. Installed by start-up.

void InstallGamePanelServices();
