#pragma once
// What the tactical map asks of the game: its click latch, its panels, the
// game speed and the frame time. Installed by the game's start-up.

void InstallGameMapHost();
