// The battle step: loading a scenario; stepping a shipped battle at the game's
// frame rate (0.05 s) and at the run to the end's 3 s; the step of battles of
// 8, 16 and 28 ships by day and by night, also with the ring of 2000 shells in
// flight full; and whole battles run to their end as ACCELERATE END does.
// Counters beside the times: ships still fighting, shells in flight, torpedoes
// running, smoke puffs and the AI's look-aheads, averaged over the measured steps.

#include "BattleHarness.h"
#include "BenchScenario.h"
#include "base/Utilities.h"
#include "battle/BattleRunner.h"
#include "battle/GameWorld.h"
#include "divisions/DivisionAI.h"
#include "engine/Engine3D.h"
#include "scene/OCEAN.h"
#include "ships/Shells.h"
#include "ships/Spread.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>

namespace {

const char* const kScenario = "Scenarios\\Guadalcanal I.sch";
// The ship records the generated battles are dealt from: a large night action of USN and IJN ships.
const char* const kShipSource = "Scenarios/Guadalcanal I.sch";
constexpr float kFrameStep = 0.05f;
// Game time run before measuring, so that the fleets have met, and measured on one loaded battle.
constexpr float kWarmUpSeconds = 600.0f;
constexpr float kWindowSeconds = 300.0f;
constexpr int kSampleEvery = 20;

bool Prepare()
{
    static bool ready = false;
    static bool tried = false;
    if (tried)
        return ready;
    tried = true;
    if (chdir(TM_GAMEDATA_DIR) != 0)
        return false;
    ready = LoadHarnessData();
    return ready;
}

// The generated scenario of that size, written afresh once per run beside the benchmark's build files.
std::string BenchScenario(int ships, bool night)
{
    static std::set<std::string> written;
    std::filesystem::path path = std::filesystem::path(TM_BENCH_SCENARIO_DIR)
        / ("bench-" + std::to_string(ships) + (night ? "-night" : "-day") + ".scn");
    if (!written.count(path.string())) {
        std::string text = MakeBenchScenario(kShipSource, ships, night);
        std::ofstream out(path);
        if (text.empty() || !(out << text))
            return "";
        written.insert(path.string());
    }
    return path.string();
}

int ShipsFighting()
{
    const GameWorld& w = World();
    int n = 0;
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side]; ++i) {
            const Ship* s = w.ships[side][i];
            n += s && s->inUse && s->state == SHIPSTATE_NORMAL ? 1 : 0;
        }
    }
    return n;
}

int TorpedoesRunning()
{
    int n = 0;
    for (const Spread* s = Spread::First(); s; s = s->next)
        n += s->fired && !s->discarded ? s->tubeCount : 0;
    return n;
}

// Every landed record of the ring flies again (1 to 30 s) at an enemy, with a small hit chance.
void FillShellRing()
{
    GameWorld& w = World();
    Ship* shooters[kShipsPerSide] = {};
    Ship* targets[kShipsPerSide] = {};
    int shooterCount = 0, targetCount = 0;
    for (int i = 0; i < w.shipCount[0]; ++i) {
        if (w.ships[0][i] && w.ships[0][i]->state == SHIPSTATE_NORMAL)
            shooters[shooterCount++] = w.ships[0][i];
    }
    for (int i = 0; i < w.shipCount[1]; ++i) {
        if (w.ships[1][i] && w.ships[1][i]->state == SHIPSTATE_NORMAL)
            targets[targetCount++] = w.ships[1][i];
    }
    if (shooterCount == 0 || targetCount == 0)
        return;
    for (int row = 0; row < kShellRecords; ++row) {
        ShellRecord& s = ShellTable::shells[row];
        if (s.flightTime > 0.0f)
            continue;
        Ship* shooter = shooters[row % shooterCount];
        s = {};
        s.flightTime = 1.0f + (row * 7919 % 2900) / 100.0f;
        s.rangePercent = 50.0f;
        s.hitChance = 0.2f;
        s.shooter = shooter;
        s.target = targets[row % targetCount];
        s.ammunition = 1;
        s.gun = static_cast<uint8_t>(shooter->mainGun);
    }
}

struct Averages {
    double ships = 0, shells = 0, torpedoes = 0, puffs = 0;
    long samples = 0;
    void Sample()
    {
        ships += ShipsFighting();
        shells += ShellTable::InFlight();
        torpedoes += TorpedoesRunning();
        puffs += static_cast<double>(SMOKESCREEN::Puffs().size());
        ++samples;
    }
    void Report(benchmark::State& state, uint64_t predictions, double gameSeconds) const
    {
        double n = samples > 0 ? static_cast<double>(samples) : 1.0;
        state.counters["ships"] = ships / n;
        state.counters["shells"] = shells / n;
        state.counters["torpedoes"] = torpedoes / n;
        state.counters["puffs"] = puffs / n;
        state.counters["predictions_per_game_min"] = gameSeconds > 0 ? predictions * 60.0 / gameSeconds : 0.0;
    }
};

// Every ship in the battle lays smoke, whatever its division's orders.
void MakeAllSmoke()
{
    GameWorld& w = World();
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side]; ++i) {
            Ship* s = w.ships[side][i];
            if (s && s->inUse && s->smokeGenerator && !s->makingSmoke) {
                s->makingSmoke = 1;
                s->smokeGenerator->Start();
            }
        }
    }
}

// Loads the battle, hands every division to the computer and runs it until the fleets have met.
bool StartBattle(const std::string& scenario, bool fullRing, bool allSmoke = false)
{
    if (!StartHarnessBattle(scenario.c_str(), 1))
        return false;
    SetAllDivisionsAIControlled(true);
    World().gameLength = 1e9f; // no end while measuring
    for (float t = 0.0f; t < kWarmUpSeconds; t += 0.1f) {
        if (allSmoke)
            MakeAllSmoke();
        StepBattleFrame(0.1f);
    }
    if (fullRing)
        FillShellRing();
    return true;
}

// One iteration is one step of 0.05 s; a fresh battle is loaded, outside the timing, every window.
void BM_BattleStepOfSize(benchmark::State& state)
{
    const int ships = static_cast<int>(state.range(0));
    const bool night = state.range(1) != 0;
    const bool fullRing = state.range(2) != 0;
    std::string scenario = Prepare() ? BenchScenario(ships, night) : "";
    if (scenario.empty() || !StartBattle(scenario, fullRing)) {
        state.SkipWithError("the generated data set is not built");
        return;
    }
    const int window = static_cast<int>(kWindowSeconds / kFrameStep);
    int inWindow = 0;
    Averages averages;
    uint64_t predictions = 0, before = PredictionCount();
    for (auto _ : state) {
        StepBattleFrame(kFrameStep);
        if (++inWindow % kSampleEvery != 0)
            continue;
        state.PauseTiming();
        averages.Sample();
        if (fullRing)
            FillShellRing();
        if (inWindow >= window) {
            predictions += PredictionCount() - before;
            EndBattle();
            StartBattle(scenario, fullRing);
            before = PredictionCount();
            inWindow = 0;
        }
        state.ResumeTiming();
    }
    predictions += PredictionCount() - before;
    averages.Report(state, predictions, static_cast<double>(state.iterations()) * kFrameStep);
    EndBattle();
}
// The 28-ship night step with the battle's 3D world in a scene on the null back end: sea, sky and
// moon, the swell grid, wakes rebuilt every step, searchlight beams, running lights and plot ribbons,
// and the effects with their decals. With the argument 1 every ship lays smoke all the time (the
// screens thicken for ten minutes before the measuring starts), so that the sight test walks
// every puff of the battle for each pair of ships.
void BM_BattleStepWithWorld(benchmark::State& state)
{
    const bool allSmoke = state.range(0) != 0;
    std::string scenario = Prepare() ? BenchScenario(28, true) : "";
    if (scenario.empty()) {
        state.SkipWithError("the generated data set is not built");
        return;
    }
    Engine3DSettings settings;
    settings.viewport = { 0, 0, 640, 320 };
    settings.viewDistance = 20000.0f;
    settings.backend = rm::BackendKind::Null;
    auto engine = std::make_unique<Engine3D>();
    if (!engine->Init(settings)) {
        state.SkipWithError("no null 3D device");
        return;
    }
    World().Release3DWorld();
    World().Create3DWorld();
    SetSeaSwells(true);
    if (!StartBattle(scenario, false, allSmoke)) {
        state.SkipWithError("the generated scenario was refused");
        return;
    }
    const int window = static_cast<int>(kWindowSeconds / kFrameStep);
    int inWindow = 0;
    Averages averages;
    uint64_t predictions = 0, before = PredictionCount();
    for (auto _ : state) {
        if (allSmoke)
            MakeAllSmoke();
        StepBattleFrame(kFrameStep);
        if (++inWindow % kSampleEvery != 0)
            continue;
        state.PauseTiming();
        averages.Sample();
        if (inWindow >= window) {
            predictions += PredictionCount() - before;
            EndBattle();
            StartBattle(scenario, false, allSmoke);
            before = PredictionCount();
            inWindow = 0;
        }
        state.ResumeTiming();
    }
    predictions += PredictionCount() - before;
    averages.Report(state, predictions, static_cast<double>(state.iterations()) * kFrameStep);
    EndBattle();
    // Back to the headless world the other benchmarks run on.
    World().Release3DWorld();
    engine.reset();
    World().Create3DWorld();
}
BENCHMARK(BM_BattleStepWithWorld)->ArgName("allSmoke")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_BattleStepOfSize)
    ->ArgNames({ "ships", "night", "ring" })
    ->Args({ 8, 0, 0 })
    ->Args({ 8, 1, 0 })
    ->Args({ 16, 0, 0 })
    ->Args({ 16, 1, 0 })
    ->Args({ 28, 0, 0 })
    ->Args({ 28, 1, 0 })
    ->Args({ 28, 0, 1 })
    ->Args({ 28, 1, 1 })
    ->Unit(benchmark::kMicrosecond);

// A whole battle from its first step to its end, run as ACCELERATE END runs it (3-s steps, nothing visual).
void RunToEnd(benchmark::State& state, const std::string& scenario)
{
    if (scenario.empty() || !Prepare()) {
        state.SkipWithError("the generated data set is not built");
        return;
    }
    Averages averages;
    uint64_t predictions = 0;
    double gameSeconds = 0.0, steps = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!StartHarnessBattle(scenario.c_str(), 1)) {
            state.SkipWithError("the scenario was refused");
            return;
        }
        SetAllDivisionsAIControlled(true);
        World().AccelerateEnd();
        uint64_t before = PredictionCount();
        state.ResumeTiming();
        for (long n = 1; !World().battleOver; ++n) {
            gameSeconds += StepBattleFrame(kFrameStep);
            steps += 1.0;
            if (n % kSampleEvery == 0) {
                state.PauseTiming();
                averages.Sample();
                state.ResumeTiming();
            }
        }
        state.PauseTiming();
        predictions += PredictionCount() - before;
        state.counters["game_minutes"] = World().elapsedMinutes;
        EndBattle();
        state.ResumeTiming();
    }
    averages.Report(state, predictions, gameSeconds);
    state.counters["steps"] = steps / static_cast<double>(state.iterations());
}

void BM_RunToEndOfSize(benchmark::State& state)
{
    const int ships = static_cast<int>(state.range(0));
    const bool night = state.range(1) != 0;
    RunToEnd(state, Prepare() ? BenchScenario(ships, night) : "");
}
BENCHMARK(BM_RunToEndOfSize)
    ->ArgNames({ "ships", "night" })
    ->Args({ 28, 0 })
    ->Args({ 28, 1 })
    ->Unit(benchmark::kMillisecond);

void BM_RunToEndShipped(benchmark::State& state)
{
    RunToEnd(state, kScenario);
}
BENCHMARK(BM_RunToEndShipped)->Unit(benchmark::kMillisecond);

void BM_LoadScenario(benchmark::State& state)
{
    if (!Prepare()) {
        state.SkipWithError("the generated data set is not built");
        return;
    }
    for (auto _ : state) {
        SeedRandom(1);
        benchmark::DoNotOptimize(World().LoadScenario(kScenario));
        EndBattle();
    }
}
BENCHMARK(BM_LoadScenario)->Unit(benchmark::kMillisecond);

void BM_BattleStep(benchmark::State& state)
{
    if (!Prepare() || !World().LoadScenario(kScenario)) {
        state.SkipWithError("the scenario cannot be loaded");
        return;
    }
    SetUpBattle();
    World().paused = 0;
    World().gameLength = 1e9f; // no end while measuring
    const float step = static_cast<float>(state.range(0)) / 1000.0f;
    for (auto _ : state)
        StepBattleFrame(step);
    state.counters["game_s_per_s"] = benchmark::Counter(step * state.iterations(), benchmark::Counter::kIsRate);
    EndBattle();
}
BENCHMARK(BM_BattleStep)->Arg(50)->Arg(3000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
