/*
 * Builds ship-list files in memory, passes them to ParseMasterShipList and reads the outcome from
 * the global masterShipList, which has a table for each navy. DataFile produces the layout the
 * parser expects: a 20-byte header, then fixed-size records grouped by navy. Good data must come
 * out sorted and with class names resolved against the fixture's ship classes, while bad data must
 * be refused. As the tables are global, the list is loaded again after each test.
 */
#include "base/MasterShipList.h"

#include "base/Utilities.h"
#include "battle/BattleTestWorld.h"

#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Row {
    int navy;
    const char* className;
    const char* name;
    int day, month, year;
};

// The header holds the version at offset 0 and the four counts at 4, 8, 12 and 16. countsOverride
// replaces the count of navy 0, so that the header can disagree with the rows. INT_MIN stands for
// no override, which leaves values such as -3 free for use. A row's navy indexes counts and must
// be 0 to 3.
std::vector<uint8_t> DataFile(int version, const std::vector<Row>& rows, int countsOverride = INT_MIN)
{
    std::vector<uint8_t> bytes(20, 0);
    auto put = [&bytes](size_t at, int32_t v) { memcpy(bytes.data() + at, &v, 4); };
    put(0, version);
    int counts[4] = {};
    for (const Row& r : rows)
        counts[r.navy] += 1;
    for (int n = 0; n < 4; ++n)
        put(4 + 4 * n, countsOverride != INT_MIN && n == 0 ? countsOverride : counts[n]);
    // Going through the navies in turn puts the records in the order of the counts, whatever order
    // the caller used.
    for (int navy = 0; navy < 4; ++navy) {
        for (const Row& r : rows) {
            if (r.navy != navy)
                continue;
            // Value-initialised, so a name shorter than 20 characters is followed by zeros in the
            // record.
            MasterShipRecord record {};
            record.navy = r.navy;
            memcpy(record.className, r.className, strnlen(r.className, 20));
            memcpy(record.name, r.name, strnlen(r.name, 20)); // a 20-character name fills the field
            record.inServiceFrom = { r.day, r.month, r.year, 0 };
            const uint8_t* p = reinterpret_cast<const uint8_t*>(&record);
            bytes.insert(bytes.end(), p, p + sizeof record);
        }
    }
    return bytes;
}

class MasterShipListTest : public ::testing::Test {
protected:
    void SetUp() override { battletest::UseFixtureWorld(); }
    void TearDown() override
    {
        // A named object lives until the function ends, so it is still in place while the load
        // runs.
        battletest::InDataFolder in;
        LoadScenarioGeneratorMasterShipList(game.world.shipClasses, game.world.shipClassCount);
    }
};

TEST_F(MasterShipListTest, RowsAreSortedByTypeDateAndName)
{
    // Battleships come before destroyers, then the earlier date, then the name. Early therefore
    // leads the destroyers despite its name, and Alpha goes before Zeta on the same day. The
    // repeated Alpha is kept, which makes the count 6.
    std::vector<Row> rows = {
        { 0, "Test Destroyer", "Zeta", 1, 1, 40 },
        { 0, "Test Battleship", "Bravo", 1, 6, 41 },
        { 0, "Test Destroyer", "Alpha", 1, 1, 40 },
        { 0, "Test Battleship", "Alpha", 1, 1, 41 },
        { 0, "Test Destroyer", "Early", 5, 12, 39 },
        { 0, "Test Destroyer", "Alpha", 1, 1, 40 },
    };
    std::vector<uint8_t> bytes = DataFile(1002, rows);
    ASSERT_TRUE(ParseMasterShipList(bytes.data(), bytes.size(), game.world.shipClasses, game.world.shipClassCount));
    const MasterShipTable& usn = masterShipList[0];
    ASSERT_EQ(usn.count, 6);
    const char* expected[6] = { "Alpha", "Bravo", "Early", "Alpha", "Alpha", "Zeta" };
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(usn.ships[i].name, expected[i]) << i;
    EXPECT_EQ(usn.ships[0].type, SHIP_BB);
    EXPECT_STREQ(usn.ships[2].typeText, "DD");
    EXPECT_EQ(usn.ships[2].classIndex, 1);
    EXPECT_EQ(usn.ships[2].crewQuality, 3);
    EXPECT_EQ(masterShipList[2].count, 0);
}

TEST_F(MasterShipListTest, UnknownClassAndLongNames)
{
    // The class matches none in the fixture, yet the ship is kept with index -1. Its name fills
    // the 20 bytes of the record without a terminator, so 19 characters are stored to leave room
    // for one.
    std::vector<Row> rows = { { 3, "Carrier", "A_Name_Of_Twenty_Chr", 1, 1, 41 } };
    std::vector<uint8_t> bytes = DataFile(1002, rows);
    ASSERT_TRUE(ParseMasterShipList(bytes.data(), bytes.size(), game.world.shipClasses, game.world.shipClassCount));
    const MasterShip& ship = masterShipList[3].ships[0];
    EXPECT_EQ(ship.classIndex, -1);
    EXPECT_EQ(ship.type, SHIP_NONE);
    EXPECT_STREQ(ship.typeText, "");
    EXPECT_STREQ(ship.name, "A_Name_Of_Twenty_Ch") << "cut to fit its field";
}

TEST_F(MasterShipListTest, BadFilesLeaveTheTablesAsTheyWere)
{
    // Taken at run time, because the count depends on what was loaded earlier.
    int before = masterShipList[0].count;
    // A count of 5 with one record present has to be checked against the size before the records
    // are read. Ten bytes do not even cover the 20-byte header.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        { "wrong version", DataFile(1001, { { 0, "Test Destroyer", "X", 1, 1, 40 } }) },
        { "counts beyond the records", DataFile(1002, { { 0, "Test Destroyer", "X", 1, 1, 40 } }, 5) },
        { "negative count", DataFile(1002, {}, -3) },
        { "too short", std::vector<uint8_t>(10, 0) },
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(
            ParseMasterShipList(c.bytes.data(), c.bytes.size(), game.world.shipClasses, game.world.shipClassCount))
            << c.what;
        EXPECT_EQ(masterShipList[0].count, before) << c.what;
    }
}

} // namespace
