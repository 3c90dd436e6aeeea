// One frame of the tactical map (DrawMap onto the back buffer) over a 28-ship
// night battle in mid action, with every overlay, ring, label and filter on and
// the plots projected; the battle runs on between frames, outside the timing,
// so that symbols turn and the cache is renewed as in play. Goal: under 2 ms.

#include "BattleHarness.h"
#include "BenchScenario.h"
#include "battle/BattleRunner.h"
#include "battle/GameWorld.h"
#include "battle/MapView.h"
#include "battleview/Map.h"
#include "divisions/Division.h"
#include "engine/BitMapFont.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const char* const kShipSource = "Scenarios/Guadalcanal I.sch";

bool StartNightBattle(int ships)
{
    if (chdir(TM_GAMEDATA_DIR) != 0 || !LoadHarnessData())
        return false;
    LoadOtherFonts();
    const std::string path = std::string(TM_BENCH_SCENARIO_DIR) + "/map-" + std::to_string(ships) + "-night.scn";
    const std::string text = MakeBenchScenario(kShipSource, ships, true);
    std::ofstream out(path);
    if (text.empty() || !(out << text))
        return false;
    out.close();
    if (!StartHarnessBattle(path.c_str(), 7))
        return false;
    SetAllDivisionsAIControlled(true);
    // Until the fleets have met and fire, torpedoes and smoke are about.
    for (int i = 0; i < 600 * 20 && !World().battleOver; ++i)
        StepBattleFrame(0.05f);
    return true;
}

void EveryOverlayOn()
{
    GameWorld& w = World();
    w.ResetMapOptions();
    for (int o = 0; o < MapOptionCount; ++o)
        w.mapOptions[o] = 1;
    w.mapOptions[MapPlotLength5] = w.mapOptions[MapPlotLength15] = 0;
    w.gridSetting = kGridFine;
    w.viewLocked = 1;
    w.zoomLevel = 2;
    w.mapPopups[MapOptionsPopup] = 1;
}

void BM_DrawMapNight28(benchmark::State& state)
{
    if (!StartNightBattle(28)) {
        state.SkipWithError("the generated data set is not built");
        return;
    }
    EveryOverlayOn();
    platform::Surface screen(640, 480);
    DrawMap(screen);
    for (auto _ : state) {
        state.PauseTiming();
        StepBattleFrame(0.05f);
        state.ResumeTiming();
        DrawMap(screen);
        benchmark::ClobberMemory();
    }
    state.counters["labels"] = MapLabelCount();
    ShutDownMap();
    EndBattle();
}
BENCHMARK(BM_DrawMapNight28)->Unit(benchmark::kMillisecond)->Iterations(400);

} // namespace

BENCHMARK_MAIN();
