#pragma once
// The front end's network screens (5 player name, 6 connection, 7 join or
// create, 8 host address, 9 sessions, 10 session name, 11 host settings,
// 12 lobby, 13 huddle) and the helpers they call: text entry, the session
// list, the seats and the lobby chat window. They own the one session object
// from the connection screen until Back on the lobby or huddle, or until the
// game deletes it after the battle.

#include "engine/Menu.h"
#include "multiplayer/MULTIPLAYER.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct LobbyScreenState {
    char playerNameEntry[32] = {};
    char sessionNameEntry[32] = {};
    char hostAddressFields[4][4] = {};
    int hostAddressField = 0;
    ConnectionNode* chosenConnection = nullptr;
    // "host:port" of the session picked on the list; empty for none.
    std::string chosenSession;
    char chatLineEntry[32] = {};
    uint8_t teamChatOpen = 0;
    uint8_t globalChatOpen = 0;
    uint8_t chatHidden = 0;
    int lobbyChatBase = 0;
    int lobbyChatScroll = 0;
    int lobbyChatDrawnCount = 0;
    int lobbySlot = 0;
    int huddleColumn = 0;
    uint8_t huddleColumnMine[4] = {};
    int hostForceA = 1;
    int hostForceB = 1;
    int forceAMaximum = 3;
    int forceBMaximum = 3;
    // Keys that act once per press: down at the last pass.
    uint8_t keyWasDown[256] = {};
    std::unique_ptr<MenuItem> exclusionIcons;
    bool exclusionIconsTried = false;
};

LobbyScreenState& LobbyScreens();

// The one session object (null while there is none).
MULTIPLAYER* SessionObject();
// Closes the session and deletes the object (Back on the lobby or huddle, the end of a network battle).
void DeleteSessionObject();
// How the connection screen makes the object; tests put a loopback one in place (an empty function restores
// the real one: the ENet session with the ports of "Ini\VktLib.ini").
void SetSessionFactory(std::function<std::unique_ptr<MULTIPLAYER>()> factory);
// The scenario file the host shares when it is not a generated one ("Scenarios\" and this name);
// the scenario list installs it.
void SetSelectedScenarioFileHook(std::function<std::string()> hook);

// Installs screens 5 to 13 in the front end.
void InstallLobbyScreens();

// Text entry: typed characters into a field of at most 30 (backspace removes the last one).
void EditTextField(char (&field)[32], const char* typed);
// The host address: typed characters into field hostAddressField, 3 a field; a backspace in an
// empty field after the first moves to the one before.
void EditHostAddress(LobbyScreenState& s, const char* typed);
// The chat window's keys and lines of screens 12 and 13 (lines drawn when a back buffer is there).
void UpdateLobbyChat(LobbyScreenState& s, MULTIPLAYER& m, int screen, const uint8_t* keys);
// Index range [first, first + count) of the lobby chat lines the window shows.
void LobbyChatWindow(const LobbyScreenState& s, int lineCount, int& first, int& count);

// Seats
void ReleaseOwnLobbySlot(MULTIPLAYER& m);
void ReleaseOwnDivisionSlots(MULTIPLAYER& m);
void ClearDivisionSlotsOfName(MULTIPLAYER& m, const char* name, int seat);
