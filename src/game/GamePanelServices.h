#pragma once
// What the division panels, the ship popup and the All Ships screen need of
// the game: its click latch, frame time, help context and redraw flag. The
// core menu, the first ship tab and the help tables stay the panels' stand-in
// until the battle screen's core panel holds them. Installed by start-up.

void InstallGamePanelServices();
