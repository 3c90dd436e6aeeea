// The camera over a 28-ship night battle in mid action: one camera step with the culling
// (in the behind view, which builds its target list and frames two models), and one tag frame
// in which all 28 tags are recomposed (tag mode "all"). The battle runs on between frames,
// outside the timing. Goal: each under 1 ms.

#include "BattleHarness.h"
#include "BenchScenario.h"
#include "battle/BattleRunner.h"
#include "battle/GameWorld.h"
#include "battleview/Camera.h"
#include "battleview/Tags.h"
#include "divisions/Division.h"
#include "engine/BitMapFont.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

const char* const kShipSource = "Scenarios/Guadalcanal I.sch";

bool StartNightBattle()
{
    if (chdir(TM_GAMEDATA_DIR) != 0 || !LoadHarnessData())
        return false;
    LoadFirstFont();
    LoadOtherFonts();
    const std::string path = std::string(TM_BENCH_SCENARIO_DIR) + "/camera-28-night.scn";
    const std::string text = MakeBenchScenario(kShipSource, 28, true);
    std::ofstream out(path);
    if (text.empty() || !(out << text))
        return false;
    out.close();
    if (!StartHarnessBattle(path.c_str(), 7))
        return false;
    SetAllDivisionsAIControlled(true);
    for (int i = 0; i < 600 * 20 && !World().battleOver; ++i)
        StepBattleFrame(0.05f);
    return true;
}

void BM_CameraStepAndCulling(benchmark::State& state)
{
    auto camera = std::make_unique<CAMERA>();
    if (!StartNightBattle()) {
        state.SkipWithError("the generated data set is not built");
        return;
    }
    camera->SetMode(CAM_SHIPVIEW, SHIPVIEW_BEHIND);
    for (auto _ : state) {
        state.PauseTiming();
        StepBattleFrame(0.05f);
        state.ResumeTiming();
        camera->Update(0.05f);
        camera->CullShipVisuals();
        benchmark::ClobberMemory();
    }
    state.counters["targets"] = camera->targetCount;
    EndBattle();
}
BENCHMARK(BM_CameraStepAndCulling)->Unit(benchmark::kMicrosecond)->Iterations(400);

void BM_TagFrameRecomposingAll(benchmark::State& state)
{
    auto camera = std::make_unique<CAMERA>();
    if (!StartNightBattle()) {
        state.SkipWithError("the generated data set is not built");
        return;
    }
    GameWorld& w = World();
    w.dataTagMode = 1;
    w.mapShown = 0;
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < w.shipCount[side]; ++i)
            w.visibleToPlayer[side][i] = 3;
    platform::Surface screen(640, 480);
    DrawShipTags(screen, 0.05f, 320, 160);
    int shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        StepBattleFrame(0.05f);
        state.ResumeTiming();
        // A frame time past a second: every tag is composed again this frame.
        DrawShipTags(screen, 1.5f, 320, 160);
        shown = TagCellCount();
        benchmark::ClobberMemory();
    }
    state.counters["tags"] = shown;
    ReleaseTags();
    EndBattle();
}
BENCHMARK(BM_TagFrameRecomposingAll)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

BENCHMARK_MAIN();
