// Generations over the game's own tables and master ship list: resolution,
// weather, repeatability, refusals, and a sweep of every setting whose
// scenarios load without an alert and fight to an end.

#include "base/DataTables.h"
#include "base/MasterShipList.h"
#include "base/Utilities.h"
#include "battle/BattleHost.h"
#include "battle/GameWorld.h"
#include "campaign/GeneratorInternals.h"
#include "campaign/GeneratorSettings.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "support/TestSupport.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <unistd.h>

namespace {

// Stands in for the battle's host while the sweep loads a scenario. It keeps the text of each
// alert so that an empty list shows a quiet load; a null text is stored as an empty string and so
// still counts as an alert.
struct CountingHost : BattleHost {
    void ShowAlert(const char* text) override { alerts.push_back(text ? text : ""); }
    std::vector<std::string> alerts;
};

// The tests share global state: the master ship list, the one settings object behind
// GeneratorSettings(), the random seed and the World. SetUp reloads the ship list for each test,
// and Fresh puts the rest of the generator's inputs back before each generation.
class Generation : public ::testing::Test {
protected:
    // Runs once for the suite. The working directory becomes the game data folder and stays so
    // until the teardown, which is why the sweep can pass "--data ." to battlesim. Sleeping is
    // replaced by a no-op so that no wait slows the tests.
    static void SetUpTestSuite()
    {
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        home = here;
        ASSERT_EQ(chdir(testsupport::GamedataPath("").c_str()), 0);
        platform::SetSleepFunction([](uint32_t) {});
        ASSERT_TRUE(StartUpBattle());
    }
    static void TearDownTestSuite()
    {
        if (chdir(home.c_str()) != 0)
            home.clear();
    }
    void SetUp() override
    {
        // Loaded anew for each test because tests write into the table: one of them sets
        // classIndex to -1 on a third of the USN ships.
        ASSERT_TRUE(LoadScenarioGeneratorMasterShipList(World().shipClasses, World().shipClassCount));
        environment.classes = World().shipClasses;
        environment.classCount = World().shipClassCount;
        // Output goes to the scratch folder, since the working directory is the game data itself.
        environment.scenarioPath = scratch.File("Random.scn");
    }

    // The Generate action: defaults, the changes asked, every ship available.
    BattleGeneratorSettings& Fresh(int seed)
    {
        // Returns the global settings by reference, so a test changes fields after this call and
        // before resolving or generating. After the generator has run, the same reference shows
        // the resolved values.
        ResetShips();
        SeedRandom(seed);
        BattleGeneratorSettings& s = GeneratorSettings();
        ResetBattleGeneratorSettings(s);
        // A date before the September 1939 to December 1942 span that the range test accepts, so
        // that test passes only if resolution moves it.
        s.date.Set(1, 1, 35);
        return s;
    }
    static void ResetShips()
    {
        // Clears the status in every navy's table, so that ships taken by an earlier generation
        // can be drawn again.
        for (MasterShipTable& t : masterShipList)
            for (int i = 0; i < t.count; ++i)
                t.ships[i].status = 0;
    }

    static std::string home;
    testsupport::ScratchDir scratch;
    GeneratorEnvironment environment;
};
std::string Generation::home;

TEST_F(Generation, HistoricalEnemyAndOceanFollowBlue)
{
    for (int seed = 1; seed <= 20; ++seed) {
        BattleGeneratorSettings& s = Fresh(seed);
        // Only blue's navy is set; red's navy and the ocean must come out of the resolver, which
        // writes them back into the settings as well as the result.
        s.blueNavy = kIjn;
        GeneratorResult r;
        ResolveGeneratorSettings(s, r);
        EXPECT_EQ(s.redNavy, kUsn);
        EXPECT_EQ(s.location, 1);
        EXPECT_EQ(r.navies[1], kUsn);
        // The two forces are complements: blue 0 gives red 1 and blue 1 gives red 0. A blue force
        // left at the unresolved value 2 would demand -1 here.
        EXPECT_EQ(s.redForce, 1 - s.blueForce);
        EXPECT_GE(s.airSuperiority, 2);
        EXPECT_LE(s.airSuperiority, 5);
    }
}

TEST_F(Generation, HoursDatesVisibilityAndWeatherStayInTheirRanges)
{
    std::set<int> nightHours;
    for (int seed = 1; seed <= 400; ++seed) {
        BattleGeneratorSettings& s = Fresh(seed);
        // Odd seeds ask for 90 and even seeds leave the choice open with -1, so the night limit of
        // 40 below is tested against an explicit higher request too.
        s.visibility = seed % 2 ? 90 : -1;
        GeneratorResult r;
        ResolveGeneratorSettings(s, r);
        if (s.timeOfDay == 1) {
            nightHours.insert(s.startHour);
            // The night span crosses midnight, so it is two ranges joined by "or": 22 to 23 and 0
            // to 3.
            EXPECT_TRUE(s.startHour >= 22 || s.startHour <= 3) << s.startHour;
            EXPECT_LE(s.visibility, 40);
        } else {
            EXPECT_GE(s.startHour, 8);
            EXPECT_LE(s.startHour, 15);
        }
        EXPECT_EQ(s.date.GetDay(), 1);
        EXPECT_FALSE(s.date.IsBefore(GAMEDATE(1, 9, 39)));
        EXPECT_FALSE(s.date.IsAfter(GAMEDATE(1, 12, 42)));
        EXPECT_GE(r.seaState, 0);
        EXPECT_LE(r.seaState, 8);
        // A flat sea must agree with the rest of the weather: next to no wind and no rain.
        if (r.seaState == 0) {
            EXPECT_LE(r.windSpeed, 1);
            EXPECT_EQ(s.rain, 0);
        }
        EXPECT_GE(r.windDirection, 0);
        EXPECT_LT(r.windDirection, 360);
    }
    // Equality of the sets asks for more than the range check above: over 400 seeds each of the
    // six night hours must also turn up at least once.
    EXPECT_EQ(nightHours, (std::set<int> { 22, 23, 0, 1, 2, 3 }));
}

TEST_F(Generation, ThreePlayersASideMakeALargeMeetingOfAConvoy)
{
    BattleGeneratorSettings& s = Fresh(4);
    s.battleType = kConvoy;
    s.battleSize = 0;
    environment.multiplayer = true;
    environment.forcePlayers[0] = 3;
    environment.forcePlayers[1] = 1;
    // The return value is not checked, because the point is what the player counts do to the
    // settings: size 0 is raised to 2 and the convoy becomes a meeting.
    GenerateBattle(environment);
    EXPECT_EQ(s.battleSize, 2);
    EXPECT_EQ(s.battleType, kMeeting);
}

TEST_F(Generation, SameSeedSameFileAndAFailedWriteLeavesTheOldOne)
{
    std::string first, second;
    // Both passes write the same path, so the text is read back before the next pass replaces it.
    for (std::string* text : { &first, &second }) {
        BattleGeneratorSettings& s = Fresh(77);
        s.battleSize = 2;
        ASSERT_TRUE(GenerateBattle(environment));
        ASSERT_TRUE(testsupport::ReadFile(environment.scenarioPath, *text));
    }
    EXPECT_EQ(first, second);
    // The seed is written in hexadecimal: 77 is 4 * 16 + 13, hence 4D.
    EXPECT_NE(first.find("SEEDSAVE = 4D\n"), std::string::npos);

    // A path whose folders do not exist makes the write fail. The log entry ties the refusal to
    // the writing step, and the generator must not create the folders itself.
    environment.scenarioPath = scratch.File("no/such/folder/Random.scn");
    Fresh(77);
    platform::LogCapture log;
    EXPECT_FALSE(GenerateBattle(environment));
    EXPECT_TRUE(log.Contains("WriteRandomScenario"));
    EXPECT_FALSE(std::filesystem::exists(scratch.File("no")));
    std::string kept;
    ASSERT_TRUE(testsupport::ReadFile(scratch.File("Random.scn"), kept));
    EXPECT_EQ(kept, first);
}

TEST_F(Generation, OneNavyAgainstItselfNeverSharesAShipAndUnknownClassesNeverSail)
{
    // Every third USN ship loses its class: such a ship must never be drawn.
    std::set<std::string> unknown;
    MasterShipTable& usn = masterShipList[kUsn];
    for (int i = 0; i < usn.count; i += 3) {
        // Fresh resets only the status of a ship, so these changes last through all 40 seeds.
        usn.ships[i].classIndex = -1;
        usn.ships[i].type = 6;
        unknown.insert(usn.ships[i].name);
    }
    for (int seed = 1; seed <= 40; ++seed) {
        BattleGeneratorSettings& s = Fresh(seed);
        s.blueNavy = s.redNavy = kUsn;
        // With the default opponents red follows blue, as the first test shows; 1 lets USN face
        // USN.
        s.opponents = 1;
        s.battleSize = 2;
        // Some draws find no fleets; such a seed has no sides to check.
        if (!GenerateBattle(environment))
            continue;
        // One set covers both sides, since both index the same USN table. A ship drawn twice, by
        // either side, makes the insert report false.
        std::set<int> seen;
        for (const GeneratedSide& side : LastGeneration().sides)
            for (int d = 0; d < side.divisionCount; ++d)
                for (int i = 0; i < side.divisions[d].shipCount; ++i) {
                    const int index = side.divisions[d].ships[i];
                    EXPECT_TRUE(seen.insert(index).second) << "seed " << seed << " ship " << usn.ships[index].name;
                    EXPECT_FALSE(unknown.count(usn.ships[index].name)) << usn.ships[index].name;
                }
    }
}

TEST_F(Generation, AllRandomSettingsFollowTheTables)
{
    // The seeds are fixed, so the outcome repeats. At 6000 draws a share near 50 percent has a
    // standard error of about 0.65 points, which makes the tolerance of 2.0 roughly three of them.
    const int n = 6000;
    int types[5] = {}, days = 0, seas[9] = {}, seaSamples = 0;
    double expectedDay = 0;
    for (int seed = 1; seed <= n; ++seed) {
        BattleGeneratorSettings& s = Fresh(seed);
        GeneratorResult r;
        ResolveGeneratorSettings(s, r);
        types[s.battleType] += 1;
        days += s.timeOfDay == 0;
        // Percent chance of daylight for each battle type. Summing it over the types really drawn
        // keeps an uneven type split from adding to the error; with the expected split the share
        // would be about 36.4 percent.
        static const int daytime[5] = { 50, 10, 50, 50, 5 };
        expectedDay += daytime[s.battleType] / 100.0;
    }
    // Historical opponents: blue draws each navy alike, so each ocean half the time.
    const double expected[5] = { 22.5, 20.0, 25.0, 20.0, 12.5 };
    for (int t = 0; t < 5; ++t)
        EXPECT_NEAR(100.0 * types[t] / n, expected[t], 2.0) << "type " << t;
    EXPECT_NEAR(100.0 * days / n, 100.0 * expectedDay / n, 2.0);
    // A clear day raises no sea: the sea states are then the table's.
    for (int seed = 1; seed <= n; ++seed) {
        BattleGeneratorSettings& s = Fresh(seed);
        s.timeOfDay = 0;
        s.visibility = 100;
        s.location = 0;
        // Keeps the ocean at the 0 asked for, as historical opponents would let blue's navy decide
        // it.
        s.opponents = 1;
        GeneratorResult r;
        ResolveGeneratorSettings(s, r);
        seas[r.seaState] += 1;
        ++seaSamples;
    }
    // Percentages for sea states 0 to 8, adding up to 100.
    const int atlantic[9] = { 5, 5, 15, 15, 15, 15, 10, 10, 10 };
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(100.0 * seas[k] / seaSamples, atlantic[k], 2.0) << "sea state " << k;
}

// A few battles byte for byte; rewritten with --update-golden when a rule changes on purpose.
TEST_F(Generation, GoldenScenarios)
{
    // The last case gives each choice the value just past its real ones, such as size 3 where
    // sizes run 0 to 2, and -1 for month and year, which leaves them to the generator.
    const struct {
        const char* name;
        int seed, blue, red, size, type, time, month, year;
        uint8_t cohesive;
    } cases[] = {
        { "usn_ijn_large_meeting_night", 1, kUsn, kIjn, 2, kMeeting, 1, 10, 1942, 0 },
        { "rn_km_medium_convoy_day", 2, kRn, kKm, 1, kConvoy, 0, 5, 1941, 1 },
        { "random_everything", 3, 4, 4, 3, 5, 2, -1, -1, 0 },
    };
    for (const auto& k : cases) {
        BattleGeneratorSettings& s = Fresh(k.seed);
        s.blueNavy = k.blue;
        s.redNavy = k.red;
        s.battleSize = k.size;
        s.battleType = k.type;
        s.timeOfDay = k.time;
        s.cohesive = k.cohesive;
        int month = k.month, year = k.year;
        // The clamp receives the settings and may change month and year, so it comes after the
        // other fields are set and before the date is stored.
        ClampGeneratorDate(s, month, year);
        StoreGeneratorDate(s, month, year);
        ASSERT_TRUE(GenerateBattle(environment)) << k.name;
        std::string text;
        ASSERT_TRUE(testsupport::ReadFile(environment.scenarioPath, text));
        const std::string golden = testsupport::GoldenPath(std::string("generator/") + k.name + ".scn");
        // In update mode the new text becomes the golden file and nothing is compared.
        if (testsupport::UpdateGolden()) {
            std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
            ASSERT_TRUE(testsupport::WriteFile(golden, text));
            continue;
        }
        std::string expected;
        ASSERT_TRUE(testsupport::ReadFile(golden, expected)) << golden;
        // Comparing inside EXPECT_TRUE keeps two whole scenario texts out of the failure message.
        EXPECT_TRUE(text == expected) << k.name << ": run with --update-golden and compare";
    }
}

// Every value of every field across seeds: each generation ends, repeats
// itself, and writes a battle the loader takes with no alert.
TEST_F(Generation, SweepOfEverySetting)
{
    // A pointer to member lets one loop set any of the int32_t settings.
    struct FieldValues {
        int32_t BattleGeneratorSettings::*field;
        std::vector<int> values;
    };
    const std::vector<FieldValues> fields = {
        { &BattleGeneratorSettings::blueNavy, { 0, 1, 2, 3, 4 } },
        { &BattleGeneratorSettings::redNavy, { 0, 1, 2, 3, 4 } },
        { &BattleGeneratorSettings::timeOfDay, { 0, 1, 2 } },
        { &BattleGeneratorSettings::opponents, { 0, 1 } },
        { &BattleGeneratorSettings::battleSize, { 0, 1, 2, 3 } },
        { &BattleGeneratorSettings::battleType, { 0, 1, 2, 3, 4, 5 } },
        { &BattleGeneratorSettings::airSuperiority, { 0, 1, 2, 3, 4, 5 } },
        { &BattleGeneratorSettings::visibility, { -1, 11, 100 } },
        { &BattleGeneratorSettings::location, { 0, 1, 2 } },
        { &BattleGeneratorSettings::blueForce, { 0, 1, 2 } },
        { &BattleGeneratorSettings::blueCrewQuality, { 0, 1, 2, 3, 4, 5 } },
        { &BattleGeneratorSettings::redCrewFatigue, { 0, 1, 2, 3, 4, 5 } },
        { &BattleGeneratorSettings::redNightTraining, { 0, 1, 2, 3, 4, 5 } },
    };
    const int generations = 10000;
    std::map<std::string, int> noFleets;
    int generated = 0, loaded = 0;
    const std::string battles = scratch.File("battles");
    std::filesystem::create_directory(battles);
    for (int g = 0; g < generations; ++g) {
        const int seed = 1000 + g;
        BattleGeneratorSettings& s = Fresh(seed);
        // Each field cycles through its values at its own pace; a few settings stay random.
        for (size_t f = 0; f < fields.size(); ++f) {
            const std::vector<int>& values = fields[f].values;
            // Dividing by f + 1 keeps fields with equally long lists out of step. For g = 7,
            // blueNavy gets index (7 + 7) % 5 = 4 and redNavy (3 + 7) % 5 = 0.
            s.*fields[f].field = values[static_cast<size_t>((g / (f + 1) + g) % static_cast<int>(values.size()))];
        }
        s.cohesive = static_cast<uint8_t>(g % 2);
        // Four turns in five name a year from 1939 to 1942 and the fifth passes -1. The month runs
        // from -1 to 11 on a cycle of 13, so years and months pair up differently over time.
        int y = g % 5 == 4 ? -1 : 1939 + g % 5;
        int month = g % 13 - 1;
        ClampGeneratorDate(s, month, y);
        StoreGeneratorDate(s, month, y);
        environment.multiplayer = g % 7 == 0;
        environment.forcePlayers[0] = g % 5;
        environment.forcePlayers[1] = (g / 5) % 5;
        // Generation overwrites the settings with resolved values, so the request and the random
        // state are saved here for the repeat run below.
        const BattleGeneratorSettings asked = s;
        const int32_t stateBefore = randomSeed;
        environment.scenarioPath = battles + "/" + std::to_string(seed) + ".scn";
        if (!GenerateBattle(environment)) {
            static const char* const sizes[3] = { "small", "medium", "large" };
            static const char* const types[5] = { "meeting", "bombardment", "convoy", "intercept", "transport" };
            // These are resolved values even after a refusal, so the random choices 3 and 5 do not
            // reach the arrays as indexes.
            noFleets[std::string(sizes[s.battleSize]) + " " + types[s.battleType]] += 1;
            continue;
        }
        ++generated;
        const GeneratorResult& r = LastGeneration();
        // The result's own checks.
        std::set<std::string> names[2];
        for (int side = 0; side < 2; ++side) {
            const GeneratedSide& forces = r.sides[side];
            ASSERT_GE(forces.divisionCount, 1) << seed;
            ASSERT_LE(forces.divisionCount, 4) << seed;
            int ships = 0;
            for (int d = 0; d < forces.divisionCount; ++d) {
                const GeneratedDivision& division = forces.divisions[d];
                ASSERT_GE(division.shipCount, 1) << seed;
                ASSERT_LE(division.shipCount, 10) << seed;
                for (int i = 0; i < division.shipCount; ++i) {
                    const MasterShip& ship = masterShipList[r.navies[side]].ships[division.ships[i]];
                    ASSERT_GE(ship.classIndex, 0) << seed;
                    EXPECT_TRUE(names[side].insert(ship.name).second) << seed << " " << ship.name;
                    EXPECT_GE(r.battleDate.GetDayNumber(), ship.inServiceFrom.dayNumber) << seed << " " << ship.name;
                    EXPECT_LE(r.battleDate.GetDayNumber(), ship.inServiceUntil.dayNumber) << seed << " " << ship.name;
                    ++ships;
                }
            }
            EXPECT_LE(ships, 14) << seed;
        }
        // Names are compared across sides only within one navy; in different navies an equal name
        // means two different ships.
        if (r.navies[0] == r.navies[1]) {
            for (const std::string& name : names[0])
                EXPECT_FALSE(names[1].count(name)) << seed << " " << name << " on both sides";
        }
        double closest = 1e30;
        // Finds the nearest pair of enemies in the x-z plane. It walks each division slot, so a
        // slot past divisionCount matters only if its shipCount is above zero.
        for (const GeneratedDivision& a : r.sides[0].divisions)
            for (int i = 0; i < a.shipCount; ++i)
                for (const GeneratedDivision& b : r.sides[1].divisions)
                    for (int j = 0; j < b.shipCount; ++j)
                        closest = std::min(
                            closest, static_cast<double>(std::hypot(a.shipX[i] - b.shipX[j], a.shipZ[i] - b.shipZ[j])));
        EXPECT_GE(closest, 1000.0) << seed;
        EXPECT_GE(s.visibility, 1);
        EXPECT_LE(s.visibility, 100);
        EXPECT_GE(s.startHour, 0);
        EXPECT_LE(s.startHour, 23);

        // Every twentieth: the same seed again gives the same bytes, and the loader takes it quietly.
        if (g % 20 == 0) {
            std::string text, again;
            ASSERT_TRUE(testsupport::ReadFile(environment.scenarioPath, text));
            // The repeat needs the same starting point: the settings as asked, all ships
            // available, a reloaded list and the saved random state. The player counts in the
            // environment are still those of this turn.
            GeneratorSettings() = asked;
            ResetShips();
            ASSERT_TRUE(LoadScenarioGeneratorMasterShipList(World().shipClasses, World().shipClassCount));
            randomSeed = stateBefore;
            // Written outside the battles folder, so that the repeat is not picked up as one of
            // the battles to fight.
            environment.scenarioPath = scratch.File("again.scn");
            ASSERT_TRUE(GenerateBattle(environment)) << seed;
            ASSERT_TRUE(testsupport::ReadFile(environment.scenarioPath, again));
            EXPECT_TRUE(text == again) << seed;

            CountingHost host;
            SetBattleHost(&host);
            const bool ok = World().LoadScenario(environment.scenarioPath.c_str());
            // The host is a local, so it is detached before the assertion that may leave the
            // function.
            SetBattleHost(nullptr);
            ASSERT_TRUE(ok) << seed;
            EXPECT_TRUE(host.alerts.empty()) << seed << ": " << (host.alerts.empty() ? "" : host.alerts[0]);
            for (int side = 0; side < 2; ++side) {
                int ships = 0;
                for (const GeneratedSide& forces : { LastGeneration().sides[side] })
                    for (int d = 0; d < forces.divisionCount; ++d)
                        ships += forces.divisions[d].shipCount;
                // The loader must place as many ships as the generator drew, with none dropped.
                EXPECT_EQ(World().shipCount[side], ships) << seed;
                for (int i = 0; i < World().shipCount[side]; ++i)
                    for (int j = i + 1; j < World().shipCount[side]; ++j) {
                        const Vec3 a = World().ships[side][i]->GetPosition(), b = World().ships[side][j]->GetPosition();
                        EXPECT_GE(std::hypot(a.x - b.x, a.z - b.z), 200.0) << seed;
                    }
            }
            ++loaded;
        }
    }
    // Three hundred of them fought to an end, as ACCELERATE END does.
    const std::string list = scratch.File("fight.txt");
    std::string names;
    int listed = 0;
    // Directory order is unspecified, so which 300 battles are fought may differ between runs.
    for (const auto& entry : std::filesystem::directory_iterator(battles)) {
        if (listed++ == 300)
            break;
        names += entry.path().string() + "\n";
    }
    ASSERT_TRUE(testsupport::WriteFile(list, names));
    int status = 0;
    // xargs starts one shell per listed path, up to eight at a time. In each, grep prints the
    // number of result lines, and as the pipeline's last command it sets the status: a battle with
    // no such line fails, which makes the xargs status nonzero.
    const std::string output = testsupport::RunCommand("xargs -P 8 -I{} sh -c '\"" + testsupport::BinPath("battlesim")
            + "\" --data . --scenario {} --seed 3 --all-ai --until-end --accelerate | grep -c \"^result: "
              "\\(side\\|time\\)\"' < "
            + list,
        &status);
    EXPECT_EQ(status, 0);
    int ended = 0;
    // A battle that ends with a single result line prints "1", so counting these lines counts
    // finished battles.
    for (size_t at = 0; (at = output.find("1\n", at)) != std::string::npos; at += 2)
        ++ended;
    EXPECT_EQ(ended, 300) << output;

    std::string summary;
    for (const auto& [kind, count] : noFleets)
        summary += "  " + kind + ": " + std::to_string(count) + "\n";
    std::printf("generated %d of %d, %d loaded; no fleets:\n%s", generated, generations, loaded, summary.c_str());
    // Refusals are allowed, but more than 8000 of the 10000 requests must give a battle.
    EXPECT_GT(generated, generations * 8 / 10);
}

} // namespace
