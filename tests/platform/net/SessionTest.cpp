// The session layer on the loopback network and on ENet over the loopback interface.

#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/net/Discovery.h"
#include "platform/net/Loopback.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace platform::net;

namespace {

// Swaps the platform's sleep for one that returns at once, for as long as the object lives. The
// tests declare it first so that it is destroyed last, after the sessions that may still sleep
// while closing.
struct InstantSleep {
    InstantSleep()
    {
        platform::SetSleepFunction([](uint32_t) {});
    }
    ~InstantSleep() { platform::SetSleepFunction(nullptr); }
};

// Stops at the first result other than Ok, whether the queue is empty or the session is not open.
// Tests also call it just to let a session catch up, throwing the events away.
std::vector<Event> Drain(Session& s)
{
    std::vector<Event> out;
    Event e;
    while (s.Receive(e) == Result::Ok)
        out.push_back(e);
    return out;
}

// Joins, departures and other events read on the way are dropped, so a test that wants to see
// those must use Drain instead.
std::vector<Event> Messages(Session& s)
{
    std::vector<Event> out;
    for (Event& e : Drain(s)) {
        if (e.kind == EventKind::Message)
            out.push_back(e);
    }
    return out;
}

SessionDesc Desc(const char* name)
{
    SessionDesc d;
    d.name = name;
    return d;
}

} // namespace

TEST(LoopbackSession, JoinersGetIdsNamesAndEachOther)
{
    InstantSleep instant;
    LoopbackNetwork net;
    auto host = net.MakeSession();
    ASSERT_TRUE(host->Host(26510, Desc("Savo"), "Mikawa"));
    auto a = net.MakeSession();
    ASSERT_TRUE(a->Join({ "loopback", 26510 }, "Scott"));
    auto b = net.MakeSession();
    ASSERT_TRUE(b->Join({ "loopback", 26510 }, "Callaghan"));
    // The host and the first joiner catch up on later arrivals before their player lists are
    // compared. The last joiner needs no such step, as nobody came after it.
    Drain(*host);
    Drain(*a);

    ASSERT_EQ(host->Players().size(), 3u);
    ASSERT_EQ(a->Players().size(), 3u);
    ASSERT_EQ(b->Players().size(), 3u);
    EXPECT_NE(a->LocalId(), 0u);
    EXPECT_NE(a->LocalId(), b->LocalId());
    EXPECT_NE(a->LocalId(), host->LocalId());
    EXPECT_EQ(a->HostId(), host->LocalId());
    EXPECT_EQ(b->Players()[1].name, "Scott");
    EXPECT_EQ(b->GetDesc().name, "Savo");

    // An id is never handed out again.
    PlayerId old = b->LocalId();
    // The id was read before closing, and the host is drained afterwards so that it notices the
    // departure and frees the name for the next joiner.
    b->Close();
    Drain(*host);
    auto c = net.MakeSession();
    ASSERT_TRUE(c->Join({ "loopback", 26510 }, "Callaghan"));
    // The same name comes back under a higher id, so anything still carrying the old id cannot be
    // mistaken for the new player's.
    EXPECT_GT(c->LocalId(), old);
}

TEST(LoopbackSession, RefusesFifthPlayerTakenNameAndStartedSession)
{
    InstantSleep instant;
    LoopbackNetwork net;
    auto host = net.MakeSession();
    ASSERT_TRUE(host->Host(26510, Desc("Java Sea"), "Doorman"));
    // Keeps the joined sessions alive, since destroying one makes it leave. With the host these
    // three fill all four places.
    std::vector<std::unique_ptr<Session>> joiners;
    for (const char* name : { "Takagi", "Hara", "Nishimura" }) {
        joiners.push_back(net.MakeSession());
        ASSERT_TRUE(joiners.back()->Join({ "loopback", 26510 }, name));
    }
    platform::LogCapture log;
    auto fifth = net.MakeSession();
    EXPECT_FALSE(fifth->Join({ "loopback", 26510 }, "Kurita"));
    EXPECT_EQ(fifth->LastError(), "the session is full");
    EXPECT_TRUE(log.Contains("join of \"Kurita\" refused: the session is full"));

    // Frees a place by destroying Nishimura's session, and the drain lets the host see it.
    // Otherwise the next join could be refused because the session is full and the name check
    // would go untested.
    joiners.pop_back();
    Drain(*host);
    auto twin = net.MakeSession();
    EXPECT_FALSE(twin->Join({ "loopback", 26510 }, "Hara"));
    EXPECT_EQ(twin->LastError(), "a player of that name is in the session");

    // Changes a copy of the current description, so the name and the other fields stay as they
    // were.
    SessionDesc started = host->GetDesc();
    started.state = 2;
    host->SetDesc(started);
    auto late = net.MakeSession();
    // There is a free place and the name is new, so the state is the only ground left for a
    // refusal.
    EXPECT_FALSE(late->Join({ "loopback", 26510 }, "Kondo"));
    EXPECT_EQ(late->LastError(), "the session has started");
    // The changed description reaches a joiner through its event queue, so it has to be drained
    // before the new state can be read.
    Drain(*joiners[0]);
    EXPECT_EQ(joiners[0]->GetDesc().state, 2u);

    auto nowhere = net.MakeSession();
    EXPECT_FALSE(nowhere->Join({ "loopback", 9999 }, "Kondo"));
    EXPECT_FALSE(host->Players().empty());
}

TEST(LoopbackSession, HostStampsTheSenderAndRelays)
{
    InstantSleep instant;
    LoopbackNetwork net;
    auto host = net.MakeSession();
    ASSERT_TRUE(host->Host(26510, Desc("s"), "H"));
    auto a = net.MakeSession();
    auto b = net.MakeSession();
    ASSERT_TRUE(a->Join({ "loopback", 26510 }, "A"));
    ASSERT_TRUE(b->Join({ "loopback", 26510 }, "B"));
    Drain(*host);
    Drain(*a);
    Drain(*b);

    const uint8_t msg[] = { 17, 0, 0, 0, 1, 0, 0, 0 };
    // The message holds no sender of its own. The id in from is supplied on the way, and it must
    // name the original sender at b as well, although the message was passed on by the host.
    ASSERT_TRUE(a->Send(kAllPlayers, msg, sizeof msg, true));
    auto atHost = Messages(*host);
    auto atB = Messages(*b);
    ASSERT_EQ(atHost.size(), 1u);
    ASSERT_EQ(atB.size(), 1u);
    EXPECT_EQ(atHost[0].from, a->LocalId());
    EXPECT_EQ(atB[0].from, a->LocalId());
    EXPECT_EQ(atB[0].bytes, std::vector<uint8_t>(msg, msg + sizeof msg));
    EXPECT_TRUE(Messages(*a).empty()); // not back to the sender

    // To one player only; to oneself it stays local.
    ASSERT_TRUE(b->Send(a->LocalId(), msg, 1, true));
    // The host passes this one on without receiving it as a message of its own.
    EXPECT_TRUE(Messages(*host).empty());
    ASSERT_EQ(Messages(*a).size(), 1u);
    ASSERT_TRUE(host->Send(host->LocalId(), msg, 1, true));
    auto self = Messages(*host);
    ASSERT_EQ(self.size(), 1u);
    EXPECT_EQ(self[0].from, host->LocalId());

    // Refused outright: empty, too large, unknown addressee.
    std::vector<uint8_t> big(kMaxMessageSize + 1, 102);
    EXPECT_FALSE(a->Send(kAllPlayers, big.data(), big.size(), true));
    // The same buffer one byte shorter goes through, so the limit itself is still allowed.
    big.resize(kMaxMessageSize);
    EXPECT_TRUE(a->Send(host->LocalId(), big.data(), big.size(), true));
    auto file = Messages(*host);
    ASSERT_EQ(file.size(), 1u);
    EXPECT_EQ(file[0].bytes.size(), kMaxMessageSize);
    EXPECT_FALSE(a->Send(kAllPlayers, msg, 0, true));
    // No player has this id, so Send fails at the sender instead of dropping the message later.
    EXPECT_FALSE(a->Send(4242, msg, 1, true));
}

TEST(LoopbackSession, LeavingAndLosingTheSession)
{
    InstantSleep instant;
    LoopbackNetwork net;
    auto host = net.MakeSession();
    ASSERT_TRUE(host->Host(26510, Desc("s"), "H"));
    auto a = net.MakeSession();
    auto b = net.MakeSession();
    ASSERT_TRUE(a->Join({ "loopback", 26510 }, "A"));
    ASSERT_TRUE(b->Join({ "loopback", 26510 }, "B"));
    Drain(*host);
    // b joined last and has nothing waiting, so the single event expected of it below can only
    // come from the cut.
    Drain(*a);
    // Taken while the session is open, for comparison with the id that the host reports after the
    // cut.
    PlayerId aId = a->LocalId();

    // Breaks the link without a Close by either side. The others see an ordinary departure, while
    // the player cut off sees the whole session lost and finds itself closed.
    net.Cut(*a);
    auto atHost = Drain(*host);
    ASSERT_EQ(atHost.size(), 1u);
    EXPECT_EQ(atHost[0].kind, EventKind::PlayerLeft);
    EXPECT_EQ(atHost[0].from, aId);
    auto atB = Drain(*b);
    ASSERT_EQ(atB.size(), 1u);
    EXPECT_EQ(atB[0].kind, EventKind::PlayerLeft);
    EXPECT_EQ(b->Players().size(), 2u);
    auto atA = Drain(*a);
    ASSERT_EQ(atA.size(), 1u);
    EXPECT_EQ(atA[0].kind, EventKind::SessionLost);
    EXPECT_FALSE(a->IsOpen());

    // Nobody takes over from a host that leaves: the remaining player loses the session and can no
    // longer send.
    host->Close();
    auto lost = Drain(*b);
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].kind, EventKind::SessionLost);
    EXPECT_FALSE(b->Send(kAllPlayers, "x", 1, true));
}

TEST(LoopbackSession, GuaranteedMessagesSurviveLossDelayAndReordering)
{
    InstantSleep instant;
    // A network that loses, delays and reorders on purpose; the checks at the end depend on it
    // really doing so.
    LoopbackNetwork net({ 30, 2, true, 7, true });
    auto host = net.MakeSession();
    ASSERT_TRUE(host->Host(26510, Desc("s"), "H"));
    auto a = net.MakeSession();
    ASSERT_TRUE(a->Join({ "loopback", 26510 }, "A"));
    // Each round sends a guaranteed and a loose message over the same bad network. The first byte
    // tells the kinds apart and the second is the sequence number, which fits a byte because the
    // count stops at 200.
    for (uint8_t i = 0; i < 200; ++i) {
        uint8_t reliable[2] = { 1, i };
        uint8_t loose[2] = { 2, i };
        a->Send(kAllPlayers, reliable, 2, true);
        a->Send(kAllPlayers, loose, 2, false);
    }
    std::vector<int> reliable, loose;
    // Delayed messages come in over many calls, so one drain would miss most of them. Two thousand
    // polls give the resends time to finish.
    for (int poll = 0; poll < 2000; ++poll) {
        for (Event& e : Messages(*host))
            (e.bytes[0] == 1 ? reliable : loose).push_back(e.bytes[1]);
    }
    // Exactly 200 in rising order means that nothing was lost, repeated or swapped.
    ASSERT_EQ(reliable.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(reliable[i], i);
    // The loose messages show that the network did misbehave: some are missing and some are out of
    // order. Without that the guaranteed ones would have proved nothing.
    EXPECT_LT(loose.size(), 200u);
    EXPECT_GT(loose.size(), 100u);
    EXPECT_FALSE(std::is_sorted(loose.begin(), loose.end()));
}

TEST(LoopbackSession, DiscoveryListsHostedSessions)
{
    InstantSleep instant;
    LoopbackNetwork net;
    auto host = net.MakeSession();
    ASSERT_TRUE(host->Host(26510, Desc("Surigao"), "Oldendorf"));
    auto finder = net.MakeDiscovery();
    ASSERT_TRUE(finder->Ask("", kDefaultQueryPort));
    FoundSession found;
    ASSERT_TRUE(finder->Poll(found));
    EXPECT_EQ(found.desc.name, "Surigao");
    // The host counts as a player, so a session nobody has joined shows one.
    EXPECT_EQ(found.desc.players, 1);
    // The address carries the port to join on, not the query port the question went to.
    EXPECT_EQ(found.address.port, 26510);
    // Each successful Poll hands over one answer, and one hosted session gives just one.
    EXPECT_FALSE(finder->Poll(found));
}

TEST(NullSession, NothingConnects)
{
    auto s = MakeNullSession();
    EXPECT_FALSE(s->Host(26510, Desc("s"), "H"));
    EXPECT_FALSE(s->Join({ "127.0.0.1", 26510 }, "A", 0));
    Event e;
    // NotOpen and not an empty queue, so a caller can tell that nothing will ever arrive.
    EXPECT_EQ(s->Receive(e), Result::NotOpen);
    EXPECT_FALSE(s->Send(kAllPlayers, "x", 1, true));
}

TEST(DiscoveryFormat, AnswersRoundTripAndOddOnesAreRefused)
{
    SessionDesc d;
    d.name = "Cape Esperance";
    d.state = 2;
    d.players = 3;
    uint8_t buf[128];
    size_t n = EncodeAnswer(d, 26510, buf, sizeof buf);
    // Pins the encoded length for this description, so a change to the layout shows up here.
    ASSERT_EQ(n, 58u);
    FoundSession f;
    ASSERT_TRUE(DecodeAnswer(buf, n, f));
    EXPECT_EQ(f.desc.name, "Cape Esperance");
    EXPECT_EQ(f.desc.state, 2u);
    EXPECT_EQ(f.desc.players, 3);
    EXPECT_EQ(f.address.port, 26510);
    // One byte short is refused. The next check keeps the full length and spoils only the first
    // byte, so length and marker are tested apart.
    EXPECT_FALSE(DecodeAnswer(buf, n - 1, f));
    buf[0] = 'X';
    EXPECT_FALSE(DecodeAnswer(buf, n, f));
    // A buffer too small for the answer gives 0, not a truncated answer.
    EXPECT_EQ(EncodeAnswer(d, 1, buf, 10), 0u);
}

// The real thing over 127.0.0.1, on ports of its own so parallel runs do not meet.
TEST(EnetSession, HostJoinRelayAndDiscoveryOverUdp)
{
    // Each process gets an even port for the game and the odd one above it for discovery. Process
    // 12345 gives 2345 * 2, so 44690 and 44691; the highest possible pair is 49998 and 49999,
    // within 16 bits.
    uint16_t port = static_cast<uint16_t>(40000 + (getpid() % 5000) * 2);
    auto host = MakeEnetSession();
    ASSERT_TRUE(host->Host(port, Desc("Tassafaronga"), "Wright"));
    auto answer = MakeUdpDiscovery();
    ASSERT_TRUE(answer->Answer(static_cast<uint16_t>(port + 1)));

    std::atomic<bool> stop { false };
    // Join blocks this thread until the host replies, so the host has to be served from another.
    // Until that thread is joined, it alone services the host and answers queries.
    std::thread hostThread([&] {
        while (!stop) {
            host->Service();
            answer->Serve(host->GetDesc(), port);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    auto ask = MakeUdpDiscovery();
    ASSERT_TRUE(ask->Ask("127.0.0.1", static_cast<uint16_t>(port + 1)));
    FoundSession found;
    bool got = false;
    for (int i = 0; i < 2000 && !got; ++i) {
        got = ask->Poll(found);
        if (!got)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    auto joiner = MakeEnetSession();
    // The outcome is kept and checked only after the host thread is joined: a failed ASSERT
    // returns at once, and destroying a thread that is still joinable ends the program.
    bool joined = joiner->Join({ "127.0.0.1", port }, "Tanaka", 5000);
    stop = true;
    hostThread.join();
    ASSERT_TRUE(got);
    EXPECT_EQ(found.desc.name, "Tassafaronga");
    EXPECT_EQ(found.address.port, port);
    ASSERT_TRUE(joined) << joiner->LastError();
    EXPECT_EQ(joiner->Players().size(), 2u);

    const uint8_t msg[] = { 100 };
    ASSERT_TRUE(joiner->Send(kAllPlayers, msg, 1, true));
    std::vector<Event> got2;
    // The host thread has finished, so this loop drives both ends: Service sends from the joiner
    // and reading the messages works the host.
    for (int i = 0; i < 3000 && got2.empty(); ++i) {
        joiner->Service();
        got2 = Messages(*host);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(got2.size(), 1u);
    EXPECT_EQ(got2[0].from, joiner->LocalId());
    EXPECT_EQ(got2[0].bytes[0], 100);
}
