/*
 * Loads, keeps and releases the bitmaps and surfaces the map is drawn with, held in one MapState
 * that State makes on first use. LoadMap splits the work: LoadFirstTime reads pictures that stay
 * until ShutDownMap, while the surfaces and widgets tied to one showing are made again each time
 * and dropped by ReleaseMap. ReleaseMap is registered as a callback through SetMapReleaser, so it
 * can stay private here. A non-null menu marks the map as loaded, and it is set only once the
 * sprites have been copied.
 */
#include "battle/GameWorld.h"
#include "battleview/MapInternal.h"
#include "engine/Bitmap.h"
#include "engine/UiHost.h"
#include "platform/Log.h"

namespace mapdetail {

namespace {
std::unique_ptr<MapState> state;
} // namespace

// The reference holds until ShutDownMap; a call after that makes a fresh, empty state, so do not
// keep it across a shutdown.
MapState& State()
{
    if (!state)
        state = std::make_unique<MapState>();
    return *state;
}

// A heading of -1 is also what LoadMap gives each icon, so a cached picture from an earlier
// showing is not taken for a current one.
void MarkIconsStale()
{
    for (auto& side : State().icons)
        for (IconCache& icon : side)
            icon.heading = -1;
}

namespace {

// A sprite kept as plain pixels: loaded into a surface of its size, copied out row by row.
// False only when the surface cannot be locked (LoadMap then stops).
bool LoadSprite(
    std::vector<uint16_t>& pixels, const char* path, int size, const char* loadWarning, const char* lockWarning)
{
    platform::Surface picture(size, size);
    // A file that cannot be read only logs a warning. The copy below still runs, so the vector
    // gets its size * size entries either way.
    if (!BMPToDirectDrawSurface(&picture, path))
        platform::DebugOutput(loadWarning);
    const uint16_t* p = picture.Lock();
    if (!p) {
        platform::DebugOutput(lockWarning);
        return false;
    }
    pixels.assign(static_cast<size_t>(size) * size, 0);
    // The surface is read by its pitch but the copy is packed: pixel (x, y) ends up at y * size +
    // x.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixels[static_cast<size_t>(y) * size + x] = p[y * picture.PitchPixels() + x];
    picture.Unlock();
    return true;
}

// Failure is logged and not reported to the caller; drawing copes because Blit skips a surface
// that is not valid.
void LoadSurface(platform::Surface& out, const char* path, const char* warning)
{
    if (!engine::UiLoadBitmap(path, out))
        platform::DebugOutput(warning);
}

// The caller owns the widget. It is returned even if its bitmap did not load, which is why the
// drawing code asks HasSurface first.
std::unique_ptr<MenuItem> LoadWidget(const char* file, int right, int bottom)
{
    auto item = std::make_unique<MenuItem>();
    item->Load("2dScreen", file, 0, 0, right, bottom, kMenuBltWait, true);
    return item;
}

// Stops at the first sprite that cannot be locked. firstLoadDone then stays false, so the next
// LoadMap reads the whole set again.
bool LoadFirstTime(MapState& m)
{
    struct Sprite {
        std::vector<uint16_t>* pixels;
        const char* path;
        int size;
        const char* load;
        const char* lock;
    };
    const Sprite sprites[] = {
        { &m.redArrow, "2dScreen\\RedArrow.bmp", 32, "WARNING: Could not load 2d red arrow!\n",
            "LoadMap: Could not lock RedArrow surface!\n" },
        { &m.blueArrow, "2dScreen\\BlueArrow.bmp", 32, "WARNING: Could not load 2d blue arrow!\n",
            "LoadMap: Could not lock BlueArrow surface!\n" },
        { &m.shipIcon, "2dScreen\\ShipIcon.bmp", 64, "WARNING: Could not load 2d ship icon!\n",
            "LoadMap: Could not lock ShipIcon surface!\n" },
        { &m.sinkLite, "2dScreen\\Sink_Lite.bmp", 64, "WARNING: Could not load 2d lite sink icon!\n",
            "LoadMap: Could not lock 2d lite sink icon!\n" },
        { &m.sinkDark, "2dScreen\\Sink_Dark.bmp", 64, "WARNING: Could not load 2d Dark sink icon!\n",
            "LoadMap: Could not lock 2d Dark sink icon!\n" },
        { &m.outOfService, "2dScreen\\ShipOutOfService.bmp", 64, "WARNING: Could not load 2d out-of-action icon!\n",
            "LoadMap: Could not lock 2d out-of-action icon!\n" },
        { &m.cameraIcon, "2dScreen\\CamIcon.bmp", 64, "WARNING: Could not load 2d cam icon!\n",
            "LoadMap: Could not lock 2d cam icon!\n" },
    };
    for (const Sprite& s : sprites) {
        if (!LoadSprite(*s.pixels, s.path, s.size, s.load, s.lock))
            return false;
    }
    // The ship icon is read a second time, here into a surface instead of plain pixels.
    m.scratch.Create(64, 64);
    if (!BMPToDirectDrawSurface(&m.scratch, "2dScreen\\ShipIcon.bmp"))
        platform::DebugOutput("WARNING: Could not load output surface for 2d operations!\n");
    LoadSurface(m.lockCell, "2dScreen\\Lock.bmp", "WARNING: Could not load 2d Lock bitmap\n");
    LoadSurface(m.scrollDark, "2dScreen\\Scrolldark.bmp", "WARNING: Could not load 2d Scrolldark bitmap\n");
    LoadSurface(m.gridsCell, "2dScreen\\Grids.bmp", "WARNING: Could not load 2d grids bitmap\n");
    LoadSurface(m.zoomsCell, "2dScreen\\Zooms.bmp", "WARNING: Could not load 2d zooms bitmap\n");
    LoadSurface(m.autoNavCell, "2dScreen\\AutoNav.bmp", "WARNING: Could not load 2d autonav bitmap\n");
    LoadSurface(m.gridPopupDark, "2dScreen\\GridPopupDark.bmp", "WARNING: Could not load 2d grid popup dark bitmap\n");
    LoadSurface(m.zoomPopupDark, "2dScreen\\ZoomPopupDark.bmp", "WARNING: Could not load 2d Zoom popup dark bitmap\n");
    LoadSurface(m.compassDark, "2dScreen\\CompassDark.bmp", "WARNING: Could not load compass dark bitmap\n");
    LoadSurface(m.compassLight, "2dScreen\\CompassLight.bmp", "WARNING: Could not load compass light bitmap\n");
    LoadSurface(m.smoke[0], "2dScreen\\SmokeScreen1.bmp", "WARNING: Could not load 2d smokescreen 1!\n");
    LoadSurface(m.smoke[1], "2dScreen\\SmokeScreen2.bmp", "WARNING: Could not load 2d smokescreen 2!\n");
    LoadSurface(m.smoke[2], "2dScreen\\SmokeScreen3.bmp", "WARNING: Could not load 2d smokescreen 3!\n");
    return true;
}

// The menu gets the same ids and rectangles that HitTestMapHotspots searches, so one table serves
// both.
void AddHotspots(Menu& menu)
{
    for (const MapHotspot& h : kMapHotspots)
        menu.AddItem(h.left, h.top, h.right, h.bottom, false, h.id, 0);
}

// Undoes one showing. Without a menu there is nothing to undo, so a second call returns at once.
// The sprites, cells, smoke pictures, flags and icon surfaces are kept for the next LoadMap.
void ReleaseMap()
{
    MapState& m = State();
    if (!m.menu)
        return;
    m.menu->Release();
    m.menu.reset();
    m.mapSurface.Release();
    m.columnSurface.Release();
    m.water.reset();
    m.waterDark.reset();
    for (platform::Surface* s : { &m.ringsDark, &m.ringsLite, &m.speedDark, &m.speedLite, &m.miscDark, &m.miscLite })
        s->Release();
    MarkIconsStale();
    m.gridHighlight.reset();
    m.zoomHighlight.reset();
    // The painted column went with its surface, so the next showing must paint it anew even if the
    // time and speed are unchanged.
    World().mapColumnDirty = 1;
}

} // namespace

// Does nothing when either surface is not valid, so callers can draw without checking that a
// bitmap was loaded. With keyed set, pixels of the source's key colour are left out.
void Blit(platform::Surface& dest, const Rect& dst, const platform::Surface& src, const Rect& source, bool keyed)
{
    if (!dest.IsValid() || !src.IsValid())
        return;
    dest.Blt(&dst, src, &source, keyed ? static_cast<uint32_t>(platform::BltKeySrc) : 0u);
}

} // namespace mapdetail

using namespace mapdetail;

void LoadMap()
{
    MapState& m = State();
    SetMapReleaser(&ReleaseMap);
    // A retry after a failed lock makes these again in place of the last ones.
    if (!m.mapSurface.Create(kMapWidth, kMapHeight) || !m.columnSurface.Create(63, 324))
        platform::DebugOutput("WARNING: Could not make map surf\n");
    World().mapShown = 1;
    // After a failed lock the menu is still null: IsMapLoaded says false and ReleaseMap does
    // nothing, while mapShown is already 1.
    if (!m.firstLoadDone && !LoadFirstTime(m))
        return;
    m.gridHighlight = LoadWidget("GridPopup.bmp", 157, 35);
    m.zoomHighlight = LoadWidget("ZoomPopup.bmp", 242, 30);
    LoadSurface(m.ringsDark, "2dScreen\\RingsDark.bmp", "WARNING: Could not load 2d ring dark bitmap!\n");
    LoadSurface(m.ringsLite, "2dScreen\\RingsLite.bmp", "WARNING: Could not load 2d ring lite bitmap!\n");
    LoadSurface(m.speedDark, "2dScreen\\SpeedDark.bmp", "WARNING: Could not load 2d speed dark bitmap!\n");
    LoadSurface(m.speedLite, "2dScreen\\SpeedLite.bmp", "WARNING: Could not load 2d speed lite bitmap!\n");
    LoadSurface(m.miscDark, "2dScreen\\MiscDark.bmp", "WARNING: Could not load 2d Misc dark bitmap!\n");
    LoadSurface(m.miscLite, "2dScreen\\MiscLite.bmp", "WARNING: Could not load 2d Misc lite bitmap!\n");
    World().metresPerPixel = 914.4f;
    m.menu = std::make_unique<Menu>();
    m.menu->Load("2dScreen", "MapInterface.bmp", 0, 0, 63, 317, kMenuBltWait, true);
    m.water = LoadWidget("2dWater.bmp", kMapWidth, kMapHeight);
    m.waterDark = LoadWidget("2dWaterDark.bmp", kMapWidth, kMapHeight);
    AddHotspots(*m.menu);
    // ReleaseMap leaves the flags and the icon surfaces alone, so they are made only if absent;
    // just the icon headings are reset each time.
    if (!m.flags.HasSurface())
        m.flags.Load("MenuInterface", "MapFlagsSmall.bmp", 0, 0, 40, 284, kMenuBltWait, true);
    for (auto& side : m.icons) {
        for (IconCache& icon : side) {
            if (!icon.surface.IsValid())
                icon.surface.Create(64, 64);
            icon.heading = -1;
        }
    }
    // Set last, when the first-time pictures are in place; from here on LoadMap skips
    // LoadFirstTime.
    m.firstLoadDone = true;
}

bool IsMapLoaded()
{
    return State().menu != nullptr;
}

void ShutDownMap()
{
    // FreeMap must come before the reset, because ReleaseMap reaches its surfaces through State,
    // which would otherwise make a new empty state.
    FreeMap();
    state.reset();
}

const platform::Surface& MapSurface()
{
    return State().mapSurface;
}
const platform::Surface& MapColumnSurface()
{
    return State().columnSurface;
}
