#include "MapFixture.h"
#include "divisions/Division.h"

#include <cmath>
#include <cstring>

namespace {

using maptest::MapFixture;

TEST_F(MapFixture, HotspotTableOrderDecidesOverlaps)
{
    EXPECT_EQ(HitTestMapHotspots(603, 158).id, 82); // the small west arrow, not the centre 189
    EXPECT_EQ(HitTestMapHotspots(605, 158).id, 189);
    EXPECT_EQ(HitTestMapHotspots(620, 100).id, 67);
    EXPECT_EQ(HitTestMapHotspots(300, 100).id, 0); // the map area with nothing to plot
    // The state belongs to the hit test just made. It is 3 where the map takes no course, 1 once a
    // course has been set and 0 after a click on a pop-up's own frame.
    EXPECT_EQ(MapClickState(), 3);
    // Pop-up buttons only while their pop-up is open.
    EXPECT_EQ(HitTestMapHotspots(480, 240).id, 0);
    // Setting the flag is enough to bring the buttons in; no frame has to be drawn before the hit
    // test.
    w.mapPopups[MapRingsPopup] = 1;
    EXPECT_EQ(HitTestMapHotspots(480, 240).id, 92);
}

TEST_F(MapFixture, PopupButtonsOpenCloseAndSwitch)
{
    MapClick(600, 300); // grid button
    EXPECT_TRUE(w.mapPopups[MapGridPopup]);
    MapClick(600, 300); // again: closes it
    EXPECT_FALSE(IsMapPopupOpen());
    MapClick(600, 300);
    MapClick(600, 200); // zoom button while the grid pop-up is open
    EXPECT_FALSE(w.mapPopups[MapGridPopup]);
    EXPECT_TRUE(w.mapPopups[MapZoomPopup]);
    int open = 0;
    // Sums the flags of all pop-ups, so a third one left open would fail as well as the two named
    // above.
    for (uint8_t p : w.mapPopups)
        open += p;
    EXPECT_EQ(open, 1);
}

TEST_F(MapFixture, FramedPopupKeepsOpenOnItsOwnBackground)
{
    MapClick(590, 265); // rings button
    ASSERT_TRUE(w.mapPopups[MapRingsPopup]);
    MapClick(560, 240); // inside the frame, on no button
    EXPECT_EQ(MapClickState(), 0);
    EXPECT_TRUE(w.mapPopups[MapRingsPopup]);
    MapClick(480, 240); // main-gun rings
    EXPECT_TRUE(w.mapOptions[MapMainGunRings]);
    EXPECT_TRUE(w.mapPopups[MapRingsPopup]);
    MapClick(200, 100); // outside
    EXPECT_FALSE(w.mapPopups[MapRingsPopup]);
}

TEST_F(MapFixture, ChoosingAZoomLevelLocksTheView)
{
    ASSERT_FALSE(w.viewLocked);
    // 144 opens the zoom pop-up; 150 picks level 5, as ids 145 to 152 stand for levels 0 to 7, and
    // closes it.
    HandleMapCommand(144, 0);
    HandleMapCommand(150, 0);
    EXPECT_EQ(w.zoomLevel, 5);
    EXPECT_TRUE(w.viewLocked);
    EXPECT_FALSE(w.mapPopups[MapZoomPopup]);
    w.mapCentreX = 777.0f;
    HandleMapCommand(145, 0); // level 0 keeps the centre
    EXPECT_EQ(w.zoomLevel, 0);
    EXPECT_FLOAT_EQ(w.mapCentreX, 777.0f);
    HandleMapCommand(67, 0);
    EXPECT_FALSE(w.viewLocked);
    // One sound for each of the four commands above: 144, 150, 145 and 67.
    EXPECT_EQ(host->menuSounds, 4);
    EXPECT_FLOAT_EQ(host->clickLatch, 4.0f);
}

TEST_F(MapFixture, ReplayViewingTakesOnlyTheViewCommands)
{
    host->replayViewing = true;
    const uint8_t before = w.mapOptions[MapShowPlots];
    HandleMapCommand(104, 0);
    EXPECT_EQ(w.mapOptions[MapShowPlots], before);
    // Paused beforehand so that a speed command getting through would show, as command 123 clears
    // the pause in OptionCommands.
    w.paused = 1;
    HandleMapCommand(122, 0);
    EXPECT_TRUE(w.paused);
    HandleMapCommand(60, 0);
    EXPECT_EQ(w.gridSetting, kGridFine);
    HandleMapCommand(59, 0);
    EXPECT_EQ(w.gridSetting, kGridMedium);
}

TEST_F(MapFixture, OptionCommands)
{
    HandleMapCommand(104, 0);
    EXPECT_TRUE(w.mapOptions[MapShowPlots]);
    EXPECT_TRUE(w.mapOptions[MapPlotLength15]);
    // The plot lengths exclude each other: choosing 30 minutes has to clear the 15 that came with
    // command 104.
    HandleMapCommand(107, 0);
    EXPECT_EQ(MapPlotMinutes(w.mapOptions), 30);
    EXPECT_FALSE(w.mapOptions[MapPlotLength15]);
    HandleMapCommand(113, 0);
    HandleMapCommand(99, 0);
    // Unlike plot lengths, filters combine, so both flags are on after the two commands.
    EXPECT_TRUE(w.mapOptions[MapFilterAll]);
    EXPECT_TRUE(w.mapOptions[MapFilterSelectedShip]);
    w.paused = 1;
    HandleMapCommand(123, 0);
    EXPECT_FALSE(w.paused);
    EXPECT_EQ(w.gameSpeed, 2);
    HandleMapCommand(68, 0); // the clock dial pauses without a sound
    EXPECT_TRUE(w.paused);
    // Commands 104, 107, 113, 99 and 123 sound once each; 68 adds nothing.
    EXPECT_EQ(host->menuSounds, 5);
}

TEST_F(MapFixture, ClickBehindTheDivisionTurnsToStarboard)
{
    // Panel 1 is the one command 80 opens, and with it open the map takes a course.
    host->openPanelId = 1;
    ASSERT_TRUE(w.IsPlotAllowedOnMap());
    DIVISION_C& d = divisions[0][w.ships[0][0]->division];
    const Vec3 ref = d.GetReferencePosition();
    const float h = d.GetLeadShipHeading() * kPi / 180.0f;
    // The view centred on a point straight astern; the click on the centre pixel hits it.
    w.zoomLevel = 3;
    // Forward is (sin h, cos h) in x and z. With heading 0 the centre therefore lands 2000 m south
    // of the reference point.
    w.mapCentreX = ref.x - 2000.0f * std::sin(h);
    w.mapCentreZ = ref.z - 2000.0f * std::cos(h);
    const float bearing
        = BattleContext::RelativeBearing(ref.x, ref.y, ref.z, d.GetLeadShipHeading(), w.mapCentreX, 0.0f, w.mapCentreZ);
    // Truncation turns 180.3 into 180 but 179.9 into 179, so the test stops here if rounding has
    // moved the point off the expected bearing.
    ASSERT_EQ(std::trunc(bearing), 180.0f);
    // The hit test alone sets the course; no click or command follows it.
    HitTestMapHotspots(kMapCentreX, kMapCentreY);
    EXPECT_EQ(MapClickState(), 1);
    EXPECT_EQ(d.turnAngle[d.currentLeg], 180.0f);
    EXPECT_EQ(d.turnDirection[d.currentLeg], 0);
    // A point to port turns to port.
    w.mapCentreX = ref.x - 2000.0f * std::cos(h);
    // With heading 0 this point lies 2000 m west, to port of a division steering north.
    w.mapCentreZ = ref.z + 2000.0f * std::sin(h);
    HitTestMapHotspots(kMapCentreX, kMapCentreY);
    EXPECT_EQ(d.turnDirection[d.currentLeg], 1);
}

TEST_F(MapFixture, NoCourseByClickWithoutTheNavigationPanel)
{
    DIVISION_C& d = divisions[0][w.ships[0][0]->division];
    const float before = d.turnAngle[d.currentLeg];
    HitTestMapHotspots(100, 100);
    EXPECT_EQ(MapClickState(), 3);
    EXPECT_EQ(d.turnAngle[d.currentLeg], before);
}

TEST_F(MapFixture, ShiftLeftScrollsEightScreensTwentiethsASecond)
{
    w.isDay = 1;
    w.isNight = 0;
    w.viewLocked = 1;
    w.zoomLevel = 0;
    w.metresPerPixel = w.ZoomMetresPerPixel(0);
    ASSERT_FLOAT_EQ(w.metresPerPixel, 219.456f);
    host->frameTime = 1.0f;
    uint8_t keys[256] = {};
    keys[0xCB] = 1;
    keys[0x2A] = 1;
    const float x = w.mapCentreX, z = w.mapCentreZ;
    ScrollMap(keys);
    // A twentieth of the 577-pixel map width is 219.456 * 577 * 0.05 = 6331 m; eight of those in
    // the 1 s frame move the centre 50650 m west.
    EXPECT_NEAR(w.mapCentreX, x - 219.456f * 577 * 0.05f * 8, 0.05);
    EXPECT_FLOAT_EQ(w.mapCentreZ, z);
    // Unlocked, nothing moves.
    w.viewLocked = 0;
    ScrollMap(keys);
    EXPECT_NEAR(w.mapCentreX, x - 219.456f * 577 * 0.05f * 8, 0.05);
}

TEST_F(MapFixture, HeldScrollButtonRepeatsTwentyStepsASecondWhateverTheFrameRate)
{
    w.viewLocked = 1;
    w.zoomLevel = 7;
    platform::Surface screen(640, 480);
    // Drawn before step is worked out, so that metresPerPixel belongs to level 7.
    DrawMap(screen);
    const float step = w.metresPerPixel * 577 * 0.05f;
    for (float frameTime : { 1.0f / 15.0f, 1.0f / 60.0f, 1.0f / 144.0f }) {
        host->frameTime = frameTime;
        w.mapCentreX = 0.0f;
        // One press after a frame without one: one step at once.
        DrawMap(screen);
        DrawMap(screen);
        HandleMapCommand(81, 0);
        EXPECT_NEAR(w.mapCentreX, step, 0.01);
        // Held for a second of frames.
        const int frames = static_cast<int>(std::lround(1.0f / frameTime));
        for (int i = 0; i < frames; ++i) {
            // A draw before each command is how a held button looks to the map; two draws with no
            // command between them count as a release.
            DrawMap(screen);
            HandleMapCommand(81, 0);
        }
        // One step at once and twenty over the second make 21, give or take one at the ends. A
        // single step per call would fail: at 15 frames a second it would give 16, at 144 it would
        // give 145.
        EXPECT_NEAR(w.mapCentreX / step, 21.0, 1.01) << frameTime;
        // A release and a new press: one step again.
        DrawMap(screen);
        DrawMap(screen);
        const float at = w.mapCentreX;
        HandleMapCommand(81, 0);
        EXPECT_NEAR(w.mapCentreX - at, step, 0.01);
    }
    // Scrolling never counts as a handled click.
    EXPECT_EQ(host->clickLatch, 0.0f);
}

TEST_F(MapFixture, ZoomKeysStepOneLevelWithinTheTable)
{
    w.zoomLevel = 1;
    StepMapZoom(-1);
    EXPECT_EQ(w.zoomLevel, 0);
    StepMapZoom(-1);
    EXPECT_EQ(w.zoomLevel, 0);
    // Nine steps up from level 0 run two past the last level, 7.
    for (int i = 0; i < 9; ++i)
        StepMapZoom(+1);
    EXPECT_EQ(w.zoomLevel, 7);
}

TEST_F(MapFixture, NavigationButtonOpensThePanelAndAllowsPlotting)
{
    ASSERT_FALSE(w.IsPlotAllowedOnMap());
    HandleMapCommand(80, 0);
    EXPECT_EQ(host->openPanelId, 1);
    EXPECT_TRUE(w.plotMode);
    EXPECT_TRUE(w.IsPlotAllowedOnMap());
    // Not while the ship popup is open.
    host->openPanelId = 0;
    host->shipPopupOpen = true;
    HandleMapCommand(80, 0);
    EXPECT_EQ(host->openPanelId, 0);
}

} // namespace
