#pragma once
// The division illumination panel (id 4): searchlight and star-shell
// switches and target rules for the whole division, the targets of up to five
// ships on one of two pages, and a mark at each ship under local control.
// The single-ship illumination panel (id 15): division or local control of
// the selected ship, its own switches, and its targets picked through the
// ship popup.

#include "engine/Menu.h"
#include "platform/Surface.h"

#include <cstdint>

class Ship;

namespace panels {

class DivisionIlluminationPanel {
public:
    // Base bitmap and hot spots into the core menu's item; the parts item made, the eight
    // overlays made and loaded.
    void Load();
    void LoadParts();
    // Frees the parts sheet; the overlays stay until the program ends.
    void Release();
    void Draw(platform::Surface& dest, Ship* selected);
    void DrawGraphics(platform::Surface& dest, Ship* selected);
    void DrawText(platform::Surface& dest, Ship* selected);
    void HandleMouse(int32_t id, int32_t value, Ship* selected);

    // 0 searchlight targets, 1 star-shell targets; kept between battles.
    uint8_t targetPage = 0;

private:
    MenuItem* parts = nullptr;
    MenuItem overlays[8];
};

// The ship-popup requests of the single-ship panel, in the order they are served.
enum IlluminationRequest : int {
    kRequestStarShell1 = 0,
    kRequestStarShell2 = 1,
    kRequestSearchlight1 = 2,
    kRequestSearchlight2 = 3,
};

class SingleIlluminationPanel {
public:
    // Base bitmap (loaded at once) and hot spots; the parts item made; the requests cleared;
    // then the parts.
    void Load();
    // Loads the parts sheet once: the panel's loader and the core loader both call it.
    void LoadParts();
    void Release();
    void Draw(platform::Surface& dest, Ship* selected);
    void DrawGraphics(platform::Surface& dest, Ship* selected);
    void DrawText(platform::Surface&, Ship*) { }
    void HandleMouse(int32_t id, int32_t value, Ship* selected);

    bool PartsLoaded() const { return parts && parts->HasSurface(); }
    int PartsLoads() const { return partsLoads; }
    void ClearRequests();

    uint8_t requests[4] = {};

private:
    MenuItem* parts = nullptr;
    int partsLoads = 0;
};

DivisionIlluminationPanel& TheDivisionIlluminationPanel();
SingleIlluminationPanel& TheSingleIlluminationPanel();

} // namespace panels
