// The battle's side of the protocol on a real scenario: the tick schedule,
// what a peer's state messages may change, and a hostile peer that sends
// every message wrong.

#include "BattleHarness.h"
#include "battle/BattleRunner.h"
#include "battle/GameWorld.h"
#include "multiplayer/MULTIPLAYER.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/net/Loopback.h"
#include "ships/NetworkHooks.h"
#include "ships/Shells.h"
#include "ships/SmokeScreen.h"
#include "ships/Torpedo.h"
#include "support/TestSupport.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <unistd.h>
#include <vector>

using namespace mp;
using platform::net::Event;
using platform::net::EventKind;
using platform::net::LoopbackNetwork;

namespace {

// The host of a battle of Night Torpedo Attack (two destroyers on side 0 here, a cruiser on side 1
// commanded by the peer), with a raw session as the peer.
class NetworkBattle : public ::testing::Test {
protected:
    // The order matters: the host opens its session before the peer joins, both players get sides
    // and divisions before the battle starts, and ships are handed out only once the scenario has
    // filled World().
    void SetUp() override
    {
        // Replaces the platform's sleep with a function that returns at once, so waits made
        // through it cost the tests no time.
        platform::SetSleepFunction([](uint32_t) {});
        ASSERT_EQ(getcwd(previous, sizeof previous) != nullptr, true);
        ASSERT_EQ(chdir(testsupport::GamedataPath("").c_str()), 0);
        // A function-local static, so the data is loaded once per process and later tests reuse
        // the result. It follows the chdir because the game's paths are relative to the data
        // folder.
        static bool loaded = LoadHarnessData();
        ASSERT_TRUE(loaded);
        host = std::make_unique<MULTIPLAYER>(net.MakeSession(), net.MakeDiscovery());
        host->playerName = "Host";
        ASSERT_TRUE(host->NewSession());
        peer = net.MakeSession();
        ASSERT_TRUE(peer->Join({ "loopback", platform::net::kDefaultGamePort }, "Peer"));
        // The join reaches the host as a message, so the host must read its queue before the peer
        // appears in the player list.
        host->MultGetMessage();
        ASSERT_EQ(host->players.size(), 2u);
        host->FindPlayer(host->localId)->side = 0;
        host->FindPlayer(host->localId)->divisions[0] = 0;
        host->FindPlayer(peer->LocalId())->side = 1;
        host->FindPlayer(peer->LocalId())->divisions[0] = 0;
        ASSERT_TRUE(World().LoadScenario("Scenarios\\Tests\\Night Torpedo Attack.scn"));
        host->StartBattle();
        SetUpBattle();
        World().autosaveInterval = 0;
        host->AssignShipsToPlayers();
        // In these tests a controller of 0 marks a ship commanded on this machine and 2 one
        // commanded by the peer. A ship whose player is lost becomes 1, the computer's.
        ASSERT_EQ(World().ships[0][0]->controller, 0);
        ASSERT_EQ(World().ships[1][0]->controller, 2);
        // Empties the peer's queue of what was sent during set-up, so a later Drain meets only
        // what the test itself caused. These messages are still counted in received.
        Drain();
    }
    void TearDown() override
    {
        host->EndBattle();
        EndBattle();
        host.reset();
        // The sleep function is global to the process, so the replacement would otherwise stay in
        // force for later tests.
        platform::SetSleepFunction(nullptr);
        if (chdir(previous) != 0)
            previous[0] = 0;
    }

    // Takes everything waiting at the peer and counts messages by their first byte, the message
    // id. Events of other kinds are dropped. The counts add up over the whole test and are not
    // reset between calls.
    void Drain()
    {
        Event e;
        while (peer->Receive(e) == platform::net::Result::Ok) {
            if (e.kind == EventKind::Message && !e.bytes.empty())
                received[e.bytes[0]]++;
        }
    }
    // Sends the raw bytes of the struct, so T must be a plain message struct with its id as the
    // first byte. The host acts on it only when it next reads its messages.
    template <typename T> void Send(const T& m) { peer->Send(host->localId, &m, sizeof m, true); }
    void SendBytes(const std::vector<uint8_t>& b) { peer->Send(host->localId, b.data(), b.size(), true); }

    char previous[4096] = {};
    // Declared before host and peer, so it is destroyed after the sessions it made.
    LoopbackNetwork net;
    std::unique_ptr<MULTIPLAYER> host;
    std::unique_ptr<platform::net::Session> peer;
    std::map<int, int> received;
};

// The part of a ship's state that a peer's message could alter, copied so that it can be compared
// before and after.
struct Pose {
    float x, z, heading, structure, flotation;
    int state;
};

Pose PoseOf(const Ship& s)
{
    Vec3 p = s.GetPosition();
    return { p.x, p.z, s.GetHeading(), s.structure, s.flotation, s.state };
}

bool operator==(const Pose& a, const Pose& b)
{
    // Compares bits, so any change at all shows, and a NaN equals the same NaN. This depends on
    // Pose having no padding: five floats and an int fill it completely, and a new field must keep
    // it so.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST_F(NetworkBattle, TickScheduleSendsStateOfOwnShipsOnly)
{
    World().paused = 0;
    // 24 ticks of 0.15 s of battle clock.
    for (int i = 0; i < 24; ++i)
        StepBattleFrame(0.15f);
    Drain();
    // Two own ships: positions at ticks 8, 16, 24; vitals at 3, 11, 19; SECONDARY of one ship every 3 ticks;
    // the time (host) at 4, 12, 20; smoke at 10.
    EXPECT_EQ(received[MSG_POSITION_UPDATE], 6);
    EXPECT_EQ(received[MSG_VITAL_DATA], 6);
    EXPECT_EQ(received[MSG_SECONDARY], 8);
    EXPECT_EQ(received[MSG_TIME], 3);
    EXPECT_EQ(received[MSG_NEWSMOKE], 1);
}

TEST_F(NetworkBattle, StateOfTheRemoteShipIsTakenAndEndCopiesCount)
{
    PositionUpdateMsg pos { MSG_POSITION_UPDATE, EncodeShipId(1, 0), {}, 1234.0f, -5678.0f, 90.0f, 10.0f };
    Send(pos);
    // The state field 10001 carries two facts: the ship is sinking, and this is an end copy, which
    // the host counts in endCopies. The plain states run only from 0 to 4.
    VitalDataMsg vital { MSG_VITAL_DATA, EncodeShipId(1, 0), {}, 10001, 0, 0, 300.0f, 20.0f };
    Send(vital);
    host->ReceiveBattleMessages();
    const Ship& cruiser = *World().ships[1][0];
    EXPECT_FLOAT_EQ(cruiser.GetPosition().x, 1234.0f);
    EXPECT_FLOAT_EQ(cruiser.GetPosition().z, -5678.0f);
    EXPECT_EQ(cruiser.state, SHIPSTATE_SINKING);
    EXPECT_FLOAT_EQ(cruiser.structure, 300.0f);
    EXPECT_EQ(host->endCopies[1][0].vitals, 1);

    // Game speed, pause and unpause from the peer.
    IntMsg speed { MSG_GAMESPEED, {}, 2 };
    Send(speed);
    BareMsg pause { MSG_PAUSE };
    Send(pause);
    host->ReceiveBattleMessages();
    EXPECT_EQ(World().gameSpeed, 2);
    EXPECT_EQ(World().paused, 1);
    // A pause from the peer also redirects the host's screen and records who paused. The record
    // matters when that player is lost, as the next test shows.
    EXPECT_EQ(host->redirectScreen, 3);
    EXPECT_EQ(host->pausedBy, peer->LocalId());
    BareMsg unpause { MSG_UNPAUSE };
    Send(unpause);
    host->ReceiveBattleMessages();
    EXPECT_EQ(World().paused, 0);
    EXPECT_EQ(host->redirectScreen, 0);
}

TEST_F(NetworkBattle, LostPauserLeavesNobodyPausedAndHisShipsGoToTheComputer)
{
    BareMsg pause { MSG_PAUSE };
    Send(pause);
    host->ReceiveBattleMessages();
    ASSERT_EQ(World().paused, 1);
    // Cuts the peer off without an unpause message. The host learns of the loss in its next read,
    // and must then lift the pause itself, since nobody is left to do so.
    net.Cut(*peer);
    platform::LogCapture log;
    host->ReceiveBattleMessages();
    EXPECT_EQ(World().paused, 0);
    EXPECT_EQ(host->redirectScreen, 0);
    EXPECT_EQ(World().ships[1][0]->controller, 1);
    EXPECT_TRUE(log.Contains("Lost player: Peer"));
}

// Every message wrong in every way: nothing moves a ship commanded here, nothing leaves the tables.
TEST_F(NetworkBattle, HostilePeerChangesNothingItMayNot)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    GameWorld& w = World();
    // Both ships commanded here are recorded before any message is sent, because the final
    // comparison has to cover the effect of the whole flood.
    Pose own0 = PoseOf(*w.ships[0][0]);
    Pose own1 = PoseOf(*w.ships[0][1]);
    int speedBefore = w.gameSpeed;
    int yearBefore = w.year;

    platform::LogCapture log;
    // Wrong sizes for every id.
    for (int id = 0; id < 256; ++id) {
        // A message with a fixed size is sent one byte too long and then one byte too short. An id
        // without one gets three bytes. Sizes of 1 have no short form, as nothing would be left to
        // hold the id.
        size_t size = FixedSize(id);
        std::vector<uint8_t> b(size ? size + 1 : 3, 0);
        b[0] = static_cast<uint8_t>(id);
        SendBytes(b);
        if (size > 1) {
            b.resize(size - 1);
            SendBytes(b);
        }
    }
    // Own ships, ships that do not exist, NaNs.
    for (uint8_t ship :
        { EncodeShipId(0, 0), EncodeShipId(0, 1), uint8_t(2), uint8_t(27), uint8_t(28), uint8_t(255) }) {
        Send(PositionUpdateMsg { MSG_POSITION_UPDATE, ship, {}, 1.0f, 2.0f, 3.0f, 4.0f });
        Send(VitalDataMsg { MSG_VITAL_DATA, ship, {}, 2, 0xffffff, 0xffffff, 0.0f, 0.0f });
        SecondaryMsg sec {};
        sec.id = MSG_SECONDARY;
        sec.ship = ship;
        sec.flags = kSecondaryEndCopyBit | 0x1ff;
        sec.destroyedMask1 = sec.destroyedMask2 = 0xffffffff;
        Send(sec);
        Send(GunfireMsg { MSG_GUNFIRE, {}, ship, 0x3fffffff, 0x3fffffff });
        Send(SearchlightOffMsg { MSG_SEARCHLIGHT_OFF, {}, ship, 0 });
        Send(SpecialMsg { MSG_SPECIAL, 0, {}, ship / 14, ship % 14, 3, {} });
    }
    // From here several messages name the cruiser, which the peer does command. Ownership cannot
    // be the ground for refusal, so the bad value itself has to be caught.
    Send(PositionUpdateMsg { MSG_POSITION_UPDATE, EncodeShipId(1, 0), {}, nan, 2.0f, 3.0f, 4.0f });
    Send(VitalDataMsg { MSG_VITAL_DATA, EncodeShipId(1, 0), {}, 7, 0, 0, 1.0f, 1.0f });
    Send(VitalDataMsg { MSG_VITAL_DATA, EncodeShipId(1, 0), {}, 0, 0, 0, nan, 1.0f });
    Send(IntMsg { MSG_GAMESPEED, {}, 7 });
    Send(IntMsg { MSG_GAMESPEED, {}, -1 });
    // TIME and REALISM are accepted from the host only, so this one is refused for its sender,
    // whatever its values.
    Send(TimeMsg { MSG_TIME, {}, 1999, 1, 1, 1, 1, 1.0f, {} });
    Send(IntMsg { MSG_REALISM, {}, 0 });
    Send(SpecialMsg { MSG_SPECIAL, 0, {}, 1, 14, 3, {} });
    Send(SpecialMsg { MSG_SPECIAL, 0, {}, 18, 0, 3, {} });
    SearchlightMsg lights {};
    lights.id = MSG_SEARCHLIGHT;
    lights.ship = EncodeShipId(1, 0);
    lights.lights[0] = { -1, 2, 1.0f, 1.0f };
    lights.lights[1] = { 0, 9, 1.0f, 1.0f };
    Send(lights);
    NewSmokeMsg smoke {};
    smoke.id = MSG_NEWSMOKE;
    smoke.count = 200;
    Send(smoke);
    GameTextMsg text;
    // Fills the whole struct with letters, leaving the text without a terminating zero. Reading it
    // as a string would run past the end of the message.
    std::memset(&text, 'A', sizeof text);
    text.id = MSG_GAMETEXT;
    text.toAll = 1;
    Send(text);
    // A splash batch whose count does not match, and a flood of good ones.
    std::vector<uint8_t> splash(SplashSize(1), 0);
    splash[0] = MSG_SPLASH;
    int32_t lie = 101;
    std::memcpy(&splash[4], &lie, 4);
    SendBytes(splash);
    std::vector<uint8_t> big(SplashSize(kMaxSplashes), 0);
    big[0] = MSG_SPLASH;
    int32_t full = kMaxSplashes;
    std::memcpy(&big[4], &full, 4);
    for (int i = 0; i < 50; ++i)
        SendBytes(big);

    // All the messages above are handled in this one call, so the checks below see their combined
    // effect.
    host->ReceiveBattleMessages();
    EXPECT_TRUE(PoseOf(*w.ships[0][0]) == own0);
    EXPECT_TRUE(PoseOf(*w.ships[0][1]) == own1);
    EXPECT_EQ(w.gameSpeed, speedBefore);
    EXPECT_EQ(w.year, yearBefore);
    EXPECT_EQ(w.ships[1][0]->state, SHIPSTATE_NORMAL);
    EXPECT_TRUE(std::isfinite(w.ships[1][0]->GetPosition().x));
    EXPECT_TRUE(std::isfinite(w.ships[1][0]->structure));
    EXPECT_EQ(host->battleChat.size(), 0u);
    // Unchanged state alone would not show why a message was dropped, so each refusal must also be
    // logged with its own reason. The first line comes from the size loop: a 20-byte message sent
    // with 21.
    for (const char* line : { "of 21 bytes from player 2 refused: it has 20", "POSITION UPDATE refused: ship",
             "is commanded here", "VITAL DATA refused: no such ship", "VITAL DATA refused: the state is outside 0-4",
             "VITAL DATA refused: a value is not a number", "GAMESPEED refused: index 7 is outside 0-3",
             "TIME from player 2 refused: not the host", "REALISM from player 2 refused: not the host",
             "SPECIAL refused: no such ship", "SEARCHLIGHT refused: a mount is outside 0-3",
             "NEWSMOKE refused: the count is above 10", "GAMETEXT refused: the text has no end",
             "SPLASH refused: the count does not match the size", "Received unknown data (id was 42)!" })
        EXPECT_TRUE(log.Contains(line)) << line;
}

TEST_F(NetworkBattle, AFullSplashBatchGoesAtOnceAndTheRestWithinHalfASecond)
{
    // Reads the peer's queue directly instead of through Drain, because the test needs the entries
    // and not just a count. Other messages are discarded, and received is not updated.
    auto receiveSplashes = [this]() {
        std::vector<std::vector<SplashEntry>> batches;
        Event e;
        while (peer->Receive(e) == platform::net::Result::Ok) {
            if (e.kind != EventKind::Message || e.bytes.empty() || e.bytes[0] != MSG_SPLASH)
                continue;
            int count = 0;
            SplashEntry entries[kMaxSplashes];
            EXPECT_TRUE(DecodeSplash(e.bytes.data(), e.bytes.size(), count, entries));
            batches.emplace_back(entries, entries + count);
        }
        return batches;
    };
    // One more than a batch holds: the full batch leaves before the last splash is queued.
    for (int i = 0; i <= kMaxSplashes; ++i)
        World().StartSplash(0.37f, static_cast<float>(i), 0.0f, 1.5f, 1);
    auto batches = receiveSplashes();
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_EQ(batches[0].size(), static_cast<size_t>(kMaxSplashes));
    EXPECT_FLOAT_EQ(batches[0][0].size, 0.37f) << "sizes go whole";
    EXPECT_FLOAT_EQ(batches[0][kMaxSplashes - 1].x, static_cast<float>(kMaxSplashes - 1));
    // After 0.3 s the half second has not passed and nothing may leave. The second step brings the
    // total to 0.6 s, and the remaining splash goes out alone.
    host->StepBattle(0.3f);
    EXPECT_TRUE(receiveSplashes().empty());
    host->StepBattle(0.3f);
    batches = receiveSplashes();
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_EQ(batches[0].size(), 1u);
    EXPECT_FLOAT_EQ(batches[0][0].x, static_cast<float>(kMaxSplashes));
    // A splash started by a peer's message is not sent back.
    World().StartSplash(0.5f, 1.0f, 0.0f, 1.0f, 0);
    host->StepBattle(0.6f);
    EXPECT_TRUE(receiveSplashes().empty());
}

TEST(FiredMounts, EachMountMarksTheBitTheMessageIsReadBy)
{
    struct Mount {
        bool main;
        int slotOrGroup, mount;
    };
    std::vector<Mount> mounts;
    // Twenty turrets and four groups of ten make 60 mounts, which is why the bits are spread over
    // two 32-bit words.
    for (int t = 0; t < 20; ++t)
        mounts.push_back({ true, t, 0 });
    for (int g = 0; g < 4; ++g) {
        for (int m = 0; m < 10; ++m)
            mounts.push_back({ false, g, m });
    }
    for (const Mount& m : mounts) {
        // A fresh ship for each mount, so the total of one set bit belongs to this mount alone.
        Ship s;
        MarkMountFired(s, m.main, m.slotOrGroup, m.mount);
        EXPECT_EQ(__builtin_popcount(s.firedMountsA) + __builtin_popcount(s.firedMountsB), 1);
        EXPECT_TRUE(TestMountBit(m.main, m.slotOrGroup, m.mount, s.firedMountsA, s.firedMountsB))
            << (m.main ? "turret " : "group ") << m.slotOrGroup << " mount " << m.mount;
    }
    // The loop would also pass if writer and reader agreed on some other layout. These two fixed
    // positions, bit 22 of the first word and bit 3 of the second, pin down the one in use.
    Ship turret12, mount13;
    MarkMountFired(turret12, true, 12, 0);
    EXPECT_EQ(turret12.firedMountsA, 1u << 22);
    MarkMountFired(mount13, false, 1, 3);
    EXPECT_EQ(mount13.firedMountsB, 1u << 3);
}

TEST_F(NetworkBattle, HitsOnTheRemoteShipGoToItsOwnerAndItsHitsLandHere)
{
    Ship& own = *World().ships[0][0];
    Ship& cruiser = *World().ships[1][0];
    // A shell of this machine that hits the cruiser is told to its owner.
    ShellTable::Add(0.05f, 50.0f, 100.0f, &own, &cruiser, 0, 0, 0);
    // A single update of 0.1 is enough to land a shell added with 0.05.
    ShellTable::Update(0.1f);
    Drain();
    EXPECT_EQ(received[MSG_SHELL_HIT], 1);

    // The cruiser's hits on a ship commanded here land here.
    const float before = own.structure;
    for (int i = 0; i < 8; ++i) {
        ShellHitMsg hit { MSG_SHELL_HIT, EncodeShipId(1, 0), EncodeShipId(0, 0), 0, 30.0f, 100.0f, 1, 0, 0, {} };
        Send(hit);
    }
    host->ReceiveBattleMessages();
    // Only a fall in structure is checked, not its amount, so the test does not depend on the
    // damage rules.
    EXPECT_LT(own.structure, before);

    // A peer cannot fire a ship commanded here, nor hit its own ship through this machine.
    const Pose other = PoseOf(*World().ships[0][1]);
    const Pose remote = PoseOf(cruiser);
    // The message comes from the peer but names a ship commanded here as the one firing. The next
    // names the peer's own cruiser as both firer and target. Both must leave their targets exactly
    // as they were.
    ShellHitMsg forged { MSG_SHELL_HIT, EncodeShipId(0, 0), EncodeShipId(0, 1), 0, 30.0f, 100.0f, 1, 0, 0, {} };
    Send(forged);
    ShellHitMsg ownTarget { MSG_SHELL_HIT, EncodeShipId(1, 0), EncodeShipId(1, 0), 0, 30.0f, 100.0f, 1, 0, 0, {} };
    Send(ownTarget);
    host->ReceiveBattleMessages();
    EXPECT_TRUE(PoseOf(*World().ships[0][1]) == other);
    EXPECT_TRUE(PoseOf(cruiser) == remote);
}

TEST_F(NetworkBattle, TorpedoHitsAreAppliedWhereTheShipIsCommanded)
{
    Ship& own = *World().ships[0][0];
    Ship& cruiser = *World().ships[1][0];
    Torpedo local;
    local.runTime = 100.0f;
    local.warhead = 600.0f;
    local.position = cruiser.GetPosition();
    const float remoteFlotation = cruiser.flotation;
    // The hit is found on this machine but the cruiser is commanded elsewhere, so the call sends
    // one message and leaves the local copy's flotation alone. The change comes back later as the
    // owner's vital data.
    local.ApplyHit(&cruiser, false);
    Drain();
    EXPECT_EQ(received[MSG_TORP_HIT], 1);
    EXPECT_FLOAT_EQ(cruiser.flotation, remoteFlotation) << "the owner applies the damage";

    const float ownFlotation = own.flotation;
    TorpHitMsg hit { MSG_TORP_HIT, EncodeShipId(0, 0), {}, 10.0f, 20.0f, 30.0f, 600, 20.0f, 4000 };
    Send(hit);
    host->ReceiveBattleMessages();
    EXPECT_LT(own.flotation, ownFlotation);
    Drain();
    // The count still includes the hit sent above, so an echo of the received one would make it 2.
    EXPECT_EQ(received[MSG_TORP_HIT], 1) << "a hit from the network is not sent back";
}

TEST_F(NetworkBattle, SinkingSearchlightsSmokeAndGunsOfShipsCommandedHereOnly)
{
    World().paused = 0;
    Ship& own = *World().ships[0][1];
    Ship& cruiser = *World().ships[1][0];
    own.flotation = 0.0f;
    // With no flotation left, the status check turns the ship to sinking, and because it is
    // commanded here the peer is told once.
    own.CheckStatus(0.0f);
    ASSERT_EQ(own.state, SHIPSTATE_SINKING);
    Drain();
    EXPECT_EQ(received[MSG_SPECIAL], 1);

    // A remote ship's smoke arrives from its owner; a ship commanded here queues its puffs.
    SMOKEGENERATOR generator;
    generator.Start();
    // PuffsMade is a total shared by all generators, so it is compared with its value at this
    // point and not with zero.
    const int puffs = SMOKESCREEN::PuffsMade();
    generator.Update(&cruiser);
    EXPECT_EQ(SMOKESCREEN::PuffsMade(), puffs);
    SMOKEGENERATOR ownGenerator;
    ownGenerator.Start();
    ownGenerator.Update(World().ships[0][0]);
    EXPECT_EQ(SMOKESCREEN::PuffsMade(), puffs + 1);
    EXPECT_EQ(host->smokeCount, 1);

    // A remote ship's guns fire on its owner's machine only.
    cruiser.mainTargets[0] = World().ships[0][0];
    cruiser.secondaryTargets[0] = World().ships[0][0];
    const int inFlight = ShellTable::InFlight();
    for (int i = 0; i < 20; ++i) {
        cruiser.UpdateMainBattery(1.0f);
        cruiser.UpdateSecondaryBattery(1.0f);
    }
    EXPECT_EQ(ShellTable::InFlight(), inFlight);
}

TEST_F(NetworkBattle, TheCommanderOfAShipIsThePlayerWhoControlsItsDivision)
{
    PlayerNode* me = host->LocalPlayer();
    // The commander is found through the division a player controls, not through the ship's
    // controller value. The cruiser has controller 2, yet no player was given control of its
    // division, so its lookup returns null.
    me->AddControl(0, World().ships[0][0]->division);
    const PlayerNode* commander = host->FindShipController(*World().ships[0][0]);
    ASSERT_NE(commander, nullptr);
    EXPECT_EQ(commander->name, "Host");
    EXPECT_EQ(host->FindShipController(*World().ships[1][0]), nullptr);
}
