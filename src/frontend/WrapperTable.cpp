/*
 * Builds the layout of the front end's screens as plain data: bitmap sheets, button rectangles
 * with their action, target and group, and the buttons selected at the start. WrapperScreenTable
 * fills the one static table on its first call and hands out a pointer to it, so callers share the
 * same records and their changes last until ResetWrapperScreenTable rebuilds them. The reset
 * clears each screen and then runs one builder per table entry. A builder names its sheets, writes
 * buttons by index through the small helpers and closes the list with End, whose count includes
 * the end marker.
 */
#include "frontend/WrapperTable.h"

#include <cstdio>

namespace {

WrapperScreen table[kWrapperScreens];

// Stands in as the source of buttons that have a place on the screen but no cell of their own on
// the sheet.
constexpr WrapperRect kNone {};

WrapperRect R(int l, int t, int r, int b)
{
    return WrapperRect { l, t, r, b };
}

// The rectangle starts at the origin, so width and height serve directly as right and bottom.
// snprintf cuts a name that is too long for the field and still terminates it.
void Sheet(WrapperScreen& s, int slot, const char* name, int width, int height)
{
    std::snprintf(s.sheets[slot].name, sizeof s.sheets[slot].name, "%s", name);
    s.sheets[slot].left = 0;
    s.sheets[slot].top = 0;
    s.sheets[slot].right = width;
    s.sheets[slot].bottom = height;
}

// Slot 0 takes the lit sheet and slot 1 the dark one. Both get the same size, and a button stores
// just one source rectangle, so the cells must lie at the same place in both bitmaps.
void Sheets(WrapperScreen& s, const char* lit, const char* dark, int width, int height)
{
    Sheet(s, 0, lit, width, height);
    Sheet(s, 1, dark, width, height);
}

// Writes a record by its index, so the order of calls does not matter but a repeated index
// overwrites the earlier button. The index must stay inside the screen's buttons array.
void Button(WrapperScreen& s, int index, int state, WrapperRect source, WrapperRect destination, int action, int target,
    int group)
{
    WrapperButton& b = s.buttons[index];
    b.state = state;
    b.source = source;
    b.destination = destination;
    b.action = action;
    b.target = target;
    b.group = group;
}

// The end marker closes the list; itemCount counts it.
void End(WrapperScreen& s, int index, int itemCount)
{
    // The record is reset before the state is set, so the marker carries nothing over from a
    // button written at this index.
    s.buttons[index] = WrapperButton {};
    s.buttons[index].state = kButtonEnd;
    s.itemCount = itemCount;
}

// Fills all five entries; those left out become -1. Selection(s, 0, 8) gives 0, 8, -1, -1, -1. A
// screen that never calls this keeps the defaults of a fresh WrapperScreen.
void Selection(WrapperScreen& s, int a, int b = -1, int c = -1, int d = -1, int e = -1)
{
    int values[5] = { a, b, c, d, e };
    for (int i = 0; i < 5; ++i)
        s.initialSelection[i] = values[i];
}

// The buttons are placed by named index, not in screen order: by position they form one column
// with rows 40 pixels apart, from 146 to 386. The count of 8 is seven buttons plus the marker.
void MainSelection(WrapperScreen& s)
{
    Sheets(s, "MainSelectionButtonsL.bmp", "MainSelectionButtonsD.bmp", 448, 163);
    Button(s, kMainAtlantic, 1, kNone, R(87, 266, 257, 292), 0, 23, 4);
    Button(s, kMainPacific, 1, kNone, R(87, 306, 257, 332), 0, 23, 4);
    Button(s, kMainExit, 1, kNone, R(87, 386, 257, 412), 1, 19, 4);
    // The entries to the other screens, hidden until what they lead to is there.
    Button(s, kMainCampaign, kButtonHidden, kNone, R(87, 146, 257, 172), 0, 22, 4);
    Button(s, kMainScenarios, 1, kNone, R(87, 186, 257, 212), 0, 1, 4);
    Button(s, kMainLoadGame, 1, kNone, R(87, 226, 257, 252), 0, 18, 4);
    Button(s, kMainMultiplayer, kButtonHidden, kNone, R(87, 346, 257, 372), 0, 5, 4);
    End(s, kMainEnd, 8);
}

void ScenarioSelection(WrapperScreen& s)
{
    Sheets(s, "ScenarioButtonsL.bmp", "ScenarioButtonsD.bmp", 549, 40);
    Sheet(s, 2, "SelectScenarioFlags.bmp", 22, 64);
    Sheet(s, 3, "SelectScenarioFlags.bmp", 22, 64);
    // Button 8 is the first of the nine list rows below, so the list starts with its top row
    // selected.
    Selection(s, 0, 8);
    Button(s, 0, 1, R(367, 1, 498, 26), R(28, 426, 159, 451), 0, 23, 0);
    Button(s, 1, 1, R(367, 1, 498, 26), R(164, 426, 295, 451), 0, 23, 0);
    Button(s, 2, 1, R(305, 1, 335, 31), R(531, 426, 561, 456), 2, 0, 4);
    Button(s, 3, 1, R(1, 21, 21, 39), R(300, 345, 320, 363), 0, 23, 4);
    Button(s, 4, 1, R(22, 21, 42, 39), R(300, 368, 320, 386), 0, 23, 4);
    Button(s, 5, 1, R(1, 1, 21, 20), R(300, 326, 320, 345), 0, 23, 4);
    Button(s, 6, 1, R(22, 1, 42, 20), R(300, 386, 320, 405), 0, 23, 4);
    Button(s, 7, 1, R(43, 1, 304, 36), R(31, 57, 292, 92), 0, 15, 4);
    // Rows are 35 pixels high but only 33 apart, so neighbours share two pixels: row 0 covers y
    // 106 to 141 and row 1 starts at 139. They take the indices 8 to 16.
    for (int k = 0; k < 9; ++k)
        Button(s, 8 + k, 1, R(43, 1, 304, 36), R(31, 106 + 33 * k, 292, 141 + 33 * k), 0, 2, 4);
    Button(s, 17, 1, R(336, 1, 366, 31), R(573, 426, 603, 456), 4, 22, 4);
    End(s, 18, 19);
}

// Groups tie the choices together: buttons 0 and 1 are group 0, 2 and 3 group 1, and 4 to 7 group
// 2.
void PlayerOptions(WrapperScreen& s)
{
    Sheets(s, "OptionButtonsL.bmp", "OptionButtonsD.bmp", 382, 119);
    Button(s, 0, 1, kNone, R(252, 124, 321, 182), 0, 23, 0);
    Button(s, 1, 1, kNone, R(323, 124, 392, 182), 0, 23, 0);
    Button(s, 2, 1, R(281, 60, 350, 118), R(252, 281, 321, 339), 0, 23, 1);
    Button(s, 3, 1, R(281, 1, 350, 59), R(323, 281, 392, 339), 0, 23, 1);
    Button(s, 4, 1, R(1, 1, 70, 59), R(181, 202, 250, 260), 0, 23, 2);
    Button(s, 5, 1, R(71, 1, 140, 59), R(252, 202, 321, 260), 0, 23, 2);
    Button(s, 6, 1, R(141, 1, 210, 59), R(323, 202, 392, 260), 0, 23, 2);
    Button(s, 7, 1, R(211, 1, 280, 59), R(394, 202, 463, 260), 0, 23, 2);
    Button(s, 8, 1, R(351, 63, 381, 93), R(377, 388, 407, 418), 0, 23, 4);
    Button(s, 9, 1, R(351, 32, 381, 62), R(459, 388, 489, 418), 1, 3, 3);
    Button(s, 10, 1, R(351, 1, 381, 31), R(418, 388, 448, 418), 2, 0, 4);
    End(s, 11, 12);
}

// Screens 3 and 13 share the columns' geometry.
int ColumnShift(int c)
{
    // Four columns, 0 to 3, are shifted by 0, 152, 304 and 456 pixels. Briefing uses the same
    // shift for its arrows, so a change here moves that screen too.
    return 152 * c;
}

void Huddle(WrapperScreen& s)
{
    Sheets(s, "HuddleButtonsL.bmp", "HuddleButtonsD.bmp", 110, 395);
    Sheet(s, 2, "CamoSamples.bmp", 900, 200);
    Sheet(s, 3, "CamoSamples.bmp", 900, 200);
    // 13 is the second button of column 0's pair and 14 the first of column 1's, by the numbering
    // 12 + 2 * c and 13 + 2 * c below.
    Selection(s, -1, 13, 14);
    // The four columns fill the indices 0 to 23 without a gap: pairs at 0 to 7, one each at 8 to
    // 11, pairs at 12 to 19 and one each at 20 to 23. Column 3, for example, gets 6, 7, 11, 18, 19
    // and 23.
    for (int c = 0; c < 4; ++c) {
        int x = ColumnShift(c);
        Button(s, 2 * c, 3, R(0, 23, 20, 41), R(150 + x, 387, 170 + x, 405), 0, 23, 4);
        Button(s, 2 * c + 1, 3, R(0, 42, 20, 60), R(150 + x, 405, 170 + x, 423), 0, 23, 4);
        Button(s, 8 + c, 1, kNone, R(42 + x, 143, 142 + x, 424), 0, 23, 0);
        Button(s, 12 + 2 * c, 3, R(0, 0, 22, 22), R(48 + x, 225, 70 + x, 247), 4, 23, 4);
        Button(s, 13 + 2 * c, 3, R(23, 0, 45, 22), R(112 + x, 225, 134 + x, 247), 4, 23, 4);
        Button(s, 20 + c, 1, R(0, 66, 96, 98), R(44 + x, 183, 140 + x, 215), 4, 23, 4);
    }
    Button(s, 24, 1, R(31, 99, 61, 129), R(566, 438, 596, 468), 1, 22, 2);
    Button(s, 25, 1, R(62, 99, 92, 129), R(488, 438, 518, 468), 2, 2, 4);
    Button(s, 26, 1, R(0, 99, 30, 129), R(527, 438, 557, 468), 2, 0, 4);
    End(s, 27, 28);
}

// Screens 4 and 18: the saved-game list's scroll arrows and rows (buttons 2 to 14).
void SavedGameButtons(WrapperScreen& s)
{
    Button(s, 2, 1, R(1, 21, 21, 39), R(445, 347, 465, 365), 0, 23, 4);
    Button(s, 3, 1, R(22, 21, 42, 39), R(445, 370, 465, 388), 0, 23, 4);
    Button(s, 4, 1, R(1, 1, 21, 20), R(445, 328, 465, 347), 0, 23, 4);
    Button(s, 5, 1, R(22, 1, 42, 20), R(445, 388, 465, 407), 0, 23, 4);
    Button(s, 6, 1, R(43, 1, 304, 36), R(175, 89, 436, 124), 0, 23, 4);
    // Eight rows take the indices 7 to 14; the last, with k = 7, covers y 369 to 404. Button 6
    // above uses the same cell but stands apart from them, at y 89.
    for (int k = 0; k < 8; ++k)
        Button(s, 7 + k, 1, R(43, 1, 304, 36), R(175, 138 + 33 * k, 436, 173 + 33 * k), 0, 23, 4);
}

// The Save and Load cells lie at x 305 to 366: the sheets are 367 pixels wide so that they are drawn.
void SaveGame(WrapperScreen& s)
{
    Sheets(s, "Load_SaveButtonsL.bmp", "Load_SaveButtonsD.bmp", 367, 184);
    Sheet(s, 2, "SelectScenarioFlags.bmp", 22, 64);
    Sheet(s, 3, "SelectScenarioFlags.bmp", 22, 64);
    // The selection starts on button 15, the separate row under the saved-game list, not on a row
    // of the list itself.
    Selection(s, 15);
    Button(s, 0, 1, R(336, 1, 366, 31), R(568, 432, 598, 462), 0, 23, 4);
    Button(s, 1, 1, R(305, 1, 335, 31), R(526, 432, 556, 462), 3, 23, 4);
    SavedGameButtons(s);
    Button(s, 15, 1, R(43, 1, 304, 36), R(175, 424, 436, 459), 0, 23, 4);
    End(s, 16, 17);
}

void LoadGame(WrapperScreen& s)
{
    Sheets(s, "Load_SaveButtonsL.bmp", "Load_SaveButtonsD.bmp", 367, 184);
    Sheet(s, 2, "SelectScenarioFlags.bmp", 22, 64);
    Sheet(s, 3, "SelectScenarioFlags.bmp", 22, 64);
    Selection(s, 16);
    Button(s, 0, 1, R(336, 1, 366, 31), R(568, 432, 598, 462), 0, 23, 4);
    Button(s, 1, 1, R(305, 1, 335, 31), R(526, 432, 556, 462), 2, 0, 4);
    SavedGameButtons(s);
    // Buttons 15 and 16 are drawn from the same cell and differ only in where they stand.
    Button(s, 15, 1, R(1, 40, 132, 65), R(172, 420, 303, 445), 0, 23, 4);
    Button(s, 16, 1, R(1, 40, 132, 65), R(308, 420, 439, 445), 0, 23, 4);
    End(s, 17, 18);
}

// Serves screens 5 and 10, which differ only in the target of button 1: 6 for the first and 11 for
// the second.
void PlayerName(WrapperScreen& s, int nextTarget)
{
    Sheets(s, "CreateJoinButtonsL.bmp", "CreateJoinButtonsD.bmp", 201, 122);
    Selection(s, 0);
    Button(s, 0, 1, kNone, R(196, 216, 458, 259), 0, 23, 4);
    Button(s, 1, 1, R(32, 91, 62, 121), R(540, 385, 570, 415), 1, nextTarget, 4);
    Button(s, 2, 1, R(1, 91, 31, 121), R(498, 385, 528, 415), 2, 0, 4);
    End(s, 3, 4);
}

// Serves screens 6 and 7; nextTarget is again the only difference, 7 for the one and 23 for the
// other.
void ConnectionChoice(WrapperScreen& s, int nextTarget)
{
    Sheets(s, "CreateJoinButtonsL.bmp", "CreateJoinButtonsD.bmp", 201, 122);
    Button(s, 0, 1, R(32, 91, 62, 121), R(540, 385, 570, 415), 1, nextTarget, 4);
    Button(s, 1, 1, R(1, 46, 198, 90), R(231, 223, 428, 267), 0, 23, 4);
    Button(s, 2, 1, R(1, 1, 198, 45), R(231, 168, 428, 212), 0, 23, 4);
    Button(s, 3, 1, R(1, 91, 31, 121), R(498, 385, 528, 415), 2, 0, 4);
    End(s, 4, 5);
}

void HostAddress(WrapperScreen& s)
{
    Sheets(s, "CreateJoinButtonsL.bmp", "CreateJoinButtonsD.bmp", 201, 122);
    Selection(s, 0);
    // Four boxes side by side on one line, all without a cell; the first is selected at the start.
    Button(s, 0, 1, kNone, R(204, 224, 253, 251), 0, 23, 4);
    Button(s, 1, 1, kNone, R(269, 224, 317, 251), 0, 23, 4);
    Button(s, 2, 1, kNone, R(333, 224, 381, 251), 0, 23, 4);
    Button(s, 3, 1, kNone, R(397, 224, 448, 251), 0, 23, 4);
    Button(s, 4, 1, R(32, 91, 62, 121), R(540, 385, 570, 415), 1, 9, 4);
    Button(s, 5, 1, R(1, 91, 31, 121), R(498, 385, 528, 415), 2, 0, 4);
    End(s, 6, 7);
}

void SessionSelection(WrapperScreen& s)
{
    Sheets(s, "SessionButtonsL.bmp", "SessionButtonsD.bmp", 444, 37);
    Button(s, 0, 1, R(362, 0, 392, 30), R(458, 389, 488, 419), 1, 12, 4);
    for (int k = 0; k < 8; ++k)
        Button(s, 1 + k, 1, R(0, 0, 330, 35), R(158, 104 + 33 * k, 488, 139 + 33 * k), 0, 12, 4);
    Button(s, 9, 1, R(331, 0, 361, 30), R(417, 389, 447, 419), 2, 0, 4);
    End(s, 10, 11);
}

void HostCreation(WrapperScreen& s)
{
    Sheets(s, "HostCreateL.bmp", "HostCreateD.bmp", 507, 72);
    Sheet(s, 2, "SelectScenarioFlags.bmp", 22, 64);
    Sheet(s, 3, "SelectScenarioFlags.bmp", 22, 64);
    // One start button for each set: 0 from group 0, 3 from group 1, button 5 above the list, and
    // 7 and 12, the second of the five in group 2 and in group 3.
    Selection(s, 0, 3, 5, 7, 12);
    Button(s, 0, 1, R(183, 1, 273, 33), R(364, 12, 454, 44), 0, 23, 0);
    Button(s, 1, 1, R(276, 1, 364, 33), R(471, 12, 561, 44), 0, 23, 0);
    Button(s, 2, 1, R(1, 1, 91, 33), R(136, 12, 226, 44), 0, 23, 1);
    Button(s, 3, 1, R(92, 1, 182, 33), R(29, 12, 119, 44), 0, 23, 1);
    Button(s, 4, 1, R(456, 1, 486, 31), R(490, 433, 520, 463), 0, 23, 4);
    Button(s, 5, 1, R(1, 34, 262, 69), R(31, 74, 292, 109), 0, 23, 4);
    // Two rows of five use the same cells. On the sheet the cells are 28 pixels apart, on the
    // screen only 27, so the drawn buttons touch: n = 0 ends at x 487, where n = 1 begins.
    for (int n = 0; n < 5; ++n) {
        Button(s, 6 + n, 1, R(346 + 28 * n, 34, 373 + 28 * n, 61), R(460 + 27 * n, 76, 487 + 27 * n, 103), 0, 23, 2);
        Button(s, 11 + n, 1, R(346 + 28 * n, 34, 373 + 28 * n, 61), R(460 + 27 * n, 121, 487 + 27 * n, 148), 0, 23, 3);
    }
    Button(s, 16, 1, R(325, 34, 345, 52), R(300, 362, 320, 380), 0, 23, 4);
    Button(s, 17, 1, R(325, 53, 345, 71), R(300, 385, 320, 403), 0, 23, 4);
    Button(s, 18, 1, R(486, 32, 506, 51), R(300, 343, 320, 362), 0, 23, 4);
    Button(s, 19, 1, R(486, 52, 506, 71), R(300, 403, 320, 422), 0, 23, 4);
    // Nine rows take the indices 20 to 28, the last covering y 387 to 422; the buttons after them
    // therefore start at 29.
    for (int k = 0; k < 9; ++k)
        Button(s, 20 + k, 1, R(1, 34, 262, 69), R(31, 123 + 33 * k, 292, 158 + 33 * k), 0, 23, 4);
    Button(s, 29, 1, R(294, 34, 324, 64), R(568, 433, 598, 463), 1, 12, 4);
    Button(s, 30, 1, R(263, 34, 293, 64), R(529, 433, 559, 463), 2, 0, 4);
    End(s, 31, 32);
}

void Lobby(WrapperScreen& s)
{
    // The Back cell lies at x 368 to 398: the sheets are 399 pixels wide so that it is drawn.
    Sheets(s, "LobbyButtonsL.bmp", "LobbyButtonsD.bmp", 399, 36);
    Sheet(s, 2, "SelectScenarioFlags.bmp", 22, 64);
    Sheet(s, 3, "SelectScenarioFlags.bmp", 22, 64);
    Selection(s, 10);
    Button(s, 0, 1, R(0, 0, 30, 30), R(569, 391, 599, 421), 1, 13, 4);
    // Two lists of four rows in one group: 1 to 4 on the left and 5 to 8 on the right, with row k
    // of each at the same height.
    for (int k = 0; k < 4; ++k) {
        Button(s, 1 + k, 1, kNone, R(41, 208 + 33 * k, 264, 243 + 33 * k), 4, 23, 0);
        Button(s, 5 + k, 1, kNone, R(347, 208 + 33 * k, 570, 243 + 33 * k), 4, 23, 0);
    }
    Button(s, 9, 1, R(62, 0, 92, 30), R(491, 391, 521, 421), 0, 23, 4);
    Button(s, 10, 1, kNone, R(5, 447, 450, 490), 0, 23, 4);
    Button(s, 11, 1, R(368, 0, 398, 30), R(530, 391, 560, 421), 2, 0, 4);
    End(s, 12, 13);
}

// The columns stand where Huddle puts them, but the numbering differs: here 12 to 15 are the wide
// buttons and 16 to 23 the small pairs, while Huddle has the pairs at 12 to 19 and the wide ones
// at 20 to 23. An index from one screen must not be used for the other.
void MultiplayerHuddle(WrapperScreen& s)
{
    Sheets(s, "HuddleButtonsL.bmp", "HuddleButtonsD.bmp", 96, 129);
    Sheet(s, 2, "CamoSamples.bmp", 900, 200);
    Sheet(s, 3, "CamoSamples.bmp", 900, 200);
    // Button 24 is the wide strip along the bottom, which has no cell of its own.
    Selection(s, 24);
    for (int c = 0; c < 4; ++c) {
        int x = ColumnShift(c);
        Button(s, 2 * c, 3, R(0, 23, 20, 41), R(150 + x, 387, 170 + x, 405), 0, 23, 2);
        Button(s, 2 * c + 1, 3, R(0, 42, 20, 60), R(150 + x, 405, 170 + x, 423), 0, 23, 2);
        Button(s, 8 + c, 1, kNone, R(42 + x, 143, 142 + x, 424), 0, 23, 0);
        Button(s, 12 + c, 1, R(0, 66, 96, 98), R(44 + x, 183, 140 + x, 215), 4, 23, 4);
        Button(s, 16 + 2 * c, 3, R(0, 0, 22, 22), R(48 + x, 225, 70 + x, 247), 4, 23, 1);
        Button(s, 17 + 2 * c, 3, R(23, 0, 45, 22), R(112 + x, 225, 134 + x, 247), 4, 23, 1);
    }
    Button(s, 24, 1, kNone, R(5, 447, 450, 490), 0, 23, 4);
    Button(s, 25, 1, R(0, 99, 30, 129), R(527, 438, 557, 468), 2, 0, 4);
    Button(s, 26, 1, R(31, 99, 61, 129), R(566, 438, 596, 468), 0, 22, 4);
    End(s, 27, 28);
}

void Briefing(WrapperScreen& s)
{
    Sheets(s, "BriefingButtonsL.bmp", "BriefingButtonsD.bmp", 146, 39);
    Sheet(s, 2, "CamoSamples.bmp", 900, 200);
    Sheet(s, 3, "CamoSamples.bmp", 167, 225);
    Button(s, 0, 1, R(1, 1, 31, 31), R(557, 438, 587, 468), 0, 23, 4);
    Button(s, 1, 1, R(32, 1, 62, 31), R(596, 438, 626, 468), 3, 0, 4);
    // The arrow pairs start at 2, after the two single buttons, and end at 9, so the marker
    // follows at 10.
    for (int c = 0; c < 4; ++c) {
        int x = ColumnShift(c);
        Button(s, 2 + 2 * c, 3, R(63, 1, 83, 19), R(150 + x, 387, 170 + x, 405), 0, 23, 2);
        Button(s, 3 + 2 * c, 3, R(63, 20, 83, 38), R(150 + x, 405, 170 + x, 423), 0, 23, 2);
    }
    // The count is two more than the marker's index instead of one, so that it also takes in the
    // record after the marker.
    End(s, 10, 12);
    // Record 11 stays all zero: walked by drawing and resets, never reached by a hit test.
    s.buttons[11] = WrapperButton {};
    // Set one by one, so these four fields are zero whatever defaults WrapperButton has.
    s.buttons[11].state = 0;
    s.buttons[11].action = 0;
    s.buttons[11].target = 0;
    s.buttons[11].group = 0;
}

void BattleGenerator(WrapperScreen& s)
{
    Sheets(s, "RandomButtonsL.bmp", "RandomButtonsD.bmp", 234, 79);
    Sheet(s, 2, "RandomPopupL.bmp", 571, 27);
    Sheet(s, 3, "RandomPopupD.bmp", 571, 27);
    const WrapperRect label6 = R(1, 53, 131, 78);
    const WrapperRect label12 = R(1, 27, 147, 52);
    // Each index is even and belongs to the label; the value beside it takes the next odd one, so
    // the six pairs fill 0 to 11.
    struct Pair {
        int index;
        WrapperRect label, value;
    };
    const Pair basic[6] = {
        { 0, R(20, 47, 150, 72), R(153, 47, 280, 72) },
        { 2, R(20, 77, 150, 102), R(153, 77, 280, 102) },
        { 4, R(20, 107, 150, 132), R(153, 107, 280, 132) },
        { 6, R(291, 47, 421, 72), R(424, 47, 621, 72) },
        { 8, R(291, 77, 421, 102), R(424, 77, 621, 102) },
        { 10, R(291, 107, 421, 132), R(424, 107, 621, 132) },
    };
    for (const Pair& p : basic) {
        Button(s, p.index, 1, label6, p.label, 0, 23, 4);
        Button(s, p.index + 1, 1, kNone, p.value, 0, 23, 4);
    }
    Button(s, 12, 1, R(1, 1, 202, 26), R(291, 140, 492, 165), 0, 23, 4);
    // Each array holds the label's left and right edge and then the value's left edge; the value's
    // right edge is 314 or 621 by side.
    const int leftX[3] = { 20, 166, 169 };
    const int rightX[3] = { 327, 473, 476 };
    const int rowsY[6] = { 188, 218, 248, 333, 363, 393 };
    // Runs on through all three loops: 2 blocks of 2 sides of 3 rows with 2 buttons each make 24,
    // so it goes from 13 to 36 and the fixed buttons follow at 37. Block 1, side 0 starts at 25.
    int index = 13;
    for (int block = 0; block < 2; ++block) {
        for (int side = 0; side < 2; ++side) {
            const int* x = side == 0 ? leftX : rightX;
            for (int r = 0; r < 3; ++r) {
                // Rows 0 to 2 belong to the upper block and 3 to 5 to the lower; block 1 with r =
                // 2 reads entry 5, y 393.
                int y = rowsY[block * 3 + r];
                Button(s, index, 1, label12, R(x[0], y, x[1], y + 25), 0, 23, 4);
                Button(s, index + 1, 1, kNone, R(x[2], y, side == 0 ? 314 : 621, y + 25), 0, 23, 4);
                index += 2;
            }
        }
    }
    Button(s, 37, 1, R(172, 48, 202, 78), R(591, 425, 621, 455), 1, 2, 4);
    Button(s, 38, 1, R(203, 48, 233, 78), R(550, 425, 580, 455), 2, 0, 4);
    End(s, 39, 40);
}

// The Close cell lies at x 156 to 186: the victory sheets are 187 pixels wide so that it is drawn.
void Scoreboard(WrapperScreen& s)
{
    Sheets(s, "VictoryButtonsL.bmp", "VictoryButtonsD.bmp", 187, 39);
    Sheet(s, 2, "VictoryFlags.bmp", 587, 379);
    Sheet(s, 3, "VictoryFlags.bmp", 587, 379);
    Button(s, 0, 1, R(94, 1, 124, 31), R(583, 421, 613, 451), 3, 0, 4);
    End(s, 1, 2);
}

void FinalResult(WrapperScreen& s)
{
    Sheets(s, "VictoryButtonsL.bmp", "VictoryButtonsD.bmp", 187, 39);
    Sheet(s, 2, "VictoryFlags.bmp", 587, 379);
    Sheet(s, 3, "VictoryFlags.bmp", 587, 379);
    // The empty destination gives this button no area on the screen; the visible ones are numbered
    // from 1.
    Button(s, 0, 1, kNone, R(0, 0, 0, 0), 1, 22, 4);
    Button(s, 1, 1, R(32, 1, 62, 31), R(469, 428, 499, 458), 1, 14, 4);
    Button(s, 2, 1, R(63, 1, 93, 31), R(508, 428, 538, 458), 0, 22, 4);
    Button(s, 3, 1, R(156, 1, 186, 31), R(584, 428, 614, 458), 2, 0, 4);
    // Replay: shown when the battle's log holds records.
    Button(s, 4, 1, R(125, 1, 155, 31), R(545, 428, 575, 458), 0, 17, 4);
    End(s, 5, 6);
}

// Builds screens 19 and 20. In both a single button covers the whole 640 by 480 screen; the first
// has sheets of size zero and the target 20, the second full-size sheets and the target 23.
void Credits(WrapperScreen& s, bool first)
{
    if (first) {
        Sheets(s, "VictoryButtonsL.bmp", "VictoryButtonsD.bmp", 0, 0);
        Sheet(s, 2, "VictoryFlags.bmp", 0, 0);
        Sheet(s, 3, "VictoryFlags.bmp", 0, 0);
        Button(s, 0, 1, kNone, R(0, 0, 640, 480), 1, 20, 4);
    } else {
        Sheets(s, "MainSelectionButtonsL.bmp", "MainSelectionButtonsD.bmp", 640, 480);
        Button(s, 0, 1, kNone, R(0, 0, 640, 480), 0, 23, 4);
    }
    End(s, 1, 2);
}

} // namespace

// Later calls return the table as it stands, with any changes callers have made.
// ResetWrapperScreenTable does not set the flag, so the first call here builds the table even if a
// reset has already run.
WrapperScreen* WrapperScreenTable()
{
    static bool made = false;
    if (!made) {
        made = true;
        ResetWrapperScreenTable();
    }
    return table;
}

// Rebuilds the records in place, so pointers handed out earlier stay valid but what they point to
// goes back to its starting values.
void ResetWrapperScreenTable()
{
    // Clearing comes first because the builders write only what their screen uses: PlayerOptions,
    // for one, sets neither a selection nor sheets 2 and 3, and would otherwise keep old values
    // there.
    for (WrapperScreen& s : table)
        s = WrapperScreen {};
    // The index is the screen's number, so each builder must stay at its entry; targets such as
    // the 6 and 11 passed to PlayerName are written as the same kind of number.
    MainSelection(table[0]);
    ScenarioSelection(table[1]);
    PlayerOptions(table[2]);
    Huddle(table[3]);
    SaveGame(table[4]);
    PlayerName(table[5], 6);
    ConnectionChoice(table[6], 7);
    ConnectionChoice(table[7], 23);
    HostAddress(table[8]);
    SessionSelection(table[9]);
    PlayerName(table[10], 11);
    HostCreation(table[11]);
    Lobby(table[12]);
    MultiplayerHuddle(table[13]);
    Briefing(table[14]);
    BattleGenerator(table[15]);
    Scoreboard(table[16]);
    FinalResult(table[17]);
    LoadGame(table[18]);
    Credits(table[19], true);
    Credits(table[20], false);
}
