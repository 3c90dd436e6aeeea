// Whole battles, every division under the computer, run to their end by the
// harness with fixed seeds: the ship lines, result and checksum must match the
// stored runs. A change of the rules that moves them is confirmed by rewriting
// them on purpose: test_battles --update-golden (or TM_UPDATE_GOLDEN=1).

#include "BattleRuns.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace battleruns;

namespace {

class GoldenBattleTest : public testing::TestWithParam<int> { };

TEST_P(GoldenBattleTest, HarnessRunMatchesTheStoredRun)
{
    if (!GamedataBuilt())
        GTEST_SKIP() << "the generated data set is not built";
    const GoldenBattle& battle = kGoldenBattles[GetParam()];
    int status = -1;
    std::string output = RunHarness(HarnessArguments(battle, 0.1), &status);
    ASSERT_EQ(status, 0) << output;
    ASSERT_NE(output.find("\nresult: "), std::string::npos) << output;
    ASSERT_NE(output.find("\nchecksum: "), std::string::npos) << output;

    std::string golden = testsupport::GoldenPath(std::string("battles/") + battle.name + ".txt");
    if (testsupport::UpdateGolden()) {
        ASSERT_TRUE(testsupport::WriteFile(golden, output)) << golden;
        return;
    }
    std::string stored;
    ASSERT_TRUE(testsupport::ReadFile(golden, stored)) << golden << " is missing: run test_battles --update-golden";
    EXPECT_EQ(output, stored) << battle.name << ": " << FirstDifference(stored, output);
}

INSTANTIATE_TEST_SUITE_P(
    Battles, GoldenBattleTest, testing::Range(0, kGoldenBattleCount), [](const testing::TestParamInfo<int>& info) {
        std::string name = kGoldenBattles[info.param].name;
        for (char& c : name) {
            if (c == '-')
                c = '_';
        }
        return name;
    });

} // namespace
