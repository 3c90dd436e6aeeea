#pragma once
// The network battle of battlesim --host and --join.

#include <cstdint>
#include <string>

struct NetworkOptions {
    bool host = false;
    std::string address; // joiner: the host's address
    uint16_t port = 26510;
    std::string scenario; // host: the scenario to share
    long seed = 1;
    double step = 0.1;
    double speed = 1.0; // game seconds per second of the clock
    double untilMinutes = -1.0;
    uint32_t waitMs = 30000; // for a joiner, for the huddle
    uint32_t endWaitMs = 60000;
};

// The working folder must be the data folder with the data loaded. Exit code for main.
int RunNetworkBattle(const NetworkOptions& options);
