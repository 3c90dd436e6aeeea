// Shared main of the test programs: headless drivers unless a test asks
// otherwise, no real waits, and the --update-golden flag.
#include "platform/Time.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace testsupport {
extern bool updateGoldenFlag;
}

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    platform::SetSleepFunction([](uint32_t) {});
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--update-golden") == 0)
            testsupport::updateGoldenFlag = true;
    }
    if (std::getenv("TM_UPDATE_GOLDEN"))
        testsupport::updateGoldenFlag = true;
    return RUN_ALL_TESTS();
}
