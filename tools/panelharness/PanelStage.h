#pragma once
// A stage on which the division panels run without the battle screen: the
// stand-in panel host with the core menu built as the screen builds it, every
// panel loaded into its item, a 640x480 picture, and the popup controller's
// part for the panels' own requests. The harness and the golden tests use it.

#include "engine/Menu.h"
#include "panels/PanelFrame.h"
#include "panels/PanelServices.h"
#include "panels/ShipPopup.h"
#include "platform/Surface.h"

#include <cstdint>
#include <string>

class Ship;

namespace panelstage {

class PanelStage {
public:
    // Installs the host and the back buffer, loads every panel and its parts.
    PanelStage();
    ~PanelStage();
    PanelStage(const PanelStage&) = delete;
    PanelStage& operator=(const PanelStage&) = delete;

    // Opens a panel id 1 to 15 as its opener does: only its core menu item open.
    void Open(int32_t panelId);
    // Clears the picture, draws the open item's base bitmap, the panel, and an open ship popup.
    void Draw(Ship* selected);
    // A left press at a screen point, as the screen hands it on: to an open popup first,
    // else to the open panel's hot spots, else to the compass. The command found (0 for none).
    int32_t Click(int x, int y, Ship* selected);
    // The All Ships screen in a mode, drawn alone.
    void DrawAllShips(int32_t mode);

    panels::StandInPanelServices host;
    platform::Surface screen;
    int32_t openPanel = 0;

private:
    // The popup request of this frame, from the open selection or target request; false for none.
    bool Request(Ship* selected, panels::ShipPopupRequest& request, Point& anchor, int& which);
};

// The core menu item that shows a panel id.
int CoreItemOf(int32_t panelId);
// The single-ship panel of an id 11 to 14; null for another id.
BattlePanel* SinglePanel(int32_t panelId);
// One line per order a panel can write: the division's steering and every member's batteries,
// illumination and smoke; for the harness's output and the tests.
std::string OrdersText(const Ship* selected);
// Writes a picture as a 24-bit BMP.
bool WritePicture(const platform::Surface& picture, const std::string& path);

} // namespace panelstage
