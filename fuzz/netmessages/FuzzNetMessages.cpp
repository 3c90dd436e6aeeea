// Received bytes at every door of the network code: the session's frames as a
// host and as a joiner (through a link that hands over the input), the
// discovery answer, and every message decoder with its checks. The input is
// a run of records: a byte choosing the door, two bytes of length, the bytes.

#include "multiplayer/Messages.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/net/Discovery.h"
#include "platform/net/Link.h"
#include "platform/net/Session.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

using namespace platform::net;

namespace {

// A link whose other ends are the fuzz input: peer 0 is the host (for a joiner) or the first joiner.
class FuzzLink : public Link {
public:
    // What the session under test will receive, oldest first. The fuzz target fills it through a
    // raw pointer after the link itself has moved into the session.
    std::deque<LinkEvent> events;
    bool Listen(uint16_t) override { return true; }
    int Connect(const std::string&, uint16_t) override { return 0; }
    // Nothing is sent anywhere. The call only checks that whatever the session tries to send is
    // not empty and stays within kMaxFrameSize, since hostile input must not push it into building
    // a bad frame.
    bool Send(int, const uint8_t* data, size_t size, bool) override
    {
        if (size == 0 || size > kMaxFrameSize)
            std::abort();
        (void)data;
        return true;
    }
    // Hands over one queued event per call and returns false once the queue is dry, so a session
    // can never wait here for more input.
    bool Poll(LinkEvent& out) override
    {
        if (events.empty())
            return false;
        out = std::move(events.front());
        events.pop_front();
        return true;
    }
    void Disconnect(int) override { }
    void Idle() override { }
    void Close() override { events.clear(); }
};

// Queues a frame as if it came from the given peer. The bytes are copied into the event, so the
// caller's buffer need not outlive the call.
void Frame(FuzzLink& link, int peer, const uint8_t* data, size_t size, bool reliable)
{
    LinkEvent e;
    e.kind = LinkEvent::Frame;
    e.peer = peer;
    e.reliable = reliable;
    e.data.assign(data, data + size);
    link.events.push_back(std::move(e));
}

void Messages(const uint8_t* data, size_t size)
{
    using namespace mp;
    // The switch reads the id from the first byte, so an empty record has to leave before it.
    if (size == 0)
        return;
    switch (data[0]) {
    case MSG_LOCAL_CHAT:
    case MSG_GLOBAL_CHAT: {
        static ChatMsg m;
        if (Decode(data, size, m))
            CheckChat(m);
        break;
    }
    case MSG_LOBBY_INFO: {
        LobbyInfoMsg m;
        if (Decode(data, size, m))
            CheckLobbyInfo(m);
        break;
    }
    case MSG_GOTO_HUDDLE: {
        GotoHuddleMsg m;
        if (Decode(data, size, m))
            CheckGotoHuddle(m);
        break;
    }
    case MSG_SPLASH: {
        int count = 0;
        SplashEntry entries[kMaxSplashes];
        // A count the decoder accepts is later used to walk the entries, so it has to lie in
        // 1..kMaxSplashes. A refused message may leave any count behind, which is why the
        // decoder's result is tested first.
        if (DecodeSplash(data, size, count, entries) && (count < 1 || count > kMaxSplashes))
            std::abort();
        break;
    }
    default:
        break;
    }
    // Every record on the same bytes, whatever the id says.
    HuddleInfoMsg h;
    if (Decode(data, size, h))
        CheckHuddleInfo(h);
    PositionUpdateMsg p;
    if (Decode(data, size, p))
        CheckPosition(p);
    ShellHitMsg s;
    if (Decode(data, size, s))
        CheckShellHit(s, 56);
    VitalDataMsg v;
    // Aborts only when both the decoder and the check accept a ship id that is out of range; a
    // refusal at either step is a correct outcome. The game text and smoke tests below have the
    // same shape.
    if (Decode(data, size, v) && CheckVitalData(v) && !ShipIdInRange(v.ship))
        std::abort();
    TorpHitMsg t;
    if (Decode(data, size, t))
        CheckTorpHit(t);
    SecondaryMsg sec;
    if (Decode(data, size, sec))
        CheckSecondary(sec);
    SpecialMsg sp;
    if (Decode(data, size, sp))
        CheckSpecial(sp);
    SearchlightMsg sl;
    if (Decode(data, size, sl))
        CheckSearchlight(sl);
    FlareMsg f;
    if (Decode(data, size, f))
        CheckFlare(f);
    TimeMsg tm;
    if (Decode(data, size, tm))
        CheckTime(tm);
    GameTextMsg g;
    // Text that passes the check must end inside its own array, or later string calls would run
    // past it.
    if (Decode(data, size, g) && CheckGameText(g) && !TextTerminated(g.text, sizeof g.text))
        std::abort();
    NewSmokeMsg n;
    if (Decode(data, size, n) && CheckNewSmoke(n) && n.count > kSmokeEntries)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    platform::SetLogToStderr(false);
    // Replaces the platform's sleep with one that returns at once, so code that waits through it
    // costs no real time per input.
    platform::SetSleepFunction([](uint32_t) {});
    return 0;
}

// The host's events are queued while the records are parsed and drained afterwards; the joiner's
// frames are set aside and played only once the host is done. Both sessions are built afresh for
// each input, so one run leaves no session state to the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto hostLink = std::make_unique<FuzzLink>();
    FuzzLink* host = hostLink.get();
    Session hostSession(std::move(hostLink));
    SessionDesc desc;
    desc.name = "fuzz";
    hostSession.Host(1, desc, "Host");
    // These go into the queue ahead of any frame from the records, so peers 0 to 2 are connected
    // before their first bytes arrive.
    for (int peer = 0; peer < 3; ++peer) {
        LinkEvent c;
        c.kind = LinkEvent::Connected;
        c.peer = peer;
        host->events.push_back(c);
    }

    auto joinLink = std::make_unique<FuzzLink>();
    FuzzLink* joiner = joinLink.get();
    Session joinSession(std::move(joinLink));

    std::vector<std::vector<uint8_t>> joinerFrames;
    size_t at = 0;
    // One or two bytes left at the end cannot form a record header and are ignored.
    while (at + 3 <= size) {
        uint8_t door = data[at];
        size_t length = data[at + 1] | size_t(data[at + 2]) << 8;
        at += 3;
        // A record that claims more than is left gets what is left: length bytes 00 01 ask for
        // 256, but with 10 bytes remaining the record is 10 long. This keeps every pointer handed
        // on inside the input.
        length = std::min(length, size - at);
        const uint8_t* bytes = data + at;
        at += length;
        switch (door % 6) {
        case 0:
        case 1:
        case 2:
            // Since 6 is a multiple of 3, door % 3 equals door % 6 here and names the peer. Bit 3
            // sets the reliable flag: door 7 is an unreliable frame from peer 1, door 13 a
            // reliable one from the same peer.
            Frame(*host, door % 3, bytes, length, door & 8);
            break;
        case 3:
            joinerFrames.emplace_back(bytes, bytes + length);
            break;
        case 4: {
            FoundSession found;
            if (DecodeAnswer(bytes, length, found) && found.desc.name.size() > 31)
                std::abort();
            IsQuery(bytes, length);
            break;
        }
        default:
            Messages(bytes, length);
            break;
        }
    }

    Event e;
    while (hostSession.Receive(e) == Result::Ok) {
        // A message the session passes up must carry at least one byte, because its reader takes
        // the id from the first.
        if (e.kind == EventKind::Message && (e.bytes.empty() || e.bytes.size() > kMaxMessageSize))
            std::abort();
    }
    if (hostSession.Players().size() > static_cast<size_t>(kMaxPlayers))
        std::abort();

    // The joiner: the first frame answers the join, the rest arrive once in the session.
    LinkEvent c;
    c.kind = LinkEvent::Connected;
    c.peer = 0;
    joiner->events.push_back(c);
    for (auto& f : joinerFrames)
        Frame(*joiner, 0, f.data(), f.size(), true);
    // Many inputs hold no valid answer, so a failed join is a normal result and only a joined
    // session has its player list checked.
    if (joinSession.Join({ "fuzz", 1 }, "Joiner", 0)) {
        while (joinSession.Receive(e) == Result::Ok) { }
        if (joinSession.Players().size() > static_cast<size_t>(kMaxPlayers))
            std::abort();
    }
    return 0;
}
