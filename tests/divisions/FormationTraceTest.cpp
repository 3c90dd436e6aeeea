/*
 * Runs the battlesim program as a separate process and checks what it prints about formations,
 * turns and its checksum. RunSim builds the command line and returns the standard output;
 * DivisionSummary picks one division's closing line out of it and turns it into numbers. The tests
 * then compare those numbers with limits, or compare whole outputs of two runs with the same seed.
 */
#include "support/TestSupport.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string RunSim(const std::string& more, int* status = nullptr,
    const std::string& data = testsupport::FixturePath("battle/data"),
    const std::string& scenario = "Scenarios/Tiny.sch")
{
    // The scenario path is quoted because one of the names used below contains a space. Error
    // output is discarded, so a caller sees a failure only through the status.
    std::string command = testsupport::BinPath("battlesim") + " --data " + data + " --scenario \"" + data + "/"
        + scenario + "\" " + more + " 2>/dev/null";
    return testsupport::RunCommand(command, status);
}

struct Summary {
    bool found = false;
    char state[16] = {};
    // The -1 defaults would pass the upper limits in the tests, so found has to be asserted before
    // any of these is compared.
    float heading = -1, headingError = -1, straightError = -1, anyError = -1;
};

Summary DivisionSummary(const std::string& output, int side, int number)
{
    Summary s;
    char prefix[64];
    snprintf(prefix, sizeof prefix, "formation: side %d div %d ends ", side, number);
    size_t at = output.find(prefix);
    if (at == std::string::npos)
        return s;
    std::string line = output.substr(at, output.find('\n', at) - at);
    // Counts as found only if all five fields convert. The width of 15 leaves room for the
    // terminator in the 16 byte state.
    s.found = sscanf(line.c_str() + strlen(prefix),
                  "%15s on %f, ships off it by %f degrees, largest station error %f m running straight, %f m", s.state,
                  &s.heading, &s.headingError, &s.straightError, &s.anyError)
        == 5;
    return s;
}

// The column of three is ordered round to 180 two minutes in and runs on.
TEST(FormationTrace, AColumnTurnEndsOnTheNewCourseInStation)
{
    struct Case {
        const char* step;
    } cases[] = { { "0.1" }, { "1" } };
    // The same limits apply at steps of 0.1 and 1, so a coarse step may not leave ships off their
    // stations.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        int status = 0;
        std::string out
            = RunSim(std::string("--seed 5 --step ") + c.step + " --until 12 --turn 2:180 --trace formation", &status);
        ASSERT_EQ(status, 0) << out;
        Summary s = DivisionSummary(out, 0, 0);
        ASSERT_TRUE(s.found) << out;
        EXPECT_STREQ(s.state, "straight");
        EXPECT_FLOAT_EQ(s.heading, 180.0f);
        EXPECT_LT(s.headingError, 0.01f);
        EXPECT_LT(s.straightError, 3.0f);
        EXPECT_GT(s.anyError, 100.0f) << "while turning the line leaves its straight-line stations";
        // The closing line tells only how the run ended; this trace line proves that the turn took
        // place on the way.
        EXPECT_NE(out.find("side 0 div 0 ships 3 turning"), std::string::npos);
        Summary enemy = DivisionSummary(out, 1, 0);
        // The enemy is the AI's to steer: it may turn away from the column, but never takes the player's order.
        ASSERT_TRUE(enemy.found) << out;
        EXPECT_NE(enemy.heading, 180.0f) << "the order is the player's";
    }
}

// The shipped test scenario: four destroyers in column at 25 knots turn to 090.
TEST(FormationTrace, TheColumnTurnScenario)
{
    std::string data = testsupport::GamedataPath("");
    std::string more = "--seed 11 --step 0.1 --until 12 --turn 3:90 --trace formation";
    int status = 0;
    std::string out = RunSim(more, &status, data, "Scenarios/Tests/Column Turn.scn");
    ASSERT_EQ(status, 0) << out;
    Summary s = DivisionSummary(out, 0, 0);
    ASSERT_TRUE(s.found) << out;
    EXPECT_STREQ(s.state, "straight");
    EXPECT_FLOAT_EQ(s.heading, 90.0f);
    EXPECT_LT(s.headingError, 0.01f);
    EXPECT_LT(s.straightError, 3.0f);
    EXPECT_NE(out.find("side 0 div 0 ships 4 turning"), std::string::npos);
    // Runs the command a second time and compares the whole trace, not just the summary.
    EXPECT_EQ(out, RunSim(more, nullptr, data, "Scenarios/Tests/Column Turn.scn")) << "same seed, same run";
}

TEST(FormationTrace, SameSeedSameChecksumWithATurn)
{
    std::string a = RunSim("--seed 9 --step 0.5 --until 8 --turn 1:45");
    std::string b = RunSim("--seed 9 --step 0.5 --until 8 --turn 1:45");
    // Without this check two runs that printed nothing would compare equal.
    ASSERT_NE(a.find("checksum: "), std::string::npos);
    EXPECT_EQ(a, b);
}

TEST(FormationTrace, RefusesABadTurn)
{
    // In turn: no course at all, a course beyond the compass, a time that is no number, an empty
    // course and a trace name that must be refused.
    for (const char* bad : { "--turn 5", "--turn 5:400", "--turn x:10", "--turn 2:", "--trace wakes" }) {
        int status = 0;
        RunSim(std::string("--until 1 ") + bad, &status);
        EXPECT_NE(status, 0) << bad;
    }
}

} // namespace
