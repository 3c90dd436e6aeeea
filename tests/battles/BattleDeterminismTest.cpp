// The same seed, scenario and step give the same battle: twice in one process
// (nothing of one battle leaks into the next), in two processes, and inside
// this process as in the harness program.

#include "BattleRuns.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace battleruns;

namespace {

const GoldenBattle& Battle(const char* name)
{
    for (int i = 0; i < kGoldenBattleCount; ++i) {
        if (std::string(kGoldenBattles[i].name) == name)
            return kGoldenBattles[i];
    }
    static const GoldenBattle none { "none", "none", 0, false };
    return none;
}

TEST(BattleDeterminism, SameBattleTwiceInOneProcessWithAnotherBetween)
{
    if (!GamedataBuilt())
        GTEST_SKIP() << "the generated data set is not built";
    // A night battle with torpedoes, a day duel, and the run to the end of a large night battle.
    for (const char* name : { "night-torpedo-attack", "gunnery-duel", "guadalcanal-i-run-to-end" }) {
        const GoldenBattle& battle = Battle(name);
        std::string first = RunInProcess(battle, 0.1);
        ASSERT_NE(first.find("checksum: "), std::string::npos) << name << "\n" << first;
        std::string between = RunInProcess(Battle("river-plate"), 0.1);
        ASSERT_NE(between.find("checksum: "), std::string::npos) << between;
        std::string second = RunInProcess(battle, 0.1);
        EXPECT_EQ(first, second) << name << ": " << FirstDifference(first, second);

        // The harness program, a process of its own, prints the same.
        std::string harness = RunHarness(HarnessArguments(battle, 0.1));
        EXPECT_EQ(harness, first) << name << ": " << FirstDifference(harness, first);
    }
}

TEST(BattleDeterminism, SameSeedAndStepInTwoProcesses)
{
    if (!GamedataBuilt())
        GTEST_SKIP() << "the generated data set is not built";
    struct Case {
        const char* name;
        double step;
    };
    // Steps of the game's frame rate, of the harness, and one above a second that skips clock seconds.
    for (const Case& c :
        { Case { "night-torpedo-attack", 0.05 }, Case { "denmark-strait", 0.25 }, Case { "river-plate", 1.5 } }) {
        std::string arguments = HarnessArguments(Battle(c.name), c.step);
        int status = -1;
        std::string first = RunHarness(arguments, &status);
        ASSERT_EQ(status, 0) << c.name;
        ASSERT_NE(first.find("checksum: "), std::string::npos) << c.name << "\n" << first;
        std::string second = RunHarness(arguments);
        EXPECT_EQ(first, second) << c.name << " at " << c.step << ": " << FirstDifference(first, second);
    }
}

TEST(BattleDeterminism, DifferentSeedsGiveDifferentBattles)
{
    if (!GamedataBuilt())
        GTEST_SKIP() << "the generated data set is not built";
    // The checksum has to see the battle: a seed that changes the fight changes it.
    GoldenBattle a = Battle("gunnery-duel");
    GoldenBattle b = a;
    b.seed = a.seed + 1;
    std::string first = RunInProcess(a, 0.1);
    std::string second = RunInProcess(b, 0.1);
    EXPECT_NE(first.substr(first.find("checksum: ")), second.substr(second.find("checksum: ")));
}

} // namespace
