#pragma once
// The network battle's panels over the battle view: the chat strip and the
// chat lines, the wait for the other side to leave the huddle, the network
// pause, and the wait at the end for every player and every remote ship's
// last state. The battle frame runs them by the session's page value
// (3 pause, 4 chat entry, 5 waiting for the other side).

#include "engine/Screen.h"
#include "multiplayer/MULTIPLAYER.h"

#include <cstdint>

struct BattleChatEntry {
    static constexpr int kLineLength = 180;
    char line[kLineLength + 1] = {};
    uint8_t open = 0;
    uint8_t toAll = 0;
    int32_t savedRedirect = 0;
};
BattleChatEntry& BattleChat();

// The battle's key latches (by key code): Enter and Escape get a second more when a line closes. Null: none.
void SetBattleKeyLatches(float* latches);

// Enter (toAll 0) or Shift+Enter (toAll 1) in the battle opens the strip.
void OpenBattleChat(MULTIPLAYER& m, int toAll);
// Every frame of a network battle: the strip while it is open, then the chat lines, aged by the frame time.
void UpdateBattleChat(MULTIPLAYER& m, float frameTime);
// The chat lines over the battle view, oldest first; then they age and those older than 10 s go.
void DrawBattleChat(MULTIPLAYER& m, float elapsed);
// Typed characters into the line being typed; a newline completes it, and a complete line that is not
// blank goes out (to all, or to the own side) and into the list. True when the line was completed.
bool TypeBattleChat(MULTIPLAYER& m, const char* typed);

// Page 5: one frame of the wait; the battle starts once the other side has left the huddle.
void RunOpponentWait(MULTIPLAYER& m);
// Page 3: one frame of the network pause.
void RunPausePanel(MULTIPLAYER& m);
// After the battle: runs until every player is ready to quit and every remote ship's end copies are in,
// the session is lost, or boundMs of waiting have passed.
void RunEndGameWait(MULTIPLAYER& m, uint32_t boundMs);
// Whether the end wait is over: every listed player ready and every remote ship's two end copies in.
bool EndWaitDone(MULTIPLAYER& m);

Screen& BattleChatPanel();
Screen& OpponentWaitPanel();
Screen& NetworkPausePanel();
Screen& EndGameWaitPanel();
// Registers the four records with the start-up check.
void RegisterBattlePanelTables();
