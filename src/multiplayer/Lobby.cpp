// The lobby and the huddle: seats, the scenario the host shares, the move to
// the huddle, division seats and camouflage, leaving the huddle, and chat.

#include "battle/GameWorld.h"
#include "frontend/Options.h"
#include "multiplayer/MULTIPLAYER.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Time.h"

#include <algorithm>
#include <cstring>

using namespace mp;
using platform::DebugOutput;
using platform::DebugPrintf;

namespace {

// Fills all 32 bytes before copying at most 31 characters, so the result is terminated even when
// the name is longer than that; the rest is cut off. The zero padding also keeps old bytes out of
// the records these arrays are copied into.
void CopyName(char (&out)[32], const std::string& name)
{
    std::memset(out, 0, sizeof out);
    std::strncpy(out, name.c_str(), sizeof out - 1);
}

// An empty seat has id 0 and an empty name, but its camouflage goes back to 1, not 0, so a seat
// given up loses the pattern chosen for it.
void ClearSeat(DivisionSeat& seat)
{
    seat.id = 0;
    std::memset(seat.name, 0, sizeof seat.name);
    seat.camouflage = 1;
}

// Guests store the scenario under this one name. The path the host sends is kept in scenarioPath
// but does not decide where the file is written.
constexpr const char* kReceivedScenario = "Mult_Scenario.scn";

} // namespace

// Runs on the host as the answer to a lobby request. The info goes to every other player, while
// the file goes only to the asker, because the others may need the new seats but did not ask for
// the scenario. It blocks while SendFile waits for the asker's sync.
void MULTIPLAYER::SendLobbyInfo(int fileSize, DPID asker)
{
    hostId = localId;
    LobbyInfoMsg m {};
    m.id = MSG_LOBBY_INFO;
    m.forceASetting = forceASetting;
    m.forceBSetting = forceBSetting;
    m.fileSize = fileSize;
    std::strncpy(m.scenarioPath, scenarioPath.c_str(), sizeof m.scenarioPath - 1);
    for (int i = 0; i < kLobbySeats; ++i) {
        m.seats[i].player = lobbySlots[i].id;
        // Names of empty seats stay zeroed from the initialiser, so no leftover text is sent for
        // them.
        if (lobbySlots[i].id)
            std::memcpy(m.seats[i].name, lobbySlots[i].name, sizeof m.seats[i].name);
    }
    m.singleDivisionMode = singleDivisionMode ? 1 : 0;
    auto sendToOthers = [&] {
        for (const PlayerNode& p : players) {
            if (p.id != localId)
                SendRecord(p.id, m, true);
        }
    };
    sendToOthers();
    // Up to six tries. After a failed one the info is sent again, so an asker who missed it can
    // still start ReceiveFile and answer the sync. The loop ends early once the asker has left or
    // the session is lost.
    for (int attempt = 0; attempt < 6; ++attempt) {
        if (SendFile(scenarioPath.c_str(), asker))
            return;
        if (!FindPlayer(asker) || sessionLost)
            return;
        sendToOthers();
    }
}

// Sends the whole file as one message, a FileHead followed by the file's bytes. The sync comes
// first because the receiver discards its old copy before it syncs and only then listens for the
// file.
bool MULTIPLAYER::SendFile(const char* path, DPID player)
{
    DebugOutput("SendFile: Waiting for a Sync\n");
    if (!WaitForSync(player, 30))
        return false;
    DebugOutput("SendFile: got a Sync\n");
    std::vector<uint8_t> bytes;
    if (!platform::ReadWholeFile(path, bytes) || bytes.empty() || bytes.size() > static_cast<size_t>(kMaxFileSize)) {
        DebugPrintf("SendFile: \"%s\" cannot be sent (missing, empty or 100000 bytes or more)\n", path);
        return false;
    }
    std::vector<uint8_t> message(bytes.size() + sizeof(FileHead), 0);
    // The host's realism settings travel in the file's head, so a guest takes them over only
    // together with a complete scenario.
    FileHead head { MSG_FILE, {}, realismBits };
    std::memcpy(message.data(), &head, sizeof head);
    std::memcpy(message.data() + sizeof head, bytes.data(), bytes.size());
    return Send(player, message.data(), message.size(), true);
}

// The guest's half of SendLobbyInfo: ask everyone, wait for the host's info, copy seats and
// settings, then fetch the file. The result is that of ReceiveFile, so true means the scenario is
// on disk; on false the seats and settings may already have been changed.
bool MULTIPLAYER::RequestLobby()
{
    EnumPlayers();
    IntMsg wanna { MSG_WANNA_LOBBY, {}, 5 };
    SendRecord(platform::net::kAllPlayers, wanna, true);
    hostId = session ? session->HostId() : 0;
    // Bounded by the settings' lobby wait, counted in the sleeps' own time so tests need not wait.
    for (uint32_t waited = 0; waited <= settings.lobbyWaitMs; waited += 1000) {
        // Drains what has arrived before each sleep. Other kinds of message are put aside for the
        // loops that handle them. With a lobby wait of 3000 the outer loop makes four passes, at
        // 0, 1000, 2000 and 3000; with 0 it still makes one.
        while (int id = MultGetMessage()) {
            if (id != MSG_LOBBY_INFO) {
                DeferMessage(MessageSize());
                continue;
            }
            LobbyInfoMsg m;
            if (MessageFrom() != hostId) {
                DebugPrintf("MULTIPLAYER - WARNING: LOBBY INFO from player %u refused: not the host\n", MessageFrom());
                continue;
            }
            if (!Decode(Message(), MessageSize(), m) || !CheckLobbyInfo(m))
                continue;
            // The array comes from the network and may fill its whole length without a terminator,
            // so strnlen bounds the read.
            scenarioPath = std::string(m.scenarioPath, strnlen(m.scenarioPath, sizeof m.scenarioPath));
            forceASetting = m.forceASetting;
            forceBSetting = m.forceBSetting;
            singleDivisionMode = m.singleDivisionMode;
            for (int i = 0; i < kLobbySeats; ++i) {
                // Seats the host reports as empty are skipped, not cleared, so whatever this
                // machine already holds there stays.
                if (m.seats[i].player == 0)
                    continue;
                lobbySlots[i].id = m.seats[i].player;
                std::memcpy(lobbySlots[i].name, m.seats[i].name, sizeof lobbySlots[i].name);
            }
            return ReceiveFile(m.fileSize, kReceivedScenario);
        }
        if (sessionLost || !FindPlayer(hostId))
            return false;
        platform::Sleep(1000);
    }
    DebugOutput("RequestLobby: no LOBBY INFO from the host\n");
    return false;
}

// Reads the session directly instead of through MultGetMessage, so it has to deal with lost
// sessions, departures and unrelated messages itself. receivedScenario is cleared first and set
// again only after the file is complete, which is what LoadSharedScenario relies on.
bool MULTIPLAYER::ReceiveFile(int size, const char* fileName)
{
    DebugOutput("ReceiveFile: Sending out a Sync\n");
    receivedScenario.clear();
    // A copy from an earlier session must not pass for this one.
    platform::RemoveFile(fileName);
    if (!WaitForSync(hostId, 30))
        return false;
    // A host whose file is missing, empty or too large announces size 0, and the transfer ends
    // here. The test follows the sync, so the host's wait is still answered.
    if (size <= 0 || size > kMaxFileSize) {
        DebugPrintf("ReceiveFile: a file of %d bytes cannot be received\n", size);
        return false;
    }
    for (uint32_t waited = 0; waited <= settings.lobbyWaitMs; waited += 10) {
        platform::net::Event e;
        platform::net::Result r;
        while ((r = session->Receive(e)) == platform::net::Result::Ok) {
            if (e.kind == platform::net::EventKind::SessionLost) {
                sessionLost = 1;
                return false;
            }
            // Without the host no file can come, so waiting on would only use up the time. Other
            // players leaving does not matter here.
            if (e.kind == platform::net::EventKind::PlayerLeft && e.from == hostId)
                return false;
            if (e.kind != platform::net::EventKind::Message || e.bytes.empty())
                continue;
            if (e.bytes[0] != MSG_FILE) {
                // Kept for the screen that wants it.
                if (deferred.size() <= kMaxDeferred)
                    deferred.push_back({ e.bytes, e.from });
                continue;
            }
            if (e.from != hostId) {
                DebugPrintf("MULTIPLAYER - WARNING: FILE from player %u refused: not the host\n", e.from);
                continue;
            }
            // The message must be exactly the announced size plus the head. This also makes the
            // copies of the head and of size bytes below stay inside the message. A mismatch ends
            // the transfer instead of waiting for another file.
            if (e.bytes.size() != static_cast<size_t>(size) + sizeof(FileHead)) {
                DebugPrintf("MULTIPLAYER - WARNING: FILE of %zu bytes refused: %d were announced\n",
                    e.bytes.size() - sizeof(FileHead), size);
                return false;
            }
            FileHead head;
            std::memcpy(&head, e.bytes.data(), sizeof head);
            // The bytes go to a ".part" file that is renamed once it is complete, so a failed
            // write never leaves half a scenario under the real name.
            std::string temporary = std::string(fileName) + ".part";
            FILE* f = platform::OpenFile(temporary, "wb");
            bool written = f && std::fwrite(e.bytes.data() + sizeof head, 1, size, f) == static_cast<size_t>(size);
            if (f)
                written = std::fclose(f) == 0 && written;
            if (!written || !platform::RenameFile(temporary, fileName)) {
                platform::RemoveFile(temporary);
                DebugPrintf("ReceiveFile: \"%s\" could not be written\n", fileName);
                return false;
            }
            // Only the bits that are realism choices are taken from the host; others in the head
            // are dropped.
            realismBits = head.realismBits & options::kRealismChoiceBits;
            receivedScenario = fileName;
            if (onRealism)
                onRealism(realismBits);
            return true;
        }
        // A closed session ends the wait at once; other results lead to another look after 10 ms.
        if (r == platform::net::Result::NotOpen)
            return false;
        platform::Sleep(10);
    }
    DebugOutput("ReceiveFile: no FILE from the host\n");
    return false;
}

// An empty name means no transfer has finished since the last ReceiveFile began, so an old or
// partial scenario is not loaded.
bool MULTIPLAYER::LoadSharedScenario()
{
    if (receivedScenario.empty())
        return false;
    return World().LoadScenario(receivedScenario.c_str());
}

// Changes only this machine's seats; SendSlotInfo tells the others. Seats are freed by name before
// the new one is filled, so moving from seat 2 to seat 5 leaves 2 empty. Anyone shown in the
// chosen seat is replaced.
void MULTIPLAYER::TakeLobbySeat(int seat)
{
    if (seat < 0 || seat >= kLobbySeats)
        return;
    for (LobbySeat& s : lobbySlots) {
        if (std::strcmp(s.name, playerName.c_str()) == 0)
            s = {};
    }
    lobbySlots[seat].id = localId;
    CopyName(lobbySlots[seat].name, playerName);
    lobbySeat = seat;
}

void MULTIPLAYER::SendSlotInfo(int seat)
{
    // The player list is refreshed even when seat is negative and nothing is sent.
    EnumPlayers();
    if (seat < 0)
        return;
    IntMsg m { MSG_SLOT_INFO, {}, seat };
    SendRecord(platform::net::kAllPlayers, m, true);
}

// Applies another player's seat choice. The message carries only the seat number; who sits there
// comes from the sender's id and the name in the player list. The latest message wins if two
// players choose the same seat.
void MULTIPLAYER::ReceiveSlotInfo(DPID sender, const IntMsg& m)
{
    if (m.value < 0 || m.value >= kLobbySeats) {
        DebugPrintf("MULTIPLAYER - WARNING: SLOT INFO refused: seat %d is outside 0-7\n", m.value);
        return;
    }
    PlayerNode* p = FindPlayer(sender);
    if (!p) {
        DebugPrintf("MULTIPLAYER - WARNING: SLOT INFO refused: player %u is not listed\n", sender);
        return;
    }
    lobbySlots[m.value].id = sender;
    CopyName(lobbySlots[m.value].name, p->name);
    // Frees the sender's earlier seat by name, leaving out the one just filled, so a player holds
    // one seat at a time.
    for (int i = 0; i < kLobbySeats; ++i) {
        if (i != m.value && std::strcmp(lobbySlots[i].name, p->name.c_str()) == 0)
            lobbySlots[i] = {};
    }
}

// Seats 0 to 3 give side 0 and the rest side 1, so a player in seat 3 gets side 0 and one in seat
// 4 side 1. A player without a seat keeps his former side, which is why SendGotoHuddle checks
// EveryoneSeated first.
void MULTIPLAYER::AssignSidesFromLobbySlots()
{
    for (PlayerNode& p : players) {
        for (int i = 0; i < kLobbySeats; ++i) {
            if (lobbySlots[i].id == p.id) {
                p.side = i < 4 ? 0 : 1;
                break;
            }
        }
    }
}

bool MULTIPLAYER::EveryoneSeated() const
{
    for (const PlayerNode& p : players) {
        bool seated = false;
        for (const LobbySeat& s : lobbySlots)
            seated |= s.id == p.id;
        if (!seated)
            return false;
    }
    // An empty player list would pass the loop untouched, so it is ruled out here.
    return !players.empty();
}

// Host only. Turns lobby seats into sides, gives out the first division seats in player list
// order, sends the layout and then applies it locally. False means nothing was sent or changed.
bool MULTIPLAYER::SendGotoHuddle()
{
    if (!isHost || !EveryoneSeated()) {
        DebugOutput("MULTIPLAYER: the huddle waits until every player has a seat\n");
        return false;
    }
    AssignSidesFromLobbySlots();
    GotoHuddleMsg m {};
    m.id = MSG_GOTO_HUDDLE;
    int recorded = 0;
    int perSide[2] = {};
    for (const PlayerNode& p : players) {
        if (p.side < 0 || p.side > 1)
            continue;
        if (recorded < kRecordPlayers) {
            m.players[recorded].player = p.id;
            CopyName(m.players[recorded].name, p.name);
            m.players[recorded].side = p.side;
            ++recorded;
        }
        if (perSide[p.side] < kHuddleSeats) {
            m.seats[p.side][perSide[p.side]].player = p.id;
            CopyName(m.seats[p.side][perSide[p.side]].name, p.name);
        }
        // Counts on past the last seat, so the test for a side's only player below uses the true
        // number of players.
        ++perSide[p.side];
    }
    // Unused records are zeroed, which would read as side 0, so they are marked -1.
    for (int i = recorded; i < kRecordPlayers; ++i)
        m.players[i].side = -1;
    // When players may hold several divisions, free seats go to the side's first player: with A
    // and B on a side, the seats become A, B, A, A and so on. On a side with no players seat 0 is
    // empty too, so the copies stay empty.
    if (!singleDivisionMode) {
        for (auto& side : m.seats) {
            for (int j = 1; j < kHuddleSeats; ++j) {
                if (side[j].player == 0)
                    side[j] = side[0];
            }
        }
    }
    for (const PlayerNode& p : players) {
        // This field depends on who receives the message, so it is set anew before each send and
        // the message cannot go out as one broadcast. In a game of one against three, the lone
        // player gets 1 and the others 0.
        m.onlyPlayerOfSide = p.side >= 0 && p.side <= 1 && perSide[p.side] == 1 ? 1 : 0;
        if (p.id != localId)
            SendRecord(p.id, m, true);
    }
    // The host sends no message to itself, so it copies the seats here as ReceiveGotoHuddle does
    // for guests. Camouflage is not part of the layout and stays as it was.
    for (int s = 0; s < 2; ++s) {
        for (int j = 0; j < kHuddleSeats; ++j) {
            divisionSlots[s][j].id = m.seats[s][j].player;
            std::memcpy(divisionSlots[s][j].name, m.seats[s][j].name, 32);
        }
    }
    // Session lists show it as started, and nobody can join any more.
    platform::net::SessionDesc desc = session->GetDesc();
    desc.state = 2;
    session->SetDesc(desc);
    return true;
}

// Takes sides and division seats as the host laid them out. Records with player 0 are unused, and
// players missing from the local list are passed over.
void MULTIPLAYER::ReceiveGotoHuddle(const GotoHuddleMsg& m)
{
    for (const PlayerRecord& r : m.players) {
        if (r.player == 0)
            continue;
        if (PlayerNode* p = FindPlayer(r.player))
            p->side = r.side;
    }
    for (int s = 0; s < 2; ++s) {
        for (int j = 0; j < kHuddleSeats; ++j) {
            divisionSlots[s][j].id = m.seats[s][j].player;
            std::memcpy(divisionSlots[s][j].name, m.seats[s][j].name, 32);
            // Forces an end to the name, since later strcmp calls would otherwise run past an
            // unterminated one.
            divisionSlots[s][j].name[31] = 0;
        }
    }
}

bool MULTIPLAYER::SendHuddleInfo(int seat, int camouflage)
{
    if (seat < 0 || seat >= kHuddleSeats)
        return false;
    HuddleInfoMsg m { MSG_HUDDLE_INFO, {}, seat, camouflage };
    return SendRecord(platform::net::kAllPlayers, m, true);
}

// Claims a seat on the local player's own side and announces it with the camouflage that seat
// already has. Someone already in the seat is replaced.
bool MULTIPLAYER::TakeDivisionSeat(int seat)
{
    PlayerNode* me = LocalPlayer();
    if (!me || me->side < 0 || me->side > 1 || seat < 0 || seat >= kHuddleSeats)
        return false;
    DivisionSeat* own = divisionSlots[me->side];
    // With one division per player, the seats he held are cleared first. In the other mode he
    // keeps them and adds this one.
    if (singleDivisionMode) {
        for (int j = 0; j < kHuddleSeats; ++j) {
            if (std::strcmp(own[j].name, playerName.c_str()) == 0)
                ClearSeat(own[j]);
        }
    }
    own[seat].id = localId;
    CopyName(own[seat].name, playerName);
    huddleColumn = seat;
    return SendHuddleInfo(seat, own[seat].camouflage);
}

bool MULTIPLAYER::CycleCamouflage(int seat, int step)
{
    PlayerNode* me = LocalPlayer();
    if (!me || me->side < 0 || me->side > 1 || seat < 0 || seat >= kHuddleSeats)
        return false;
    int& camo = divisionSlots[me->side][seat].camouflage;
    // Adding 7 modulo 8 steps back by one without going negative: 0 becomes 7, and 3 becomes 2.
    // Forward, 7 wraps to 0. A step of 0 counts as backward.
    camo = (camo + (step > 0 ? 1 : 7)) % 8;
    return SendHuddleInfo(huddleColumn, camo);
}

// Handles all waiting huddle messages. It returns true only when a teammate has ended the huddle
// and this player must follow; redirectScreen is then already set. newChatArrived covers this call
// alone.
bool MULTIPLAYER::PumpHuddle()
{
    newChatArrived = 0;
    PlayerNode* sender = nullptr;
    while (int id = MultGetMessage(&sender)) {
        switch (id) {
        case MSG_HUDDLE_INFO: {
            HuddleInfoMsg m;
            if (!Decode(Message(), MessageSize(), m) || !CheckHuddleInfo(m))
                break;
            if (!sender || sender->side < 0 || sender->side > 1) {
                DebugPrintf("MULTIPLAYER - WARNING: HUDDLE INFO from player %u refused: no side\n", MessageFrom());
                break;
            }
            // The row comes from the side known for the sender, not from the message, so a player
            // can change seats only on his own side.
            DivisionSeat& seat = divisionSlots[sender->side][m.seat];
            seat.id = sender->id;
            CopyName(seat.name, sender->name);
            seat.camouflage = m.camouflage;
            // The sender may hold just one seat in this mode, so his name is removed from every
            // other seat on both sides.
            if (singleDivisionMode) {
                for (int s = 0; s < 2; ++s) {
                    for (int j = 0; j < kHuddleSeats; ++j) {
                        if ((s != sender->side || j != m.seat) && sender->name == divisionSlots[s][j].name)
                            ClearSeat(divisionSlots[s][j]);
                    }
                }
            }
            break;
        }
        case MSG_LOCAL_CHAT:
        case MSG_GLOBAL_CHAT: {
            const ChatMsg* m = reinterpret_cast<const ChatMsg*>(Message());
            if (!CheckChat(*m))
                break;
            newChatArrived = 1;
            AppendLobbyChat(m->text, id == MSG_LOCAL_CHAT ? 1 : 0);
            break;
        }
        // Division seats are settled whichever side exits, but only a teammate's exit takes this
        // player along. The steps then match LeaveHuddle, without sending another EXIT HUDDLE.
        // Returning at once leaves further messages unread by this loop.
        case MSG_EXIT_HUDDLE: {
            if (!sender)
                break;
            AssignDivisionSlots();
            PlayerNode* me = LocalPlayer();
            if (me && sender->side >= 0 && sender->side == me->side) {
                me->placed = 1;
                AssignShipsToPlayers();
                redirectScreen = 5;
                return true;
            }
            break;
        }
        case MSG_HAVE_EXITED_HUDDLE:
            ReceiveHaveExitedHuddle(sender);
            break;
        default:
            // Messages this screen does not handle are kept for another one.
            DeferMessage(MessageSize());
            break;
        }
    }
    return false;
}

// Decoding serves only as a check of the message; none of its fields are used.
void MULTIPLAYER::ReceiveHaveExitedHuddle(PlayerNode* sender)
{
    HaveExitedHuddleMsg m;
    if (!sender || !Decode(Message(), MessageSize(), m))
        return;
    // The side the session knows for the sender counts, not the one he claims.
    if (sender->side == 0)
        side0Exited = 1;
    else if (sender->side == 1)
        side1Exited = 1;
    else
        DebugPrintf("MULTIPLAYER - WARNING: HAVE EXITED HUDDLE from player %u refused: no side\n", sender->id);
}

void MULTIPLAYER::SendExitHuddle()
{
    BareMsg m { MSG_EXIT_HUDDLE };
    SendRecord(platform::net::kAllPlayers, m, true);
}

// Ends the huddle for the whole side: teammates follow when PumpHuddle reads the message. Division
// seats must be assigned before ships, because ships find their controller through the divisions
// listed for the player.
void MULTIPLAYER::LeaveHuddle()
{
    SendExitHuddle();
    AssignDivisionSlots();
    if (PlayerNode* me = LocalPlayer())
        me->placed = 1;
    AssignShipsToPlayers();
    redirectScreen = 5;
}

// Turns the huddle's seats into each player's list of divisions. -1 marks a free entry, so a
// player in seats 0 and 2 who starts with an empty list ends with 0, 2. When the list is full,
// further seats add nothing to it.
void MULTIPLAYER::AssignDivisionSlots()
{
    for (PlayerNode& p : players) {
        if (p.side < 0 || p.side > 1)
            continue;
        for (int s = 0; s < 2; ++s) {
            for (int j = 0; j < kHuddleSeats; ++j) {
                if (divisionSlots[s][j].id != p.id)
                    continue;
                for (int& d : p.divisions) {
                    if (d == -1) {
                        d = j;
                        break;
                    }
                }
                // Camouflage is taken over only from seats held by a listed player with a side;
                // other entries keep their value.
                divisionCamouflage[s][j] = divisionSlots[s][j].camouflage;
                p.placed = 1;
            }
        }
    }
}

// Decides which ships this machine steers and reports that the player is done with the huddle. It
// needs the divisions set by AssignDivisionSlots; without a local player on a valid side, all
// ships stay remote and nothing is sent.
void MULTIPLAYER::AssignShipsToPlayers()
{
    PlayerNode* me = LocalPlayer();
    for (const PlayerNode& p : players) {
        for (int d : p.divisions) {
            if (d != -1)
                DebugPrintf("Player: %s controls side %d, division %d (local? %s)\n", p.name.c_str(), p.side, d,
                    &p == me ? "yes" : "no");
        }
    }
    GameWorld& w = World();
    // Every ship on both sides starts as remote (2), and the local player's own are then set to 0.
    // Doing it in this order covers divisions that belong to nobody.
    for (int s = 0; s < 2; ++s) {
        for (int i = 0; i < w.shipCount[s] && i < kShipsPerSide; ++i) {
            if (Ship* ship = w.ships[s][i]) {
                ship->controller = 2;
                DebugPrintf("Setting ship \"%s\" to remotely controlled\n", ship->name);
            }
        }
    }
    if (me && me->side >= 0 && me->side <= 1) {
        w.playerSide = me->side;
        w.enemySide = 1 - me->side;
        bool selected = false;
        for (int i = 0; i < w.shipCount[me->side] && i < kShipsPerSide; ++i) {
            Ship* ship = w.ships[me->side][i];
            if (!ship || !me->HasDivision(ship->division))
                continue;
            // The first ship found in the player's divisions becomes the selected one. If he has
            // none, the selection is left alone.
            if (!selected) {
                w.selectedShip = i;
                selected = true;
            }
            ship->controller = 0;
            DebugPrintf("Setting ship \"%s\" to locally controlled\n", ship->name);
        }
        HaveExitedHuddleMsg m {};
        m.id = MSG_HAVE_EXITED_HUDDLE;
        m.player = localId;
        m.side = me->side;
        SendRecord(platform::net::kAllPlayers, m, true);
        // The flags are set directly for the local player, as ReceiveHaveExitedHuddle sets them
        // for players whose message arrives.
        localSideExited = 1;
        (me->side == 0 ? side0Exited : side1Exited) = 1;
    }
}

// The oldest line is dropped when the list is full. team is 1 for local chat and 0 for global.
void MULTIPLAYER::AppendLobbyChat(const char* text, int team)
{
    if (lobbyChatLines.size() >= kMaxLobbyChat)
        lobbyChatLines.pop_front();
    lobbyChatLines.emplace_back(text, team);
}

namespace {
// Builds "player: line", ends it at the first newline and leaves room for a terminator. "P1" with
// "hi\nthere" gives "P1: hi". The callers copy it without a terminator into a zeroed message, so
// this limit is what keeps the text terminated.
std::string ChatText(const std::string& player, const char* line)
{
    std::string text = player + ": " + line;
    size_t newline = text.find('\n');
    if (newline != std::string::npos)
        text.resize(newline);
    if (text.size() >= kChatBytes)
        text.resize(kChatBytes - 1);
    return text;
}
} // namespace

void MULTIPLAYER::SendLocalChat(const char* line)
{
    std::string text = ChatText(playerName, line);
    PlayerNode* me = LocalPlayer();
    bool sent = false;
    static ChatMsg m;
    // The message is static, so it is cleared each time; otherwise the tail of a longer earlier
    // line would follow a shorter one.
    std::memset(&m, 0, sizeof m);
    m.id = MSG_LOCAL_CHAT;
    std::memcpy(m.text, text.c_str(), text.size());
    for (const PlayerNode& p : players) {
        // The test for a side of 0 or more matters because two players without a side would
        // otherwise count as teammates.
        if (me && p.id != localId && p.side == me->side && p.side >= 0)
            sent |= SendRecord(p.id, m, false);
    }
    // One successful send is enough to show the line. If none succeeded, a notice takes its place
    // so the player knows nobody got it.
    AppendLobbyChat(sent ? text.c_str() : "Local chat - No teammate - use Global", 1);
}

// The player's own line is added here whether or not the send succeeded.
void MULTIPLAYER::SendGlobalChat(const char* line)
{
    std::string text = ChatText(playerName, line);
    static ChatMsg m;
    std::memset(&m, 0, sizeof m);
    m.id = MSG_GLOBAL_CHAT;
    std::memcpy(m.text, text.c_str(), text.size());
    SendRecord(platform::net::kAllPlayers, m, false);
    AppendLobbyChat(text.c_str(), 0);
}

// Returns false only when a guest has accepted the host's move to the huddle, with sides and seats
// already applied; true means the lobby goes on. Local chat is not handled here but deferred, and
// PumpHuddle can show it.
bool MULTIPLAYER::UpdateLobby()
{
    newChatArrived = 0;
    PlayerNode* sender = nullptr;
    while (int id = MultGetMessage(&sender)) {
        if (id == MSG_GLOBAL_CHAT) {
            const ChatMsg* m = reinterpret_cast<const ChatMsg*>(Message());
            if (CheckChat(*m)) {
                newChatArrived = 1;
                AppendLobbyChat(m->text, 0);
            }
            continue;
        }
        if (id == MSG_SLOT_INFO) {
            IntMsg m;
            if (Decode(Message(), MessageSize(), m))
                ReceiveSlotInfo(MessageFrom(), m);
            // A guest stops after one SLOT INFO and leaves the rest for the next call, while the
            // host goes on reading.
            if (!isHost)
                break;
            continue;
        }
        if (isHost && id == MSG_WANNA_LOBBY) {
            int64_t size = platform::FileSize(scenarioPath);
            // A missing, empty or oversized file is announced as 0, which makes the guest's
            // ReceiveFile give up after the sync instead of waiting for a file.
            SendLobbyInfo(size > 0 && size <= kMaxFileSize ? static_cast<int>(size) : 0, MessageFrom());
            continue;
        }
        if (!isHost && id == MSG_GOTO_HUDDLE) {
            GotoHuddleMsg m;
            if (MessageFrom() != hostId) {
                DebugPrintf("MULTIPLAYER - WARNING: GOTO HUDDLE from player %u refused: not the host\n", MessageFrom());
                continue;
            }
            if (!Decode(Message(), MessageSize(), m) || !CheckGotoHuddle(m))
                continue;
            ReceiveGotoHuddle(m);
            return false;
        }
        // Also reached by a lobby request that arrives at a guest and a GOTO HUDDLE that arrives
        // at the host, since each is handled by only one of the two roles.
        DeferMessage(MessageSize());
    }
    return true;
}
