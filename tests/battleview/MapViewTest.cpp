/*
 * Checks how the world picks the map's view and which ships' overlays it lets through, reading the
 * result from its fields without drawing a frame. AutoZoomMap works out level and centre from the
 * detected ships. UpdateMapView on a locked view keeps the level and a scrolled centre, and goes
 * back to the flagship only when the remembered division differs from the present one. Loading a
 * scenario or a saved game forgets that division, so the next locked update centres again.
 */
#include "MapFixture.h"
#include "battle/SavedGame.h"

#include <cmath>

namespace {

using maptest::MapFixture;

TEST(MapTransform, TruncatesTowardZeroWithNorthUp)
{
    const struct {
        float x, z;
        int px, py;
    } cases[] = {
        { 0, 0, 288, 162 },
        { 19.9f, 0, 288, 162 },
        { 20, 0, 289, 162 },
        { -39.9f, 0, 287, 162 },
        { 0, 20, 288, 161 }, // north is up
        { 0, -59.9f, 288, 164 },
    };
    // The centre is (0, 0) and the scale 20 m a pixel. For x, 19.9 / 20 is cut to 0 and gives 288,
    // while -39.9 / 20 = -1.995 is cut to -1 and gives 287, where rounding down would give 286.
    // For z the sign turns: -59.9 gives 162 + 2 = 164.
    for (const auto& c : cases) {
        const MapPoint p = WorldToMap(c.x, c.z, 0.0f, 0.0f, 20.0f);
        EXPECT_EQ(p.x, c.px) << c.x;
        EXPECT_EQ(p.y, c.py) << c.z;
    }
}

TEST(MapTransform, ZoomTablesByLight)
{
    // 219.456 m is 240 yards and 9.144 m is 10 yards, fixed values that anchor the table-to-table
    // comparison below.
    EXPECT_FLOAT_EQ(kZoomMetresDay[0], 219.456f);
    EXPECT_FLOAT_EQ(kZoomMetresNight[7], 9.144f);
    for (int i = 0; i < kZoomLevels; ++i) {
        EXPECT_FLOAT_EQ(kZoomMetresDay[i], kZoomYardsDay[i] * 0.9144f);
        EXPECT_FLOAT_EQ(kZoomMetresNight[i], kZoomYardsNight[i] * 0.9144f);
    }
}

TEST_F(MapFixture, AutoZoomWithNothingDetectedPicksLevel7AtTheOrigin)
{
    // Starts away from the origin, so the zero expected below has to be written by the call.
    w.mapCentreX = 500.0f;
    // Own ships are cleared too, so that nothing at all is left to frame.
    for (auto& side : w.visibleToPlayer)
        for (int& level : side)
            level = 0;
    w.AutoZoomMap();
    EXPECT_EQ(w.zoomLevel, 7);
    EXPECT_FLOAT_EQ(w.mapCentreX, 0.0f);
    EXPECT_FLOAT_EQ(w.mapCentreZ, 0.0f);
    EXPECT_FLOAT_EQ(w.metresPerPixel, w.ZoomMetresPerPixel(7));
}

TEST_F(MapFixture, AutoZoomFitsTheBoxWithAThirdToSpare)
{
    for (auto& side : w.visibleToPlayer)
        for (int& level : side)
            level = 0;
    // Two ships 10 km apart east to west: the box is 10064 m wide, 13419 m with the margin.
    w.ships[0][0]->SetPosition(Vec3 { -5000.0f, 0.0f, 1000.0f });
    w.ships[0][1]->SetPosition(Vec3 { 5000.0f, 0.0f, 1000.0f });
    w.ships[0][0]->visible = w.ships[0][1]->visible = 1;
    w.visibleToPlayer[0][0] = w.visibleToPlayer[0][1] = 4;
    w.AutoZoomMap();
    int expected = -1;
    // Looks for the closest view that still fits, from level 7 down, and stops at the first hit.
    // The 13419 m needed over 577 pixels ask for at least about 23.3 m a pixel.
    for (int l = 7; l >= 0 && expected < 0; --l)
        if (577.0f * w.ZoomMetresPerPixel(l) >= 10064.0f * 1.3333334f)
            expected = l;
    EXPECT_EQ(w.zoomLevel, expected);
    EXPECT_FLOAT_EQ(w.mapCentreX, 0.0f);
    // The centre is the middle of the box: x halfway between -5000 and 5000, z the 1000 both ships
    // share.
    EXPECT_FLOAT_EQ(w.mapCentreZ, 1000.0f);
}

TEST_F(MapFixture, AutoZoomTooWideKeepsLevel0OnTheSelectedFlagship)
{
    for (auto& side : w.visibleToPlayer)
        for (int& level : side)
            level = 0;
    w.ships[0][0]->SetPosition(Vec3 { -90000.0f, 0.0f, 0.0f });
    // The ships are 180 km apart, while level 0 of the day table spans only 577 * 219.456 m, about
    // 126.6 km.
    w.ships[0][1]->SetPosition(Vec3 { 90000.0f, 0.0f, 0.0f });
    w.ships[0][0]->visible = w.ships[0][1]->visible = 1;
    w.visibleToPlayer[0][0] = w.visibleToPlayer[0][1] = 4;
    // Selects the ship that is not expected in the centre: the view has to go to the flagship at
    // -90000, not to the selected ship at 90000.
    w.selectedShip = 1;
    w.AutoZoomMap();
    EXPECT_EQ(w.zoomLevel, 0);
    ASSERT_TRUE(w.ships[0][0]->IsFlagship());
    EXPECT_FLOAT_EQ(w.mapCentreX, -90000.0f);
}

TEST_F(MapFixture, LockedViewRecentresOnlyWhenTheDivisionChanges)
{
    w.viewLocked = 1;
    w.zoomLevel = 4;
    w.UpdateMapView();
    const Vec3 flagship = w.ships[0][0]->GetPosition();
    EXPECT_FLOAT_EQ(w.mapCentreX, flagship.x);
    w.mapCentreX += 3000.0f; // scrolled
    w.UpdateMapView();
    // The first update remembered the division, so the second one leaves the scrolled centre
    // alone.
    EXPECT_FLOAT_EQ(w.mapCentreX, flagship.x + 3000.0f);
    EXPECT_EQ(w.zoomLevel, 4);
    EXPECT_FLOAT_EQ(w.metresPerPixel, w.ZoomMetresPerPixel(4));
    // Coming from another division: centred again.
    w.mapRememberedDivision = w.ships[0][0]->division + 1;
    w.UpdateMapView();
    EXPECT_FLOAT_EQ(w.mapCentreX, flagship.x);
}

TEST_F(MapFixture, LoadingForgetsTheRememberedDivisionSoALockedViewCentresAgain)
{
    w.viewLocked = 1;
    w.UpdateMapView();
    // Written after the update, when the division is already remembered; if loading did not forget
    // it, the next update would keep this centre.
    w.mapCentreX = 12345.0f;
    // A new battle of the same division numbers: the view must not stay where the last one was.
    ASSERT_TRUE(battletest::LoadText(dir, battletest::TinyScenario()));
    SetUpBattle();
    w.viewLocked = 1;
    w.UpdateMapView();
    EXPECT_FLOAT_EQ(w.mapCentreX, w.ships[0][0]->GetPosition().x);
    EXPECT_EQ(w.mapLastZoomLevel, -1);
}

TEST_F(MapFixture, FiltersDecideWhoseOverlaysAreShown)
{
    w.playerSide = 0;
    w.selectedShip = 0;
    w.visibleToPlayer[0][0] = 4;
    w.visibleToPlayer[0][1] = 4;
    // Level 1 is a weak contact, shown only when the caller asks for those; level 3 below is not.
    w.visibleToPlayer[1][0] = 1;
    w.visibleToPlayer[1][1] = 3;
    w.ships[0][1]->division = 3; // another division of the player's side
    struct Case {
        int filter; // -1: none
        bool divisionMode;
        int side, index;
        bool weak;
        bool shown;
    } cases[] = {
        { -1, false, 0, 0, true, false },
        { MapFilterAll, false, 1, 1, true, true },
        { MapFilterAll, false, 1, 0, false, false }, // weak contact left out unless asked for
        { MapFilterAll, false, 1, 0, true, true },
        { MapFilterOwnSide, false, 0, 1, true, true },
        { MapFilterOwnSide, false, 1, 1, true, false },
        { MapFilterOwnSide, true, 1, 1, true, true }, // division mode: by contact level
        { MapFilterEnemy, false, 1, 1, true, true },
        { MapFilterEnemy, true, 1, 1, true, false },
        { MapFilterEnemy, true, 1, 0, true, true },
        { MapFilterOwnDivision, false, 0, 0, true, true },
        { MapFilterOwnDivision, false, 0, 1, true, false },
        { MapFilterSelectedShip, false, 0, 0, true, true },
        { MapFilterSelectedShip, false, 0, 1, true, false },
    };
    for (const Case& c : cases) {
        // Turns on exactly one of the consecutive filter options; for -1 none matches, so all of
        // them go off.
        for (int f = MapFilterAll; f <= MapFilterEnemy; ++f)
            w.mapOptions[f] = f == c.filter;
        // In division mode these two filters go by contact level instead of side: enemy ship 1 at
        // level 3 passes the own-side filter, and enemy ship 0 at level 1 passes the enemy one.
        w.singleDivisionMode = c.divisionMode;
        EXPECT_EQ(w.IsShipShownOnMap(c.side, c.index, c.weak), c.shown)
            << "filter " << c.filter << " ship " << c.side << "/" << c.index << " weak " << c.weak;
    }
    // The world outlives the test, so the mode is put back for those that follow.
    w.singleDivisionMode = 0;
}

TEST_F(MapFixture, OptionsStartFromTheirDefaults)
{
    // Moves values off their defaults in both directions, so the reset has to switch options on as
    // well as off.
    w.mapOptions[MapNameLabels] = 0;
    w.mapOptions[MapMainGunRings] = 1;
    w.mapPopups[MapGridPopup] = 1;
    w.subPopup = 2;
    w.ResetMapOptions();
    for (int o = 0; o < MapOptionCount; ++o) {
        const bool on = o == MapNameLabels || o == MapTorpedoFans || o == MapSmokeScreens || o == MapFilterOwnDivision;
        EXPECT_EQ(w.mapOptions[o] != 0, on) << o;
    }
    EXPECT_FALSE(IsMapPopupOpen());
    EXPECT_EQ(w.subPopup, 0);
    // No plot length is among the options on by default, so 15 minutes is what MapPlotMinutes
    // gives when none is chosen.
    EXPECT_EQ(MapPlotMinutes(w.mapOptions), 15);
}

TEST_F(MapFixture, SavedGamesKeepTheLockAndOptionsAndForgetTheRest)
{
    w.viewLocked = 1;
    w.mapOptions[MapMainGunRings] = 1;
    w.mapOptions[MapNameLabels] = 0;
    w.UpdateMapView();
    // Makes the later check for -1 mean something: a division was remembered when the game was
    // saved.
    ASSERT_NE(w.mapRememberedDivision, -1);
    const std::string path = dir.File("map.sav");
    ASSERT_TRUE(SaveGameFile(path.c_str(), "map"));
    // Changes the saved values before loading, so a load that left them alone could not pass.
    w.viewLocked = 0;
    w.mapOptions[MapMainGunRings] = 0;
    w.mapPopups[MapZoomPopup] = 1;
    w.mapCentreX = 99999.0f;
    ASSERT_TRUE(LoadGameFile(path.c_str()));
    EXPECT_EQ(w.viewLocked, 1);
    EXPECT_TRUE(w.mapOptions[MapMainGunRings]);
    EXPECT_FALSE(w.mapOptions[MapNameLabels]);
    // The pop-up opened after the save has to be closed by the load.
    EXPECT_FALSE(IsMapPopupOpen());
    EXPECT_EQ(w.mapRememberedDivision, -1);
    // The locked view of the loaded battle centres on its flagship.
    w.UpdateMapView();
    EXPECT_FLOAT_EQ(w.mapCentreX, w.ships[0][0]->GetPosition().x);
}

} // namespace
