// battlesim --host PORT / --join ADDRESS:PORT: a network battle headless. The
// host sits in seat 0 (Force A), the joiner in seat 4 (Force B); lobby,
// scenario transfer and huddle run as the screens would drive them, each side
// leaves the huddle at once with its divisions under the computer, the battle
// runs at a fixed step paced to the clock, then the end wait exchanges the
// last state. Printed: one line per ship, the result, and "sync:", a checksum
// of what both machines must agree on once the end copies are in.

#include "NetworkBattle.h"

#include "BattleHarness.h"
#include "base/Utilities.h"
#include "battle/BattleRunner.h"
#include "battle/GameWorld.h"
#include "battle/VictoryPoints.h"
#include "divisions/Division.h"
#include "multiplayer/MULTIPLAYER.h"
#include "platform/Log.h"
#include "platform/Time.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

const char* const kStateNames[5] = { "normal", "sinking", "sunk", "out-of-action", "disengaged" };

template <class T> uint32_t CrcValue(uint32_t crc, T value)
{
    return UpdateCrc(static_cast<int>(sizeof value), crc, &value);
}

// The ship states, strengths and the battle's end as both machines hold them after the end copies.
uint32_t SyncChecksum()
{
    GameWorld& w = World();
    uint32_t crc = 0;
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
            const Ship* s = w.ships[side][i];
            if (!s)
                continue;
            crc = CrcValue(crc, side);
            crc = CrcValue(crc, i);
            crc = CrcValue(crc, s->state);
            crc = CrcValue(crc, s->structure);
            crc = CrcValue(crc, s->flotation);
        }
    }
    return crc;
}

void Pause(uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool Lobby(MULTIPLAYER& m, const NetworkOptions& o)
{
    if (o.host) {
        m.sessionName = "battlesim";
        m.playerName = "Host";
        m.scenarioPath = o.scenario;
        if (!m.NewSession()) {
            fprintf(stderr, "battlesim: cannot host on port %u\n", o.port);
            return false;
        }
        m.TakeLobbySeat(0);
        for (uint32_t waited = 0; waited < o.waitMs; waited += 10) {
            m.UpdateLobby();
            if (m.EveryoneSeated() && m.players.size() >= 2)
                return m.SendGotoHuddle();
            Pause(10);
        }
        fprintf(stderr, "battlesim: nobody joined\n");
        return false;
    }
    m.playerName = "Joiner";
    m.NewConnection(&m.connections[0]);
    m.connections[0].CreateCompoundAddress(o.address.c_str());
    SessionNode node;
    node.found.address = { o.address, o.port };
    m.sessions.push_back(node);
    m.chosenSession = o.address + ":" + std::to_string(o.port);
    if (!m.JoinSession()) {
        fprintf(stderr, "battlesim: cannot join %s:%u\n", o.address.c_str(), o.port);
        return false;
    }
    if (!m.RequestLobby() || !m.LoadSharedScenario()) {
        fprintf(stderr, "battlesim: the host's scenario did not arrive\n");
        return false;
    }
    m.TakeLobbySeat(4);
    m.SendSlotInfo(4);
    for (uint32_t waited = 0; waited < o.waitMs; waited += 10) {
        if (!m.UpdateLobby())
            return true;
        if (m.sessionLost)
            break;
        Pause(10);
    }
    fprintf(stderr, "battlesim: the host did not start the huddle\n");
    return false;
}

// The end wait: every player ready and every remote ship's two end copies in, or the bound.
void EndWait(MULTIPLAYER& m, uint32_t boundMs)
{
    GameWorld& w = World();
    int pass = 0;
    uint32_t start = platform::TimeMs();
    for (;;) {
        if (PlayerNode* me = m.LocalPlayer())
            me->readyToQuit = 1;
        bool done = true;
        for (const PlayerNode& p : m.players)
            done = done && p.readyToQuit;
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
                const Ship* s = w.ships[side][i];
                if (s && s->controller == 2)
                    done = done && m.endCopies[side][i].vitals && m.endCopies[side][i].secondary;
            }
        }
        m.EndWaitPass(pass, done);
        if (done)
            return;
        if (platform::TimeMs() - start > boundMs || m.sessionLost) {
            fprintf(stderr, "battlesim: the end wait gave up\n");
            return;
        }
        Pause(50);
    }
}

} // namespace

int RunNetworkBattle(const NetworkOptions& o)
{
    // The waits of the protocol need real time; the alerts' five seconds do not.
    platform::SetSleepFunction([](uint32_t ms) {
        if (ms <= 1000)
            Pause(ms);
    });
    NetSettings settings;
    settings.gamePort = o.port;
    settings.queryPort = static_cast<uint16_t>(o.port + 1);
    MULTIPLAYER m(platform::net::MakeEnetSession(), platform::net::MakeUdpDiscovery(), settings);
    if (o.host && !World().LoadScenario(o.scenario.c_str())) {
        fprintf(stderr, "battlesim: scenario %s was refused\n", o.scenario.c_str());
        return 1;
    }
    if (!Lobby(m, o))
        return 1;
    SeedRandom(static_cast<int>(o.seed));
    m.StartBattle();
    SetUpBattle();
    World().autosaveInterval = 0;
    m.LeaveHuddle();
    for (DIVISION_C& d : divisions[World().playerSide])
        d.SetAIControlled(true);

    GameWorld& w = World();
    auto start = std::chrono::steady_clock::now();
    double gameSeconds = 0.0;
    while (!w.battleOver) {
        if (m.WaitingForOtherSide()) {
            m.StepBattle(0.0f);
            if (m.CheckOpposingTeamReady()) {
                for (DIVISION_C& d : divisions[w.playerSide])
                    d.SetAIControlled(true);
                start = std::chrono::steady_clock::now();
                gameSeconds = 0.0;
            } else {
                Pause(10);
            }
            if (m.sessionLost)
                break;
            continue;
        }
        if (o.untilMinutes >= 0.0 && w.elapsedMinutes >= o.untilMinutes)
            break;
        // A network battle that is decided waits for a player to end it; here the harness does.
        if (w.EndGameCounter < 0.0f) {
            w.battleOver = 1;
            break;
        }
        StepBattleFrame(static_cast<float>(o.step));
        gameSeconds += o.step;
        auto due = start + std::chrono::duration<double>(gameSeconds / o.speed);
        std::this_thread::sleep_until(due);
    }
    ResolveDamagedShips();
    if (!m.sessionLost)
        m.SendScenarioEnd();
    EndWait(m, o.endWaitMs);
    ComputeVictoryTotals();
    float totals[2];
    totals[w.playerSide] = w.playerVictoryPoints;
    totals[w.enemySide] = w.enemyVictoryPoints;
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
            const Ship* s = w.ships[side][i];
            int state = s->state >= 0 && s->state <= 4 ? s->state : 0;
            printf("ship: %d %d \"%s\" %s %.1f %.1f\n", side, i, s->className, kStateNames[state], s->structure,
                s->flotation);
        }
    }
    printf("result: %s %.1f %.1f\n", w.battleOver ? "over" : "until", totals[0], totals[1]);
    printf("sync: %08x\n", SyncChecksum());
    m.EndBattle();
    EndBattle();
    return 0;
}
