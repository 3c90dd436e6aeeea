// Drawing of the front-end screens: the base bitmap, the per-pass button
// rules, the common button pass, then each screen's captions and content.

#include "battle/GameWorld.h"
#include "battle/SavedGameList.h"
#include "engine/BitMapFont.h"
#include "engine/Input.h"
#include "engine/Sounds.h"
#include "frontend/FrontEnd.h"
#include "frontend/FrontEndInternal.h"
#include "platform/InputDevices.h"
#include "platform/KeyCodes.h"

#include <cstdio>
#include <cstring>

using namespace frontend;

namespace {

// Paints one frame of the current screen in layers that must keep their order. The base bitmap
// covers everything first, then comes content that has to lie under the buttons. ApplyButtonRules
// then settles the button states, DrawCommonButtons paints from those states, and captions, lists
// and fields go on top. The drawing also does per-pass work: it stores the column counts that the
// rules and the scroll handlers read, and it takes typed text and the Enter key for the save name
// and the generator's visibility entry.
FrontEndValues& v = Wrapper();

// The names agree with those OnScreenLoaded loads for the same screen, so a change here needs its
// partner there. The default serves screens 5, 8, 9 and 10.
const char* BaseBitmap(int screen)
{
    switch (screen) {
    case 0:
        return "StartBase.bmp";
    case 1:
        return "SelectScenarioBase.bmp";
    case 2:
        return "OptionBase.bmp";
    case 3:
    case 13:
    case 14:
        return "BaseNoFrame.bmp";
    case 4:
        return "SaveGameBase.bmp";
    case 6:
    case 7:
        return "MPIntroBase.bmp";
    case 11:
        return "HostCreateBase.bmp";
    case 12:
        return "LobbyBase.bmp";
    case 15:
        return "RandomBase.bmp";
    case 16:
    case 17:
        return "VictoryBaseAfterGame.bmp";
    case 18:
        return "LoadGameBase.bmp";
    case 19:
        return "CreditScreenKZD.bmp";
    case 20:
        return "CreditScreenVKT.bmp";
    default:
        return "WrapperBase.bmp";
    }
}

const WrapperRect kFull { 0, 0, 640, 480 };

void Caption(const char* text, int left, int top, int right, int bottom)
{
    Text(NewBlack12pt_2, text, left, top, right, bottom, '%');
}

void CaptionIn(const WrapperButton& b, const char* text)
{
    Caption(text, b.destination.left, b.destination.top, b.destination.right, b.destination.bottom);
}

// Screen 0: the hovered button lights, and each button is a strip of the sheet.
void DrawMainSelection()
{
    // Hovering acts through OnWrapperButton on each pass, with no press needed. With the cursor
    // off the buttons nothing is called, so the states stay as they were.
    WrapperScreen& s = Current();
    Point cursor = platform::CursorPosition();
    const int hovered = HitTestWrapperButton(cursor.x, cursor.y);
    if (hovered >= 0)
        OnWrapperButton(hovered);
    // Strips of the 448x163 sheets, one per button, 27 pixels apart.
    const int stripTop[kMainEnd] = { 28, 55, 109, 1, 82, 136, 82 };
    // The strip tops are indexed by button number, not by place on the sheet: button 3, Campaign,
    // uses the first strip at 1. Buttons 4 and 6 share the strip at 82.
    for (int k = 0; k < kMainEnd; ++k) {
        const WrapperButton& b = s.buttons[k];
        if (b.state != kButtonSelected && b.state != kButtonNormal)
            continue;
        MenuItem* sheet = Sheet(b.state == kButtonSelected ? 0 : 1);
        // Only the top of the button's destination is used; each strip is drawn from the left
        // edge, 446 pixels wide and 26 high.
        Blit(sheet, WrapperRect { 1, stripTop[k], 447, stripTop[k] + 26 },
            WrapperRect { 0, b.destination.top, 446, b.destination.top + 26 }, true);
    }
}

void DrawMainSelectionCaptions()
{
    // Indexed by button number, like the strip tops. This runs after ApplyButtonRules, so an entry
    // hidden by the rules gets no caption.
    const char* const captions[kMainEnd]
        = { "Atlantic Encounter", "Pacific Encounter", "Exit", "Campaign", "Scenarios", "Load Game", "Multiplayer" };
    const WrapperScreen& s = Current();
    for (int k = 0; k < kMainEnd; ++k) {
        if (s.buttons[k].state == kButtonSelected || s.buttons[k].state == kButtonNormal)
            CaptionIn(s.buttons[k], captions[k]);
    }
}

void RedrawLitArrows();

void DrawHuddleFore()
{
    // The columns as the ships stand now, so that the first picture of the screen shows them.
    int counts[4];
    int indices[4][10];
    // The counts must be stored before ApplyButtonRules runs in the same pass, because it greets
    // empty columns with inert buttons and decides from the counts whether the arrows scroll.
    BuildColumns(false, counts, indices);
    for (int c = 0; c < 4; ++c)
        v.huddleColumnCount[c] = counts[c];
    MenuItem* base = Bitmap("HuddleBase.bmp");
    Blit(base, WrapperRect { 35, 11, 603, 130 }, WrapperRect { 35, 11, 603, 130 }, false);
    for (int c = 0; c < 4; ++c) {
        if (v.huddleColumnCount[c] == 0)
            continue;
        // Columns lie 152 pixels apart. For column 2 the offset is 304, so its frame spans x from
        // 341 to 451, cut from the same place in the sheet.
        const int o = 152 * c;
        Blit(base, WrapperRect { 37 + o, 138, 147 + o, 429 }, WrapperRect { 37 + o, 138, 147 + o, 429 }, false);
        // The mask keeps the pattern within the eight swatches of 34 pixels: pattern 5 is cut from
        // x 170 to 204.
        const int p = v.huddleCamouflage[c] & 7;
        Blit(Sheet(2), WrapperRect { 34 * p, 0, 34 * p + 34, 32 }, WrapperRect { 74 + o, 220, 108 + o, 252 }, false);
        // The player's own division gets the upper mark. The other filled columns get the lower
        // one in single-division mode and no mark otherwise.
        if (c == World().playerDivision)
            Blit(Sheet(0), WrapperRect { 46, 0, 91, 32 }, WrapperRect { 68 + o, 146, 113 + o, 178 }, true);
        else if (World().singleDivisionMode)
            Blit(Sheet(0), WrapperRect { 46, 33, 91, 65 }, WrapperRect { 68 + o, 146, 113 + o, 178 }, true);
    }
}

void DrawHuddleAfter()
{
    // The division names wait until the common button pass is over, since that pass paints the
    // plates (buttons 20 to 23) they are written on.
    const WrapperScreen& s = Current();
    for (int c = 0; c < 4; ++c) {
        if (v.huddleColumnCount[c] == 0)
            continue;
        char name[16];
        std::snprintf(name, sizeof name, "Division %d", c + 1);
        CaptionIn(s.buttons[20 + c], name);
    }
    DrawHuddleDivisions();
    // The ship columns have just been drawn over the arrows, so the arrows are painted a second
    // time.
    RedrawLitArrows();
}

void DrawBriefingScreen()
{
    MenuItem* base = Bitmap("HuddleBase.bmp");
    Blit(base, WrapperRect { 35, 11, 603, 130 }, WrapperRect { 35, 11, 603, 130 }, false);
    int counts[4];
    int indices[4][10];
    // The counts go into their own array, apart from the huddle's, and HandleActionZero uses them
    // as the scroll limit for this screen.
    BuildColumns(true, counts, indices);
    for (int c = 0; c < 4; ++c)
        v.briefingColumnCount[c] = counts[c];
    for (int c = 0; c < 4; ++c) {
        if (counts[c] == 0)
            continue;
        const int o = 152 * c;
        Blit(base, WrapperRect { 37 + o, 138, 147 + o, 429 }, WrapperRect { 37 + o, 138, 147 + o, 429 }, false);
        // The briefing reads the pattern from the world, where the huddle's handler copies each
        // choice, and not from huddleCamouflage.
        const int p = World().divisionTextures[c] & 7;
        Blit(Sheet(2), WrapperRect { 34 * p, 0, 34 * p + 34, 32 }, WrapperRect { 74 + o, 171, 108 + o, 203 }, false);
        Blit(Bitmap("DivisionTag.bmp"), WrapperRect { 0, 0, 87, 20 }, WrapperRect { 48 + o, 147, 135 + o, 167 }, true);
        char name[16];
        std::snprintf(name, sizeof name, "Division %d", c + 1);
        Caption(name, 48 + o, 147, 135 + o, 167);
    }
    DrawDivisionRoster();
    // The popup comes last because it covers the top 131 rows, including the header drawn above.
    // Button 0 of the screen toggles it.
    if (v.briefingInfoShown) {
        Blit(Bitmap("BriefPopupBase.bmp"), WrapperRect { 0, 0, 640, 131 }, WrapperRect { 0, 0, 640, 131 }, false);
        DrawEnvironmentalInfo();
    }
}

// The lit scroll arrows once more on top of the columns.
void RedrawLitArrows()
{
    const WrapperScreen& s = Current();
    // In the huddle these are the arrow pairs, two to a column, and ApplyButtonRules marks them
    // selected only where a column holds more ships than fit.
    for (int b = 0; b < 8; ++b) {
        if (s.buttons[b].state == kButtonSelected)
            Blit(Sheet(0), s.buttons[b].source, s.buttons[b].destination, true);
    }
}

// The save-name field of screen 4: the typed name, the caret while it blinks, and a refusal under it.
void DrawSaveNameField()
{
    FrontEndState& st = WrapperState();
    // Typed text is applied here, during drawing. A refused name sounds once for that input and
    // keeps its message up for 120 passes, a span counted in passes and not in time.
    if (st.textTyped && !EditTypedSaveName(st.typedText)) {
        PlayRazzSound();
        st.nameRefusedUntilPass = st.passCount + 120;
    }
    const WrapperButton& field = Current().buttons[15];
    char text[64];
    // The extension is dropped for display while the selected row is -1 or higher; below that the
    // name is shown as it stands.
    const char* name
        = savedGameList.selectedRow >= -1 ? StripFileExtension(savedGameList.typedName) : savedGameList.typedName;
    // The caret is on for 50 passes and off for the next 50: passes 0 to 49 show it, 50 to 99 do
    // not. It is a letter appended to the text, so the buffer has to hold it too.
    const bool caret = (st.passCount / 50) % 2 == 0;
    std::snprintf(text, sizeof text, "%s%s", name, caret ? "l" : "");
    Text(NewBlack12pt_2, text, field.destination.left + 10, field.destination.top, field.destination.right + 10,
        field.destination.bottom, '$');
    if (st.passCount < st.nameRefusedUntilPass)
        Text(ArielAlph10ptBlack_2, "A saved game cannot be named so", 175, 462, 436, 476, '$');
    // Enter saves as the Save button does, once per press.
    const bool enterDown = platform::KeyboardState()[platform::DIK_RETURN] != 0;
    // Acts on the change from up to down. Without the remembered state, holding Enter would save
    // again on every pass, since drawing runs once per pass.
    if (enterDown && !st.enterWasDown) {
        st.enterWasDown = 1;
        SaveFromScreen();
    }
    st.enterWasDown = enterDown ? 1 : 0;
}

void DrawGeneratorScreen(bool after)
{
    // Called twice per pass: first with false, to lay the advanced panel under the buttons, then
    // with true, for the text and the open choice list above them.
    GeneratorScreenHooks* g = FrontHost().GeneratorScreen();
    const WrapperScreen& s = Current();
    if (!after) {
        if (v.advancedOptionsOpen)
            Blit(Bitmap("RandomPopupAdvanced.bmp"), WrapperRect { 0, 0, 623, 328 }, WrapperRect { 9, 139, 632, 467 },
                false);
        return;
    }
    Caption("Battle Generator", 238, 12, 392, 27);
    const char* const basic[6] = { "Force A", "Force B", "Start Time", "Game Type", "Battle Size", "Battle Type" };
    // Headings and values alternate: the basic headings are buttons 0, 2 up to 10, and the value
    // of each is the next odd button.
    for (int i = 0; i < 6; ++i)
        CaptionIn(s.buttons[2 * i], basic[i]);
    if (!v.advancedOptionsOpen) {
        CaptionIn(s.buttons[12], "Advanced Options");
    } else {
        Caption("Advanced Options", 241, 158, 389, 173);
        Caption("Force A", 108, 308, 223, 323);
        Caption("Force B", 406, 308, 521, 323);
        const char* const advanced[12]
            = { "Formation Setup", "Air/Sea Control", "Visibility", "Month", "Year", "Location", "Crew Quality",
                  "Crew Fatigue", "Night Fighting", "Crew Quality", "Crew Fatigue", "Night Fighting" };
        // In the advanced panel the parity flips: headings are 13, 15 up to 35, and their values
        // 14 up to 36.
        for (int i = 0; i < 12; ++i)
            CaptionIn(s.buttons[13 + 2 * i], advanced[i]);
    }
    // Without the generator's hooks the screen still shows its headings, but no values or choices.
    if (!g)
        return;
    if (g->summaryText) {
        const int rows = v.advancedOptionsOpen ? 18 : 6;
        for (int row = 0; row < rows; ++row) {
            // Maps a summary row to its value button: row 4 gives button 9, row 8 gives 18 and the
            // last row, 17, gives 36.
            const int button = row < 6 ? 2 * row + 1 : 14 + 2 * (row - 6);
            std::string text = g->summaryText(row);
            const WrapperRect& r = s.buttons[button].destination;
            Text(NewBlack12pt_2, text.c_str(), r.left, r.top, r.right, r.bottom, '%');
        }
    }
    // Group 18 means that none is open; real groups run from 0 to 17. Both sheets are tested
    // because they are dereferenced for the call.
    if (v.openOptionGroup < 18 && g->drawChoices && Sheet(2) && Sheet(3)) {
        g->drawChoices(v.openOptionGroup, FrontHost().BackBuffer(), Sheet(2)->GetSurface(), Sheet(3)->GetSurface());
        // Group 8 is Visibility, the one group with a typed entry besides its choices.
        if (v.openOptionGroup == 8) {
            FrontEndState& st = WrapperState();
            if (st.textTyped && g->editVisibility)
                g->editVisibility(st.typedText);
            if (g->drawVisibilityEntry)
                g->drawVisibilityEntry(FrontHost().BackBuffer(), (st.passCount / 40) % 2 == 0);
            // Enter closes the group only if the entry is taken. Once it is closed this branch no
            // longer runs, so a key still held is not taken again.
            if (platform::KeyboardState()[platform::DIK_RETURN] && g->takeVisibilityEntry && g->takeVisibilityEntry())
                v.openOptionGroup = 18;
        }
    }
}

} // namespace

void frontend::DrawCommonButtons(int screen)
{
    // Buttons in the hidden or own-drawing state fall through both branches below and leave no
    // picture, which is how the rules make a button vanish.
    const WrapperScreen& s = Current();
    for (int i = 0; i < s.itemCount - 1 && i < kWrapperButtons; ++i) {
        const WrapperButton& b = s.buttons[i];
        // These belong to the advanced panel, which is not on screen while it is closed;
        // ApplyButtonRules makes them inert in the same case.
        if (screen == 15 && i >= 13 && i <= 36 && !v.advancedOptionsOpen)
            continue;
        // DrawMainSelection has already painted these from its own strips.
        if (screen == 0 && i < kMainEnd)
            continue;
        WrapperRect source = b.source;
        if (screen == 2 && (i == 0 || i == 1)) {
            // The side buttons show the flag of the side's navy.
            const int navy = World().sideNavy[i];
            // The flags run right to left on the sheet: navy 0 starts at x 211 and navy 3 at x 1,
            // each 69 by 58 pixels. A navy outside 0 to 3 draws nothing.
            const int xs[4] = { 211, 141, 71, 1 };
            if (navy < 0 || navy > 3)
                continue;
            source = WrapperRect { xs[navy], 60, xs[navy] + 69, 118 };
        }
        if (b.state == kButtonSelected || b.state == kButtonNormal) {
            Blit(Sheet(b.state == kButtonSelected ? 0 : 1), source, b.destination, true);
        } else if (b.state == kButtonGreyed) {
            // Only these forward and confirm arrows have a greyed picture. The screens named here
            // are ones for which OnScreenLoaded loads that bitmap; a greyed button elsewhere is
            // not drawn.
            const bool greyedArrow = (screen == 1 && i == 17) || (screen == 5 && i == 1)
                || ((screen == 6 || screen == 7) && i == 0) || (screen == 8 && i == 4) || (screen == 9 && i == 0)
                || (screen == 10 && i == 1);
            if (greyedArrow)
                Blit(Bitmap("WrapperButtonsGrayedOut.bmp"), WrapperRect { 0, 0, 30, 30 }, b.destination, true);
        }
    }
}

void DrawWrapperScreen()
{
    // Handlers raise the busy cursor before a slow change of screen, and the next drawn pass
    // lowers it here.
    FrontHost().SetBusyCursor(false);
    const int screen = CurrentScreen();
    Blit(Bitmap(BaseBitmap(screen)), kFull, kFull, false);
    switch (screen) {
    case 0:
        DrawMainSelection();
        break;
    case 3:
        DrawHuddleFore();
        break;
    case 14:
        DrawBriefingScreen();
        break;
    case 15:
        DrawGeneratorScreen(false);
        break;
    default:
        if (screen >= 5 && screen <= 13) {
            if (MultiplayerScreens* m = InstalledMultiplayerScreens())
                m->DrawFore(screen);
        }
        break;
    }
    // Has to come after the huddle's columns are counted and before the buttons are painted, or
    // the buttons would show the states of the pass before.
    ApplyButtonRules(screen);
    DrawCommonButtons(screen);
    switch (screen) {
    case 0:
        DrawMainSelectionCaptions();
        break;
    case 1: {
        const WrapperScreen& s = Current();
        CaptionIn(s.buttons[7], "Battle Generator");
        CaptionIn(s.buttons[0], "Historical Scenarios");
        CaptionIn(s.buttons[1], "Editor Scenarios");
        Caption("Scenarios", 224, 15, 384, 30);
        DrawScenarioList(screen, WrapperState().selectedButton);
        break;
    }
    case 2:
        Caption("Player Options", 245, 64, 402, 79);
        break;
    case 3:
        DrawHuddleAfter();
        break;
    case 4:
        Caption("Save Game", 224, 15, 384, 30);
        DrawSaveGameList();
        DrawSaveNameField();
        break;
    case 14:
        // The briefing is otherwise complete before the button pass, so that its buttons lie over
        // the popup; only the arrows need repainting.
        RedrawLitArrows();
        break;
    case 15:
        DrawGeneratorScreen(true);
        break;
    case 16:
        Caption("Scoreboard", 198, 55, 462, 75);
        DrawVictoryPoints(16);
        break;
    case 17:
        DrawVictoryPoints(17);
        break;
    case 18: {
        const WrapperScreen& s = Current();
        Caption("Load Game", 224, 15, 384, 30);
        CaptionIn(s.buttons[15], "Campaigns");
        CaptionIn(s.buttons[16], "Scenarios");
        DrawSaveGameList();
        break;
    }
    case 19:
    case 20:
        DrawCredits();
        break;
    default:
        if (screen >= 5 && screen <= 13) {
            if (MultiplayerScreens* m = InstalledMultiplayerScreens())
                m->DrawAfter(screen);
        }
        break;
    }
}
