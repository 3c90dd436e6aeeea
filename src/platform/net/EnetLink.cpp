// The link over ENet: one host object, channel 0 reliable, channel 1 not.

#include "platform/Log.h"
#include "platform/net/Link.h"
#include "platform/net/Session.h"

#include <deque>
#include <enet/enet.h>
#include <mutex>

namespace platform::net {

namespace {

// Starts ENet once per process, however many links are made and from whichever thread. A failure
// is remembered and not tried again, and the shutdown is registered only after a successful start.
bool StartEnet()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        ready = enet_initialize() == 0;
        if (ready)
            std::atexit(enet_deinitialize);
        else
            platform::DebugOutput("EnetLink - WARNING: ENet could not start\n");
    });
    return ready;
}

constexpr size_t kPeers = kMaxPlayers + 4; // a few spare for those who are refused
constexpr uint8_t kReliableChannel = 0;
constexpr uint8_t kUnreliableChannel = 1;

// Holds one ENet host, which either listens for many peers or connects to a single one. A peer's
// handle is its index in the host's peer array, which stays in place until Close destroys the
// host; ENet reuses slots, so after Disconnected the same number can come to mean another machine.
class EnetLink : public Link {
public:
    ~EnetLink() override { Close(); }

    bool Listen(uint16_t port) override
    {
        // Drops any earlier host first, so calling again changes the role or port without leaking
        // the old one.
        Close();
        if (!StartEnet())
            return false;
        ENetAddress address;
        address.host = ENET_HOST_ANY;
        address.port = port;
        host = enet_host_create(&address, kPeers, 2, 0, 0);
        if (!host) {
            platform::DebugPrintf("EnetLink::Listen() - port %u cannot be taken\n", port);
            return false;
        }
        // ENet's own default limit is far higher; this makes it refuse packets larger than the
        // biggest frame the session can build.
        host->maximumPacketSize = kMaxFrameSize;
        return true;
    }

    int Connect(const std::string& name, uint16_t port) override
    {
        Close();
        if (!StartEnet())
            return -1;
        // The null address makes a host that accepts no incoming connections. With a single peer
        // slot, the handle returned below is 0.
        host = enet_host_create(nullptr, 1, 2, 0, 0);
        if (!host)
            return -1;
        host->maximumPacketSize = kMaxFrameSize;
        ENetAddress address;
        // Resolving a name can block the caller. When this or a later step fails the host stays
        // allocated, and the next Close, Listen or Connect releases it.
        if (enet_address_set_host(&address, name.c_str()) != 0) {
            platform::DebugPrintf("EnetLink::Connect() - no address \"%s\"\n", name.c_str());
            return -1;
        }
        address.port = port;
        ENetPeer* peer = enet_host_connect(host, &address, 2, 0);
        if (!peer)
            return -1;
        // The connection has merely been started here; its outcome comes through Poll, which must
        // be called for the handshake to advance.
        return Handle(peer);
    }

    bool Send(int peer, const uint8_t* data, size_t size, bool reliable) override
    {
        ENetPeer* p = PeerOf(peer);
        if (!p || size == 0 || size > kMaxFrameSize)
            return false;
        // Unreliable frames too large for one datagram go in unreliable fragments.
        enet_uint32 flags = reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
        // ENet copies the bytes, so the caller may reuse its buffer as soon as Send returns.
        ENetPacket* packet = enet_packet_create(data, size, flags);
        if (!packet)
            return false;
        // A successful send hands the packet to ENet, which frees it later; after a failed one it
        // still belongs to this code and has to be destroyed here.
        if (enet_peer_send(p, reliable ? kReliableChannel : kUnreliableChannel, packet) != 0) {
            enet_packet_destroy(packet);
            return false;
        }
        return true;
    }

    bool Poll(LinkEvent& out) override
    {
        if (!host)
            return false;
        ENetEvent e;
        // A timeout of 0 makes this return at once. The call also sends queued packets, resends
        // lost ones and detects timeouts, so the link needs regular polling even when no frame is
        // expected.
        while (enet_host_service(host, &e, 0) > 0) {
            switch (e.type) {
            case ENET_EVENT_TYPE_CONNECT:
                // A machine that stops answering is given up within ten seconds.
                enet_peer_timeout(e.peer, 0, 3000, 10000);
                out.kind = LinkEvent::Connected;
                out.peer = Handle(e.peer);
                out.data.clear();
                return true;
            case ENET_EVENT_TYPE_DISCONNECT:
                out.kind = LinkEvent::Disconnected;
                out.peer = Handle(e.peer);
                // Emptied because the caller may pass the same event again, still holding the
                // bytes of an earlier frame.
                out.data.clear();
                e.peer->data = nullptr;
                return true;
            case ENET_EVENT_TYPE_RECEIVE:
                out.kind = LinkEvent::Frame;
                out.peer = Handle(e.peer);
                out.reliable = e.channelID == kReliableChannel;
                // The packet of a receive event belongs to the receiver, so its bytes are copied
                // out before it is destroyed.
                out.data.assign(e.packet->data, e.packet->data + e.packet->dataLength);
                enet_packet_destroy(e.packet);
                return true;
            default:
                break;
            }
        }
        return false;
    }

    void Disconnect(int peer) override
    {
        if (ENetPeer* p = PeerOf(peer)) {
            // Unlike an immediate disconnect, this lets packets already queued for the peer go out
            // first. The flush starts the sending now instead of at the next Poll.
            enet_peer_disconnect_later(p, 0);
            enet_host_flush(host);
        }
    }

    void Idle() override
    {
        // Sends without reading, so no event is lost to a caller that is waiting.
        if (host)
            enet_host_flush(host);
    }

    void Close() override
    {
        if (!host)
            return;
        // What is queued still goes out, then each peer is told goodbye; a short grace, not a wait.
        int open = 0;
        for (size_t i = 0; i < host->peerCount; ++i) {
            ENetPeer* p = &host->peers[i];
            if (p->state == ENET_PEER_STATE_CONNECTED) {
                enet_peer_disconnect_later(p, 0);
                ++open;
            }
        }
        ENetEvent e;
        // At most 50 rounds of up to 10 ms, so about half a second when a peer does not reply;
        // with two peers that both confirm in the third round it ends there. Frames that arrive
        // meanwhile are thrown away, not delivered, but still have to be freed.
        for (int waited = 0; open > 0 && waited < 500; waited += 10) {
            int r = enet_host_service(host, &e, 10);
            if (r > 0 && e.type == ENET_EVENT_TYPE_DISCONNECT)
                --open;
            else if (r > 0 && e.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(e.packet);
            else if (r < 0)
                break;
        }
        // Peers that did not finish in time are dropped on this side without a further message.
        for (size_t i = 0; i < host->peerCount; ++i) {
            if (host->peers[i].state != ENET_PEER_STATE_DISCONNECTED)
                enet_peer_reset(&host->peers[i]);
        }
        enet_host_destroy(host);
        // Marks the link as closed, which makes a second Close, such as the destructor's, do
        // nothing.
        host = nullptr;
    }

private:
    int Handle(ENetPeer* peer) const { return static_cast<int>(peer - host->peers); }
    ENetPeer* PeerOf(int handle) const
    {
        // Turns away -1, handles out of range and calls on a closed link. Whether the peer is
        // still connected is not checked; enet_peer_send refuses one that is not.
        if (!host || handle < 0 || static_cast<size_t>(handle) >= host->peerCount)
            return nullptr;
        return &host->peers[handle];
    }

    ENetHost* host = nullptr;
};

// Stands in where there is no network: it fails to listen, connect or send and reports no events,
// so callers need no null checks.
class NullLink : public Link {
public:
    bool Listen(uint16_t) override { return false; }
    int Connect(const std::string&, uint16_t) override { return -1; }
    bool Send(int, const uint8_t*, size_t, bool) override { return false; }
    bool Poll(LinkEvent&) override { return false; }
    void Disconnect(int) override { }
    void Idle() override { }
    void Close() override { }
};

} // namespace

std::unique_ptr<Session> MakeEnetSession()
{
    return std::make_unique<Session>(std::make_unique<EnetLink>());
}

std::unique_ptr<Session> MakeNullSession()
{
    return std::make_unique<Session>(std::make_unique<NullLink>());
}

} // namespace platform::net
