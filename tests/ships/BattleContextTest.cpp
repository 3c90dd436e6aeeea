/*
 * Checks with a death test that asking for the battle while none is installed ends the process
 * with the fatal exit code.
 */
#include "ships/BattleContext.h"

#include "platform/Fatal.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

namespace {

TEST(BattleContextTest, AskingForTheBattleWithNoneInstalledIsAFatalError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The death test matches its pattern against standard error, so the log must go there first.
    platform::SetLogToStderr(true);
    EXPECT_EXIT(
        {
            SetBattleContext(nullptr);
            Battle();
        },
        ::testing::ExitedWithCode(platform::kFatalExitCode), "Battle\\(\\) - no battle context installed");
    platform::SetLogToStderr(false);
}

} // namespace
