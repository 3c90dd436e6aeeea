// A battle that is saved and goes on must end as a battle that loads that save
// and goes on: same result line, same checksum of the battle state. The run that
// saves reseeds the generator and sets what a saved game does not hold as a
// load sets it (battlesim does both), so any other difference is a field that
// the file loses or a load that does not put it back.

#include "base/Compressor.h"
#include "support/TestSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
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

// The torpedo lines stamped at or after the clock text given.
std::string TorpedoLinesFrom(const std::string& output, const std::string& clock)
{
    std::string lines;
    size_t at = 0;
    while ((at = output.find("torpedo: ", at)) != std::string::npos) {
        size_t end = output.find('\n', at);
        std::string line = output.substr(at, end - at + 1);
        if (line.compare(9, clock.size(), clock) >= 0)
            lines += line;
        at = end;
    }
    return lines;
}

std::string Quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

struct RunCase {
    const char* name;
    const char* scenario;
    int seed;
    const char* orders;
    const char* saveMinute;
    const char* untilMinute;
};

void PrintTo(const RunCase& c, std::ostream* os)
{
    *os << c.name;
}

class SaveAndLoadRuns : public ::testing::TestWithParam<RunCase> { };

TEST_P(SaveAndLoadRuns, TheLoadedRunEndsAsTheRunThatSaved)
{
    const RunCase& c = GetParam();
    testsupport::ScratchDir dir;
    std::string data = "--data " + Quoted(testsupport::GamedataPath(""));
    std::string save = dir.File("run.tm");
    std::string common = std::string(" --step 0.5 --until ") + c.untilMinute + " " + c.orders;
    std::string saved
        = RunSim(data + " --scenario " + Quoted(testsupport::GamedataPath(std::string("Scenarios/") + c.scenario))
            + " --seed " + std::to_string(c.seed) + " --save-at " + c.saveMinute + " " + Quoted(save) + common);
    ASSERT_NE(Outcome(saved), "") << "the run that saves ended before it saved:\n" << saved;
    std::string loaded = RunSim(data + " --load " + Quoted(save) + common);
    EXPECT_EQ(Outcome(loaded), Outcome(saved));
}

// Day and night, gunfire at close and long range, torpedoes fired by order and
// by the computer, smoke, sinking ships and fires burning when the game is saved.
const RunCase kRuns[] = {
    { "SavoIslandGunfire", "Savo Island.sch", 7, "--open-fire", "20", "60" },
    { "SavoIslandAi", "Savo Island.sch", 3, "--all-ai", "20", "60" },
    { "SavoIslandTorpedoes", "Savo Island.sch", 19, "--open-fire --no-ai --fire-torpedoes", "20", "60" },
    { "DenmarkStraitGunfire", "Denmark Strait.sch", 7, "--open-fire", "20", "60" },
    { "DenmarkStraitAi", "Denmark Strait.sch", 11, "--all-ai", "20", "60" },
    { "JavaSeaAiTorpedoes", "Java Sea.sch", 5, "--all-ai --fire-torpedoes", "20", "60" },
    { "NarvikGunfire", "Narvik.sch", 11, "--open-fire", "20", "60" },
    { "NorthCapeAi", "North Cape.sch", 11, "--all-ai", "20", "60" },
    { "CapeEsperanceAi", "Cape Esperance.sch", 7, "--all-ai", "20", "60" },
    { "GuadalcanalAi", "Guadalcanal I.sch", 3, "--all-ai", "20", "60" },
    { "BarentsSeaTorpedoes", "Barents Sea.sch", 5, "--all-ai --fire-torpedoes", "20", "60" },
    { "TutorialOne", "Tutorial I.sch", 7, "", "20", "60" },
};

INSTANTIATE_TEST_SUITE_P(Scenarios, SaveAndLoadRuns, ::testing::ValuesIn(kRuns),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// Saved while spreads are in the water: the torpedoes run on and strike as they would have.
TEST(SaveAndLoadTorpedoes, TorpedoesInTheWaterRunOnAfterALoad)
{
    testsupport::ScratchDir dir;
    std::string data = "--data " + Quoted(testsupport::GamedataPath(""));
    std::string save = dir.File("torpedoes.tm");
    std::string common = " --step 0.5 --until 20 --no-ai --fire-torpedoes --trace torpedo";
    std::string saved
        = RunSim(data + " --scenario " + Quoted(testsupport::GamedataPath("Scenarios/Tests/Night Torpedo Attack.scn"))
            + " --seed 5 --save-at 2 " + Quoted(save) + common);
    ASSERT_NE(saved.find("spread fired"), std::string::npos) << saved;
    std::string after = TorpedoLinesFrom(saved, "01:02:00");
    ASSERT_NE(after.find("hit "), std::string::npos) << "the fixture run has torpedoes strike after the save:\n"
                                                     << saved;
    std::string loaded = RunSim(data + " --load " + Quoted(save) + common);
    EXPECT_EQ(TorpedoLinesFrom(loaded, "01:02:00"), after);
    EXPECT_EQ(Outcome(loaded), Outcome(saved));
}

// Loaded into a fresh process and saved again at once, a game gives the same stream,
// spreads and torpedoes in the water included.
TEST(SaveAndLoadTorpedoes, ALoadedGameSavedAgainGivesTheSameStream)
{
    testsupport::ScratchDir dir;
    std::string data = "--data " + Quoted(testsupport::GamedataPath(""));
    std::string first = dir.File("first.tm"), second = dir.File("second.tm");
    RunSim(data + " --scenario " + Quoted(testsupport::GamedataPath("Scenarios/Tests/Night Torpedo Attack.scn"))
        + " --seed 5 --step 0.5 --until 3 --no-ai --fire-torpedoes --save-at 2 " + Quoted(first));
    RunSim(data + " --load " + Quoted(first) + " --step 0.5 --until 3 --save-at 0 " + Quoted(second));
    std::string a, b;
    ASSERT_EQ(compressor.DecompressSavedGame(first.c_str(), dir.File("a").c_str()), 0);
    ASSERT_EQ(compressor.DecompressSavedGame(second.c_str(), dir.File("b").c_str()), 0);
    testsupport::ReadFile(dir.File("a"), a);
    testsupport::ReadFile(dir.File("b"), b);
    // The spread section ends the stream (before the 4 CRC bytes): at least one spread is in it.
    ASSERT_GT(a.size(), 4u + 4u + 804u);
    int32_t spreads = 0;
    for (int n = 1; n <= 8 && spreads == 0; ++n) {
        size_t at = a.size() - 4 - static_cast<size_t>(n) * 804 - 4;
        int32_t count = 0;
        memcpy(&count, a.data() + at, 4);
        if (count == n)
            spreads = count;
    }
    EXPECT_GT(spreads, 0) << "the save holds the spreads in the water";
    size_t diff = 0;
    while (diff < a.size() && diff < b.size() && a[diff] == b[diff])
        ++diff;
    EXPECT_TRUE(a == b) << "first difference at byte " << diff << " of " << a.size();
}

} // namespace

// Saved at minute 20 of a night action with smoke screens laid and star shells' flares burning:
// the loaded battle, puffs drifting and flares marking their ships, ends as the run that went on.
TEST(SaveAndLoadEffects, ASaveWithSmokeAndFlaresInTheAirEndsAsTheRunThatWentOn)
{
    testsupport::ScratchDir dir;
    std::string data = "--data " + Quoted(testsupport::GamedataPath(""));
    std::string save = dir.File("smoke-and-flares.tm");
    std::string common = " --step 0.5 --all-ai --star-shells --until-end";
    std::string saved = RunSim(data + " --scenario " + Quoted(testsupport::GamedataPath("Scenarios/Savo Island.sch"))
        + " --seed 3 --save-at 20 " + Quoted(save) + common);
    int puffs = 0, flares = 0;
    size_t at = saved.find("saved: ");
    ASSERT_NE(at, std::string::npos) << saved;
    ASSERT_EQ(sscanf(saved.c_str() + at, "saved: %*s with %d smoke puffs and %d flares", &puffs, &flares), 2);
    EXPECT_GT(puffs, 0) << "the fixture run has smoke in the air when it saves";
    EXPECT_GT(flares, 0) << "the fixture run has flares burning when it saves";
    ASSERT_NE(Outcome(saved), "") << saved;
    std::string loaded = RunSim(data + " --load " + Quoted(save) + common);
    EXPECT_EQ(Outcome(loaded), Outcome(saved));
}
