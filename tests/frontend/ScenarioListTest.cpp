// The scenario lists: enumeration, versions, sorting, summaries, wrapping and the selection rules.

#include "frontend/ScenarioList.h"

#include "battle/GameWorld.h"
#include "engine/BitMapFont.h"
#include "frontend/FrontEnd.h"
#include "support/TestSupport.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Each test writes small scenario files into a Scenarios folder of its own, has the list code read
// them, and checks the names, summaries, wrapped text or selection left in the global lists. Kind
// 0 holds the .sch files and kind 1 the .scn files, and a summary shares its index with its name.
// The list code looks for Scenarios under the working folder, so SetUp moves into a scratch folder
// and TearDown moves back. Wrapper values are global too and are cleared on both sides of a test.
class ScenarioListTest : public testing::Test {
protected:
    void SetUp() override
    {
        oldCwd = std::filesystem::current_path();
        std::filesystem::current_path(scratch.Path());
        std::filesystem::create_directory("Scenarios");
        Wrapper() = FrontEndValues {};
        // Fonts stay loaded for the whole process, so one load serves all the tests. Without the
        // font folder the flag stays false and the wrapping test skips itself.
        static bool fontsLoaded = false;
        if (!fontsLoaded && std::filesystem::exists(testsupport::GamedataPath("Fonts"))) {
            const auto here = std::filesystem::current_path();
            std::filesystem::current_path(testsupport::GamedataPath(""));
            LoadFirstFont();
            LoadOtherFonts();
            // Must come back before any scenario is written, or the relative path would put the
            // test files into the game data.
            std::filesystem::current_path(here);
            fontsLoaded = true;
        }
    }
    void TearDown() override
    {
        Wrapper() = FrontEndValues {};
        std::filesystem::current_path(oldCwd);
    }

    // Puts a version section before the body. The default 63 is accepted by the list, while the
    // tests pass 62 to get a file dropped. A failed write ends only this helper, not the calling
    // test.
    static void Scenario(const std::string& name, const std::string& body, int version = 63)
    {
        const std::string text = "[VERSION]\nVERSIONNUMBER = " + std::to_string(version) + "\n" + body;
        ASSERT_TRUE(testsupport::WriteFile("Scenarios/" + name, text));
    }
    static std::vector<std::string> Names(int kind)
    {
        std::vector<std::string> names;
        // A list ends at its first empty name or, when full, at the row limit, which is checked
        // first so that no name past the end is read.
        for (int i = 0; i < kScenarioListRows && Scenarios().names[kind][i][0]; ++i)
            names.emplace_back(Scenarios().names[kind][i]);
        return names;
    }

    testsupport::ScratchDir scratch;
    std::filesystem::path oldCwd;
};

TEST_F(ScenarioListTest, NamesAreSortedWithoutRegardToCaseAndOldFilesDropped)
{
    Scenario("c.sch", "[SCENARIODATA]\nTITLE = C\n");
    Scenario("B.sch", "[SCENARIODATA]\nTITLE = B\n");
    Scenario("a.sch", "[SCENARIODATA]\nTITLE = A\n");
    LoadScenarioList("*.sch");
    // Plain byte order would put B.sch first, as capitals sort before small letters.
    EXPECT_EQ(Names(0), (std::vector<std::string> { "a.sch", "B.sch", "c.sch" }));
    // The summary has to move with its name when the list is sorted.
    EXPECT_STREQ(Scenarios().summaries[0][1].title, "B");

    // Writes over two of the files with the older version; c.sch alone is left and moves up to
    // index 0 with its summary.
    Scenario("a.sch", "[SCENARIODATA]\nTITLE = A\n", 62);
    Scenario("B.sch", "[SCENARIODATA]\nTITLE = B\n", 62);
    ASSERT_TRUE(testsupport::WriteFile("Scenarios/d.sch", "no version at all"));
    LoadScenarioList("*.sch");
    EXPECT_EQ(Names(0), (std::vector<std::string> { "c.sch" }));
    EXPECT_EQ(Wrapper().scenarioCounts[0], 1);
    EXPECT_STREQ(Scenarios().summaries[0][0].title, "C");
    // The other kind is a list of its own.
    Scenario("e.scn", "[SCENARIODATA]\nTITLE = E\n");
    // Loading one pattern must leave the other kind's list as it was.
    LoadScenarioList("*.scn");
    EXPECT_EQ(Names(1), (std::vector<std::string> { "e.scn" }));
    EXPECT_EQ(Names(0), (std::vector<std::string> { "c.sch" }));
}

TEST_F(ScenarioListTest, SummariesTable)
{
    struct Case {
        const char* body;
        const char* dateText;
        const char* timesText;
        const char* location;
        int blue, red;
    };
    // First row: 22:45 plus 2:30 passes midnight to 01:15, and the second end time is 30 minutes
    // later. Second row: an unknown month is left out but its separating blank stays, and an
    // unknown location reads Random. Third row: of two Red divisions the one in Convoy formation
    // is not counted, giving 2 and 1. Last row: divisions 0 and 27 count even without a formation,
    // and 28 is past the limit, giving 1 and 1.
    const Case cases[] = {
        { "[SCENARIODATA]\nMONTH = March\nYEAR = 1942\nSTART_TIME_HOUR = 22\nSTART_TIME_MINUTE = 45\n"
          "GAMELENGTH_HOUR = 2\nGAMELENGTH_MINUTE = 30\nLOCATION = South Pacific\n",
            "March 1942", "Begins: 22:45    Ends: 01:15 - 01:45", "South Pacific", 0, 0 },
        { "[SCENARIODATA]\nMONTH = Marchember\nYEAR = 1943\nLOCATION = Baltic\n", " 1943",
            "Begins: 00:00    Ends: 00:00 - 00:30", "Random", 0, 0 },
        { "[SCENARIODATA]\nLOCATION = North Atlantic\n[SCENARIOINFO]\nDIVISIONCNT = 4\n"
          "[DIVISION0]\nSIDE = Blue\nFORMATION = Column\n[DIVISION1]\nSIDE = Blue\nFORMATION = Line\n"
          "[DIVISION2]\nSIDE = Red\nFORMATION = Column\n[DIVISION3]\nSIDE = Red\nFORMATION = Convoy\n",
            " ", "Begins: 00:00    Ends: 00:00 - 00:30", "North Atlantic", 2, 1 },
        // A count far past any scenario stops at the 28 groups a battle can have.
        { "[SCENARIODATA]\n[SCENARIOINFO]\nDIVISIONCNT = 2147483647\n[DIVISION0]\nSIDE = Blue\n"
          "[DIVISION27]\nSIDE = Red\n[DIVISION28]\nSIDE = Red\n",
            " ", "Begins: 00:00    Ends: 00:00 - 00:30", "Random", 1, 1 },
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all("Scenarios");
        std::filesystem::create_directory("Scenarios");
        Scenario("x.sch", c.body);
        LoadScenarioList("*.sch");
        // Stops here if the file was not listed, as the summary read next might then be left from
        // the previous case.
        ASSERT_EQ(Wrapper().scenarioCounts[0], 1) << c.body;
        const ScenarioSummary& s = Scenarios().summaries[0][0];
        EXPECT_STREQ(s.dateText, c.dateText) << c.body;
        EXPECT_STREQ(s.timesText, c.timesText) << c.body;
        EXPECT_STREQ(s.location, c.location) << c.body;
        EXPECT_EQ(s.blueDivisions, c.blue) << c.body;
        EXPECT_EQ(s.redDivisions, c.red) << c.body;
    }
}

TEST_F(ScenarioListTest, AMissingFolderAndOverlongNamesListNothingAndKeepTheWorkingFolder)
{
    std::filesystem::remove_all("Scenarios");
    const auto here = std::filesystem::current_path();
    LoadScenarioList("*.sch");
    EXPECT_TRUE(Names(0).empty());
    EXPECT_EQ(Wrapper().scenarioCounts[0], 0);
    // Checked on the failing path as well, since a changed folder would misdirect every later
    // relative path.
    EXPECT_EQ(std::filesystem::current_path(), here);

    std::filesystem::create_directory("Scenarios");
    // With the extension this is 87 characters, the longest name listed; the next one, at 88, is
    // left out whole and not cut short.
    const std::string longest = std::string(83, 'n') + ".sch";
    const std::string tooLong = std::string(84, 'o') + ".sch";
    Scenario(longest, "[SCENARIODATA]\n");
    Scenario(tooLong, "[SCENARIODATA]\n");
    LoadScenarioList("*.sch");
    EXPECT_EQ(Names(0), std::vector<std::string> { longest });
}

TEST_F(ScenarioListTest, DescriptionsWrapAtTheirWidthAndStopAtTenLines)
{
    // Widths can only be measured with the font loaded.
    if (!NewBlack12pt_2.IsLoaded())
        GTEST_SKIP() << "the generated fonts are not built";
    std::string many;
    for (int i = 0; i < 60; ++i)
        many += "word" + std::to_string(i) + " and more ";
    // 60 letters with no blank to break at, so the wrapping has to cut inside the word.
    const std::string wide = std::string(60, 'W') + " tail";
    Scenario("a.sch", "[SCENARIODATA]\nDESCRIPTION_LINE0 = " + many + "\n");
    Scenario("b.sch", "[SCENARIODATA]\nDESCRIPTION_LINE0 = " + wide + "\n");
    LoadScenarioList("*.sch");
    NewBlack12pt_2.SetSpacing(1);
    // Record 0 is a.sch with the long text and record 1 is b.sch with the wide word, by their
    // sorted order.
    for (int record = 0; record < 2; ++record) {
        WrapScenarioDescription(record);
        int lines = 0;
        std::string joined;
        for (const auto& line : Scenarios().descriptionLines) {
            if (!line[0])
                break;
            ++lines;
            EXPECT_LE(NewBlack12pt_2.GetTextWidth(line), 250) << line;
            // Pieces are joined with nothing between them, so a word cut across lines reads whole
            // again.
            joined += line;
        }
        if (record == 0) {
            EXPECT_EQ(lines, 10);
            // A search from the end limited to position 0 succeeds only when the line starts with
            // this text.
            EXPECT_EQ(std::string(Scenarios().descriptionLines[0]).rfind("word0 and more", 0), 0u);
        } else {
            // The over-wide word is cut into pieces; nothing of it is lost and the rest follows.
            EXPECT_GE(lines, 2);
            EXPECT_EQ(joined.substr(0, 60), std::string(60, 'W'));
            EXPECT_NE(joined.find("tail"), std::string::npos);
        }
    }
}

TEST_F(ScenarioListTest, TheSelectionFollowsRowsAndKeepsThroughScrolling)
{
    for (int i = 0; i < 12; ++i)
        Scenario("s" + std::string(1, static_cast<char>('a' + i)) + ".sch", "[SCENARIODATA]\n");
    LoadScenarioList("*.sch");
    FrontEndValues& v = Wrapper();
    platform::Surface picture;
    picture.Create(640, 480);
    struct Step {
        int button;
        int top;
        int selected;
    };
    // Screen 1: rows are buttons 8 to 16, the arrows 3 to 6, the generator row 7.
    const Step selection[] = { { 10, 0, 2 }, { 4, 1, 2 }, { 6, 3, 2 }, { 9, 3, 4 }, { 7, 3, -1 }, { 4, 3, -1 } };
    for (const Step& s : selection) {
        // The test sets the list's top itself, so each step checks only what the button does to
        // the selection. A row gives button - 8 + top: button 10 at top 0 selects 2, and button 9
        // at top 3 selects 4. Arrows keep the selection, even -1, and the generator row sets -1.
        v.scenarioListTop = s.top;
        DrawScenarioList(s.button);
        EXPECT_EQ(v.selectedScenario, s.selected) << "button " << s.button;
    }
    // Screen 11: rows are buttons 20 to 28, the arrows 16 to 19, the generator row 5.
    const Step host[] = { { 21, 2, 3 }, { 17, 3, 3 }, { 5, 3, -1 }, { 5, 0, -1 }, { 20, 1, 1 } };
    for (const Step& s : host) {
        // The same rule with rows starting at 20: button 21 at top 2 selects 3.
        v.scenarioListTop = s.top;
        DrawHostScenarioList(s.button);
        EXPECT_EQ(v.selectedScenario, s.selected) << "button " << s.button;
    }
    // The last step left index 1 selected, the second name of sa.sch to sl.sch.
    EXPECT_STREQ(SelectedScenarioName(), "sb.sch");
}

} // namespace
