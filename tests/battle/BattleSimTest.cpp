#include "support/TestSupport.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string RunSim(const std::string& arguments, int* status = nullptr)
{
    std::string command = testsupport::BinPath("battlesim") + " " + arguments + " 2>/dev/null";
    return testsupport::RunCommand(command, status);
}

std::string Line(const std::string& output, const std::string& prefix)
{
    size_t at = output.find("\n" + prefix);
    if (at == std::string::npos)
        return output.compare(0, prefix.size(), prefix) == 0 ? output.substr(0, output.find('\n')) : "";
    size_t end = output.find('\n', at + 1);
    return output.substr(at + 1, end - at - 1);
}

std::string Arguments(const std::string& more)
{
    std::string data = testsupport::FixturePath("battle/data");
    return "--data " + data + " --scenario " + data + "/Scenarios/Tiny.sch " + more;
}

TEST(BattleSim, SameSeedSameChecksum)
{
    std::string a = RunSim(Arguments("--seed 7 --step 0.5 --until-end"));
    std::string b = RunSim(Arguments("--seed 7 --step 0.5 --until-end"));
    ASSERT_NE(Line(a, "checksum: "), "") << a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(Line(a, "result: ").substr(0, 13), "result: time ");
}

TEST(BattleSim, StopsAtTheRequestedMinuteWithAShipLineEach)
{
    int status = 0;
    std::string out = RunSim(Arguments("--seed 3 --step 1 --until 20 --no-ai"), &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Line(out, "result: "), "result: until 17:50:00 28.0 169.5");
    // The AI's set-up draws its doctrine rolls from the same random sequence, so these values move with it.
    // The head of the column starts on its station 600 m ahead of the line's middle (x -550) and runs
    // 20 minutes at 20 knots along 090, less what the hits it takes on the way cost it.
    EXPECT_EQ(Line(out, "ship: 0 0 "), "ship: 0 0 \"Test Battleship\" normal 263.0 800.0 12376.2 0.0 0.0");
    EXPECT_NE(Line(out, "ship: 1 1 "), "");
    EXPECT_EQ(Line(out, "checksum: ").size(), std::string("checksum: ").size() + 8);
}

TEST(BattleSim, RefusesBadArgumentsAndScenarios)
{
    int status = 0;
    RunSim("--data /nowhere --scenario x.sch --until 5", &status);
    EXPECT_NE(status, 0);
    RunSim(Arguments("--until soon"), &status);
    EXPECT_NE(status, 0);
    std::string data = testsupport::FixturePath("battle/data");
    RunSim("--data " + data + " --scenario " + data + "/Scenarios/Missing.sch --until 5", &status);
    EXPECT_NE(status, 0);
}

} // namespace

namespace {

TEST(BattleSim, ShippedScenariosRunTwoHoursTheSameWayTwice)
{
    std::string data = testsupport::GamedataPath("");
    std::string bytes;
    if (!testsupport::ReadFile(data + "/Data/DataTable.txt", bytes))
        GTEST_SKIP() << "the generated data set is not built";
    for (const char* name : { "Denmark Strait", "Savo Island", "Tutorial I" }) {
        std::string scenario = data + "/Scenarios/" + name + ".sch";
        if (!testsupport::ReadFile(scenario, bytes))
            continue;
        std::string arguments = "--data " + data + " --scenario \"" + scenario + "\" --seed 11 --step 2 --until 120";
        int status = 0;
        std::string first = RunSim(arguments, &status);
        EXPECT_EQ(status, 0) << name;
        EXPECT_NE(Line(first, "result: "), "") << name;
        EXPECT_NE(Line(first, "checksum: "), "") << name;
        EXPECT_EQ(RunSim(arguments), first) << name;
    }
}

} // namespace

TEST(BattleSim, ABattleDrawnWithItsWorldKeepsItsResult)
{
    // A night battle over the generated data: searchlights, running lights, wakes, the swell and the
    // plot ribbons are made and drawn each step, and the battle decides just what it does undrawn.
    std::string data = testsupport::GamedataPath("");
    if (!std::filesystem::exists(data + "/Meshes/Sky.z3d"))
        GTEST_SKIP() << "the generated data set is not built";
    std::string arguments = "--data " + data + " --scenario \"Scenarios\\\\Savo Island.sch\" --seed 5 --step 0.5 "
        + "--until 4 --all-ai --open-fire";
    int plain = 0, drawn = 0;
    std::string a = RunSim(arguments, &plain);
    std::string b = RunSim(arguments + " --3d-world null", &drawn);
    EXPECT_EQ(plain, 0);
    EXPECT_EQ(drawn, 0);
    ASSERT_NE(Line(a, "checksum: "), "") << a;
    EXPECT_EQ(a, b);
    int refused = 0;
    RunSim(arguments + " --3d-world vulkan", &refused);
    EXPECT_NE(refused, 0);
}

TEST(BattleSim, TheCameraRunBesideTheBattleChangesNothing)
{
    // The camera steps, culls, posts report lines and cuts to events each step as a frame would;
    // the battle ends as it ends without it, with drawn models as with headless ones.
    std::string data = testsupport::GamedataPath("");
    if (!std::filesystem::exists(data + "/Meshes/Sky.z3d"))
        GTEST_SKIP() << "the generated data set is not built";
    std::string arguments = "--data " + data + " --scenario \"Scenarios\\\\Savo Island.sch\" --seed 7 --step 0.5 "
        + "--until 20 --all-ai --open-fire";
    for (const char* world : { "", " --3d-world null" }) {
        int plain = 0, traced = 0;
        std::string a = RunSim(arguments + world, &plain);
        std::string b = RunSim(arguments + world + " --trace camera", &traced);
        EXPECT_EQ(plain, 0);
        EXPECT_EQ(traced, 0);
        ASSERT_NE(Line(a, "checksum: "), "") << a;
        EXPECT_EQ(Line(b, "checksum: "), Line(a, "checksum: ")) << world;
        EXPECT_EQ(Line(b, "result: "), Line(a, "result: ")) << world;
        EXPECT_NE(b.find(" camera report "), std::string::npos) << world;
        EXPECT_NE(b.find(" camera type 5/"), std::string::npos) << world;
    }
}
