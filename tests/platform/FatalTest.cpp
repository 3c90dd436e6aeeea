/*
 * Ends a child process through FatalError once for each box setting, then matches its whole stderr
 * output and its exit code.
 */
#include "platform/Fatal.h"

#include "platform/Log.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace {

void BoxToStderr(const char* text)
{
    std::fprintf(stderr, "[box] %s\n", text);
}

// A box that fails in its turn, as a broken picture might.
void FailingBox(const char* text)
{
    // Printed before the nested call, so the pattern can prove the box was entered once only.
    std::fprintf(stderr, "[box] %s\n", text);
    platform::FatalError("the box failed");
}

TEST(FatalError, LogsTheLineShowsTheBoxOnceAndEndsWithTheFailureCode)
{
    // This style runs the test program afresh for each child instead of continuing from a bare
    // fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* name;
        platform::FatalErrorBox box;
        const char* stderrPattern;
    } cases[] = {
        { "no box: the log only", nullptr, "^the text\n$" },
        { "the line, then the box", BoxToStderr, "^the text\n\\[box\\] the text\n$" },
        { "a fatal error inside the box ends at once", FailingBox, "^the text\n\\[box\\] the text\nthe box failed\n$" },
    };
    platform::SetLogToStderr(true);
    for (const auto& c : cases) {
        // The box is set inside the child, so the setting never reaches the parent or the next
        // case.
        EXPECT_EXIT(
            {
                platform::SetFatalErrorBox(c.box);
                platform::FatalError("the text");
            },
            ::testing::ExitedWithCode(platform::kFatalExitCode), c.stderrPattern)
            << c.name;
    }
    platform::SetLogToStderr(false);
}

} // namespace
