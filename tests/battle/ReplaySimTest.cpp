// A battle recorded by battlesim and played back through the viewer's step:
// the same events in the same order, and the battle itself unchanged by recording.

#include "battle/Replay.h"
#include "support/TestSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

namespace {

// Returns what battlesim prints on standard output; its error output is dropped. The arguments
// reach the shell as they are, so a caller must quote paths with blanks. A failed run marks the
// test but still returns its output.
std::string RunSim(const std::string& arguments)
{
    int status = 0;
    std::string out
        = testsupport::RunCommand(testsupport::BinPath("battlesim") + " " + arguments + " 2>/dev/null", &status);
    EXPECT_EQ(status, 0) << arguments;
    return out;
}

// With keep false the lines without the prefix are returned instead. An empty prefix matches every
// line.
std::vector<std::string> Lines(const std::string& output, const std::string& prefix, bool keep = true)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if ((line.compare(0, prefix.size(), prefix) == 0) == keep)
            lines.push_back(line);
    return lines;
}

struct Battle {
    const char* scenario;
    int seed;
};

TEST(ReplaySim, PlaybackShowsTheRecordedEventsAndEndsOnTheLastPoses)
{
    const Battle runs[] = { { "Savo Island", 3 }, { "Cape Esperance", 11 }, { "Denmark Strait", 5 } };
    testsupport::ScratchDir dir;
    for (const Battle& run : runs) {
        const std::string scenario
            = " --scenario \"" + testsupport::GamedataPath(std::string("Scenarios/") + run.scenario + ".sch") + "\"";
        const std::string base = "--data " + testsupport::GamedataPath("") + scenario;
        const std::string log = dir.File("log.dat");
        const std::string recorded
            = RunSim(base + " --all-ai --until 40 --step 0.5 --seed " + std::to_string(run.seed) + " --record " + log);
        const std::vector<std::string> events = Lines(recorded, "event ");
        // Without events the comparisons below would hold for two empty lists and prove nothing.
        ASSERT_FALSE(events.empty()) << run.scenario;
        const std::string played = RunSim(base + " --replay " + log);
        EXPECT_EQ(Lines(played, "event "), events) << run.scenario;
        EXPECT_EQ(Lines(played, "history ").size(), events.size()) << run.scenario;

        // The last pose of each ship is its last record in the log.
        std::string bytes;
        ASSERT_TRUE(testsupport::ReadFile(log, bytes));
        ASSERT_EQ(bytes.size() % sizeof(ReplayRecord), 0u);
        std::map<std::pair<int, int>, ReplayRecord> last;
        for (size_t at = 0; at < bytes.size(); at += sizeof(ReplayRecord)) {
            ReplayRecord r;
            std::memcpy(&r, bytes.data() + at, sizeof r);
            // Later records overwrite earlier ones, so each side and index pair ends with its
            // last.
            last[{ r.side, r.index }] = r;
        }
        for (const auto& [ship, r] : last) {
            char prefix[32];
            // The closing blank keeps ship 1 from also matching ship 10.
            snprintf(prefix, sizeof prefix, "pose %d %d ", ship.first, ship.second);
            const std::vector<std::string> pose = Lines(played, prefix);
            ASSERT_EQ(pose.size(), 1u) << run.scenario << " " << prefix;
            char coordinates[64];
            // Rounded to two decimals for a text search in the pose line.
            snprintf(coordinates, sizeof coordinates, "%.2f %.2f %.2f", static_cast<double>(r.x),
                static_cast<double>(r.z), static_cast<double>(r.heading));
            EXPECT_NE(pose[0].find(coordinates), std::string::npos) << pose[0] << " / " << coordinates;
        }

        // Recording changes nothing in the battle.
        const std::string plain = RunSim(base + " --all-ai --until 40 --step 0.5 --seed " + std::to_string(run.seed));
        // The event lines are taken out of the recorded run only; the plain run is compared whole,
        // so an event line there would fail the test.
        EXPECT_EQ(Lines(recorded, "event ", false), Lines(plain, "", true)) << run.scenario;
    }
}

TEST(ReplaySim, ALogWithoutAWholeRecordIsRefused)
{
    testsupport::ScratchDir dir;
    // 30 bytes hold one record of 24 and a rest of 6. With every byte 7 that record names side 7,
    // which no battle has, so nothing playable remains.
    testsupport::WriteFile(dir.File("bad.dat"), std::string(30, '\x07'));
    int status = 0;
    testsupport::RunCommand(testsupport::BinPath("battlesim") + " --data " + testsupport::GamedataPath("")
            + " --scenario \"" + testsupport::GamedataPath("Scenarios/Savo Island.sch") + "\" --replay "
            + dir.File("bad.dat") + " 2>/dev/null",
        &status);
    // The status is in the form of wait, so the exit code has to be extracted first.
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

} // namespace
