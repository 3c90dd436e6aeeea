// The high-score file from anywhere: every record the reader keeps must be
// safe to draw (a terminated name, images in range), and a new result and a
// typed name must keep it so.

#include "campaign/HighScores.h"
#include "fuzz/BattleFuzzSetup.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Check(const HighScoreTable& table)
{
    for (const HighScoreRecord& r : table.records) {
        if (!r.holdsResult)
            continue;
        if (!memchr(r.name, '\0', sizeof r.name) || strlen(r.name) > kHighScoreNameLength || r.playerNavy < 0
            || r.playerNavy > 3 || r.opposingNavy < 0 || r.opposingNavy > 3 || r.difficulty < 0 || r.difficulty > 3
            || r.lengthClass < 0 || r.lengthClass > 3)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitBattleFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HighScoreTable table;
    ParseHighScores(table, data, size);
    Check(table);
    HighScoreRecord result = {};
    result.victoryPoints = size > 440 ? static_cast<int32_t>(data[440]) - 128 : 0;
    result.holdsResult = 1;
    if (InsertHighScore(table, result) >= 0) {
        std::string typed(reinterpret_cast<const char*>(data), size > 64 ? 64 : size);
        typed.erase(std::find(typed.begin(), typed.end(), '\0'), typed.end());
        AppendTypedText(table.records[table.editIndex].name, typed.c_str(), kHighScoreNameLength);
    }
    Check(table);
    return 0;
}
