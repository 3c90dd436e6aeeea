/*
 * Runs the battlesim program on a gunnery scenario and judges the fight by its printed output. The
 * same seed must give the same text twice, the trace must show salvos, hits, fires and critical
 * hits, and the final ship lines must show one cruiser beaten and one still normal.
 */
#include "support/TestSupport.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

std::string RunDuel(long seed)
{
    std::string command = testsupport::BinPath("battlesim") + " --data '" + testsupport::GamedataPath("")
        + "' --scenario 'Scenarios/Tests/Gunnery Duel.scn' --step 0.1 --until-end --open-fire"
        + " --no-ai --trace gunnery --seed " + std::to_string(seed) + " 2>/dev/null";
    return testsupport::RunCommand(command);
}

int CountLines(const std::string& output, const std::string& word)
{
    std::istringstream in(output);
    std::string line;
    int n = 0;
    // A trace line starts with its tag and has the event word at column 19. The space after the
    // word keeps a longer word with the same beginning from being counted.
    while (std::getline(in, line))
        n += line.rfind("trace: ", 0) == 0 && line.compare(19, word.size() + 1, word + " ") == 0 ? 1 : 0;
    return n;
}

TEST(GunneryDuel, TwoCruisersFightItOutTheSameWayForTheSameSeed)
{
    std::string a = RunDuel(11);
    ASSERT_NE(a.find("checksum: "), std::string::npos) << a.substr(0, 2000);
    EXPECT_EQ(a, RunDuel(11));
    EXPECT_GT(CountLines(a, "salvo"), 20);
    EXPECT_GT(CountLines(a, "hit"), 10);
    EXPECT_GT(CountLines(a, "fire"), 0);
    EXPECT_GT(CountLines(a, "critical"), 0);
    // One cruiser is beaten, the other still fights.
    int beaten = 0, fighting = 0;
    std::istringstream in(a);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("ship: ", 0) != 0)
            continue;
        // The spaces on both sides match the state as a whole word.
        bool out = line.find(" out-of-action ") != std::string::npos || line.find(" sinking ") != std::string::npos
            || line.find(" sunk ") != std::string::npos;
        beaten += out ? 1 : 0;
        fighting += line.find(" normal ") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(beaten, 1) << a.substr(a.find("ship: "));
    EXPECT_EQ(fighting, 1);
}

} // namespace
