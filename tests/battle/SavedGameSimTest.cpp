/*
 * Runs the battlesim program as a separate process to check that a battle carried on from a save
 * ends as the unbroken run does. The tests build a command line, let the program save or load in a
 * scratch folder, and compare its final lines or the inflated saves. One run has to write the save
 * before the next can load it.
 */
#include "base/Compressor.h"
#include "battle/SavedGame.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string RunSim(const std::string& arguments)
{
    std::string command = testsupport::BinPath("battlesim") + " " + arguments + " 2>/dev/null";
    return testsupport::RunCommand(command);
}

// The result and checksum lines that end a run.
std::string Outcome(const std::string& output)
{
    size_t at = output.find("result: ");
    return at == std::string::npos ? "" : output.substr(at);
}

std::string Data()
{
    return "--data " + testsupport::FixturePath("battle/data");
}

std::string Scenario()
{
    return Data() + " --scenario " + testsupport::FixturePath("battle/data") + "/Scenarios/Tiny.sch";
}

TEST(SavedGameSim, ALoadedSaveEndsAsTheRunThatSavedIt)
{
    testsupport::ScratchDir dir;
    for (const char* seed : { "3", "7", "12" }) {
        std::string save = dir.File(std::string("at5-") + seed + ".tm");
        std::string through = RunSim(Scenario() + " --seed " + seed + " --step 0.5 --until-end --save-at 5 " + save);
        // Seed 99 differs from the seed of the saving run, so the outcomes can match only if what
        // the save carries overrides it.
        std::string loaded = RunSim(Data() + " --load " + save + " --seed 99 --step 0.5 --until-end");
        // Two empty outcomes would compare equal, so the first must hold a result.
        ASSERT_NE(Outcome(through), "") << through;
        EXPECT_EQ(Outcome(loaded), Outcome(through)) << "seed " << seed;
    }
}

TEST(SavedGameSim, SavingALoadedGameGivesTheSameStream)
{
    testsupport::ScratchDir dir;
    std::string first = dir.File("first.tm"), second = dir.File("second.tm");
    RunSim(Scenario() + " --seed 5 --step 0.5 --until 30 --save-at 20 " + first);
    RunSim(Data() + " --load " + first + " --step 0.5 --until 30 --save-at 0 " + second);
    std::string a, b;
    ASSERT_EQ(compressor.DecompressSavedGame(first.c_str(), dir.File("a").c_str()), 0);
    ASSERT_EQ(compressor.DecompressSavedGame(second.c_str(), dir.File("b").c_str()), 0);
    testsupport::ReadFile(dir.File("a"), a);
    testsupport::ReadFile(dir.File("b"), b);
    ASSERT_GT(a.size(), sizeof(SavedGameHeader) + sizeof(BattleStateRecord));
    EXPECT_TRUE(a == b);
}

TEST(SavedGameSim, ABrokenSaveIsRefused)
{
    testsupport::ScratchDir dir;
    std::string save = dir.File("broken.tm");
    testsupport::WriteFile(save, "Thalassomachia Saved Game, Format 41\n");
    // RunSim throws error output away, so a run that stops at the load leaves an empty string.
    EXPECT_EQ(RunSim(Data() + " --load " + save + " --step 1 --until 1"), "");
}

} // namespace
