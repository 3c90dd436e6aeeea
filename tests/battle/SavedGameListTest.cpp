/*
 * Checks the list of saved games in the SavedGames folder: which files get a row, how scrolling
 * and clicking work, and which characters a typed name keeps. The tests write small files into a
 * scratch folder, enter it through InDataFolder, call EnumerateSavedGames and read the result from
 * the global savedGameList. That state outlives a test, so the fixture resets it, and the
 * enumeration has to run before rows are read or clicked.
 */
#include "battle/SavedGameList.h"

#include "battle/BattleTestWorld.h"
#include "battle/SavedGame.h"
#include "platform/Files.h"
#include "platform/Log.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace battletest;

namespace {

// A file the lists take for a saved game: its header and navies, closed by its CRC.
void WriteListedSave(
    const std::string& folder, const std::string& name, int format, int navy0, int navy1, bool breakCrc = false)
{
    // The four letters after the header stand in for the whole battle: a matching CRC and a good
    // header are enough for the list to take the file.
    SavedGameHeader header {};
    snprintf(header.text, sizeof header.text, "Thalassomachia Saved Game, Format %d\n", format);
    header.navy[0] = navy0;
    header.navy[1] = navy1;
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    bytes += "body";
    uint32_t crc = UpdateCrc(static_cast<int>(bytes.size()), 0, bytes.data());
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>(crc >> (8 * i)));
    // The byte is changed after the CRC was worked out, so the two no longer agree.
    if (breakCrc)
        bytes[90] ^= 1;
    testsupport::WriteFile(folder + "/SavedGames/" + name, bytes);
}

class SavedGameListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::MakeDirectory(dir.File("SavedGames"));
        savedGameList = SavedGameListState();
    }
    std::string Row(int i) const { return savedGameList.rows[i].name; }

    testsupport::ScratchDir dir;
};

TEST_F(SavedGameListTest, ScrollsOverValidFilesOnly)
{
    for (int i = 0; i < 12; ++i)
        WriteListedSave(dir.Path(), "game" + std::string(1, char('a' + i)) + ".tm", 41, i % 4, 3 - i % 4);
    // The name sorts before gamea.tm, so this file would take row 0 if it were let in.
    WriteListedSave(dir.Path(), "damaged.tm", 41, 0, 1, true);
    InDataFolder in(dir.Path());
    ASSERT_TRUE(in.ok);
    EnumerateSavedGames();
    EXPECT_EQ(Row(0), "gamea.tm");
    EXPECT_EQ(Row(7), "gameh.tm");
    EXPECT_EQ(savedGameList.rows[1].navy[0], 1);
    EXPECT_EQ(savedGameList.rows[1].navy[1], 2);
    EXPECT_EQ(savedGameList.autosavePresent, 0);

    savedGameList.scrollOffset = 10;
    // Twelve valid files less a page of eight rows leave 4 as the last useful offset. This call
    // pulls 10 back to 4; the rows are checked after one more call, which starts from the
    // corrected offset.
    EnumerateSavedGames();
    EXPECT_EQ(savedGameList.scrollOffset, 4) << "pulled back so the last page is full";
    EnumerateSavedGames();
    EXPECT_EQ(Row(0), "gamee.tm");
    EXPECT_EQ(Row(7), "gamel.tm");
}

TEST_F(SavedGameListTest, AutosaveHasItsOwnRowAndOtherFormatsAreLeftOut)
{
    WriteListedSave(dir.Path(), "alpha.tm", 41, 0, 1);
    WriteListedSave(dir.Path(), "AutoSave.tm", 41, 2, 3);
    WriteListedSave(dir.Path(), "old.tm", 40, 0, 1);
    WriteListedSave(dir.Path(), "zulu.tm", 41, 1, 0);
    InDataFolder in(dir.Path());
    platform::LogCapture log;
    EnumerateSavedGames();
    // The autosave is recognised whatever the case of its name, and it takes up none of the
    // numbered rows.
    EXPECT_EQ(savedGameList.autosavePresent, 1);
    EXPECT_EQ(savedGameList.autosave.navy[0], 2);
    EXPECT_EQ(Row(0), "alpha.tm");
    EXPECT_EQ(Row(1), "zulu.tm");
    EXPECT_EQ(Row(2), "");
    EXPECT_TRUE(log.Contains("WARNING: File \"savedgames\\old.tm\" Incompatible version number 40 (current is 41)"));

    savedGameList.scrollOffset = 2;
    EnumerateSavedGames();
    EXPECT_EQ(savedGameList.scrollOffset, 0) << "three valid files fit one page";
}

TEST_F(SavedGameListTest, RowsAreClickedAndDoubleClicked)
{
    WriteListedSave(dir.Path(), "alpha.tm", 41, 0, 1);
    WriteListedSave(dir.Path(), "autosave.tm", 41, 0, 1);
    InDataFolder in(dir.Path());
    EnumerateSavedGames();
    // The clicks run in order and build on one another. Time is passed in, so nothing has to wait:
    // 10.5 comes 0.5 s after 10.0 and makes a double click, 12.6 comes 2.1 s after 10.5 and does
    // not. Row -1 is the autosave and -2 means no selection.
    struct Click {
        int x, y;
        bool keep;
        double time;
        bool doubleClick;
        int selected;
        const char* typed;
    } clicks[] = {
        { 200, 150, false, 10.0, false, 0, "alpha" },
        { 200, 150, false, 10.5, true, 0, "alpha" },
        { 200, 150, false, 12.6, false, 0, "alpha" },
        { 200, 100, false, 13.0, false, -1, "autosave" },
        { 200, 190, true, 13.2, false, -1, "autosave" }, // an empty row keeps the selection when asked
        { 200, 190, false, 13.4, false, -2, "" },
        { 100, 150, false, 13.6, false, -2, "" },
    };
    for (const Click& c : clicks) {
        EXPECT_EQ(SelectSavedGameRow(c.x, c.y, c.keep, c.time), c.doubleClick) << c.time;
        EXPECT_EQ(savedGameList.selectedRow, c.selected) << c.time;
        EXPECT_STREQ(savedGameList.typedName, c.typed) << c.time;
    }
}

TEST(SavedGameName, TypingKeepsTwentySafeCharacters)
{
    struct Case {
        const char* start;
        const char* typed;
        const char* result;
    } cases[] = {
        { "", "abcdefghijklmnopqrstuvwxy", "abcdefghijklmnopqrst" },
        { "", "\b", "" },
        { "ab", "\bc\n", "ac" },
        { "", "../x", "..x" },
        { "", "a/b\\c:d*e", "abcde" },
        { "name", " two", "name two" },
    };
    for (const Case& c : cases) {
        snprintf(savedGameList.typedName, sizeof savedGameList.typedName, "%s", c.start);
        EditSaveName(c.typed);
        EXPECT_STREQ(savedGameList.typedName, c.result) << c.typed;
    }
    // The name is cut at its first dot, not its last.
    EXPECT_STREQ(StripFileExtension("game.one.tm"), "game");
}

} // namespace
