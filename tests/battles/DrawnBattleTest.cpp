// Each stored battle run once more with its 3D world drawn on the GL back end (SDL's offscreen
// driver, Mesa's llvmpipe): sea, sky, ships' drawn models, wakes, lights and every effect with its
// textures, the funnels smoking. Display code draws no battle random numbers and changes no battle
// state, so the run ends exactly as the stored headless run: same ship lines, result and checksum.
// A frame is drawn every 50 steps (5 s of battle) to keep the run short; the effects are stepped
// by the battle every step whether or not a frame follows.

#include "BattleRuns.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace battleruns;

namespace {

class DrawnBattleTest : public testing::TestWithParam<int> { };

TEST_P(DrawnBattleTest, EndsAsTheStoredHeadlessRun)
{
    if (!GamedataBuilt() || !std::filesystem::exists(testsupport::GamedataPath("Meshes/Sky.z3d")))
        GTEST_SKIP() << "the generated data set is not built";
    const GoldenBattle& battle = kGoldenBattles[GetParam()];
    std::string stored;
    const std::string golden = testsupport::GoldenPath(std::string("battles/") + battle.name + ".txt");
    ASSERT_TRUE(testsupport::ReadFile(golden, stored)) << golden;
    const std::string errors = std::string("drawn-") + battle.name + ".err";
    const std::string command = "SDL_VIDEODRIVER=offscreen GALLIUM_DRIVER=llvmpipe " + testsupport::BinPath("battlesim")
        + " " + HarnessArguments(battle, 0.1) + " --3d-world gl --draw-every 50 2>" + errors;
    int status = -1;
    std::string output = testsupport::RunCommand(command, &status);
    std::string diagnostics;
    testsupport::ReadFile(errors, diagnostics);
    ASSERT_EQ(status, 0) << output << diagnostics;
    EXPECT_EQ(output, stored) << battle.name << ": " << FirstDifference(stored, output);
}

INSTANTIATE_TEST_SUITE_P(
    Battles, DrawnBattleTest, testing::Range(0, kGoldenBattleCount), [](const testing::TestParamInfo<int>& info) {
        std::string name = kGoldenBattles[info.param].name;
        for (char& c : name) {
            if (c == '-')
                c = '_';
        }
        return name;
    });

// The golden battles are fought by the computer, which fires no star shells: a night action with
// every ship's star shells on puts flares, their lights and sparks in the drawn scene too.
TEST(DrawnBattle, ANightActionUnderStarShellsEndsDrawnAsHeadless)
{
    if (!GamedataBuilt() || !std::filesystem::exists(testsupport::GamedataPath("Meshes/Sky.z3d")))
        GTEST_SKIP() << "the generated data set is not built";
    const std::string run = testsupport::BinPath("battlesim") + " --data \"" + testsupport::GamedataPath("")
        + "\" --scenario \"" + testsupport::GamedataPath("Scenarios/Savo Island.sch")
        + "\" --seed 3 --step 0.5 --until 40 --all-ai --star-shells";
    int headlessStatus = -1, drawnStatus = -1;
    const std::string headless = testsupport::RunCommand(run + " 2>/dev/null", &headlessStatus);
    const std::string drawn = testsupport::RunCommand(
        "SDL_VIDEODRIVER=offscreen GALLIUM_DRIVER=llvmpipe " + run + " --3d-world gl --draw-every 10 2>/dev/null",
        &drawnStatus);
    ASSERT_EQ(headlessStatus, 0) << headless;
    ASSERT_EQ(drawnStatus, 0) << drawn;
    ASSERT_NE(headless.find("\nchecksum: "), std::string::npos) << headless;
    EXPECT_EQ(drawn, headless) << FirstDifference(headless, drawn);
}

} // namespace
