#pragma once
// The division main-gun and secondary-gun panels (panel ids 2 and 3): the
// ammunition and target rule of every ship of the selected ship's division,
// and the two targets of up to five ships with a mark at each ship whose
// targets were set by hand; a click on the mark hands the ship back to
// automatic targeting. The two panels differ only in their battery, their
// bitmaps, command ids and rectangles, and the multiplayer battle line.

#include "engine/Menu.h"
#include "platform/Surface.h"

#include <cstdint>

class Ship;

namespace panels {

class DivisionGunPanel {
public:
    explicit DivisionGunPanel(bool secondary);

    // Base bitmap and hot spots into the core menu's item; the parts item made, empty.
    void Load();
    // The parts sheet, unless it is loaded already.
    void LoadParts();
    void Release();
    void Draw(platform::Surface& dest, Ship* selected);
    void DrawGraphics(platform::Surface& dest, Ship* selected);
    void DrawText(platform::Surface& dest, Ship* selected);
    // Performs the command; ids that are not the panel's are ignored.
    void HandleMouse(int32_t id, int32_t value, Ship* selected);

    bool IsSecondary() const { return secondary; }
    int32_t FirstCommand() const { return firstCommand; }
    bool PartsLoaded() const { return parts && parts->HasSurface(); }

private:
    bool secondary;
    int32_t firstCommand;
    MenuItem* parts = nullptr;
};

DivisionGunPanel& DivisionMainGunPanel();
DivisionGunPanel& DivisionSecondaryGunPanel();

// The five icon places of the ship columns; the hand-targeting and local-control marks are 14x18.
constexpr int kColumnIconX[5] = { 187, 279, 371, 463, 555 };
constexpr int kColumnIconY = 373;

} // namespace panels
