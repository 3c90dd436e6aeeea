/*
 * Works out what the tactical map shows: its centre, its scale, which ships appear and whether a
 * course may be plotted. The view lives in GameWorld's fields; UpdateMapView refreshes it, either
 * fitting all visible ships through AutoZoomMap or, when locked, holding to the selected ship's
 * division. WorldToMap then turns world positions into map pixels with that centre and scale, so
 * the view must be updated first. Two function pointers, empty until set, link the map to its
 * release and to the navigation panel.
 */
#include "battle/MapView.h"

#include "battle/GameWorld.h"
#include "divisions/Division.h"

#include <cstring>

// Level 0 is the widest view. The metre tables below are these yards times 0.9144, so 80 yards
// give 73.152, and each night value is half the day value. Change the tables together and keep
// them falling, as AutoZoomMap searches them in order.
const int kZoomYardsDay[kZoomLevels] = { 240, 120, 80, 60, 50, 40, 30, 20 };
const int kZoomYardsNight[kZoomLevels] = { 120, 60, 40, 30, 25, 20, 15, 10 };
const float kZoomMetresDay[kZoomLevels] = { 219.456f, 109.728f, 73.152f, 54.864f, 45.72f, 36.576f, 27.432f, 18.288f };
const float kZoomMetresNight[kZoomLevels] = { 109.728f, 54.864f, 36.576f, 27.432f, 22.86f, 18.288f, 13.716f, 9.144f };

namespace {

void (*mapReleaser)() = nullptr;
bool (*navigationPanelQuery)() = nullptr;

int ClampZoom(int level)
{
    return level < 0 ? 0 : (level >= kZoomLevels ? kZoomLevels - 1 : level);
}

// The division of the player's selected ship; -1 without one.
int SelectedDivision(const GameWorld& w)
{
    const Ship* s = w.GetShip(w.playerSide, w.selectedShip);
    return s ? s->division : -1;
}

// Centres the view on the first flagship of the selected ship's division; the centre stays without one.
void CentreOnFlagship(GameWorld& w)
{
    const int division = SelectedDivision(w);
    for (int i = 0; i < w.shipCount[w.playerSide] && i < kShipsPerSide; ++i) {
        const Ship* s = w.GetShip(w.playerSide, i);
        if (s && s->division == division && s->IsFlagship()) {
            const Vec3 p = s->GetPosition();
            w.mapCentreX = p.x;
            w.mapCentreZ = p.z;
            return;
        }
    }
}

} // namespace

MapPoint WorldToMap(float x, float z, float centreX, float centreZ, float metresPerPixel)
{
    // World z grows upward on the map while pixel rows grow downward, hence the minus sign. The
    // cast cuts toward zero: at 73.152 metres per pixel, 1000 metres is 13.67 and moves the point
    // 13 pixels. The scale must not be zero.
    return MapPoint { static_cast<int>((x - centreX) / metresPerPixel) + kMapCentreX,
        static_cast<int>(-(z - centreZ) / metresPerPixel) + kMapCentreY };
}

MapPoint WorldToMap(float x, float z)
{
    const GameWorld& w = World();
    return WorldToMap(x, z, w.mapCentreX, w.mapCentreZ, w.metresPerPixel);
}

int MapPlotMinutes(const uint8_t options[MapOptionCount])
{
    // The first length set wins, in the order 5, 15, 30; with none set the plot covers 15 minutes.
    if (options[MapPlotLength5])
        return 5;
    if (options[MapPlotLength15])
        return 15;
    if (options[MapPlotLength30])
        return 30;
    return 15;
}

void FreeMap()
{
    // Does nothing until SetMapReleaser has installed a function.
    if (mapReleaser)
        mapReleaser();
}

void SetMapReleaser(void (*release)())
{
    mapReleaser = release;
}

void SetMapPanelQuery(bool (*navigationPanelOpen)())
{
    navigationPanelQuery = navigationPanelOpen;
}

float GameWorld::ZoomMetresPerPixel(int level) const
{
    return IsNight() ? kZoomMetresNight[ClampZoom(level)] : kZoomMetresDay[ClampZoom(level)];
}

void GameWorld::ResetMapOptions()
{
    static const uint8_t defaults[MapOptionCount] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 1, 0, 0 };
    // The defaults stand in MapOption order and are copied as one block, so a new option needs its
    // place here and room in mapOptions.
    memcpy(mapOptions, defaults, sizeof defaults);
    memset(mapPopups, 0, sizeof mapPopups);
    plotMode = IsPlotAllowedOnMap() ? 1 : 0;
    mapColumnDirty = 1;
    mapOptionsInitialised = 1;
    subPopup = 0;
    // A new battle or a loaded one: the locked view centres again on its flagship and every
    // ship symbol is drawn afresh.
    mapRememberedDivision = -1;
    mapLastZoomLevel = -1;
}

void GameWorld::AutoZoomMap()
{
    if (!viewLocked) {
        bool any = false;
        float minX = 0.0f, maxX = 0.0f, minZ = 0.0f, maxZ = 0.0f;
        for (int side = 0; side < kSides; ++side) {
            for (int i = 0; i < shipCount[side] && i < kShipsPerSide; ++i) {
                const Ship* s = GetShip(side, i);
                if (!s || visibleToPlayer[side][i] <= 0 || !s->visible)
                    continue;
                const Vec3 p = s->GetPosition();
                // The first ship opens a box of 64 by 64 metres around itself, so a lone ship
                // still has an extent. Later ships widen it only when they lie outside, again with
                // 32 metres to spare.
                if (!any) {
                    minX = p.x - 32.0f;
                    maxX = p.x + 32.0f;
                    minZ = p.z - 32.0f;
                    maxZ = p.z + 32.0f;
                    any = true;
                    continue;
                }
                if (p.x > maxX)
                    maxX = p.x + 32.0f;
                else if (p.x < minX)
                    minX = p.x - 32.0f;
                if (p.z > maxZ)
                    maxZ = p.z + 32.0f;
                else if (p.z < minZ)
                    minZ = p.z - 32.0f;
            }
        }
        // Adds a third as margin: ships 10000 metres apart in x make a box of 10064 and ask for
        // about 13419 metres of map width.
        const float width = (maxX - minX) * 1.3333334f;
        const float height = (maxZ - minZ) * 1.3333334f;
        int level = -1;
        // Goes from the closest zoom outward and stops at the first level that holds the box both
        // ways, which is the closest that fits.
        for (int l = kZoomLevels - 1; l >= 0; --l) {
            const float m = ZoomMetresPerPixel(l);
            if (kMapWidth * m >= width && kMapHeight * m >= height) {
                level = l;
                break;
            }
        }
        // Even the widest level is too small for all ships, so the view gives up fitting them and
        // stays with the player's own flagship.
        if (level < 0) {
            zoomLevel = 0;
            CentreOnFlagship(*this);
        } else {
            zoomLevel = level;
            mapCentreX = minX + (maxX - minX) / 2.0f;
            mapCentreZ = minZ + (maxZ - minZ) / 2.0f;
        }
    } else {
        CentreOnFlagship(*this);
    }
    metresPerPixel = ZoomMetresPerPixel(zoomLevel);
}

void GameWorld::UpdateMapView()
{
    zoomLevel = ClampZoom(zoomLevel);
    if (viewLocked) {
        const int division = SelectedDivision(*this);
        // A locked view is centred again only when the selected division changes, so a centre
        // moved in the meantime is kept. The scale is still read on each call, because the zoom
        // level or nightfall can change it.
        if (division != mapRememberedDivision)
            AutoZoomMap();
        mapRememberedDivision = division;
        metresPerPixel = ZoomMetresPerPixel(zoomLevel);
    } else {
        AutoZoomMap();
    }
}

bool GameWorld::IsShipShownOnMap(int side, int index, bool includeWeakContacts) const
{
    if (side < 0 || side >= kSides || index < 0 || index >= kShipsPerSide)
        return false;
    const int level = visibleToPlayer[side][index];
    // Level 1 is a weak contact, shown only on request. Level 0 is not turned away by this test.
    if (!includeWeakContacts && level == 1)
        return false;
    // The filters are tried in this order and the first one set decides alone; with none set, no
    // ship is shown.
    if (mapOptions[MapFilterAll])
        return true;
    // In singleDivisionMode the own and enemy filters go by sighting level instead of side: above
    // 1 counts as own, exactly 1 as enemy.
    if (mapOptions[MapFilterOwnSide])
        return singleDivisionMode ? level > 1 : side == playerSide;
    if (mapOptions[MapFilterEnemy])
        return singleDivisionMode ? level == 1 : side != playerSide;
    if (mapOptions[MapFilterOwnDivision]) {
        const Ship* s = GetShip(side, index);
        return side == playerSide && s && s->division == SelectedDivision(*this);
    }
    if (mapOptions[MapFilterSelectedShip])
        return side == playerSide && index == selectedShip;
    return false;
}

bool GameWorld::IsPlotAllowedOnMap() const
{
    // Without an installed query the panel counts as closed and plotting stays off.
    if (!navigationPanelQuery || !navigationPanelQuery())
        return false;
    const int division = SelectedDivision(*this);
    // The division number indexes the table below, so -1, which stands for no selected ship, must
    // be turned away first.
    if (division < 0 || division >= kDivisionsPerSide)
        return false;
    return !divisions[playerSide][division].IsTurnLocked();
}
