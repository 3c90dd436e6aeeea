/*
 * Runs the pages a network battle lays over the battle view. The pages are Screen records built on
 * first use, and their handlers get no context of their own, so the functions that open or run a
 * page first store the session in a pointer shared by the file. Typed text goes through
 * TypeBattleChat into one shared line; a newline sends that line to the other machines and adds it
 * to the local list. The chat strip, the opponent wait and the pause page advance one frame per
 * call, while the end wait runs modally until its handler closes it.
 */
#include "multiplayer/BattlePanels.h"

#include "battle/BattleRunner.h"
#include "battle/GameWorld.h"
#include "campaign/HighScores.h"
#include "engine/BitMapFont.h"
#include "engine/Sounds.h"
#include "engine/TextDraw.h"
#include "engine/UiHost.h"
#include "platform/InputDevices.h"
#include "platform/KeyCodes.h"
#include "platform/Log.h"
#include "platform/Time.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace mp;
using platform::DebugPrintf;

namespace {

// The one line buffer for the battle strip, the pause page and the end wait, so whoever opens a
// strip must clear it first.
BattleChatEntry chat;
// Borrowed from the caller of SetBattleKeyLatches and indexed by key code; while null, AddToLatch
// does nothing.
float* keyLatches = nullptr;
// The session the panels' handlers serve (they take no context of their own).
MULTIPLAYER* session = nullptr;

// Indices into Screen::elements. The panel builders place their elements by these values and the
// handlers show or hide them by the same ones, so both must change together.
enum { kChatBackground = 0 };
enum { kWaitBackground = 0, kWaitPopup = 1 };
// kPauseOk and kPauseGreyed sit at the same point on the page, so one of the two has to be hidden
// at any time.
enum { kPauseBackground = 0, kPauseOk = 1, kPauseGreyed = 2, kPauseChat = 3 };
enum { kEndBackground = 0, kEndChat = 1 };

// The end wait's passes, counted over the whole run.
int endWaitPass = 0;
bool endWaitDone = false;
uint32_t endWaitStart = 0;
// Milliseconds the end wait may last before it gives up.
uint32_t endWaitBound = 0;
// Enter seen down at the last pass of the pause and end panels: one action per press.
bool enterWasDown = false;

const uint8_t* Keys()
{
    return platform::KeyboardState();
}

bool Down(int key)
{
    return Keys()[key] != 0;
}

bool ShiftDown()
{
    return Down(platform::DIK_LSHIFT) || Down(platform::DIK_RSHIFT);
}

// Adds to what the latch already holds instead of setting it, so a running hold is lengthened.
void AddToLatch(int key, float seconds)
{
    if (keyLatches)
        keyLatches[key] += seconds;
}

// A new press of Enter: true once, until the key is let go.
bool EnterPressed()
{
    // Compares the key with its state at the last call: Enter held over three passes gives true,
    // false, false. The stored state is shared by the pause and end panels, so a panel sets it
    // when it starts.
    const bool down = Down(platform::DIK_RETURN);
    const bool fresh = down && !enterWasDown;
    enterWasDown = down;
    return fresh;
}

void Centred(const char* text, int left, int top, int right, int bottom)
{
    if (platform::Surface* back = engine::Ui().backBuffer)
        DrawTextInBox(*back, NewBlack12pt_2, text, left, top, right, bottom, 1, '%');
}

void DrawChatLine()
{
    // The text box covers rows 446 to 480, the same area in which the strip picture is placed.
    if (platform::Surface* back = engine::Ui().backBuffer)
        DrawTextInBox(*back, NewBlack12pt_2, chat.line, 0, 446, 640, 480, 1, '%');
}

// An empty line counts as blank because the loop finds nothing against it; spaces and tabs are the
// characters it ignores.
bool Blank(const char* line)
{
    for (const char* c = line; *c; ++c) {
        if (*c != ' ' && *c != '\t')
            return false;
    }
    return true;
}

void SendLine(MULTIPLAYER& m, const char* line, int toAll)
{
    static GameTextMsg msg;
    // The record is static, so the rest of a longer earlier line would otherwise go out behind the
    // new text's terminator.
    std::memset(&msg, 0, sizeof msg);
    msg.id = MSG_GAMETEXT;
    msg.toAll = toAll ? 1 : 0;
    std::snprintf(msg.text, sizeof msg.text, "%s", line);
    if (toAll) {
        m.SendRecord(platform::net::kAllPlayers, msg, true);
    } else {
        // A team line goes to the own side only, and the sender sees it once, from the list.
        PlayerNode* me = m.LocalPlayer();
        // Without a local player there is no side to match, so nothing is sent, though the line
        // still enters the local list.
        for (const PlayerNode& p : m.players) {
            if (me && p.id != m.localId && p.side == me->side)
                m.SendRecord(p.id, msg, true);
        }
    }
    m.AppendBattleChat(m.playerName.c_str(), line, toAll);
}

// Puts back the page value saved when the strip started, provided the strip's own value 4 is still
// in force. If a pause has set it to 3 meanwhile, the 3 stays.
void CloseStrip()
{
    chat.open = 0;
    // A pause that came while the line was typed keeps its page.
    if (session && session->redirectScreen == 4)
        session->redirectScreen = chat.savedRedirect;
}

int32_t BattleChatPanelHandler(int32_t, int32_t, int32_t element, int32_t event)
{
    // Element -1 stands for the page as a whole; events of single elements pass through untouched.
    if (element != -1 || !session)
        return ScreenGoOn;
    switch (event) {
    case ScreenEventStart:
        // A value that is already 4 is saved as 0. Saving the 4 would make CloseStrip restore it,
        // and the session would stay on the chat page with no strip open.
        chat.savedRedirect = session->redirectScreen == 4 ? 0 : session->redirectScreen;
        session->redirectScreen = 4;
        return ScreenGoOn;
    case ScreenEventTyped:
        if (TypeBattleChat(*session, ScreenTypedText())) {
            CloseStrip();
            return ScreenClose;
        }
        return ScreenGoOn;
    case ScreenEventAfterDraw:
        DrawChatLine();
        // Escape drops the typed line without sending it, then leaves through the same CloseStrip
        // as a finished line.
        if (Down(platform::DIK_ESCAPE)) {
            chat.line[0] = 0;
            AddToLatch(platform::DIK_ESCAPE, 1.0f);
            CloseStrip();
            return ScreenClose;
        }
        return ScreenGoOn;
    default:
        return ScreenGoOn;
    }
}

// Draws the texts and nothing more; RunOpponentWait decides when the wait is over.
int32_t OpponentWaitPanelHandler(int32_t, int32_t, int32_t element, int32_t event)
{
    if (element == -1 && event == ScreenEventAfterDraw) {
        Centred("PAUSE", 196, 70, 457, 118);
        Centred("Waiting for opposing team to begin game...", 194, 200, 458, 343);
    }
    return ScreenGoOn;
}

void ShowPauseButtons(Screen& s)
{
    // Without a session this is false and the greyed button shows.
    const bool mine = session && session->localPaused;
    s.elements[kPauseOk].shown = mine;
    s.elements[kPauseGreyed].shown = !mine;
}

// Typed text of the pause and end panels goes into the line while their strip is shown.
void TypeIntoStrip(Screen& s, int strip)
{
    if (!session || !s.elements[strip].shown)
        return;
    // A completed line hides the strip even when it was blank and nothing went out.
    if (TypeBattleChat(*session, ScreenTypedText()))
        s.elements[strip].shown = false;
}

void OpenStripOnEnter(Screen& s, int strip)
{
    if (EnterPressed()) {
        // Shift is read at the moment of the press and fixes the receivers for the whole line,
        // whatever is held when it is sent.
        chat.toAll = ShiftDown() ? 1 : 0;
        chat.line[0] = 0;
        s.elements[strip].shown = true;
    }
}

int32_t PausePanelHandler(int32_t, int32_t, int32_t element, int32_t event)
{
    if (element != -1)
        return ScreenGoOn;
    Screen& s = NetworkPausePanel();
    switch (event) {
    case ScreenEventStart:
        ShowPauseButtons(s);
        return ScreenGoOn;
    case ScreenEventTyped:
        TypeIntoStrip(s, kPauseChat);
        return ScreenGoOn;
    case ScreenEventAfterDraw: {
        Centred("PAUSE", 200, 70, 450, 96);
        // The second text is for the machines that did not pause; a pausedBy of 0 names no player.
        if (session && !session->localPaused && session->pausedBy != 0) {
            char text[96];
            std::snprintf(
                text, sizeof text, "Waiting for %s to unpause.", session->GetPlayerName(session->pausedBy).c_str());
            Centred(text, 200, 91, 450, 117);
        }
        OpenStripOnEnter(s, kPauseChat);
        return ScreenGoOn;
    }
    default:
        return ScreenGoOn;
    }
}

int32_t PauseOkButtonHandler(int32_t, int32_t, int32_t, int32_t event)
{
    if (event != ScreenEventClick)
        return ScreenGoOn;
    if (!session || !session->localPaused)
        return ScreenRefuse;
    // Only the player who paused resumes the battle, for everybody.
    session->SendUnpause();
    // SendUnpause resets the session's own pause values but leaves the world's flag, so it is
    // cleared here.
    World().paused = 0;
    return ScreenClose;
}

int32_t PauseGreyedButtonHandler(int32_t, int32_t, int32_t, int32_t event)
{
    if (event == ScreenEventClick) {
        PlayRazzSound();
        return ScreenRefuse;
    }
    // Sets the buttons again before this element is handled, so a change of localPaused while the
    // page is up swaps them.
    if (event == ScreenEventBeforeElement)
        ShowPauseButtons(NetworkPausePanel());
    return ScreenGoOn;
}

// Shared by the pause and end pages. Escape hides the strip but returns ScreenGoOn, so the page
// under it stays open.
int32_t StripHandler(Screen& s, int strip, int32_t event)
{
    if (event != ScreenEventAfterElement)
        return ScreenGoOn;
    DrawChatLine();
    if (Down(platform::DIK_ESCAPE)) {
        chat.line[0] = 0;
        AddToLatch(platform::DIK_ESCAPE, 1.0f);
        s.elements[strip].shown = false;
        PlayMenuSelectSound();
    }
    return ScreenGoOn;
}

int32_t PauseChatStripHandler(int32_t, int32_t, int32_t, int32_t event)
{
    return StripHandler(NetworkPausePanel(), kPauseChat, event);
}

int32_t EndWaitChatStripHandler(int32_t, int32_t, int32_t, int32_t event)
{
    return StripHandler(EndGameWaitPanel(), kEndChat, event);
}

int32_t EndWaitPanelHandler(int32_t, int32_t, int32_t element, int32_t event)
{
    if (element != -1 || !session)
        return ScreenGoOn;
    Screen& s = EndGameWaitPanel();
    switch (event) {
    case ScreenEventStart:
        // Damage settles on the machine that commands the ship; remote ones arrive with their end copies.
        ResolveDamagedShips();
        return ScreenGoOn;
    case ScreenEventTyped:
        TypeIntoStrip(s, kEndChat);
        return ScreenGoOn;
    case ScreenEventAfterDraw: {
        Centred("PAUSE", 200, 70, 450, 96);
        Centred("Waiting for the game to end...", 200, 91, 450, 117);
        MULTIPLAYER& m = *session;
        // EndWaitDone asks for every listed player, this one included, so the wait could not
        // finish without this mark.
        if (PlayerNode* me = m.LocalPlayer())
            me->readyToQuit = 1;
        // Taken before the pass reads its messages, so what arrives in this pass counts from the
        // next one. When it is true, EndWaitPass sends this machine's end copies a last time
        // before the page closes.
        const bool done = EndWaitDone(m);
        m.EndWaitPass(endWaitPass, done);
        const bool givenUp = m.sessionLost || platform::TimeMs() - endWaitStart > endWaitBound;
        if (givenUp && !done)
            platform::DebugOutput("MULTIPLAYER: the end wait gave up\n");
        OpenStripOnEnter(s, kEndChat);
        if (done || givenUp) {
            endWaitDone = true;
            return ScreenClose;
        }
        // Paces the exchange at about four passes a second, which EndWaitPass relies on for its
        // intervals: seven passes are roughly 1.75 seconds.
        platform::Sleep(250);
        return ScreenGoOn;
    }
    default:
        return ScreenGoOn;
    }
}

// Fills one element from a list of source rectangles, one per state, all drawn at the same point.
// The index must exist in the panel and the list must not exceed kMaxStates, since the copy loop
// checks neither.
void Element(Screen& s, int index, const char* name, int kind, const char* bitmap, std::initializer_list<Rect> rects,
    Point at, ScreenHandler handler = nullptr, bool shown = true)
{
    ScreenElement& e = s.elements[index];
    std::snprintf(e.name, sizeof e.name, "%s", name);
    std::snprintf(e.bitmap, sizeof e.bitmap, "%s", bitmap);
    e.kind = kind;
    e.handler = handler;
    e.shown = shown;
    e.clickSound = kind == ElementButton;
    int i = 0;
    for (const Rect& r : rects) {
        e.rects[i] = r;
        e.points[i] = at;
        ++i;
    }
    // The pause page's OK button passes two rectangles, so its stateCount is 2 and the entries
    // from index 2 on are set to -1.
    e.stateCount = i;
    for (; i < ScreenElement::kMaxStates; ++i)
        e.rects[i] = Rect { -1, -1, -1, -1 };
}

Screen MakePanel(ScreenHandler handler, bool textInput)
{
    Screen s;
    std::snprintf(s.folder, sizeof s.folder, "%s", "Bitmaps\\");
    s.handler = handler;
    s.textInput = textInput;
    return s;
}

const Rect kFull { 0, 0, 640, 480 };
// 34 rows high: placed at row 446 it ends exactly at the screen's bottom, 480.
const Rect kStrip { 0, 0, 640, 34 };

} // namespace

BattleChatEntry& BattleChat()
{
    return chat;
}

// The array must stay valid until another pointer or null is set, and must reach the codes of
// Enter and Escape.
void SetBattleKeyLatches(float* latches)
{
    keyLatches = latches;
}

// The record is built at the first call and the same object is returned afterwards, so changes to
// it last from one battle to the next.
Screen& BattleChatPanel()
{
    static Screen s = [] {
        Screen p = MakePanel(BattleChatPanelHandler, true);
        Element(p, kChatBackground, "BG", ElementPicture, "ChatStrip.bmp", { kStrip }, { 0, 446 });
        return p;
    }();
    return s;
}

Screen& OpponentWaitPanel()
{
    static Screen s = [] {
        Screen p = MakePanel(OpponentWaitPanelHandler, false);
        Element(p, kWaitBackground, "BG", ElementPicture, "MPPausedBG.bmp", { kFull }, { 0, 0 });
        Element(p, kWaitPopup, "WaitPopup", ElementPicture, "Strat_Popup.bmp", { { 0, 0, 264, 143 } }, { 194, 200 });
        return p;
    }();
    return s;
}

Screen& NetworkPausePanel()
{
    static Screen s = [] {
        Screen p = MakePanel(PausePanelHandler, true);
        Element(p, kPauseBackground, "BG", ElementPicture, "MPPausedBG.bmp", { kFull }, { 0, 0 });
        Element(p, kPauseOk, "OK", ElementButton, "MPButtons.bmp", { { 1, 1, 31, 31 }, { 1, 32, 31, 62 } },
            { 575, 431 }, PauseOkButtonHandler);
        Element(p, kPauseGreyed, "Greyed out", ElementButton, "MPButtons.bmp", { { 1, 63, 31, 93 } }, { 575, 431 },
            PauseGreyedButtonHandler);
        // Starts hidden; Enter shows it, and a line sent or Escape hides it again.
        Element(p, kPauseChat, "Chat BG", ElementPicture, "ChatStrip.bmp", { kStrip }, { 0, 446 },
            PauseChatStripHandler, false);
        return p;
    }();
    return s;
}

Screen& EndGameWaitPanel()
{
    static Screen s = [] {
        Screen p = MakePanel(EndWaitPanelHandler, true);
        Element(p, kEndBackground, "BG", ElementPicture, "MPPausedBG.bmp", { kFull }, { 0, 0 });
        Element(p, kEndChat, "Chat BG", ElementPicture, "ChatStrip.bmp", { kStrip }, { 0, 446 },
            EndWaitChatStripHandler, false);
        return p;
    }();
    return s;
}

// Asking for the addresses also builds the four panels. They are statics, so the registered
// pointers stay good until the program ends.
void RegisterBattlePanelTables()
{
    RegisterScreenTable(&BattleChatPanel(), "network chat strip");
    RegisterScreenTable(&OpponentWaitPanel(), "network opponent wait");
    RegisterScreenTable(&NetworkPausePanel(), "network pause");
    RegisterScreenTable(&EndGameWaitPanel(), "network end wait");
}

void OpenBattleChat(MULTIPLAYER& m, int toAll)
{
    // A second call while the strip is open must not wipe the line being typed.
    if (chat.open)
        return;
    // What was typed in the battle so far (and the Enter that opens the strip) is no chat.
    platform::FlushKeyEvents();
    chat.open = 1;
    chat.toAll = toAll ? 1 : 0;
    chat.line[0] = 0;
    session = &m;
    // Page value 4 is not set here; the panel's start event does it.
    ResetTextInput(BattleChatPanel());
}

// Works on a copy because it cuts the text at the first newline. Typed "go\nx" appends "go", sends
// the line and drops the "x"; null counts as nothing typed.
bool TypeBattleChat(MULTIPLAYER& m, const char* typed)
{
    char text[kTypedTextSize + 1];
    std::snprintf(text, sizeof text, "%s", typed ? typed : "");
    char* newline = std::strchr(text, '\n');
    const bool complete = newline != nullptr;
    if (newline)
        *newline = 0;
    AppendTypedText(chat.line, text, BattleChatEntry::kLineLength);
    if (!complete)
        return false;
    if (!Blank(chat.line))
        SendLine(m, chat.line, chat.toAll);
    chat.line[0] = 0;
    AddToLatch(platform::DIK_RETURN, 1.0f);
    return true;
}

void UpdateBattleChat(MULTIPLAYER& m, float frameTime)
{
    session = &m;
    if (chat.open)
        Screen::RunFrame(BattleChatPanel());
    // Comes after the strip's frame, so a line completed in that frame shows at once.
    DrawBattleChat(m, frameTime);
}

void DrawBattleChat(MULTIPLAYER& m, float elapsed)
{
    if (platform::Surface* back = engine::Ui().backBuffer) {
        int k = 0;
        for (const BattleChatLine& line : m.battleChat) {
            // Lines stand 8 rows apart from row 240. The list holds at most 20, so the last one
            // ends at row 400, above the strip.
            DrawTextInBox(*back, line.toAll ? Yellow6pt_3 : ArielAlph6pt_2, line.text.c_str(), 10, 240 + 8 * k, 410,
                248 + 8 * k, 1, '$');
            ++k;
        }
    }
    // Ageing follows the drawing, so a new line is drawn once however long the frame took. It also
    // runs without a back buffer, so lines expire then too.
    for (BattleChatLine& line : m.battleChat)
        line.age += elapsed;
    m.battleChat.erase(
        std::remove_if(m.battleChat.begin(), m.battleChat.end(), [](const BattleChatLine& l) { return l.age > 10.0f; }),
        m.battleChat.end());
}

void RunOpponentWait(MULTIPLAYER& m)
{
    session = &m;
    // The check itself sends the start and clears the page value once it succeeds, which leaves
    // just the page's surfaces to let go.
    if (m.CheckOpposingTeamReady()) {
        Screen::ReleaseSurfaces(OpponentWaitPanel());
        return;
    }
    Screen::RunFrame(OpponentWaitPanel());
}

void RunPausePanel(MULTIPLAYER& m)
{
    session = &m;
    Screen& s = NetworkPausePanel();
    // Surfaces not yet loaded mark the page's first frame. A strip left open earlier is hidden,
    // and an Enter already held is recorded so that it does not count as a new press.
    if (!s.loaded) {
        s.elements[kPauseChat].shown = false;
        enterWasDown = Down(platform::DIK_RETURN);
    }
    Screen::RunFrame(s);
    // The pauser's OK, or UNPAUSE from him, ends the page.
    if (m.redirectScreen != 3)
        Screen::ReleaseSurfaces(s);
}

bool EndWaitDone(MULTIPLAYER& m)
{
    for (const PlayerNode& p : m.players) {
        if (!p.readyToQuit)
            return false;
    }
    const GameWorld& w = World();
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
            const Ship* s = w.ships[side][i];
            // One copy is not enough: a remote ship whose vitals are in but whose secondary data
            // is not keeps the wait going.
            if (s && s->controller == 2 && !(m.endCopies[side][i].vitals && m.endCopies[side][i].secondary))
                return false;
        }
    }
    return true;
}

void RunEndGameWait(MULTIPLAYER& m, uint32_t boundMs)
{
    session = &m;
    // All counters are reset before the modal run. Starting at pass 0 makes the first EndWaitPass
    // announce that this machine is ready.
    endWaitPass = 0;
    endWaitDone = false;
    endWaitStart = platform::TimeMs();
    endWaitBound = boundMs;
    Screen& s = EndGameWaitPanel();
    s.elements[kEndChat].shown = false;
    enterWasDown = Down(platform::DIK_RETURN);
    Screen::RunModal(s);
}
