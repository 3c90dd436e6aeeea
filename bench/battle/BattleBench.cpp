// The battle step on a shipped scenario: loading it, and stepping it at the
// frame rate of the game (0.05 s) and run to its end (3 s).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>

#include "campaign/MasterShipList.h"
#include "core/BattleRunner.h"
#include "core/Game.h"
#include "core/Utilities.h"
#include "platform/Time.h"

namespace {

const char* const kScenario = "Scenarios\\Guadalcanal I.sch";

bool Prepare()
{
    static bool ready = false;
    static bool tried = false;
    if (tried)
        return ready;
    tried = true;
    platform::SetSleepFunction([](uint32_t) {});
    if (chdir(TM_GAMEDATA_DIR) != 0)
        return false;
    InitCrcTable();
    ready = game.world.LoadDataTables() && LoadScenarioGeneratorMasterShipList() && game.world.Create3DWorld();
    return ready;
}

void BM_LoadScenario(benchmark::State& state)
{
    if (!Prepare()) {
        state.SkipWithError("the generated data set is not built");
        return;
    }
    for (auto _ : state) {
        SeedRandom(1);
        benchmark::DoNotOptimize(game.LoadScenario(kScenario));
        EndBattle();
    }
}
BENCHMARK(BM_LoadScenario)->Unit(benchmark::kMillisecond);

void BM_BattleStep(benchmark::State& state)
{
    if (!Prepare() || !game.LoadScenario(kScenario)) {
        state.SkipWithError("the scenario cannot be loaded");
        return;
    }
    SetUpBattle();
    game.world.paused = 0;
    game.world.gameLength = 1e9f; // no end while measuring
    const float step = static_cast<float>(state.range(0)) / 1000.0f;
    for (auto _ : state)
        StepBattleFrame(step);
    state.counters["game_s_per_s"] = benchmark::Counter(step * state.iterations(), benchmark::Counter::kIsRate);
    EndBattle();
}
BENCHMARK(BM_BattleStep)->Arg(50)->Arg(3000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
