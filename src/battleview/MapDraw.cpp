/*
 * Renders one frame of the battle map into the map surface and copies it, with the control column,
 * onto the back buffer. DrawMap drives the work: it prepares options, resources and the view, then
 * paints from the sea upward. Grid, overlays and extent text are drawn between LockMap and
 * UnlockMap; smoke, ship symbols and the remaining layers follow once the lock is released. The
 * clamped zoom level picks sizes and spacings from day and night tables. The helpers share
 * MapState, above all its per-ship icon cache and one scratch surface that is overwritten by
 * sprites that aren't cached.
 */
#include "battle/GameWorld.h"
#include "battleview/MapInternal.h"
#include "battleview/ReplayScreen.h"
#include "divisions/Division.h"
#include "divisions/TurnPlotDrawing.h"
#include "engine/BitMapFont.h"
#include "engine/TextDraw.h"
#include "platform/Log.h"
#include "ships/SmokeScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace mapdetail {

namespace {

// Icon sizes in pixels by zoom level and size class (destroyers, others, battleships).
constexpr int kIconSizeDay[kZoomLevels][3] = { { 1, 2, 2 }, { 2, 3, 4 }, { 3, 5, 7 }, { 3, 7, 9 }, { 4, 8, 11 },
    { 5, 10, 13 }, { 7, 13, 18 }, { 10, 20, 27 } };
// DrawShipSymbols asks for ship icons from zoom 5 up, where a battleship takes 27 pixels at night
// against 13 by day.
constexpr int kIconSizeNight[kZoomLevels][3] = { { 2, 3, 4 }, { 3, 7, 9 }, { 5, 10, 13 }, { 7, 13, 18 }, { 8, 16, 21 },
    { 10, 20, 27 }, { 13, 27, 36 }, { 20, 40, 53 } };
// Also sizes smoke by day and sinking symbols at night, so a change here shows in all of them.
constexpr int kSinkSizeDay[kZoomLevels] = { 8, 10, 12, 15, 18, 21, 27, 38 };
constexpr int kSmokeSizeNight[kZoomLevels] = { 8, 11, 17, 25, 32, 40, 48, 56 };
// Grid spacing in yards by zoom level and grid setting (wide, medium, fine).
constexpr int kGridYardsDay[kZoomLevels][3]
    = { { 20000, 15000, 10000 }, { 20000, 15000, 10000 }, { 15000, 10000, 5000 }, { 15000, 10000, 5000 },
          { 10000, 5000, 2500 }, { 10000, 5000, 2500 }, { 7500, 5000, 2500 }, { 5000, 2500, 1000 } };
constexpr int kGridYardsNight[kZoomLevels][3] = { { 10000, 7500, 5000 }, { 10000, 7500, 5000 }, { 7500, 5000, 2500 },
    { 7500, 5000, 2500 }, { 5000, 2500, 1000 }, { 5000, 2500, 1000 }, { 5000, 2500, 1000 }, { 2500, 1000, 500 } };

constexpr Rect kMapArea { 0, 0, kMapWidth, kMapHeight };

enum SymbolKind { KindRedArrow = 0, KindBlueArrow = 1, KindShipIcon = 2 };

// Gives the index for the zoom tables; the clamp keeps a zoomLevel out of range from reading past
// them.
int Zoom(const GameWorld& w)
{
    return std::clamp(w.zoomLevel, 0, kZoomLevels - 1);
}

// An out-of-range setting is pulled to the nearest real one, so callers that must draw nothing for
// kGridNone test for it first.
int GridYards(const GameWorld& w)
{
    const int setting = std::clamp(w.gridSetting, kGridWide, kGridFine) - kGridWide;
    return w.IsNight() ? kGridYardsNight[Zoom(w)][setting] : kGridYardsDay[Zoom(w)][setting];
}

int SizeClass(const Ship& ship)
{
    return ship.shipType == 4 ? 0 : (ship.shipType == 0 ? 2 : 1);
}

// Blits the 64 x 64 source at (x, y) cut to the map area, with the source cut alike.
void BlitClipped(platform::Surface& dest, int x, int y, const platform::Surface& src)
{
    Rect dst { x, y, x + 63, y + 63 };
    Rect source { 0, 0, 63, 63 };
    // Leaving early when the sprite is wholly outside keeps the cuts below from producing empty or
    // inverted rectangles.
    if (dst.right <= kMapArea.left || dst.left >= kMapArea.right || dst.bottom <= kMapArea.top
        || dst.top >= kMapArea.bottom)
        return;
    // What is cut from the destination is cut from the source too, so the sprite isn't stretched.
    // With x = -10 the source runs from 10 to 63 and the destination from 0 to 53, both 53 wide.
    if (dst.left < 0) {
        source.left -= dst.left;
        dst.left = 0;
    }
    if (dst.top < 0) {
        source.top -= dst.top;
        dst.top = 0;
    }
    if (dst.right > kMapArea.right) {
        source.right -= dst.right - kMapArea.right;
        dst.right = kMapArea.right;
    }
    if (dst.bottom > kMapArea.bottom) {
        source.bottom -= dst.bottom - kMapArea.bottom;
        dst.bottom = kMapArea.bottom;
    }
    Blit(dest, dst, src, source, true);
}

// Carries one grid cell from DrawGrid to DrawScaleBar: its left edge, the line it stands on and
// its width. A width of 0 means no grid was drawn, and the bar is left out.
struct GridResult {
    int x = 0;
    int y = 0;
    int pixels = 0;
};

GridResult DrawGrid(const GameWorld& w, const LockedSurface& target)
{
    GridResult bar;
    if (w.gridSetting == kGridNone)
        return bar;
    const float s = GridYards(w) * kMetresPerYard;
    const int P = static_cast<int>(s / w.metresPerPixel);
    const int S = static_cast<int>(s);
    // A zero S would divide by zero below, and a zero P would keep the line loops from ever
    // advancing.
    if (P <= 0 || S <= 0)
        return bar;
    int r = std::abs(static_cast<int>(w.mapCentreX)) % S;
    // Phase of the first line from the left edge, so the grid moves with the map. With S = 9144, P
    // = 100 and a centre of 2286, (9144 - 2286) / 9144 * 100 gives 75; a centre of -2286 gives 25.
    float offset = w.mapCentreX < 0.0f ? static_cast<float>(r) / S * P : static_cast<float>(S - r) / S * P;
    const int x0 = static_cast<int>(offset);
    bar.x = x0;
    // Moves the scale bar right until its middle reaches x = 100, past the compass and extent text
    // in the lower left. From x0 = 10 with P = 40 it stops at 90, with its middle at 110.
    while (bar.x + P / 2 < 100)
        bar.x += P;
    for (int x = x0; x < kMapWidth; x += P)
        DrawTwoColourLine16(x, 0, x, kMapHeight, target, 0.75f, 0.75f, 0.75f, 0, 0, 0, LineSolid, kMapArea);
    r = std::abs(static_cast<int>(w.mapCentreZ)) % S;
    // The branches are swapped against X because Z grows up the screen while y grows down: a
    // higher centre Z shifts the lines downward.
    offset = w.mapCentreZ < 0.0f ? static_cast<float>(S - r) / S * P : static_cast<float>(r) / S * P;
    for (int y = static_cast<int>(offset); y < kMapHeight; y += P) {
        DrawTwoColourLine16(0, y, kMapWidth, y, target, 0.75f, 0.75f, 0.75f, 0, 0, 0, LineSolid, kMapArea);
        // Ends up as the lowest line drawn, on which the scale bar stands.
        bar.y = y;
    }
    bar.pixels = P;
    return bar;
}

void DrawExtentText(const GameWorld& w, platform::Surface& surface)
{
    const int yards = w.IsNight() ? kZoomYardsNight[Zoom(w)] : kZoomYardsDay[Zoom(w)];
    // Converts yards per pixel to nautical miles across the map, rounded by the added half. At 100
    // yards per pixel the width is 28.49 and the height 16.0, shown as 28x16 nm.
    const int width = static_cast<int>(yards * 577 * 0.9144f / 1852.0f + 0.5f);
    const int height = static_cast<int>(yards * 324 * 0.9144f / 1852.0f + 0.5f);
    char text[32];
    snprintf(text, sizeof text, "%dx%d nm", width, height);
    ArielAlph6pt_2.DrawTextLocked(
        Rect { 0, 301, 84, 333 }, text, surface, 1.0f, 1.0f, 1.0f, BitMapFont::CentreX | BitMapFont::CentreY);
}

void DrawSmoke(const GameWorld& w, MapState& m)
{
    if (!w.mapOptions[MapSmokeScreens])
        return;
    const int size = w.IsNight() ? kSmokeSizeNight[Zoom(w)] : kSinkSizeDay[Zoom(w)];
    // Scales the 15-pixel puff in the proportion of a 64-pixel sprite: size 38 gives 15 * 38 / 64
    // = 8 pixels.
    const int z = 15 * size / 64;
    for (const SmokePuff& puff : SMOKESCREEN::Puffs()) {
        const MapPoint p = WorldToMap(puff.position.x, puff.position.z);
        if (p.x < 0 || p.x >= 561 || p.y <= 0 || p.y >= 308)
            continue;
        // Each of the three frames lasts two units of age: 5 shows frame 2, and 6 starts again at
        // frame 0.
        const int frame = (static_cast<int>(puff.age) / 2) % 3;
        const Rect dst { p.x - z / 2, p.y - z / 2, p.x - z / 2 + z, p.y - z / 2 + z };
        // Puffs aren't clipped, so one crossing the left or top edge is dropped. The position
        // limits above cover the other edges: at the largest z of 13, a puff ends by x = 567 and y
        // = 314.
        if (z > 0 && dst.left >= 0 && dst.top >= 0)
            Blit(m.mapSurface, dst, m.smoke[frame], Rect { 0, 0, 15, 15 }, true);
    }
}

// Draws the symbol around (x, y), rotating the sprite again only when the cached copy no longer
// fits. Headings are compared as whole numbers, so a turn from 45.2 to 45.9 reuses the copy.
void DrawShipIcon(MapState& m, const GameWorld& w, const Ship& ship, int kind, int x, int y)
{
    IconCache& icon = m.icons[ship.side][ship.index];
    const bool outOfAction = ship.state == SHIPSTATE_OUT_OF_ACTION;
    const float h = ship.GetHeading();
    float scale = 0.5f;
    if (kind == KindShipIcon) {
        const int size
            = w.IsNight() ? kIconSizeNight[Zoom(w)][SizeClass(ship)] : kIconSizeDay[Zoom(w)][SizeClass(ship)];
        scale = size / 64.0f;
    }
    // Scale isn't compared here; a zoom change gets through because DrawShipSymbols sets the
    // cached heading to -1.
    if (icon.heading < 0 || static_cast<int>(h) != icon.heading || kind != icon.kind) {
        if (kind == KindShipIcon)
            RotScale(m.shipIcon.data(), 64, 64, &icon.surface, h, scale);
        else
            RotScale((kind == KindRedArrow ? m.redArrow : m.blueArrow).data(), 32, 32, &icon.surface, h, scale);
    }
    // The out-of-action mark isn't cached. It is turned into the shared scratch surface on each
    // draw and must be blitted before another sprite is rotated there.
    const bool overlay = kind == KindShipIcon && outOfAction;
    if (overlay)
        RotScale(m.outOfService.data(), 64, 64, &m.scratch, h, scale);
    const int offset = kind == KindShipIcon ? 32 : 16;
    BlitClipped(m.mapSurface, x - offset, y - offset, icon.surface);
    if (overlay)
        BlitClipped(m.mapSurface, x - offset, y - offset, m.scratch);
    icon.heading = static_cast<int>(h);
    icon.kind = kind;
}

void DrawSinkIcon(MapState& m, const GameWorld& w, int x, int y)
{
    const auto& sprite = w.IsNight() ? m.sinkDark : m.sinkLite;
    // The day sizes serve at night too; only the sprite differs. At zoom 0 the scale is 8 / 64 =
    // 0.125.
    RotScale(sprite.data(), 64, 64, &m.scratch, 0.0f, kSinkSizeDay[Zoom(w)] / 64.0f);
    BlitClipped(m.mapSurface, x - 32, y - 32, m.scratch);
}

void DrawCameraIcon(MapState& m)
{
    const MapHost& host = GetMapHost();
    const Vec3 p = host.CameraPosition();
    // The icon grows with camera height up to a cap: a height of 500 gives 0.8, and from 1300 up
    // it stays at 1.6.
    const float scale = std::min(1.6f, p.y / 1000.0f + 0.3f);
    RotScale(m.cameraIcon.data(), 64, 64, &m.scratch, host.CameraHeading(), scale);
    const MapPoint at = WorldToMap(p.x, p.z);
    BlitClipped(m.mapSurface, at.x - 32, at.y - 32, m.scratch);
}

// Level 0 hides a ship, own ships above level 1 get the blue arrow, and own flagships above level
// 2 also carry their division's flag. Sinking and sunk ships are drawn whatever their level. Below
// zoom 5 arrows stand in for ship icons, and at zoom 0 and 1 only flagships appear.
void DrawShipSymbols(MapState& m, GameWorld& w)
{
    const bool zoomChanged = Zoom(w) != w.mapLastZoomLevel;
    for (int side = 0; side < kSides; ++side) {
        for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
            const Ship* ship = w.GetShip(side, i);
            if (!ship || ship->state == SHIPSTATE_DISENGAGED)
                continue;
            // Done ahead of the visibility and position tests, so a ship hidden now doesn't return
            // later with an icon of the old size.
            if (zoomChanged)
                m.icons[side][i].heading = -1;
            const Vec3 pos = ship->GetPosition();
            if (ship->state == SHIPSTATE_SINKING || ship->state == SHIPSTATE_SUNK) {
                const MapPoint p = WorldToMap(
                    static_cast<float>(static_cast<int>(pos.x)), static_cast<float>(static_cast<int>(pos.z)));
                if (p.x >= 33 && p.x <= 544 && p.y >= 33 && p.y <= 291)
                    DrawSinkIcon(m, w, p.x, p.y);
                continue;
            }
            const int level = w.visibleToPlayer[side][i];
            const MapPoint p = WorldToMap(pos.x, pos.z);
            if (level == 0 || p.x < 33 || p.x > 544 || p.y < 33 || p.y > 291)
                continue;
            const bool flagship = ship->IsFlagship();
            if (Zoom(w) < 5) {
                if (Zoom(w) <= 1 && !flagship)
                    continue;
                const int kind = side == w.playerSide && level > 1 ? KindBlueArrow : KindRedArrow;
                DrawShipIcon(m, w, *ship, kind, p.x, p.y);
            } else {
                DrawShipIcon(m, w, *ship, KindShipIcon, p.x, p.y);
            }
            const int d = ship->division;
            if (flagship && side == w.playerSide && level > 2 && m.flags.HasSurface() && d >= 0
                && d < kDivisionsPerSide) {
                // The flag sheet stacks 20 by 19 pixel flags by division, so division 2 uses rows
                // 38 to 57. The flag's lower left corner sits on the ship's position.
                Blit(m.mapSurface, Rect { p.x, p.y - 19, p.x + 20, p.y }, m.flags.GetSurface(),
                    Rect { 0, d * 19, 20, d * 19 + 19 }, true);
            }
        }
    }
    // Stored clamped, as it is compared above; a raw out-of-range zoomLevel would count as a
    // change on each frame.
    w.mapLastZoomLevel = Zoom(w);
}

void DrawScaleBar(const GameWorld& w, MapState& m, const GridResult& bar)
{
    if (w.gridSetting == kGridNone || bar.pixels <= 0)
        return;
    char text[32];
    snprintf(text, sizeof text, "%dyd", GridYards(w));
    // The label spans one grid cell, with an 8-pixel mark at either end: a 40-pixel cell at x = 90
    // has marks at 90 to 98 and 122 to 130.
    DrawTextInBox(m.mapSurface, ArielAlph6pt_2, text, bar.x, bar.y - 22, bar.x + bar.pixels, bar.y, 1, '%');
    DrawTextInBox(m.mapSurface, ArielAlph6pt_2, "I-", bar.x, bar.y - 12, bar.x + 8, bar.y, 1, '%');
    DrawTextInBox(
        m.mapSurface, ArielAlph6pt_2, "-I", bar.x + bar.pixels - 8, bar.y - 12, bar.x + bar.pixels, bar.y, 1, '%');
}

} // namespace

// Returns an empty view when the lock fails; the caller must then neither draw nor call UnlockMap.
LockedSurface LockMap()
{
    platform::Surface& s = State().mapSurface;
    uint16_t* p = s.Lock();
    return p ? LockedSurface { p, s.Pitch(), s.Width(), s.Height() } : LockedSurface {};
}

void UnlockMap()
{
    State().mapSurface.Unlock();
}

} // namespace mapdetail

using namespace mapdetail;

void DrawMap(platform::Surface& backBuffer)
{
    GameWorld& w = World();
    MapState& m = State();
    ++m.frame;
    w.plotMode = w.IsPlotAllowedOnMap() ? 1 : 0;
    if (!w.mapOptionsInitialised)
        w.ResetMapOptions();
    if (!m.menu) {
        LoadMap();
        // A load that stopped early leaves this frame undrawn; the next one tries again.
        if (!m.menu)
            return;
    }
    const std::unique_ptr<MenuItem>& sea = w.IsNight() ? m.waterDark : m.water;
    // Repainting the whole background, black if the sea picture is missing, keeps the last frame
    // from showing through.
    if (sea && sea->HasSurface())
        sea->BltFast(m.mapSurface);
    else
        m.mapSurface.Fill(0);
    // Must be reset before DrawOverlays registers names, or the list would fill to kMaxLabels and
    // accept no more.
    m.labelCount = 0;
    w.UpdateMapView();
    const float yardsPerPixel = w.metresPerPixel * kYardsPerMetre;
    const LockedSurface target = LockMap();
    if (!target.pixels) {
        platform::DebugOutput("Map.cpp::First lock\n");
        return;
    }
    const GridResult bar = DrawGrid(w, target);
    DrawOverlays(target, yardsPerPixel);
    DrawExtentText(w, m.mapSurface);
    UnlockMap();
    DrawSmoke(w, m);
    DrawShipSymbols(m, w);
    DrawTrails(m.mapSurface);
    DrawCameraIcon(m);
    // Uses the cell DrawGrid returned, but waits until now so that smoke and ship symbols can't
    // cover the bar.
    DrawScaleBar(w, m, bar);
    DrawControlColumn();
    DrawColumnPopups();
    const platform::Surface& compass = w.IsNight() ? m.compassDark : m.compassLight;
    Blit(m.mapSurface, Rect { 0, 245, 83, 308 }, compass, Rect { 0, 0, 83, 63 }, true);
    DrawGridAndZoomPopups();
    if (m.columnSurface.IsValid()) {
        const Rect column { 0, 0, 63, 324 };
        backBuffer.BltFast(577, 0, m.columnSurface, &column);
    }
    const Rect area { 0, 0, kMapWidth, kMapHeight };
    backBuffer.BltFast(0, 0, m.mapSurface, &area);
}
