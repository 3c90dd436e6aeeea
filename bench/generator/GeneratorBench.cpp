// One generation per iteration, each from a fresh seed, for every battle size
// and type; the counter "slowest_ms" is the longest single generation seen.

#include "base/MasterShipList.h"
#include "base/Utilities.h"
#include "battle/GameWorld.h"
#include "campaign/BattleGenerator.h"
#include "campaign/GeneratorSettings.h"
#include "platform/Time.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace {

// Only success is remembered; after a failure the next benchmark tries again.
bool LoadData()
{
    static bool loaded = false;
    if (loaded)
        return true;
    if (chdir(TM_GAMEDATA_DIR) != 0)
        return false;
    // Sleeps made through the platform layer return at once, so they add nothing to the measured
    // times.
    platform::SetSleepFunction([](uint32_t) {});
    loaded = StartUpBattle() && LoadScenarioGeneratorMasterShipList(World().shipClasses, World().shipClassCount);
    return loaded;
}

void BM_Generate(benchmark::State& state)
{
    if (!LoadData()) {
        state.SkipWithError("no game data");
        return;
    }
    GeneratorEnvironment environment;
    environment.classes = World().shipClasses;
    environment.classCount = World().shipClassCount;
    environment.scenarioPath = "/tmp/bench_generator.scn";
    int seed = 1;
    double slowest = 0;
    int failed = 0;
    for (auto _ : state) {
        // Clears what an earlier generation may have left in the ships' status, so that each
        // iteration starts from the same list. This loop counts in the benchmark's own time but
        // not in slowest_ms.
        for (MasterShipTable& t : masterShipList)
            for (int i = 0; i < t.count; ++i)
                t.ships[i].status = 0;
        // The seeds restart at 1 for each size and type, so all of them are measured over the same
        // seeds, 1 to 200.
        SeedRandom(seed++);
        BattleGeneratorSettings& s = GeneratorSettings();
        ResetBattleGeneratorSettings(s);
        s.date.Set(1, 1, 35);
        s.battleSize = static_cast<int>(state.range(0));
        s.battleType = static_cast<int>(state.range(1));
        s.opponents = 1;
        const auto start = std::chrono::steady_clock::now();
        // A generation that fails is counted and still timed, so it can be the slowest one.
        failed += GenerateBattle(environment) ? 0 : 1;
        slowest = std::max(
            slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["slowest_ms"] = slowest;
    state.counters["no_fleets"] = failed;
    std::remove(environment.scenarioPath.c_str());
}

} // namespace

// Three sizes by five types make 15 runs. The fixed 200 iterations keep the seeds, and with them
// the failure count, comparable between runs.
BENCHMARK(BM_Generate)
    ->ArgsProduct({ { 0, 1, 2 }, { 0, 1, 2, 3, 4 } })
    ->ArgNames({ "size", "type" })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

BENCHMARK_MAIN();
