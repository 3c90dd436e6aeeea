#pragma once
// The tactical map: the battle drawn from above into a 577 x 324 picture by
// the CPU, the control column beside it (63 x 324) and five pop-ups. The view
// state and the options live in GameWorld (battle/MapView.h); this is the
// drawing, the bitmaps and surfaces, the hot spots, the commands and scrolling.
//
// The battle screen plugs in through three calls while the map is shown:
// DrawMap once a frame, MapClick for a press of the left button, ScrollMap
// with the keyboard in a frame in which a view key is down. What the map needs
// of the screen around it (the click latch, the panels, pause and game speed,
// the sound of a menu choice) it asks of the MapHost installed; without one a
// stand-in keeps that state itself.

#include "engine/Menu.h"
#include "platform/Surface.h"
#include "platform/Types.h"

#include <cstdint>

class Ship;
class Spread;

class MapHost {
public:
    virtual ~MapHost() = default;
    // Grows by one for every command handled; the screen clears it when the button is released.
    virtual float& ClickLatch() = 0;
    virtual bool IsShipPopupOpen() const = 0;
    // The core panel is shown with the division navigation panel open.
    virtual bool IsNavigationPanelOpen() const = 0;
    virtual void OpenDivisionNavigationPanel() = 0;
    virtual bool IsReplayViewing() const = 0;
    virtual void PlayMenuSelectSound() = 0;
    // 0 normal, 1 fast, 2 faster, 3 turbo.
    virtual void SetGameSpeed(int index) = 0;
    // The length of the frame being drawn, in seconds.
    virtual float FrameTime() const = 0;
    // The camera's place and heading, for its icon.
    virtual Vec3 CameraPosition() const = 0;
    virtual float CameraHeading() const = 0;
    // The spread the single-ship torpedo panel is setting up, shown even with the fans off; null for none.
    virtual const Spread* SpreadBeingAimed() const { return nullptr; }
};

// Until the battle screen installs its own: an open-panel id (1 is the division
// navigation panel), a click latch and a frame time, and reads the newest camera.
class StandInMapHost : public MapHost {
public:
    float& ClickLatch() override { return clickLatch; }
    bool IsShipPopupOpen() const override { return shipPopupOpen; }
    bool IsNavigationPanelOpen() const override { return openPanelId == 1; }
    void OpenDivisionNavigationPanel() override { openPanelId = 1; }
    bool IsReplayViewing() const override { return replayViewing; }
    void PlayMenuSelectSound() override { ++menuSounds; }
    void SetGameSpeed(int index) override;
    float FrameTime() const override { return frameTime; }
    Vec3 CameraPosition() const override;
    float CameraHeading() const override;

    float clickLatch = 0.0f;
    bool shipPopupOpen = false;
    int openPanelId = 0;
    bool replayViewing = false;
    int menuSounds = 0;
    float frameTime = 1.0f / 30.0f;
};

// Installs the screen's services (null: the stand-in again).
void SetMapHost(MapHost* host);
MapHost& GetMapHost();
StandInMapHost& GetStandInMapHost();

// One frame of the map onto the top 640 x 324 of the back buffer.
void DrawMap(platform::Surface& backBuffer);
// A left-button press at screen (x, y) while the map is shown: the hot-spot
// test, then the command it found. True when the click fell on the map or its controls.
bool MapClick(int x, int y);
MenuCommand HitTestMapHotspots(int x, int y);
bool HandleMapCommand(int id, int value);
// The view keys of one frame: 256 bytes, one per key code, non-zero when down.
void ScrollMap(const uint8_t keys[256]);
// Page Up (-1, wider) and Page Down (+1, closer) while the map is shown: one zoom level per press.
void StepMapZoom(int delta);
void CloseMapPopups();
bool IsMapPopupOpen();

// The map's bitmaps and surfaces: LoadMap makes them when the map is shown,
// FreeMap (battle/MapView.h) releases them again.
void LoadMap();
bool IsMapLoaded();
// Releases everything, the bitmaps kept for the whole run too (program end, tests).
void ShutDownMap();

// The picture of the map area and the control column of the last frame.
const platform::Surface& MapSurface();
const platform::Surface& MapColumnSurface();

// The hot spots in table order: id and screen rectangle, edges inclusive.
struct MapHotspot {
    int32_t id;
    int32_t left, top, right, bottom;
};
constexpr int kMapHotspotCount = 61;
extern const MapHotspot kMapHotspots[kMapHotspotCount];

// The contact labels of the last frame, in the order they were placed.
int MapLabelCount();
Rect MapLabelRect(int index);
const char* MapLabelText(int index);

// 3 nothing hit, 2 a hot spot hit, 1 a course was set, 0 inside an open framed pop-up.
int MapClickState();
