/*
 * Wraps the standard clocks and routes waits through one replaceable function that Sleep calls and
 * SetSleepFunction sets.
 */
#include "platform/Time.h"

#include <chrono>
#include <thread>

namespace platform {

namespace {
std::function<void(uint32_t)> sleepFunction;
}

uint32_t TimeMs()
{
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so the value wraps after about 49.7 days; unsigned
    // subtraction still gives the elapsed time across one wrap.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void Sleep(uint32_t ms)
{
    if (sleepFunction) {
        sleepFunction(ms);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SetSleepFunction(std::function<void(uint32_t)> sleeper)
{
    sleepFunction = std::move(sleeper);
}

int64_t WallClockSeconds()
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace platform
