/*
 * Runs both roles of a networked game session over a polled link and turns what arrives into a
 * queue of events. Host and Join first close whatever was open, then set the role. From then on
 * Receive drives the work: it calls Service, which polls the link, and frames go to the host's or
 * the joiner's handler. A joiner sends its data to the host, where Deliver passes it on. Ids given
 * out in the join handshake tie connections to the player table. Nothing here takes a lock, so
 * calls must not overlap between threads.
 */
#include "platform/net/Session.h"

#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/net/Link.h"

#include <algorithm>
#include <cstring>

namespace platform::net {

namespace {

// Frame kinds of the session's own head (README.md).
enum FrameKind : uint8_t {
    kFrameJoin = 1,
    kFrameAccept = 2,
    kFrameRefuse = 3,
    kFramePlayerAdded = 4,
    kFramePlayerGone = 5,
    kFrameDesc = 6,
    kFrameData = 7,
};

constexpr size_t kNameField = 32;
constexpr size_t kDataHead = 9; // kind, from, to
// 1 kind byte, a 32-byte name and five 32-bit numbers make 53 bytes. DescFrame writes this layout,
// and the joiner reads it back by fixed offsets, so the three places must change together.
constexpr size_t kDescSize = 1 + kNameField + 4 * 5;

enum RefuseReason : uint8_t { kRefuseFull = 1, kRefuseName = 2, kRefuseStarted = 3, kRefuseProgram = 4 };

// Appends the low byte first, whatever the machine's own byte order: 0x544D5350 goes out as 50 53
// 4D 54. Get32 reads it back in the same order.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t Get32(const uint8_t* p)
{
    // Each byte is widened to unsigned before its shift; a plain byte would become a signed int,
    // and a value of 128 or more shifted by 24 would not fit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void PutName(std::vector<uint8_t>& out, const std::string& name)
{
    // The field starts out zeroed and at most 31 characters are copied, so the last byte stays
    // zero. A 40-character name is cut to 31, and a short one is padded with zeros to the fixed
    // width.
    char field[kNameField] = {};
    std::strncpy(field, name.c_str(), kNameField - 1);
    out.insert(out.end(), field, field + kNameField);
}

// A name field from a peer: cut at its terminator or at 31 characters, printable bytes only.
std::string GetName(const uint8_t* p)
{
    std::string name;
    for (size_t i = 0; i < kNameField - 1 && p[i]; ++i)
        name.push_back(p[i] >= 32 && p[i] < 127 ? static_cast<char>(p[i]) : '?');
    return name;
}

// Unknown codes from a peer get a general text, so the result is never null.
const char* RefuseText(uint8_t reason)
{
    switch (reason) {
    case kRefuseFull:
        return "the session is full";
    case kRefuseName:
        return "a player of that name is in the session";
    case kRefuseStarted:
        return "the session has started";
    case kRefuseProgram:
        return "the session belongs to another program or version";
    default:
        return "refused";
    }
}

} // namespace

// One connection at the host. The id is the key into the player table, while the handle is the
// link's name for the connection.
struct Session::Peer {
    int handle = -1;
    PlayerId id = 0; // 0 until the peer has joined
};

Session::Session(std::unique_ptr<Link> l)
    : link(std::move(l))
{
}

Session::~Session()
{
    Close();
}

bool Session::IsOpen() const
{
    // A lost session still has joined set: it counts as closed here, yet Receive goes on handing
    // out the events left in the queue.
    return (hosting || joined) && !lost;
}

// Returns to the idle state and drops undelivered events. The description and the last error text
// stay. It can be called repeatedly, and Host, Join and the destructor rely on that.
void Session::Close()
{
    if (link)
        link->Close();
    hosting = joined = lost = false;
    localId = hostId = 0;
    hostPeer = -1;
    joinState = 0;
    players.clear();
    peers.clear();
    queue.clear();
}

bool Session::Host(uint16_t port, const SessionDesc& d, const std::string& playerName)
{
    Close();
    if (!link->Listen(port)) {
        lastError = "the port cannot be taken";
        return false;
    }
    hosting = true;
    desc = d;
    // The caller's application id and version are overwritten, because joiners are checked against
    // the constants and the description must agree with them.
    desc.applicationId = kApplicationId;
    desc.version = kProtocolVersion;
    // Numbering restarts with each hosted session: the host becomes player 1 and the first joiner
    // 2. Id 0 stays free because it means everyone as an addressee and not joined in a Peer.
    nextId = 1;
    localId = hostId = nextId++;
    AddPlayer(localId, playerName.substr(0, kMaxNameLength));
    return true;
}

// Blocks until the host accepts, refuses or drops the connection, or the time runs out.
// HandleJoinerFrame reports the outcome through joinState, and lastError starts as "no answer" so
// that a plain timeout needs no further handling.
bool Session::Join(const Address& address, const std::string& playerName, uint32_t timeoutMs)
{
    Close();
    hostPeer = link->Connect(address.host, address.port);
    if (hostPeer < 0) {
        lastError = "no such address";
        return false;
    }
    joinState = 1;
    lastError = "no answer";
    bool asked = false;
    // A real network needs real time to answer, whatever the sleep does.
    uint32_t start = platform::TimeMs();
    for (;;) {
        LinkEvent e;
        while (link->Poll(e)) {
            // The join request waits for the connection to be up, and asked keeps it from being
            // sent twice.
            if (e.kind == LinkEvent::Connected && e.peer == hostPeer && !asked) {
                std::vector<uint8_t> frame { kFrameJoin };
                Put32(frame, kApplicationId);
                Put32(frame, kProtocolVersion);
                PutName(frame, playerName.substr(0, kMaxNameLength));
                link->Send(hostPeer, frame.data(), frame.size(), true);
                asked = true;
            } else if (e.kind == LinkEvent::Disconnected && e.peer == hostPeer) {
                joinState = joinState == 3 ? 3 : 0;
                if (joinState == 0)
                    lastError = "the host closed the connection";
            } else if (e.kind == LinkEvent::Frame && e.peer == hostPeer) {
                HandleJoinerFrame(e.data.data(), e.data.size());
            }
            // Polling stops as soon as the attempt is decided. Events behind the accept frame are
            // left for Service, which handles them once joined is set.
            if (joinState != 1)
                break;
        }
        if (joinState == 2) {
            joined = true;
            return true;
        }
        // The time is checked after polling, so even a timeout of 0 polls the link once.
        if (joinState != 1 || platform::TimeMs() - start > timeoutMs)
            break;
        link->Idle();
        platform::Sleep(10);
    }
    // A failed attempt leaves no trace except lastError. The player table needs clearing too,
    // since an accept frame carrying a zero id fills it before the attempt is turned down.
    link->Close();
    hostPeer = -1;
    joinState = 0;
    players.clear();
    queue.clear();
    return false;
}

bool Session::SetDesc(const SessionDesc& changed)
{
    if (!hosting)
        return false;
    desc = changed;
    desc.applicationId = kApplicationId;
    desc.version = kProtocolVersion;
    // The count comes from the player table, not from the caller's description.
    desc.players = static_cast<int>(players.size());
    Broadcast(DescFrame(), -1);
    return true;
}

// Takes the player count from the table. The accept frame reuses everything after the kind byte.
std::vector<uint8_t> Session::DescFrame() const
{
    std::vector<uint8_t> frame { kFrameDesc };
    PutName(frame, desc.name);
    Put32(frame, desc.applicationId);
    Put32(frame, desc.version);
    Put32(frame, desc.kind);
    Put32(frame, desc.state);
    Put32(frame, static_cast<uint32_t>(players.size()));
    return frame;
}

// Used in both roles, and keeps desc.players equal to the table's size. It does not look for
// duplicates; callers check the id or have just made it.
void Session::AddPlayer(PlayerId id, const std::string& name)
{
    players.push_back({ id, name });
    desc.players = static_cast<int>(players.size());
}

void Session::RemovePlayer(PlayerId id)
{
    players.erase(std::remove_if(players.begin(), players.end(), [id](const PlayerInfo& p) { return p.id == id; }),
        players.end());
    desc.players = static_cast<int>(players.size());
}

void Session::SendFrame(int peer, const std::vector<uint8_t>& frame, bool reliable)
{
    link->Send(peer, frame.data(), frame.size(), reliable);
}

void Session::Broadcast(const std::vector<uint8_t>& frame, int exceptPeer)
{
    for (const Peer& p : peers) {
        // Connections that have not joined get nothing. Pass -1 to leave nobody out.
        if (p.id != 0 && p.handle != exceptPeer)
            SendFrame(p.handle, frame, true);
    }
}

// There are three ways out: a message to oneself goes straight into the queue, the host delivers
// directly, and a joiner sends a data frame to the host for relaying. On the host, true means the
// message was handed over, not that it arrived.
bool Session::Send(PlayerId to, const void* data, size_t size, bool guaranteed)
{
    if (!IsOpen() || !data || size == 0 || size > kMaxMessageSize)
        return false;
    if (to != kAllPlayers
        && std::none_of(players.begin(), players.end(), [to](const PlayerInfo& p) { return p.id == to; }))
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Short-circuited for both roles, because Deliver skips the sender and would drop a message
    // from the host to itself.
    if (to == localId) {
        Event e;
        e.from = localId;
        e.bytes.assign(bytes, bytes + size);
        queue.push_back(std::move(e));
        return true;
    }
    if (hosting) {
        Deliver(localId, to, bytes, size, guaranteed);
        return true;
    }
    std::vector<uint8_t> frame { kFrameData };
    Put32(frame, localId);
    Put32(frame, to);
    frame.insert(frame.end(), bytes, bytes + size);
    return link->Send(hostPeer, frame.data(), frame.size(), guaranteed);
}

// Host: hands a message from a player to its addressees, local or over their connections.
void Session::Deliver(PlayerId from, PlayerId to, const uint8_t* data, size_t size, bool guaranteed)
{
    // The host's own broadcast must not come back to it as an event, hence the test on the sender.
    if ((to == kAllPlayers || to == localId) && from != localId) {
        Event e;
        e.from = from;
        e.bytes.assign(data, data + size);
        queue.push_back(std::move(e));
    }
    std::vector<uint8_t> frame;
    for (const Peer& p : peers) {
        // With players 1 (host), 2 and 3, a message from 2 to everyone is queued locally and sent
        // to 3 alone.
        if (p.id == 0 || p.id == from || (to != kAllPlayers && to != p.id))
            continue;
        // Built when the first addressee is found and reused for the rest, so a message meant for
        // the host alone is not copied into a frame.
        if (frame.empty()) {
            frame.push_back(kFrameData);
            Put32(frame, from);
            Put32(frame, to);
            frame.insert(frame.end(), data, data + size);
        }
        SendFrame(p.handle, frame, guaranteed);
    }
}

Result Session::Receive(Event& out)
{
    // After a loss this still passes, so the caller can read the remaining messages and then
    // SessionLost before it sees NoMessages.
    if (!hosting && !joined && !lost)
        return Result::NotOpen;
    Service();
    if (queue.empty())
        return Result::NoMessages;
    out = std::move(queue.front());
    queue.erase(queue.begin());
    return Result::Ok;
}

void Session::Service()
{
    // Does nothing while Join is still waiting, because Join polls the link itself.
    if (!link || (!hosting && !joined))
        return;
    LinkEvent e;
    while (link->Poll(e)) {
        switch (e.kind) {
        case LinkEvent::Connected:
            if (hosting)
                peers.push_back({ e.peer, 0 });
            break;
        case LinkEvent::Disconnected:
            if (hosting) {
                DropPeer(e.peer, true);
            } else if (e.peer == hostPeer && !lost) {
                lost = true;
                Event ev;
                ev.kind = EventKind::SessionLost;
                queue.push_back(std::move(ev));
            }
            break;
        case LinkEvent::Frame:
            HandleFrame(e.peer, e.data.data(), e.data.size(), e.reliable);
            break;
        }
    }
}

void Session::DropPeer(int handle, bool announce)
{
    auto it = std::find_if(peers.begin(), peers.end(), [handle](const Peer& p) { return p.handle == handle; });
    if (it == peers.end())
        return;
    // The id is copied first because erasing invalidates the iterator. The peer is gone from the
    // list before the broadcast, so the leaver is not sent news of its own departure.
    PlayerId id = it->id;
    peers.erase(it);
    link->Disconnect(handle);
    // A connection that never joined was never announced, so the other players need not hear of
    // it.
    if (id == 0 || !announce)
        return;
    RemovePlayer(id);
    std::vector<uint8_t> frame { kFramePlayerGone };
    Put32(frame, id);
    Broadcast(frame, -1);
    Event ev;
    ev.kind = EventKind::PlayerLeft;
    ev.from = id;
    queue.push_back(std::move(ev));
}

void Session::HandleFrame(int peer, const uint8_t* data, size_t size, bool reliable)
{
    // The handlers read data[0] straight away, so an empty frame has to stop here.
    if (size == 0 || size > kMaxFrameSize) {
        platform::DebugPrintf("Session::HandleFrame() - WARNING: frame of %zu bytes refused\n", size);
        return;
    }
    if (hosting)
        HandleHostFrame(peer, data, size, reliable);
    else if (peer == hostPeer)
        HandleJoinerFrame(data, size);
}

void Session::HandleHostFrame(int handle, const uint8_t* data, size_t size, bool reliable)
{
    auto it = std::find_if(peers.begin(), peers.end(), [handle](const Peer& p) { return p.handle == handle; });
    if (it == peers.end())
        return;
    if (data[0] == kFrameJoin) {
        // A join frame is exactly 41 bytes: kind, application id, version and name. A second join
        // from a connection that already has an id is dropped, or one connection would hold two
        // players.
        if (it->id != 0 || size != 1 + 8 + kNameField) {
            platform::DebugPrintf("Session::HandleHostFrame() - WARNING: join frame of %zu bytes refused\n", size);
            return;
        }
        std::string name = GetName(data + 9);
        uint8_t reason = 0;
        // The first reason that applies is the one reported. The host counts as a player, so with
        // a limit of 4 the fourth joiner is refused as full.
        if (Get32(data + 1) != kApplicationId || Get32(data + 5) != kProtocolVersion)
            reason = kRefuseProgram;
        else if (desc.state != 0)
            reason = kRefuseStarted;
        else if (players.size() >= kMaxPlayers)
            reason = kRefuseFull;
        else if (name.empty()
            || std::any_of(players.begin(), players.end(), [&](const PlayerInfo& p) { return p.name == name; }))
            reason = kRefuseName;
        if (reason) {
            platform::DebugPrintf(
                "Session::HandleHostFrame() - join of \"%s\" refused: %s\n", name.c_str(), RefuseText(reason));
            std::vector<uint8_t> frame { kFrameRefuse, reason };
            SendFrame(handle, frame, true);
            // The refused connection stays in the list with id 0 and may ask again.
            return;
        }
        // The id is set before the broadcast, so Broadcast now counts the newcomer as joined and
        // has to be told to skip its handle.
        it->id = nextId++;
        PlayerId id = it->id;
        // The newcomer learns the table, the others the newcomer.
        std::vector<uint8_t> added { kFramePlayerAdded };
        Put32(added, id);
        PutName(added, name);
        Broadcast(added, handle);
        AddPlayer(id, name);
        std::vector<uint8_t> accept { kFrameAccept };
        Put32(accept, id);
        Put32(accept, localId);
        std::vector<uint8_t> d = DescFrame();
        // Skips the description's kind byte, since this frame already has its own. The table that
        // follows includes the newcomer, because AddPlayer ran before.
        accept.insert(accept.end(), d.begin() + 1, d.end());
        accept.push_back(static_cast<uint8_t>(players.size()));
        for (const PlayerInfo& p : players) {
            Put32(accept, p.id);
            PutName(accept, p.name);
        }
        SendFrame(handle, accept, true);
        Event ev;
        ev.kind = EventKind::PlayerJoined;
        ev.from = id;
        queue.push_back(std::move(ev));
        return;
    }
    if (it->id == 0) {
        platform::DebugPrintf("Session::HandleHostFrame() - WARNING: frame %d before joining dropped\n", data[0]);
        return;
    }
    // A data frame needs at least one byte after its 9-byte head.
    if (data[0] != kFrameData || size <= kDataHead) {
        platform::DebugPrintf("Session::HandleHostFrame() - WARNING: frame %d of %zu bytes from player %u dropped\n",
            data[0], size, it->id);
        return;
    }
    // The sender is the connection's player, whatever the frame says.
    PlayerId to = Get32(data + 5);
    if (to != kAllPlayers
        && std::none_of(players.begin(), players.end(), [to](const PlayerInfo& p) { return p.id == to; }))
        return;
    // A message goes on the way it came: guaranteed or not.
    Deliver(it->id, to, data + kDataHead, size - kDataHead, reliable);
}

void Session::HandleJoinerFrame(const uint8_t* data, size_t size)
{
    switch (data[0]) {
    case kFrameAccept: {
        // The kind byte, two ids, 52 bytes of description and the count byte make 62, so the count
        // sits at offset 61.
        constexpr size_t head = 1 + 8 + kDescSize - 1 + 1;
        if (joinState != 1 || size < head) {
            platform::DebugPrintf("Session::HandleJoinerFrame() - WARNING: accept frame of %zu bytes dropped\n", size);
            return;
        }
        size_t count = data[head - 1];
        // The size must match the count exactly: two players take 62 + 2 * 36 = 134 bytes. This
        // check keeps the loop below within the frame.
        if (count == 0 || count > kMaxPlayers || size != head + count * (4 + kNameField)) {
            platform::DebugPrintf("Session::HandleJoinerFrame() - WARNING: accept frame of %zu bytes dropped\n", size);
            return;
        }
        localId = Get32(data + 1);
        hostId = Get32(data + 5);
        const uint8_t* d = data + 9;
        desc.name = GetName(d);
        desc.applicationId = Get32(d + 32);
        desc.version = Get32(d + 36);
        desc.kind = Get32(d + 40);
        desc.state = Get32(d + 44);
        players.clear();
        const uint8_t* p = data + head;
        for (size_t i = 0; i < count; ++i, p += 4 + kNameField) {
            PlayerId id = Get32(p);
            if (id != 0)
                AddPlayer(id, GetName(p + 4));
        }
        // A zero id for the newcomer or the host cannot name a player, so such an accept ends the
        // attempt as a refusal does.
        joinState = localId != 0 && hostId != 0 ? 2 : 3;
        return;
    }
    case kFrameRefuse:
        lastError = size == 2 ? RefuseText(data[1]) : "refused";
        joinState = 3;
        return;
    case kFramePlayerAdded:
        // Beyond the size, this keeps the rules of the table: no id 0, no more than four players
        // and, by the check below, no id twice.
        if (size == 1 + 4 + kNameField && Get32(data + 1) != 0 && players.size() < kMaxPlayers) {
            PlayerId id = Get32(data + 1);
            if (std::none_of(players.begin(), players.end(), [id](const PlayerInfo& p) { return p.id == id; })) {
                AddPlayer(id, GetName(data + 5));
                Event ev;
                ev.kind = EventKind::PlayerJoined;
                ev.from = id;
                queue.push_back(std::move(ev));
            }
        }
        return;
    case kFramePlayerGone:
        if (size == 5) {
            PlayerId id = Get32(data + 1);
            // PlayerLeft is queued only for a player in the table, so a repeated notice has no
            // effect.
            if (std::any_of(players.begin(), players.end(), [id](const PlayerInfo& p) { return p.id == id; })) {
                RemovePlayer(id);
                Event ev;
                ev.kind = EventKind::PlayerLeft;
                ev.from = id;
                queue.push_back(std::move(ev));
            }
        }
        return;
    case kFrameDesc:
        // Only the name, kind and state are taken over. The player count follows the joiner's own
        // table.
        if (size == kDescSize) {
            desc.name = GetName(data + 1);
            desc.kind = Get32(data + 41);
            desc.state = Get32(data + 45);
        }
        return;
    case kFrameData:
        // Data that arrives before the accept frame is dropped, as the player table is not there
        // yet. The addressee at offset 5 is not checked, since the host has already routed the
        // message.
        if (size > kDataHead && joinState == 2) {
            Event ev;
            ev.from = Get32(data + 1);
            ev.bytes.assign(data + kDataHead, data + size);
            queue.push_back(std::move(ev));
        }
        return;
    default:
        platform::DebugPrintf("Session::HandleJoinerFrame() - WARNING: unknown frame %d dropped\n", data[0]);
    }
}

} // namespace platform::net
