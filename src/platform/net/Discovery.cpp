/*
 * Finds game sessions over IPv4 UDP with two fixed-size datagrams, a 12-byte query and a 58-byte
 * answer. A host takes the query port with Answer and then calls Serve again and again; each valid
 * query waiting gets the current description sent back to its sender. A joiner calls Ask, then
 * Poll for as long as answers may come in. Both roles use one socket opened on first need, and
 * since the query leaves from that socket, the answers return to it. Receiving does not block, but
 * resolving a typed host name in Ask can.
 */
#include "platform/net/Discovery.h"

#include "platform/Log.h"

#include <arpa/inet.h>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::net {

namespace {

constexpr uint8_t kQueryMagic[4] = { 'T', 'M', 'Q', '1' };
constexpr uint8_t kAnswerMagic[4] = { 'T', 'M', 'A', '1' };
constexpr size_t kQuerySize = 12;
// Magic, five 32-bit fields, the port and the name: 4 + 20 + 2 + 32 = 58 bytes. EncodeAnswer and
// DecodeAnswer write the resulting offsets as plain numbers, so a change here has to be made in
// both.
constexpr size_t kAnswerSize = 4 + 4 * 5 + 2 + 32;

// Writes the low byte first whatever the machine's own order, so 0x01020304 is sent as 04 03 02
// 01; Get32 is its inverse.
void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

class UdpDiscovery : public Discovery {
public:
    ~UdpDiscovery() override
    {
        if (fd >= 0)
            close(fd);
    }

    bool Answer(uint16_t queryPort) override
    {
        if (!Open())
            return false;
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        a.sin_port = htons(queryPort);
        // Queries arrive at a port known in advance, so a host has to bind. Ask needs no bind: the
        // system picks a port at the first sendto.
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            platform::DebugPrintf("UdpDiscovery::Answer() - query port %u cannot be taken\n", queryPort);
            return false;
        }
        return true;
    }

    void Serve(const SessionDesc& desc, uint16_t gamePort) override
    {
        if (fd < 0)
            return;
        uint8_t in[64];
        sockaddr_in from {};
        socklen_t fromSize = sizeof from;
        ssize_t n;
        // Drains the socket until recvfrom fails, which with MSG_DONTWAIT is also how an empty
        // queue shows. The test is >= 0 because an empty datagram returns 0 and must not end the
        // loop.
        while ((n = recvfrom(fd, in, sizeof in, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromSize)) >= 0) {
            if (IsQuery(in, static_cast<size_t>(n))) {
                uint8_t out[kAnswerSize];
                size_t size = EncodeAnswer(desc, gamePort, out, sizeof out);
                sendto(fd, out, size, 0, reinterpret_cast<sockaddr*>(&from), fromSize);
            }
            // recvfrom overwrites fromSize with the length it stored, so the full size is restored
            // before the next call.
            fromSize = sizeof from;
        }
    }

    bool Ask(const std::string& host, uint16_t queryPort) override
    {
        if (fd < 0 && !Open())
            return false;
        uint8_t query[kQuerySize];
        std::memcpy(query, kQueryMagic, 4);
        Put32(query + 4, kApplicationId);
        Put32(query + 8, kProtocolVersion);
        bool sent = false;
        if (!host.empty()) {
            addrinfo hints {};
            hints.ai_family = AF_INET;
            hints.ai_socktype = SOCK_DGRAM;
            addrinfo* list = nullptr;
            if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || !list)
                return false;
            // Uses the first address found, copied out because freeaddrinfo releases the list.
            sockaddr_in a = *reinterpret_cast<sockaddr_in*>(list->ai_addr);
            freeaddrinfo(list);
            a.sin_port = htons(queryPort);
            return sendto(fd, query, sizeof query, 0, reinterpret_cast<sockaddr*>(&a), sizeof a) >= 0;
        }
        // Every interface's broadcast address, and loopback, which has none.
        int on = 1;
        // Without this option the system refuses to send to a broadcast address.
        setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        ifaddrs* list = nullptr;
        if (getifaddrs(&list) == 0) {
            for (ifaddrs* i = list; i; i = i->ifa_next) {
                if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP))
                    continue;
                sockaddr_in a {};
                if ((i->ifa_flags & IFF_BROADCAST) && i->ifa_broadaddr)
                    a = *reinterpret_cast<sockaddr_in*>(i->ifa_broadaddr);
                else if (i->ifa_flags & IFF_LOOPBACK)
                    a = *reinterpret_cast<sockaddr_in*>(i->ifa_addr);
                else
                    continue;
                a.sin_family = AF_INET;
                a.sin_port = htons(queryPort);
                // One interface that accepts the query is enough for true; a failed send does not
                // stop the loop.
                sent |= sendto(fd, query, sizeof query, 0, reinterpret_cast<sockaddr*>(&a), sizeof a) >= 0;
            }
            freeifaddrs(list);
        }
        return sent;
    }

    bool Poll(FoundSession& found) override
    {
        if (fd < 0)
            return false;
        // Larger than an answer, so a datagram of 60 bytes is seen as 60 and refused, not cut to
        // 58 and taken for a match.
        uint8_t in[128];
        sockaddr_in from {};
        socklen_t fromSize = sizeof from;
        ssize_t n;
        while ((n = recvfrom(fd, in, sizeof in, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromSize)) >= 0) {
            fromSize = sizeof from;
            if (!DecodeAnswer(in, static_cast<size_t>(n), found))
                continue;
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
            // An answer carries the game port but no address, so the host is the datagram's
            // sender.
            found.address.host = text;
            return true;
        }
        return false;
    }

private:
    bool Open()
    {
        if (fd >= 0)
            return true;
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        if (fd < 0)
            return false;
        int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        return true;
    }

    int fd = -1;
};

class NullDiscovery : public Discovery {
public:
    bool Answer(uint16_t) override { return false; }
    void Serve(const SessionDesc&, uint16_t) override { }
    bool Ask(const std::string&, uint16_t) override { return false; }
    bool Poll(FoundSession&) override { return false; }
};

} // namespace

bool IsQuery(const uint8_t* data, size_t size)
{
    // The size is compared first, so memcmp does not run past a short datagram. The id and version
    // in the query are not looked at: a host answers joiners of other versions too, and they learn
    // its version from the answer.
    return size == kQuerySize && std::memcmp(data, kQueryMagic, 4) == 0;
}

size_t EncodeAnswer(const SessionDesc& desc, uint16_t gamePort, uint8_t* out, size_t room)
{
    if (room < kAnswerSize)
        return 0;
    std::memset(out, 0, kAnswerSize);
    std::memcpy(out, kAnswerMagic, 4);
    Put32(out + 4, desc.applicationId);
    Put32(out + 8, desc.version);
    Put32(out + 12, desc.kind);
    Put32(out + 16, desc.state);
    Put32(out + 20, static_cast<uint32_t>(desc.players));
    out[24] = static_cast<uint8_t>(gamePort);
    out[25] = static_cast<uint8_t>(gamePort >> 8);
    // At most 31 bytes are copied over the zeroed buffer, so byte 57 stays 0 and a longer name is
    // cut but still terminated.
    std::strncpy(reinterpret_cast<char*>(out + 26), desc.name.c_str(), 31);
    return kAnswerSize;
}

bool DecodeAnswer(const uint8_t* data, size_t size, FoundSession& found)
{
    if (size != kAnswerSize || std::memcmp(data, kAnswerMagic, 4) != 0)
        return false;
    // Checked before anything is written, so a refused datagram leaves found as it was. A negative
    // count, sent as a huge unsigned number, fails here as well.
    uint32_t players = Get32(data + 20);
    if (players > 255)
        return false;
    found.desc.applicationId = Get32(data + 4);
    found.desc.version = Get32(data + 8);
    found.desc.kind = Get32(data + 12);
    found.desc.state = Get32(data + 16);
    found.desc.players = static_cast<int>(players);
    // Low byte first: 26510 travels as 142, 103, and 142 + 103 * 256 = 26510.
    found.address.port = static_cast<uint16_t>(data[24] | data[25] << 8);
    found.desc.name.clear();
    for (size_t i = 26; i < kAnswerSize - 1 && data[i]; ++i)
        found.desc.name.push_back(data[i] >= 32 && data[i] < 127 ? static_cast<char>(data[i]) : '?');
    return true;
}

std::unique_ptr<Discovery> MakeUdpDiscovery()
{
    return std::make_unique<UdpDiscovery>();
}

std::unique_ptr<Discovery> MakeNullDiscovery()
{
    return std::make_unique<NullDiscovery>();
}

} // namespace platform::net
