/*
 * Feeds small hand-made tables to the ship class, gun and torpedo readers and checks the parsed
 * fields, row counts and name lookups. The text goes into a temporary file, which a reader takes
 * as an open FILE and the test closes afterwards. Expected values pin how names are rewritten on
 * loading, which spellings the lookups accept, and which numbers stand for unknown names. The last
 * test loads the fixture tables through the game world instead.
 */
#include "base/DataTables.h"

#include "battle/BattleTestWorld.h"
#include "ships/TorpedoData.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// Rewinds so that the reader starts at the first byte. The caller must fclose the result, which
// also deletes the temporary file.
FILE* Text(const std::string& text)
{
    FILE* f = tmpfile();
    fputs(text.c_str(), f);
    rewind(f);
    return f;
}

// One class row of 92 white-space separated columns; fields can be changed by column number (1-based).
std::string ClassRow(std::initializer_list<std::pair<int, std::string>> changes = {})
{
    // One extra element lets the index equal the column number; index 0 stays unused.
    std::string cols[93];
    for (int i = 1; i <= 92; ++i)
        cols[i] = "0";
    cols[1] = "DD";
    cols[2] = "Fletcher_Class";
    cols[3] = "USN";
    cols[13] = "NimbleDD";
    cols[14] = "FastDD";
    for (int i = 24; i <= 30; ++i)
        cols[i] = "None";
    cols[31] = "5in/38_Mk12";
    cols[59] = "None";
    cols[65] = "None";
    cols[69] = "None";
    cols[72] = "Y";
    cols[73] = "Mk_15";
    // Four groups of three columns, starting at 75, 78, 81 and 84. The middle one keeps its "0",
    // so a change to column 76 sets the tube count of the first mount.
    for (int m = 0; m < 4; ++m) {
        cols[75 + 3 * m] = "None";
        cols[77 + 3 * m] = "Center";
    }
    cols[90] = "N";
    cols[91] = "None";
    // Applied last so that changes win over the defaults. Column numbers must stay within 1 to 92,
    // and a value must not contain blanks, or later columns would shift.
    for (auto& [column, value] : changes)
        cols[column] = value;
    std::string row;
    // A line break follows every tenth column, so one row spans several lines and can be read by
    // counting fields, not lines.
    for (int i = 1; i <= 92; ++i)
        row += cols[i] + (i % 10 == 0 ? "\n" : "\t");
    return row + "\n";
}

TEST(DataTables, ClassRowsAreReadByColumn)
{
    static ShipClassData table[kMaxShipClasses];
    FILE* f
        = Text("header line\n" + ClassRow({ { 8, "25" }, { 12, "36.5" }, { 15, "120.5" }, { 74, "2" }, { 76, "5" } })
            + ClassRow({ { 1, "bb" }, { 2, "North_Carolina" }, { 13, "nimbledd" }, { 14, "Fast" }, { 72, "y" } }));
    ASSERT_EQ(ReadShipDataTable(f, table, "test"), 2);
    fclose(f);
    EXPECT_STREQ(table[0].typeName, "DD");
    EXPECT_EQ(table[0].type, SHIP_DD);
    EXPECT_STREQ(table[0].classKey, "Fletcher_Class");
    EXPECT_STREQ(table[0].displayName, "Fletcher Class");
    EXPECT_EQ(table[0].pointValue, 25);
    EXPECT_FLOAT_EQ(table[0].maxSpeed, 36.5f);
    EXPECT_FLOAT_EQ(table[0].hitPoints, 120.5f);
    EXPECT_EQ(table[0].handlingClass, 9);
    EXPECT_EQ(table[0].accelerationClass, 9);
    EXPECT_EQ(table[0].hasTorpedoes, 1);
    EXPECT_STREQ(table[0].torpedoKey, "Mk 15");
    EXPECT_EQ(table[0].torpedoMountCount, 2);
    EXPECT_EQ(table[0].torpedoMounts[0].tubes, 5);
    EXPECT_STREQ(table[0].mainGunKey, "5in/38 Mk12");
    EXPECT_EQ(table[1].type, 0);
    EXPECT_EQ(table[1].handlingClass, 9); // any case
    // "Fast" is not a full match for "FastDD" and falls back to 5, the value for unknown names.
    EXPECT_EQ(table[1].accelerationClass, 5); // only part of a name
    EXPECT_EQ(table[1].hasTorpedoes, 1);

    // Lookups ignore case but expect the form with blanks; the underscore spelling used in the
    // table text finds nothing.
    EXPECT_EQ(FindShipClass(table, 2, "north CAROLINA"), 1);
    EXPECT_EQ(FindShipClass(table, 2, "North_Carolina"), -1);
    EXPECT_EQ(FindShipClass(table, 2, "Iowa"), -1);
    EXPECT_EQ(FindShipClass(table, 1, "North Carolina"), -1) << "only loaded rows are searched";
}

TEST(DataTables, TorpedoFlagNeedsExactlyY)
{
    struct Case {
        const char* text;
        int flag;
    } cases[] = { { "Y", 1 }, { "y", 1 }, { "Yes", 0 }, { "N", 0 } };
    for (const Case& c : cases) {
        // Being static, the table is shared by all cases. "Yes" follows two rows that set the flag
        // to 1, so its expected 0 also shows that the reader clears an old value.
        static ShipClassData table[kMaxShipClasses];
        FILE* f = Text("h\n" + ClassRow({ { 72, c.text } }));
        ASSERT_EQ(ReadShipDataTable(f, table, "test"), 1);
        fclose(f);
        EXPECT_EQ(table[0].hasTorpedoes, c.flag) << c.text;
    }
}

TEST(DataTables, ACutRowIsAnError)
{
    static ShipClassData table[kMaxShipClasses];
    std::string row = ClassRow();
    // The text ends partway through the columns, and the result must be -1, not a count of rows.
    FILE* f = Text("h\n" + row.substr(0, row.size() / 2));
    EXPECT_EQ(ReadShipDataTable(f, table, "test"), -1);
    fclose(f);
}

TEST(DataTables, ClassAndTypeNames)
{
    // Names must match as a whole: "StandardTR" gives handling 0, yet its ending does not make it
    // type 5 as "TR" alone does. Unknown names give 5 for handling and acceleration and 6 for
    // type.
    struct Case {
        const char* text;
        int handling, acceleration, type;
    } cases[] = { { "StandardTR", 0, 5, 6 }, { "NIMBLEDD", 9, 5, 6 }, { "Nimble", 5, 5, 6 }, { "FastDD", 5, 9, 6 },
        { "cl", 5, 5, 3 }, { "TR", 5, 5, 5 } };
    for (const Case& c : cases) {
        EXPECT_EQ(GetHandlingClass(c.text), c.handling) << c.text;
        EXPECT_EQ(GetAccelerationClass(c.text), c.acceleration) << c.text;
        EXPECT_EQ(ShipTypeFromName(c.text), c.type) << c.text;
    }
}

TEST(DataTables, GunNamesGetBlanksAndInchMarks)
{
    static GunData guns[kMaxGuns];
    FILE* f = Text("h1\nh2\n"
                   "16in/45_Mark_6\t16in\t16in/45_Mk6\t45\t2300\t40185\t5\t30\t0\t4\t90\t17.5\n"
                   "Twin_mini_gun\t8i\tmini_gun\t1\t2\t3\t4\t5\t6\t7\t8\t9\n");
    ASSERT_EQ(ReadGunTable(f, guns, "test"), 2);
    fclose(f);
    EXPECT_STREQ(guns[0].name, "16\" /45 Mark 6");
    EXPECT_STREQ(guns[0].shortName, "16\" ");
    EXPECT_STREQ(guns[0].key, "16in/45 Mk6");
    EXPECT_FLOAT_EQ(guns[0].maxRange, 40185.0f);
    EXPECT_FLOAT_EQ(guns[0].penetration, 17.5f);
    // In display names an i becomes an inch mark and the character after it a blank, even inside
    // words: "Twin_" turns into Tw, a mark and two blanks. Keys change only their underscores, so
    // "16in" survives there.
    EXPECT_STREQ(guns[1].name, "Tw\"  m\" \" gun");
    EXPECT_STREQ(guns[1].shortName, "8\" ");
    EXPECT_EQ(FindGun(guns, 2, "16IN/45 MK6"), 0);
    EXPECT_EQ(FindGun(guns, 2, "MINI GUN"), 1);
    EXPECT_EQ(FindGun(guns, 2, "mini_gun"), -1);
}

TEST(DataTables, TorpedoRowsSkipTheSpacerLines)
{
    static TorpedoData table[kMaxTorpedoTypes];
    std::string text = "header\n";
    for (int row = 0; row < 13; ++row) {
        // Two spacer lines precede each of rows 7, 8 and 9. Rows 10 to 12 follow without any, so
        // skipping too much would lose data.
        if (row >= 7 && row <= 9)
            text += "spacer\nspacer\n";
        text += "Type_" + std::to_string(row) + "\tkey_" + std::to_string(row) + "\t" + std::to_string(100 + row)
            + "\t1000\t-1\t-1\t30\t0\t0\t0\t0\t0\tnote\n";
    }
    FILE* f = Text(text);
    ASSERT_EQ(ReadTorpedoTable(f, table, "test"), 13);
    fclose(f);
    // Warhead values run from 100 to 112 in row order, so a skipped or misplaced line shows up as
    // a wrong number.
    for (int row = 0; row < 13; ++row)
        EXPECT_FLOAT_EQ(table[row].warhead, 100.0f + row) << row;
    EXPECT_STREQ(table[7].typeKey, "key 7");
    EXPECT_STREQ(table[0].displayName, "Type 0");
    EXPECT_FLOAT_EQ(table[0].range[1], -1.0f);
    EXPECT_EQ(FindTorpedoType(table, 13, "KEY 12"), 12);
    EXPECT_EQ(FindTorpedoType(table, 13, "key_12"), -1);
}

TEST(DataTables, FixtureTablesLoadFromTheDataFolder)
{
    battletest::InDataFolder in;
    ASSERT_TRUE(in.ok);
    ASSERT_TRUE(game.world.LoadDataTables());
    // These counts mirror the fixture tables and must change along with their rows.
    EXPECT_EQ(game.world.shipClassCount, 3);
    EXPECT_EQ(game.world.gunCount, 4);
    EXPECT_EQ(game.world.torpedoTypeCount, 2);
}

} // namespace
