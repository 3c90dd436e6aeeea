/*
 * Loads each bitmap in a table through engine::UiLoadBitmap and compares the surface's width and
 * height with the size listed beside its path. The paths are relative, so the loads run while the
 * InDataFolder object is alive, and the test skips itself when that folder could not be entered. A
 * bitmap that fails to load ends the test at its row, while a wrong size is reported and the loop
 * goes on.
 */
#include "../battle/BattleTestWorld.h"
#include "engine/UiHost.h"

#include <gtest/gtest.h>

namespace {

// Every bitmap the map loads, at the size it is cut and blitted at.
TEST(MapBitmaps, EachExistsAtItsSize)
{
    // A dark and a lit picture need not match in size: GridPopupDark is 158 by 36 but GridPopup is
    // 157 by 35, so each has its own row.
    const struct {
        const char* path;
        int width, height;
    } bitmaps[] = {
        { "2dScreen\\RedArrow.bmp", 32, 32 },
        { "2dScreen\\BlueArrow.bmp", 32, 32 },
        { "2dScreen\\ShipIcon.bmp", 64, 64 },
        { "2dScreen\\Sink_Lite.bmp", 64, 64 },
        { "2dScreen\\Sink_Dark.bmp", 64, 64 },
        { "2dScreen\\ShipOutOfService.bmp", 64, 64 },
        { "2dScreen\\CamIcon.bmp", 64, 64 },
        { "2dScreen\\Lock.bmp", 54, 26 },
        { "2dScreen\\Grids.bmp", 54, 26 },
        { "2dScreen\\Zooms.bmp", 54, 26 },
        { "2dScreen\\AutoNav.bmp", 54, 26 },
        { "2dScreen\\Scrolldark.bmp", 54, 58 },
        { "2dScreen\\GridPopupDark.bmp", 158, 36 },
        { "2dScreen\\GridPopup.bmp", 157, 35 },
        { "2dScreen\\ZoomPopupDark.bmp", 242, 30 },
        { "2dScreen\\ZoomPopup.bmp", 242, 30 },
        { "2dScreen\\CompassDark.bmp", 84, 64 },
        { "2dScreen\\CompassLight.bmp", 84, 64 },
        { "2dScreen\\SmokeScreen1.bmp", 16, 16 },
        { "2dScreen\\SmokeScreen2.bmp", 16, 16 },
        { "2dScreen\\SmokeScreen3.bmp", 16, 16 },
        { "2dScreen\\RingsDark.bmp", 96, 84 },
        { "2dScreen\\RingsLite.bmp", 79, 53 },
        { "2dScreen\\SpeedDark.bmp", 265, 25 },
        { "2dScreen\\SpeedLite.bmp", 265, 25 },
        { "2dScreen\\MiscDark.bmp", 126, 133 },
        { "2dScreen\\MiscLite.bmp", 140, 81 },
        { "2dScreen\\MapInterface.bmp", 63, 317 },
        { "2dScreen\\2dWater.bmp", 577, 324 },
        { "2dScreen\\2dWaterDark.bmp", 577, 324 },
        { "MenuInterface\\MapFlagsSmall.bmp", 40, 284 },
    };
    battletest::InDataFolder in(testsupport::GamedataPath(""));
    if (!in.ok)
        GTEST_SKIP() << "the generated data set is not built";
    for (const auto& b : bitmaps) {
        platform::Surface s;
        // Stops here on failure because the size of a surface that did not load would tell
        // nothing.
        ASSERT_TRUE(engine::UiLoadBitmap(b.path, s)) << b.path;
        EXPECT_EQ(s.Width(), b.width) << b.path;
        EXPECT_EQ(s.Height(), b.height) << b.path;
    }
}

} // namespace
