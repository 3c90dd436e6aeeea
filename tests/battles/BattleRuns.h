#pragma once
// Whole-battle runs for the tests: the harness program in a process of its
// own, or the same run inside this process.

#include <string>

namespace battleruns {

// One stored run: a shipped scenario with a seed, every division under the computer, run to its end.
struct GoldenBattle {
    const char* name; // golden file tests/golden/battles/<name>.txt
    const char* scenario; // under the data folder's Scenarios
    long seed;
    bool accelerate; // the game's run to the end (3-s steps) from the first step
};

extern const GoldenBattle kGoldenBattles[];
extern const int kGoldenBattleCount;

// False (with the test skipped by the caller) when the generated data set is missing.
bool GamedataBuilt();

std::string ScenarioPath(const GoldenBattle& battle);

// battlesim's command-line arguments for a golden run, with the given step.
std::string HarnessArguments(const GoldenBattle& battle, double step);

// Runs battlesim; its standard output, and its exit status through `status`.
std::string RunHarness(const std::string& arguments, int* status = nullptr);

// The same run as the harness's, inside this process: what battlesim prints.
std::string RunInProcess(const GoldenBattle& battle, double step);

// Runs in the generated data folder, as the game and the harness do, while it lives.
class InGamedata {
public:
    InGamedata();
    ~InGamedata();
    InGamedata(const InGamedata&) = delete;
    InGamedata& operator=(const InGamedata&) = delete;
    bool ok = false;

private:
    char previous[4096];
};

// Loads the data set once per process (inside an InGamedata) and starts the scenario, unpaused.
bool StartInProcess(const char* scenario, long seed);

// The first line where two outputs part, for failure messages.
std::string FirstDifference(const std::string& expected, const std::string& actual);

} // namespace battleruns
