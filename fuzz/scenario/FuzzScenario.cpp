// Scenario files from anywhere (a received multiplayer scenario, an edited
// file) through the loader, and a loaded battle through a minute of steps.
// The tables and master list are the test fixture's.

#include "base/Utilities.h"
#include "battle/BattleRunner.h"
#include "battle/GameWorld.h"
#include "fuzz/BattleFuzzSetup.h"
#include "fuzz/FuzzFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitBattleFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzFile file("scenario");
    if (!file.Write(data, size))
        return 0;
    SeedRandom(1);
    if (World().LoadScenario(file.Path())) {
        SetUpBattle();
        World().paused = 0;
        for (int i = 0; i < 60 && !World().battleOver; ++i)
            StepBattleFrame(1.0f);
    }
    EndBattle();
    return 0;
}
