// The harness's torpedo trace on the night destroyer attack of the data set.

#include "support/TestSupport.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string RunSim(const std::string& arguments)
{
    std::string command = testsupport::BinPath("battlesim") + " " + arguments + " 2>&1";
    return testsupport::RunCommand(command);
}

std::string NightAttack(const std::string& more)
{
    return "--data " + testsupport::GamedataPath("") + " --scenario \""
        + testsupport::GamedataPath("Scenarios/Tests/Night Torpedo Attack.scn") + "\" --step 0.5 --until 30 "
        + "--no-ai --trace torpedo --fire-torpedoes " + more;
}

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(BattleSimTorpedo, TheNightAttackFiresHitsDudsAndEnds)
{
    // Over a few seeds the salvos both strike and fail.
    int hits = 0, duds = 0;
    for (int seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        std::string out = RunSim(NightAttack("--seed " + std::to_string(seed) + " --dud-torpedoes"));
        ASSERT_NE(out.find("checksum:"), std::string::npos) << out;
        // Two destroyers, two mounts of four tubes each.
        EXPECT_EQ(Count(out, " fired \"KAGERO\" mount "), 2) << out;
        EXPECT_EQ(Count(out, " fired \"KUROSHIO\" mount "), 2) << out;
        int struck = Count(out, " hit \"CHESTER\"");
        EXPECT_EQ(Count(out, "flotation lost"), struck) << out;
        hits += struck;
        duds += Count(out, " dud \"CHESTER\"");
        // Every spread ends once its torpedoes have run their course, unless the battle ends first.
        if (out.find("result: until") != std::string::npos) {
            EXPECT_EQ(Count(out, "spread fired"), Count(out, "ended after")) << out;
        }
        if (struck == 0) {
            EXPECT_NE(out.find("ship: 1 0 \"Northampton\" normal 4500.0 7200.0"), std::string::npos) << out;
        }
    }
    EXPECT_GT(hits, 0);
    EXPECT_GT(duds, 0);
}

TEST(BattleSimTorpedo, SameSeedSameTraceAndChecksum)
{
    std::string first = RunSim(NightAttack("--seed 6 --dud-torpedoes"));
    std::string second = RunSim(NightAttack("--seed 6 --dud-torpedoes"));
    ASSERT_NE(first.find("checksum:"), std::string::npos) << first;
    EXPECT_EQ(first, second);
}

} // namespace
