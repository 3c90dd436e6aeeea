// scengen --data DIR [--seed N] [--count N] [--out PATH] [--players-a N --players-b N] [field value]...
// Generates battles as the settings screen's Generate action does and writes
// each as a scenario; prints the resolved settings and the fleets.
// Exit 0 when every battle was generated, 1 when one had no fleets or could
// not be written, 2 on bad arguments or missing data.

#include "base/DataTables.h"
#include "base/MasterShipList.h"
#include "base/Utilities.h"
#include "battle/GameWorld.h"
#include "campaign/BattleGenerator.h"
#include "campaign/GeneratorSettings.h"
#include "platform/Time.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One option that takes a word from a fixed list. The name is stored without its leading dashes
// and is the key by which main looks up the choice.
struct Field {
    const char* name;
    std::vector<std::pair<const char*, int>> values; // the word "random" is listed where allowed
    int fallback; // when not given
};

// The screen's option groups by name; `month` and `year` are the screen's selections.
const std::vector<Field>& Fields()
{
    // Built on the first call and shared afterwards by the usage text, the argument check and the
    // lookup in main, so a word added here is accepted and listed at once. Words are compared
    // exactly, including case.
    static const std::vector<Field> fields = {
        { "force-a", { { "USN", 0 }, { "RN", 1 }, { "KM", 2 }, { "IJN", 3 }, { "random", 4 } }, 4 },
        { "force-b", { { "USN", 0 }, { "RN", 1 }, { "KM", 2 }, { "IJN", 3 }, { "random", 4 } }, 4 },
        { "time", { { "day", 0 }, { "night", 1 }, { "random", 2 } }, 2 },
        { "game-type", { { "historical", 0 }, { "fantasy", 1 } }, 0 },
        { "size", { { "small", 0 }, { "medium", 1 }, { "large", 2 }, { "random", 3 } }, 3 },
        { "type",
            { { "meeting", 0 }, { "bombardment", 1 }, { "convoy", 2 }, { "intercept", 3 }, { "transport", 4 },
                { "random", 5 } },
            5 },
        { "formation", { { "cohesive", 1 }, { "random", 0 } }, 0 },
        { "air",
            { { "random", 0 }, { "historical", 1 }, { "none", 2 }, { "force-a", 3 }, { "contested", 4 },
                { "force-b", 5 } },
            0 },
        { "location", { { "atlantic", 0 }, { "pacific", 1 }, { "random", 2 } }, 2 },
        { "blue-force", { { "A", 0 }, { "B", 1 }, { "random", 2 } }, 2 },
        { "month",
            { { "January", 0 }, { "February", 1 }, { "March", 2 }, { "April", 3 }, { "May", 4 }, { "June", 5 },
                { "July", 6 }, { "August", 7 }, { "September", 8 }, { "October", 9 }, { "November", 10 },
                { "December", 11 }, { "random", -1 } },
            -1 },
        { "year", { { "1939", 1939 }, { "1940", 1940 }, { "1941", 1941 }, { "1942", 1942 }, { "random", -1 } }, -1 },
        { "quality-a",
            { { "historical", 0 }, { "random", 1 }, { "green", 2 }, { "average", 3 }, { "veteran", 4 },
                { "elite", 5 } },
            1 },
        { "quality-b",
            { { "historical", 0 }, { "random", 1 }, { "green", 2 }, { "average", 3 }, { "veteran", 4 },
                { "elite", 5 } },
            1 },
        { "fatigue-a",
            { { "historical", 0 }, { "random", 1 }, { "fresh", 2 }, { "normal", 3 }, { "tired", 4 },
                { "fatigued", 5 } },
            1 },
        { "fatigue-b",
            { { "historical", 0 }, { "random", 1 }, { "fresh", 2 }, { "normal", 3 }, { "tired", 4 },
                { "fatigued", 5 } },
            1 },
        { "night-a",
            { { "historical", 0 }, { "random", 1 }, { "poor", 2 }, { "average", 3 }, { "good", 4 }, { "expert", 5 } },
            1 },
        { "night-b",
            { { "historical", 0 }, { "random", 1 }, { "poor", 2 }, { "average", 3 }, { "good", 4 }, { "expert", 5 } },
            1 },
    };
    return fields;
}

// Returns the exit code for bad arguments, so callers can write return Usage(...).
int Usage(const char* why)
{
    std::fprintf(stderr, "scengen: %s\n", why);
    std::fprintf(stderr,
        "usage: scengen --data DIR [--seed N] [--count N] [--out PATH] [--players-a N] [--players-b N]\n"
        "               [--visibility 11..100|random] [--FIELD VALUE]...\n"
        "fields:");
    // The word lists come from the table; visibility is spelled out above because it takes a range
    // and has no entry there.
    for (const Field& f : Fields()) {
        std::fprintf(stderr, "\n  --%s", f.name);
        for (const auto& [word, value] : f.values)
            std::fprintf(stderr, " %s", word);
    }
    std::fprintf(stderr, "\n");
    return 2;
}

// Accepts text only if the number uses all of it: "12" passes, "12x" stops at the x and fails.
// Empty text needs its own test, since its end is also the terminator. out is written even on
// failure, so a caller must not go on with it after false.
bool ParseWhole(const std::string& text, long low, long high, long& out)
{
    char* end = nullptr;
    out = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && out >= low && out <= high;
}

// In the order of the numbers 0 to 3 that force-a and force-b use.
const char* const kNavies[4] = { "USN", "RN", "KM", "IJN" };

// The settings must hold concrete choices by now: the name lists have no entry for the random
// codes, 3 for size and 5 for type. Ship names are read from the global master list, so this must
// run before the next battle reloads it.
void PrintResult(const BattleGeneratorSettings& s, const GeneratorResult& r)
{
    static const char* const types[5] = { "meeting", "bombardment", "convoy", "intercept", "transport" };
    static const char* const sizes[3] = { "small", "medium", "large" };
    // The game length counts quarter hours, so a value of 8 prints as 120 minutes.
    std::printf("settings: %s vs %s, %s, %s %s, %02d %s %d %02d:00, %s, visibility %d, sea %d, wind %d kn from %d, "
                "rain %d, radar %d, air %d, length %d min, blue Force %c\n",
        kNavies[r.navies[0]], kNavies[r.navies[1]], s.opponents ? "fantasy" : "historical", sizes[s.battleSize],
        types[s.battleType], s.date.GetDay(), s.date.MonthAbbrev(), s.date.GetYear(), s.startHour,
        s.location ? "South Pacific" : "North Atlantic", s.visibility, r.seaState, r.windSpeed, r.windDirection, s.rain,
        r.radarConditions, s.airSuperiority, r.gameLength * 15, s.blueForce == 0 ? 'A' : 'B');
    for (int side = 0; side < 2; ++side) {
        const GeneratedSide& forces = r.sides[side];
        std::printf("%s: %d divisions, %.1f knots, heading %.0f\n", side == 0 ? "blue" : "red", forces.divisionCount,
            forces.speed, forces.heading);
        for (int d = 0; d < forces.divisionCount; ++d) {
            const GeneratedDivision& division = forces.divisions[d];
            std::printf("  %s:", division.name);
            for (int i = 0; i < division.shipCount; ++i) {
                // A division stores indexes into its own navy's table, so the navy of the same
                // side has to select the table.
                const MasterShip& ship = masterShipList[r.navies[side]].ships[division.ships[i]];
                std::printf(" %s %s%s", ship.typeText, ship.name, i + 1 < division.shipCount ? "," : "");
            }
            std::printf("\n");
        }
    }
}

} // namespace

// Reads all arguments before touching any data, then fixes the output path, enters the data
// folder, starts the game's tables and generates the battles one by one. That order matters,
// because the change of folder alters what relative paths mean.
int main(int argc, char** argv)
{
    std::string dataFolder, outPath;
    // For the players -1 means not given, which differs from 0. For visibility it stands for
    // random and is passed on as it is.
    long seed = 1, count = 1, playersA = -1, playersB = -1, visibility = -1;
    bool multiple = false;
    std::map<std::string, int> chosen;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Options come strictly in pairs, so a last option without a value is refused here and
        // argv[++i] below stays in range.
        if (arg.rfind("--", 0) != 0 || i + 1 >= argc)
            return Usage(("bad or incomplete argument " + arg).c_str());
        const std::string name = arg.substr(2), value = argv[++i];
        if (name == "data") {
            dataFolder = value;
        } else if (name == "out") {
            outPath = value;
        } else if (name == "seed") {
            if (!ParseWhole(value, 0, 0x7FFFFFFF, seed))
                return Usage("--seed takes 0 to 2147483647");
        } else if (name == "count") {
            if (!ParseWhole(value, 1, 1000000, count))
                return Usage("--count takes 1 to 1000000");
            // Giving --count is what switches to folder output, whatever its number: with --count
            // 1 the --out path is still a folder.
            multiple = true;
        } else if (name == "players-a" || name == "players-b") {
            long n = 0;
            if (!ParseWhole(value, 0, 4, n))
                return Usage("players take 0 to 4");
            (name == "players-a" ? playersA : playersB) = n;
        } else if (name == "visibility") {
            // The word random skips the parse, so visibility is not written.
            if (value != "random" && !ParseWhole(value, 11, 100, visibility))
                return Usage("--visibility takes 11 to 100 or random");
        } else {
            bool known = false;
            for (const Field& f : Fields()) {
                if (name != f.name)
                    continue;
                known = true;
                bool matched = false;
                for (const auto& [word, v] : f.values)
                    if (value == word) {
                        // A field given twice keeps its last value.
                        chosen[name] = v;
                        matched = true;
                    }
                if (!matched)
                    return Usage(("no value " + value + " for --" + name).c_str());
            }
            if (!known)
                return Usage(("unknown field --" + name).c_str());
        }
    }
    if (dataFolder.empty())
        return Usage("--data DIR is required");
    // Taken before chdir, so that a relative --out refers to the folder the tool was started in.
    // An absolute --out replaces this start when the two are joined.
    const std::filesystem::path start = std::filesystem::current_path();
    std::filesystem::path out = outPath.empty() ? std::filesystem::path() : start / outPath;
    // Several battles go to the starting folder by default, a single one to Random.scn in it.
    if (outPath.empty())
        out = start / (multiple ? "." : "Random.scn");
    if (multiple) {
        // The error code form does not throw, and a folder that already exists is no error.
        std::error_code ec;
        std::filesystem::create_directories(out, ec);
    }
    if (chdir(dataFolder.c_str()) != 0) {
        std::fprintf(stderr, "scengen: cannot enter data folder %s\n", dataFolder.c_str());
        return 2;
    }
    // Sleeping is replaced by a function that returns at once, and this is set before start-up so
    // that it already applies there.
    platform::SetSleepFunction([](uint32_t) {});
    if (!StartUpBattle()) {
        std::fprintf(stderr, "scengen: the data tables in %s are missing or broken\n", dataFolder.c_str());
        return 2;
    }
    // Gives the chosen value or the field's fallback. An unknown name yields 0, which is a real
    // choice for many fields (USN for force-a), so the names used below must match the table
    // exactly.
    auto pick = [&](const char* name) {
        for (const Field& f : Fields())
            if (std::string(name) == f.name)
                return chosen.count(name) ? chosen[name] : f.fallback;
        return 0;
    };
    // Once set to 1 it stays so, while the remaining battles are still tried.
    int status = 0;
    for (long n = 0; n < count; ++n) {
        // Seeds run upward from the first: --seed 5 --count 3 uses 5, 6 and 7, and each battle can
        // be asked for again by its own seed.
        const long thisSeed = seed + n;
        // A fresh roster each time: crews applied by one battle must not carry into the next.
        if (!LoadScenarioGeneratorMasterShipList(World().shipClasses, World().shipClassCount)) {
            std::fprintf(stderr, "scengen: the master ship list in %s is missing or broken\n", dataFolder.c_str());
            return 2;
        }
        // Clears the status of every listed ship in all navies, whatever the load put there.
        for (MasterShipTable& table : masterShipList)
            for (int i = 0; i < table.count; ++i)
                table.ships[i].status = 0;
        // Seeding follows the roster load, so random numbers drawn before this point do not shift
        // this battle's sequence.
        SeedRandom(static_cast<int>(thisSeed));
        // A reference to the shared settings, not a copy: GenerateBattle is not handed them as an
        // argument, and PrintResult reads the same object afterwards. The reset comes first so
        // that nothing from the previous battle remains.
        BattleGeneratorSettings& s = GeneratorSettings();
        ResetBattleGeneratorSettings(s);
        // Force A fills the blue fields and force B the red ones here; which force is blue is a
        // separate setting, blueForce.
        s.blueNavy = pick("force-a");
        s.redNavy = pick("force-b");
        s.timeOfDay = pick("time");
        s.opponents = pick("game-type");
        s.battleSize = pick("size");
        s.battleType = pick("type");
        s.cohesive = static_cast<uint8_t>(pick("formation"));
        s.airSuperiority = pick("air");
        s.location = pick("location");
        s.blueForce = pick("blue-force");
        s.visibility = static_cast<int>(visibility);
        s.blueCrewQuality = pick("quality-a");
        s.redCrewQuality = pick("quality-b");
        s.blueCrewFatigue = pick("fatigue-a");
        s.redCrewFatigue = pick("fatigue-b");
        s.blueNightTraining = pick("night-a");
        s.redNightTraining = pick("night-b");
        // Months count from 0, so March is 2, while the year is the plain number. Either may be -1
        // for random.
        int month = pick("month"), year = pick("year");
        ClampGeneratorDate(s, month, year);
        StoreGeneratorDate(s, month, year);

        GeneratorEnvironment environment;
        environment.classes = World().shipClasses;
        environment.classCount = World().shipClassCount;
        // Naming either player count turns multiplayer on, even with 0. The count not given
        // becomes 0, so --players-a 2 alone yields 2 and 0.
        environment.multiplayer = playersA >= 0 || playersB >= 0;
        environment.forcePlayers[0] = static_cast<int>(std::max(0L, playersA));
        environment.forcePlayers[1] = static_cast<int>(std::max(0L, playersB));
        // With --count each file is named after its seed, such as 5.scn and 6.scn, so the battles
        // of one run do not overwrite each other.
        environment.scenarioPath = multiple ? (out / (std::to_string(thisSeed) + ".scn")).string() : out.string();
        std::printf("seed %ld\n", thisSeed);
        // A failed battle still prints its settings and whatever fleets the last generation holds,
        // which shows what was asked for, and the loop moves on to the next seed.
        if (!GenerateBattle(environment)) {
            PrintResult(s, LastGeneration());
            std::printf("not generated: no fleets for these settings, or the file could not be written\n");
            status = 1;
            continue;
        }
        PrintResult(s, LastGeneration());
        std::printf("wrote %s\n", environment.scenarioPath.c_str());
    }
    return status;
}
