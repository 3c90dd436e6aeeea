// The shipped scenarios: they load against the tables and the master list,
// the main screen's two encounters exist, the historical set covers the four
// navies by day and night, and the small test scenarios set up what they say.

#include "CampaignData.h"
#include "Scenario.h"
#include "base/GameDate.h"
#include "platform/Files.h"
#include "support/TestSupport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace datasrc;

namespace {

// Checks the shipped scenario files by reading them with the data tool's own readers and testing
// the summaries that come out. The ShippedScenarios fixture reads the ship tables, then the master
// list, then each scenario, once for the whole suite, and its tests share that result through a
// static State. Its last test also starts the headless battle program on each scenario and
// compares ship counts. The ScenarioSources tests work from a small fixture scenario instead: they
// alter one piece of text at a time and expect an exact message or acceptance, first from
// ReadScenario, then from the command-line tool.
std::string SourcePath(const std::string& relative)
{
    return std::string(TM_DATA_SOURCE_DIR) + "/" + relative;
}

// GoogleTest builds a new fixture object for each test, so whatever is costly to read lives in the
// static state, and only the fallback summary belongs to the object. Tests must treat the shared
// state as read-only, because a change would be seen by the tests that run after it.
class ShippedScenarios : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        state = new State;
        Diagnostics& diag = state->diag;
        // The order matters: the master list is read against the ship tables, and the scenarios
        // against both. The && skips the master list if the tables fail.
        state->ok = ReadShipTables(testsupport::GamedataPath("Data"), state->tables, diag)
            && ReadMasterList(SourcePath("roster/MasterList.csv"), state->tables, state->roster, diag);
        std::string folder = testsupport::GamedataPath("Scenarios");
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file())
                continue;
            // The key is the path below the Scenarios folder with forward slashes on every
            // platform, such as "Tests/Column Turn.scn". Lookups and the prefix tests below depend
            // on that form.
            std::string relative = std::filesystem::relative(entry.path(), folder).generic_string();
            ScenarioSummary summary;
            // ReadScenario stands left of the && so that it still runs after an earlier failure.
            // One run then gathers the messages of all faulty files, while ok stays false once
            // anything has failed.
            state->ok = ReadScenario(entry.path().string(), relative, state->tables, state->roster, summary, diag)
                && state->ok;
            state->scenarios[relative] = summary;
        }
    }
    static void TearDownTestSuite()
    {
        delete state;
        state = nullptr;
    }
    // A fatal failure in SetUp keeps the test body from running, so no test works on half-read
    // data; each one reports the collected diagnostics instead.
    void SetUp() override { ASSERT_TRUE(state->ok) << state->diag.Text(); }

    // A missing name is recorded as a failure, but the caller still gets a valid reference, to the
    // empty summary. Callers that index into ships must therefore assert the size first.
    const ScenarioSummary& Scenario(const std::string& name)
    {
        auto it = state->scenarios.find(name);
        EXPECT_NE(it, state->scenarios.end()) << name;
        return it == state->scenarios.end() ? empty : it->second;
    }
    // A negative result from FindClass is raised to 0, so an unknown class yields the first row
    // rather than a bad index: -1 becomes 0. With an empty class table, at() throws instead of
    // reading past the end.
    const ShipClassRow& ClassOf(const ScenarioShip& s)
    {
        return state->tables.classes.at(std::max(0, FindClass(state->tables, s.className)));
    }

    struct State {
        Diagnostics diag;
        ShipTables tables;
        std::vector<MasterShipSource> roster;
        std::map<std::string, ScenarioSummary> scenarios;
        bool ok = false;
    };
    static State* state;
    ScenarioSummary empty;
};

ShippedScenarios::State* ShippedScenarios::state = nullptr;

const char* const kTests[] = { "Tests/Gunnery Duel.scn", "Tests/Column Turn.scn", "Tests/Night Torpedo Attack.scn",
    "Tests/Collision Course.scn" };

// Searching backwards from position 0 can match only at the very start, so this is a prefix test
// that never scans the rest of the name.
bool IsTestScenario(const std::string& name)
{
    return name.rfind("Tests/", 0) == 0;
}

} // namespace

TEST_F(ShippedScenarios, FilesTheGameAsksForExistUnderTheirNames)
{
    // Paths as the code spells them, resolved the way the game resolves them.
    const char* const paths[] = { "Scenarios\\Tutorial I.sch", "Scenarios\\Tutorial II.sch", "data\\DataTable.txt",
        "Data\\Guns.txt", "Data\\Torps.txt", "Data\\CampaignData.dat" };
    for (const char* p : paths)
        EXPECT_TRUE(platform::FileExists(testsupport::GamedataPath(p))) << p;
    // This looks in the map of scenarios already read, so spelling, letter case and the forward
    // slash must match the file on disk exactly.
    for (const char* p : kTests)
        EXPECT_TRUE(state->scenarios.count(p)) << p;
    // Each ship is set up from the three levels of its class's model, named after the class key.
    std::set<std::string> keys;
    // Many ships share a class, so the keys go through a set and each model is looked up once. The
    // three endings then give three files for each key: the plain name, _M and _L.
    for (const auto& [name, summary] : state->scenarios) {
        for (const ScenarioShip& s : summary.ships)
            keys.insert(ClassOf(s).classKey);
    }
    for (const std::string& key : keys) {
        for (const char* level : { ".z3d", "_M.z3d", "_L.z3d" }) {
            std::string model = "Meshes\\" + key + level;
            EXPECT_TRUE(platform::FileExists(testsupport::GamedataPath(model))) << model;
        }
    }
    // No two shipped files differ only in letter case: the game could not tell them apart.
    std::set<std::string> folded;
    // The second member of insert's result is false when the lowered name is already in the set,
    // so the later of two clashing files is the one named in the failure.
    for (const auto& [name, summary] : state->scenarios)
        EXPECT_TRUE(folded.insert(ToLower(name)).second) << name;
}

TEST_F(ShippedScenarios, EveryShipIsAMasterListShipOfItsClassAndInService)
{
    // Read back from the compiled master list, as the game will find them.
    std::string bytes, why;
    ASSERT_TRUE(testsupport::ReadFile(testsupport::GamedataPath("Data/CampaignData.dat"), bytes));
    std::vector<CampaignDataRecord> records;
    int counts[4];
    ASSERT_TRUE(ParseCampaignData(bytes, records, counts, why)) << why;
    for (const auto& [name, summary] : state->scenarios) {
        for (const ScenarioShip& s : summary.ships) {
            SCOPED_TRACE(name + ": " + s.name);
            const CampaignDataRecord* found = nullptr;
            // Name and navy must both match, since a name alone could pick out a ship of another
            // navy. The navy comes from the ship's class row, not from the scenario's own navy
            // field.
            for (const CampaignDataRecord& r : records) {
                if (EqualNoCase(r.name, s.name) && std::string(NavyName(r.navy)) == ClassOf(s).navy)
                    found = &r;
            }
            // This has to be fatal, because the lines below read through the pointer.
            ASSERT_NE(found, nullptr);
            EXPECT_TRUE(EqualNoCase(found->className, s.className));
            // GAMEDATE is given the year less 1900, so 1942 goes in as 42. This is the first day
            // of the scenario's month, the lower end of the span that the service dates must
            // touch.
            int from = GAMEDATE(1, summary.month, summary.year - 1900).GetDayNumber();
            GAMEDATE last(1, summary.month, summary.year - 1900);
            // The length of the month is asked of a date already inside it, so the date is first
            // built on day 1 and then moved to the last day. February gets its right length this
            // way.
            last.Set(last.DaysInMonth(), summary.month, summary.year - 1900);
            // The two checks together ask whether the service period overlaps the month at all,
            // both ends included. For a scenario in November 1942, a ship entering service on the
            // 20th passes (20 <= 30), and so does one leaving on the 5th (5 >= 1).
            EXPECT_LE(found->inServiceFrom[3], last.GetDayNumber());
            EXPECT_GE(found->inServiceUntil[3], from);
        }
    }
}

TEST_F(ShippedScenarios, TheEncountersAreShortLivelyFirstBattles)
{
    struct Case {
        const char* file;
        const char* location;
    };
    for (const Case& c : { Case { "Tutorial I.sch", "North Atlantic" }, Case { "Tutorial II.sch", "South Pacific" } }) {
        SCOPED_TRACE(c.file);
        const ScenarioSummary& s = Scenario(c.file);
        EXPECT_EQ(s.location, c.location);
        EXPECT_TRUE(s.day);
        EXPECT_LE(s.ships.size(), 8u);
        // Within gun range of a cruiser soon after the start: under 20 km between the nearest enemies.
        double nearest = 1e9;
        // The side test takes each pair of enemies once, and only x and z count, so this is
        // distance over the water. If either side had no ships, nearest would stay at 1e9 and fail
        // the 20 km limit, so the check also proves that both sides are present.
        for (const ScenarioShip& a : s.ships) {
            for (const ScenarioShip& b : s.ships) {
                if (a.side == 0 && b.side == 1)
                    nearest = std::min(nearest, std::hypot(a.x - b.x, a.z - b.z));
            }
        }
        EXPECT_LT(nearest, 20000.0);
        EXPECT_GT(nearest, 8000.0);
    }
}

TEST_F(ShippedScenarios, HistoricalActionsCoverTheFourNaviesByDayAndNight)
{
    int historical = 0, days = 0, nights = 0;
    std::map<std::string, int> navies;
    for (const auto& [name, s] : state->scenarios) {
        // Tests and tutorials are left out by name prefix; whatever else lies in the folder counts
        // as historical and must meet the year range and the navy checks.
        if (IsTestScenario(name) || name.rfind("Tutorial", 0) == 0)
            continue;
        historical++;
        SCOPED_TRACE(name);
        EXPECT_GE(s.year, 1939);
        EXPECT_LE(s.year, 1944);
        (s.day ? days : nights)++;
        // The set makes a navy count once per scenario however many ships it has there, so navies
        // holds numbers of scenarios. A battle between RN and KM adds one to each.
        std::set<std::string> present;
        for (const ScenarioShip& ship : s.ships)
            present.insert(ClassOf(ship).navy);
        for (const std::string& n : present)
            navies[n]++;
        // The side navies the scenario list shows are those of each side's first ship.
        for (int side = 0; side < 2; side++) {
            // Only the first ship of a side is compared, then the loop stops. Later ships may
            // belong to an allied navy without failing here.
            for (const ScenarioShip& ship : s.ships) {
                if (ship.side == side) {
                    EXPECT_EQ(ship.navy, s.navies[side]);
                    break;
                }
            }
        }
    }
    // These are lower limits, so further scenarios can be added without touching the test, while
    // removing some may break it.
    EXPECT_GE(historical, 8);
    EXPECT_GE(days, 3);
    EXPECT_GE(nights, 3);
    for (const char* n : { "USN", "RN", "KM", "IJN" })
        EXPECT_GE(navies[n], 3) << n;
}

TEST_F(ShippedScenarios, TestScenariosSetUpWhatTheirNamesSay)
{
    const ScenarioSummary& duel = Scenario("Tests/Gunnery Duel.scn");
    // Fatal because the next line indexes both ships.
    ASSERT_EQ(duel.ships.size(), 2u);
    EXPECT_NE(duel.ships[0].side, duel.ships[1].side);
    EXPECT_TRUE(duel.day);

    const ScenarioSummary& column = Scenario("Tests/Column Turn.scn");
    int inFirstDivision = 0;
    // Counts the ships of division 0 and requires exactly four of them for the turn in column.
    for (const ScenarioShip& s : column.ships)
        inFirstDivision += s.division == 0 ? 1 : 0;
    EXPECT_EQ(inFirstDivision, 4);

    const ScenarioSummary& torpedo = Scenario("Tests/Night Torpedo Attack.scn");
    EXPECT_FALSE(torpedo.day);
    // Only side 0 is held to being destroyers whose class carries torpedoes; the ships of the
    // other side may be of any type.
    for (const ScenarioShip& s : torpedo.ships) {
        if (s.side == 0) {
            EXPECT_EQ(ClassOf(s).typeName, "DD");
            EXPECT_TRUE(ClassOf(s).hasTorpedoes);
        }
    }

    // The two converging ships come within a hull's length of each other: positions are
    // in metres, headings clockwise from +z, speeds from each division's knots.
    const ScenarioSummary& collision = Scenario("Tests/Collision Course.scn");
    std::vector<ScenarioShip> blue;
    for (const ScenarioShip& s : collision.ships) {
        if (s.side == 0)
            blue.push_back(s);
    }
    // Fatal because the track below indexes both ships. Their order in the file matters too: the
    // first is taken to steam along +x and the second along +z.
    ASSERT_EQ(blue.size(), 2u);
    // Both steam 20 knots toward the origin.
    double speed = 20 * 0.5144445;
    double closest = 1e9;
    // Ten minutes are sampled once a second. At about 10.29 m/s a ship covers some 6170 m in that
    // time. Their relative speed is about 14.6 m/s, so a sample falls within roughly 7.3 m of the
    // true closest point, well inside the 50 m limit. Ships each starting 3000 m from the origin
    // would meet near t = 292.
    for (int t = 0; t <= 600; t++) {
        double ax = blue[0].x + speed * t, az = blue[0].z;
        double bx = blue[1].x, bz = blue[1].z + speed * t;
        closest = std::min(closest, std::hypot(ax - bx, az - bz));
    }
    EXPECT_LT(closest, 50.0);
    // The start must also be far apart, or two ships placed side by side would meet the limit
    // above without converging.
    EXPECT_GT(std::hypot(blue[0].x - blue[1].x, blue[0].z - blue[1].z), 3000.0);
}

TEST_F(ShippedScenarios, EveryScenarioLoadsInTheGameWithAllItsShips)
{
    // The game's own loader, through the headless battle harness, on the generated data set.
    for (const auto& [name, summary] : state->scenarios) {
        SCOPED_TRACE(name);
        // Both paths are quoted because scenario names contain blanks. One second of battle is
        // enough to show that the loader placed the ships, and standard error is dropped so that
        // it cannot mix with the lines counted below.
        std::string command = testsupport::BinPath("battlesim") + " --data \"" + testsupport::GamedataPath("")
            + "\" --scenario \"" + testsupport::GamedataPath("Scenarios/" + name)
            + "\" --seed 1 --step 1 --until 1 2>/dev/null";
        // Starts at a value that is not success, so the check below can pass only if the run
        // reports 0.
        int status = -1;
        std::string output = testsupport::RunCommand(command, &status);
        EXPECT_EQ(status, 0) << output;
        size_t ships = 0;
        // The first search has no newline in front, so a line that opens the output is found;
        // later hits must begin a line. For "ship: A\nship: B\n" the hits are at 0 and 7, the
        // search from 8 finds nothing, and the count is 2.
        for (size_t at = output.find("ship: "); at != std::string::npos; at = output.find("\nship: ", at + 1))
            ships++;
        EXPECT_EQ(ships, summary.ships.size()) << output;
    }
}

namespace {

// One edit of the fixture scenario and its outcome: from is replaced by to, and expected must
// appear in the messages. An empty expected means the edited file must be accepted.
struct ScenarioRefusal {
    const char* from;
    const char* to;
    const char* expected;
};

const ScenarioRefusal kScenarioRefusals[] = {
    { "CLASS = Nachi", "CLASS = Nachi Kai", "Small.scn:153: class \"Nachi Kai\" is not in DataTable.txt" },
    { "\nNAME = Haguro", "\nNAME = Hagoro", "Small.scn:153: ship \"Hagoro\" of the IJN is not in the master list" },
    { "\nNAME = Haguro", "\nNAME = Nachi", "" }, // a sister in service is fine
    { "YEAR = 1942", "YEAR = 1946", "Small.scn:12: YEAR \"1946\" is not a whole number from 1939 to 1945" },
    { "\nNAME = Louisville", "\nNAME = Houston", "Small.scn:64: ship \"Houston\" is not in service" },
    { "MANUEVERSYSTEMDIRECTION = Center", "MANEUVERSYSTEMDIRECTION = Center",
        "Small.scn:170: unknown key MANEUVERSYSTEMDIRECTION" },
    { "VERSIONNUMBER = 63", "VERSIONNUMBER = 62", "Small.scn:3: VERSIONNUMBER \"62\" is not a whole number from 63" },
    { "DESCRIPTION_LINECNT = 1", "DESCRIPTION_LINECNT = 2", "Small.scn:5: [SCENARIODATA] lacks DESCRIPTION_LINE1" },
    { "BLUEBRIEFING_LINECNT = 0", "BLUEBRIEFING_LINECNT = 2\nBLUEBRIEFING_LINE0 = Sink\nBLUEBRIEFING_LINE1 = her.",
        "Small.scn:13: briefing lines are joined without a blank" },
    { "ZPOSITION = 12800.0", "ZPOSITION = 100.0",
        "Small.scn:153: ship \"Haguro\" starts within 200 m of \"Louisville\"" },
    { "SHIPCNT = 1\nFLAGSHIPINDEX = 0\nENCUMBERED = 0\n\n[DIVISION1SHIP0]",
        "SHIPCNT = 2\nFLAGSHIPINDEX = 0\nENCUMBERED = 0\n\n[DIVISION1SHIP0]", "group [DIVISION1SHIP1] is missing" },
    { "TORPMOUNT1TORPSLEFT = 4", "TORPMOUNT1TORPSLEFT = 9",
        "Small.scn:186: TORPMOUNT1TORPSLEFT \"9\" is not a whole number from 0 to 4" },
    { "SEASTATE = 0", "SEASTATE 0", "Small.scn:20: line is neither a group header nor key = value" },
    { "RED_NAVY = IJN", "RED_NAVY = USN",
        "Small.scn:153: RED_NAVY USN differs from the navy of the side's first ship, IJN" },
    { "SIDE = Red", "SIDE = red", "Small.scn:144: SIDE \"red\" is not one of Blue, Red" },
    { "RAIN = 0", "RAIN = 0\nRAIN = 1", "Small.scn:32: key RAIN appears twice in its group" },
    { "SHIPCNT = 1\nFLAGSHIPINDEX = 0\nENCUMBERED = 0\n\n[DIVISION1SHIP0]",
        "SHIPCNT = 2\nFLAGSHIPINDEX = 0\nENCUMBERED = 0\n\n"
        "[DIVISION1SHIP1]\nNAME = Duke of York\nSHORTNAME = Duke of York\nTYPE = BB\nCLASS = King George V\n"
        "NAVY = RN\nXPOSITION = 0.0\nYPOSITION = 0.0\nZPOSITION = 14000.0\nCREWQUALITY = Average\n"
        "CREWFATIGUE = Normal\nNIGHTTRAINING = Average\nRADARTYPE = Historical\n\n[DIVISION1SHIP0]",
        "" }, // an allied squadron: the game finds each member in its own navy's list
};

// Works on its own copy and changes only the last match, so a text that occurs several times is
// edited at its final place. An empty result means that the text was not found.
std::string LastOccurrenceReplaced(std::string bytes, const std::string& from, const std::string& to)
{
    size_t at = bytes.rfind(from);
    if (at == std::string::npos)
        return "";
    return bytes.replace(at, from.size(), to);
}

} // namespace

TEST(ScenarioSources, RefuseFaultsNamingFileAndLine)
{
    Diagnostics diag;
    ShipTables tables;
    std::vector<MasterShipSource> roster;
    ASSERT_TRUE(ReadShipTables(SourcePath("tables"), tables, diag));
    ASSERT_TRUE(ReadMasterList(SourcePath("roster/MasterList.csv"), tables, roster, diag));
    std::string good;
    ASSERT_TRUE(testsupport::ReadFile(testsupport::FixturePath("data/SmallScenario.scn"), good));
    for (const ScenarioRefusal& c : kScenarioRefusals) {
        SCOPED_TRACE(c.to);
        std::string edited = LastOccurrenceReplaced(good, c.from, c.to);
        // Stops on a row whose text no longer occurs in the fixture; otherwise an empty file would
        // be tested in place of the intended fault.
        ASSERT_FALSE(edited.empty());
        testsupport::ScratchDir dir;
        ASSERT_TRUE(testsupport::WriteFile(dir.File("Small.scn"), edited));
        ScenarioSummary summary;
        // Fresh for each row, so a message left by an earlier row cannot satisfy this one.
        Diagnostics errors;
        // The second argument is the name used in messages, which keeps the expected texts free of
        // the scratch folder's path.
        bool ok = ReadScenario(dir.File("Small.scn"), "Small.scn", tables, roster, summary, errors);
        // Acceptance needs its own branch, since searching for an empty text always succeeds and
        // would prove nothing.
        if (c.expected[0] == '\0') {
            EXPECT_TRUE(ok) << errors.Text();
        } else {
            EXPECT_FALSE(ok);
            EXPECT_NE(errors.Text().find(c.expected), std::string::npos) << errors.Text();
        }
    }
}

TEST(ScenarioSources, ToolCopiesGoodScenariosUnchangedAndNothingFromBadOnes)
{
    testsupport::ScratchDir dir;
    std::string tool = testsupport::BinPath("scenariocheck") + " " + SourcePath("tables") + " "
        + SourcePath("roster/MasterList.csv") + " ";
    std::string source = SourcePath("scenarios");
    // The tool takes the tables, the master list, the source folder, the target folder and then
    // the scenario names, which are quoted here for their blanks.
    std::string command = tool + source + " " + dir.File("out") + " \"Tutorial I.sch\" \"Tests/Gunnery Duel.scn\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const char* name : { "Tutorial I.sch", "Tests/Gunnery Duel.scn" }) {
        std::string copied, original;
        ASSERT_TRUE(testsupport::ReadFile(dir.File("out/") + name, copied));
        ASSERT_TRUE(testsupport::ReadFile(source + "/" + name, original));
        EXPECT_EQ(copied, original);
    }
    std::string good;
    ASSERT_TRUE(testsupport::ReadFile(testsupport::FixturePath("data/SmallScenario.scn"), good));
    std::filesystem::create_directories(dir.File("bad"));
    ASSERT_TRUE(testsupport::WriteFile(
        dir.File("bad/Bad.scn"), LastOccurrenceReplaced(good, "\nNAME = Haguro", "\nNAME = Hagoro")));
    ASSERT_TRUE(testsupport::WriteFile(dir.File("bad/Good.scn"), good));
    // The good file is named before the bad one, so a tool that copied each file as soon as it had
    // checked it would leave Good.scn behind. The check below requires that one fault stops all
    // output.
    command = tool + dir.File("bad") + " " + dir.File("badout") + " Good.scn Bad.scn 2> " + dir.File("errors.txt");
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.File("badout/Good.scn")));
    std::string errors;
    ASSERT_TRUE(testsupport::ReadFile(dir.File("errors.txt"), errors));
    EXPECT_NE(errors.find("Bad.scn:153: ship \"Hagoro\""), std::string::npos) << errors;
}
