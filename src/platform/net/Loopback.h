#pragma once
// An in-process network for tests: sessions made from one LoopbackNetwork
// reach each other by port, with no socket. Guaranteed frames arrive in
// order; the others may be lost, held back and reordered as the conditions
// say (drawn from their own seed, so a run repeats). While a session waits
// to join, the network serves the other sessions of this thread, so host and
// joiner can run in one thread; sessions used from several threads turn that off.

#include "platform/net/Discovery.h"
#include "platform/net/Session.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::net {

struct LoopbackConditions {
    int lossPercent = 0; // of the frames not guaranteed
    int delayPolls = 0; // polls of the receiving end before a frame arrives
    bool reorder = false; // frames not guaranteed may overtake each other
    uint32_t seed = 1;
    bool serveOthersWhileWaiting = true;
};

class LoopbackNetwork {
public:
    explicit LoopbackNetwork(LoopbackConditions conditions = {});
    ~LoopbackNetwork();
    LoopbackNetwork(const LoopbackNetwork&) = delete;
    LoopbackNetwork& operator=(const LoopbackNetwork&) = delete;

    std::unique_ptr<Session> MakeSession();
    // Lists the hosted sessions of this network, whatever address is asked.
    std::unique_ptr<Discovery> MakeDiscovery();
    void SetConditions(const LoopbackConditions& c);
    // Ends every connection of the session's end at once, as a pulled cable would.
    void Cut(const Session& session);

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

} // namespace platform::net
