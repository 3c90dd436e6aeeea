/*
 * Runs the multiplayer screens of the front end, from entering a player name through connection,
 * session list, host setup and lobby to the huddle before battle. The front end calls one Screens
 * object for loading, drawing, button rules and presses; its methods branch on the screen number
 * and move on by writing wrapperScreen. Entries, selections and key latches live in one shared
 * state, while the network side lives in one session object, built on screen 6 and dropped on
 * leaving the lobby or huddle. Drawing passes also do work: they poll the session, edit typed text
 * and record the selected row that later presses use. The free functions at the end edit text
 * fields, page the chat and release seats.
 */
#include "multiplayer/LobbyScreens.h"

#include "battle/GameWorld.h"
#include "engine/BitMapFont.h"
#include "engine/Menu.h"
#include "frontend/Briefing.h"
#include "frontend/FrontEnd.h"
#include "frontend/FrontEndInternal.h"
#include "frontend/Options.h"
#include "frontend/ScenarioList.h"
#include "panels/HoverHelp.h"
#include "platform/InputDevices.h"
#include "platform/KeyCodes.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace frontend;
using platform::DebugOutput;

namespace {

// Shared by all the screens and handed out by LobbyScreens, so a value set in one pass or on one
// screen is still there for the next unless Loaded resets it.
LobbyScreenState state;
// Sole owner of the session. It is empty until screen 6 builds it and again after
// DeleteSessionObject, so code that uses it has to test it first.
std::unique_ptr<MULTIPLAYER> sessionObject;
// When set, it replaces MakeRealSession the next time a session has to be built.
std::function<std::unique_ptr<MULTIPLAYER>()> sessionFactory;
// When set, it supplies the file name that SetSharedScenarioPath puts after the scenario folder.
std::function<std::string()> selectedScenarioFile;

// Longest text EditTextField lets a field grow to. Its buffers hold 32 characters, so the
// terminator still fits.
constexpr int kFieldLength = 30;

std::unique_ptr<MULTIPLAYER> MakeRealSession()
{
    return std::make_unique<MULTIPLAYER>(
        platform::net::MakeEnetSession(), platform::net::MakeUdpDiscovery(), ReadNetSettings("Ini\\VktLib.ini"));
}

bool KeyDown(const uint8_t* keys, int key)
{
    // A null key table counts as no key held, so callers can pass the keyboard state on unchecked.
    return keys && keys[key] != 0;
}

// True on the pass a key goes down; it acts again only after it was let go.
bool Pressed(const uint8_t* keys, int key)
{
    // The latch is refreshed only when this is called for the key. Callers therefore put Pressed
    // first in a condition: behind a failing test the release could go unseen and the next press
    // be lost. A key still held from an earlier screen does not count as a new press.
    const bool down = KeyDown(keys, key);
    const bool fresh = down && !state.keyWasDown[key];
    state.keyWasDown[key] = down ? 1 : 0;
    return fresh;
}

const uint8_t* Keys()
{
    return platform::KeyboardState();
}

void CaptionIn(const WrapperButton& b, const char* text, char alignment = '%')
{
    Text(NewBlack12pt_2, text, b.destination.left, b.destination.top, b.destination.right, b.destination.bottom,
        alignment);
}

void Title()
{
    Text(WrapperFont_2, "MULTIPLAYER", 170, 75, 470, 105, '$');
}

// A field's text with its caret while it blinks, left-aligned 10 pixels in.
void FieldText(const char* text, const WrapperRect& box, bool caret)
{
    char shown[40];
    // The caret shows for 50 passes and is hidden for the next 50: pass 49 gives 0 and shows it,
    // pass 50 gives 1 and hides it.
    const bool on = caret && (WrapperState().passCount / 50) % 2 == 0;
    std::snprintf(shown, sizeof shown, "%s%s", text, on ? "_" : "");
    Text(NewBlack12pt_2, shown, box.left + 10, box.top, box.right + 10, box.bottom, '$');
}

// Sets look and action together, so a button that looks greyed is also inert and one that looks
// normal leads on.
void SetEnabled(WrapperButton& b, bool enabled)
{
    b.state = enabled ? kButtonNormal : kButtonGreyed;
    b.action = enabled ? kActionGoTo : kActionInert;
}

bool Selected(const WrapperButton& b)
{
    return b.state == kButtonSelected;
}

void ScrollColumn(int column, bool down)
{
    FrontEndValues& v = Wrapper();
    if (column < 0 || column > 3)
        return;
    // The top row stays between 0 and the count minus 5, since a column shows five rows. With 8
    // divisions the last step down goes from 2 to 3; with 5 or fewer the column does not move. The
    // counts come from DrawHuddleFore.
    int& top = v.huddleColumnTop[column];
    if (!down) {
        if (top > 0)
            --top;
    } else if (top + 1 <= v.huddleColumnCount[column] - 5) {
        ++top;
    }
}

// Gives 0 or 1, or -1 when there is no local player or the player has no side yet. The result
// indexes divisionSlots, so callers must rule out -1 first.
int LocalSide(MULTIPLAYER& m)
{
    PlayerNode* me = m.LocalPlayer();
    return me && (me->side == 0 || me->side == 1) ? me->side : -1;
}

// Screen 6, each pass: the object exists, and the pressed choice names the connection.
void SelectServiceProvider()
{
    // The session is built once and kept on later passes, because chosenConnection points into its
    // list of connections. A factory that returns nothing is tried again on the next pass.
    if (!sessionObject) {
        sessionObject = sessionFactory ? sessionFactory() : MakeRealSession();
        if (sessionObject) {
            // The host's realism travels with the scenario; a joiner keeps the host's in its options.
            sessionObject->realismBits = options::GetRealismBits() & options::kRealismChoiceBits;
            // Called when realism settings come in from the host, for instance while LobbyPress
            // runs the preference screens, and hands them to the options.
            sessionObject->onRealism = [](uint32_t bits) { options::ReceiveRealismSettings(bits); };
        }
    }
    if (!sessionObject)
        return;
    const WrapperScreen& s = Current();
    // The choice follows the button that is selected on this pass. If neither is selected, the
    // earlier choice stays.
    for (ConnectionNode& c : sessionObject->connections) {
        if (c.kind == ConnectionKind::Broadcast && Selected(s.buttons[1]))
            state.chosenConnection = &c;
        else if (c.kind == ConnectionKind::TcpIp && Selected(s.buttons[2]))
            state.chosenConnection = &c;
    }
}

MenuItem* ExclusionIcons()
{
    // The flag is set before loading, so a missing bitmap is tried and logged once and not on each
    // pass that draws the list.
    if (!state.exclusionIconsTried) {
        state.exclusionIconsTried = true;
        state.exclusionIcons = std::make_unique<MenuItem>();
        if (!state.exclusionIcons->Load("WrapperScreens", "MP_Exclusions.bmp", 0, 0, 30, 60, kMenuBltWait, true))
            DebugOutput("WARNING: Could not load MP Session Exclusion icons!\n");
    }
    return state.exclusionIcons && state.exclusionIcons->HasSurface() ? state.exclusionIcons.get() : nullptr;
}

// Screen 9, each pass: refresh the list and draw one row per session.
void DrawSessionList()
{
    MULTIPLAYER* m = sessionObject.get();
    // The choice is rebuilt on each pass from the selected row, so a session that has dropped off
    // the list cannot stay chosen. ApplyButtonRules and Join read the result.
    state.chosenSession.clear();
    if (!m)
        return;
    m->AgeSessions(1.0f);
    m->EnumSessions();
    const WrapperScreen& s = Current();
    if (m->sessions.empty()) {
        const WrapperRect& r = s.buttons[1].destination;
        Text(NewBlack12pt_2, "No Sessions Available", r.left, r.top, r.right - 84, r.bottom, '&');
        return;
    }
    // Button k stands for session k - 1, because button 0 is the one that joins. Sessions past the
    // eighth are not drawn.
    for (size_t k = 1; k <= m->sessions.size() && k <= 8; ++k) {
        const SessionNode& node = m->sessions[k - 1];
        const WrapperButton& b = s.buttons[k];
        const WrapperRect& r = b.destination;
        if (b.state == kButtonSelected) {
            // Host and port are joined by a colon into one string, which Join passes to the
            // session as its choice.
            state.chosenSession = node.found.address.host + ":" + std::to_string(node.found.address.port);
            m->sessionName = node.found.desc.name;
        }
        Text(NewBlack12pt_2, node.found.desc.name.c_str(), r.left, r.top, r.right - 84, r.bottom, '&');
        MenuItem* icons = ExclusionIcons();
        // The bitmap holds two icons, one above the other: state 1 takes the lower one and state 2
        // the upper. Other states draw none.
        if (node.state == 1)
            Blit(icons, WrapperRect { 0, 31, 30, 59 },
                WrapperRect { r.left + 295, r.top + 2, r.left + 325, r.top + 30 }, true);
        else if (node.state == 2)
            Blit(icons, WrapperRect { 0, 0, 30, 29 }, WrapperRect { r.left + 295, r.top + 2, r.left + 325, r.top + 31 },
                true);
    }
}

// Copies the entries of the host screens into the session. Create needs this before NewSession,
// and screen 11 repeats it on each pass, so the session keeps the force settings after Loaded has
// put the entries back to their defaults.
void ApplyHostSettings()
{
    MULTIPLAYER* m = sessionObject.get();
    if (!m)
        return;
    m->sessionName = state.sessionNameEntry;
    m->password.clear();
    m->playerName = state.playerNameEntry;
    m->forceASetting = state.hostForceA;
    m->forceBSetting = state.hostForceB;
    m->singleDivisionMode = World().singleDivisionMode;
}

void SetSharedScenarioPath()
{
    MULTIPLAYER* m = sessionObject.get();
    if (!m)
        return;
    // A generated battle is shared under one fixed name. Otherwise the file comes from the hook if
    // there is one, else from the selected scenario's name; a null name becomes an empty string,
    // because building a string from null is not allowed.
    if (Wrapper().generatedBattle)
        m->scenarioPath = "Random.scn";
    else
        m->scenarioPath = "Scenarios\\"
            + (selectedScenarioFile ? selectedScenarioFile()
                                    : std::string(SelectedScenarioName() ? SelectedScenarioName() : ""));
}

// Joining the chosen session: the lobby and its scenario arrive, or the screen stays.
bool Join()
{
    MULTIPLAYER* m = sessionObject.get();
    // An empty choice means no row was selected on the last drawing pass, so there is nothing to
    // join.
    if (!m || state.chosenSession.empty()) {
        PlayRefusal();
        return false;
    }
    m->chosenSession = state.chosenSession;
    m->playerName = state.playerNameEntry;
    FrontHost().SetBusyCursor(true);
    if (!m->JoinSession()) {
        PlayRefusal();
        return false;
    }
    // The order counts: the lobby is asked for once the session is joined, and the scenario is
    // loaded only if that request succeeded.
    if (!m->RequestLobby() || !m->LoadSharedScenario()) {
        // Without the host's battle the lobby cannot be shown: leave the session and stay on the list.
        DebugOutput("MULTIPLAYER: the host's scenario did not arrive; the session is left\n");
        m->Close();
        PlayRefusal();
        return false;
    }
    // The joiner takes over the session's division mode, the reverse of ApplyHostSettings. The
    // huddle reads it from the world to decide whether a player gives up one division on taking
    // another.
    World().singleDivisionMode = m->singleDivisionMode;
    PlaySelect();
    Wrapper().wrapperScreen = 12;
    return true;
}

// Screen 11's Create: the session opens, then the battle to share is chosen or generated.
void Create()
{
    MULTIPLAYER* m = sessionObject.get();
    // The settings have to be in the session before NewSession opens it.
    ApplyHostSettings();
    if (!m || !m->NewSession()) {
        PlayRefusal();
        return;
    }
    m->chosenSession.clear();
    FrontEndValues& v = Wrapper();
    // With no scenario selected, which is what the Battle Generator button sets, screen 15 comes
    // next and no scenario is loaded here. Otherwise the lobby follows once the selected scenario
    // has loaded.
    if (v.selectedScenario == -1) {
        v.wrapperScreen = 15;
        FrontHost().SetBusyCursor(true);
        PlaySelect();
        return;
    }
    PlaySelect();
    if (LoadSelectedScenario())
        v.wrapperScreen = 12;
    else
        PlayRefusal();
}

void DrawChatStrip(BitMapFont& font)
{
    Blit(Bitmap("ChatStrip.bmp"), WrapperRect { 0, 0, 640, 34 }, WrapperRect { 0, 446, 640, 480 }, false);
    Text(font, state.chatLineEntry, 10, 446, 640, 480, '%');
}

void DrawLobbySeats(MULTIPLAYER& m)
{
    Text(NewBlack12pt_2, "Unassigned Players", 64, 360, 272, 385, '%');
    // A seat whose player is no longer in the session is emptied before drawing, so the place
    // shows as free and can be taken again.
    for (LobbySeat& seat : m.lobbySlots) {
        if (seat.id != 0 && !m.FindPlayer(seat.id))
            seat = {};
    }
    WrapperScreen& s = Current();
    // Clamped to 0 to 4 because each side has four places in lobbySlots and four seat buttons; a
    // larger value would run into the other side's seats.
    const int settings[2] = { std::clamp(m.forceASetting, 0, 4), std::clamp(m.forceBSetting, 0, 4) };
    for (int side = 0; side < 2; ++side) {
        const int left = side == 0 ? 41 : 347;
        for (int k = 0; k < settings[side]; ++k) {
            // Side 0 uses slots 0 to 3 and side 1 uses slots 4 to 7, and the button number is the
            // slot plus one. Side 1 with k = 2 gives slot 6, button 7 and a box starting at 208 +
            // 66 = 274.
            const LobbySeat& seat = m.lobbySlots[4 * side + k];
            const WrapperRect box { left, 208 + 33 * k, left + 252, 243 + 33 * k };
            Blit(Sheet(seat.id == 0 ? 1 : 0), WrapperRect { 115, 0, 367, 35 }, box, true);
            Text(NewBlack12pt_2, seat.name, box.left, box.top, box.right, box.bottom, '%');
            s.buttons[1 + 4 * side + k].action = kActionHandler;
        }
    }
    m.EnumPlayers();
    int line = 0;
    // Players found in none of the eight seats are listed below, 14 pixels apart. The line number
    // grows only for those drawn, so seated players leave no gaps.
    for (const PlayerNode& p : m.players) {
        bool seated = false;
        for (const LobbySeat& seat : m.lobbySlots)
            seated |= seat.id == p.id;
        if (seated)
            continue;
        Text(NewBlack12pt_2, p.name.c_str(), 50, 394 + 14 * line, 257, 408 + 14 * line, '$');
        ++line;
    }
}

void UpdateLobbyScreen(MULTIPLAYER& m)
{
    // A false result ends the lobby for this machine. The host itself moves on in ActionOne after
    // sending the message.
    if (!m.UpdateLobby()) {
        // The host's GOTO HUDDLE: on to the huddle.
        Wrapper().wrapperScreen = 13;
        return;
    }
    // A new message brings a hidden chat back. This has to come before UpdateLobbyChat, which
    // draws nothing while the chat is hidden.
    if (m.newChatArrived)
        state.chatHidden = 0;
    state.lobbyChatBase = static_cast<int>(m.lobbyChatLines.size()) - 6;
    // Typed text goes in before UpdateLobbyChat looks at Return, so letters typed in the same pass
    // are part of the line that is sent.
    if (WrapperState().textTyped && state.globalChatOpen)
        EditTextField(state.chatLineEntry, WrapperState().typedText);
    UpdateLobbyChat(state, m, 12, Keys());
    DrawLobbyScenarioInfo(m.sessionName.c_str());
}

void UpdateHuddleScreen(MULTIPLAYER& m)
{
    // One entry line serves both team and global chat; which of the two is open decides where
    // UpdateLobbyChat sends it.
    if (WrapperState().textTyped && (state.teamChatOpen || state.globalChatOpen))
        EditTextField(state.chatLineEntry, WrapperState().typedText);
    DrawHuddleDivisions();
    // The remaining steps still run after the switch to battle; the screen change is just a value
    // the front end acts on.
    if (m.PumpHuddle()) {
        // A teammate left the huddle: the side goes to the battle with him.
        Wrapper().gameMode = kModeMultiplayerBattle;
        Wrapper().wrapperScreen = kLeaveWrapper;
    }
    if (m.newChatArrived)
        state.chatHidden = 0;
    state.lobbyChatBase = static_cast<int>(m.lobbyChatLines.size()) - 6;
    UpdateLobbyChat(state, m, 13, Keys());
}

void DrawHuddleFore(MULTIPLAYER& m)
{
    FrontEndValues& v = Wrapper();
    WrapperScreen& s = Current();
    int counts[4];
    int indices[4][10];
    // The column counts decide what is shown here. They are also stored in huddleColumnCount,
    // which ScrollColumn and DrawHuddleNames read.
    BuildColumns(false, counts, indices);
    MenuItem* base = Bitmap("HuddleBase.bmp");
    Blit(base, WrapperRect { 35, 11, 603, 130 }, WrapperRect { 35, 11, 603, 130 }, false);
    const int side = LocalSide(m);
    // The number of help rows changes with the columns shown and held, so the old ones are cleared
    // first. A column sets two rows, or four when it is held, so four held columns fill rows 2 to
    // 17.
    ClearHelpRows(HelpTableId::Context31, 2, 17);
    int helpRow = 2;
    for (int c = 0; c < 4; ++c) {
        v.huddleColumnCount[c] = counts[c];
        WrapperButton& column = s.buttons[8 + c];
        WrapperButton& plate = s.buttons[12 + c];
        WrapperButton& previous = s.buttons[16 + 2 * c];
        WrapperButton& next = s.buttons[17 + 2 * c];
        if (counts[c] == 0) {
            // An empty column loses all six of its buttons: division, plate, two camouflage arrows
            // and two scroll arrows. For column 1 these are 9, 13, 18, 19, 2 and 3.
            for (WrapperButton* b : { &column, &plate, &previous, &next, &s.buttons[2 * c], &s.buttons[2 * c + 1] }) {
                b->state = kButtonHidden;
                b->action = kActionInert;
            }
            continue;
        }
        // Restored only from hidden, so a column that is selected or otherwise set keeps its state
        // from pass to pass.
        if (column.state == kButtonHidden) {
            column.state = kButtonNormal;
            column.action = kActionHandler;
        }
        // Columns lie 152 pixels apart, so this offset turns the first column's coordinates into
        // those of column c. Preprocess uses the same spacing.
        const int o = 152 * c;
        Blit(base, WrapperRect { 37 + o, 138, 147 + o, 429 }, WrapperRect { 37 + o, 138, 147 + o, 429 }, false);
        const DivisionSeat* seat = side >= 0 ? &m.divisionSlots[side][c] : nullptr;
        // The mask keeps the pattern within 0 to 7, the eight tiles of 34 pixels: pattern 3 is cut
        // from 102 to 136. A player without a side sees pattern 1.
        const int p = seat ? (seat->camouflage & 7) : 1;
        Blit(Sheet(2), WrapperRect { 34 * p, 0, 34 * p + 34, 32 }, WrapperRect { 74 + o, 220, 108 + o, 252 }, false);
        // The test against 0 keeps an empty seat, whose id is 0, from passing as the player's own.
        const bool mine = seat && seat->id == m.localId && seat->id != 0;
        SetHelpRow(HelpTableId::Context31, helpRow++, 37 + o, 138, 147 + o, 429, "Select Division", 0);
        SetHelpRow(HelpTableId::Context31, helpRow++, 74 + o, 220, 108 + o, 252, "Camouflage Pattern", 1);
        if (mine) {
            for (const WrapperButton* arrow : { &previous, &next }) {
                const WrapperRect& r = arrow->destination;
                SetHelpRow(HelpTableId::Context31, helpRow++, r.left, r.top, r.right, r.bottom, "Scroll", 0);
            }
        }
        plate.state = mine ? kButtonSelected : kButtonNormal;
        plate.action = kActionInert;
        // The camouflage arrows take presses only in a column the player holds; in the others they
        // are inert.
        previous.state = next.state = mine ? kButtonNormal : kButtonOwnDrawing;
        previous.action = next.action = mine ? kActionHandler : kActionInert;
        if (mine)
            Blit(Sheet(0), WrapperRect { 46, 0, 91, 32 }, WrapperRect { 68 + o, 146, 113 + o, 178 }, true);
        else if (World().singleDivisionMode)
            Blit(Sheet(0), WrapperRect { 46, 33, 91, 65 }, WrapperRect { 68 + o, 146, 113 + o, 178 }, true);
        // Five rows fit, the same limit ScrollColumn uses, so the arrows work exactly when there
        // is something to scroll to.
        const bool scrolls = counts[c] > 5;
        for (int arrow = 2 * c; arrow <= 2 * c + 1; ++arrow) {
            s.buttons[arrow].state = scrolls ? kButtonSelected : kButtonOwnDrawing;
            s.buttons[arrow].action = scrolls ? kActionHandler : kActionInert;
        }
    }
}

void DrawHuddleNames(MULTIPLAYER& m)
{
    const WrapperScreen& s = Current();
    const int side = LocalSide(m);
    for (int c = 0; c < 4; ++c) {
        if (Wrapper().huddleColumnCount[c] == 0)
            continue;
        const WrapperRect& r = s.buttons[12 + c].destination;
        // The plate is split at its middle: the holder's name goes in the half above, the division
        // number in the half below.
        const int middle = (r.top + r.bottom) / 2;
        Text(ArielAlph10ptBlack_2, side >= 0 ? m.divisionSlots[side][c].name : "", r.left, middle - 15, r.right, middle,
            '%');
        char name[16];
        std::snprintf(name, sizeof name, "Division %d", c + 1);
        Text(ArielAlph10ptBlack_2, name, r.left, middle, r.right, middle + 15, '%');
    }
}

void HostCreationPress(int button)
{
    FrontEndValues& v = Wrapper();
    if (button == 0 || button == 1) {
        // Switching between the two kinds of list starts again at the top, since the old position
        // may lie past the end of the other list.
        v.scenarioListKind = button;
        v.scenarioListTop = 0;
    } else if (button == 2 || button == 3) {
        World().singleDivisionMode = button == 2 ? 1 : 0;
    } else if (button == 4) {
        PlaySelect();
        // The preference screens run as a loop inside this press until they report that they are
        // finished.
        while (FrontHost().RunPreferenceScreens(0) == 0) { }
        WrapperState().suppressClickSound = 1;
    } else if (button == 5) {
        v.selectedScenario = -1;
    } else if (button >= 6 && button <= 10) {
        // Buttons 6 to 10 stand for 0 to 4 players in Force A. The two forces share four places,
        // so choosing 3 here leaves Force B a maximum of 1, which DrawAfter shows by greying the
        // higher numbers.
        state.hostForceA = button - 6;
        state.forceBMaximum = 4 - state.hostForceA;
        state.forceAMaximum = 4 - state.hostForceB;
    } else if (button >= 11 && button <= 15) {
        state.hostForceB = button - 11;
        state.forceAMaximum = 4 - state.hostForceB;
        state.forceBMaximum = 4 - state.hostForceA;
    } else if (button >= 16 && button <= 19) {
        const int step = button <= 17 ? 1 : 9;
        const bool up = button == 16 || button == 18;
        // The list shows nine rows, so the last top row is the count minus 9, or 0 for a short
        // list. With 20 scenarios and top row 8, a page down asks for 17 and stops at 11.
        const int last = std::max(0, v.scenarioCounts[v.scenarioListKind & 1] - 9);
        v.scenarioListTop = up ? std::max(0, v.scenarioListTop - step) : std::min(last, v.scenarioListTop + step);
    }
    OnWrapperButton(button);
}

void LobbyPress(MULTIPLAYER& m, int button)
{
    if (button >= 1 && button <= 8) {
        // The old seat is given up before the new one is taken, so that the player does not sit in
        // two places at once.
        ReleaseOwnLobbySlot(m);
        m.TakeLobbySeat(button - 1);
        state.lobbySlot = button - 1;
    } else if (button == 9) {
        PlaySelect();
        state.globalChatOpen = 0;
        // The session has to be read while the preference screens hold this loop. Realism settings
        // are applied at once, other messages are deferred for the normal lobby update, and ids 0
        // and 1 are passed over.
        while (FrontHost().RunPreferenceScreens(0) == 0) {
            const int id = m.MultGetMessage();
            if (id == 0 || id == 1)
                continue;
            if (id == mp::MSG_REALISM) {
                mp::IntMsg r;
                // Realism is accepted from the host alone and only if it decodes; the mask keeps
                // it to the bits that can be chosen.
                if (m.MessageFrom() == m.hostId && mp::Decode(m.Message(), m.MessageSize(), r) && m.onRealism)
                    m.onRealism(static_cast<uint32_t>(r.value) & options::kRealismChoiceBits);
            } else {
                m.DeferMessage(m.MessageSize());
            }
        }
        WrapperState().suppressClickSound = 1;
    }
    OnWrapperButton(button);
    // Only a seat the player holds is announced: seat 0 by default would take another's seat on every machine.
    if (m.lobbySeat >= 0)
        m.SendSlotInfo(m.lobbySeat);
}

void HuddlePress(MULTIPLAYER& m, int button)
{
    FrontEndValues& v = Wrapper();
    const int side = LocalSide(m);
    if (button >= 0 && button <= 7) {
        // Buttons come in pairs for each column, the even one up and the odd one down: button 5
        // scrolls column 2 down.
        ScrollColumn(button / 2, button % 2 == 1);
    } else if (button >= 8 && button <= 11 && side >= 0) {
        const int c = button - 8;
        // At most one column is marked as the current one. Preprocess relies on this mark to tell
        // whether a press may fall on the camouflage arrows.
        std::fill(std::begin(state.huddleColumnMine), std::end(state.huddleColumnMine), 0);
        state.huddleColumnMine[c] = 1;
        // With one division per player, the old one must be released before the new one is taken.
        // In the other mode, divisions already held are kept.
        if (World().singleDivisionMode)
            ReleaseOwnDivisionSlots(m);
        WrapperScreen& s = Current();
        s.buttons[16 + 2 * c].state = kButtonNormal;
        s.buttons[17 + 2 * c].state = kButtonNormal;
        state.huddleColumn = c;
        v.huddleColumn = c;
        m.TakeDivisionSeat(c);
    } else if (button >= 16 && button <= 23 && side >= 0) {
        const int c = (button - 16) / 2;
        int& camo = v.huddleCamouflage[c];
        // Stepping starts from the pattern stored in the seat, not from the last value shown, and
        // the result is written to the seat, the front end and the world alike so that they agree.
        camo = m.divisionSlots[side][c].camouflage;
        // Patterns run in a ring of eight. Adding 7 steps back by one without going negative: 0
        // becomes 7, and 7 steps forward to 0.
        camo = button % 2 == 0 ? (camo + 7) % 8 : (camo + 1) % 8;
        m.divisionSlots[side][c].camouflage = camo;
        World().divisionTextures[c] = camo;
        m.SendHuddleInfo(state.huddleColumn, camo);
    } else if (button == 26) {
        m.LeaveHuddle();
        v.gameMode = kModeMultiplayerBattle;
        v.wrapperScreen = kLeaveWrapper;
        WrapperState().done = 1;
        // The player is leaving for battle, so OnWrapperButton is skipped for this press.
        return;
    }
    OnWrapperButton(button);
}

// The front end's way into multiplayer. It holds no data of its own: its methods work on the
// shared state and on the session object, which may be missing.
class Screens : public MultiplayerScreens {
public:
    void Loaded(int screen) override
    {
        // Both forces start at one player, which leaves each a maximum of 3 out of four. The
        // resets down to the switch happen whichever screen is loaded.
        state.hostForceA = state.hostForceB = 1;
        state.forceAMaximum = state.forceBMaximum = 3;
        state.globalChatOpen = state.teamChatOpen = 0;
        state.lobbyChatScroll = state.lobbyChatDrawnCount = 0;
        state.lobbySlot = 0;
        state.huddleColumn = 0;
        std::fill(std::begin(state.huddleColumnMine), std::end(state.huddleColumnMine), 0);
        state.hostAddressField = 0;
        state.chosenSession.clear();
        MULTIPLAYER* m = sessionObject.get();
        if (m) {
            m->lobbyChatLines.clear();
            m->side0Exited = m->side1Exited = 0;
        }
        switch (screen) {
        case 5:
            state.playerNameEntry[0] = 0;
            break;
        case 10:
            state.sessionNameEntry[0] = 0;
            break;
        case 11:
            Wrapper().selectedScenario = -1;
            break;
        case 12:
        case 13:
            state.chatLineEntry[0] = 0;
            // Only the host names the scenario to share, and it must be set by the time the lobby
            // is up.
            if (screen == 12 && m && m->isHost)
                SetSharedScenarioPath();
            // The world's sides are set only once the player has one; the enemy side is the other
            // of 0 and 1.
            if (screen == 13 && m && LocalSide(*m) >= 0) {
                World().playerSide = LocalSide(*m);
                World().enemySide = 1 - World().playerSide;
            }
            break;
        default:
            break;
        }
    }

    void DrawFore(int screen) override
    {
        const WrapperScreen& s = Current();
        switch (screen) {
        case 5:
            Blit(Bitmap("PlayernameWindow.bmp"), WrapperRect { 0, 0, 262, 43 }, s.buttons[0].destination, false);
            Text(ArielAlph10ptWhite_2, "Enter Player Name", s.buttons[0].destination.left + 10,
                s.buttons[0].destination.top - 30, s.buttons[0].destination.right + 10,
                s.buttons[0].destination.bottom - 30, '$');
            break;
        case 8:
            Blit(Bitmap("IPAddressWindow.bmp"), WrapperRect { 0, 0, 260, 43 }, WrapperRect { 196, 216, 456, 259 },
                false);
            Text(ArielAlph10ptWhite_2, "Enter Host's IP Address", 206, 186, 456, 229, '$');
            break;
        case 9:
            Blit(
                Bitmap("SessionsWindow.bmp"), WrapperRect { 0, 0, 336, 310 }, WrapperRect { 155, 63, 491, 373 }, false);
            Text(NewBlack12pt_2, "Select Session", 158, 66, 404, 104, '&');
            break;
        case 10:
            Blit(Bitmap("PlayernameWindow.bmp"), WrapperRect { 0, 0, 262, 43 }, s.buttons[0].destination, false);
            Text(ArielAlph10ptWhite_2, "Enter Session Name", s.buttons[0].destination.left + 10,
                s.buttons[0].destination.top - 30, s.buttons[0].destination.right + 10,
                s.buttons[0].destination.bottom - 30, '$');
            break;
        case 11:
            Text(NewBlack12pt_2, "Scenario List", 32, 55, 214, 70, '$');
            Text(NewBlack12pt_2, "Maximum Number of Players", 337, 55, 566, 70, '$');
            Text(NewBlack12pt_2, "Force A", 342, 82, 456, 96, '%');
            Text(NewBlack12pt_2, "Force B", 342, 126, 456, 142, '%');
            break;
        case 12:
            if (MULTIPLAYER* m = sessionObject.get())
                DrawLobbySeats(*m);
            break;
        case 13:
            if (MULTIPLAYER* m = sessionObject.get())
                DrawHuddleFore(*m);
            break;
        default:
            break;
        }
    }

    void ApplyButtonRules(int screen) override
    {
        WrapperScreen& s = Current();
        switch (screen) {
        case 5:
            SetEnabled(s.buttons[1], state.playerNameEntry[0] != 0);
            break;
        case 10:
            SetEnabled(s.buttons[1], state.sessionNameEntry[0] != 0);
            break;
        case 6:
        case 7:
            SetEnabled(s.buttons[0], Selected(s.buttons[1]) || Selected(s.buttons[2]));
            break;
        case 8: {
            bool all = true;
            for (const auto& field : state.hostAddressFields)
                all = all && field[0] != 0;
            // The button that accepts the address stays greyed until all four fields hold text.
            SetEnabled(s.buttons[4], all);
            break;
        }
        case 9:
            // Depends on the row that DrawSessionList found selected when it last drew.
            SetEnabled(s.buttons[0], !state.chosenSession.empty());
            break;
        case 12: {
            // Only the host can start the huddle. For a joiner the button is inert, and
            // UpdateLobbyScreen moves him on when the host's message arrives.
            const bool host = sessionObject && sessionObject->isHost;
            s.buttons[0].state = host ? kButtonNormal : kButtonOwnDrawing;
            s.buttons[0].action = host ? kActionGoTo : kActionInert;
            break;
        }
        default:
            break;
        }
    }

    void DrawAfter(int screen) override
    {
        FrontEndState& st = WrapperState();
        FrontEndValues& v = Wrapper();
        const WrapperScreen& s = Current();
        const uint8_t* keys = Keys();
        switch (screen) {
        case 5:
        case 10: {
            // Both name screens work alike, so they share this branch through a reference to the
            // field being edited.
            char(&field)[32] = screen == 5 ? state.playerNameEntry : state.sessionNameEntry;
            Title();
            if (st.textTyped)
                EditTextField(field, st.typedText);
            FieldText(field, s.buttons[0].destination, true);
            // Pressed comes first so that its latch is kept up even while the field is empty. An
            // empty name does not lead on.
            if (Pressed(keys, platform::DIK_RETURN) && field[0] != 0)
                v.wrapperScreen = screen == 5 ? 6 : 11;
            break;
        }
        case 6:
            CaptionIn(s.buttons[2], "TCP/IP Internet");
            CaptionIn(s.buttons[1], "IPX");
            SelectServiceProvider();
            break;
        case 7:
            CaptionIn(s.buttons[1], "Join");
            CaptionIn(s.buttons[2], "Create");
            break;
        case 8:
            DrawAddress(keys);
            break;
        case 9:
            DrawSessionList();
            break;
        case 11: {
            CaptionIn(s.buttons[5], "Battle Generator");
            DrawScenarioList(11, st.selectedButton);
            ApplyHostSettings();
            MenuItem* gray = Bitmap("HostCreateGray.bmp");
            // Zero players is never greyed, so the loop starts at 1. With Force A at 3 the maximum
            // for Force B is 1, and buttons 13, 14 and 15 are covered.
            for (int n = 1; n <= 4; ++n) {
                if (n > state.forceAMaximum)
                    Blit(gray, s.buttons[6 + n].source, s.buttons[6 + n].destination, false);
                if (n > state.forceBMaximum)
                    Blit(gray, s.buttons[11 + n].source, s.buttons[11 + n].destination, false);
            }
            break;
        }
        case 12:
            if (state.globalChatOpen)
                DrawChatStrip(ArielAlph12ptRed_2);
            if (MULTIPLAYER* m = sessionObject.get())
                UpdateLobbyScreen(*m);
            break;
        case 13:
            if (state.teamChatOpen || state.globalChatOpen)
                DrawChatStrip(state.teamChatOpen ? ArielAlph12ptBlue_2 : ArielAlph12ptRed_2);
            if (MULTIPLAYER* m = sessionObject.get()) {
                UpdateHuddleScreen(*m);
                DrawHuddleNames(*m);
            }
            break;
        default:
            break;
        }
    }

    bool TypingChat() const override { return state.globalChatOpen || state.teamChatOpen; }

    bool Preprocess(int screen, int& button, int x, int y) override
    {
        // Other presses pass through unchanged; the front end then acts on whatever number is left
        // in button.
        if (screen != 13 || button < 8 || button > 11)
            return true;
        const int c = button - 8;
        if (c != state.huddleColumn || !state.huddleColumnMine[c])
            return true;
        // Within the claimed column the camouflage arrows take the press.
        const int o = 152 * c;
        // The two areas are tested against the mouse position and the button number is rewritten,
        // so HuddlePress sees an arrow and not a new claim. In column 1 the left area spans x from
        // 201 to 221 and gives button 18.
        if (x > 48 + o && x < 70 + o && y > 225 && y < 247)
            button = 16 + 2 * c;
        else if (x > 112 + o && x < 134 + o && y >= 226 && y <= 246)
            button = 17 + 2 * c;
        return true;
    }

    void ActionZero(int screen, int button) override
    {
        MULTIPLAYER* m = sessionObject.get();
        switch (screen) {
        case 8:
            if (button >= 0 && button <= 3) {
                state.hostAddressField = button;
                // Clicking a field makes it the current one and empties it, so a part of the
                // address is typed anew.
                state.hostAddressFields[button][0] = 0;
            }
            OnWrapperButton(button);
            return;
        case 11:
            HostCreationPress(button);
            return;
        case 12:
            if (m)
                LobbyPress(*m, button);
            else
                OnWrapperButton(button);
            return;
        case 13:
            if (m)
                HuddlePress(*m, button);
            else
                OnWrapperButton(button);
            return;
        default:
            OnWrapperButton(button);
            return;
        }
    }

    // Returns true when the press has been dealt with here, which includes presses that were
    // refused.
    bool ActionOne(int screen, int button) override
    {
        FrontEndValues& v = Wrapper();
        const WrapperScreen& s = Current();
        switch (screen) {
        case 7:
            if (button != 0)
                return false;
            if (Selected(s.buttons[1])) {
                if (!state.chosenConnection) {
                    PlayRefusal();
                    return true;
                }
                // A TCP/IP connection needs the host's address first, while a broadcast one can go
                // straight to the session list.
                v.wrapperScreen = state.chosenConnection->kind == ConnectionKind::TcpIp ? 8 : 9;
                if (sessionObject)
                    sessionObject->NewConnection(state.chosenConnection);
                PlaySelect();
            } else if (Selected(s.buttons[2]) && sessionObject) {
                sessionObject->NewConnection(state.chosenConnection);
                v.wrapperScreen = 10;
                PlaySelect();
            } else {
                PlayRefusal();
            }
            return true;
        case 8:
            if (button != 4)
                return false;
            TakeAddress();
            PlaySelect();
            return true;
        case 9:
            if (button == 0)
                Join();
            // A failed join still counts as handled; Join has already played the refusal and left
            // the screen as it was.
            return button == 0;
        case 11:
            if (button != 29)
                return false;
            Create();
            return true;
        case 12:
            if (button != 0 || !sessionObject)
                return false;
            PlaySelect();
            // Sides follow from the lobby seats, so they are assigned before the message that
            // starts the huddle goes out.
            sessionObject->AssignSidesFromLobbySlots();
            if (!sessionObject->SendGotoHuddle()) {
                // Every player must hold a seat first.
                PlayRefusal();
                return true;
            }
            v.wrapperScreen = 13;
            return true;
        default:
            return false;
        }
    }

    void DoubleClick(int screen, int button) override
    {
        FrontEndValues& v = Wrapper();
        FrontEndState& st = WrapperState();
        switch (screen) {
        case 6:
            if (button == 1 || button == 2) {
                v.wrapperScreen = 7;
                st.changedByDoubleClick = 1;
                FrontHost().SetBusyCursor(true);
            }
            break;
        case 7:
            if (!sessionObject || !state.chosenConnection)
                break;
            if (button == 2) {
                sessionObject->NewConnection(state.chosenConnection);
                v.wrapperScreen = 10;
            } else if (button == 1) {
                // For TCP/IP the connection is not opened yet: TakeAddress does it once the
                // address is known.
                if (state.chosenConnection->kind == ConnectionKind::TcpIp) {
                    v.wrapperScreen = 8;
                } else {
                    sessionObject->NewConnection(state.chosenConnection);
                    v.wrapperScreen = 9;
                }
            } else {
                break;
            }
            st.changedByDoubleClick = 1;
            FrontHost().SetBusyCursor(true);
            break;
        case 9:
            // Join needs the row already recorded by a drawing pass, so the test keeps a double
            // click on an empty row from sounding a refusal.
            if (button >= 1 && button <= 8 && !state.chosenSession.empty() && Join())
                st.changedByDoubleClick = 1;
            break;
        case 11:
            if (button == 5 || (button >= 20 && button <= 28)) {
                Create();
                // Create can be refused, so the change is reported only if the screen really
                // moved. Buttons 20 to 28 are the nine scenario rows and 5 is the Battle
                // Generator.
                st.changedByDoubleClick = v.wrapperScreen != 11;
            }
            break;
        default:
            break;
        }
    }

    void Back(int screen) override
    {
        // Going back from the lobby or huddle ends the session for good. On the earlier screens it
        // is kept.
        if (screen == 12 || screen == 13)
            DeleteSessionObject();
    }

    bool SessionOpen() const override { return sessionObject != nullptr; }

    void Released(int screen) override
    {
        if ((screen == 12 || screen == 13) && sessionObject)
            sessionObject->lobbyChatLines.clear();
    }

private:
    void TakeAddress()
    {
        char address[20];
        // Fields of at most three characters with three dots take 15 characters, which fits the
        // buffer with its terminator.
        std::snprintf(address, sizeof address, "%s.%s.%s.%s", state.hostAddressFields[0], state.hostAddressFields[1],
            state.hostAddressFields[2], state.hostAddressFields[3]);
        // The address is put into the connection before the session opens it, since NewConnection
        // is given that same connection.
        if (state.chosenConnection)
            state.chosenConnection->CreateCompoundAddress(address);
        if (sessionObject)
            sessionObject->NewConnection(state.chosenConnection);
        Wrapper().wrapperScreen = 9;
    }

    void DrawAddress(const uint8_t* keys)
    {
        FrontEndState& st = WrapperState();
        WrapperScreen& s = Current();
        Title();
        if (st.textTyped)
            EditHostAddress(state, st.typedText);
        for (int f = 0; f < 4; ++f)
            FieldText(state.hostAddressFields[f], s.buttons[f].destination, f == state.hostAddressField);
        // Tab moves on from a field that holds text, once per pass while it is held.
        if (KeyDown(keys, platform::DIK_TAB) && state.hostAddressField < 3
            && state.hostAddressFields[state.hostAddressField][0] != 0) {
            // The selected look moves along with the current field, so the frame and the caret
            // stay on the same box.
            s.buttons[state.hostAddressField].state = kButtonNormal;
            ++state.hostAddressField;
            s.buttons[state.hostAddressField].state = kButtonSelected;
        }
        bool all = true;
        for (const auto& field : state.hostAddressFields)
            all = all && field[0] != 0;
        // Return is read on each pass to keep its latch up, but the address is taken only when no
        // field is empty.
        if (Pressed(keys, platform::DIK_RETURN) && all)
            TakeAddress();
    }
};

Screens screens;

} // namespace

LobbyScreenState& LobbyScreens()
{
    return state;
}

MULTIPLAYER* SessionObject()
{
    return sessionObject.get();
}

void DeleteSessionObject()
{
    if (!sessionObject)
        return;
    // Closed before it is destroyed. The chosen connection lies in the session's own list, so it
    // is cleared with it; otherwise the pointer would outlive what it points to.
    sessionObject->Close();
    sessionObject.reset();
    state.chosenConnection = nullptr;
    state.chosenSession.clear();
}

void SetSessionFactory(std::function<std::unique_ptr<MULTIPLAYER>()> factory)
{
    // Affects the next session to be built; one that already exists stays. An empty factory brings
    // back the real network session.
    sessionFactory = std::move(factory);
}

void SetSelectedScenarioFileHook(std::function<std::string()> hook)
{
    // An empty hook makes the selected scenario's name the source again.
    selectedScenarioFile = std::move(hook);
}

void InstallLobbyScreens()
{
    // The front end gets a pointer to a static object, so it must not delete it.
    SetMultiplayerScreens(&screens);
}

// Applies typed characters in order, with backspace removing the last one: "ab" with a typed
// backspace and "c" becomes "ac". At most 20 characters are taken per call, and those that would
// pass 30 in the field are dropped. Null text changes nothing.
void EditTextField(char (&field)[32], const char* typed)
{
    if (!typed)
        return;
    char text[100];
    std::snprintf(text, sizeof text, "%s", typed);
    size_t n = std::strlen(text);
    if (n > 0 && text[n - 1] == '\n')
        text[--n] = 0;
    n = std::min<size_t>(n, 20);
    for (size_t i = 0; i < n; ++i) {
        size_t length = std::strlen(field);
        if (text[i] == '\b') {
            if (length > 0)
                field[length - 1] = 0;
        } else if (text[i] != '\n' && length < kFieldLength) {
            field[length] = text[i];
            field[length + 1] = 0;
        }
    }
}

// Edits the four parts of the address as one line. A part takes three characters and a fourth is
// dropped, not carried over: "1921" leaves "192" and the same field current. Backspace in an empty
// part steps back to the one before without deleting there.
void EditHostAddress(LobbyScreenState& s, const char* typed)
{
    if (!typed)
        return;
    char text[100];
    std::snprintf(text, sizeof text, "%s", typed);
    size_t n = std::strlen(text);
    if (n > 0 && text[n - 1] == '\n')
        text[--n] = 0;
    n = std::min<size_t>(n, 20);
    // The index is brought into range first because it picks the array that is written to.
    s.hostAddressField = std::clamp(s.hostAddressField, 0, 3);
    for (size_t i = 0; i < n; ++i) {
        char* field = s.hostAddressFields[s.hostAddressField];
        size_t length = std::strlen(field);
        if (text[i] == '\b') {
            if (length > 0)
                field[length - 1] = 0;
            else if (s.hostAddressField > 0)
                --s.hostAddressField;
        } else if (text[i] != '\n' && length < 3) {
            field[length] = text[i];
            field[length + 1] = 0;
        }
    }
}

// Works out which of the chat lines are visible, six at most. Scroll is 0 at the newest line and
// negative further back: 10 lines with scroll -2 give first 2 and count 6. With 4 lines the base
// is -2, so first is held at 0 and count is 4.
void LobbyChatWindow(const LobbyScreenState& s, int lineCount, int& first, int& count)
{
    const int base = lineCount - 6;
    first = std::max(0, base + s.lobbyChatScroll);
    count = std::max(0, std::min(lineCount, base + s.lobbyChatScroll + 6) - first);
}

void UpdateLobbyChat(LobbyScreenState& s, MULTIPLAYER& m, int screen, const uint8_t* keys)
{
    const bool shift = KeyDown(keys, platform::DIK_LSHIFT) || KeyDown(keys, platform::DIK_RSHIFT);
    if (Pressed(keys, platform::DIK_RETURN)) {
        // The order of these cases matters. In the huddle, Return with Shift opens global chat and
        // plain Return opens team chat; a further Return sends the line and closes it. In the
        // lobby there is only global chat, so the first three cases do not apply. An empty line is
        // closed without sending.
        if (screen == 13 && shift) {
            s.globalChatOpen = 1;
        } else if (screen == 13 && !s.teamChatOpen && !s.globalChatOpen) {
            s.teamChatOpen = 1;
        } else if (screen == 13 && s.teamChatOpen) {
            if (s.chatLineEntry[0])
                m.SendLocalChat(s.chatLineEntry);
            s.chatLineEntry[0] = 0;
            s.teamChatOpen = 0;
        } else if (!s.globalChatOpen) {
            s.globalChatOpen = 1;
        } else {
            if (s.chatLineEntry[0])
                m.SendGlobalChat(s.chatLineEntry);
            s.chatLineEntry[0] = 0;
            s.globalChatOpen = 0;
        }
    }
    const int count = static_cast<int>(m.lobbyChatLines.size());
    if (Pressed(keys, platform::DIK_SLASH)) {
        // The scroll and the drawn count go back to 0 with the lines, so the next message counts
        // as new.
        m.lobbyChatLines.clear();
        s.lobbyChatScroll = 0;
        s.lobbyChatDrawnCount = 0;
    }
    if (Pressed(keys, platform::DIK_BACKSLASH))
        s.chatHidden = s.chatHidden ? 0 : 1;
    if (Pressed(keys, platform::DIK_PERIOD) && s.lobbyChatScroll < 0)
        ++s.lobbyChatScroll;
    // Scrolling back stops when the first line is at the top: with 10 lines the scroll can go down
    // to -4. Six lines or fewer do not scroll.
    if (Pressed(keys, platform::DIK_COMMA) && count - 6 + s.lobbyChatScroll - 1 >= 0)
        --s.lobbyChatScroll;
    if (s.chatHidden)
        return;
    const int lines = static_cast<int>(m.lobbyChatLines.size());
    // New lines pull the view back to the newest. The drawn count is not updated while the chat is
    // hidden, so lines that came in meanwhile do the same once it is shown.
    if (lines > s.lobbyChatDrawnCount)
        s.lobbyChatScroll = 0;
    int first = 0, shown = 0;
    LobbyChatWindow(s, lines, first, shown);
    for (int k = 0; k < shown; ++k) {
        const auto& line = m.lobbyChatLines[static_cast<size_t>(first + k)];
        // Rows are counted from the start of the full six-row window, so a short chat sits at its
        // bottom: with 4 lines the first one goes to row 2, at y = 45.
        const int row = first + k - (lines - 6 + s.lobbyChatScroll);
        Text(line.second ? ArielAlph12ptBlue_2 : ArielAlph12ptRed_2, line.first.c_str(), 10, 15 + 15 * row, 600,
            30 + 15 * row, '$');
    }
    s.lobbyChatDrawnCount = lines;
}

// Finds the seat by the player's name, not by id, and empties it in the local list. Telling the
// other machines is left to the caller, as LobbyPress does with SendSlotInfo.
void ReleaseOwnLobbySlot(MULTIPLAYER& m)
{
    for (LobbySeat& seat : m.lobbySlots) {
        if (std::strcmp(seat.name, m.playerName.c_str()) == 0)
            seat = {};
    }
}

// Empties the player's divisions on his own side, matched by name. Without a side there is nothing
// to index, so it returns at once.
void ReleaseOwnDivisionSlots(MULTIPLAYER& m)
{
    const int side = LocalSide(m);
    if (side < 0)
        return;
    for (DivisionSeat& seat : m.divisionSlots[side]) {
        if (std::strcmp(seat.name, m.playerName.c_str()) == 0)
            seat = DivisionSeat {};
    }
}

// Keeps the rule of one division per player: the named player is removed from both sides' seats
// except at the given index. For seat 2, entries 0, 1 and 3 with that name are emptied. In the
// other mode a player may hold several, so nothing is touched.
void ClearDivisionSlotsOfName(MULTIPLAYER& m, const char* name, int seat)
{
    if (!m.singleDivisionMode)
        return;
    for (auto& side : m.divisionSlots) {
        for (int j = 0; j < mp::kHuddleSeats; ++j) {
            if (j != seat && std::strcmp(side[j].name, name) == 0)
                side[j] = DivisionSeat {};
        }
    }
}
