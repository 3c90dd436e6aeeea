/*
 * Turns clicks and keys into changes of the map's view state, and draws the control column and the
 * pop-ups from that state. MapClick runs HitTestMapHotspots, which finds the id, may set a course
 * and closes pop-ups, and then HandleMapCommand, which carries out the id. The two steps share
 * clickState and the pop-up flags in GameWorld, so their order matters. The drawing functions at
 * the end read the same flags and options, and their rectangles have to match the hot-spot table.
 * Services of the surrounding screen come through GetMapHost.
 */
#include "battle/GameWorld.h"
#include "battle/ServiceStandIns.h"
#include "battleview/Camera.h"
#include "battleview/MapInternal.h"
#include "battleview/ReplayScreen.h"
#include "divisions/Division.h"
#include "ships/BattleContext.h"

#include <algorithm>
#include <cmath>

// Order matters, because the first match wins and neighbours share edges: at x = 609 both 89 and
// 91 match, and 89 is taken. Coordinates are screen pixels; the column starts at x = 577, so 582
// here is x = 5 in DrawControlColumn.
const MapHotspot kMapHotspots[kMapHotspotCount] = {
    { 67, 582, 99, 635, 124 },
    { 68, 583, 6, 646, 65 },
    { 82, 594, 154, 603, 163 },
    { 86, 584, 151, 594, 164 },
    { 81, 612, 154, 621, 163 },
    { 85, 621, 152, 632, 164 },
    { 83, 600, 146, 616, 154 },
    { 87, 600, 135, 616, 146 },
    { 84, 600, 163, 616, 171 },
    { 88, 600, 172, 616, 184 },
    { 57, 582, 285, 635, 310 },
    { 58, 411, 291, 444, 318 },
    { 59, 446, 291, 482, 318 },
    { 60, 484, 291, 522, 318 },
    { 61, 524, 291, 560, 318 },
    { 89, 582, 255, 609, 280 },
    { 91, 609, 255, 635, 280 },
    // The rings pop-up, from its corner (470, 232).
    { 92, 474, 236, 501, 263 },
    { 93, 503, 236, 530, 263 },
    { 94, 532, 236, 559, 263 },
    { 95, 474, 265, 501, 292 },
    { 96, 503, 265, 530, 292 },
    { 97, 532, 265, 559, 292 },
    { 98, 474, 297, 488, 311 },
    { 99, 489, 297, 503, 311 },
    { 100, 504, 297, 518, 311 },
    { 101, 519, 297, 533, 311 },
    { 102, 534, 297, 548, 311 },
    { 103, 551, 301, 564, 314 },
    // The options pop-up, from its corner (439, 184).
    { 104, 444, 191, 483, 234 },
    { 105, 489, 195, 509, 230 },
    { 106, 513, 195, 533, 230 },
    { 107, 537, 195, 557, 230 },
    { 108, 473, 244, 500, 271 },
    { 109, 444, 244, 471, 271 },
    { 110, 444, 276, 471, 302 },
    { 111, 502, 244, 529, 271 },
    { 112, 531, 244, 558, 271 },
    { 113, 474, 279, 488, 293 },
    { 114, 489, 279, 503, 293 },
    { 115, 504, 279, 518, 293 },
    { 116, 519, 279, 533, 293 },
    { 117, 534, 279, 548, 293 },
    { 118, 547, 298, 561, 312 },
    { 144, 582, 195, 635, 220 },
    // The zoom pop-up.
    { 145, 323, 195, 351, 221 },
    { 146, 353, 195, 381, 221 },
    { 147, 383, 195, 411, 221 },
    { 148, 413, 195, 441, 221 },
    { 149, 443, 195, 471, 221 },
    { 150, 473, 195, 501, 221 },
    { 151, 503, 195, 531, 221 },
    { 152, 533, 195, 561, 221 },
    { 119, 582, 66, 635, 91 },
    // The speed pop-up, from its corner (308, 66).
    { 120, 308, 66, 361, 91 },
    { 121, 361, 66, 414, 91 },
    { 122, 414, 66, 467, 91 },
    { 123, 467, 66, 520, 91 },
    { 124, 520, 66, 572, 91 },
    { 80, 582, 225, 635, 250 },
    { 189, 603, 154, 612, 163 },
};

namespace {

StandInMapHost standInHost;
// Not owned: a host must stay alive until SetMapHost replaces it.
MapHost* installedHost = nullptr;

// Asks the host at the time of the call, so the registered query stays right after the host is
// changed.
bool NavigationPanelOpen()
{
    return GetMapHost().IsNavigationPanelOpen();
}

// Scroll steps a second while a scroll button is held down.
constexpr float kScrollRepeat = 1.0f / 20.0f;

// The pop-up a command id belongs to; -1 for none.
int PopupOfId(int id)
{
    // Hot spots of a pop-up count only while it is open. The buttons that open pop-ups (57, 89,
    // 91, 119, 144) fall through to -1 and so can be hit at any time.
    if (id >= 58 && id <= 61)
        return MapGridPopup;
    if (id >= 92 && id <= 103)
        return MapRingsPopup;
    if (id >= 104 && id <= 118)
        return MapOptionsPopup;
    if (id >= 120 && id <= 124)
        return MapSpeedPopup;
    if (id >= 145 && id <= 152)
        return MapZoomPopup;
    return -1;
}

// Right and bottom edges are part of the rectangle.
bool Inside(int x, int y, int l, int t, int r, int b)
{
    return x >= l && x <= r && y >= t && y <= b;
}

// Any open pop-up makes this a close. A click on another pop-up's button still opens the new one,
// since HitTestMapHotspots has closed the old one by then.
void OpenOrClose(int popup)
{
    GameWorld& w = World();
    if (IsMapPopupOpen())
        CloseMapPopups();
    else
        w.mapPopups[popup] = 1;
}

void Toggle(int option)
{
    uint8_t& o = World().mapOptions[option];
    o = o ? 0 : 1;
}

// One step is 5% of the visible width or height, and ids 85 to 88 go six times as far. At 100
// metres per pixel, 81 adds 100 * 577 * 0.05 = 2885 metres and 85 adds 17310. The default branch
// serves 84 and 88.
void ScrollStep(int id)
{
    GameWorld& w = World();
    const float dx = w.metresPerPixel * kMapWidth * 0.05f;
    const float dz = w.metresPerPixel * kMapHeight * 0.05f;
    const float times = id >= 85 ? 6.0f : 1.0f;
    switch (id) {
    case 81:
    case 85:
        w.mapCentreX += dx * times;
        break;
    case 82:
    case 86:
        w.mapCentreX -= dx * times;
        break;
    case 83:
    case 87:
        w.mapCentreZ += dz * times;
        break;
    default:
        w.mapCentreZ -= dz * times;
        break;
    }
}

// A press scrolls one step at once; a button held from frame to frame repeats 20 steps a second.
void Scroll(int id)
{
    mapdetail::MapState& m = mapdetail::State();
    // Held means the same id was handled in this frame or the one before; a gap of a frame or
    // another button starts a new press.
    const bool held = id == m.scrollId && m.scrollFrame >= m.frame - 1;
    if (!held) {
        m.scrollTime = 0.0f;
        ScrollStep(id);
    } else if (m.scrollFrame != m.frame) {
        m.scrollTime += GetMapHost().FrameTime();
        // A long frame catches up with several steps: 0.12 seconds give two steps and leave 0.02
        // for the next frame.
        while (m.scrollTime >= kScrollRepeat) {
            m.scrollTime -= kScrollRepeat;
            ScrollStep(id);
        }
    }
    m.scrollId = id;
    m.scrollFrame = m.frame;
}

// A replay lets through only what changes the view: grid, view lock, scrolling and zoom. Pause,
// speed, rings, options and plotting are refused.
bool AllowedInReplay(int id)
{
    return (id >= 57 && id <= 61) || id == 67 || (id >= 81 && id <= 88) || (id >= 144 && id <= 152) || id == 189;
}

} // namespace

void StandInMapHost::SetGameSpeed(int index)
{
    World().gameSpeed = index;
}

Vec3 StandInMapHost::CameraPosition() const
{
    const CAMERA* camera = CameraListHead();
    return camera ? camera->GetPosition() : World().cameraPosition;
}

float StandInMapHost::CameraHeading() const
{
    const CAMERA* camera = CameraListHead();
    return camera ? camera->GetHeading() : 0.0f;
}

void SetMapHost(MapHost* host)
{
    installedHost = host;
    SetMapPanelQuery(&NavigationPanelOpen);
}

MapHost& GetMapHost()
{
    // Registered here as well, so the query is in place even if SetMapHost was never called.
    SetMapPanelQuery(&NavigationPanelOpen);
    return installedHost ? *installedHost : standInHost;
}

StandInMapHost& GetStandInMapHost()
{
    return standInHost;
}

int MapClickState()
{
    return mapdetail::State().clickState;
}

bool IsMapPopupOpen()
{
    const GameWorld& w = World();
    return std::any_of(std::begin(w.mapPopups), std::end(w.mapPopups), [](uint8_t p) { return p != 0; });
}

// Refuses while the last click was inside the rings or options frame (clickState 0), so those two
// stay open while options are switched.
void CloseMapPopups()
{
    GameWorld& w = World();
    if (mapdetail::State().clickState == 0)
        return;
    std::fill(std::begin(w.mapPopups), std::end(w.mapPopups), 0);
    w.subPopup = 0;
}

// Finds the hot spot and does the side effects of a click: the course and the closing of pop-ups.
// clickState starts at 3, becomes 2 on a hit, and is then overridden by 0 inside an open frame,
// though the id found there is still returned.
MenuCommand HitTestMapHotspots(int x, int y)
{
    GameWorld& w = World();
    mapdetail::MapState& m = mapdetail::State();
    MapHost& host = GetMapHost();
    // Pop-up flags and the view lock are not among the values DrawControlColumn compares, so a
    // click has to ask for the repaint.
    w.mapColumnDirty = 1;
    m.clickState = 3;
    int id = 0;
    for (const MapHotspot& h : kMapHotspots) {
        const int popup = PopupOfId(h.id);
        if (popup >= 0 && !w.mapPopups[popup])
            continue;
        if (Inside(x, y, h.left, h.top, h.right, h.bottom)) {
            id = h.id;
            break;
        }
    }
    if (id)
        m.clickState = 2;
    if (w.mapPopups[MapRingsPopup] && Inside(x, y, 470, 232, 565, 315))
        m.clickState = 0;
    else if (w.mapPopups[MapOptionsPopup] && Inside(x, y, 439, 184, 564, 316))
        m.clickState = 0;
    // A course is set only by a click on bare map, with plotting allowed, no ship pop-up open and
    // the latch clear, so a press already used for a command does not also steer the division.
    if (!host.IsShipPopupOpen() && w.IsPlotAllowedOnMap() && m.clickState == 3 && x < kMapWidth && y < kMapHeight
        && host.ClickLatch() <= 0.0f) {
        const Ship* selected = w.GetShip(w.playerSide, w.selectedShip);
        // The division number is used as an array index below, so a ship outside the valid range
        // sets no course.
        if (selected && selected->division >= 0 && selected->division < kDivisionsPerSide) {
            DIVISION_C& d = divisions[w.playerSide][selected->division];
            const float mpp = w.ZoomMetresPerPixel(w.zoomLevel);
            // Pixels from the map centre become metres: 100 pixels to the right at 50 metres per
            // pixel is 5000 metres. Screen y grows downwards and world z upwards, hence the
            // swapped subtraction for cz.
            const float cx = (x - kMapCentreX) * mpp + w.mapCentreX;
            const float cz = (kMapCentreY - y) * mpp + w.mapCentreZ;
            const Vec3 ref = d.GetReferencePosition();
            const float b
                = std::trunc(BattleContext::RelativeBearing(ref.x, ref.y, ref.z, d.GetLeadShipHeading(), cx, 0.0f, cz));
            // The bearing is cut to whole degrees. 270 gives turn direction 1; 90 and exactly 180
            // give 0.
            d.SetTurnAngle(b);
            d.SetTurnDirection(b > 180.0f ? 1 : 0);
            m.clickState = 1;
        }
    }
    // The button of the open pop-up must not close it here: OpenOrClose would then find nothing
    // open and open it again.
    const bool ownButton = (w.mapPopups[MapZoomPopup] && id == 144) || (w.mapPopups[MapSpeedPopup] && id == 119)
        || (w.mapPopups[MapGridPopup] && id == 57) || (w.mapPopups[MapRingsPopup] && id == 89)
        || (w.mapPopups[MapOptionsPopup] && id == 91);
    if (!ownButton && m.clickState != 0)
        CloseMapPopups();
    return MenuCommand { id, 0 };
}

// Carries out one command id. The result is false on every path; whether a command took effect
// shows in the click latch, which grows only when handled stays true.
bool HandleMapCommand(int id, int value)
{
    (void)value;
    GameWorld& w = World();
    MapHost& host = GetMapHost();
    if ((host.IsReplayViewing() || ::IsReplayViewing()) && !AllowedInReplay(id))
        return false;
    // Scroll ids leave before the latch and the sound, so a held button can repeat from frame to
    // frame. They work only while viewLocked is set.
    if (id >= 81 && id <= 88) {
        if (w.viewLocked)
            Scroll(id);
        return false;
    }
    bool handled = true;
    bool sound = true;
    switch (id) {
    case 57:
        OpenOrClose(MapGridPopup);
        break;
    case 58:
    case 59:
    case 60:
    case 61:
        // Relies on the grid settings being consecutive: 60 gives kGridWide + 2.
        w.gridSetting = kGridWide + (id - 58);
        w.mapPopups[MapGridPopup] = 0;
        break;
    case 67:
        if (w.viewLocked) {
            w.viewLocked = 0;
        } else {
            // Setting the lock calls AutoZoomMap at once; clearing it leaves the centre and scale
            // as they are.
            w.viewLocked = 1;
            w.AutoZoomMap();
        }
        break;
    case 68:
        w.paused = w.paused ? 0 : 1;
        sound = false;
        break;
    case 80:
        // With a ship pop-up open the command counts as not handled: no latch, no sound, no panel.
        if (host.IsShipPopupOpen()) {
            handled = false;
            break;
        }
        host.OpenDivisionNavigationPanel();
        w.plotMode = 1;
        break;
    case 89:
        OpenOrClose(MapRingsPopup);
        break;
    case 91:
        OpenOrClose(MapOptionsPopup);
        break;
    case 92:
    case 93:
    case 94:
    case 95:
    case 96:
    case 97:
        // Ids and options must run in the same order: 94 switches MapMainGunRings + 2, the cell
        // DrawColumnPopups lights in the same place.
        Toggle(MapMainGunRings + (id - 92));
        break;
    case 98:
    case 99:
    case 100:
    case 101:
    case 102:
        Toggle(MapFilterAll + (id - 98));
        break;
    case 113:
    case 114:
    case 115:
    case 116:
    case 117:
        // The same five filters as 98 to 102, reached from the options pop-up.
        Toggle(MapFilterAll + (id - 113));
        break;
    case 103:
        // Cleared directly, because this click lies inside the frame and CloseMapPopups would
        // refuse. Id 118 does the same for the options.
        w.mapPopups[MapRingsPopup] = 0;
        break;
    case 104:
        Toggle(MapShowPlots);
        // Plots need a length to be shown with, so 15 is chosen if none is set.
        if (w.mapOptions[MapShowPlots] && !w.mapOptions[MapPlotLength5] && !w.mapOptions[MapPlotLength15]
            && !w.mapOptions[MapPlotLength30])
            w.mapOptions[MapPlotLength15] = 1;
        break;
    case 105:
    case 106:
    case 107:
        // Choosing a length also turns the plots on, and exactly one of the three lengths is left
        // set.
        w.mapOptions[MapShowPlots] = 1;
        w.mapOptions[MapPlotLength5] = id == 105;
        w.mapOptions[MapPlotLength15] = id == 106;
        w.mapOptions[MapPlotLength30] = id == 107;
        break;
    case 108:
        Toggle(MapIncomingFire);
        break;
    case 109:
        Toggle(MapOutgoingFire);
        break;
    case 110:
        Toggle(MapNameLabels);
        break;
    case 111:
        Toggle(MapTorpedoFans);
        break;
    case 112:
        Toggle(MapSmokeScreens);
        break;
    case 118:
        w.mapPopups[MapOptionsPopup] = 0;
        break;
    case 119:
        OpenOrClose(MapSpeedPopup);
        break;
    case 120:
        w.paused = 1;
        if (multiplayerSession)
            multiplayerSession->SendPause();
        break;
    case 121:
    case 122:
    case 123:
    case 124:
        // Choosing a speed also ends a pause, here and for the other players. Ids 121 to 124 give
        // the host speeds 0 to 3.
        w.paused = 0;
        if (multiplayerSession)
            multiplayerSession->SendUnpause();
        host.SetGameSpeed(id - 121);
        break;
    case 144:
        OpenOrClose(MapZoomPopup);
        break;
    case 145:
        // Level 0 skips AutoZoomMap, which the ids below call: 146 gives level 1 and 152 level 7.
        w.zoomLevel = 0;
        w.viewLocked = 1;
        w.mapPopups[MapZoomPopup] = 0;
        break;
    case 146:
    case 147:
    case 148:
    case 149:
    case 150:
    case 151:
    case 152:
        w.zoomLevel = id - 145;
        w.viewLocked = 1;
        w.AutoZoomMap();
        w.mapPopups[MapZoomPopup] = 0;
        break;
    case 189:
        w.AutoZoomMap();
        break;
    default:
        handled = false;
        break;
    }
    if (handled) {
        host.ClickLatch() += 1.0f;
        if (sound)
            host.PlayMenuSelectSound();
    }
    return false;
}

bool MapClick(int x, int y)
{
    const MenuCommand command = HitTestMapHotspots(x, y);
    if (command.id)
        HandleMapCommand(command.id, command.value);
    // A click is also claimed without a hot spot if it lies on the map or the column, that is left
    // of x = 640 and above y = 324.
    return command.id != 0 || (x < kMapWidth + 63 && y < kMapHeight);
}

void ScrollMap(const uint8_t keys[256])
{
    GameWorld& w = World();
    w.mapColumnDirty = 1;
    const float t = GetMapHost().FrameTime();
    const bool up = keys[0xC8], down = keys[0xD0], left = keys[0xCB], right = keys[0xCD];
    // Opposite keys cancel out to 0.
    float v = (up && !down) ? 1.0f : ((down && !up) ? -1.0f : 0.0f);
    float u = (left && !right) ? -1.0f : ((right && !left) ? 1.0f : 0.0f);
    // The faster factors do not combine: with keys of both groups down, the factor is 8, not 16.
    if (keys[0x2A] || keys[0x36]) {
        u *= 8.0f;
        v *= 8.0f;
    } else if (keys[0x1D] || keys[0x9D]) {
        u *= 16.0f;
        v *= 16.0f;
    }
    // Without viewLocked the keys move nothing, though the column has already been marked for a
    // repaint.
    if (!w.viewLocked)
        return;
    if (up || down || left || right) {
        // Speed is per second, so the frame rate does not change it: at 100 metres per pixel a key
        // moves 2885 metres a second. Both axes use the map width and thus move equally fast,
        // unlike ScrollStep.
        w.mapCentreX += w.metresPerPixel * kMapWidth * 0.05f * u * t;
        w.mapCentreZ += w.metresPerPixel * kMapWidth * 0.05f * v * t;
    }
    if (keys[0x39])
        w.AutoZoomMap();
}

void StepMapZoom(int delta)
{
    GameWorld& w = World();
    // Steps past either end stay at the end: -1 at level 0 leaves 0.
    w.zoomLevel = std::clamp(w.zoomLevel + delta, 0, kZoomLevels - 1);
    w.mapColumnDirty = 1;
}

namespace mapdetail {

// Repaints the column only if it was marked dirty or one of the remembered values differs. Whoever
// changes something else drawn here, such as a pop-up flag or viewLocked, must set mapColumnDirty.
void DrawControlColumn()
{
    GameWorld& w = World();
    MapState& m = State();
    const bool plot = w.IsPlotAllowedOnMap();
    const int speed = w.paused ? 0 : w.gameSpeed + 1;
    if (!w.mapColumnDirty && m.columnHour == w.hours && m.columnMinute == w.minutes && m.columnPlot == plot
        && m.columnPause == (w.paused != 0) && m.columnSpeed == w.gameSpeed && m.columnZoom == w.zoomLevel)
        return;
    w.mapColumnDirty = 0;
    m.columnHour = w.hours;
    m.columnMinute = w.minutes;
    m.columnPause = w.paused != 0;
    m.columnSpeed = w.gameSpeed;
    platform::Surface& c = m.columnSurface;
    // The plain background goes first and wipes the highlights of the last repaint; the lit cells
    // are laid over it.
    if (m.menu && m.menu->HasSurface())
        Blit(c, Rect { 0, 0, 63, 317 }, m.menu->GetSurface(), Rect { 0, 0, 63, 317 }, false);
    const Rect cell { 0, 0, 53, 25 };
    if (w.mapPopups[MapGridPopup])
        Blit(c, Rect { 5, 285, 58, 310 }, m.gridsCell, cell, true);
    if (!w.viewLocked)
        Blit(c, Rect { 5, 131, 58, 188 }, m.scrollDark, Rect { 0, 0, 53, 57 }, true);
    else
        Blit(c, Rect { 5, 99, 58, 124 }, m.lockCell, cell, true);
    m.columnZoom = w.zoomLevel;
    if (w.mapPopups[MapZoomPopup])
        Blit(c, Rect { 5, 195, 58, 220 }, m.zoomsCell, cell, true);
    m.columnPlot = plot;
    if (plot)
        Blit(c, Rect { 5, 225, 58, 250 }, m.autoNavCell, cell, true);
    // Cell 0 of the strip is pause and cells 1 to 4 are the speeds: speed 1 takes cell 2, source x
    // 106 to 159.
    Blit(c, Rect { 5, 66, 58, 91 }, m.speedDark, Rect { 53 * speed, 0, 53 * speed + 53, 25 }, false);
}

// Draws each open pop-up as a dark picture with lit cells copied over it for what is switched on.
// It paints onto the map picture, so it has to run after the map itself is drawn.
void DrawColumnPopups()
{
    GameWorld& w = World();
    MapState& m = State();
    platform::Surface& s = m.mapSurface;
    if (w.mapPopups[MapSpeedPopup]) {
        w.subPopup = 3;
        const int k = w.paused ? 0 : w.gameSpeed + 1;
        Blit(s, Rect { 308, 66, 572, 90 }, m.speedDark, Rect { 0, 0, 264, 24 }, false);
        Blit(s, Rect { 308 + 53 * k, 66, 361 + 53 * k, 91 }, m.speedLite, Rect { 53 * k, 0, 53 * k + 53, 25 }, false);
    }
    // Source is the cell in the lit sheet, dest its place on the map picture.
    struct Lit {
        int option;
        Rect source;
        Rect dest;
    };
    if (w.mapPopups[MapRingsPopup]) {
        w.subPopup = 1;
        Blit(s, Rect { 470, 232, 565, 315 }, m.ringsDark, Rect { 0, 0, 95, 83 }, false);
        static const Lit rings[] = {
            { MapMainGunRings, { 1, 1, 26, 26 }, { 475, 237, 500, 262 } },
            { MapSecondaryGunRings, { 27, 1, 52, 26 }, { 504, 237, 529, 262 } },
            { MapTorpedoRings, { 53, 1, 78, 26 }, { 533, 237, 558, 262 } },
            { MapSightRingsLarge, { 1, 27, 26, 52 }, { 475, 266, 500, 291 } },
            { MapSightRingsMedium, { 27, 27, 52, 52 }, { 504, 266, 529, 291 } },
            { MapSightRingsSmall, { 53, 27, 78, 52 }, { 533, 266, 558, 291 } },
        };
        for (const Lit& l : rings)
            if (w.mapOptions[l.option])
                Blit(s, l.dest, m.ringsLite, l.source, false);
        for (int f = 0; f < 5; ++f)
            if (w.mapOptions[MapFilterAll + f])
                Blit(s, Rect { 474 + 15 * f, 297, 488 + 15 * f, 311 }, m.miscLite,
                    Rect { 1 + 15 * f, 37, 15 + 15 * f, 51 }, true);
    }
    if (w.mapPopups[MapOptionsPopup]) {
        w.subPopup = 2;
        Blit(s, Rect { 439, 184, 564, 316 }, m.miscDark, Rect { 0, 0, 125, 132 }, false);
        static const Lit options[] = {
            { MapShowPlots, { 99, 1, 138, 44 }, { 444, 191, 483, 234 } },
            { MapPlotLength5, { 30, 1, 53, 36 }, { 489, 195, 512, 230 } },
            { MapPlotLength15, { 54, 1, 77, 36 }, { 513, 195, 536, 230 } },
            { MapPlotLength30, { 78, 1, 98, 36 }, { 537, 195, 557, 230 } },
            { MapOutgoingFire, { 1, 52, 29, 79 }, { 444, 244, 472, 271 } },
            { MapIncomingFire, { 30, 52, 58, 79 }, { 473, 244, 501, 271 } },
            { MapTorpedoFans, { 59, 52, 87, 79 }, { 502, 244, 530, 271 } },
            { MapSmokeScreens, { 88, 52, 115, 79 }, { 531, 244, 558, 271 } },
            { MapNameLabels, { 1, 1, 28, 28 }, { 444, 276, 471, 303 } },
        };
        for (const Lit& l : options) {
            // A chosen length is remembered while plots are off but not lit. The range test needs
            // the three length options to be consecutive.
            const bool length = l.option >= MapPlotLength5 && l.option <= MapPlotLength30;
            if (w.mapOptions[l.option] && (!length || w.mapOptions[MapShowPlots]))
                Blit(s, l.dest, m.miscLite, l.source, false);
        }
        for (int f = 0; f < 5; ++f)
            if (w.mapOptions[MapFilterAll + f])
                Blit(s, Rect { 474 + 15 * f, 279, 488 + 15 * f, 293 }, m.miscLite,
                    Rect { 1 + 15 * f, 37, 15 + 15 * f, 51 }, true);
    }
}

void DrawGridAndZoomPopups()
{
    GameWorld& w = World();
    MapState& m = State();
    platform::Surface& s = m.mapSurface;
    if (w.mapPopups[MapGridPopup]) {
        Blit(s, Rect { 407, 287, 564, 322 }, m.gridPopupDark, Rect { 0, 0, 157, 35 }, true);
        static const int from[4] = { 4, 40, 79, 117 }, to[4] = { 35, 73, 113, 151 };
        // Clamped because it indexes the four-entry tables. Setting kGridWide + 2 lights source x
        // 79 to 113 at map x 486 to 520, within hot spot 60.
        const int k = std::clamp(w.gridSetting, kGridWide, kGridNone) - kGridWide;
        Rect src { from[k], 2, to[k], 33 };
        Rect dst { from[k] + 407, 2 + 287, to[k] + 407, 33 + 287 };
        if (m.gridHighlight && m.gridHighlight->HasSurface())
            m.gridHighlight->Blt(s, dst, src, kMenuBltWait);
    }
    if (w.mapPopups[MapZoomPopup]) {
        Blit(s, Rect { 321, 193, 563, 223 }, m.zoomPopupDark, Rect { 0, 0, 242, 30 }, true);
        // Level 3 takes source x 92 to 120 and lands at x 413 to 441, exactly the hot spot of id
        // 148, which sets that level.
        const int z = std::clamp(w.zoomLevel, 0, kZoomLevels - 1);
        Rect src { 30 * z + 2, 2, 30 * z + 30, 28 };
        Rect dst { 30 * z + 323, 195, 30 * z + 351, 221 };
        if (m.zoomHighlight && m.zoomHighlight->HasSurface())
            m.zoomHighlight->Blt(s, dst, src, kMenuBltWait);
    }
}

} // namespace mapdetail
