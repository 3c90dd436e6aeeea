// The preference pages, the scenario selection screen and the briefing screen
// drawn on the CPU and compared pixel for pixel with tests/golden/frontend, and
// the sizes of the bitmaps they load.

#include "FrontEndFixture.h"
#include "engine/UiHost.h"
#include "frontend/Briefing.h"
#include "frontend/Options.h"
#include "support/GoldenFrame.h"

namespace {

using goldenframe::MatchesGoldenFrame;

// Fixture that draws the pages into the test host's picture and feeds them a cursor and a button
// state from its own members, so that a golden picture does not depend on a real mouse or window.
class PreBattleGolden : public FrontEndTest {
protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(World().LoadScenario("Scenarios\\Tutorial I.sch"));
        options::ResetOptionsToDefaults();
        // Kept so that TearDown can put it back; the settings below replace parts of a global
        // object.
        savedUi = engine::Ui();
        engine::Ui().backBuffer = &host.picture;
        engine::Ui().flip = nullptr;
        engine::Ui().drawHoverHelp = nullptr;
        engine::Ui().updateInput = nullptr;
        engine::Ui().pumpMessages = nullptr;
        // These lambdas read the fixture's members, so the saved interface must be restored before
        // the fixture is destroyed.
        engine::Ui().cursor = [this] { return cursor; };
        engine::Ui().leftButtonDown = [this] { return down; };
    }
    void TearDown() override
    {
        // After a skip nothing was saved, and restoring would overwrite the interface with an
        // empty one.
        if (!IsSkipped()) {
            engine::Ui() = savedUi;
            options::ResetOptionsToDefaults();
            options::SetOptionsHooks({});
        }
        FrontEndTest::TearDown();
    }
    void Press(int x, int y, int mode = 0)
    {
        // One pass sees the button down at the point and a second sees it up with the cursor in
        // the corner. The second pass ends the press, so that the next Press counts as a new one,
        // and leaves the picture to compare.
        cursor = Point { x, y };
        down = true;
        options::RunPreferenceScreens(mode);
        down = false;
        cursor = Point { 0, 0 };
        options::RunPreferenceScreens(mode);
    }
    // Tabs are 126 pixels apart and are hit 60 pixels in: tab 3 is pressed at x = 9 + 378 + 60 =
    // 447.
    void Tab(int tab, int mode = 0) { Press(9 + 126 * tab + 60, 50, mode); }

    engine::UiHost savedUi;
    Point cursor { 0, 0 };
    bool down = false;
};

TEST_F(PreBattleGolden, EveryPreferencePage)
{
    options::RunPreferenceScreens(0);
    options::RunPreferenceScreens(0);
    EXPECT_TRUE(MatchesGoldenFrame(host.picture, "frontend/options_game"));
    Tab(1);
    EXPECT_TRUE(MatchesGoldenFrame(host.picture, "frontend/options_camera"));
    Press(90, 310);
    EXPECT_TRUE(MatchesGoldenFrame(host.picture, "frontend/options_events"));
    // Leaves the events page, which was opened from the camera page, before another tab is
    // pressed.
    Press(600, 440);
    Tab(3);
    Press(310, 140); // the effects row muted
    EXPECT_TRUE(MatchesGoldenFrame(host.picture, "frontend/options_audio_muted"));
}

TEST_F(PreBattleGolden, RealismLockedInABattle)
{
    options::RunPreferenceScreens(1);
    // The mode has to be passed again, since each pass takes it afresh and the default of 0 would
    // not show the page as locked.
    Tab(2, 1);
    EXPECT_TRUE(MatchesGoldenFrame(host.picture, "frontend/options_realism_locked"));
}

TEST_F(PreBattleGolden, TheBattleGeneratorPage)
{
    options::OptionsHooks hooks;
    hooks.generatorSettings = [](options::GeneratorPageValues& v) {
        // Clears the values first, so that fields not set below have their defaults in the
        // picture.
        v = options::GeneratorPageValues {};
        v.blueNavy = 1;
        v.battleType = 2;
        v.month = 3;
        v.year = 1942;
        v.visibility = 60;
        v.redCrewQuality = 5;
        return true;
    };
    options::SetOptionsHooks(hooks);
    // Set before the first pass, so that the pages are run for a generated battle from the start.
    Wrapper().generatedBattle = 1;
    options::RunPreferenceScreens(0);
    Tab(4);
    EXPECT_TRUE(MatchesGoldenFrame(host.picture, "frontend/options_generator"));
}

TEST_F(PreBattleGolden, ScenarioSelectionWithASelection)
{
    // Rows are 33 pixels high from y = 106, so y = 106 + 66 + 15 = 187 falls near the middle of
    // row 2, counted from 0.
    Run(1, { Nothing(), Click(100, 106 + 33 * 2 + 15), Nothing(), Nothing() });
    EXPECT_EQ(Wrapper().selectedScenario, 2);
    EXPECT_TRUE(MatchesGoldenFrame(host.picture, "frontend/screen1_selected"));
}

TEST_F(PreBattleGolden, BriefingWithAndWithoutTheEnvironment)
{
    Draw(14);
    EXPECT_TRUE(MatchesGoldenFrame(host.picture, "frontend/screen14"));
    Wrapper().briefingInfoShown = 1;
    Draw(14);
    EXPECT_TRUE(MatchesGoldenFrame(host.picture, "frontend/screen14_environment"));
}

TEST_F(PreBattleGolden, TheLobbysScenarioSummary)
{
    Draw(1); // a screen whose third sheet holds the flags
    // Covers the screen just drawn, which was needed for its loaded sheets alone; the golden
    // picture then shows the summary on a flat colour.
    host.picture.Fill(0xDEFB);
    World().sideNavy[0] = 1;
    World().sideNavy[1] = 2;
    DrawLobbyScenarioInfo("Harbour Session");
    EXPECT_TRUE(MatchesGoldenFrame(host.picture, "frontend/lobby_summary"));
}

TEST_F(FrontEndTest, TheBriefingScrollsToTheLastShipOfALongColumn)
{
    ASSERT_TRUE(World().LoadScenario("Scenarios\\Savo Island.sch"));
    // Eight ships with six rows shown allow a top row of at most 8 - 6 = 2. The third click checks
    // that scrolling stops there.
    Run(14, { Nothing(), Click(160, 414), Nothing(), Click(160, 414), Nothing(), Click(160, 414), Nothing() });
    EXPECT_EQ(Wrapper().briefingColumnCount[0], 8);
    EXPECT_EQ(Wrapper().huddleColumnTop[0], 2) << "six tags shown: the eighth ship is the last row";
}

struct BitmapSize {
    const char* path;
    int width, height;
};

TEST_F(FrontEndTest, ThePreferenceAndScenarioBitmapsExistAtTheirSizes)
{
    const BitmapSize sizes[] = {
        { "Options\\O_BG.bmp", 640, 480 },
        { "Options\\O_Buttons.bmp", 136, 100 },
        { "Options\\O_Tab.bmp", 120, 75 },
        { "Options\\O_GamePopupNoTutorial.bmp", 245, 362 },
        { "Options\\O_GameButtons.bmp", 198, 50 },
        { "Options\\O_GameInterval.bmp", 198, 25 },
        { "Options\\O_GameIntervalButtons.bmp", 60, 25 },
        { "Options\\O_CamPopup.bmp", 278, 362 },
        { "Options\\O_CamButton.bmp", 236, 50 },
        { "Options\\O_CamAutoButtons.bmp", 235, 50 },
        { "Options\\O_AutoCamPopup.bmp", 301, 475 },
        { "Options\\O_RealismPopup.bmp", 623, 362 },
        { "Options\\O_RealismButton.bmp", 120, 25 },
        { "Options\\O_AudioPopup.bmp", 301, 362 },
        { "Options\\O_AudioGreen.bmp", 221, 14 },
        { "Options\\O_RandPopup.bmp", 623, 402 },
        { "WrapperScreens\\SelectScenarioBase.bmp", 640, 480 },
        { "WrapperScreens\\ScenarioButtonsL.bmp", 549, 40 },
        { "WrapperScreens\\ScenarioButtonsD.bmp", 549, 40 },
        { "WrapperScreens\\WrapperButtonsGrayedOut.bmp", 30, 30 },
    };
    for (const BitmapSize& s : sizes) {
        platform::Surface picture;
        // Ends the test at the first picture that does not load, while a wrong size lets the loop
        // carry on.
        ASSERT_TRUE(engine::UiLoadBitmap(s.path, picture)) << s.path;
        EXPECT_EQ(picture.Width(), s.width) << s.path;
        EXPECT_EQ(picture.Height(), s.height) << s.path;
    }
}

} // namespace
