// The master ship list and the historical names: every real ship of every
// class, dates the game can compare, and refusal of faulty sources.

#include "Roster.h"

#include "CampaignData.h"
#include "base/GameDate.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace datasrc;

namespace {

// Resolves a path below the data source root, which the build supplies as a macro, so the tests
// don't depend on the working directory.
std::string SourcePath(const std::string& relative)
{
    return std::string(TM_DATA_SOURCE_DIR) + "/" + relative;
}

// Loads two views of the same ships for each test: the class tables from the text sources, and the
// records parsed from the binary campaign file. Googletest builds a new fixture object per test,
// so a test can't leave changed records behind for the next one.
struct RosterFixture : ::testing::Test {
    void SetUp() override
    {
        // A failed ASSERT here leaves SetUp early, and googletest then skips the test body. The
        // tests can therefore use the tables, records and counts without checking them again.
        ASSERT_TRUE(ReadShipTables(SourcePath("tables"), tables, diag)) << diag.Text();
        std::string bytes;
        ASSERT_TRUE(testsupport::ReadFile(testsupport::GamedataPath("Data/CampaignData.dat"), bytes));
        std::string why;
        ASSERT_TRUE(ParseCampaignData(bytes, records, counts, why)) << why;
    }
    // Derives the navy from a record's position alone, treating the file as four consecutive
    // blocks whose lengths are in counts. With counts of 5 and 3 for the first two navies, record
    // 6 isn't below 5, so first moves to 5; 6 is below 5 + 3, giving navy 1. An index past the
    // last block gives -1, which matches no navy.
    int NavyOfRecord(size_t r) const
    {
        size_t first = 0;
        for (int navy = 0; navy < 4; navy++) {
            if (r < first + counts[navy])
                return navy;
            first += counts[navy];
        }
        return -1;
    }
    // Matches the full name exactly, case included, within one navy, since two navies may share a
    // ship name. The pointer refers into records and stays valid only while that vector is
    // unchanged; null means no such ship.
    const CampaignDataRecord* Find(int navy, const char* name) const
    {
        for (const CampaignDataRecord& r : records) {
            if (r.navy == navy && std::strcmp(r.name, name) == 0)
                return &r;
        }
        return nullptr;
    }
    // Takes the full year and subtracts 1900 for GAMEDATE, so 1942 is passed on as 42. The dates
    // inside the records already hold the short form and must not go through this helper.
    static int DayNumber(int day, int month, int year) { return GAMEDATE(day, month, year - 1900).GetDayNumber(); }

    Diagnostics diag;
    ShipTables tables;
    std::vector<CampaignDataRecord> records;
    // Records per navy in file order, indexed by the same 0 to 3 as the navy field of a record.
    int counts[4] = {};
};

} // namespace

TEST_F(RosterFixture, RecordsAreGroupedByNavyAndResolveTheirClass)
{
    // The loop below would pass on an empty list, so a minimum size is demanded first.
    ASSERT_GT(records.size(), 900u);
    // The navy is part of the key, so a name may recur in another navy but not within its own.
    std::set<std::pair<int, std::string>> names;
    std::set<int> classesUsed;
    for (size_t i = 0; i < records.size(); i++) {
        const CampaignDataRecord& r = records[i];
        SCOPED_TRACE(r.name);
        // Compares the navy stored in the record with the one its position implies; a record moved
        // to another block fails here even if its fields are correct.
        EXPECT_EQ(r.navy, NavyOfRecord(i));
        int row = FindClass(tables, r.className);
        // Must be an ASSERT: row indexes tables.classes just below, and a negative value would
        // read outside the vector.
        ASSERT_GE(row, 0) << r.className;
        classesUsed.insert(row);
        EXPECT_EQ(tables.classes[row].navy, NavyName(r.navy));
        // The second member of insert's result is false when the key was already there.
        // Upper-casing first makes names that differ only in case count as duplicates.
        EXPECT_TRUE(names.insert({ r.navy, ToUpper(r.name) }).second) << "name twice in its navy";
        EXPECT_GT(std::strlen(r.shortName), 0u);
        // Only a ship's own navy fields it in a historical campaign.
        EXPECT_EQ(r.campaignMask & ~(1u << r.navy), 0u);
    }
    // Rows are collected in a set, so this counts distinct classes: 96 of them must have at least
    // one ship.
    EXPECT_EQ(classesUsed.size(), 96u);
}

TEST_F(RosterFixture, DatesHoldTheGamesDayNumbers)
{
    for (const CampaignDataRecord& r : records) {
        SCOPED_TRACE(r.name);
        // Each date is four integers: day, month, year since 1900, and the day number derived from
        // the first three.
        for (const int32_t* d : { r.inServiceFrom, r.inServiceUntil, r.availableFrom, r.fourthDate }) {
            // The year must lie between 1935 and 1999 in short form. Stopping here keeps GAMEDATE
            // from being built with a year outside that span.
            ASSERT_GE(d[2], 35);
            ASSERT_LE(d[2], 99);
            GAMEDATE g(d[0], d[1], d[2]);
            EXPECT_EQ(g.GetDay(), d[0]);
            EXPECT_EQ(g.GetMonth(), d[1]);
            // The stored day number is redundant with the calendar fields, so it is recomputed and
            // compared. Later tests compare ships by this fourth value alone and rely on the two
            // agreeing.
            EXPECT_EQ(g.GetDayNumber(), d[3]);
        }
        // Equal dates are allowed in both checks; only an end or an availability before entry into
        // service fails.
        EXPECT_LE(r.inServiceFrom[3], r.inServiceUntil[3]);
        EXPECT_LE(r.inServiceFrom[3], r.availableFrom[3]);
    }
    // Known dates: 7 December 1941 is day 2533 of the game's calendar.
    const CampaignDataRecord* arizona = Find(0, "Arizona");
    ASSERT_NE(arizona, nullptr);
    // The years 1935 to 1940 hold 2192 days, two of them being leap years, and 7 December is day
    // 341 of 1941: 2192 + 341 = 2533. Day 1 is thus 1 January 1935.
    EXPECT_EQ(arizona->inServiceUntil[3], 2533);
}

TEST_F(RosterFixture, ShipsServeOnTheirHistoricalDates)
{
    // Expected service span of one ship, written as calendar dates with full years and converted
    // through DayNumber when compared.
    struct Case {
        int navy;
        const char* name;
        const char* className;
        int from[3]; // day, month, year; 1 1 1935 for ships older than the game's calendar
        int until[3]; // the loss date, or 2 9 1945
    };
    const Case cases[] = {
        { 2, "Bismarck", "Bismarck", { 24, 8, 1940 }, { 27, 5, 1941 } },
        { 2, "Admiral Graf Spee", "Deutschland", { 6, 1, 1936 }, { 17, 12, 1939 } },
        { 1, "Hood", "Hood", { 1, 1, 1935 }, { 24, 5, 1941 } },
        { 1, "Prince of Wales", "King George V", { 31, 3, 1941 }, { 10, 12, 1941 } },
        { 3, "Yamato", "Yamato", { 16, 12, 1941 }, { 7, 4, 1945 } },
        { 3, "Kirishima", "Kongo", { 1, 1, 1935 }, { 15, 11, 1942 } },
        { 0, "Washington", "North Carolina", { 15, 5, 1941 }, { 2, 9, 1945 } },
        { 0, "Juneau", "Atlanta", { 14, 2, 1942 }, { 13, 11, 1942 } },
    };
    for (const Case& c : cases) {
        const CampaignDataRecord* r = Find(c.navy, c.name);
        // Stops the test if the ship is absent, since the following checks dereference the
        // pointer.
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_STREQ(r->className, c.className);
        EXPECT_EQ(r->inServiceFrom[3], DayNumber(c.from[0], c.from[1], c.from[2])) << c.name;
        EXPECT_EQ(r->inServiceUntil[3], DayNumber(c.until[0], c.until[1], c.until[2])) << c.name;
    }
    // A ship lost before the game's dates begin is not listed.
    EXPECT_EQ(Find(3, "Miyuki"), nullptr);
}

TEST_F(RosterFixture, EveryNavyCanFieldGeneratedBattlesAcrossThePeriod)
{
    // Month by month from September 1939 to December 1942, each navy has ships
    // of the kinds the battle generator draws; a large convoy needs 8 transports.
    for (int navy = 0; navy < 4; navy++) {
        // Months are numbered as month + 12 * year, so one counter crosses year ends. September
        // 1939 is 23277, and December 1942 is 23316.
        for (int month = 9 + 12 * 1939; month <= 12 + 12 * 1942; month++) {
            // One is subtracted before dividing so that December stays in its own year: 23316 - 1
            // gives 1942 with remainder 11, hence month 12. Without it, December would come out as
            // month 0 of 1943.
            int day = DayNumber(1, (month - 1) % 12 + 1, (month - 1) / 12);
            std::map<std::string, int> inService;
            for (const CampaignDataRecord& r : records) {
                // Both ends are inclusive, so a ship whose service ends on the first of the month
                // still counts for that month.
                if (r.navy == navy && r.inServiceFrom[3] <= day && day <= r.inServiceUntil[3])
                    inService[tables.classes[FindClass(tables, r.className)].typeName]++;
            }
            // The trace shows the running month number, not a date; 23277 in a failure message
            // means September 1939.
            SCOPED_TRACE(std::string(NavyName(navy)) + " month " + std::to_string(month));
            // Indexing the map creates a zero entry for a type with no ships in service, so a
            // missing type fails its minimum like any other shortage.
            EXPECT_GE(inService["DD"], 9);
            EXPECT_GE(inService["TR"], 8);
            // Heavy and light cruisers share one minimum, as do battleships and battlecruisers
            // below; a navy may meet it with either type alone.
            EXPECT_GE(inService["CA"] + inService["CL"], 3);
            EXPECT_GE(inService["BB"] + inService["BC"], 2);
        }
    }
}

TEST_F(RosterFixture, HistoricalCampaignShipsAreAfloatWhenTheirCampaignBegins)
{
    const int pacificStart = DayNumber(8, 8, 1942);
    int fielded[4] = {};
    for (const CampaignDataRecord& r : records) {
        // An empty mask means the ship takes part in no historical campaign, so it is neither
        // counted nor date-checked.
        if (r.campaignMask == 0)
            continue;
        fielded[r.navy]++;
        // Only navies 0 and 3 are held to the Pacific start date. Ships of the other two are
        // counted towards the minimum but their dates are not tested here.
        if (r.navy == 0 || r.navy == 3) {
            EXPECT_GE(r.inServiceUntil[3], pacificStart) << r.name;
        }
    }
    for (int navy = 0; navy < 4; navy++)
        EXPECT_GE(fielded[navy], 40) << NavyName(navy);
}

TEST(HistoricalNames, HoldTheViewersRowsClassByClass)
{
    // Class keys in the order their rows must appear, each with its number of names. The counts
    // add up to 963, the row total asserted below, so adding or removing a name means changing
    // both.
    const std::pair<const char*, int> expected[96] = { { "Bismarck", 2 }, { "Scharnhorst", 2 }, { "Deutschland", 3 },
        { "Hipper_I", 3 }, { "KClass", 3 }, { "Leipzig", 1 }, { "Nurnberg", 1 }, { "1934A_Type", 16 },
        { "1936_Type", 6 }, { "1936A_Type", 8 }, { "1936_Mob_Type", 3 }, { "KM_Transport", 50 },
        { "Queen_Elizabeth", 5 }, { "Royal_Sovereign", 5 }, { "Renown", 2 }, { "Hood", 1 }, { "Nelson", 2 },
        { "King_George_V", 5 }, { "Caledon", 5 }, { "Carlisle", 8 }, { "Hawkins", 3 }, { "D_Class", 8 },
        { "Emerald", 2 }, { "Kent", 13 }, { "Exeter", 2 }, { "Leander", 5 }, { "Arethusa", 4 }, { "Perth", 3 },
        { "Southampton", 8 }, { "Edinburgh", 2 }, { "Dido", 11 }, { "Fiji", 8 }, { "AB_Class", 22 }, { "CD_Class", 14 },
        { "EF_Class", 18 }, { "GHI_Class", 35 }, { "Tribal_Class", 17 }, { "JKN_Class", 22 }, { "LM_Class", 15 },
        { "OP_Class", 16 }, { "QR_Class", 12 }, { "RN_Transport", 50 }, { "Fuso", 2 }, { "Ise", 2 }, { "Nagato", 2 },
        { "Kongo", 4 }, { "Yamato", 2 }, { "Tenryu", 5 }, { "Nagara", 6 }, { "Sendai", 3 }, { "Yubari", 1 },
        { "Furutaka", 2 }, { "Aoba", 2 }, { "Nachi", 4 }, { "Takao", 4 }, { "Mogami", 4 }, { "Tone", 2 },
        { "Minekaze", 12 }, { "Kamikaze", 9 }, { "Mutsuki", 12 }, { "Fubuki", 20 }, { "Akatsuki", 4 },
        { "Hatsuharu", 6 }, { "Shiratsuyu", 10 }, { "Asashio", 10 }, { "Kagero", 18 }, { "Yugumo", 8 },
        { "Akitsuki", 4 }, { "IJN_Transport", 50 }, { "Texas", 2 }, { "Nevada", 2 }, { "Pennsylvania", 2 },
        { "New_Mexico", 3 }, { "California", 2 }, { "Maryland", 3 }, { "North_Carolina", 2 }, { "South_Dakota", 4 },
        { "Omaha", 10 }, { "Pensacola", 2 }, { "Northampton", 6 }, { "Portland", 2 }, { "NewOrleans", 8 },
        { "Brooklyn", 9 }, { "Atlanta", 5 }, { "Farragut", 8 }, { "Porter", 8 }, { "Mahan", 18 }, { "Bagley", 12 },
        { "Somers", 5 }, { "Benham", 10 }, { "Sims", 12 }, { "Benson", 81 }, { "Fletcher", 31 },
        { "Flush_Deck_DD", 24 }, { "APD", 13 }, { "USN_Transport", 50 } };
    Diagnostics diag;
    ShipTables tables;
    ASSERT_TRUE(ReadShipTables(SourcePath("tables"), tables, diag)) << diag.Text();
    std::vector<HistoricalName> names;
    ASSERT_TRUE(ReadHistoricalNames(SourcePath("roster/HistoricalShipNames.csv"), tables, names, diag)) << diag.Text();
    // Has to come before the loop, which indexes names without a bounds check. As the expected
    // counts also sum to 963, the loop visits every row exactly once.
    ASSERT_EQ(names.size(), 963u);
    // Runs on across classes instead of restarting: Bismarck takes rows 0 and 1, Scharnhorst 2 and
    // 3, Deutschland 4 to 6. One surplus or missing row therefore shows up at the next class
    // boundary.
    size_t at = 0;
    for (const auto& [key, count] : expected) {
        for (int i = 0; i < count; i++, at++)
            ASSERT_EQ(names[at].classKey, key) << "row " << at;
    }
    auto has = [&](const char* key, const char* name) {
        for (const HistoricalName& n : names) {
            if (n.classKey == key && n.name == name)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(has("Bismarck", "Tirpitz"));
    EXPECT_TRUE(has("Hipper_I", "Prinz_Eugen"));
    EXPECT_TRUE(has("KM_Transport", "Schiff_1"));
    EXPECT_TRUE(has("KM_Transport", "Schiff_50"));
    EXPECT_TRUE(has("RN_Transport", "Transport_150"));
    EXPECT_TRUE(has("IJN_Transport", "Maru_250"));
    EXPECT_TRUE(has("USN_Transport", "Transport_350"));
}

namespace {

// One deliberate fault: from is replaced by to, and the reader's diagnostics must then contain
// expected as a substring.
struct MasterListRefusal {
    int line; // line of the small fixture to edit
    const char* from;
    const char* to;
    const char* expected;
};

const MasterListRefusal kMasterListRefusals[] = {
    { 3, ",USN\n", ",USN,extra\n", "MasterList.csv:3: line has 9 columns, expected 8" },
    { 4, "Fletcher,Fletcher,Fletcher", "Fletchr,Fletcher,Fletcher",
        "MasterList.csv:4: class \"Fletchr\" is not in DataTable.txt" },
    { 5, "RN,Hood", "KM,Hood", "MasterList.csv:5: class \"Hood\" belongs to the RN, not the KM" },
    { 6, "Cossack,Cossack", "Cossack of the Tribal Class,Cossack", "is longer than 19 characters" },
    { 7, "1940-08-24,1941-05-27", "1934-12-31,1941-05-27", "MasterList.csv:7: date 1934-12-31 is out of range" },
    { 7, "1941-05-27", "1941-02-29", "MasterList.csv:7: date 1941-02-29 does not exist" },
    { 8, "1937-01-14,1940-02-22", "1937-01-14,1936-02-22",
        "MasterList.csv:8: in service until 1936-02-22 lies before" },
    { 9, "Kirishima,Kirishima", "Yukikaze,Kirishima",
        "MasterList.csv:10: ship \"Yukikaze\" of the IJN is already on line 9" },
    { 10, ",-\n", ",Pacific\n", "MasterList.csv:10: campaign \"Pacific\" is not one of" },
    { 3, "1941-04-09,1945", "1941/04/09,1945", "MasterList.csv:3: \"1941/04/09\" is not a date written YYYY-MM-DD" },
};

// Returns the small fixture with a single replacement made, or an empty string if the text to
// replace isn't found, so that an outdated entry can be noticed.
std::string EditedFixture(const MasterListRefusal& c)
{
    std::string bytes;
    testsupport::ReadFile(testsupport::FixturePath("data/MasterListSmall.csv"), bytes);
    size_t start = 0;
    for (int l = 1; l < c.line; l++)
        start = bytes.find('\n', start) + 1;
    // The search starts at the chosen line but runs to the end of the file, so from has to occur
    // on that line itself or a later one is edited.
    size_t at = bytes.find(c.from, start);
    if (at == std::string::npos)
        return "";
    bytes.replace(at, std::strlen(c.from), c.to);
    return bytes;
}

} // namespace

TEST(MasterListSources, RefuseFaultsNamingFileAndLine)
{
    Diagnostics diag;
    ShipTables tables;
    ASSERT_TRUE(ReadShipTables(SourcePath("tables"), tables, diag)) << diag.Text();
    std::vector<MasterShipSource> ships;
    // The unedited fixture must load first; this shows that the refusals below come from the edits
    // and not from the fixture.
    ASSERT_TRUE(ReadMasterList(testsupport::FixturePath("data/MasterListSmall.csv"), tables, ships, diag))
        << diag.Text();
    EXPECT_EQ(ships.size(), 8u);
    for (const MasterListRefusal& c : kMasterListRefusals) {
        SCOPED_TRACE(c.expected);
        testsupport::ScratchDir dir;
        std::string edited = EditedFixture(c);
        ASSERT_FALSE(edited.empty());
        // The copy is named MasterList.csv because the expected messages begin with the file name.
        ASSERT_TRUE(testsupport::WriteFile(dir.File("MasterList.csv"), edited));
        // Fresh diagnostics for each case, so a message left from an earlier one can't satisfy the
        // search.
        Diagnostics errors;
        EXPECT_FALSE(ReadMasterList(dir.File("MasterList.csv"), tables, ships, errors));
        EXPECT_NE(errors.Text().find(c.expected), std::string::npos) << errors.Text();
    }
}

TEST(MasterListSources, WriterRefusesTextsThatDoNotFitTheirFields)
{
    MasterShipSource s;
    // No file is read here, so the line is set by hand; the writer's message must carry it.
    s.line = 12;
    s.className = "North Carolina";
    // Exactly 20 characters, which would fill the 20-byte field and leave no room for the
    // terminating null.
    s.name = "A Name Of Twenty Chr";
    s.shortName = "Short";
    Diagnostics diag;
    std::string bytes;
    EXPECT_FALSE(BuildCampaignData({ s }, bytes, diag));
    EXPECT_NE(diag.Text().find("MasterList.csv:12: name \"A Name Of Twenty Chr\" does not fit its 20-byte field"),
        std::string::npos)
        << diag.Text();
    // The longest name that fits: 19 characters plus the terminating null make 20 bytes.
    s.name = "Nineteen Characters";
    Diagnostics fine;
    EXPECT_TRUE(BuildCampaignData({ s }, bytes, fine)) << fine.Text();
    // One ship must yield the header and a single record, with nothing in between or after.
    EXPECT_EQ(bytes.size(), kCampaignDataHeaderSize + kCampaignDataRecordSize);
}

TEST(HistoricalNameSources, RefuseNamesOutOfPlaceOrUnknown)
{
    Diagnostics diag;
    ShipTables tables;
    ASSERT_TRUE(ReadShipTables(SourcePath("tables"), tables, diag)) << diag.Text();
    // The cases edit the full list, not a small fixture, because they depend on the order and
    // completeness of the classes.
    std::string good;
    ASSERT_TRUE(testsupport::ReadFile(SourcePath("roster/HistoricalShipNames.csv"), good));
    struct Case {
        const char* from;
        const char* to;
        const char* expected;
    };
    // In turn: an unknown key, a space where names use underscores, a valid key among another
    // class's rows, and a class left without rows. The last works by deleting one line because
    // Hood has a single name.
    const Case cases[] = {
        { "Bismarck,Tirpitz\n", "Bismark,Tirpitz\n", "class key \"Bismark\" is not a class key" },
        { "Hipper_I,Prinz_Eugen\n", "Hipper_I,Prinz Eugen\n", "name \"Prinz Eugen\" must hold" },
        { "Bismarck,Tirpitz\n", "Hood,Tirpitz\n", "HistoricalShipNames.csv:4: class Hood is out of place" },
        { "Hood,Hood\n", "", "class Hood has no names" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        std::string edited = good;
        size_t at = edited.find(c.from);
        // Guards the replace below, which throws for a position of npos, and reports a case whose
        // text is no longer in the list.
        ASSERT_NE(at, std::string::npos);
        edited.replace(at, std::strlen(c.from), c.to);
        testsupport::ScratchDir dir;
        ASSERT_TRUE(testsupport::WriteFile(dir.File("HistoricalShipNames.csv"), edited));
        std::vector<HistoricalName> names;
        Diagnostics errors;
        EXPECT_FALSE(ReadHistoricalNames(dir.File("HistoricalShipNames.csv"), tables, names, errors));
        EXPECT_NE(errors.Text().find(c.expected), std::string::npos) << errors.Text();
    }
}

TEST(MasterListSources, ToolIsDeterministicAndWritesNothingFromBadSources)
{
    testsupport::ScratchDir dir;
    std::string tool = testsupport::BinPath("masterlist");
    std::string names = SourcePath("roster/HistoricalShipNames.csv");
    std::string tables = SourcePath("tables");
    std::string good = SourcePath("roster/MasterList.csv");
    // Two runs on the same sources with separate outputs, so the files can be compared byte for
    // byte. The tool takes the master list, the names, the tables and then the output path.
    for (const char* run : { "a.dat", "b.dat" })
        ASSERT_EQ(std::system((tool + " " + good + " " + names + " " + tables + " " + dir.File(run)).c_str()), 0);
    std::string a, b, shipped;
    ASSERT_TRUE(testsupport::ReadFile(dir.File("a.dat"), a));
    ASSERT_TRUE(testsupport::ReadFile(dir.File("b.dat"), b));
    ASSERT_TRUE(testsupport::ReadFile(testsupport::GamedataPath("Data/CampaignData.dat"), shipped));
    EXPECT_EQ(a, b);
    // Ties the game's data file to its sources: after an edit to the lists or tables that changes
    // the output, CampaignData.dat must be regenerated or this fails.
    EXPECT_EQ(a, shipped);

    // The entry that sets a date to 1934-12-31, one day before the calendar begins.
    MasterListRefusal bad = kMasterListRefusals[4];
    ASSERT_TRUE(testsupport::WriteFile(dir.File("Bad.csv"), EditedFixture(bad)));
    // Standard error goes to a file so that the tool's message can be read back after it exits.
    std::string command = tool + " " + dir.File("Bad.csv") + " " + names + " " + tables + " " + dir.File("c.dat")
        + " 2> " + dir.File("errors.txt");
    EXPECT_NE(std::system(command.c_str()), 0);
    // A refused source must leave no output file at all, not even an empty or partial one.
    EXPECT_FALSE(std::filesystem::exists(dir.File("c.dat")));
    std::string errors;
    ASSERT_TRUE(testsupport::ReadFile(dir.File("errors.txt"), errors));
    // The expected text is spelled out because the entry's own message begins with MasterList.csv,
    // while this copy is called Bad.csv.
    EXPECT_NE(errors.find("Bad.csv:7: date 1934-12-31 is out of range"), std::string::npos) << errors;
}
