/*
 * Runs the network session behind the lobby and battle: it opens or joins a game, keeps the player
 * list and turns network events into message ids for the caller. A caller picks a connection, then
 * hosts, or lists sessions and joins one, and after that polls MultGetMessage until it returns 0.
 * Each message lies in one shared receive buffer, with its sender and size beside it, until the
 * next poll overwrites it. Messages that come too early go to a deferred queue and are delivered
 * again by later polls. Joins, departures and a lost session are dealt with inside the poll.
 */
#include "multiplayer/MULTIPLAYER.h"

#include "base/IniFile.h"
#include "battle/GameWorld.h"
#include "divisions/Division.h"
#include "engine/GeneralPopup.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Time.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace mp;
using platform::DebugOutput;
using platform::DebugPrintf;

namespace {

// Indexed by errorCode, so the order must match the kError constants, and GetErrorText's upper
// bound of 6 must grow with the table.
const char* const kErrorTexts[] = {
    "No Errors!",
    "Error creating DirectPlay object.",
    "Couldn't enumerate connections.",
    "Error initializing DirectPlay object.",
    "Could not create session.",
    "Could not create player.",
    "Enum ses error 1",
};

} // namespace

// A pair already held is not added twice; a new one goes to the front, so the latest addition
// comes first.
void ControlSet::Add(int division, int side)
{
    if (!Contains(division, side))
        pairs.insert(pairs.begin(), { division, side });
}

bool ControlSet::Contains(int division, int side) const
{
    return std::find(pairs.begin(), pairs.end(), std::make_pair(division, side)) != pairs.end();
}

// A negative number never matches, even if the array itself holds negative entries.
bool PlayerNode::HasDivision(int division) const
{
    return division >= 0 && std::find(std::begin(divisions), std::end(divisions), division) != std::end(divisions);
}

// Settings that are missing or unusable keep the defaults of NetSettings. The range test comes
// before the cast because 65536 would wrap to port 0 in 16 bits.
NetSettings ReadNetSettings(const char* iniPath)
{
    NetSettings s;
    INIFILE ini(iniPath);
    if (!ini.SelectGroup("VKTLIB"))
        return s;
    int port = 0;
    if (ini.GetInt("NETPORT", port) && port > 0 && port < 65536)
        s.gamePort = static_cast<uint16_t>(port);
    if (ini.GetInt("NETQUERYPORT", port) && port > 0 && port < 65536)
        s.queryPort = static_cast<uint16_t>(port);
    return s;
}

// The object is usable even without a session layer: errorCode then holds kErrorCreate and the
// methods that need a session test for it.
MULTIPLAYER::MULTIPLAYER(std::unique_ptr<platform::net::Session> s, std::unique_ptr<platform::net::Discovery> d,
    const NetSettings& netSettings)
    : settings(netSettings)
    , session(std::move(s))
    , discovery(std::move(d))
    , recvBuffer(platform::net::kMaxMessageSize, 0)
{
    DebugPrintf("-----MULTIPLAYER: Constructor (lobby was %s)\n", "FALSE");
    for (auto& side : divisionCamouflage)
        std::fill(std::begin(side), std::end(side), 1);
    connections.push_back({ "TCP/IP", ConnectionKind::TcpIp, "" });
    connections.push_back({ "IPX", ConnectionKind::Broadcast, "" });
    deferred.push_back({}); // the sentinel
    if (!session) {
        DebugPrintf("-----MULTIPLAYER: Constructor (lobby was %s): Could not Create lpDP.\n", "FALSE");
        errorCode = kErrorCreate;
    }
}

// EndBattle comes first, while the session and the player list still exist.
MULTIPLAYER::~MULTIPLAYER()
{
    EndBattle();
    Close();
}

// Only the player list is emptied here; the session list, the deferred queue and the session
// object itself stay.
void MULTIPLAYER::Close()
{
    if (session)
        session->Close();
    players.clear();
}

const char* MULTIPLAYER::GetErrorText() const
{
    return errorCode >= 0 && errorCode <= 6 ? kErrorTexts[errorCode] : "";
}

// The node is matched by address, not by name, so it must be an element of connections; a copy is
// refused. A refusal sets errorCode and leaves the earlier connection in place.
void MULTIPLAYER::NewConnection(ConnectionNode* node)
{
    bool listed = false;
    for (ConnectionNode& c : connections)
        listed |= &c == node;
    const char* name = node ? node->name.c_str() : "NULL";
    DebugPrintf("-----MULTIPLAYER: NewConnection(con) (connection %s)\n", name);
    if (!listed || !session) {
        DebugPrintf("-----MULTIPLAYER: NewConnection(con) (connection %s): Error initializing it\n", name);
        errorCode = kErrorInitialize;
    } else {
        connection = node;
    }
    DebugPrintf("-----MULTIPLAYER: NewConnection(con) (connection %s): done\n", name);
}

// The return value is true even on failure, so callers must look at errorCode. A failed Ask does
// not stop the loop below from taking in answers that have already arrived.
bool MULTIPLAYER::EnumSessions()
{
    if (!discovery || !connection) {
        errorCode = kErrorEnumSessions;
        return true;
    }
    // A TCP/IP connection needs an address to ask; the other kind passes an empty host.
    std::string host = connection->kind == ConnectionKind::TcpIp ? connection->address : std::string();
    if (connection->kind == ConnectionKind::TcpIp && host.empty()) {
        errorCode = kErrorEnumSessions;
        return true;
    }
    if (!discovery->Ask(host, settings.queryPort))
        errorCode = kErrorEnumSessions;
    platform::net::FoundSession found;
    while (discovery->Poll(found)) {
        std::string key = found.address.host + ":" + std::to_string(found.address.port);
        int state = static_cast<int>(found.desc.state);
        // Only state 0 can be joined. A game of another kind, application or protocol version
        // becomes 1 whatever it reported, and a matching game with any nonzero state becomes 2: a
        // reported 3 is listed as 2.
        if (found.desc.kind != 2 || found.desc.applicationId != platform::net::kApplicationId
            || found.desc.version != platform::net::kProtocolVersion)
            state = 1;
        else if (state != 0)
            state = 2;
        // Host and port together identify a game, so a repeated answer renews its entry instead of
        // adding a second one.
        auto it = std::find_if(sessions.begin(), sessions.end(), [&](const SessionNode& n) {
            return n.found.address.host == found.address.host && n.found.address.port == found.address.port;
        });
        if (it == sessions.end()) {
            sessions.push_back({ state, 10.0f, found });
        } else {
            it->state = state;
            it->timeToLive = 10.0f;
            it->found = found;
        }
    }
    return true;
}

// An entry lives on only while answers keep resetting it to 10.0. With 0.5 elapsed per call, a
// silent host is dropped on the 20th call, when its time reaches exactly 0.
void MULTIPLAYER::AgeSessions(float elapsed)
{
    for (SessionNode& n : sessions)
        n.timeToLive -= elapsed;
    sessions.erase(
        std::remove_if(sessions.begin(), sessions.end(), [](const SessionNode& n) { return !(n.timeToLive > 0.0f); }),
        sessions.end());
}

bool MULTIPLAYER::NewSession()
{
    DebugOutput("-----MULTIPLAYER: NewSession(void)begin\n");
    platform::net::SessionDesc desc;
    desc.name = sessionName.substr(0, 30);
    if (!session || !session->Host(settings.gamePort, desc, playerName)) {
        DebugOutput("-----MULTIPLAYER: NewSession(void)could not open(create) a session\n");
        errorCode = kErrorSession;
        return false;
    }
    // Failing to listen for queries is only logged; the session is already open and stays so.
    if (discovery && !discovery->Answer(settings.queryPort))
        DebugPrintf("WARNING: sessions cannot be found by query on port %u\n", settings.queryPort);
    // isHost makes MultGetMessage answer queries and RemovePlayer hand over ships, so it is set
    // only once hosting has succeeded.
    localId = hostId = session->LocalId();
    isHost = 1;
    EnumPlayers();
    DebugPrintf("-----MULTIPLAYER: NewSession(void): done (session = %s, player = %s)\n", sessionName.c_str(),
        playerName.c_str());
    return true;
}

// chosenSession has the form "host:port" and must still be in the list, so a session that has aged
// out cannot be joined. That case and a nonzero state return false without touching errorCode;
// only a failed opening sets it.
bool MULTIPLAYER::JoinSession()
{
    auto it = std::find_if(sessions.begin(), sessions.end(), [&](const SessionNode& n) {
        return n.found.address.host + ":" + std::to_string(n.found.address.port) == chosenSession;
    });
    if (it == sessions.end() || it->state != 0)
        return false;
    if (!session || !session->Join(it->found.address, playerName)) {
        errorCode = kErrorSession;
        DebugPrintf("Could not open session: %s\n", session ? session->LastError().c_str() : "no session layer");
        isHost = 0;
        return false;
    }
    localId = session->LocalId();
    isHost = 0;
    EnumPlayers();
    return true;
}

// Rebuilds the list from the session. Pointers from FindPlayer are invalid afterwards, and fields
// other than id and name start again at the defaults of PlayerNode.
void MULTIPLAYER::EnumPlayers()
{
    players.clear();
    if (!session)
        return;
    for (const platform::net::PlayerInfo& p : session->Players()) {
        PlayerNode node;
        node.id = p.id;
        node.name = p.name;
        players.push_back(std::move(node));
    }
}

// The pointer leads into players, so it must not be kept across a poll, which may rebuild or
// shorten the list.
PlayerNode* MULTIPLAYER::FindPlayer(DPID id)
{
    for (PlayerNode& p : players) {
        if (p.id == id)
            return &p;
    }
    return nullptr;
}

std::string MULTIPLAYER::GetPlayerName(DPID id) const
{
    for (const PlayerNode& p : players) {
        if (p.id == id)
            return p.name;
    }
    return "";
}

int MULTIPLAYER::GetPlayerSide(DPID id) const
{
    for (const PlayerNode& p : players) {
        if (p.id == id)
            return p.side;
    }
    return -1;
}

bool MULTIPLAYER::Send(DPID to, const void* data, size_t size, bool guaranteed)
{
    return session && session->Send(to, data, size, guaranteed);
}

// Id 0 is outside the ranges, which lets MultGetMessage use 0 for "nothing more"; 102 is left out
// as well.
bool MULTIPLAYER::Deliverable(int id) const
{
    return (id >= 5 && id <= 20) || id == 100 || id == 101 || (id >= 103 && id <= 115);
}

// Session events are taken first and deferred messages only when the session yields none. The loop
// goes on past events and refused messages until it has a deliverable one or returns 0.
int MULTIPLAYER::MultGetMessage(PlayerNode** sender)
{
    msgFrom = 0;
    msgSize = 0;
    if (sender)
        *sender = nullptr;
    // A host answers the session lists' queries whenever it polls.
    if (isHost && discovery && session)
        discovery->Serve(session->GetDesc(), settings.gamePort);
    for (;;) {
        platform::net::Event e;
        platform::net::Result r = session ? session->Receive(e) : platform::net::Result::NotOpen;
        if (r == platform::net::Result::Ok) {
            if (e.kind == platform::net::EventKind::PlayerJoined) {
                DebugOutput("MultGetMessage() - got a new player message!\n");
                EnumPlayers();
                continue;
            }
            if (e.kind == platform::net::EventKind::PlayerLeft) {
                DebugOutput("MultGetMessage() - got a destroy player message!\n");
                if (FindPlayer(e.from))
                    RemovePlayer(e.from);
                continue;
            }
            if (e.kind == platform::net::EventKind::SessionLost) {
                DebugOutput("MultGetMessage() - got a session lost message!\n");
                sessionLost = 1;
                continue;
            }
            // An empty message has no id byte to read, and a larger one would overrun recvBuffer.
            if (e.bytes.empty() || e.bytes.size() > recvBuffer.size())
                continue;
            std::memcpy(recvBuffer.data(), e.bytes.data(), e.bytes.size());
            msgFrom = e.from;
            msgSize = static_cast<int>(e.bytes.size());
        } else if (r == platform::net::Result::NoMessages || !deferred.empty()) {
            // The sentinel at the head turns to the tail once, so a poll until 0 sees each deferred message once.
            if (deferred.empty() || deferred.front().bytes.empty()) {
                // With the sentinel S and messages A and B queued as S, A, B, this poll makes it
                // A, B, S and returns 0; the next polls give A, B and then 0. A caller that defers
                // everything it gets therefore still reaches 0 instead of looping for ever.
                if (deferred.size() > 1) {
                    deferred.push_back(std::move(deferred.front()));
                    deferred.pop_front();
                }
                return 0;
            }
            // The bytes fit, since DeferMessage copied them out of this same buffer.
            DeferredMessage d = std::move(deferred.front());
            deferred.pop_front();
            std::memcpy(recvBuffer.data(), d.bytes.data(), d.bytes.size());
            msgFrom = d.from;
            msgSize = static_cast<int>(d.bytes.size());
            DebugOutput("Got a message from the secondary queue!-------");
        } else {
            return 0;
        }

        int id = recvBuffer[0];
        // A FixedSize of 0 means the length is not checked here, so the reader of such a message
        // must check msgSize itself.
        size_t expected = FixedSize(id);
        if (expected != 0 && static_cast<size_t>(msgSize) != expected) {
            DebugPrintf("MULTIPLAYER - WARNING: %s of %d bytes from player %u refused: it has %zu\n",
                GetMessageName(id), msgSize, msgFrom, expected);
            continue;
        }
        DebugPrintf("MultGetMessage() - got message: %s", GetMessageName(id));
        PlayerNode* from = FindPlayer(msgFrom);
        if (sender) {
            *sender = from;
            if (from)
                DebugPrintf(" From Player %s", from->name.c_str());
        }
        DebugOutput("\n");
        if (!Deliverable(id)) {
            DebugPrintf("Received unknown data (id was %d)!\n", id);
            continue;
        }
        if (id == MSG_READY_TO_QUIT && from)
            from->readyToQuit = 1;
        return id;
    }
}

// Keeps the first size bytes of the current message, so it must be called before the next poll.
// Size 0 is refused because an empty entry would pass for the sentinel. A fixed-size record must
// be deferred whole, or the size check refuses it when it comes back.
void MULTIPLAYER::DeferMessage(int size)
{
    if (size <= 0 || size > msgSize)
        return;
    // The sentinel counts towards the size, so kMaxDeferred real messages fit; after that the
    // newest is dropped.
    if (deferred.size() > kMaxDeferred) {
        DebugPrintf("MULTIPLAYER - WARNING: %s from player %u dropped: the deferred queue is full\n",
            GetMessageName(recvBuffer[0]), msgFrom);
        return;
    }
    deferred.push_back({ std::vector<uint8_t>(recvBuffer.begin(), recvBuffer.begin() + size), msgFrom });
}

// Sends a sync and waits for one from the same player, deferring everything else for later polls.
// With tries 2, count runs from 0 to 11: twelve passes, each ending in Sleep(250).
bool MULTIPLAYER::WaitForSync(DPID player, int tries)
{
    if (!FindPlayer(player))
        return false;
    ++syncSequence;
    IntMsg sync { MSG_SYNC, {}, syncSequence };
    SendRecord(player, sync, true);
    for (int count = 0; count / 4 <= tries; ++count) {
        while (int id = MultGetMessage()) {
            if (!FindPlayer(player))
                return false;
            if (id == MSG_SYNC && MessageFrom() == player)
                return true;
            DeferMessage(msgSize);
        }
        // Repeated after the inner loop because a poll can remove the player or lose the session
        // and still return 0.
        if (!FindPlayer(player) || sessionLost)
            return false;
        platform::Sleep(250);
    }
    return false;
}

// The node is moved out before the erase because its side, divisions and name are needed
// afterwards. The remaining order is reversed: removing B from A, B, C, D leaves D, C, A.
void MULTIPLAYER::RemovePlayer(DPID id)
{
    PlayerNode* node = FindPlayer(id);
    if (!node)
        return;
    PlayerNode lost = std::move(*node);
    players.erase(players.begin() + (node - players.data()));
    std::reverse(players.begin(), players.end());
    GameWorld& w = World();
    // Only the host hands the lost player's ships to the computer. The side is tested first
    // because it indexes the ship and division arrays.
    if (isHost && lost.side >= 0 && lost.side <= 1) {
        for (int i = 0; i < w.shipCount[lost.side] && i < kShipsPerSide; ++i) {
            Ship* s = w.ships[lost.side][i];
            if (s && lost.HasDivision(s->division)) {
                s->controller = 1;
                if (s->division >= 0 && s->division < kDivisionsPerSide)
                    divisions[lost.side][s->division].SetAIControlled(true);
            }
        }
    }
    char text[96];
    std::snprintf(text, sizeof text, "Lost player: %s", lost.name.c_str());
    DebugPrintf("%s\n", text);
    const char* const ok[] = { "OK" };
    OpenGeneralPopup(1, text, ok, 220, 200);
    OnPlayerLost(lost);
}

// Expects the lost player to be gone from players already, as RemovePlayer arranges; otherwise the
// side could never count as empty.
void MULTIPLAYER::OnPlayerLost(const PlayerNode& lost)
{
    if (lost.side < 0 || lost.side > 1) {
        OnPlayerLostInBattle(lost);
        return;
    }
    PlayerNode* me = LocalPlayer();
    // A side with nobody left cannot leave the huddle any more: the battle need not wait for it.
    bool sideEmpty
        = std::none_of(players.begin(), players.end(), [&](const PlayerNode& p) { return p.side == lost.side; });
    // If the last player of side 0 leaves while the local player is on side 1, side0Exited becomes
    // 1.
    if (sideEmpty && me && me->side != lost.side)
        (lost.side == 0 ? side0Exited : side1Exited) = 1;
    OnPlayerLostInBattle(lost);
}
