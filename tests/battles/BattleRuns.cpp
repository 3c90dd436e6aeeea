/*
 * Plays a stored battle to its end either through the battlesim program or inside this process,
 * and returns the printed text so that callers can compare the two. Both ways take the scenario,
 * seed, step and acceleration from the same GoldenBattle. The run in this process needs the data
 * folder as working directory, then loads the data, starts the battle, steps it, reads its result
 * and ends it, in that order.
 */
#include "BattleRuns.h"

#include "BattleHarness.h"
#include "battle/BattleRunner.h"
#include "game/Game.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <sstream>
#include <unistd.h>

namespace battleruns {

// Each encounter test scenario, and historical battles by day and by night.
const GoldenBattle kGoldenBattles[] = {
    { "collision-course", "Tests/Collision Course.scn", 1, false },
    { "column-turn", "Tests/Column Turn.scn", 2, false },
    { "gunnery-duel", "Tests/Gunnery Duel.scn", 3, false },
    { "night-torpedo-attack", "Tests/Night Torpedo Attack.scn", 4, false },
    { "savo-island", "Savo Island.sch", 5, false },
    { "denmark-strait", "Denmark Strait.sch", 6, false },
    { "guadalcanal-i", "Guadalcanal I.sch", 7, false },
    { "river-plate", "River Plate.sch", 8, false },
    { "guadalcanal-i-run-to-end", "Guadalcanal I.sch", 9, true },
    { "java-sea-run-to-end", "Java Sea.sch", 10, true },
};
const int kGoldenBattleCount = sizeof kGoldenBattles / sizeof kGoldenBattles[0];

// One readable data file stands for the whole generated set.
bool GamedataBuilt()
{
    std::string bytes;
    return testsupport::ReadFile(testsupport::GamedataPath("Data/DataTable.txt"), bytes);
}

std::string ScenarioPath(const GoldenBattle& battle)
{
    return testsupport::GamedataPath(std::string("Scenarios/") + battle.scenario);
}

std::string HarnessArguments(const GoldenBattle& battle, double step)
{
    std::ostringstream text;
    // The paths are quoted because scenario names contain blanks, which the shell would split.
    text << "--data \"" << testsupport::GamedataPath("") << "\" --scenario \"" << ScenarioPath(battle) << "\" --seed "
         << battle.seed << " --step " << step << " --all-ai --until-end" << (battle.accelerate ? " --accelerate" : "");
    return text.str();
}

std::string RunHarness(const std::string& arguments, int* status)
{
    // Diagnostics are dropped, so only standard output is compared.
    std::string command = testsupport::BinPath("battlesim") + " " + arguments + " 2>/dev/null";
    return testsupport::RunCommand(command, status);
}

InGamedata::InGamedata()
{
    // An empty path marks an unknown starting folder, and the destructor then stays where it is.
    if (!getcwd(previous, sizeof previous))
        previous[0] = '\0';
    ok = chdir(testsupport::GamedataPath("").c_str()) == 0;
}

InGamedata::~InGamedata()
{
    if (previous[0] && chdir(previous) != 0)
        previous[0] = '\0';
}

bool StartInProcess(const char* scenario, long seed)
{
    // Set only after a successful load, so a failed load is tried again on the next call.
    static bool loaded = false;
    if (!loaded && !LoadHarnessData())
        return false;
    loaded = true;
    // "Tests/Column Turn.scn" becomes "Scenarios\Tests\Column Turn.scn".
    std::string path = std::string("Scenarios\\") + scenario;
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    return StartHarnessBattle(path.c_str(), seed);
}

std::string RunInProcess(const GoldenBattle& battle, double step)
{
    // Must outlive the whole battle, since the working directory goes back when it is destroyed.
    InGamedata in;
    // The text returned here has no checksum line, which is what callers look for to detect a
    // failed start.
    if (!in.ok || !StartInProcess(battle.scenario, battle.seed))
        return "scenario refused\n";
    SetAllDivisionsAIControlled(true);
    if (battle.accelerate)
        game.world.AccelerateEnd();
    // No step limit applies: only the battle's end or a quit request stops the loop.
    while (!game.world.battleOver && !game.quitRequested)
        StepBattleFrame(static_cast<float>(step));
    std::string text = SettleBattle();
    char line[32];
    // Taken after settling and before EndBattle, while the battle still stands.
    snprintf(line, sizeof line, "checksum: %08x\n", BattleChecksum());
    text += line;
    EndBattle();
    return text;
}

std::string FirstDifference(const std::string& expected, const std::string& actual)
{
    std::istringstream a(expected), b(actual);
    std::string x, y;
    for (int line = 1;; ++line) {
        bool moreA = static_cast<bool>(std::getline(a, x));
        bool moreB = static_cast<bool>(std::getline(b, y));
        if (!moreA && !moreB)
            return "no difference";
        if (!moreA || !moreB || x != y) {
            return "line " + std::to_string(line) + ":\n  expected: " + (moreA ? x : "(end)")
                + "\n  actual:   " + (moreB ? y : "(end)");
        }
    }
}

} // namespace battleruns
