// A settings record and a master ship list from anywhere (a campaign save
// carries its own list) through the generator, and the scenario it writes
// through the loader. The first 24 bytes choose each setting among the values
// its field may hold and the seed; the rest is the list's data file.

#include "base/MasterShipList.h"
#include "base/Utilities.h"
#include "battle/GameWorld.h"
#include "campaign/BattleGenerator.h"
#include "campaign/GeneratorSettings.h"
#include "fuzz/BattleFuzzSetup.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

std::string ScenarioPath()
{
    return "/tmp/fuzz_generator_" + std::to_string(getpid()) + ".scn";
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitBattleFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t kSettingsBytes = 24;
    if (size < kSettingsBytes)
        return 0;
    if (!ParseMasterShipList(data + kSettingsBytes, size - kSettingsBytes, World().shipClasses, World().shipClassCount))
        return 0;
    for (MasterShipTable& t : masterShipList)
        for (int i = 0; i < t.count; ++i)
            t.ships[i].status = 0;
    auto pick = [&](size_t at, int count) { return data[at] % count; };
    BattleGeneratorSettings& s = GeneratorSettings();
    ResetBattleGeneratorSettings(s);
    s.blueNavy = pick(0, 5);
    s.redNavy = pick(1, 5);
    s.timeOfDay = pick(2, 3);
    s.opponents = pick(3, 2);
    s.battleSize = pick(4, 4);
    s.battleType = pick(5, 6);
    s.cohesive = static_cast<uint8_t>(pick(6, 2));
    s.airSuperiority = pick(7, 6);
    s.visibility = data[8] % 91 < 1 ? -1 : 10 + data[8] % 91;
    s.location = pick(9, 3);
    s.blueForce = pick(10, 3);
    s.blueCrewQuality = pick(11, 6);
    s.blueCrewFatigue = pick(12, 6);
    s.blueNightTraining = pick(13, 6);
    s.redCrewQuality = pick(14, 6);
    s.redCrewFatigue = pick(15, 6);
    s.redNightTraining = pick(16, 6);
    int month = pick(17, 13) - 1, year = pick(18, 5) == 4 ? -1 : 1939 + pick(18, 5);
    ClampGeneratorDate(s, month, year);
    SeedRandom(data[19] | data[20] << 8 | data[21] << 16);
    StoreGeneratorDate(s, month, year);
    GeneratorEnvironment environment;
    environment.classes = World().shipClasses;
    environment.classCount = World().shipClassCount;
    environment.multiplayer = data[22] % 4 == 0;
    environment.forcePlayers[0] = data[23] % 5;
    environment.forcePlayers[1] = data[23] / 5 % 5;
    environment.scenarioPath = ScenarioPath();
    if (GenerateBattle(environment))
        World().LoadScenario(environment.scenarioPath.c_str());
    std::remove(environment.scenarioPath.c_str());
    return 0;
}
