#pragma once
// What a session needs of a transport: a listening host, connections by
// handle, frames sent reliably (in order) or not, and polled events. ENet,
// the loopback network and the null link implement it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::net {

// The largest frame: a message and the session's head of 9 bytes.
constexpr size_t kMaxFrameSize = 100007 + 9;

struct LinkEvent {
    enum Kind { Connected, Disconnected, Frame } kind = Frame;
    int peer = -1;
    bool reliable = true; // how a frame travelled
    std::vector<uint8_t> data;
};

class Link {
public:
    virtual ~Link() = default;
    virtual bool Listen(uint16_t port) = 0;
    // Starts a connection; the handle, or -1. Connected or Disconnected follows through Poll.
    virtual int Connect(const std::string& host, uint16_t port) = 0;
    virtual bool Send(int peer, const uint8_t* data, size_t size, bool reliable) = 0;
    virtual bool Poll(LinkEvent& event) = 0;
    virtual void Disconnect(int peer) = 0;
    // Sends what is queued and lets the other ends run while a caller waits.
    virtual void Idle() = 0;
    virtual void Close() = 0;
};

} // namespace platform::net
