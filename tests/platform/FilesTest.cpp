/*
 * Exercises the platform helpers for files, names, log capture and sleep. The FilesTest cases work
 * on real files in a scratch folder and mix game-style paths, with backslashes and any case, with
 * the host spelling used to set files up and check them. The remaining tests touch no files: they
 * check name rules and wildcards as plain functions, and log and sleep through replaceable hooks.
 */
#include "platform/Files.h"

#include "platform/Log.h"
#include "platform/Time.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Runs the body with the scratch folder as the working folder, as the game runs in its data folder.
class FilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the working folder changes, since TearDown has to return to it.
        oldCwd = std::filesystem::current_path();
        std::filesystem::current_path(scratch.Path());
        std::filesystem::create_directories("Ini");
        std::filesystem::create_directories("SavedGames");
        testsupport::WriteFile("Ini/VktLib.ini", "[VKTLIB]\n");
    }
    // Runs before the fixture's members are destroyed, so the process has left the scratch folder
    // by the time scratch goes away.
    void TearDown() override { std::filesystem::current_path(oldCwd); }

    testsupport::ScratchDir scratch;
    std::filesystem::path oldCwd;
};

TEST_F(FilesTest, GamePathsResolveWithoutRegardToCaseOrSeparator)
{
    struct Case {
        const char* gamePath;
        const char* host;
    } cases[] = {
        { "Ini\\VktLib.ini", "Ini/VktLib.ini" },
        { "INI\\VKTLIB.INI", "Ini/VktLib.ini" },
        { "ini/vktlib.ini", "Ini/VktLib.ini" },
        { "savedgames\\New.tm", "SavedGames/New.tm" }, // missing file keeps its own spelling
        { "Missing\\Deeper\\x.bmp", "Missing/Deeper/x.bmp" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::HostPath(c.gamePath), c.host) << c.gamePath;
    EXPECT_TRUE(platform::FileExists("INI\\vktlib.INI"));
    // A folder is not a file, even when its name matches exactly.
    EXPECT_FALSE(platform::FileExists("Ini"));
    EXPECT_TRUE(platform::DirectoryExists("ini"));
}

TEST_F(FilesTest, CopyRenameRemoveAndListing)
{
    ASSERT_TRUE(platform::CopyFile("Ini\\VktLib.ini", "SavedGames\\b.tm", false));
    // With true as the last argument an existing target makes the copy fail, and B.TM counts as
    // the b.tm made above.
    EXPECT_FALSE(platform::CopyFile("Ini\\VktLib.ini", "SavedGames\\B.TM", true)); // exists already
    ASSERT_TRUE(testsupport::WriteFile("SavedGames/a.TM", "x"));
    ASSERT_TRUE(testsupport::WriteFile("SavedGames/c.ctm", "y"));
    std::vector<std::string> expected = { "a.TM", "b.tm" };
    // Names come back in order and with their spelling on disk. c.ctm stays out because the
    // pattern needs the dot right before tm.
    EXPECT_EQ(platform::ListDirectory("SAVEDGAMES", "*.tm"), expected);

    ASSERT_TRUE(testsupport::WriteFile("SavedGames/tmp", "new"));
    // Renaming onto an existing file replaces it: a.TM held "x" and now holds the three bytes
    // "new".
    ASSERT_TRUE(platform::RenameFile("SavedGames\\tmp", "SavedGames\\a.TM"));
    std::string bytes;
    ASSERT_TRUE(testsupport::ReadFile("SavedGames/a.TM", bytes));
    EXPECT_EQ(bytes, "new");
    EXPECT_EQ(platform::FileSize("savedgames\\a.tm"), 3);
    EXPECT_EQ(platform::FileSize("savedgames\\none.tm"), -1);

    EXPECT_TRUE(platform::RemoveFile("SavedGames\\B.tm"));
    EXPECT_FALSE(platform::RemoveFile("SavedGames\\B.tm"));
    EXPECT_FALSE(platform::RemoveFile("SavedGames")); // never a folder
    // Creates the missing parent New as well.
    EXPECT_TRUE(platform::MakeDirectory("New\\Nested"));
    EXPECT_TRUE(platform::DirectoryExists("new\\nested"));
}

TEST(FileNames, NamesFromOutsideStayInTheirFolder)
{
    struct Case {
        const char* name;
        bool safe;
    } cases[] = {
        { "Battle of Savo (1)", true },
        { "Guadalcanal-night_2", true },
        { "..", false },
        { "../x", false },
        { "..\\x", false },
        { "a/b", false },
        { "a\\b", false },
        { "", false },
        { ".hidden", false },
        { "/etc/passwd", false },
        { "name\ttab", false },
        { "C:evil", false },
        { "x*", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::IsSafeFileName(c.name), c.safe) << c.name;
    EXPECT_EQ(platform::PathInFolder("SavedGames", "Savo"), "SavedGames\\Savo");
    // An unsafe name gives an empty path, so callers must test for that before using it.
    EXPECT_EQ(platform::PathInFolder("SavedGames", "..\\Savo"), "");
    // Made of allowed letters only, so it is the length of 65 that gets it refused.
    EXPECT_FALSE(platform::IsSafeFileName(std::string(65, 'a')));
}

TEST(FileNames, WildcardsIgnoreCase)
{
    EXPECT_TRUE(platform::MatchesPattern("Savo.SCH", "*.sch"));
    // The star may span a dot; here it stands for "a.b".
    EXPECT_TRUE(platform::MatchesPattern("a.b.tm", "*.tm"));
    EXPECT_FALSE(platform::MatchesPattern("a.tmx", "*.tm"));
    EXPECT_TRUE(platform::MatchesPattern("x1.tm", "x?.TM"));
}

TEST(LogSink, CaptureSeesLinesAndNests)
{
    platform::LogCapture outer;
    platform::DebugPrintf("Game::Game() - %d\n", 7);
    {
        // While inner lives it takes the lines for itself, and its end hands them back to outer,
        // whose text therefore lacks "inner".
        platform::LogCapture inner;
        platform::DebugOutput("inner\n");
        EXPECT_EQ(inner.Text(), "inner\n");
    }
    platform::DebugOutput("after\n");
    EXPECT_EQ(outer.Text(), "Game::Game() - 7\nafter\n");
}

TEST(TimeService, InjectedSleepReceivesTheWait)
{
    uint32_t waited = 0;
    platform::SetSleepFunction([&](uint32_t ms) { waited += ms; });
    platform::Sleep(5000);
    EXPECT_EQ(waited, 5000u);
    // The first function refers to the local waited, so it must be replaced before this test
    // returns.
    platform::SetSleepFunction([](uint32_t) {});
}

} // namespace
