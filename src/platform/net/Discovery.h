#pragma once
// Finding sessions: a joiner asks on the query port, by the typed address or
// by broadcast on every interface (loopback included); a host answers with
// its application id, version, name, state and number of players. Answers of
// other programs are listed too, marked as not joinable by their id.

#include "platform/net/Session.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform::net {

constexpr uint16_t kDefaultGamePort = 26510;
constexpr uint16_t kDefaultQueryPort = 26511;

struct FoundSession {
    Address address; // where to join
    SessionDesc desc;
};

class Discovery {
public:
    virtual ~Discovery() = default;
    // Host: starts answering on the query port.
    virtual bool Answer(uint16_t queryPort) = 0;
    // Host: answers the queries that have come with this description and game port.
    virtual void Serve(const SessionDesc& desc, uint16_t gamePort) = 0;
    // Joiner: asks one address, or every interface by broadcast when host is empty.
    virtual bool Ask(const std::string& host, uint16_t queryPort) = 0;
    // Joiner: the next answer; false when none is waiting.
    virtual bool Poll(FoundSession& found) = 0;
};

std::unique_ptr<Discovery> MakeUdpDiscovery();
std::unique_ptr<Discovery> MakeNullDiscovery();

// The query and answer datagrams (README.md); exposed for the fuzz target and tests.
bool DecodeAnswer(const uint8_t* data, size_t size, FoundSession& found);
size_t EncodeAnswer(const SessionDesc& desc, uint16_t gamePort, uint8_t* out, size_t room);
bool IsQuery(const uint8_t* data, size_t size);

} // namespace platform::net
