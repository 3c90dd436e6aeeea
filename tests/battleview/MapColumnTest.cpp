// The control column and the pop-ups with the generated art: what lights up when.

#include "MapFixture.h"
#include "engine/BitMapFont.h"

#include <string>

namespace {

using namespace battletest;

// Compares cuts of drawn frames with each other and not with stored pictures, so a test states
// only that a change of state alters a region or brings it back.
class MapColumn : public ::testing::Test {
protected:
    void SetUp() override
    {
        // TearDown does not restore the world after a skip, so this branch has to do it before
        // leaving.
        if (!UseGamedataWorld()) {
            RestoreFixtureWorld();
            GTEST_SKIP() << "the generated data set is not built";
        }
        in = std::make_unique<InDataFolder>(testsupport::GamedataPath(""));
        LoadOtherFonts();
        ASSERT_TRUE(w.LoadScenario("Scenarios\\Tests\\Gunnery Duel.scn"));
        SetUpBattle();
        SetMapHost(nullptr);
        GetStandInMapHost() = StandInMapHost();
        w.ResetMapOptions();
        w.gridSetting = kGridFine;
        w.viewLocked = 0;
        w.zoomLevel = 2;
        w.paused = 0;
        w.gameSpeed = 0;
    }
    void TearDown() override
    {
        ShutDownMap();
        in.reset();
        // A skipped SetUp never started a battle and has already restored the fixture world.
        if (!IsSkipped()) {
            EndBattle();
            RestoreFixtureWorld();
        }
    }
    // The pixels of a screen rectangle of the last frame.
    std::string Cut(int left, int top, int right, int bottom)
    {
        // Draws a new frame on each call, so a change of state shows up without the test drawing
        // first. The right and bottom edges are left out: Cut(582, 66, 635, 91) gives 53 by 25
        // pixels of 2 bytes, 2650 bytes in all.
        DrawMap(screen);
        std::string out;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const uint16_t p = screen.GetPixel(x, y);
                out.append(reinterpret_cast<const char*>(&p), 2);
            }
        return out;
    }

    GameWorld& w = game.world;
    platform::Surface screen { 640, 480 };
    std::unique_ptr<InDataFolder> in;
};

TEST_F(MapColumn, PausingShowsThePauseCellAndUnpausingTheSpeedBefore)
{
    w.gameSpeed = 2;
    const std::string faster = Cut(582, 66, 635, 91);
    w.paused = 1;
    const std::string paused = Cut(582, 66, 635, 91);
    EXPECT_NE(paused, faster);
    w.paused = 0;
    // Equality with the first cut also shows that the pause left speed 2 in place.
    EXPECT_EQ(Cut(582, 66, 635, 91), faster);
}

TEST_F(MapColumn, TheLockShowsWithinOneFrame)
{
    const std::string automatic = Cut(582, 99, 635, 188);
    MapClick(600, 110); // the lock button; the click asks for the column to be drawn again
    ASSERT_TRUE(w.viewLocked);
    const std::string locked = Cut(582, 99, 635, 188);
    EXPECT_NE(locked, automatic);
    MapClick(600, 110);
    EXPECT_EQ(Cut(582, 99, 635, 188), automatic);
}

TEST_F(MapColumn, PlotLengthsLightOnlyWithPlotsOn)
{
    HandleMapCommand(91, 0);
    const std::string none = Cut(489, 195, 558, 231);
    // MapShowPlots is still off after ResetMapOptions in SetUp, so setting a length alone must
    // leave the cut unchanged.
    w.mapOptions[MapPlotLength5] = 1;
    EXPECT_EQ(Cut(489, 195, 558, 231), none);
    w.mapOptions[MapShowPlots] = 1;
    EXPECT_NE(Cut(489, 195, 558, 231), none);
}

TEST_F(MapColumn, GridPopupLightsTheFourthCellWithoutAGrid)
{
    // Command 57 toggles the pop-up, which has to stay open for both cuts; the same command closes
    // it at the end.
    HandleMapCommand(57, 0);
    const std::string fine = Cut(524, 289, 559, 321);
    w.gridSetting = kGridNone;
    const std::string off = Cut(524, 289, 559, 321);
    EXPECT_NE(off, fine);
    HandleMapCommand(57, 0); // closed
    EXPECT_FALSE(IsMapPopupOpen());
}

} // namespace
