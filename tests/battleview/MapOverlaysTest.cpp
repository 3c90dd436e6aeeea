/*
 * Checks what is drawn over the map by setting ships, options and shells by hand, drawing a frame
 * and reading back pixels of MapSurface() or the placed labels. Pixel positions come from
 * WorldToMap with the current view, so they are looked up after the draw. The set-up strips the
 * frame down to a locked close view without grid or labels, and each test turns on just the
 * overlays it examines.
 */
#include "MapFixture.h"
#include "ships/Shells.h"
#include "ships/Turret.h"

#include <cstring>
#include <vector>

namespace {

class MapOverlays : public maptest::MapFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to run first: its ResetMapOptions would turn the name labels back
        // on.
        MapFixture::SetUp();
        // A quiet frame: no grid, no labels, a locked close view on the flagship.
        w.gridSetting = kGridNone;
        w.mapOptions[MapNameLabels] = 0;
        w.viewLocked = 1;
        w.zoomLevel = 6;
        // Ships of both sides get contact level 4, so that detection does not decide what a frame
        // shows.
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < w.shipCount[side]; ++i)
                w.visibleToPlayer[side][i] = 4;
    }
    MapPoint At(const Ship* s) const
    {
        const Vec3 p = s->GetPosition();
        return WorldToMap(p.x, p.z);
    }
    platform::Surface screen { 640, 480 };
};

TEST_F(MapOverlays, AShipWithoutMainGunsDrawsOneWhitePixel)
{
    Ship* ship = w.ships[0][0];
    for (Turret& t : ship->mainTurrets)
        t.present = 0;
    w.mapOptions[MapMainGunRings] = 1;
    w.mapOptions[MapFilterSelectedShip] = 1;
    // Leaves only the selected ship's filter on, so no other ship's ring can cross the pixels
    // checked.
    w.mapOptions[MapFilterOwnDivision] = 0;
    DrawMap(screen);
    const MapPoint p = At(ship);
    const platform::Surface& map = MapSurface();
    EXPECT_EQ(map.GetPixel(p.x, p.y), 0xFFFF);
    // Non-white neighbours to the right and below tell a single dot from a ring or a larger mark.
    EXPECT_NE(map.GetPixel(p.x + 1, p.y), 0xFFFF);
    EXPECT_NE(map.GetPixel(p.x, p.y + 1), 0xFFFF);
}

TEST_F(MapOverlays, EveryFilterOffDrawsNoCirclesButLabels)
{
    auto frame = [&]() {
        DrawMap(screen);
        const platform::Surface& map = MapSurface();
        // Copies the pixels, because the next draw changes the map surface. The length uses the
        // pitch, so it covers whole rows with any padding.
        return std::vector<uint16_t>(map.Pixels(), map.Pixels() + map.PitchPixels() * map.Height());
    };
    w.zoomLevel = 0; // the widest view, where the gun ranges fit on the map
    w.mapOptions[MapFilterOwnDivision] = 0;
    const auto without = frame();
    w.mapOptions[MapMainGunRings] = 1;
    EXPECT_EQ(frame(), without);
    w.mapOptions[MapFilterOwnDivision] = 1;
    // Shows that rings are visible at this zoom, so the equality above is not met merely by rings
    // falling off the map.
    EXPECT_NE(frame(), without);
    w.mapOptions[MapFilterOwnDivision] = 0;
    w.mapOptions[MapNameLabels] = 1;
    DrawMap(screen);
    EXPECT_GT(MapLabelCount(), 0);
}

TEST_F(MapOverlays, OverlappingLabelsMoveBelowOrAboveTheEarlierOne)
{
    w.mapOptions[MapNameLabels] = 1;
    DrawMap(screen);
    Ship* a = w.ships[0][0];
    Ship* b = w.ships[0][1];
    const Vec3 pa = a->GetPosition();
    // b three pixels below a: its label moves to start one row below a's.
    b->SetPosition(Vec3 { pa.x + 2 * w.metresPerPixel, 0.0f, pa.z - 3 * w.metresPerPixel });
    // Forty pixels north keeps the third ship's label clear of the two being compared.
    w.ships[0][2]->SetPosition(Vec3 { pa.x, 0.0f, pa.z + 40 * w.metresPerPixel });
    DrawMap(screen);
    ASSERT_GE(MapLabelCount(), 2);
    // Both edges belong to the label, which is eleven rows high. If label 0 covers rows 100 to
    // 110, label 1 has to cover 111 to 121.
    EXPECT_EQ(MapLabelRect(1).top, MapLabelRect(0).bottom + 1);
    EXPECT_EQ(MapLabelRect(1).bottom, MapLabelRect(1).top + 10);
    // b three pixels above: its label ends one row above a's.
    b->SetPosition(Vec3 { pa.x, 0.0f, pa.z + 3 * w.metresPerPixel });
    DrawMap(screen);
    EXPECT_EQ(MapLabelRect(1).bottom, MapLabelRect(0).top - 1);
    EXPECT_EQ(MapLabelRect(1).top, MapLabelRect(1).bottom - 10);
}

TEST_F(MapOverlays, LabelsFarOffTheTopAreNotPlaced)
{
    w.mapOptions[MapNameLabels] = 1;
    DrawMap(screen);
    const int all = MapLabelCount();
    const Vec3 pa = w.ships[0][0]->GetPosition();
    // Eleven pixels above the map's top edge.
    w.ships[0][1]->SetPosition(Vec3 { pa.x, 0.0f, w.mapCentreZ + (162 + 11) * w.metresPerPixel });
    // The centre is row 162 and north is up, so 162 + 11 pixels north is about row -11. The other
    // ships stay put, so exactly one label drops out.
    DrawMap(screen);
    EXPECT_EQ(MapLabelCount(), all - 1);
}

TEST_F(MapOverlays, LabelHoldsThirtyOneCharactersOfALongName)
{
    w.mapOptions[MapNameLabels] = 1;
    Ship* ship = w.ships[0][0];
    // Fills the name up to its last byte, which is kept for the terminator, giving the longest
    // name the array can hold.
    memset(ship->name, 'W', sizeof ship->name - 1);
    ship->name[sizeof ship->name - 1] = '\0';
    DrawMap(screen);
    ASSERT_GT(MapLabelCount(), 0);
    bool found = false;
    for (int i = 0; i < MapLabelCount(); ++i) {
        EXPECT_LE(strlen(MapLabelText(i)), 31u);
        found |= strncmp(MapLabelText(i), "WWWW", 4) == 0;
    }
    // Without this the length check would also pass if the long name had got no label at all.
    EXPECT_TRUE(found);
}

TEST_F(MapOverlays, BothFireOptionsGiveOneAlternatingLine)
{
    w.mapOptions[MapIncomingFire] = 1;
    w.mapOptions[MapOutgoingFire] = 1;
    w.mapOptions[MapFilterAll] = 1;
    Ship* own = w.ships[0][0];
    Ship* enemy = w.ships[1][0];
    const Vec3 p = own->GetPosition();
    // Due east on the same z, so the fire line is horizontal and one row of pixels holds it. The
    // scale is asked for by level because no frame has been drawn yet.
    enemy->SetPosition(Vec3 { p.x + 100 * w.ZoomMetresPerPixel(6), 0.0f, p.z });
    ShellTable::Clear();
    ShellTable::shells[0] = ShellRecord { enemy, own, 0, 5.0f, 50.0f, 0.0f, 0, 0, 0 };
    ShellTable::shells[1] = ShellRecord { own, enemy, 0, 5.0f, 50.0f, 0.0f, 0, 0, 0 };
    // Shooter and target are assigned by name, so who fires at whom does not hang on the member
    // order in the braces above.
    ShellTable::shells[0].target = own;
    ShellTable::shells[0].shooter = enemy;
    ShellTable::shells[1].target = enemy;
    ShellTable::shells[1].shooter = own;
    DrawMap(screen);
    const MapPoint a = At(own);
    const platform::Surface& map = MapSurface();
    const uint16_t red = platform::PackColour(1, 0, 0), white = 0xFFFF;
    int reds = 0, whites = 0;
    // Leaves out both end points and scans the 99 pixels between the ships; more than 30 of each
    // colour rules out a line of one colour.
    for (int x = a.x + 1; x < a.x + 100; ++x) {
        reds += map.GetPixel(x, a.y) == red;
        whites += map.GetPixel(x, a.y) == white;
    }
    EXPECT_GT(reds, 30);
    EXPECT_GT(whites, 30);
    // The table is static, so shells left in it would carry over into the next test.
    ShellTable::Clear();
}

} // namespace
