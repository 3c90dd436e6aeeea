// The harness shows a ship's road through its states and its reports.

#include "support/TestSupport.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace {

// Both streams: the trace on standard output, the reports on the diagnostics sink.
std::string RunSim(const std::string& arguments)
{
    std::string command = testsupport::BinPath("battlesim") + " " + arguments + " 2>&1";
    return testsupport::RunCommand(command);
}

std::string HoledArguments(const std::string& more)
{
    return "--data " + testsupport::FixturePath("battle/data") + " --scenario "
        + testsupport::FixturePath("ships/Holed.sch") + " " + more;
}

TEST(BattleSimShips, AHoledShipSinksAndIsReported)
{
    std::string out = RunSim(HoledArguments("--seed 5 --step 1 --until 30 --trace ships"));
    size_t sinking = out.find("GLEAVES state normal -> sinking");
    size_t sunk = out.find("GLEAVES state sinking -> sunk");
    // Both finds must succeed before they are compared: npos is the largest size_t, so a missing
    // "sunk" line would otherwise pass as coming later.
    ASSERT_NE(sinking, std::string::npos) << out;
    ASSERT_NE(sunk, std::string::npos) << out;
    EXPECT_LT(sinking, sunk);
    EXPECT_NE(out.find("GLEAVES detached: division 0 -> 1"), std::string::npos) << out;
    // The trace prints the ship's name in capitals and the message queue in mixed case, so the two
    // searches cannot match each other's lines.
    EXPECT_NE(out.find("MessageQueue: Gleaves: Sinking"), std::string::npos) << out;
    EXPECT_NE(out.find("MessageQueue: Gleaves: Sunk"), std::string::npos) << out;
    EXPECT_NE(out.find("ship: 0 2 \"Test Destroyer\" sunk"), std::string::npos) << out;
}

TEST(BattleSimShips, SameSeedSameTraceAndChecksum)
{
    std::string a = RunSim(HoledArguments("--seed 11 --step 0.5 --until 10 --trace ships"));
    std::string b = RunSim(HoledArguments("--seed 11 --step 0.5 --until 10 --trace ships"));
    // Two runs that failed alike would also compare equal, so the checksum line proves first that
    // a battle was run.
    ASSERT_NE(a.find("checksum: "), std::string::npos) << a;
    EXPECT_EQ(a, b);
}

} // namespace

namespace {

TEST(BattleSimShips, TheCollisionScenarioShowsCollisionDamageAndDetach)
{
    std::string scenario = testsupport::GamedataPath("Scenarios/Tests/Collision Course.scn");
    // The scenario path contains spaces and the command goes through a shell, hence the quotes.
    std::string out = RunSim("--data \"" + testsupport::GamedataPath("") + "\" --scenario \"" + scenario
        + "\" --seed 1 --step 0.5 --until 10 --trace ships");
    size_t hit = out.find("BENHAM collides with 0 1 ELLET");
    ASSERT_NE(hit, std::string::npos) << out;
    // The searches start at the collision line, so a departure or damage before it does not count.
    // With 1900.0 in the pattern, the loss must be the one that starts from that figure.
    EXPECT_NE(out.find("ELLET leaves division", hit), std::string::npos) << out;
    EXPECT_NE(out.find("BENHAM flotation 1900.0 ->", hit), std::string::npos) << out;
    EXPECT_NE(out.find("ELLET flotation 1900.0 ->", hit), std::string::npos) << out;
}

} // namespace
