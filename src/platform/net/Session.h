#pragma once
// The network session in place of DirectPlay: one host and its joiners. The
// host accepts players, gives each a non-zero id it never hands out again,
// relays every message and stamps it with the id of the connection it came
// on, so a joiner cannot speak for anybody else. Guaranteed messages travel
// reliably and in order, the others may be lost. Everything is polled from
// the caller's thread. Back ends: ENet over UDP, an in-process loopback
// network for tests (with loss, delay and reordering), and null (nothing
// connects). Wire formats are in README.md beside this header.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::net {

using PlayerId = uint32_t;
// The addressee "every other player"; as a sender, the session itself.
constexpr PlayerId kAllPlayers = 0;

// The largest message a session carries: a scenario file of 99999 bytes and
// its 8-byte head. Anything larger is refused, sent or received.
constexpr size_t kMaxMessageSize = 100007;
constexpr int kMaxPlayers = 4;
constexpr int kMaxNameLength = 31;

// This program's sessions: others answering on the port are listed as not joinable.
constexpr uint32_t kApplicationId = 0x544D5350u; // "PSMT"
constexpr uint32_t kProtocolVersion = 1;

struct SessionDesc {
    std::string name;
    uint32_t applicationId = kApplicationId;
    uint32_t version = kProtocolVersion;
    uint32_t kind = 2; // what kind of session the program runs; 2 for a battle session
    uint32_t state = 0; // 0 open, 2 started
    int players = 0;
};

struct PlayerInfo {
    PlayerId id = 0;
    std::string name;
};

enum class EventKind {
    Message, // bytes from a player
    PlayerJoined,
    PlayerLeft,
    SessionLost,
};

struct Event {
    EventKind kind = EventKind::Message;
    PlayerId from = 0; // sender of a message; the player who joined or left
    std::vector<uint8_t> bytes;
};

enum class Result {
    Ok,
    NoMessages,
    NotOpen,
};

// Where a session answers: a host name or dotted address and a port.
struct Address {
    std::string host;
    uint16_t port = 0;
};

class Link;

class Session {
public:
    explicit Session(std::unique_ptr<Link> link);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Creates a session on the port with the local player; false when the port cannot be taken.
    bool Host(uint16_t port, const SessionDesc& desc, const std::string& playerName);
    // Joins the session at the address; false when it cannot be reached in timeoutMs of real time, refuses the player
    // (full, name taken, started, another program) or drops.
    bool Join(const Address& address, const std::string& playerName, uint32_t timeoutMs = 5000);
    void Close();

    bool IsOpen() const;
    bool IsHost() const { return hosting; }
    PlayerId LocalId() const { return localId; }
    PlayerId HostId() const { return hostId; }
    // Why the last Join failed, for the log.
    const std::string& LastError() const { return lastError; }

    // Sends to one player or to kAllPlayers (everyone but the sender); false when the
    // message is empty, too large, the session is closed or the addressee is unknown.
    bool Send(PlayerId to, const void* data, size_t size, bool guaranteed);
    // The next event; NoMessages when there is none. Serves the connections first.
    Result Receive(Event& out);

    std::vector<PlayerInfo> Players() const { return players; }
    SessionDesc GetDesc() const { return desc; }
    // Host only: changes the description the joiners and the session lists see.
    bool SetDesc(const SessionDesc& changed);

    // Moves what has arrived into the queue of events; Receive calls it.
    void Service();

private:
    struct Peer;
    void HandleFrame(int peer, const uint8_t* data, size_t size, bool reliable);
    void HandleHostFrame(int peer, const uint8_t* data, size_t size, bool reliable);
    void HandleJoinerFrame(const uint8_t* data, size_t size);
    void DropPeer(int peer, bool announce);
    void SendFrame(int peer, const std::vector<uint8_t>& frame, bool reliable);
    void Broadcast(const std::vector<uint8_t>& frame, int exceptPeer);
    void Deliver(PlayerId from, PlayerId to, const uint8_t* data, size_t size, bool guaranteed);
    void AddPlayer(PlayerId id, const std::string& name);
    void RemovePlayer(PlayerId id);
    std::vector<uint8_t> DescFrame() const;

    std::unique_ptr<Link> link;
    bool hosting = false;
    bool joined = false;
    bool lost = false;
    PlayerId localId = 0;
    PlayerId hostId = 0;
    PlayerId nextId = 1;
    int hostPeer = -1;
    int joinState = 0; // 0 none, 1 waiting, 2 accepted, 3 refused
    SessionDesc desc;
    std::vector<PlayerInfo> players;
    std::vector<Peer> peers;
    std::vector<Event> queue;
    std::string lastError;
};

std::unique_ptr<Session> MakeEnetSession();
std::unique_ptr<Session> MakeNullSession();

} // namespace platform::net
