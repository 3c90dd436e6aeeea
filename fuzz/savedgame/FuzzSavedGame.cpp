// Saved games from anywhere (an edited file, a damaged disk) through the
// loader: the stream straight to the reader, as if its CRC had been made to
// fit, and the packed file through the whole load with its CRC fixed up. The
// tables and master list are the test fixture's.

#include "base/Compressor.h"
#include "base/Utilities.h"
#include "battle/BattleRunner.h"
#include "battle/GameWorld.h"
#include "battle/SavedGame.h"
#include "fuzz/BattleFuzzSetup.h"

#include <cstdio>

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
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SeedRandom(1);
    if (ReadSavedGameBytes(data, size)) {
        SetUpBattle();
        World().paused = 0;
        World().autosaveInterval = 0;
        for (int i = 0; i < 10 && !World().battleOver; ++i)
            StepBattleFrame(1.0f);
    }
    EndBattle();

    // The same bytes packed as a saved game and closed by a CRC that fits.
    if (!WriteBytes("fuzz.raw", data, size) || compressor.CompressSavedGame("fuzz.raw", "fuzz.tm") != 0)
        return 0;
    uint32_t crc = CalculateFileCRC("fuzz.tm");
    FILE* file = fopen("fuzz.tm", "ab");
    if (!file)
        return 0;
    uint8_t trailer[4] = { uint8_t(crc), uint8_t(crc >> 8), uint8_t(crc >> 16), uint8_t(crc >> 24) };
    fwrite(trailer, 1, 4, file);
    fclose(file);
    LoadGameFile("fuzz.tm");
    EndBattle();
    return 0;
}
