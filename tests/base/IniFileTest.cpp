/*
 * Exercises an INI reader and writer by putting small files into a scratch folder, loading them
 * through INIFILE and looking up keys in the selected group. Parsing happens in the constructor,
 * which logs bad lines and carries on with the next. SelectGroup has to succeed before getters and
 * setters find a key, and the same value can then be read as text, int, float or byte. Setters
 * must keep those forms in step, which is checked in memory and again after Write and a second
 * load.
 */
#include "base/IniFile.h"

#include "platform/Log.h"
#include "support/TestSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

class IniFileTest : public testing::Test {
protected:
    // A failed write is reported as a test failure, yet the path is still returned, so the
    // caller's load goes on and fails in its turn.
    std::string Write(const std::string& name, const std::string& text)
    {
        std::string path = scratch.File(name);
        EXPECT_TRUE(testsupport::WriteFile(path, text));
        return path;
    }
    // gtest builds a new fixture object for each test, so each test gets its own ScratchDir.
    testsupport::ScratchDir scratch;
};

TEST_F(IniFileTest, GrammarOfHeadersAssignmentsAndComments)
{
    // A comment mark counts at the start of a line, so the text after the semicolon in FULLSCREEN
    // stays in the value. Formula is split at its first equals sign. Blanks inside the brackets
    // belong to the group name, which makes the second header a different group.
    std::string path = Write("VktLib.ini",
        "; engine settings\n"
        "   [VKTLIB]   trailing text\n"
        "# another comment\n"
        "FULLSCREEN = 1 ; not a comment\n"
        "Scale=12.5\n"
        "Title =   Two words  \n"
        "Formula = a=b=c\n"
        "Flag = TRUE\n"
        "Neg = -1\n"
        "=orphan\n"
        "[ VKTLIB ]\n"
        "Inner = 2\n");
    INIFILE ini(path.c_str());
    ASSERT_TRUE(ini.SelectGroup("VKTLIB"));

    // Numbers are read from the front of the text: "12.5" gives the int 12, and text that does not
    // start with a number gives 0. The byte form is 1 when the number is not zero, which is why -1
    // counts as true.
    struct Case {
        const char* key;
        const char* text;
        int intValue;
        float floatValue;
        uint8_t boolValue;
    } cases[] = {
        { "FULLSCREEN", "1 ; not a comment", 1, 1.0f, 1 }, { "Scale", "12.5", 12, 12.5f, 1 },
        { "Title", "Two words", 0, 0.0f, 0 }, { "Formula", "a=b=c", 0, 0.0f, 0 },
        { "Flag", "TRUE", 0, 0.0f, 0 }, // words are false
        { "Neg", "-1", -1, -1.0f, 1 }, { " ", "orphan", 0, 0.0f, 0 }, // a line starting with "=" has a key of one blank
    };
    for (const Case& c : cases) {
        std::string text;
        // 99 is no expected result, so a getter that returns true without writing its output is
        // caught.
        int i = 99;
        float f = 99.0f;
        uint8_t b = 99;
        ASSERT_TRUE(ini.GetString(c.key, text)) << c.key;
        EXPECT_EQ(text, c.text) << c.key;
        EXPECT_TRUE(ini.GetInt(c.key, i));
        EXPECT_EQ(i, c.intValue) << c.key;
        EXPECT_TRUE(ini.GetFloat(c.key, f));
        EXPECT_EQ(f, c.floatValue) << c.key;
        EXPECT_TRUE(ini.GetBool(c.key, b));
        EXPECT_EQ(b, c.boolValue) << c.key;
    }
    int inner = 0;
    EXPECT_FALSE(ini.GetInt("Inner", inner)); // belongs to the group with blanks in its name
    ASSERT_TRUE(ini.SelectGroup(" VKTLIB "));
    EXPECT_TRUE(ini.GetInt("Inner", inner));
    EXPECT_EQ(inner, 2);
    EXPECT_FALSE(ini.SelectGroup("vktlib")); // names compare exactly
}

TEST_F(IniFileTest, ReportsAndIgnoresBadLines)
{
    std::string path = Write("bad.ini",
        "Early = 1\n"
        "[Open\n"
        "[G]\n"
        "NoEquals\n"
        "Empty =    \n"
        "Good = 5\n");
    // The capture has to exist before the INIFILE, because the reports are made while the
    // constructor parses.
    platform::LogCapture capture;
    INIFILE ini(path.c_str());
    std::string p = path;
    EXPECT_TRUE(capture.Contains("Parser: Data found before first group defined. (file: " + p + ") Line 1\n"));
    EXPECT_TRUE(capture.Contains("Parser: Unmatched '[' (file: " + p + ") Line 2\n"));
    EXPECT_TRUE(capture.Contains("Parser: Variable with no assignment (file: " + p + ") Line 4\n"));
    EXPECT_TRUE(capture.Contains("Parser: Empty Assignment (file: " + p + ") Line 5\n"));
    // The unmatched header opens no group, so G stands alone. Early, NoEquals and Empty leave no
    // key behind, and Good becomes the first entry.
    EXPECT_EQ(ini.GroupCount(), 1);
    int count = -1;
    IniKey* keys = nullptr;
    ASSERT_TRUE(ini.GetGroupKeys("G", count, keys));
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(keys[0].name, "Good");

    capture.Clear();
    INIFILE missing(scratch.File("none.ini").c_str());
    EXPECT_TRUE(capture.Contains("Parser: Could not open file. (file: "));
    // Line numbers start at 1 for the first line read, so 0 marks a failure before any reading.
    EXPECT_TRUE(capture.Contains(") Line 0\n"));
    EXPECT_EQ(missing.GroupCount(), 0);
    EXPECT_FALSE(missing.SelectGroup("G"));
}

TEST_F(IniFileTest, LookupsTakeFirstMatchAndLeaveDefaults)
{
    // The file ends its lines with a carriage return and newline, and repeats both a key and a
    // group, to show that the first match wins in either case.
    std::string path = Write("dup.ini", "[A]\r\nX = 1\r\nX = 2\r\n[A]\r\nY = 3\r\n[B]\r\nZ = 4.25\r\n");
    INIFILE ini(path.c_str());
    ASSERT_TRUE(ini.SelectGroup("A"));
    int x = 0;
    EXPECT_TRUE(ini.GetInt("X", x));
    EXPECT_EQ(x, 1);
    // -7 marks the output, so a failed lookup can be seen to leave the caller's default in place.
    int y = -7;
    EXPECT_FALSE(ini.GetInt("Y", y)); // the second [A] is never selected
    EXPECT_EQ(y, -7);
    ASSERT_TRUE(ini.SelectGroup("B"));
    std::string z;
    EXPECT_TRUE(ini.GetString("Z", z));
    EXPECT_EQ(z, "4.25"); // carriage returns trimmed as blanks

    // No group selected: nothing found; the float alone is set to 0.
    EXPECT_FALSE(ini.SelectGroup("C"));
    // B was selected just before, so these failures also show that an unsuccessful SelectGroup
    // drops the earlier selection. Had B stayed selected, Z would be found.
    float f = 3.0f;
    int i = 3;
    uint8_t b = 3;
    char text[8] = "keep";
    EXPECT_FALSE(ini.GetFloat("Z", f));
    EXPECT_EQ(f, 0.0f);
    EXPECT_FALSE(ini.GetInt("Z", i));
    EXPECT_EQ(i, 3);
    EXPECT_FALSE(ini.GetBool("Z", b));
    EXPECT_EQ(b, 3);
    EXPECT_FALSE(ini.GetString("Z", text));
    EXPECT_STREQ(text, "keep");
    EXPECT_FALSE(ini.SetInt("Z", 1));
    // Starting at 5 shows that a failed GetGroupKeys resets the count to 0, where a failed GetInt
    // leaves its output alone.
    int count = 5;
    IniKey* keys = nullptr;
    EXPECT_FALSE(ini.GetGroupKeys(nullptr, count, keys));
    EXPECT_FALSE(ini.GetGroupKeys("C", count, keys));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(keys, nullptr);

    // A missing key of a selected group leaves even the float alone.
    ASSERT_TRUE(ini.SelectGroup("B"));
    f = 3.0f;
    EXPECT_FALSE(ini.GetFloat("Missing", f));
    EXPECT_EQ(f, 3.0f);
}

TEST_F(IniFileTest, SettersDeriveEveryFormAndWriteReadsBack)
{
    std::string path = Write("opt.ini", "[Options]\nSpeed = 1\nVolume = 0.5\nName = Old\nOn = 0\n");
    INIFILE ini(path.c_str());
    ASSERT_TRUE(ini.SelectGroup("Options"));
    EXPECT_TRUE(ini.SetInt("Speed", 0));
    // The text gets six decimals, the int is cut toward zero to -2, and the byte becomes 1 because
    // the value is not zero.
    EXPECT_TRUE(ini.SetFloat("Volume", -2.75f));
    // The leading blanks stay in the stored text, while the number forms skip them and read 42.
    EXPECT_TRUE(ini.SetString("Name", "  42 ships"));
    EXPECT_TRUE(ini.SetBool("On", 1));
    EXPECT_FALSE(ini.SetInt("New", 3)); // setters never add a key

    struct Case {
        const char* key;
        const char* text;
        int intValue;
        float floatValue;
        uint8_t boolValue;
    } cases[] = {
        { "Speed", "0", 0, 0.0f, 0 },
        { "Volume", "-2.750000", -2, -2.75f, 1 },
        { "Name", "  42 ships", 42, 42.0f, 1 },
        { "On", "1", 1, 1.0f, 1 },
    };
    // One table serves the object in memory and its reloaded copy, so the round trip may lose
    // nothing but the blanks before Name. An ASSERT in this lambda leaves the lambda and not the
    // test.
    auto check = [&](INIFILE& f, bool afterWrite) {
        for (const Case& c : cases) {
            std::string text;
            int i = 0;
            float fl = 0;
            uint8_t b = 0;
            ASSERT_TRUE(f.GetString(c.key, text)) << c.key;
            // Writing and reading trims the value, as any value read from a file is.
            EXPECT_EQ(text, afterWrite && std::strcmp(c.key, "Name") == 0 ? "42 ships" : c.text) << c.key;
            f.GetInt(c.key, i);
            f.GetFloat(c.key, fl);
            f.GetBool(c.key, b);
            EXPECT_EQ(i, c.intValue) << c.key;
            EXPECT_EQ(fl, c.floatValue) << c.key;
            EXPECT_EQ(b, c.boolValue) << c.key;
        }
    };
    check(ini, false);

    std::string out = scratch.File("Written.ini");
    ASSERT_TRUE(ini.Write(out.c_str()));
    std::string bytes;
    ASSERT_TRUE(testsupport::ReadFile(out, bytes));
    EXPECT_EQ(bytes.substr(0, 22), "[Options]\nSpeed\t\t=\t\t0\n");
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\n\n");
    INIFILE back(out.c_str());
    ASSERT_TRUE(back.SelectGroup("Options"));
    check(back, true);
    // A finished Write must leave no .tmp file beside its output.
    EXPECT_FALSE(testsupport::ReadFile(out + ".tmp", bytes));

    // Write does not create missing folders; it returns false.
    EXPECT_FALSE(ini.Write(scratch.File("no/such/folder/x.ini").c_str()));
}

TEST_F(IniFileTest, OverlongNamesValuesAndPathsAreCut)
{
    // The line made from these has 500 + 3 + 490 = 993 characters, below the 997 of one read. It
    // reaches the parser whole, so the cuts seen below come from the field length.
    std::string longName(500, 'K');
    std::string longValue(490, 'V'); // the line stays within one read
    std::string longGroup(800, 'G');
    std::string text = "[" + longGroup + "]\n" + longName + " = " + longValue + "\n";
    // Over 997 characters: read in pieces, each its own line.
    text += "Tail = " + std::string(1200, '7') + "\n";
    // The Tail line has 1207 characters. Its first piece holds the key and the start of the value;
    // what follows has no equals sign and cannot add a key.
    std::string path = Write("long.ini", text);
    INIFILE ini(path.c_str());
    // Names are stored cut and compare exactly, so group and key are looked up by their first
    // kIniTextLength characters.
    ASSERT_TRUE(ini.SelectGroup(longGroup.substr(0, kIniTextLength).c_str()));
    std::string value;
    ASSERT_TRUE(ini.GetString(longName.substr(0, kIniTextLength).c_str(), value));
    EXPECT_EQ(value, longValue.substr(0, kIniTextLength));
    ASSERT_TRUE(ini.GetString("Tail", value));
    EXPECT_EQ(value.size(), static_cast<size_t>(kIniTextLength));
    int i = 0;
    EXPECT_TRUE(ini.GetInt("Tail", i));
    EXPECT_EQ(i, 2147483647); // out of range saturates rather than misbehaving

    // The size of the array bounds the copy: five characters and the terminator fill it.
    char small[6];
    ASSERT_TRUE(ini.GetString("Tail", small));
    EXPECT_STREQ(small, "77777");

    // The setter applies the same limit as the loader, so 2000 characters shrink to
    // kIniTextLength.
    EXPECT_TRUE(ini.SetString("Tail", std::string(2000, 'x').c_str()));
    ASSERT_TRUE(ini.GetString("Tail", value));
    EXPECT_EQ(value.size(), static_cast<size_t>(kIniTextLength));

    // A path longer than the record keeps its first 199 characters for reports.
    std::string deep = scratch.Path() + "/" + std::string(250, 'p') + ".ini";
    platform::LogCapture capture;
    // No file is written at this path, so the object must record its path whether or not loading
    // succeeds.
    INIFILE far(deep.c_str());
    EXPECT_EQ(std::strlen(far.Path()), static_cast<size_t>(kIniPathLength));
    EXPECT_EQ(std::string(far.Path()), deep.substr(0, kIniPathLength));
}

} // namespace
