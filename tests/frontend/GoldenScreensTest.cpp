// The front-end screens drawn on the CPU and compared pixel for pixel with
// tests/golden/frontend (zlib-packed 24-bit BMPs; --update-golden rewrites
// them), and the sizes of every bitmap the screens load.

#include "FrontEndFixture.h"
#include "base/Compressor.h"
#include "battle/SavedGame.h"
#include "campaign/BattleGenerator.h"
#include "engine/UiHost.h"
#include "game/GameFrontEndHost.h"
#include "support/GoldenFrame.h"

#include <cstdio>

namespace {

::testing::AssertionResult MatchesGolden(const platform::Surface& screen, const std::string& name)
{
    return MatchesGoldenFrame(screen, "frontend/" + name);
}

// Adds a loaded scenario to the front-end fixture, so that screens about a battle have ships to
// show. The scenario has to be loaded after the base SetUp, which changes to the folder that its
// relative path starts from.
class GoldenScreens : public FrontEndTest {
protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        // A skip in the base SetUp returns from that function only. Without this check the
        // scenario would be loaded with no data set behind it.
        if (IsSkipped())
            return;
        ASSERT_TRUE(World().LoadScenario("Scenarios\\Tutorial I.sch"));
    }
    void Cursor(int x, int y)
    {
        // Draw does not run the loop, so the injected move is pumped here; the cursor is then in
        // place before the screen is drawn.
        platform::InjectMouseMove(x, y);
        platform::PumpEvents();
    }
};

TEST_F(GoldenScreens, MainSelectionWithTheHoveredEncounterLit)
{
    // The cursor decides which entry is lit, so it has to be placed before Draw.
    Cursor(170, 320);
    Draw(0);
    // The main screen tears down the battle it finds.
    EXPECT_EQ(World().shipCount[0], 0);
    EXPECT_TRUE(MatchesGolden(host.picture, "screen0_hover"));
}

TEST_F(GoldenScreens, PlayerOptionsAndHuddle)
{
    Cursor(0, 0);
    Draw(2);
    // Each Draw reuses the host's one picture, so a screen must be compared before the next one is
    // drawn.
    EXPECT_TRUE(MatchesGolden(host.picture, "screen2"));
    Draw(3);
    EXPECT_TRUE(MatchesGolden(host.picture, "screen3"));
}

TEST_F(GoldenScreens, SaveAndLoadWithTheirLists)
{
    // The saves go into the scratch folder's own SavedGames and must exist before the list is
    // read. One of them has a description and the others have none.
    ASSERT_TRUE(SaveGame("Dover", ""));
    ASSERT_TRUE(SaveGame("autosave", "Autosave"));
    ASSERT_TRUE(SaveGame("Narvik", ""));
    Cursor(0, 0);
    savedGameList.mode = LIST_BATTLE_SAVES;
    EnumerateSavedGames();
    // The row and the typed name are set after the list is read, and both the save and the load
    // screen are drawn from this same state.
    savedGameList.selectedRow = 0;
    std::snprintf(savedGameList.typedName, sizeof savedGameList.typedName, "%s", "Dover");
    Draw(4);
    EXPECT_TRUE(MatchesGolden(host.picture, "screen4"));
    Draw(18);
    EXPECT_TRUE(MatchesGolden(host.picture, "screen18"));
}

TEST_F(GoldenScreens, ScoreboardWithRestrictedInformation)
{
    GameWorld& w = World();
    w.restrictedVictoryPointsInfo = 1;
    w.battleOver = 0;
    // Gives the scoreboard something to count: a half-damaged ship on side 1 and a sunk one on
    // side 0. The scenario needs at least one ship on side 1 and two on side 0.
    w.ships[1][0]->structure *= 0.5f;
    w.ships[0][1]->state = SHIPSTATE_SUNK;
    Cursor(0, 0);
    Draw(16);
    // The flag lives in the shared world, so it is cleared again for later tests.
    w.restrictedVictoryPointsInfo = 0;
    EXPECT_TRUE(MatchesGolden(host.picture, "screen16_restricted"));
}

TEST_F(GoldenScreens, FinalResultWithItsLevelAndALongLossList)
{
    GameWorld& w = World();
    w.battleOver = 1;
    w.ships[1][0]->state = SHIPSTATE_SUNK;
    // Marks every ship of both sides as lost to fire and as damaged on withdrawal, which makes the
    // loss lists as long as this scenario allows.
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side]; ++i) {
            w.lostToFire[side][i] = 1;
            w.damagedOnWithdrawal[side][i] = 1;
        }
    }
    Cursor(0, 0);
    Draw(17);
    EXPECT_TRUE(MatchesGolden(host.picture, "screen17"));
}

TEST_F(GoldenScreens, TheCreditPages)
{
    Cursor(0, 0);
    Draw(19);
    EXPECT_TRUE(MatchesGolden(host.picture, "screen19"));
    Draw(20);
    EXPECT_TRUE(MatchesGolden(host.picture, "screen20"));
}

// The generator's screen over the settings the game gives it: the six settings,
// the advanced options, the visibility entry typed and taken, a list and its choice.
TEST_F(GoldenScreens, TheBattleGeneratorWithItsAdvancedOptionsEntryAndList)
{
    GeneratorScreenHooks hooks = MakeGeneratorHooks();
    // The host keeps only a pointer to this local, so it is set back to null at the end, before
    // hooks goes out of scope.
    host.generator = &hooks;
    Cursor(630, 10);
    Run(15,
        {
            [&] {
                // The comparison comes before the click: the picture shows the state reached by
                // earlier passes, and the click only queues input. The Nothing step that follows
                // gives the loop a pass to act on it and redraw.
                EXPECT_TRUE(MatchesGolden(host.picture, "screen15"));
                Click(391, 152)(); // Advanced Options
            },
            Nothing(),
            [&] {
                EXPECT_TRUE(MatchesGolden(host.picture, "screen15_advanced"));
                Click(90, 260)(); // the Visibility label opens its entry
            },
            Type({ platform::DIK_4, platform::DIK_2 }),
            Nothing(),
            [&] {
                EXPECT_TRUE(MatchesGolden(host.picture, "screen15_visibility"));
                // Return goes down in this pass and up in the next one, so the key is held across
                // a pass. The typed digits have gone down and up within a single step.
                platform::InjectKey(platform::DIK_RETURN, true);
            },
            [] { platform::InjectKey(platform::DIK_RETURN, false); },
            [&] {
                // The digits 4 and 2 have become the number 42 once Return has been taken.
                EXPECT_EQ(GeneratorSettings().visibility, 42);
                // The same group is expected after the list choice below, so neither a typed value
                // nor a picked row changes which group is open.
                EXPECT_EQ(Wrapper().openOptionGroup, 18);
                Click(400, 260)(); // Location
            },
            Nothing(),
            [&] {
                EXPECT_TRUE(MatchesGolden(host.picture, "screen15_location_list"));
                Click(540, 310)(); // its second entry
            },
            Nothing(),
            [&] {
                // Locations count from 0, so the second row of the list gives 1.
                EXPECT_EQ(GeneratorSettings().location, 1);
                EXPECT_EQ(Wrapper().openOptionGroup, 18);
                Click(300, 165)(); // the caption in the place of the button closes the advanced options
            },
            Nothing(),
            [&] { EXPECT_EQ(Wrapper().advancedOptionsOpen, 0); },
        });
    host.generator = nullptr;
}

// A width of -1 means that the bitmap only has to load and its size is not checked.
struct BitmapSize {
    const char* path;
    int width, height;
};

TEST_F(FrontEndTest, EveryBitmapTheScreensLoadExistsAtItsSize)
{
    // The L and D sheets of each button set have equal sizes. The Ships bitmap is listed with both
    // spellings of its extension because they are different names on a case-sensitive file system.
    const BitmapSize sizes[] = {
        { "WrapperScreens\\StartBase.bmp", 640, 480 },
        { "WrapperScreens\\OptionBase.bmp", 640, 480 },
        { "WrapperScreens\\BaseNoFrame.bmp", 640, 480 },
        { "WrapperScreens\\HuddleBase.bmp", 640, 480 },
        { "WrapperScreens\\SaveGameBase.bmp", 640, 480 },
        { "WrapperScreens\\LoadGameBase.bmp", 640, 480 },
        { "WrapperScreens\\VictoryBaseAfterGame.bmp", 640, 480 },
        { "WrapperScreens\\CreditScreenKZD.bmp", 640, 480 },
        { "WrapperScreens\\CreditScreenVKT.bmp", 640, 480 },
        { "WrapperScreens\\WrapperBase.bmp", 640, 480 },
        { "WrapperScreens\\RandomBase.bmp", 640, 480 },
        { "WrapperScreens\\RandomPopupAdvanced.bmp", 623, 328 },
        { "WrapperScreens\\RandomButtonsL.bmp", 234, 79 },
        { "WrapperScreens\\RandomButtonsD.bmp", 234, 79 },
        { "WrapperScreens\\RandomPopupL.bmp", 571, 27 },
        { "WrapperScreens\\RandomPopupD.bmp", 571, 27 },
        { "WrapperScreens\\MainSelectionButtonsL.bmp", 448, 163 },
        { "WrapperScreens\\MainSelectionButtonsD.bmp", 448, 163 },
        { "WrapperScreens\\OptionButtonsL.bmp", 382, 119 },
        { "WrapperScreens\\OptionButtonsD.bmp", 382, 119 },
        { "WrapperScreens\\HuddleButtonsL.bmp", 110, 395 },
        { "WrapperScreens\\HuddleButtonsD.bmp", 110, 395 },
        { "WrapperScreens\\BriefingButtonsL.bmp", 146, 39 },
        { "WrapperScreens\\BriefingButtonsD.bmp", 146, 39 },
        { "WrapperScreens\\Load_SaveButtonsL.bmp", 367, 184 },
        { "WrapperScreens\\Load_SaveButtonsD.bmp", 367, 184 },
        { "WrapperScreens\\VictoryButtonsL.bmp", 187, 39 },
        { "WrapperScreens\\VictoryButtonsD.bmp", 187, 39 },
        { "WrapperScreens\\CamoSamples.bmp", 900, 200 },
        { "WrapperScreens\\SelectScenarioFlags.bmp", 22, 64 },
        { "WrapperScreens\\VictoryFlags.bmp", 587, 379 },
        { "WrapperScreens\\HuddleTag.bmp", 97, 34 },
        { "WrapperScreens\\DivisionTag.bmp", 87, 35 },
        { "WrapperScreens\\ShipNautomachTag.bmp", 87, 35 },
        { "WrapperScreens\\BriefPopupBase.bmp", 640, 131 },
        { "WrapperScreens\\ResloveSunkPopup.bmp", 420, 122 },
        { "DataTags\\Ships.bmp", 696, 230 },
        { "DataTags\\Ships.BMP", 696, 230 },
        { "Fonts\\WrapperFont_2.bmp", -1, -1 },
    };
    for (const BitmapSize& s : sizes) {
        platform::Surface picture;
        // A bitmap that does not load ends the test here, since its size would mean nothing. A
        // wrong size is only recorded, and the remaining bitmaps are still checked.
        ASSERT_TRUE(engine::UiLoadBitmap(s.path, picture)) << s.path;
        if (s.width > 0) {
            EXPECT_EQ(picture.Width(), s.width) << s.path;
            EXPECT_EQ(picture.Height(), s.height) << s.path;
        }
    }
}

} // namespace
