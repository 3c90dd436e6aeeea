#pragma once
// The one object through which a battle is played with other machines: the
// network session, the lists of connections, found sessions and players,
// the receive loop with its queue of deferred messages, and the shared state
// of lobby, huddle and battle. Everything is polled from the main thread.
// A battle is a network battle exactly while the object exists.

#include "battle/BattleNetwork.h"
#include "multiplayer/Messages.h"
#include "platform/net/Discovery.h"
#include "platform/net/Session.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using DPID = uint32_t;

class ControlSet {
public:
    void Add(int division, int side);
    bool Contains(int division, int side) const;
    void Clear() { pairs.clear(); }
    size_t Size() const { return pairs.size(); }

private:
    std::vector<std::pair<int, int>> pairs; // (division, side), newest first
};

struct PlayerNode {
    std::string name;
    DPID id = 0;
    uint8_t placed = 0;
    int32_t side = -1;
    uint8_t readyToQuit = 0;
    int32_t divisions[4] = { -1, -1, -1, -1 };
    ControlSet control;

    void AddControl(int s, int division) { control.Add(division, s); }
    bool HasControl(int s, int division) const { return control.Contains(division, s); }
    bool HasDivision(int division) const;
};

enum class ConnectionKind { TcpIp, Broadcast };

struct ConnectionNode {
    std::string name; // "TCP/IP" or "IPX"
    ConnectionKind kind = ConnectionKind::TcpIp;
    std::string address; // the typed host address (TCP/IP)
    void CreateCompoundAddress(const char* text) { address = text; }
};

struct SessionNode {
    int state = 0; // 0 open, 1 not joinable (another program), 2 started
    float timeToLive = 10.0f;
    platform::net::FoundSession found;
};

struct DeferredMessage {
    std::vector<uint8_t> bytes;
    DPID from = 0;
};

struct LobbySeat {
    DPID id = 0;
    char name[32] = {};
};

struct DivisionSeat {
    DPID id = 0;
    char name[32] = {};
    int32_t camouflage = 1;
};

// The numbers the settings give the session: ports of "Ini\VktLib.ini" and the waits' bounds.
struct NetSettings {
    uint16_t gamePort = platform::net::kDefaultGamePort;
    uint16_t queryPort = platform::net::kDefaultQueryPort;
    uint32_t lobbyWaitMs = 30000; // RequestLobby and ReceiveFile give up after this
    uint32_t endWaitMs = 60000;
};
// Reads NETPORT and NETQUERYPORT of the [VKTLIB] group; the defaults where they are missing or bad.
NetSettings ReadNetSettings(const char* iniPath);

class Ship;
class Torpedo;

struct GunfireSlot {
    const Ship* ship = nullptr;
    float seconds = -100.0f;
};

struct EndCopy {
    uint8_t vitals = 0;
    uint8_t secondary = 0;
};

struct BattleChatLine {
    std::string text;
    uint8_t toAll = 0;
    float age = 0.0f;
};

class MULTIPLAYER : public BattleNetwork {
public:
    static constexpr int kErrorNone = 0;
    static constexpr int kErrorCreate = 1;
    static constexpr int kErrorConnections = 2;
    static constexpr int kErrorInitialize = 3;
    static constexpr int kErrorSession = 4;
    static constexpr int kErrorPlayer = 5;
    static constexpr int kErrorEnumSessions = 6;
    static constexpr size_t kMaxDeferred = 256;
    static constexpr size_t kMaxLobbyChat = 200;

    MULTIPLAYER(std::unique_ptr<platform::net::Session> session, std::unique_ptr<platform::net::Discovery> discovery,
        const NetSettings& settings = {});
    ~MULTIPLAYER() override;
    MULTIPLAYER(const MULTIPLAYER&) = delete;
    MULTIPLAYER& operator=(const MULTIPLAYER&) = delete;

    // Connection and sessions
    void NewConnection(ConnectionNode* node);
    bool EnumSessions();
    void AgeSessions(float elapsed);
    bool NewSession();
    bool JoinSession();
    void EnumPlayers();
    const char* GetErrorText() const;
    void Close();

    // Players
    std::string GetPlayerName(DPID id) const;
    int GetPlayerSide(DPID id) const;
    PlayerNode* FindPlayer(DPID id);
    PlayerNode* LocalPlayer() { return FindPlayer(localId); }

    // Receiving
    int MultGetMessage(PlayerNode** sender = nullptr);
    void DeferMessage(int size);
    bool WaitForSync(DPID player, int tries);
    void RemovePlayer(DPID player);
    const uint8_t* Message() const { return recvBuffer.data(); }
    int MessageSize() const { return msgSize; }
    DPID MessageFrom() const { return msgFrom; }

    // Sending: one message to one player or to all; false when it cannot go.
    bool Send(DPID to, const void* data, size_t size, bool guaranteed);
    template <typename T> bool SendRecord(DPID to, const T& record, bool guaranteed)
    {
        return Send(to, &record, sizeof record, guaranteed);
    }

    // Lobby and huddle
    void SendLobbyInfo(int fileSize, DPID asker);
    bool SendFile(const char* path, DPID player);
    bool RequestLobby();
    bool ReceiveFile(int size, const char* fileName);
    // Loads the scenario the host sent; false when none arrived in this session.
    bool LoadSharedScenario();
    void SendSlotInfo(int seat);
    void TakeLobbySeat(int seat);
    void ReceiveSlotInfo(DPID sender, const mp::IntMsg& m);
    void AssignSidesFromLobbySlots();
    bool EveryoneSeated() const;
    // Host: the huddle starts only when every listed player has a lobby seat; false otherwise.
    bool SendGotoHuddle();
    void ReceiveGotoHuddle(const mp::GotoHuddleMsg& m);
    bool SendHuddleInfo(int seat, int camouflage);
    bool TakeDivisionSeat(int seat);
    bool CycleCamouflage(int seat, int step);
    bool PumpHuddle();
    void SendExitHuddle();
    // The huddle's Continue: the local side leaves, its ships go to their players, the battle waits.
    void LeaveHuddle();
    void ReceiveHaveExitedHuddle(PlayerNode* sender);
    void AssignDivisionSlots();
    void AssignShipsToPlayers();
    void SendLocalChat(const char* line);
    void SendGlobalChat(const char* line);
    void AppendLobbyChat(const char* text, int team);
    // The host's lobby frame and a joiner's: false when the screen must go on to the huddle (a joiner got GOTO HUDDLE).
    bool UpdateLobby();

    // The battle: installs this object as the battle's network for the battle to come, and takes it out.
    void StartBattle();
    void EndBattle();
    void StepBattle(float dt) override;
    bool WaitingForOtherSide() const override { return redirectScreen == 5; }
    void SendGameSpeed() override;
    void SendPause() override;
    void SendUnpause() override;
    void QueueSplash(float x, float z, float size) override;
    void QueueSmoke(float x, float y, float z);
    void FlushSmoke();
    void SendSplashes();
    void SendPositions();
    void SendVitalData(Ship& s, bool endCopy);
    void SendAllVitalData(bool endCopy);
    void SendNextSecondaryData();
    void SendSecondaryData(Ship& s, bool endCopy);
    void ReceiveSecondaryData(const mp::SecondaryMsg& m);
    void SendAllSearchlights();
    void SendTime();
    void SendGunfire(const Ship& s, uint32_t mask1, uint32_t mask2);
    // The ships' events: a shell of this machine hit a ship the peer commands, a torpedo running here hit a
    // ship, a ship commanded here started sinking, its lit searchlight went dark, a star shell burst.
    void SendShellHit(int row);
    void SendTorpedoHit(const Torpedo& torpedo, const Ship& struck);
    void SendSpecial(const Ship& s);
    void SendSearchlightOff(const Ship& s, int mount);
    void SendFlare(float vx, float vz, float x, float y, float z, const Ship* ship) override;
    // The player who commands the ship's division (the first whose control set holds it); null for none.
    const PlayerNode* FindShipController(const Ship& s) const;
    void SendScenarioEnd();
    void ReceiveGunfire(const mp::GunfireMsg& m);
    void ReceiveBattleMessages();
    void ReceiveGameText(const mp::GameTextMsg& m, PlayerNode* sender);
    void AppendBattleChat(const char* who, const char* text, int toAll);
    void AssignShipsToAI();
    // Waiting for the other side to leave the huddle: true once it has, and the battle then starts.
    bool CheckOpposingTeamReady();
    // One pass of the end-of-battle wait: end copies and READY TO QUIT in, and out on their passes.
    void EndWaitPass(int& pass, bool done);
    // The map draws a remote ship as firing while this holds; expired slots are cleared.
    bool IsFiring(const Ship* s);

    // State of the session, lobby and huddle
    platform::net::Session& SessionLayer() { return *session; }
    NetSettings settings;
    int32_t syncSequence = 0;
    uint8_t enumerating = 0;
    uint8_t isHost = 0;
    uint8_t scenarioEnded = 0;
    uint8_t sessionLost = 0;
    std::string sessionName;
    std::string password;
    std::string playerName;
    DPID localId = 0;
    DPID hostId = 0;
    std::string chosenSession; // "host:port" of the session chosen on the list
    int errorCode = 0;
    std::vector<ConnectionNode> connections;
    ConnectionNode* connection = nullptr;
    std::vector<SessionNode> sessions;
    std::vector<PlayerNode> players;
    int32_t forceASetting = 0;
    int32_t forceBSetting = 0;
    uint8_t singleDivisionMode = 0;
    uint32_t realismBits = 0x1ff; // the host's realism choices; applied by the hook the game installs
    LobbySeat lobbySlots[mp::kLobbySeats];
    int lobbySeat = -1; // the seat the local player took
    DivisionSeat divisionSlots[2][mp::kHuddleSeats];
    int32_t divisionCamouflage[2][4];
    int huddleColumn = -1; // the division seat the local player claimed last
    std::string scenarioPath;
    std::string receivedScenario; // where the joiner's copy was written; empty until a transfer succeeded
    uint8_t side0Exited = 0;
    uint8_t side1Exited = 0;
    uint8_t localSideExited = 0;
    std::deque<std::pair<std::string, int>> lobbyChatLines; // text, team flag
    uint8_t newChatArrived = 0;
    // The page that replaces the battle view: 0 none, 3 network pause, 4 chat entry, 5 waiting for the other side.
    int32_t redirectScreen = 0;
    // Applies the host's realism choices (the game installs it; the options file belongs to the front end).
    std::function<void(uint32_t)> onRealism;

    // The battle's state
    int tickCounter = 0;
    float lastTickSeconds = 0.0f;
    int secondaryIndex = 0;
    GunfireSlot gunfireSlots[30];
    uint8_t localPaused = 0;
    DPID pausedBy = 0; // an id, not a node: a lost player's node is freed
    mp::SmokeEntry smokeBatch[mp::kSmokeEntries] = {};
    int smokeCount = 0;
    mp::SplashEntry splashBatch[mp::kMaxSplashes] = {};
    int splashCount = 0;
    float splashTimer = 0.0f;
    EndCopy endCopies[2][14];
    std::vector<BattleChatLine> battleChat;

private:
    bool Deliverable(int id) const;
    template <typename F> void ForOwnShips(F f);
    void UpkeepControlAndGunfire();
    void OnPlayerLostInBattle(const PlayerNode& lost);
    mp::SplashEntry splashIn[mp::kMaxSplashes];
    // What a lost player leaves behind: a pause he held, a wait for his side.
    void OnPlayerLost(const PlayerNode& lost);

    std::unique_ptr<platform::net::Session> session;
    std::unique_ptr<platform::net::Discovery> discovery;
    DPID msgFrom = 0;
    int msgSize = 0;
    std::vector<uint8_t> recvBuffer;
    std::deque<DeferredMessage> deferred; // the front entry with no bytes is the sentinel
};
