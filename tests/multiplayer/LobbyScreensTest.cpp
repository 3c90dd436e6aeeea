// The network screens' helpers: the typed fields, the host address, the lobby
// chat window and its keys, and the battle's chat and end wait.

#include "multiplayer/LobbyScreens.h"

#include "LoopbackPeers.h"
#include "battle/GameWorld.h"
#include "engine/UiHost.h"
#include "multiplayer/BattlePanels.h"
#include "platform/KeyCodes.h"
#include "platform/Time.h"
#include "platform/net/Loopback.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

using namespace mp;
using looptest::Join;
using looptest::MakePeer;
using platform::net::LoopbackNetwork;

namespace {

// Presses a key for one pass of the chat window, then lets it go for another.
void Tap(LobbyScreenState& s, MULTIPLAYER& m, int screen, int key, bool shift = false)
{
    // The released pass matters as much as the pressed one: it leaves the key up, so a second Tap
    // of the same key is a new press. Shift, when asked for, stays down through both passes.
    uint8_t keys[256] = {};
    keys[key] = 1;
    if (shift)
        keys[platform::DIK_LSHIFT] = 1;
    UpdateLobbyChat(s, m, screen, keys);
    keys[key] = 0;
    UpdateLobbyChat(s, m, screen, keys);
}

} // namespace

TEST(LobbyFields, TypedTextKeepsThirtyCharactersAndTakesBackspaces)
{
    struct Case {
        const char* before;
        const char* typed;
        const char* after;
    };
    // The table below stores bare pointers from c_str(), so these two strings must outlive it.
    const std::string thirty(30, 'a');
    const std::string twentyNine(29, 'a');
    // In the last row 26 letters arrive in one call and the field ends at 't', the twentieth
    // letter, although ten more characters would still have fitted.
    const Case cases[] = {
        { "", "Nelson", "Nelson" }, { "Nelson", "\b\b", "Nels" }, { "", "\b", "" },
        { "Ark", "\n", "Ark" }, // the Enter that ends a name is no character
        { thirty.c_str(), "b", thirty.c_str() }, // a 31st character changes nothing
        { thirty.c_str(), "b\b", twentyNine.c_str() }, // and a backspace then removes the 30th
        { "", "abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrst" }, // at most 20 a pass
    };
    for (const Case& c : cases) {
        // 32 bytes hold the thirty characters and their terminator.
        char field[32] = {};
        std::snprintf(field, sizeof field, "%s", c.before);
        EditTextField(field, c.typed);
        EXPECT_STREQ(field, c.after) << "typed \"" << c.typed << "\" after \"" << c.before << "\"";
    }
}

TEST(LobbyFields, HostAddressTakesThreeAFieldAndBackspacesIntoThePreviousField)
{
    LobbyScreenState s;
    // Four digits are typed into field 0 and the fourth is dropped, which leaves "192".
    EditHostAddress(s, "1921");
    EXPECT_STREQ(s.hostAddressFields[0], "192");
    s.hostAddressField = 1;
    EditHostAddress(s, "168");
    s.hostAddressField = 2;
    // The index counts from 0 and the failure text from 1, so index 2 is its "field 3". Nothing
    // has been typed there yet.
    EditHostAddress(s, "\b");
    EXPECT_EQ(s.hostAddressField, 1) << "a backspace in an empty field 3 moves to field 2";
    // Field 1 still holds "168" here, because the backspace before this one moved the index and
    // deleted nothing. This one removes the 8; had the earlier one deleted as well, the result
    // would be "1".
    EditHostAddress(s, "\b");
    EXPECT_STREQ(s.hostAddressFields[1], "16");
    s.hostAddressField = 0;
    // Ends the first field's text at its start, so that the next backspace meets an empty field at
    // index 0.
    s.hostAddressFields[0][0] = 0;
    EditHostAddress(s, "\b");
    EXPECT_EQ(s.hostAddressField, 0) << "the first field has none before it";
}

TEST(LobbyChat, ScrollHideClearAndNewLines)
{
    LoopbackNetwork net;
    auto m = MakePeer(net, "H");
    LobbyScreenState& s = LobbyScreens();
    // LobbyScreens() hands out one state that outlives a test, so it is reset here before use. The
    // chat test below does the same.
    s = LobbyScreenState {};
    for (int i = 0; i < 8; ++i)
        m->AppendLobbyChat(("line " + std::to_string(i)).c_str(), 0);
    uint8_t none[256] = {};
    UpdateLobbyChat(s, *m, 12, none);
    int first = 0, count = 0;
    LobbyChatWindow(s, 8, first, count);
    // Six of the eight lines fit and the scroll is 0, so the window starts at 8 - 6 = 2.
    EXPECT_EQ(first, 2);
    EXPECT_EQ(count, 6);
    // A comma moves the window one line back. Two of them give a scroll of -2 and a first line of
    // 8 - 6 - 2 = 0.
    Tap(s, *m, 12, platform::DIK_COMMA);
    Tap(s, *m, 12, platform::DIK_COMMA);
    LobbyChatWindow(s, 8, first, count);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(count, 6);
    Tap(s, *m, 12, platform::DIK_COMMA);
    EXPECT_EQ(s.lobbyChatScroll, -2) << "the first line shown never goes below line 0";
    // The period goes one line forward and leaves the scroll at -1, so the return to 0 below is a
    // visible change.
    Tap(s, *m, 12, platform::DIK_PERIOD);
    EXPECT_EQ(s.lobbyChatScroll, -1);

    // A new line brings back the newest lines.
    m->AppendLobbyChat("line 8", 0);
    UpdateLobbyChat(s, *m, 12, none);
    EXPECT_EQ(s.lobbyChatScroll, 0);

    Tap(s, *m, 12, platform::DIK_BACKSLASH);
    EXPECT_EQ(s.chatHidden, 1);
    // The clear key is pressed while the window is hidden and still empties the peer's list.
    Tap(s, *m, 12, platform::DIK_SLASH);
    EXPECT_TRUE(m->lobbyChatLines.empty());
    EXPECT_EQ(s.lobbyChatScroll, 0);

    // Fewer than six lines fill the window from below.
    LobbyChatWindow(s, 2, first, count);
    // The line count is an argument, so the list just emptied plays no part. Two lines give a
    // start of 0, not 2 - 6 = -4.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(count, 2);
}

TEST(LobbyChat, EnterOpensAndSendsToAllOrToTheTeam)
{
    LoopbackNetwork net;
    auto host = MakePeer(net, "H");
    ASSERT_TRUE(host->NewSession());
    auto joiner = MakePeer(net, "J");
    ASSERT_TRUE(Join(*joiner));
    // Takes in the joiner's arrival, which adds him to the host's player list.
    host->MultGetMessage();
    LobbyScreenState& s = LobbyScreens();
    s = LobbyScreenState {};

    // The lobby: Enter opens the line, Enter sends it to all.
    Tap(s, *joiner, 12, platform::DIK_RETURN);
    EXPECT_EQ(s.globalChatOpen, 1);
    // The text goes straight into the entry buffer, so this test covers the keys and the sending
    // but not the typing.
    std::snprintf(s.chatLineEntry, sizeof s.chatLineEntry, "%s", "ready");
    Tap(s, *joiner, 12, platform::DIK_RETURN);
    EXPECT_EQ(s.globalChatOpen, 0);
    EXPECT_STREQ(s.chatLineEntry, "");
    // The host's list gets the line when the host handles its messages, so this pass has to come
    // before the checks.
    host->UpdateLobby();
    ASSERT_EQ(host->lobbyChatLines.size(), 1u);
    EXPECT_EQ(host->lobbyChatLines[0].first, "J: ready");

    // The huddle: Enter opens team chat, Shift+Enter chat to all; an empty line sends nothing.
    Tap(s, *joiner, 13, platform::DIK_RETURN);
    EXPECT_EQ(s.teamChatOpen, 1);
    Tap(s, *joiner, 13, platform::DIK_RETURN);
    EXPECT_EQ(s.teamChatOpen, 0);
    EXPECT_EQ(joiner->lobbyChatLines.size(), 1u) << "only the line sent in the lobby";
    Tap(s, *joiner, 13, platform::DIK_RETURN, true);
    EXPECT_EQ(s.globalChatOpen, 1);
}

TEST(LobbySeats, ReleasingOwnSeatsLeavesOthers)
{
    LoopbackNetwork net;
    auto m = MakePeer(net, "Tovey");
    ASSERT_TRUE(m->NewSession());
    m->TakeLobbySeat(2);
    std::snprintf(m->lobbySlots[5].name, 32, "%s", "Lutjens");
    // The id differs from the local player's, so this seat stands for someone else's. An id of 0
    // marks a free seat.
    m->lobbySlots[5].id = 77;
    ReleaseOwnLobbySlot(*m);
    EXPECT_EQ(m->lobbySlots[2].id, 0u);
    EXPECT_EQ(m->lobbySlots[5].id, 77u);

    // The side picks the row of division seats, so the release below works on divisionSlots[1].
    m->players[0].side = 1;
    m->singleDivisionMode = 1;
    // Odd seats get the local player's name and even seats another one. No ids are set, so the
    // release has to go by name.
    for (int j = 0; j < 4; ++j)
        std::snprintf(m->divisionSlots[1][j].name, 32, "%s", j % 2 ? "Tovey" : "Other");
    // A value other than 1 is needed here, because a released seat goes back to camouflage 1.
    m->divisionSlots[1][1].camouflage = 5;
    ReleaseOwnDivisionSlots(*m);
    EXPECT_STREQ(m->divisionSlots[1][1].name, "");
    EXPECT_EQ(m->divisionSlots[1][1].camouflage, 1);
    EXPECT_STREQ(m->divisionSlots[1][0].name, "Other");

    std::snprintf(m->divisionSlots[0][2].name, 32, "%s", "Other");
    // "Other" now sits in [1][0], [1][2] and [0][2]. Keeping seat number 2 spares both rows' seat
    // 2 and clears [1][0].
    ClearDivisionSlotsOfName(*m, "Other", 2);
    EXPECT_STREQ(m->divisionSlots[0][2].name, "Other") << "the named seat number stays on either side";
    EXPECT_STREQ(m->divisionSlots[1][2].name, "Other");
    EXPECT_STREQ(m->divisionSlots[1][0].name, "");
}

TEST(BattleChat, LinesGoOutOnlyWhenCompleteAndNotBlank)
{
    LoopbackNetwork net;
    auto host = MakePeer(net, "H");
    ASSERT_TRUE(host->NewSession());
    auto joiner = MakePeer(net, "J");
    ASSERT_TRUE(Join(*joiner));
    host->MultGetMessage();
    host->players[0].side = 0;
    host->players[1].side = 1;
    // The joiner keeps a player list of his own, so the sides set on the host must be set here
    // too. They are matched by id, which does not depend on the list's order.
    joiner->EnumPlayers();
    for (PlayerNode& p : joiner->players)
        p.side = p.id == joiner->localId ? 1 : 0;

    BattleChatEntry& chat = BattleChat();
    chat = BattleChatEntry {};
    chat.toAll = 1;
    // Without a line end the text stays in the strip and the call returns false. The next call
    // adds "lo", sends "hello" and drops what follows the line end.
    EXPECT_FALSE(TypeBattleChat(*joiner, "hel"));
    EXPECT_STREQ(chat.line, "hel");
    EXPECT_TRUE(TypeBattleChat(*joiner, "lo\nignored"));
    EXPECT_STREQ(chat.line, "");
    // The sender's own list has the line at once, before he receives anything.
    ASSERT_EQ(joiner->battleChat.size(), 1u);
    EXPECT_EQ(joiner->battleChat[0].text, "J: hello");

    EXPECT_TRUE(TypeBattleChat(*joiner, " \t \n")) << "a blank line closes the strip";
    EXPECT_EQ(joiner->battleChat.size(), 1u) << "and sends nothing";

    // A team line reaches the own side only: the host is on the other side.
    chat.toAll = 0;
    EXPECT_TRUE(TypeBattleChat(*joiner, "secret\n"));
    EXPECT_EQ(joiner->battleChat.size(), 2u);
    // The host reads its messages after both lines were sent, so a list of one line shows that the
    // team line did not reach it.
    host->ReceiveBattleMessages();
    ASSERT_EQ(host->battleChat.size(), 1u);
    EXPECT_EQ(host->battleChat[0].text, "J: hello");
    EXPECT_EQ(host->battleChat[0].toAll, 1);
}

TEST(BattleChat, TheListKeepsTwentyLinesForTenSeconds)
{
    LoopbackNetwork net;
    auto m = MakePeer(net, "H");
    for (int i = 0; i < 21; ++i)
        m->AppendBattleChat("H", std::to_string(i).c_str(), 1);
    ASSERT_EQ(m->battleChat.size(), 20u);
    EXPECT_EQ(m->battleChat.front().text, "H: 1") << "the 21st line removed the oldest";
    // The second argument is the seconds passed. The old lines reach 6 + 4.5 = 10.5 and go, while
    // "late" has only 4.5. The last call brings "late" to 10.5 as well.
    DrawBattleChat(*m, 6.0f);
    m->AppendBattleChat("H", "late", 1);
    DrawBattleChat(*m, 4.5f);
    ASSERT_EQ(m->battleChat.size(), 1u);
    EXPECT_EQ(m->battleChat[0].text, "H: late");
    DrawBattleChat(*m, 6.0f);
    EXPECT_TRUE(m->battleChat.empty());
}

TEST(EndWait, EndsOnThePassAfterTheOtherPlayerIsReady)
{
    LoopbackNetwork net;
    auto host = MakePeer(net, "H");
    ASSERT_TRUE(host->NewSession());
    auto joiner = MakePeer(net, "J");
    ASSERT_TRUE(Join(*joiner));
    host->MultGetMessage();
    for (int s = 0; s < 2; ++s)
        World().shipCount[s] = 0;
    // The host's own readiness does not end the wait; the check below is still false.
    host->LocalPlayer()->readyToQuit = 1;
    EXPECT_FALSE(EndWaitDone(*host));
    int pass = 0;
    // The joiner's pass must run before the host's, or the host would have no message to take in.
    // Each peer has its own pass counter, held by the caller.
    joiner->EndWaitPass(pass, false); // the first pass sends READY TO QUIT
    int hostPass = 0;
    host->EndWaitPass(hostPass, false);
    EXPECT_TRUE(EndWaitDone(*host));
}

TEST(EndWait, ABoundEndsAWaitForAPlayerWhoNeverAnswers)
{
    LoopbackNetwork net;
    auto host = MakePeer(net, "H");
    ASSERT_TRUE(host->NewSession());
    auto joiner = MakePeer(net, "J");
    ASSERT_TRUE(Join(*joiner));
    host->MultGetMessage();
    for (int s = 0; s < 2; ++s)
        World().shipCount[s] = 0;
    // The wait sleeps between its passes. With a sleep that does nothing its bound is reached
    // without real time passing; the nullptr below puts the normal sleep back for later tests.
    platform::SetSleepFunction([](uint32_t) {});
    RunEndGameWait(*host, 0); // returns although the joiner never says he is ready
    platform::SetSleepFunction(nullptr);
    EXPECT_FALSE(EndWaitDone(*host));
    // The test never sets this flag, so the wait itself marked the local player as ready.
    EXPECT_EQ(host->LocalPlayer()->readyToQuit, 1);
}

TEST(NetworkPause, OnlyThePauserResumesTheBattleForEverybody)
{
    LoopbackNetwork net;
    auto host = MakePeer(net, "H");
    ASSERT_TRUE(host->NewSession());
    auto joiner = MakePeer(net, "J");
    ASSERT_TRUE(Join(*joiner));
    host->MultGetMessage();
    // The hooks set below are process-wide and one of them refers to the local variable down, so
    // the saved copy must be put back before this test ends.
    const engine::UiHost saved = engine::Ui();
    bool down = false;
    engine::Ui().cursor = [] { return Point { 590, 446 }; }; // over OK and its greyed twin
    engine::Ui().leftButtonDown = [&down] { return down; };
    // Both peers live in one process and share this panel and World(). The surfaces are therefore
    // released before the other peer's panel runs, and the checks on the elements describe the
    // peer that ran last.
    Screen& panel = NetworkPausePanel();
    const int ok = 1, greyed = 2;

    World().paused = 1;
    host->SendPause();
    RunPausePanel(*host);
    EXPECT_TRUE(panel.elements[ok].shown);
    EXPECT_FALSE(panel.elements[greyed].shown);
    Screen::ReleaseSurfaces(panel);

    joiner->ReceiveBattleMessages();
    ASSERT_EQ(joiner->redirectScreen, 3);
    EXPECT_EQ(joiner->pausedBy, host->localId);
    // The button goes down over the same spot for the peer who did not pause, where the greyed
    // button is shown instead of OK.
    down = true;
    RunPausePanel(*joiner);
    EXPECT_FALSE(panel.elements[ok].shown);
    EXPECT_TRUE(panel.elements[greyed].shown);
    EXPECT_EQ(joiner->redirectScreen, 3) << "a click on the greyed button changes nothing";
    EXPECT_EQ(World().paused, 1);
    Screen::ReleaseSurfaces(panel);

    // The host's click takes two passes, one with the button up and one with it down.
    down = false;
    RunPausePanel(*host);
    down = true;
    RunPausePanel(*host);
    EXPECT_EQ(host->redirectScreen, 0);
    EXPECT_EQ(World().paused, 0);
    // The host's OK clears the shared pause flag at once, but the joiner's page closes only when
    // he receives the message.
    joiner->ReceiveBattleMessages();
    EXPECT_EQ(joiner->redirectScreen, 0);
    engine::Ui() = saved;
}

TEST(BattleChat, TheStripTakesThePageAndGivesItBackUnlessAPauseCame)
{
    LoopbackNetwork net;
    auto host = MakePeer(net, "H");
    ASSERT_TRUE(host->NewSession());
    auto joiner = MakePeer(net, "J");
    ASSERT_TRUE(Join(*joiner));
    host->MultGetMessage();
    const engine::UiHost saved = engine::Ui();
    std::string typed;
    // Hands over at most max characters, without a terminator, and removes them from typed, so a
    // later pass does not read the same text again.
    engine::Ui().readTypedText = [&typed](char* buffer, int max) {
        const int n = std::min(static_cast<int>(typed.size()), max);
        std::memcpy(buffer, typed.data(), static_cast<size_t>(n));
        typed.erase(0, static_cast<size_t>(n));
        return n;
    };

    OpenBattleChat(*joiner, 1);
    // The strip takes the page, number 4, in an update pass. The pass after the typed line end
    // closes it and returns the page to 0.
    UpdateBattleChat(*joiner, 0.1f);
    EXPECT_EQ(joiner->redirectScreen, 4);
    typed = "ahoy\n";
    UpdateBattleChat(*joiner, 0.1f);
    EXPECT_EQ(BattleChat().open, 0);
    EXPECT_EQ(joiner->redirectScreen, 0);

    // A pause while the line is typed: closing the strip leaves the pause page.
    OpenBattleChat(*joiner, 1);
    // This pass puts the strip's page up first, so that the pause has page 4 to replace with its
    // own, 3.
    UpdateBattleChat(*joiner, 0.1f);
    World().paused = 1;
    host->SendPause();
    joiner->ReceiveBattleMessages();
    EXPECT_EQ(joiner->redirectScreen, 3);
    typed = "wait\n";
    UpdateBattleChat(*joiner, 0.1f);
    EXPECT_EQ(BattleChat().open, 0);
    EXPECT_EQ(joiner->redirectScreen, 3);
    // World() outlives the test, so the pause is cleared by hand; nobody resumes the battle here.
    World().paused = 0;
    engine::Ui() = saved;
}
