// What a press does on each single-player screen, the load-time work of the
// screens and the per-pass rules that enable and grey buttons.

#include "battle/BattleRunner.h"
#include "battle/GameWorld.h"
#include "battle/SavedGame.h"
#include "battle/SavedGameList.h"
#include "battleview/ReplayScreen.h"
#include "frontend/Briefing.h"
#include "frontend/FrontEnd.h"
#include "frontend/FrontEndInternal.h"
#include "frontend/ShipViewer.h"
#include "platform/Log.h"

#include <cstring>

using namespace frontend;

namespace {

// Turns presses into changes of the front end's values, the game world and the button table.
// OnScreenLoaded prepares a screen, PreprocessPress may redirect or end a press, and the action
// and double-click handlers then carry it out. A handler changes screen by writing wrapperScreen,
// and ends the loop by also setting done. ApplyButtonRules works the other way on every pass,
// deriving button states and actions from those same values. Screens 5 to 13 are passed on to the
// installed multiplayer layer.
FrontEndValues& v = Wrapper();

// Indexed directly by the pressed button, so the Atlantic and Pacific entries must stay buttons 0
// and 1.
const char* const kEncounterScenarios[2] = { "Scenarios\\Tutorial I.sch", "Scenarios\\Tutorial II.sch" };

// Moves one column by one ship. The caller passes how many ships fit: five in the huddle, six in
// the briefing. With 8 ships and 5 shown the last top is 3, so further presses down change
// nothing; a column that fits entirely never moves down.
void ScrollHuddleColumn(int column, bool down, const int32_t* counts, int shown)
{
    if (column < 0 || column > 3)
        return;
    int& top = v.huddleColumnTop[column];
    if (!down) {
        if (top > 0)
            --top;
        return;
    }
    int last = counts[column] - shown;
    if (top + 1 <= last)
        ++top;
    if (top < 0)
        top = 0;
}

void ScrollSavedGames(int button)
{
    // Buttons 2 and 3 move by one row, 4 and 5 by a page of eight. Moving up stops at 0: a page up
    // from offset 5 gives 0, not -3. The list is then read again for the new offset; other buttons
    // return before that.
    int& offset = savedGameList.scrollOffset;
    switch (button) {
    case 2:
        offset = offset > 0 ? offset - 1 : 0;
        break;
    case 3:
        ++offset;
        break;
    case 4:
        offset = offset > 8 ? offset - 8 : 0;
        break;
    case 5:
        offset += 8;
        break;
    default:
        return;
    }
    EnumerateSavedGames();
}

// A press on a saved-game row or the save-name field: only a listed row takes a name.
bool SavedGameRowPress(int button)
{
    // PreprocessPress has already run SelectSavedGameRow for this press, so an empty name here
    // means the row holds no save. The refusal has its own sound, hence the click sound is
    // suppressed. The press still counts as handled.
    if (button >= 7 && button <= 14 && savedGameList.typedName[0] == '\0') {
        PlayRefusal();
        WrapperState().suppressClickSound = 1;
        return true;
    }
    OnWrapperButton(button);
    return true;
}

void ResetHuddleTops()
{
    // The tops are shared by the huddle, the multiplayer huddle and the briefing, so each of them
    // clears the tops on loading; otherwise a scroll position from one screen would carry over to
    // another.
    for (int32_t& top : v.huddleColumnTop)
        top = 0;
}

// The chosen division must be one the player has ships in.
void KeepPlayerDivisionOnShips()
{
    // A division that is out of range or empty gives way to the first column with ships: counts of
    // 0, 3, 0, 2 with division 0 chosen yield division 1. With no ships at all it falls back to 0.
    int counts[4];
    int indices[4][10];
    BuildColumns(false, counts, indices);
    int& division = World().playerDivision;
    if (division >= 0 && division < 4 && counts[division] > 0)
        return;
    for (int c = 0; c < 4; ++c) {
        if (counts[c] > 0) {
            division = c;
            return;
        }
    }
    division = 0;
}

} // namespace

namespace frontend {

void OnScreenLoaded(int screen)
{
    // Runs once when a screen is loaded, and must load every bitmap that the drawing code later
    // asks for by name on that screen.
    FrontEndHost& h = FrontHost();
    auto own = [](const char* file) { LoadScreenBitmap("WrapperScreens", file); };
    auto tags = [](const char* file) { LoadScreenBitmap("DataTags", file); };
    switch (screen) {
    case 0:
        h.HelpContext() = 0;
        own("StartBase.bmp");
        // Arriving at the main screen ends the current battle, so the flags describing it as
        // generated or as part of a campaign are cleared with it.
        EndBattle();
        v.generatedBattle = 0;
        World().campaignBattle = 0;
        break;
    case 1:
        h.HelpContext() = 20;
        own("WrapperButtonsGrayedOut.bmp");
        own("SelectScenarioBase.bmp");
        v.scenarioListKind = 0;
        break;
    case 2:
        h.HelpContext() = 11;
        own("OptionBase.bmp");
        break;
    case 3: {
        h.HelpContext() = 19;
        own("BaseNoFrame.bmp");
        own("HuddleBase.bmp");
        tags("Ships.bmp");
        own("HuddleTag.bmp");
        ResetHuddleTops();
        KeepPlayerDivisionOnShips();
        WrapperScreen& s = Current();
        // In a campaign the huddle offers no way back to the options or the main screen. Both
        // branches write state and action, so the result does not depend on an earlier visit.
        if (v.gameMode == kModeCampaign) {
            s.buttons[25].state = kButtonOwnDrawing;
            s.buttons[25].action = kActionInert;
            s.buttons[26].state = kButtonOwnDrawing;
            s.buttons[26].action = kActionInert;
        } else {
            s.buttons[25].state = kButtonNormal;
            s.buttons[25].action = kActionBack;
            s.buttons[25].target = 2;
            s.buttons[26].state = kButtonNormal;
            s.buttons[26].action = kActionBack;
            s.buttons[26].target = 0;
        }
        WritePreBattleHelpRows(3);
        break;
    }
    case 4:
        h.HelpContext() = 18;
        own("SaveGameBase.bmp");
        // Drops text typed before the screen opened, which would otherwise count towards the save
        // name.
        WrapperState().typedText[0] = '\0';
        // A battle inside a campaign is saved as a campaign, so the list shows campaign saves; 0
        // stands for those and 1 for battle saves.
        v.listSavedBattles = World().campaignBattle ? 0 : 1;
        break;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13: {
        h.HelpContext() = 18 + screen;
        // Indexed by screen minus 5, so the rows must stay in screen order; a null entry means no
        // further bitmap.
        const char* const bases[9][3] = {
            { "WrapperBase.bmp", "WrapperButtonsGrayedOut.bmp", "PlayernameWindow.bmp" },
            { "MPIntroBase.bmp", "WrapperButtonsGrayedOut.bmp", nullptr },
            { "MPIntroBase.bmp", "WrapperButtonsGrayedOut.bmp", nullptr },
            { "WrapperBase.bmp", "WrapperButtonsGrayedOut.bmp", "IPAddressWindow.bmp" },
            { "WrapperBase.bmp", "WrapperButtonsGrayedOut.bmp", "SessionsWindow.bmp" },
            { "WrapperBase.bmp", "WrapperButtonsGrayedOut.bmp", "PlayernameWindow.bmp" },
            { "HostCreateBase.bmp", "HostCreateGray.bmp", nullptr },
            { "LobbyBase.bmp", nullptr, nullptr },
            { "BaseNoFrame.bmp", "HuddleBase.bmp", "HuddleTag.bmp" },
        };
        for (const char* file : bases[screen - 5]) {
            if (file)
                own(file);
        }
        if (screen == 12 || screen == 13)
            LoadScreenBitmap("BitMaps", "ChatStrip.bmp");
        if (screen == 13) {
            tags("Ships.bmp");
            ResetHuddleTops();
        }
        // Called last, so that the layer finds the screen's bitmaps loaded and the column tops
        // cleared.
        if (MultiplayerScreens* m = InstalledMultiplayerScreens())
            m->Loaded(screen);
        break;
    }
    case 14: {
        // The old context has to be stored before the next line overwrites it.
        h.SavedHelpContext() = h.HelpContext();
        h.HelpContext() = 3;
        tags("Ships.bmp");
        own("DivisionTag.bmp");
        own("ShipNautomachTag.bmp");
        own("BaseNoFrame.bmp");
        own("HuddleBase.bmp");
        own("BriefPopupBase.bmp");
        ResetHuddleTops();
        WritePreBattleHelpRows(14);
        WrapperButton& close = Current().buttons[1];
        // The briefing is reached both during a battle and from the final result. Once the battle
        // is over, closing it returns to screen 17; before that it uses the leave action instead.
        if (World().battleOver) {
            close.action = kActionBack;
            close.target = 17;
        } else {
            close.action = kActionLeave;
            close.target = 0;
        }
        break;
    }
    case 15:
        h.HelpContext() = 2;
        own("RandomBase.bmp");
        own("RandomPopupAdvanced.bmp");
        // The generator's choices are reset each time the screen loads, provided the campaign has
        // installed that hook.
        if (GeneratorScreenHooks* g = h.GeneratorScreen(); g && g->reset)
            g->reset();
        break;
    case 16:
        h.HelpContext() = 21;
        own("VictoryBaseAfterGame.bmp");
        break;
    case 17:
        h.HelpContext() = 22;
        own("VictoryBaseAfterGame.bmp");
        own("ResloveSunkPopup.bmp");
        tags("Ships.BMP");
        // The replay button appears only when there are records to play.
        Current().buttons[4].state = ReplayLogHoldsRecords() ? kButtonNormal : kButtonHidden;
        break;
    case 18:
        h.HelpContext() = 9;
        own("LoadGameBase.bmp");
        // The load screen always opens on battle saves. This value and the list's mode must agree,
        // because LoadFromScreen picks its loader from this one, while the list itself has its own
        // mode.
        v.listSavedBattles = 1;
        savedGameList.mode = LIST_BATTLE_SAVES;
        EnumerateSavedGames();
        break;
    case 19:
        h.HelpContext() = 0;
        own("CreditScreenKZD.bmp");
        break;
    case 20:
        h.HelpContext() = 0;
        own("CreditScreenVKT.bmp");
        break;
    default:
        h.HelpContext() = 0;
        break;
    }
}

// A double click on a ship's tag in the huddle opens the ship viewer on its class.
static bool OpenShipViewerOnDoubleClick(int x, int y)
{
    static int lastShip = -1;
    static double lastTime = -1.0;
    // The last ship and time are kept between calls, so every press that reaches this point is
    // recorded, even one that misses the tags. A miss gives a negative ship and so breaks a pair.
    const int ship = HuddleTagShipAt(x, y);
    const double now = FrontEndClockMs() / 1000.0;
    // Both presses must hit the same ship no more than half a second apart: 10.0 and 10.4 make a
    // pair, 10.0 and 10.6 do not.
    const bool twice = ship >= 0 && ship == lastShip && now - lastTime <= 0.5;
    lastShip = ship;
    lastTime = now;
    if (!twice)
        return false;
    // Forgets the ship, so that a third quick press starts a new pair and does not open the viewer
    // again.
    lastShip = -1;
    const Ship* s = World().GetShip(World().playerSide == 1 ? 1 : 0, ship);
    if (!s)
        return false;
    // Marks the click as handled before the viewer takes over.
    FrontHost().ClickLatch() = 1.0f;
    PlaySelect();
    RunShipViewer(s->classIndex);
    return true;
}

bool PreprocessPress(int& button, int x, int y)
{
    // Runs before the press's action and may change the button number in place; false ends the
    // press, here because it has already been dealt with.
    const int screen = CurrentScreen();
    if (screen == 4 || screen == 18) {
        // Called for any press on these two screens, so the selected name is up to date before
        // HandleActionZero tests it. The clock is in milliseconds and is passed on in seconds.
        const bool doubleClick = SelectSavedGameRow(x, y, button == 0, FrontEndClockMs() / 1000.0);
        // A double click loads at once on the load screen; on the save screen it does no more than
        // select, so a save is not overwritten by it.
        if (screen == 18 && doubleClick) {
            FrontHost().ClickLatch() = 1.0f;
            LoadFromScreen();
            return false;
        }
    }
    if (screen >= 5 && screen <= 13) {
        MultiplayerScreens* m = InstalledMultiplayerScreens();
        // Without a multiplayer layer the press goes on unchanged.
        return !m || m->Preprocess(screen, button, x, y);
    }
    // Tags may lie outside every button or within a column button, so both cases are tested. This
    // comes before the camouflage test below, which may replace the button number.
    if (screen == 3 && (button < 0 || (button >= 8 && button <= 11)) && OpenShipViewerOnDoubleClick(x, y))
        return false;
    // The column button covers the two small camouflage arrows, so in the player's own column the
    // cursor position decides. For column 1, x from 201 to 221 gives button 14 and x from 265 to
    // 285 gives 15, with y from 226 to 246. Elsewhere in that column the button becomes -1. Other
    // columns keep their number and are thereby chosen.
    if (screen == 3 && button >= 8 && button <= 11 && button - 8 == World().playerDivision) {
        const int c = button - 8;
        const int o = 152 * c;
        int hit = -1;
        if (x > 48 + o && x < 70 + o && y > 225 && y < 247)
            hit = 12 + 2 * c;
        else if (x > 112 + o && x < 134 + o && y >= 226 && y <= 246)
            hit = 13 + 2 * c;
        button = hit;
    }
    return true;
}

bool HandleActionZero(int button)
{
    // Every path returns true, so a press that comes here always counts as handled. Most cases
    // change the values first and then pass the button to OnWrapperButton; those that set a new
    // screen directly return without it.
    const int screen = CurrentScreen();
    FrontEndState& st = WrapperState();
    WrapperScreen& s = Current();
    switch (screen) {
    case 0:
        switch (button) {
        case kMainAtlantic:
        case kMainPacific:
            PlaySelect();
            st.suppressClickSound = 1;
            // The scenario is loaded before the mode and the screen change, so a failure leaves
            // both untouched. The select sound has already played, which is why the click sound is
            // suppressed.
            if (!World().LoadScenario(kEncounterScenarios[button])) {
                // A scenario that does not load leads nowhere: the screen stays.
                PlayRefusal();
                return true;
            }
            v.gameMode = kModeSingleBattle;
            v.wrapperScreen = 2;
            FrontHost().SetBusyCursor(true);
            return true;
        case kMainCampaign:
            // The campaign has no screen of its own in this loop: the mode is recorded for the
            // caller, and the loop ends.
            v.gameMode = kModeCampaign;
            World().campaignBattle = 1;
            v.wrapperScreen = kLeaveWrapper;
            st.done = 1;
            return true;
        case kMainScenarios:
            v.gameMode = kModeSingleBattle;
            v.wrapperScreen = 1;
            return true;
        case kMainLoadGame:
            v.wrapperScreen = 18;
            return true;
        case kMainMultiplayer:
            v.wrapperScreen = 5;
            return true;
        default:
            OnWrapperButton(button);
            return true;
        }
    case 1:
        // The two lists share one scroll position, so switching between them starts again at the
        // top.
        if (button == 0 || button == 1) {
            v.scenarioListKind = button;
            v.scenarioListTop = 0;
        } else if (button >= 3 && button <= 6) {
            const int step = button <= 4 ? 1 : 9;
            const bool up = button == 3 || button == 5;
            // The last top that still fills nine rows. With 20 scenarios it is 11: a page down
            // from 5 would reach 14, so it lands on 11 instead. With fewer than nine it is
            // negative and neither downward branch applies.
            int last = v.scenarioCounts[v.scenarioListKind & 1] - 9;
            if (up)
                v.scenarioListTop = v.scenarioListTop - step < 0 ? 0 : v.scenarioListTop - step;
            else if (v.scenarioListTop + step <= last)
                v.scenarioListTop += step;
            else if (last > v.scenarioListTop)
                v.scenarioListTop = last;
        }
        OnWrapperButton(button);
        return true;
    case 2:
        if (button == 0 || button == 1) {
            // The two sides are always opposite. Division and camouflage belong to the old side's
            // ships, so pressing a side button resets them, even if that side was already chosen.
            World().playerSide = button;
            World().enemySide = 1 - button;
            World().playerDivision = 0;
            for (int c = 0; c < 4; ++c) {
                v.huddleCamouflage[c] = 1;
                World().divisionTextures[c] = 1;
            }
        } else if (button == 2 || button == 3) {
            World().singleDivisionMode = button == 3 ? 1 : 0;
        } else if (button >= 4 && button <= 7) {
            World().difficulty = button - 4;
        } else if (button == 8) {
            PlaySelect();
            FrontEndHost& h = FrontHost();
            h.SavedHelpContext() = h.HelpContext();
            h.HelpContext() = 15;
            // The preference pages run inside this press, called again until they report that the
            // player has left. The help context is put back afterwards.
            while (h.RunPreferenceScreens(0) == 0) { }
            h.HelpContext() = h.SavedHelpContext();
            st.suppressClickSound = 1;
        }
        OnWrapperButton(button);
        return true;
    case 3:
        if (button >= 0 && button <= 7) {
            // Arrows come in pairs, with the odd button scrolling down: button 5 moves column 2
            // down.
            ScrollHuddleColumn(button / 2, button % 2 == 1, v.huddleColumnCount, 5);
        } else if (button >= 8 && button <= 11) {
            const int c = button - 8;
            World().playerDivision = c;
            // Shows the camouflage arrows of the new division at once. ApplyButtonRules sets the
            // same state on the next pass and takes the arrows away from the column chosen before.
            s.buttons[12 + 2 * c].state = kButtonNormal;
            s.buttons[13 + 2 * c].state = kButtonNormal;
        } else if (button >= 12 && button <= 19) {
            const int c = (button - 12) / 2;
            int& camo = v.huddleCamouflage[c];
            // Wraps within 0 to 7: previous from 0 gives 7, and next from 7 gives 0. Adding 7
            // steps back by one without a negative remainder.
            camo = button % 2 == 0 ? (camo + 7) % 8 : (camo + 1) % 8;
            // The world's copy must follow each change, since the briefing draws its swatches from
            // it.
            World().divisionTextures[c] = camo;
        }
        OnWrapperButton(button);
        return true;
    case 4:
    case 18:
        if (button >= 2 && button <= 5) {
            ScrollSavedGames(button);
            OnWrapperButton(button);
            return true;
        }
        // Limited to the load screen, because on the save screen button 15 is the name field. The
        // mode is set before the list is read again, so that the new kind of save is the one
        // listed.
        if (screen == 18 && (button == 15 || button == 16)) {
            v.listSavedBattles = button == 16 ? 1 : 0;
            savedGameList.mode = v.listSavedBattles ? LIST_BATTLE_SAVES : LIST_CAMPAIGN_SAVES;
            EnumerateSavedGames();
            OnWrapperButton(button);
            return true;
        }
        return SavedGameRowPress(button);
    case 14:
        if (button == 0) {
            v.briefingInfoShown = v.briefingInfoShown ? 0 : 1;
        } else if (button >= 2 && button <= 9) {
            // The arrow pairs start at button 2 here, not at 0: button 7 is column 2, down. Even
            // buttons still scroll up.
            ScrollHuddleColumn((button - 2) / 2, button % 2 == 1, v.briefingColumnCount, 6);
        }
        OnWrapperButton(button);
        return true;
    case 15: {
        GeneratorScreenHooks* g = FrontHost().GeneratorScreen();
        int group = -1;
        // Turns a heading into its group: button 10 gives group 5, and button 17 gives 6 + 4 / 2 =
        // 8. Value buttons have the other parity and leave the group at -1.
        if (button >= 0 && button <= 10 && button % 2 == 0)
            group = button / 2;
        else if (button >= 13 && button <= 35 && button % 2 == 1)
            group = 6 + (button - 13) / 2;
        if (group >= 0) {
            // Only one group is open at a time. While one is open, pressing its own heading closes
            // it and pressing another heading has no effect on it; the hook is told only of an
            // opening.
            if (v.openOptionGroup == 18) {
                v.openOptionGroup = group;
                if (g && g->openGroup)
                    g->openGroup(group);
            } else if (v.openOptionGroup == group) {
                v.openOptionGroup = 18;
            }
        } else if (button == 12) {
            v.advancedOptionsOpen = 1;
        }
        OnWrapperButton(button);
        return true;
    }
    case 17:
        if (button == 2) {
            // The page and the replay below run to their end inside this press, so the sound is
            // played before them and the usual click sound is suppressed after.
            PlaySelect();
            FrontHost().RunAllShipsScreen();
            st.suppressClickSound = 1;
        } else if (button == 4) {
            PlaySelect();
            ViewReplay();
            st.suppressClickSound = 1;
        }
        OnWrapperButton(button);
        return true;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
        if (MultiplayerScreens* m = InstalledMultiplayerScreens())
            m->ActionZero(screen, button);
        else
            OnWrapperButton(button);
        return true;
    case 20:
        // A press on the last credits screen ends the program: it stops this loop, raises the
        // host's quit flag and records the quit in the front end's own values.
        FrontHost().SetBusyCursor(true);
        st.done = 1;
        FrontHost().QuitRequested() = 1;
        v.quitProgram = 1;
        return true;
    default:
        OnWrapperButton(button);
        return true;
    }
}

bool HandleActionOne(int button)
{
    // Returning true claims the press; false leaves it to the target in the button table. A
    // refused load also returns true, so the table cannot move the player on.
    const int screen = CurrentScreen();
    if (screen >= 5 && screen <= 13) {
        MultiplayerScreens* m = InstalledMultiplayerScreens();
        return m && m->ActionOne(screen, button);
    }
    if (screen == 1 && button == 17) {
        PlaySelect();
        // No selected scenario stands for the Battle Generator entry, which leads to screen 15. A
        // real selection has to load before the options screen opens.
        if (v.selectedScenario == -1) {
            v.wrapperScreen = 15;
            FrontHost().SetBusyCursor(true);
        } else if (LoadSelectedScenario()) {
            v.wrapperScreen = 2;
        } else {
            PlayRefusal();
        }
        return true;
    }
    if (screen == 3 && button == 24) {
        // Confirming the huddle ends the loop; gameMode, set on an earlier screen, tells the
        // caller what to run.
        WrapperState().done = 1;
        v.wrapperScreen = kLeaveWrapper;
        PlaySelect();
        return true;
    }
    if (screen == 15 && button == 37) {
        PlaySelect();
        GeneratorScreenHooks* g = FrontHost().GeneratorScreen();
        if (!g || !g->generate)
            return true;
        // Both stay at -1 if the hook for the date is not installed, and are passed to the
        // generator like that.
        int month = -1, year = -1;
        if (g->selectedDate)
            g->selectedDate(month, year);
        // If nothing is generated the player stays on this screen, with no refusal sound from
        // here.
        if (!g->generate(month, year))
            return true;
        v.generatedBattle = 1;
        // Decides the next screen: with a session open the battle goes to the lobby, screen 12,
        // otherwise to the target the table holds for this button.
        MultiplayerScreens* m = InstalledMultiplayerScreens();
        // A host shares the generated battle from the lobby.
        if (World().LoadScenario("Random.scn"))
            v.wrapperScreen = m && m->SessionOpen() ? 12 : Current().buttons[37].target;
        else
            PlayRefusal();
        return true;
    }
    return false;
}

void HandleDoubleClick(int button)
{
    const int screen = CurrentScreen();
    if (screen >= 5 && screen <= 13) {
        if (MultiplayerScreens* m = InstalledMultiplayerScreens())
            m->DoubleClick(screen, button);
        return;
    }
    // Button 7 is the Battle Generator entry and 8 to 16 are the nine scenario rows; a double
    // click elsewhere has no meaning here.
    if (screen != 1 || button < 7 || button > 16)
        return;
    const WrapperButton& b = Current().buttons[button];
    // The table's target tells a scenario from the generator entry. The flag changedByDoubleClick
    // is set only when the screen really changes, so not after a failed load.
    if (b.target == 2) {
        if (LoadSelectedScenario()) {
            v.wrapperScreen = 2;
            WrapperState().changedByDoubleClick = 1;
        } else {
            PlayRefusal();
        }
    } else if (b.target == 15) {
        v.wrapperScreen = 15;
        WrapperState().changedByDoubleClick = 1;
        FrontHost().SetBusyCursor(true);
    }
}

void SaveFromScreen()
{
    // Shared by the Save button and the Enter key, so the empty name is refused here for both.
    const char* name = savedGameList.typedName;
    if (name[0] == '\0') {
        PlayRefusal();
        return;
    }
    // A campaign battle is saved through the host, any other through SaveGame. Only success sets
    // done; a failure leaves the dialog open for another name.
    bool saved = World().campaignBattle ? FrontHost().SaveCampaign(name) : SaveGame(name, "");
    if (saved) {
        PlaySelect();
        WrapperState().done = 1;
        // Counts battle saves only; campaign saves are left out.
        if (!World().campaignBattle)
            ++v.savesMade;
    } else {
        PlayRefusal();
    }
    // Reads the list again after either outcome, so it shows what is now on disk.
    EnumerateSavedGames();
}

void LoadFromScreen()
{
    const char* name = savedGameList.typedName;
    if (name[0] == '\0') {
        PlayRefusal();
        return;
    }
    bool loaded = false;
    // The kind of save shown in the list decides the loader, not whether the present battle is a
    // campaign one. The mode changes only after a successful load, so a failed one leaves the
    // front end as it was.
    if (v.listSavedBattles == 0) {
        loaded = FrontHost().LoadCampaign(name);
        if (loaded)
            v.gameMode = kModeCampaign;
    } else {
        loaded = LoadGame(name);
        if (loaded)
            v.gameMode = kModeSingleBattle;
    }
    if (loaded) {
        // The loaded battle is not the one the generator made.
        v.generatedBattle = 0;
        // Both flags are set for a campaign as well as for a single battle.
        savedGameList.gameLoaded = 1;
        v.battleLoaded = 1;
        PlaySelect();
        v.wrapperScreen = kLeaveWrapper;
        WrapperState().done = 1;
    } else {
        PlayRefusal();
    }
    EnumerateSavedGames();
}

void ApplyButtonRules(int screen)
{
    // Runs on every pass between the first layer of drawing and the buttons. Since it derives
    // states afresh from the current values, a state set elsewhere for a button it governs lasts
    // only until the next pass.
    WrapperScreen& s = Current();
    switch (screen) {
    case 0: {
        // The campaign and multiplayer entries show once their screens are installed.
        WrapperButton& campaign = s.buttons[kMainCampaign];
        // An available entry is reset only if it was hidden. Writing the normal state on each pass
        // would wipe out the highlight the cursor gives it.
        const bool campaignShown = FrontHost().CampaignAvailable();
        if (!campaignShown)
            campaign.state = kButtonHidden;
        else if (campaign.state == kButtonHidden)
            campaign.state = kButtonNormal;
        WrapperButton& multiplayer = s.buttons[kMainMultiplayer];
        // Either sign is enough to show the entry: the host's answer or an installed multiplayer
        // layer.
        if (!FrontHost().MultiplayerAvailable() && !InstalledMultiplayerScreens())
            multiplayer.state = kButtonHidden;
        else if (multiplayer.state == kButtonHidden)
            multiplayer.state = kButtonNormal;
        break;
    }
    case 1: {
        // Rows past the list's end are hidden, so an empty list leaves Next greyed.
        for (int row = 0; row < 9; ++row) {
            WrapperButton& b = s.buttons[8 + row];
            // With 12 scenarios and the top at 6, rows 0 to 5 are filled and rows 6 to 8 are
            // hidden. A visible row keeps its state, so a selection survives.
            const bool filled = v.scenarioListTop + row < v.scenarioCounts[v.scenarioListKind & 1];
            if (!filled)
                b.state = kButtonHidden;
            else if (b.state == kButtonHidden)
                b.state = kButtonNormal;
        }
        // Comes after the rows are hidden, so a selection on a row that no longer exists does not
        // count. The generator entry, button 7, does.
        bool anySelected = false;
        for (int b = 7; b <= 16; ++b)
            anySelected = anySelected || s.buttons[b].state == kButtonSelected;
        s.buttons[17].state = anySelected ? kButtonNormal : kButtonGreyed;
        s.buttons[17].action = anySelected ? kActionGoTo : kActionInert;
        break;
    }
    case 2:
        // The highlights follow the world's settings and not the last press, so they are right on
        // arrival too. Any side other than 0 lights the second button.
        s.buttons[0].state = World().playerSide == 0 ? kButtonSelected : kButtonNormal;
        s.buttons[1].state = World().playerSide == 0 ? kButtonNormal : kButtonSelected;
        s.buttons[2].state = World().singleDivisionMode ? kButtonNormal : kButtonSelected;
        s.buttons[3].state = World().singleDivisionMode ? kButtonSelected : kButtonNormal;
        for (int level = 0; level < 4; ++level)
            s.buttons[4 + level].state = World().difficulty == level ? kButtonSelected : kButtonNormal;
        break;
    case 3:
        for (int c = 0; c < 4; ++c) {
            WrapperButton& column = s.buttons[8 + c];
            WrapperButton& plate = s.buttons[20 + c];
            WrapperButton& previous = s.buttons[12 + 2 * c];
            WrapperButton& next = s.buttons[13 + 2 * c];
            // An empty column cannot be chosen, and its plate and camouflage arrows disappear. The
            // counts come from DrawHuddleFore in this same pass.
            if (v.huddleColumnCount[c] == 0) {
                column.action = kActionInert;
                plate.state = kButtonOwnDrawing;
                previous.state = next.state = kButtonOwnDrawing;
                previous.action = next.action = kActionInert;
            } else {
                column.action = kActionHandler;
                // Only the player's own division offers camouflage arrows; the other filled
                // columns keep just a plate and can be chosen.
                if (c == World().playerDivision) {
                    plate.state = kButtonSelected;
                    previous.state = next.state = kButtonNormal;
                    previous.action = next.action = kActionHandler;
                } else {
                    plate.state = kButtonNormal;
                    previous.state = next.state = kButtonOwnDrawing;
                    previous.action = next.action = kActionInert;
                }
            }
            // Five is the number of ships HandleActionZero passes to ScrollHuddleColumn as shown,
            // so the two must change together. The arrows use the selected state as their visible
            // one, which RedrawLitArrows looks for.
            const bool scrolls = v.huddleColumnCount[c] > 5;
            for (int arrow = 2 * c; arrow <= 2 * c + 1; ++arrow) {
                s.buttons[arrow].state = scrolls ? kButtonSelected : kButtonOwnDrawing;
                s.buttons[arrow].action = scrolls ? kActionHandler : kActionInert;
            }
        }
        break;
    case 15:
        // With the panel closed its buttons lie unseen over the screen, so they must not react.
        // DrawCommonButtons skips the same range.
        for (int b = 13; b <= 36; ++b)
            s.buttons[b].action = v.advancedOptionsOpen ? kActionHandler : kActionInert;
        // The button that opens the panel is the reverse: live while the panel is closed, gone
        // once it is open.
        s.buttons[12].state = v.advancedOptionsOpen ? kButtonOwnDrawing : kButtonNormal;
        s.buttons[12].action = v.advancedOptionsOpen ? kActionInert : kActionHandler;
        break;
    default:
        if (screen >= 5 && screen <= 13) {
            if (MultiplayerScreens* m = InstalledMultiplayerScreens())
                m->ApplyButtonRules(screen);
        }
        break;
    }
}

} // namespace frontend
