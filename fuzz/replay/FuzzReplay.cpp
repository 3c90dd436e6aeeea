// Replay logs from anywhere (a log left by another battle, a damaged disk)
// through the viewer's reader and every kind of step over the fixture's tiny
// battle: play, seeks both ways, rewinds to any time, trails pruned.

#include "battle/GameWorld.h"
#include "battle/ReplayViewer.h"
#include "fuzz/BattleFuzzSetup.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool WriteBytes(const char* path, const uint8_t* data, size_t size)
{
    FILE* file = fopen(path, "wb");
    if (!file)
        return false;
    bool ok = fwrite(data, 1, size, file) == size;
    return fclose(file) == 0 && ok;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitBattleFuzzing();
    std::string tiny = std::string(TM_SOURCE_DIR) + "/tests/fixtures/battle/data/Scenarios/Tiny.sch";
    if (!World().LoadScenario(tiny.c_str()))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WriteBytes("fuzz.rply", data, size))
        return 0;
    ReplayPlayback playback;
    if (!playback.Open("fuzz.rply"))
        return 0;
    playback.KeepBattle();
    playback.ResetView();
    const float steps[] = { 0.0f, 20.0f, 400.0f, -100.0f, 1e9f };
    for (float dt : steps)
        playback.PlayStep(dt);
    playback.Seek(-50.0f);
    playback.Seek(3000.0f);
    playback.RewindTo(playback.FirstTime() + 0.5f * playback.Duration());
    for (int state = 0; state < 5; ++state) {
        playback.trailState = state;
        playback.PruneTrails();
    }
    (void)playback.SliderValue();
    playback.RestoreBattle();
    return 0;
}
