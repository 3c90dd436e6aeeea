// The preference pages driven frame by frame with a scripted cursor and button,
// as the front end and the battle run them.

#include "engine/UiHost.h"
#include "frontend/FrontEnd.h"
#include "frontend/Options.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using namespace options;

// Each test plays the user by setting a cursor point and a button flag, then running the
// preference screens one frame at a time. The UI host's cursor and button callbacks read those two
// members, so a helper changes them first and calls Frame after. Pages, options, hooks and wrapper
// values are globals that outlive a test, which is why both SetUp and TearDown reset them. The
// tests then read element states and the applied options to see what the clicks did. The working
// folder is a scratch one, so Options.dat starts absent and ends up there.
class PreferencePagesTest : public testing::Test {
protected:
    void SetUp() override
    {
        oldCwd = std::filesystem::current_path();
        std::filesystem::current_path(scratch.Path());
        ResetOptionsToDefaults();
        Wrapper() = FrontEndValues {};
        // A copy of the whole host is kept because the two callbacks set below capture this
        // fixture; TearDown must put the copy back before the fixture is destroyed, or they would
        // point at a dead object.
        savedUi = engine::Ui();
        engine::Ui().backBuffer = nullptr;
        engine::Ui().flip = nullptr;
        engine::Ui().drawHoverHelp = nullptr;
        engine::Ui().updateInput = nullptr;
        engine::Ui().pumpMessages = nullptr;
        engine::Ui().cursor = [this] { return cursor; };
        engine::Ui().leftButtonDown = [this] { return down; };
    }
    void TearDown() override
    {
        engine::Ui() = savedUi;
        ResetOptionsToDefaults();
        // A test's hooks may capture its local variables by reference, so they must not outlive
        // it.
        SetOptionsHooks({});
        Wrapper() = FrontEndValues {};
        std::filesystem::current_path(oldCwd);
    }

    bool Frame(int mode = 0) { return RunPreferenceScreens(mode); }
    bool Move(int x, int y, int mode = 0)
    {
        cursor = Point { x, y };
        return Frame(mode);
    }
    // A press and a release, a frame each; true when the pages closed (no frame runs after that).
    bool Click(int x, int y, int mode = 0)
    {
        cursor = Point { x, y };
        down = true;
        const bool closed = Frame(mode);
        down = false;
        return closed || Frame(mode);
    }
    // Aims 60 pixels into a tab, with tabs 126 apart from x = 9: tab 1 is clicked at x = 195 and
    // tab 4 at x = 573.
    void Tab(int tab, int mode = 0) { Click(9 + 126 * tab + 60, 50, mode); }
    static Screen* Page(int index) { return &OptionsScreen(index); }
    static int State(int page, int element) { return OptionsScreen(page).elements[element].state; }
    // Holds the level from 1 to 100, negated while the row is muted: 49 on, -49 muted.
    static int Volume(int row) { return OptionsScreen(kAudioPage).elements[1 + row].handlerData[0]; }

    testsupport::ScratchDir scratch;
    std::filesystem::path oldCwd;
    engine::UiHost savedUi;
    Point cursor { 0, 0 };
    bool down = false;
};

TEST_F(PreferencePagesTest, PagesOpenOnTheGameTabAndOnlyTheBaseOkClosesAndWrites)
{
    EXPECT_FALSE(Frame());
    EXPECT_EQ(CurrentPreferencePage(), Page(kGamePage));
    Click(42, 95); // ocean texture off
    EXPECT_EQ(State(kGamePage, 1), 0);
    Tab(1);
    EXPECT_EQ(CurrentPreferencePage(), Page(kCameraPage));
    EXPECT_EQ(FrontHost().HelpContext(), 14);
    EXPECT_FALSE(Click(290, 380)); // the Camera page's OK shows the base screen alone
    EXPECT_EQ(CurrentPreferencePage(), Page(kBaseScreen));
    // Leaving a page by its own OK writes nothing; the file appears only after the base screen's
    // OK below.
    EXPECT_FALSE(std::filesystem::exists("Options.dat"));
    EXPECT_TRUE(Click(610, 445));
    EXPECT_FALSE(PreferencesOpen());
    ASSERT_TRUE(std::filesystem::exists("Options.dat"));
    EXPECT_EQ(AppliedOptions().oceanTextureOn, 0);

    // Opened again they show the Game tab and what the file keeps.
    ResetOptionsToDefaults();
    // The reset has turned the ocean texture on again in memory, so the 0 read below can only come
    // from Options.dat.
    EXPECT_FALSE(Frame());
    EXPECT_EQ(CurrentPreferencePage(), Page(kGamePage));
    EXPECT_EQ(OptionsScreen(kBaseScreen).elements[3].state, 0);
    EXPECT_EQ(State(kGamePage, 1), 0);
}

TEST_F(PreferencePagesTest, TabRules)
{
    Frame();
    Tab(4);
    EXPECT_EQ(CurrentPreferencePage(), Page(kGamePage)) << "no generated battle: the fifth tab is refused";
    Wrapper().generatedBattle = 1;
    Tab(4);
    EXPECT_EQ(CurrentPreferencePage(), &BattleGeneratorPage());
    EXPECT_EQ(FrontHost().HelpContext(), 13);
    // The Auto Camera page is reached through the Camera page, so that tab has to be opened first.
    Tab(1);
    Click(90, 310); // auto camera events
    EXPECT_EQ(CurrentPreferencePage(), Page(kAutoCameraPage));
    Tab(2);
    EXPECT_EQ(CurrentPreferencePage(), Page(kAutoCameraPage)) << "tabs are refused over the events page";
    Click(360, 20); // the first event off
    EXPECT_EQ(State(kAutoCameraPage, 2), 0);
    Click(600, 440); // its OK returns to the Camera page
    EXPECT_EQ(CurrentPreferencePage(), Page(kCameraPage));
    Tab(2);
    EXPECT_EQ(CurrentPreferencePage(), Page(kRealismPage));
}

TEST_F(PreferencePagesTest, AutoSaveTogglesAndItsIntervalShowsOnlyWhenOn)
{
    Frame();
    // With auto save off this press must change nothing: choice 2 stays. The same row answers at x
    // = 160 once auto save is on, moving to choice 3, which is applied as 20.
    Click(120, 340); // where the interval row would be
    EXPECT_EQ(State(kGamePage, 9), 2);
    Click(42, 290);
    EXPECT_EQ(State(kGamePage, 7), 1);
    Click(120, 340);
    EXPECT_EQ(State(kGamePage, 9), 2);
    Click(160, 340);
    EXPECT_EQ(State(kGamePage, 9), 3);
    Click(210, 380);
    Click(610, 445);
    EXPECT_EQ(AppliedOptions().autoSaveInterval, 20);
}

TEST_F(PreferencePagesTest, PresetsAndCustom)
{
    Frame();
    Tab(2);
    Click(210, 380); // Beginner
    for (int c = 1; c <= 9; ++c)
        EXPECT_EQ(State(kRealismPage, c), 1) << "control " << c;
    Frame();
    EXPECT_EQ(State(kRealismPage, 10), 1);
    Click(90, 95); // restricted visibility
    EXPECT_EQ(State(kRealismPage, 1), 0);
    EXPECT_EQ(State(kRealismPage, 10), 0) << "Custom";
    // The controls are set directly, without a click, to show that the preset is worked out from
    // the nine controls on the next frame: all 1 gives 1, all 0 gives 3, and the mix above gives
    // 0.
    for (int c = 1; c <= 9; ++c)
        OptionsScreen(kRealismPage).elements[c].state = 0;
    Frame();
    EXPECT_EQ(State(kRealismPage, 10), 3) << "Advanced";
    Click(340, 380); // Intermediate
    // The mask keeps the low nine bits; 0x7A has bits 1, 3, 4, 5 and 6 set.
    EXPECT_EQ(GetRealismBits() & 0x1FF, 0x7Au);
}

TEST_F(PreferencePagesTest, RealismIsLockedInABattleAndForAJoiner)
{
    int role = 0;
    int sent = 0;
    OptionsHooks hooks;
    hooks.multiplayerRole = [&] { return role; };
    hooks.sendRealism = [&](uint32_t) { ++sent; };
    SetOptionsHooks(hooks);
    // Two ways to be locked: mode 1 is a battle with no multiplayer role, mode 0 with role 2 is a
    // joiner outside one.
    for (int mode : { 1, 0 }) {
        role = mode == 1 ? 0 : 2;
        ResetOptionsToDefaults();
        SetOptionsHooks(hooks);
        Frame(mode);
        Tab(2, mode);
        ASSERT_EQ(CurrentPreferencePage(), Page(kRealismPage));
        Click(90, 126, mode); // 3D camera to restricted
        Click(90, 380, mode); // Custom
        Click(210, 380, mode); // Beginner
        // The defaults equal the Intermediate bits, so an unchanged 0x7A shows that none of the
        // three clicks got through; Beginner would have set all nine controls.
        EXPECT_EQ(GetRealismBits() & 0x1FF, 0x7Au) << "mode " << mode;
        EXPECT_FALSE(Click(600, 385, mode)) << "the page's OK still works";
        EXPECT_EQ(CurrentPreferencePage(), Page(kBaseScreen));
        EXPECT_TRUE(Click(610, 445, mode));
    }
    EXPECT_EQ(sent, 0) << "nobody but a host sends";
    // Role 1 is the host, for whom the same click as above now takes effect and is sent exactly
    // once.
    role = 1;
    ResetOptionsToDefaults();
    SetOptionsHooks(hooks);
    Frame();
    Tab(2);
    Click(90, 126);
    EXPECT_EQ(State(kRealismPage, 2), 0);
    EXPECT_EQ(sent, 1) << "the host's change goes out after the page is drawn";
}

TEST_F(PreferencePagesTest, KnobsDragBetweenOneAndAHundredAndMutingKeepsTheLevel)
{
    Frame();
    Tab(3);
    ASSERT_EQ(CurrentPreferencePage(), Page(kAudioPage));
    for (int row = 0; row < 3; ++row) {
        const int y = 159 + 98 * row + 5;
        // Finds the knob from the current level and aims 5 pixels inside its left edge. At level
        // 100 that is 334 + 221 - 3 + 5 = 557.
        const int knob = 334 + 221 * Volume(row) / 100 - 3 + 5;
        cursor = Point { knob, y };
        down = true;
        Frame(); // grabbed
        // Grabbing already sets the level from the cursor, so it may shift without a drag: from
        // 557 it becomes 214 * 100 / 221 = 96 in whole numbers.
        EXPECT_EQ(Volume(row), (knob - 343) * 100 / 221) << "row " << row;
        // The button is still down, so the row follows the cursor even far off the track, and the
        // level is held at 1 and 100. As it never reaches 0, its sign can always tell muted from
        // on.
        Move(0, y);
        EXPECT_EQ(Volume(row), 1) << "row " << row;
        Move(639, y);
        EXPECT_EQ(Volume(row), 100) << "row " << row;
        // 110 * 100 / 221 is 49.8, cut to 49.
        Move(343 + 110, y);
        EXPECT_EQ(Volume(row), 49) << "row " << row;
        down = false;
        Frame();
        Move(600, y);
        EXPECT_EQ(Volume(row), 49) << "row " << row << ": released";

        const int muteY = 135 + 98 * row + 5;
        Click(310, muteY);
        EXPECT_EQ(Volume(row), -49) << "row " << row;
        Frame();
        EXPECT_EQ(State(kAudioPage, 5 + row), 0);
        Click(310, muteY);
        EXPECT_EQ(Volume(row), 49) << "row " << row;
        Frame();
        EXPECT_EQ(State(kAudioPage, 5 + row), 1);
    }
    // Mutes the first row only, so the applied values show both forms: level / 100, negative when
    // muted.
    Click(310, 140);
    Click(550, 390);
    EXPECT_TRUE(Click(610, 445));
    EXPECT_FLOAT_EQ(AppliedOptions().effectsVolume, -0.49f);
    EXPECT_FLOAT_EQ(AppliedOptions().musicVolume, 0.49f);
}

} // namespace
