#pragma once
// What the camera needs of the battle screen: the game speed (also sent to a
// network peer), the map, the open panel, the ticker for its report lines and
// the menu sounds; and what the ship tags need of it: the right button, the
// ship popup, the All Ships page and the right button's latch. Installed with
// the battle interface.

void InstallGameCameraHost();
