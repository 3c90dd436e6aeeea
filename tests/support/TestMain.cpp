// Shared main of the test programs: headless drivers unless a test asks
// otherwise, no real waits, the battle as the ships' and divisions' context
// (each test loads the tables it needs), and the --update-golden flag.
#include "battle/GameWorld.h"
#include "platform/Time.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace testsupport {
extern bool updateGoldenFlag;
}

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    platform::SetSleepFunction([](uint32_t) {});
    InstallWorldAsBattleContext();
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--update-golden") == 0)
            testsupport::updateGoldenFlag = true;
    }
    if (std::getenv("TM_UPDATE_GOLDEN"))
        testsupport::updateGoldenFlag = true;
    return RUN_ALL_TESTS();
}
