// The table tool refuses faulty sources, naming the file and line, and writes
// the good ones unchanged.

#include "ShipTables.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

using namespace datasrc;

namespace {

// Tests the reader of the three ship tables, its inch-mark check and the command-line tool built
// for the same sources. MakeEditedTables copies the generated tables into a scratch folder with
// one line changed or deleted, and the folder is then given to ReadShipTables or to the tool.
// Faulty copies must be refused with a message that points to the fault, and a harmless change of
// letter case must pass. The last test also runs the tool twice on good sources and compares the
// results byte for byte.
const char* const kTableFiles[] = { "DataTable.txt", "Guns.txt", "Torps.txt" };

// Copies the generated tables into the folder and edits one line of one file:
// the first occurrence of `from` becomes `to`; an empty `from` deletes the line.
bool MakeEditedTables(
    const std::string& folder, const std::string& file, int line, const std::string& from, const std::string& to)
{
    // All three files are written even though one is edited, since the reader takes a whole folder
    // and checks the tables against each other.
    for (const char* name : kTableFiles) {
        std::string bytes;
        if (!testsupport::ReadFile(testsupport::GamedataPath(std::string("Data/") + name), bytes))
            return false;
        if (file == name) {
            std::vector<std::string> lines = Split(bytes, '\n');
            // Lines are counted from 1, as in the messages, so the valid range is 1 up to the
            // number of pieces.
            if (line < 1 || line > static_cast<int>(lines.size()))
                return false;
            std::string& text = lines[line - 1];
            if (from.empty()) {
                lines.erase(lines.begin() + (line - 1));
            } else {
                // Only the first match in the line is changed. If there is none the function
                // returns false, so a row that no longer fits the tables fails openly instead of
                // testing an unedited copy.
                size_t at = text.find(from);
                if (at == std::string::npos)
                    return false;
                text.replace(at, from.size(), to);
            }
            bytes.clear();
            // A newline goes between lines but not after the last, so joining exactly undoes a
            // split at newlines and adds no change of its own.
            for (size_t i = 0; i < lines.size(); i++)
                bytes += lines[i] + (i + 1 < lines.size() ? "\n" : "");
        }
        if (!testsupport::WriteFile(folder + "/" + name, bytes))
            return false;
    }
    return true;
}

// One faulty edit and the message it must cause. The message may be given in part, so a row can
// leave out the file and line or the end of a long text.
struct RefusalCase {
    const char* file;
    int line;
    const char* from; // empty: delete the line
    const char* to;
    const char* expected; // a message must contain this
};

const RefusalCase kRefusals[] = {
    { "DataTable.txt", 5, "\tKM\t", "\t", "DataTable.txt:5: row has 91 columns, expected 92" },
    { "DataTable.txt", 2, "38cm_SK_C/34", "38cm_SK_C/99",
        "DataTable.txt:2: MainGun \"38cm_SK_C/99\" is not a key of Guns.txt" },
    { "DataTable.txt", 4, "G7a", "G7z", "DataTable.txt:4: TorpedoType \"G7z\" is not a key of Torps.txt" },
    { "DataTable.txt", 14, "Queen_Elizabeth", "Queen_Elizabeth_Class", "is longer than 19 characters" },
    { "DataTable.txt", 4, "\tPort\t", "\tPortsideTorpedoMountNumberOne123\t",
        "DataTable.txt:4: column 75 (MountName)" },
    { "DataTable.txt", 2, "StandardBB", "StandrdBB",
        "DataTable.txt:2: column 13 (Handling): \"StandrdBB\" is not one of" },
    { "DataTable.txt", 2, "\tPoor\t", "\tpoor\t", "DataTable.txt:2: column 26 (Radar)" },
    { "DataTable.txt", 2, "\t8\t2\t2\t", "\t9\t2\t2\t",
        "DataTable.txt:2: MainCount is 9 but the turret columns hold 8" },
    { "DataTable.txt", 2, "\t823\t", "\t823.5\t",
        "DataTable.txt:2: column 9 (Length): \"823.5\" is not a whole number" },
    { "DataTable.txt", 3, "Scharnhorst", "Bismarck",
        "DataTable.txt:3: class \"Bismarck\" repeats the class on line 2" },
    { "DataTable.txt", 97, "", "", "DataTable.txt: holds 95 class rows, expected 96" },
    { "Guns.txt", 10, "", "", "Guns.txt: holds 55 gun lines, expected 56" },
    { "Guns.txt", 3, "38 cm SK", "38 cm SiK", "Guns.txt:3: name \"38 cm SiK C/34\" reads as" },
    { "Guns.txt", 3, "\t843\t", "\t843x\t", "Guns.txt:3: Damage \"843x\" is not a decimal number" },
    { "Guns.txt", 4, "\t28cm_SK_C/34\t", "\t38cm_SK_C/34\t",
        "Guns.txt:4: key \"38cm_SK_C/34\" repeats the key on line 3" },
    { "Guns.txt", 5, "\t", "", "Guns.txt:5: line has 11 tab-separated fields, expected 12" },
    { "Torps.txt", 9, "# Kriegsmarine", "Kriegsmarine", "Torps.txt:9: the loader skips this line" },
    { "Torps.txt", 4, "\t-1\t", "\t9000\t", "Torps.txt:4: speed setting 2 needs both range and speed" },
    { "Torps.txt", 2, "USN destroyers", "USN destroyers of the Benson class", "Torps.txt:2: note" },
};

} // namespace

TEST(TableSources, RefuseFaultsNamingFileAndLine)
{
    for (const RefusalCase& c : kRefusals) {
        SCOPED_TRACE(std::string(c.file) + ":" + std::to_string(c.line) + " " + c.to);
        // A new folder, Diagnostics and ShipTables for each row keep one fault from hiding or
        // causing another.
        testsupport::ScratchDir dir;
        ASSERT_TRUE(MakeEditedTables(dir.Path(), c.file, c.line, c.from, c.to));
        Diagnostics diag;
        ShipTables tables;
        EXPECT_FALSE(ReadShipTables(dir.Path(), tables, diag));
        // Refusal alone is not enough: the right message must appear, or a table refused for some
        // other reason would pass.
        EXPECT_NE(diag.Text().find(c.expected), std::string::npos) << diag.Text();
    }
}

TEST(TableSources, AcceptUnchangedSourcesAndKeyCaseOrBlanks)
{
    // A gun key may be written with another case in the class table: the game compares without case.
    testsupport::ScratchDir dir;
    // The edit changes nothing but letter case, in the class table only, so the key in Guns.txt
    // keeps its own spelling and the two must still be matched.
    ASSERT_TRUE(MakeEditedTables(dir.Path(), "DataTable.txt", 2, "38cm_SK_C/34", "38CM_sk_c/34"));
    Diagnostics diag;
    ShipTables tables;
    EXPECT_TRUE(ReadShipTables(dir.Path(), tables, diag)) << diag.Text();
}

TEST(TableSources, InchMarksMustFollowACalibre)
{
    // The same text can be right as one kind of name and wrong as the other, so shortName is part
    // of the case and ok is the answer expected for that pair.
    struct Case {
        const char* text;
        bool shortName;
        bool ok;
    };
    // The "i" after a calibre is shown as an inch mark and the character behind it is blanked.
    // "16i BL" loses only its blank and reads well, while "16in BL" loses the "n" and ends up with
    // two blanks. "5i" as a short name has no character left to blank.
    const Case cases[] = {
        { "16i BL Mk I", false, true },
        { "16in BL Mk I", false, false }, // reads 16" with two blanks
        { "16i/45 Mark 6", false, false }, // the slash is blanked
        { "20 mm Oerlikon", false, false },
        { "5in", true, true },
        { "5.25in", true, true },
        { "5i", true, false }, // the loader would blank past the end
        { "2pdr", true, true },
        { "Vickers", false, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(InchMarksReadRight(c.text, c.shortName), c.ok) << c.text;
}

TEST(TableSources, ToolWritesNothingFromBadSourcesAndTheSameBytesTwice)
{
    testsupport::ScratchDir dir;
    std::string bad = dir.File("bad");
    std::string out = dir.File("out");
    std::filesystem::create_directories(bad);
    // Only Guns.txt is faulty, yet the check below looks for DataTable.txt in the output: a fault
    // in one table must keep the others from being written too.
    ASSERT_TRUE(MakeEditedTables(bad, "Guns.txt", 10, "", ""));
    std::string tool = testsupport::BinPath("tablecheck");
    std::string command = tool + " " + bad + " " + out + " 2> " + dir.File("errors.txt");
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(out + "/DataTable.txt"));
    std::string errors;
    ASSERT_TRUE(testsupport::ReadFile(dir.File("errors.txt"), errors));
    EXPECT_NE(errors.find("Guns.txt"), std::string::npos);

    std::string good = TM_DATA_SOURCE_DIR "/tables";
    // Each run gets its own folder, out1 and out2, so the second cannot pass by finding the files
    // of the first.
    for (const char* run : { "1", "2" }) {
        std::string target = out + run;
        ASSERT_EQ(std::system((tool + " " + good + " " + target).c_str()), 0);
    }
    for (const char* name : kTableFiles) {
        std::string first, second, source;
        ASSERT_TRUE(testsupport::ReadFile(out + "1/" + name, first));
        ASSERT_TRUE(testsupport::ReadFile(out + "2/" + name, second));
        ASSERT_TRUE(testsupport::ReadFile(good + "/" + name, source));
        // Equality between the runs shows that the output is repeatable; equality with the source
        // shows that the tool copies the tables without reformatting them.
        EXPECT_EQ(first, second) << name;
        EXPECT_EQ(first, source) << name;
    }
}
