// The save and load screens: typing a name, saving, the list's rows and
// scrolling, loading by double click and by the Load button.

#include "FrontEndFixture.h"
#include "battle/SavedGame.h"
#include "platform/KeyCodes.h"

#include <cstring>
#include <filesystem>

namespace {

using namespace platform;

class SaveLoadTest : public FrontEndTest {
protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(World().LoadScenario("Scenarios\\Tutorial I.sch"));
    }
};

struct NameCase {
    const char* typed;
    const char* name;
    bool accepted;
};

TEST_F(SaveLoadTest, ANameTheFileLayerWouldRefuseIsRefusedAsItIsTyped)
{
    const NameCase cases[] = {
        { "Dover 1940", "Dover 1940", true }, { " Dover", "Dover", false }, // a leading blank gives no path
        { ".x", "x", false }, { "a/b", "ab", false }, { "abc\b\bd", "ad", true },
        { "abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrst", true }, // typing stops at 20
    };
    for (const NameCase& c : cases) {
        savedGameList.typedName[0] = '\0';
        EXPECT_EQ(EditTypedSaveName(c.typed), c.accepted) << c.typed;
        EXPECT_STREQ(savedGameList.typedName, c.name) << c.typed;
    }
}

TEST_F(SaveLoadTest, TheSaveScreenSavesTheTypedNameOnceWithEnter)
{
    // D, O, V and Enter: the name is typed, then Enter saves and closes the screen.
    savedGameList.typedName[0] = '\0';
    Run(4,
        { Type({ DIK_D, DIK_O, DIK_V }), Nothing(), [] { InjectKey(DIK_RETURN, true); }, Nothing(), Nothing(),
            [] { InjectKey(DIK_RETURN, false); } });
    EXPECT_TRUE(std::filesystem::exists("SavedGames/dov.tm"));
    EXPECT_EQ(Wrapper().savesMade, 1) << "Enter held over several passes saves once";
}

TEST_F(SaveLoadTest, AnEmptyNameIsRefusedAndNothingIsSaved)
{
    savedGameList.typedName[0] = '\0';
    Run(4, { Click(583, 447), Nothing() });
    EXPECT_EQ(Wrapper().savesMade, 0);
    EXPECT_TRUE(std::filesystem::is_empty("SavedGames"));
}

TEST_F(SaveLoadTest, TheListScrollsWithinItsSaves)
{
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(SaveGame(("save" + std::to_string(10 + i)).c_str(), ""));
    savedGameList.mode = LIST_BATTLE_SAVES;
    savedGameList.scrollOffset = 0;
    EnumerateSavedGames();
    struct Scroll {
        int x, y; // the arrow pressed
        int offset; // the list's top afterwards
    };
    const Scroll steps[] = {
        { 455, 356, 0 }, // up a row at the top
        { 455, 397, 4 }, // down a page: 12 saves show 8, so the top stops at 4
        { 455, 397, 4 }, { 455, 379, 4 }, // down a row
        { 455, 356, 3 }, { 455, 337, 0 }, // up a page
    };
    for (const Scroll& s : steps) {
        Run(18, { Click(s.x, s.y), Nothing() });
        EXPECT_EQ(savedGameList.scrollOffset, s.offset) << s.x << "," << s.y;
    }
}

TEST_F(SaveLoadTest, ARowLoadsByDoubleClickAndByTheLoadButton)
{
    ASSERT_TRUE(SaveGame("Dover", ""));
    Run(18, { At(1000.0), Click(250, 150), At(1400.0), Click(250, 150), Nothing() });
    EXPECT_EQ(Wrapper().gameMode, kModeSingleBattle);
    EXPECT_EQ(savedGameList.gameLoaded, 1);
    EXPECT_EQ(Wrapper().wrapperScreen, kLeaveWrapper);

    Wrapper().gameMode = kModeNone;
    savedGameList.gameLoaded = 0;
    Run(18, { At(5000.0), Click(250, 150), Nothing(), Click(583, 447), Nothing() });
    EXPECT_EQ(Wrapper().gameMode, kModeSingleBattle);
    EXPECT_EQ(savedGameList.gameLoaded, 1);
}

TEST_F(SaveLoadTest, ALoadedGameIsNoLongerTheGeneratedBattle)
{
    ASSERT_TRUE(SaveGame("Dover", ""));
    Wrapper().generatedBattle = 1;
    Run(18, { At(5000.0), Click(250, 150), Nothing(), Click(583, 447), Nothing() });
    EXPECT_EQ(savedGameList.gameLoaded, 1);
    EXPECT_EQ(Wrapper().generatedBattle, 0);
}

TEST_F(SaveLoadTest, ASaveWhoseNameIsLongerThanTypingAllowsLoadsFromTheList)
{
    // 21 characters: written by another program or an older one, listed, and loadable as listed.
    ASSERT_TRUE(SaveGame("abcdefghijklmnopqrstu", ""));
    Run(18, { At(1000.0), Click(250, 150), Nothing(), Click(583, 447), Nothing() });
    EXPECT_STREQ(savedGameList.typedName, "abcdefghijklmnopqrstu");
    EXPECT_EQ(savedGameList.gameLoaded, 1);
}

TEST_F(SaveLoadTest, AnEmptyRowRefusesAPress)
{
    Run(18, { Click(250, 380), Nothing() });
    EXPECT_EQ(savedGameList.selectedRow, -2);
    EXPECT_EQ(WrapperScreenTable()[18].buttons[14].state, kButtonNormal);
}

} // namespace
