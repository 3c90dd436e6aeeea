// The battle screen's frame over a 28-ship day battle in mid action, in the program as it starts
// up (engine, camera, 3D world, fonts, panels), every division under the computer.
//   bench_frame     the whole battle frame (input, the step, the 3D view drawn on GL through SDL's
//                   offscreen driver and read back, tags, panel, map shown or hidden, the flip
//                   with its present). Goals: 8 ms wall, 16 ms CPU of all threads, 200 MB resident.
//   bench_frame_2d  the frame's drawing on the null video and 3D back ends: what remains is the 2D
//                   work (tags, camera panel, bottom panel redrawn or restored from its cache,
//                   messages, ticker, function bar, help) and the camera's step. Goal: under 1 ms.
// Counters: cpu_ms is the CPU time of all the process's threads per frame, rss_mb the resident
// memory at the end.
#include "BattleHarness.h"
#include "BenchScenario.h"
#include "base/Utilities.h"
#include "battle/BattleRunner.h"
#include "battle/GameWorld.h"
#include "battle/MapView.h"
#include "game/Game.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const char* const kShipSource = "Scenarios/Guadalcanal I.sch";
constexpr float kFrameTime = 0.05f;

double CpuMs()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

double ResidentMb()
{
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0.0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    std::fclose(f);
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The program started once (-1 not yet, 0 failed, 1 running); the battle loaded and run until the fleets are in action.
int started = -1;
bool StartBattle()
{
    if (started >= 0)
        return started == 1;
    started = 0;
#ifdef TM_FRAME_2D
    setenv("TM_VIDEO", "null", 1);
#else
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
#endif
    if (chdir(TM_GAMEDATA_DIR) != 0 || !game.StartUp())
        return false;
    game.showTitleSwitch = 0;
    if (!game.StartEngine())
        return false;
    game.InitInterface();
    const std::string path = std::string(TM_BENCH_SCENARIO_DIR) + "/frame-28-day.scn";
    const std::string text = MakeBenchScenario(kShipSource, 28, false);
    std::ofstream out(path);
    if (text.empty() || !(out << text))
        return false;
    out.close();
    SeedRandom(7);
    if (!World().LoadScenario(path.c_str()))
        return false;
    Panels().ResetForBattle();
    SetUpBattle();
    SetAllDivisionsAIControlled(true);
    GameWorld& w = World();
    w.autosaveInterval = 0;
    w.gameLength = 1e9f;
    for (int i = 0; i < 300 * 10; ++i)
        StepBattleFrame(0.1f);
    w.paused = 0;
    game.fixedFrameTime = kFrameTime;
    game.RestartFrameTimer();
    started = 1;
    return true;
}

void Report(benchmark::State& state, double cpuBefore)
{
    const double frames = static_cast<double>(state.iterations());
    if (frames > 0)
        state.counters["cpu_ms"] = (CpuMs() - cpuBefore) / frames;
    state.counters["rss_mb"] = ResidentMb();
}

#ifndef TM_FRAME_2D

// Arg: 0 the 3D view, 1 the tactical map.
void BM_WholeFrame(benchmark::State& state)
{
    if (!StartBattle()) {
        state.SkipWithError("the generated data set is not built");
        return;
    }
    const bool map = state.range(0) != 0;
    if ((World().mapShown != 0) != map)
        game.DoCommand(CMD_TOGGLE_MAP, 0);
    game.BattleFrame();
    const double before = CpuMs();
    for (auto _ : state)
        game.BattleFrame();
    Report(state, before);
}
BENCHMARK(BM_WholeFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

#else

// Arg: 1 the bottom panel redrawn, 0 restored from its cache. The battle stands still.
void BM_Frame2D(benchmark::State& state)
{
    if (!StartBattle()) {
        state.SkipWithError("the generated data set is not built");
        return;
    }
    if (World().mapShown)
        game.DoCommand(CMD_TOGGLE_MAP, 0);
    const bool redrawn = state.range(0) != 0;
    game.panelRedrawPeriod = redrawn ? 1 : 1 << 30;
    game.UpdateFrame(kFrameTime, 300, 200);
    const double before = CpuMs();
    for (auto _ : state)
        game.UpdateFrame(kFrameTime, 300, 200);
    Report(state, before);
}
BENCHMARK(BM_Frame2D)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

#endif

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // As the program does: the 3D device goes before the statics it frees into.
    if (started == 1)
        game.ShutDown();
    return 0;
}
