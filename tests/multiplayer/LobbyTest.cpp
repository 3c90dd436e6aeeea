// The session object's receive loop and the lobby and huddle protocol, with
// two or three peers on the loopback network in one process.

#include "LoopbackPeers.h"
#include "multiplayer/MULTIPLAYER.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/net/Loopback.h"
#include "support/TestSupport.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <thread>

using namespace mp;
using looptest::Join;
using looptest::MakePeer;
using platform::net::LoopbackConditions;
using platform::net::LoopbackNetwork;

namespace {

// The waits count their sleeps; here a sleep is a short real pause so that peers on threads interleave.
// By default a tenth of the asked time: long enough that a peer thread on a loaded machine still gets
// its turn within a wait. A test whose wait is meant to run out may ask for less.
struct QuickSleep {
    explicit QuickSleep(uint32_t microsPerMs = 100)
    {
        platform::SetSleepFunction(
            [microsPerMs](uint32_t ms) { std::this_thread::sleep_for(std::chrono::microseconds(microsPerMs * ms)); });
    }
    ~QuickSleep() { platform::SetSleepFunction(nullptr); }
};

// The shared scenario and settings files have fixed names in the working folder; ctest runs tests side
// by side in one folder, so each test that writes them works in a folder of its own.
struct InOwnFolder {
    testsupport::ScratchDir scratch;
    std::filesystem::path old = std::filesystem::current_path();
    InOwnFolder() { std::filesystem::current_path(scratch.Path()); }
    ~InOwnFolder() { std::filesystem::current_path(old); }
};

template <typename F> bool PollUntil(F done, int rounds = 20000)
{
    for (int i = 0; i < rounds; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return false;
}

} // namespace

TEST(SessionObject, DeferredQueueTurnsItsSentinel)
{
    QuickSleep quick;
    LoopbackNetwork net;
    auto host = MakePeer(net, "H");
    ASSERT_TRUE(host->NewSession());
    auto joiner = MakePeer(net, "J");
    ASSERT_TRUE(Join(*joiner));
    EXPECT_EQ(host->MultGetMessage(), 0); // the new player
    EXPECT_EQ(host->players.size(), 2u);

    for (int i = 0; i < 3; ++i) {
        IntMsg m { MSG_SLOT_INFO, {}, i };
        joiner->SendRecord(platform::net::kAllPlayers, m, true);
    }
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(host->MultGetMessage(), MSG_SLOT_INFO);
        host->DeferMessage(host->MessageSize());
    }
    // Sentinel at the head, three behind it, nothing new: 0, the three in order, 0.
    EXPECT_EQ(host->MultGetMessage(), 0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(host->MultGetMessage(), MSG_SLOT_INFO);
        IntMsg m;
        ASSERT_TRUE(Decode(host->Message(), host->MessageSize(), m));
        EXPECT_EQ(m.value, i);
        EXPECT_EQ(host->MessageFrom(), joiner->localId);
    }
    EXPECT_EQ(host->MultGetMessage(), 0);
}

TEST(SessionObject, RefusesWrongSizesUnknownIdsAndBoundsTheDeferredQueue)
{
    QuickSleep quick;
    LoopbackNetwork net;
    auto host = MakePeer(net, "H");
    ASSERT_TRUE(host->NewSession());
    auto joiner = MakePeer(net, "J");
    ASSERT_TRUE(Join(*joiner));
    host->MultGetMessage();

    platform::LogCapture log;
    const uint8_t shortVital[10] = { MSG_VITAL_DATA };
    const uint8_t unknown[4] = { 42 };
    const uint8_t file[9] = { MSG_FILE };
    joiner->Send(platform::net::kAllPlayers, shortVital, sizeof shortVital, true);
    joiner->Send(platform::net::kAllPlayers, unknown, sizeof unknown, true);
    joiner->Send(platform::net::kAllPlayers, file, sizeof file, true);
    BareMsg pause { MSG_PAUSE };
    joiner->SendRecord(platform::net::kAllPlayers, pause, true);
    EXPECT_EQ(host->MultGetMessage(), MSG_PAUSE);
    EXPECT_TRUE(log.Contains("VITAL DATA of 10 bytes from player 2 refused: it has 24"));
    EXPECT_TRUE(log.Contains("Received unknown data (id was 42)!"));
    EXPECT_TRUE(log.Contains("Received unknown data (id was 102)!"));

    // A flood of messages that nobody wants is kept only up to the bound.
    for (int i = 0; i < 400; ++i)
        joiner->SendRecord(platform::net::kAllPlayers, pause, true);
    int kept = 0;
    while (host->MultGetMessage() == MSG_PAUSE) {
        host->DeferMessage(host->MessageSize());
        ++kept;
    }
    EXPECT_EQ(kept, 400);
    EXPECT_TRUE(log.Contains("dropped: the deferred queue is full"));
    int replayed = 0;
    while (host->MultGetMessage() == MSG_PAUSE)
        ++replayed;
    EXPECT_LE(replayed, static_cast<int>(MULTIPLAYER::kMaxDeferred) + 1);
    EXPECT_GT(replayed, 200);
}

TEST(SessionObject, PlayerLeavingEndsTheSyncWaitAndLosingTheHostIsNoExit)
{
    QuickSleep quick;
    LoopbackNetwork net(LoopbackConditions { 0, 0, false, 1, false });
    auto host = MakePeer(net, "H");
    ASSERT_TRUE(host->NewSession());
    auto joiner = MakePeer(net, "J");
    std::thread t([&] { Join(*joiner); });
    ASSERT_TRUE(PollUntil([&] {
        host->MultGetMessage();
        return host->players.size() == 2;
    }));
    t.join();
    DPID j = joiner->localId;
    // The joiner leaves at the wait's first sleep: after the sync went out, before it could come back,
    // however slowly the machine runs.
    bool cut = false;
    int sleeps = 0;
    platform::SetSleepFunction([&](uint32_t) {
        ++sleeps;
        if (!cut) {
            cut = true;
            net.Cut(joiner->SessionLayer());
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    });
    platform::LogCapture log;
    EXPECT_FALSE(host->WaitForSync(j, 30));
    EXPECT_TRUE(cut);
    EXPECT_LT(sleeps, 10) << "the wait ran out instead of ending when the player left";
    EXPECT_EQ(host->players.size(), 1u);
    EXPECT_TRUE(log.Contains("Lost player: J"));

    while (joiner->MultGetMessage() != 0) { }
    EXPECT_EQ(joiner->sessionLost, 1);
}

namespace {

// Host and one joiner through the lobby to the huddle. The host shares a scenario file.
struct LobbyRun {
    LoopbackNetwork net { LoopbackConditions { 0, 0, false, 1, false } };
    std::unique_ptr<MULTIPLAYER> host;
    std::unique_ptr<MULTIPLAYER> joiner;
    bool joined = false;
    bool lobby = false;
    uint32_t sleepMicrosPerMs = 100;
    std::string scenario;

    void Run(const std::string& fileBytes, int joinerSeat = 4)
    {
        QuickSleep quick(sleepMicrosPerMs);
        scenario = "Shared.scn";
        {
            FILE* f = std::fopen(scenario.c_str(), "wb");
            std::fwrite(fileBytes.data(), 1, fileBytes.size(), f);
            std::fclose(f);
        }
        host = MakePeer(net, "Mikawa");
        host->scenarioPath = scenario;
        host->forceASetting = 2;
        host->forceBSetting = 3;
        host->singleDivisionMode = 0;
        host->realismBits = 0x15a;
        ASSERT_TRUE(host->NewSession());
        host->TakeLobbySeat(0);
        host->SendSlotInfo(0);
        joiner = MakePeer(net, "Crutchley");
        std::atomic<bool> done { false };
        std::thread t([&] {
            joined = Join(*joiner);
            if (joined)
                lobby = joiner->RequestLobby();
            if (lobby) {
                joiner->TakeLobbySeat(joinerSeat);
                joiner->SendSlotInfo(joinerSeat);
                while (joiner->UpdateLobby())
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            done = true;
        });
        bool seated = PollUntil([&] {
            host->UpdateLobby();
            return done || host->lobbySlots[joinerSeat].id != 0;
        });
        if (seated && !done) {
            EXPECT_TRUE(host->SendGotoHuddle());
        }
        t.join();
    }
};

} // namespace

TEST(Lobby, JoinerGetsTheLobbyTheFileAndTheHuddle)
{
    InOwnFolder folder;
    std::string bytes(9000, 'x');
    bytes[0] = '[';
    LobbyRun run;
    run.Run(bytes);
    ASSERT_TRUE(run.joined);
    ASSERT_TRUE(run.lobby);
    MULTIPLAYER& j = *run.joiner;
    EXPECT_EQ(j.hostId, run.host->localId);
    EXPECT_EQ(j.forceASetting, 2);
    EXPECT_EQ(j.forceBSetting, 3);
    EXPECT_EQ(j.scenarioPath, "Shared.scn");
    EXPECT_EQ(j.realismBits, 0x15au);
    EXPECT_STREQ(j.lobbySlots[0].name, "Mikawa");
    std::vector<uint8_t> got;
    ASSERT_TRUE(platform::ReadWholeFile("Mult_Scenario.scn", got));
    EXPECT_EQ(std::string(got.begin(), got.end()), bytes);

    // Seats and sides: the host in seat 0 (Force A), the joiner in seat 4 (Force B).
    EXPECT_STREQ(run.host->lobbySlots[4].name, "Crutchley");
    EXPECT_EQ(run.host->GetPlayerSide(j.localId), 1);
    EXPECT_EQ(j.GetPlayerSide(j.localId), 1);
    EXPECT_EQ(j.GetPlayerSide(run.host->localId), 0);
    // Alone on his side, each holds all four division seats.
    for (int seat = 0; seat < 4; ++seat) {
        EXPECT_EQ(j.divisionSlots[0][seat].id, run.host->localId);
        EXPECT_EQ(j.divisionSlots[1][seat].id, j.localId);
        EXPECT_EQ(run.host->divisionSlots[1][seat].id, j.localId);
    }
    EXPECT_EQ(run.host->SessionLayer().GetDesc().state, 2u);
}

TEST(Lobby, FailedTransferLeavesNoScenarioBehind)
{
    InOwnFolder folder;
    // An empty file is never sent: the joiner gives up and finds no stale copy to load.
    {
        FILE* stale = std::fopen("Mult_Scenario.scn", "wb");
        std::fputs("stale", stale);
        std::fclose(stale);
    }
    LobbyRun run;
    run.sleepMicrosPerMs = 1; // the joiner's wait for the file runs out in full
    platform::LogCapture log;
    run.Run("");
    EXPECT_TRUE(run.joined);
    EXPECT_FALSE(run.lobby);
    EXPECT_FALSE(platform::FileExists("Mult_Scenario.scn"));
    EXPECT_FALSE(run.joiner->LoadSharedScenario());
    EXPECT_TRUE(log.Contains("ReceiveFile: a file of 0 bytes cannot be received"));
}

TEST(Lobby, HuddleWaitsForEverySeat)
{
    InOwnFolder folder;
    QuickSleep quick;
    LoopbackNetwork net(LoopbackConditions { 0, 0, false, 1, false });
    auto host = MakePeer(net, "H");
    ASSERT_TRUE(host->NewSession());
    auto joiner = MakePeer(net, "J");
    std::thread t([&] { Join(*joiner); });
    ASSERT_TRUE(PollUntil([&] {
        host->UpdateLobby();
        return host->players.size() == 2;
    }));
    t.join();
    host->TakeLobbySeat(0);
    EXPECT_FALSE(host->SendGotoHuddle());
    EXPECT_EQ(host->SessionLayer().GetDesc().state, 0u);
}

TEST(Lobby, SeatsAndHuddleMessagesFromPeersAreChecked)
{
    InOwnFolder folder;
    QuickSleep quick;
    LoopbackNetwork net;
    auto host = MakePeer(net, "H");
    ASSERT_TRUE(host->NewSession());
    auto joiner = MakePeer(net, "J");
    ASSERT_TRUE(Join(*joiner));
    host->UpdateLobby();

    platform::LogCapture log;
    for (int seat : { 8, -1, 1000 }) {
        IntMsg m { MSG_SLOT_INFO, {}, seat };
        joiner->SendRecord(platform::net::kAllPlayers, m, true);
    }
    IntMsg good { MSG_SLOT_INFO, {}, 5 };
    joiner->SendRecord(platform::net::kAllPlayers, good, true);
    host->UpdateLobby();
    EXPECT_TRUE(log.Contains("SLOT INFO refused: seat 8 is outside 0-7"));
    EXPECT_TRUE(log.Contains("SLOT INFO refused: seat -1 is outside 0-7"));
    EXPECT_EQ(host->lobbySlots[5].id, joiner->localId);
    for (const LobbySeat& s : host->lobbySlots)
        EXPECT_TRUE(s.id == 0 || s.id == joiner->localId);

    // A joiner cannot send a LOBBY INFO or GOTO HUDDLE of its own to another joiner's lobby.
    auto second = MakePeer(net, "K");
    ASSERT_TRUE(Join(*second));
    second->hostId = host->localId;
    GotoHuddleMsg forged {};
    forged.id = MSG_GOTO_HUDDLE;
    joiner->SendRecord(second->localId, forged, true);
    host->UpdateLobby(); // relays it
    EXPECT_TRUE(second->UpdateLobby());
    EXPECT_TRUE(log.Contains("GOTO HUDDLE from player 2 refused: not the host"));

    // HUDDLE INFO: the seat and camouflage are checked, and a sender without a side is refused.
    HuddleInfoMsg badSeat { MSG_HUDDLE_INFO, {}, 4, 1 };
    joiner->SendRecord(platform::net::kAllPlayers, badSeat, true);
    HuddleInfoMsg noSide { MSG_HUDDLE_INFO, {}, 1, 1 };
    joiner->SendRecord(platform::net::kAllPlayers, noSide, true);
    host->PumpHuddle();
    EXPECT_TRUE(log.Contains("HUDDLE INFO refused: the seat is outside 0-3"));
    EXPECT_TRUE(log.Contains("HUDDLE INFO from player 2 refused: no side"));
    host->FindPlayer(joiner->localId)->side = 1;
    HuddleInfoMsg camo { MSG_HUDDLE_INFO, {}, 2, 6 };
    joiner->SendRecord(platform::net::kAllPlayers, camo, true);
    host->PumpHuddle();
    EXPECT_EQ(host->divisionSlots[1][2].id, joiner->localId);
    EXPECT_EQ(host->divisionSlots[1][2].camouflage, 6);
}

TEST(Lobby, ChatToTeammatesAndToAll)
{
    InOwnFolder folder;
    QuickSleep quick;
    LoopbackNetwork net;
    auto host = MakePeer(net, "H");
    ASSERT_TRUE(host->NewSession());
    auto mate = MakePeer(net, "Mate");
    ASSERT_TRUE(Join(*mate));
    auto foe = MakePeer(net, "Foe");
    ASSERT_TRUE(Join(*foe));
    host->UpdateLobby();
    mate->UpdateLobby();
    for (MULTIPLAYER* m : { host.get(), mate.get(), foe.get() }) {
        m->EnumPlayers();
        m->FindPlayer(host->localId)->side = 0;
        m->FindPlayer(mate->localId)->side = 0;
        m->FindPlayer(foe->localId)->side = 1;
    }
    host->SendLocalChat("turn together\nnot this");
    foe->SendLocalChat("anyone?");
    mate->PumpHuddle();
    foe->PumpHuddle();
    ASSERT_EQ(mate->lobbyChatLines.size(), 1u);
    EXPECT_EQ(mate->lobbyChatLines[0].first, "H: turn together");
    EXPECT_EQ(mate->lobbyChatLines[0].second, 1);
    ASSERT_EQ(foe->lobbyChatLines.size(), 1u);
    EXPECT_EQ(foe->lobbyChatLines[0].first, "Local chat - No teammate - use Global");

    foe->SendGlobalChat("good luck");
    host->PumpHuddle();
    mate->PumpHuddle();
    EXPECT_EQ(host->lobbyChatLines.back().first, "Foe: good luck");
    EXPECT_EQ(mate->lobbyChatLines.back().second, 0);

    // The lobby chat keeps its newest lines only.
    for (int i = 0; i < 300; ++i)
        host->AppendLobbyChat("x", 0);
    EXPECT_EQ(host->lobbyChatLines.size(), MULTIPLAYER::kMaxLobbyChat);
}

TEST(SessionObject, SessionListStatesAgeingAndJoiningOnlyOpenSessions)
{
    QuickSleep quick;
    LoopbackNetwork net;
    auto host = MakePeer(net, "H");
    host->settings.gamePort = 26510;
    ASSERT_TRUE(host->NewSession());
    // Another program answering on the network, and a session that has started.
    auto other = net.MakeSession();
    platform::net::SessionDesc foreign;
    foreign.name = "Other";
    foreign.kind = 7;
    ASSERT_TRUE(other->Host(26520, foreign, "X"));
    auto started = net.MakeSession();
    ASSERT_TRUE(started->Host(26530, {}, "Y"));
    platform::net::SessionDesc s = started->GetDesc();
    s.state = 2;
    started->SetDesc(s);

    auto joiner = MakePeer(net, "J");
    joiner->NewConnection(&joiner->connections[1]);
    joiner->EnumSessions();
    ASSERT_EQ(joiner->sessions.size(), 3u);
    std::map<int, int> stateByPort;
    for (const SessionNode& n : joiner->sessions)
        stateByPort[n.found.address.port] = n.state;
    EXPECT_EQ(stateByPort[26510], 0);
    EXPECT_EQ(stateByPort[26520], 1);
    EXPECT_EQ(stateByPort[26530], 2);
    for (int port : { 26520, 26530, 26999 }) {
        joiner->chosenSession = "loopback:" + std::to_string(port);
        EXPECT_FALSE(joiner->JoinSession()) << port;
        EXPECT_EQ(joiner->errorCode, 0) << port;
    }

    // A session no longer answering is gone after ten frames of ageing.
    other->Close();
    started->Close();
    for (int frame = 0; frame < 10; ++frame) {
        joiner->AgeSessions(1.0f);
        joiner->EnumSessions();
    }
    ASSERT_EQ(joiner->sessions.size(), 1u);
    EXPECT_EQ(joiner->sessions[0].found.address.port, 26510);
    joiner->chosenSession = "loopback:26510";
    EXPECT_TRUE(joiner->JoinSession());
}

TEST(SessionObject, PortsComeFromTheEngineSettings)
{
    InOwnFolder folder;
    struct Case {
        const char* text;
        uint16_t game, query;
    };
    const Case cases[] = { { "[VKTLIB]\nNETPORT = 27000\nNETQUERYPORT = 27001\n", 27000, 27001 },
        { "[VKTLIB]\nNETPORT = 0\nNETQUERYPORT = 70000\n", 26510, 26511 }, { "[OTHER]\nNETPORT = 5\n", 26510, 26511 },
        { "", 26510, 26511 } };
    for (const Case& c : cases) {
        FILE* f = std::fopen("net.ini", "wb");
        std::fputs(c.text, f);
        std::fclose(f);
        NetSettings s = ReadNetSettings("net.ini");
        EXPECT_EQ(s.gamePort, c.game) << c.text;
        EXPECT_EQ(s.queryPort, c.query) << c.text;
    }
}
