// Every handler of the session object on messages from a peer: the lobby's
// and the huddle's frames, the battle's receive loop on a loaded battle and
// the end wait's pass. The input is a run of records: one byte choosing the
// stage and whether the peer is the host, two bytes of length, the message.
// The peer's messages reach the object through a link that hands them over.

#include "base/Utilities.h"
#include "battle/BattleRunner.h"
#include "battle/GameWorld.h"
#include "fuzz/BattleFuzzSetup.h"
#include "multiplayer/MULTIPLAYER.h"
#include "platform/net/Link.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <unistd.h>

using namespace platform::net;

// The popup of a lost player has nothing to show here.
void OpenGeneralPopup(int32_t, const char*, const char* const*, int32_t, int32_t)
{
}

namespace {

class FuzzLink : public Link {
public:
    std::deque<LinkEvent> events;
    bool Listen(uint16_t) override { return true; }
    int Connect(const std::string&, uint16_t) override { return 0; }
    bool Send(int, const uint8_t*, size_t size, bool) override
    {
        if (size == 0 || size > kMaxFrameSize)
            std::abort();
        return true;
    }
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

void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

// A data frame from the joined peer (player 2) to the host.
void Message(FuzzLink& link, const uint8_t* bytes, size_t size)
{
    LinkEvent e;
    e.kind = LinkEvent::Frame;
    e.peer = 0;
    e.data = { 7 };
    Put32(e.data, 2);
    Put32(e.data, 0);
    e.data.insert(e.data.end(), bytes, bytes + size);
    link.events.push_back(std::move(e));
}

void Check()
{
    GameWorld& w = World();
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side]; ++i) {
            const Ship* s = w.ships[side][i];
            if (s && (s->state < 0 || s->state > 4 || !std::isfinite(s->structure) || !std::isfinite(s->flotation)))
                std::abort();
        }
    }
    if (w.gameSpeed < 0 || w.gameSpeed > 3 || w.month < 0 || w.month > 11 || !std::isfinite(w.seconds))
        std::abort();
}

} // namespace

namespace {
std::string scenarioPath;
}

// The fixture's scenario: under $TM_SOURCE_DIR when set, else in the source tree it was built from, whatever
// folder the run starts in.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitBattleFuzzing();
    const char* source = std::getenv("TM_SOURCE_DIR");
    for (std::string root : { std::string(source ? source : ""), std::string(TM_SOURCE_DIR) }) {
        std::string path = root + "/tests/fixtures/battle/data/Scenarios/Tiny.sch";
        if (!root.empty() && access(path.c_str(), R_OK) == 0) {
            scenarioPath = path;
            return 0;
        }
    }
    std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto linkOwner = std::make_unique<FuzzLink>();
    FuzzLink* link = linkOwner.get();
    MULTIPLAYER m(std::make_unique<Session>(std::move(linkOwner)), nullptr);
    m.playerName = "Host";
    if (!m.NewSession())
        std::abort();
    // The peer joins as player 2.
    LinkEvent c;
    c.kind = LinkEvent::Connected;
    c.peer = 0;
    link->events.push_back(c);
    LinkEvent join;
    join.kind = LinkEvent::Frame;
    join.peer = 0;
    join.data = { 1 };
    Put32(join.data, kApplicationId);
    Put32(join.data, kProtocolVersion);
    join.data.resize(join.data.size() + 32, 0);
    std::memcpy(join.data.data() + 9, "Peer", 4);
    link->events.push_back(join);
    m.MultGetMessage();
    if (m.players.size() != 2)
        std::abort();

    SeedRandom(1);
    if (!World().LoadScenario(scenarioPath.c_str()))
        std::abort();
    m.FindPlayer(m.localId)->side = 0;
    m.FindPlayer(m.localId)->divisions[0] = 0;
    m.FindPlayer(2)->side = 1;
    m.FindPlayer(2)->divisions[0] = 0;
    m.StartBattle();
    SetUpBattle();
    m.AssignShipsToPlayers();
    World().paused = 0;

    int pass = 0;
    size_t at = 0;
    while (at + 3 <= size) {
        uint8_t stage = data[at];
        size_t length = data[at + 1] | size_t(data[at + 2]) << 8;
        at += 3;
        length = std::min(length, size - at);
        if (length > 0)
            Message(*link, data + at, length);
        at += length;
        // The peer speaks as the host too, where only the host may.
        m.hostId = stage & 0x80 ? 2 : m.localId;
        switch (stage % 5) {
        case 0:
            m.UpdateLobby();
            break;
        case 1:
            m.PumpHuddle();
            break;
        case 2:
            m.ReceiveBattleMessages();
            break;
        case 3:
            m.EndWaitPass(pass, false);
            break;
        default:
            StepBattleFrame(0.2f);
            break;
        }
        Check();
    }
    m.EndBattle();
    EndBattle();
    return 0;
}
