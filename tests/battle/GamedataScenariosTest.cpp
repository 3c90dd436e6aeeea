/*
 * Loads each scenario of the generated data set in turn and expects ships on both sides, a
 * positive length and no alert in the log.
 */
#include "battle/BattleTestWorld.h"
#include "platform/Files.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

using namespace battletest;

namespace {

TEST(GamedataScenarios, EveryShippedScenarioLoadsWithoutAlerts)
{
    if (!UseGamedataWorld()) {
        // The fixture world must be back before either way out, since later tests share the same
        // global world.
        RestoreFixtureWorld();
        GTEST_SKIP() << "the generated data set is not built";
    }
    {
        InDataFolder in(testsupport::GamedataPath(""));
        std::vector<std::string> files = platform::ListDirectory("Scenarios", "*.sch");
        for (const std::string& name : platform::ListDirectory("Scenarios", "*.scn"))
            files.push_back(name);
        for (const std::string& name : files) {
            // A new capture for each file ties a warning to the scenario that caused it.
            platform::LogCapture log;
            std::string path = "Scenarios\\" + name;
            EXPECT_TRUE(game.world.LoadScenario(path.c_str())) << name << "\n" << log.Text();
            EXPECT_FALSE(log.Contains("vessel")) << name;
            EXPECT_FALSE(log.Contains("WARNING")) << name << "\n" << log.Text();
            EXPECT_GT(game.world.shipCount[0], 0) << name;
            EXPECT_GT(game.world.shipCount[1], 0) << name;
            EXPECT_GT(game.world.gameLength, 0.0f) << name;
            // Ends this battle before the next load replaces it.
            EndBattle();
        }
    }
    RestoreFixtureWorld();
}

} // namespace
