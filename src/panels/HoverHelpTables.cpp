// The fixed rows of every hover-help table; rows not listed start empty and
// are written at run time by the screens and panels that own them.
#include "panels/HoverHelp.h"

namespace {

// Keeps the hover-help rows as writable static arrays and hands them out by id, with no copying:
// GetHelpTable at the end returns a pointer into these arrays, so a row rewritten at run time
// stays changed until something writes it again. Row numbers are the contract with the writers, so
// inserting or reordering rows shifts what they hit. A row given as {} has a zero rectangle, empty
// text and style 0, which is not the style 2 that IsEmptyTooltip tests. In this first table the
// twelve bar buttons step by 53 pixels (row 11 starts at 2 + 11 * 53 = 585).
TooltipRecord FunctionBarHelpRows[23] = {
    { 2, 1, 53, 17, "2D/3D ", 0 },
    { 55, 1, 106, 17, "FULL SCREEN/HALF SCREEN", 0 },
    { 108, 1, 159, 17, "CAMERA CONTROLS", 0 },
    { 161, 1, 212, 17, "PREFERENCES ", 0 },
    { 214, 1, 265, 17, "ALL SHIPS SCREEN", 0 },
    { 267, 1, 318, 17, "BRIEFING SCREEN", 0 },
    { 320, 1, 371, 17, "VICTORY SCREEN", 0 },
    { 373, 1, 424, 17, "SHIP VIEWER", 0 },
    { 426, 1, 477, 17, "GAME SPEED", 0 },
    { 479, 1, 530, 17, "SAVE GAME", 0 },
    { 532, 1, 583, 17, "END GAME", 0 },
    { 585, 1, 636, 17, "EXIT THALASSOMACHIA", 0 },
    { 382, 24, 401, 48, "PAUSE", 0 },
    { 408, 26, 423, 44, "NORMAL", 0 },
    { 431, 26, 453, 44, "FAST", 0 },
    { 458, 26, 487, 44, "FASTER", 0 },
    { 490, 26, 524, 44, "TURBO", 0 },
    { 533, 23, 552, 42, "ACCELERATE END", 0 },
    { 557, 23, 576, 42, "SURRENDER", 0 },
    { 558, 53, 583, 72, "CANCEL", 0 },
    { 610, 23, 629, 42, "CANCEL", 0 },
    { 586, 23, 605, 42, "EXIT THALASSOMACHIA", 0 },
    {},
};
// Rows 6 to 9 are the inner scroll arrows and rows 10 to 13 the outer fast ones, both in the order
// top, right, bottom, left. The arrows of a ring share one text, so only the rectangles tell the
// directions apart.
TooltipRecord MapHelpRows[16] = {
    { 583, 67, 633, 88, "GAME SPEED", 0 },
    { 582, 98, 631, 122, "MAP LOCKED/UNLOCKED", 0 },
    { 583, 196, 633, 218, "ZOOM LEVELS", 0 },
    { 583, 225, 633, 248, "AUTOPLOT", 0 },
    { 583, 256, 608, 279, "RANGE CIRCLES", 0 },
    { 603, 158, 608, 159, "CENTER DIVISION", 0 },
    { 603, 148, 609, 153, "SCROLL", 0 },
    { 613, 155, 618, 160, "SCROLL", 0 },
    { 603, 162, 610, 167, "SCROLL", 0 },
    { 598, 156, 602, 160, "SCROLL", 0 },
    { 602, 132, 611, 144, "FAST SCROLL", 0 },
    { 623, 154, 632, 161, "FAST SCROLL", 0 },
    { 603, 170, 612, 183, "FAST SCROLL", 0 },
    { 580, 155, 593, 163, "FAST SCROLL", 0 },
    { 583, 286, 631, 309, "MAP GRIDS", 0 },
    { 610, 256, 633, 278, "MAP DISPLAY INFO", 0 },
};
// Rows 0 to 2 are the lower line of buttons (y 265) and rows 3 to 5 the line above it (y 234), so
// row order does not run from top to bottom here.
TooltipRecord MapPopup1HelpRows[12] = {
    { 472, 265, 500, 292, "BATTLESHIP CONTACT RANGE", 0 },
    { 503, 265, 528, 292, "CRUISER CONTACT RANGE", 0 },
    { 532, 265, 560, 292, "DESTROYER CONTACT RANGE", 0 },
    { 472, 234, 498, 261, "MAIN GUN MAX RANGE", 0 },
    { 503, 234, 528, 261, "SECONDARY GUN MAX RANGE", 0 },
    { 531, 234, 560, 261, "TORPEDO MAX RANGE", 0 },
    { 473, 299, 485, 310, "ALL SHIPS", 0 },
    { 490, 299, 501, 310, "CURRENT SHIP", 0 },
    { 505, 299, 515, 310, "CURRENT DIVISION", 0 },
    { 520, 299, 530, 310, "FRIENDLY SHIPS", 0 },
    { 534, 299, 545, 310, "ENEMY SHIPS", 0 },
    { 551, 300, 562, 310, "EXIT", 0 },
};
// Rows 0 to 4 repeat the five ship-scope texts of the first map popup's rows 6 to 10 in the same
// order, but at their own rectangles. The exit row differs too: 5 here, 11 there, so an index from
// one popup cannot be used in the other.
TooltipRecord MapPopup2HelpRows[15] = {
    { 475, 281, 485, 291, "ALL SHIPS", 0 },
    { 491, 281, 500, 291, "CURRENT SHIP", 0 },
    { 504, 281, 518, 291, "CURRENT DIVISION", 0 },
    { 521, 281, 529, 291, "FRIENDLY SHIPS", 0 },
    { 536, 281, 544, 291, "ENEMY SHIPS", 0 },
    { 547, 298, 559, 311, "EXIT", 0 },
    { 444, 191, 479, 232, "PROJECTED PATH", 0 },
    { 488, 195, 506, 229, "5 MINUTE PATH", 0 },
    { 513, 195, 530, 229, "15 MINUTE PATH", 0 },
    { 539, 195, 558, 229, "30 MINUTE PATH", 0 },
    { 531, 244, 557, 271, "SMOKESCREENS", 0 },
    { 502, 244, 528, 271, "TORPEDO CONES", 0 },
    { 444, 280, 468, 300, "SHIP NAMES", 0 },
    { 444, 244, 470, 271, "ENEMY SHIPS FIRING", 0 },
    { 476, 244, 499, 271, "FRIENDLY SHIPS FIRING", 0 },
};
// The same five speeds stand in rows 12 to 16 of the function bar table at other coordinates
// (PAUSE starts at 306, 66 here and at 382, 24 there), so a renamed speed has to be changed in
// both.
TooltipRecord SpeedPopupHelpRows[5] = {
    { 306, 66, 359, 88, "PAUSE", 0 },
    { 362, 66, 409, 88, "NORMAL", 0 },
    { 415, 66, 465, 88, "FAST", 0 },
    { 466, 66, 517, 88, "FASTER", 0 },
    { 521, 66, 571, 88, "TURBO", 0 },
};
// Rows 7 and 8 have a rectangle but no text, and with style 0 they do not count as empty for
// IsEmptyTooltip. SetHelpRow takes rectangle, text and style together, so naming them through it
// means passing these rectangles again; writing through GetHelpTable can change the text alone.
// Row 6 has the same rectangle and text as row 0 of the map table.
TooltipRecord CameraPanelHelpRows[9] = {
    { 583, 94, 633, 121, "HIDE CAMERA CONTROLS", 0 },
    { 583, 127, 633, 154, "TRACKING/MANUAL CAMERA", 0 },
    { 583, 160, 633, 188, "SINGLE SHIP VIEW/DIVISION VIEW", 0 },
    { 583, 249, 633, 276, "AUTO CAMERA ON/OFF", 0 },
    { 583, 284, 633, 311, "ID TAGS", 0 },
    { 583, 194, 633, 219, "SELECT CAMERA MODE", 0 },
    { 583, 67, 633, 88, "GAME SPEED", 0 },
    { 586, 226, 602, 244, "", 0 },
    { 611, 226, 627, 244, "", 0 },
};
// Row order is not screen order: row 2 is the leftmost button (x 409), followed by row 0 (466) and
// row 1 (517).
TooltipRecord CameraPopup4HelpRows[3] = {
    { 466, 284, 514, 310, "SHOW ALL SHIPS", 0 },
    { 517, 284, 568, 310, "SHOW CONTACTS", 0 },
    { 409, 284, 461, 310, "ID TAGS OFF", 0 },
};
// The five buttons step by 53 pixels from x 310, so row n starts at 310 + 53 * n; row 4 starts at
// 522.
TooltipRecord CameraPopup5HelpRows[5] = {
    { 310, 193, 362, 222, "ENEMY TRACK", 0 },
    { 363, 193, 415, 222, "TARGET TRACK", 0 },
    { 416, 193, 468, 222, "TOP DOWN", 0 },
    { 469, 193, 521, 222, "LOOK THROUGH", 0 },
    { 522, 193, 575, 222, "SEMI FREE CAMERA", 0 },
};
TooltipRecord Context1HelpRows[1] = {
    { 584, 428, 614, 458, "Continue", 0 },
};
TooltipRecord Context2HelpRows[2] = {
    { 550, 425, 580, 455, "Cancel", 0 },
    { 591, 425, 621, 455, "Continue", 0 },
};
// Row 0 fixes only the place of a button and leaves its text blank; rows 2 to 5 have neither place
// nor text until they are written.
TooltipRecord Context3HelpRows[6] = {
    { 557, 438, 587, 468, "", 0 },
    { 596, 438, 626, 468, "Continue", 0 },
    {},
    {},
    {},
    {},
};
// Every row here uses the label box (style 1). Rows 0 to 3 run down the left column, rows 4 to 7
// down the second, and row 8 stands alone at the top of the third.
TooltipRecord EnvironmentHelpRows[9] = {
    { 41, 12, 70, 29, "Rain", 1 },
    { 41, 42, 67, 60, "Sunrise", 1 },
    { 39, 70, 69, 90, "Wind Direction", 1 },
    { 41, 102, 64, 119, "Start Time", 1 },
    { 207, 10, 239, 29, "Radar", 1 },
    { 207, 42, 237, 59, "Sunset", 1 },
    { 207, 71, 239, 89, "Wind Speed", 1 },
    { 207, 102, 237, 119, "Sea State", 1 },
    { 437, 12, 464, 29, "Visibility", 1 },
};
// Row 1 is a spare for a run-time row; the tables of contexts 12, 14 and 17 have the same shape,
// one fixed button and one blank row.
TooltipRecord Context4HelpRows[2] = {
    { 561, 411, 591, 441, "Continue", 0 },
    {},
};
TooltipRecord Context5HelpRows[3] = {
    { 365, 299, 395, 329, "Preferences", 0 },
    { 407, 299, 437, 329, "Back ", 0 },
    { 449, 299, 479, 329, "Continue", 0 },
};
// The difficulty rows 3 to 6 rise from Ensign to Admiral in steps of 53 pixels (77, 130, 183,
// 236). Rows 7 to 10 are blank, so a run-time writer must start at 7 to keep the fixed ones.
TooltipRecord Context6HelpRows[11] = {
    { 465, 417, 495, 447, "Campaign High Scores", 0 },
    { 504, 417, 534, 447, "Cancel", 0 },
    { 543, 417, 573, 447, "Continue", 0 },
    { 77, 259, 127, 301, "Difficulty: Ensign", 0 },
    { 130, 259, 180, 301, "Difficulty: Lieutenant", 0 },
    { 183, 259, 233, 301, "Difficulty: Captain", 0 },
    { 236, 259, 286, 301, "Difficulty: Admiral", 0 },
    {},
    {},
    {},
    {},
};
// Only rows 0 to 2 are fixed; ten blank rows follow, so clearing the run-time part means
// ClearHelpRows with 3 and 12, as both ends are included.
TooltipRecord Context7HelpRows[13] = {
    { 490, 423, 520, 453, "Save Game", 0 },
    { 531, 423, 561, 453, "Cancel", 0 },
    { 572, 423, 602, 453, "Continue", 0 },
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
};
// Context 18 uses the same two rectangles with Save Game in place of Load Game. They are separate
// arrays, so a moved button has to be moved in both.
TooltipRecord Context9HelpRows[2] = {
    { 568, 432, 598, 462, "Load Game", 0 },
    { 526, 432, 556, 462, "Cancel", 0 },
};
// The difficulty rows 3 to 6 step by 71 pixels from x 181. The two mode buttons are not neighbours
// in the table: row 8 is the left one and row 2 the right one.
TooltipRecord Context11HelpRows[9] = {
    { 418, 388, 448, 418, "Cancel", 0 },
    { 459, 388, 489, 418, "Continue", 0 },
    { 323, 281, 392, 339, "Division Commander Mode", 0 },
    { 181, 202, 250, 260, "Difficulty: Ensign", 0 },
    { 252, 202, 321, 260, "Difficulty: Lieutenant", 0 },
    { 323, 202, 392, 260, "Difficulty: Captain", 0 },
    { 394, 202, 463, 260, "Difficulty: Admiral", 0 },
    { 377, 388, 407, 418, "Preferences", 0 },
    { 252, 281, 321, 339, "Standard Mode", 0 },
};
TooltipRecord Context12HelpRows[2] = {
    { 540, 383, 570, 413, "Continue", 0 },
    {},
};
TooltipRecord Context13HelpRows[1] = {
    { 591, 428, 621, 458, "Continue", 0 },
};
TooltipRecord Context14HelpRows[2] = {
    { 283, 374, 309, 401, "Continue", 0 },
    {},
};
// Rows 0 to 4 rise with the autosave interval, from 5 to 30 minutes, with no row for 25, so the
// interval cannot be worked out as five times the row number plus five: row 4 would give 25, but
// its text says 30.
TooltipRecord Context15HelpRows[7] = {
    { 34, 331, 58, 352, "Autosave every 5 minutes", 0 },
    { 75, 331, 101, 352, "Autosave every 10 minutes", 0 },
    { 116, 331, 142, 352, "Autosave every 15 minutes", 0 },
    { 157, 331, 184, 352, "Autosave every 20 minutes", 0 },
    { 202, 331, 228, 352, "Autosave every 30 minutes", 0 },
    { 201, 373, 228, 401, "Continue", 0 },
    {},
};
TooltipRecord Context16HelpRows[1] = {
    { 600, 441, 630, 468, "Continue", 0 },
};
TooltipRecord Context17HelpRows[2] = {
    { 589, 375, 614, 401, "Continue", 0 },
    {},
};
TooltipRecord Context18HelpRows[2] = {
    { 568, 432, 598, 462, "Save Game", 0 },
    { 526, 432, 556, 462, "Cancel", 0 },
};
TooltipRecord Context20HelpRows[4] = {
    { 531, 426, 561, 456, "Cancel", 0 },
    { 573, 426, 603, 456, "Continue", 0 },
    {},
    {},
};
TooltipRecord Context21HelpRows[1] = {
    { 583, 421, 613, 451, "Continue", 0 },
};
// The row order is not left to right: row 1 (x 469) stands left of row 0 (x 508). Row 3 is blank.
TooltipRecord Context22HelpRows[4] = {
    { 508, 428, 538, 458, "All Ships Screen", 0 },
    { 469, 428, 499, 458, "Briefing Screen", 0 },
    { 584, 428, 614, 458, "Exit", 0 },
    {},
};
TooltipRecord Context29HelpRows[8] = {
    { 29, 12, 119, 44, "Standard Mode", 0 },
    { 136, 12, 226, 44, "Division Commander Mode", 0 },
    { 364, 12, 454, 44, "Historical Scenarios", 0 },
    { 471, 12, 561, 44, "Edited Scenarios", 0 },
    { 490, 433, 520, 463, "Preferences", 0 },
    { 529, 433, 559, 463, "Cancel", 0 },
    { 568, 433, 598, 463, "Continue", 0 },
    {},
};
// Two fixed buttons and sixteen blank rows, 2 to 17. The array size is the limit for run-time
// rows: row 18 would be out of range, and SetHelpRow ignores it.
TooltipRecord Context31HelpRows[18] = {
    { 527, 438, 557, 468, "Cancel", 0 },
    { 566, 438, 596, 468, "Start Game", 0 },
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
};
// Rows 0 and 2 use the label box while the four buttons use the help box, so the style has to be
// kept when one of these rows is rewritten. Rows 6 to 14 are blank.
TooltipRecord Context34HelpRows[15] = {
    { 20, 370, 68, 420, "RANGE", 1 },
    { 361, 373, 446, 407, "SELECT TARGET", 0 },
    { 109, 419, 131, 474, "SPEED", 1 },
    { 173, 372, 259, 405, "NARROW SPREAD", 0 },
    { 173, 408, 259, 437, "NORMAL SPREAD", 0 },
    { 173, 441, 259, 474, "WIDE SPREAD", 0 },
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
};
// Eight fixed rows and 32 blank ones from row 8 on. The ammunition rows are not in screen order:
// auto select is row 1 but stands rightmost, at x 79.
TooltipRecord Context35HelpRows[40] = {
    { 12, 375, 30, 393, "ARMOR PIERCING AMMO", 0 },
    { 79, 375, 99, 393, "AUTO SELECT AMMO", 0 },
    { 35, 375, 53, 393, "COMMON AMMO", 0 },
    { 57, 375, 76, 393, "HIGH EXPLOSIVE AMMO", 0 },
    { 14, 400, 140, 468, "BATTLELINE TARGETING", 0 },
    { 145, 400, 271, 468, "RANGE TARGETING", 0 },
    { 276, 400, 400, 468, "THREAT TARGETING", 0 },
    { 453, 400, 531, 469, "HOLD FIRE", 0 },
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
};
// The three targeting rules appear twice: rows 2, 6 and 8 form the left group and rows 3, 7 and 9
// the right group, with the two switches of rows 4 and 5 between them. Since the texts are equal,
// a wrong index would show the right words at the wrong place. Rows 10 to 39 are blank.
TooltipRecord Context36HelpRows[40] = {
    { 14, 369, 100, 382, "SEARCHLIGHT TARGETS", 0 },
    { 14, 383, 100, 397, "STARSHELL TARGETS", 0 },
    { 16, 402, 92, 474, "BATTLELINE TARGETING", 0 },
    { 320, 402, 394, 474, "BATTLELINE TARGETING", 0 },
    { 276, 411, 295, 432, "SEARCHLIGHTS ON/OFF", 0 },
    { 276, 436, 295, 459, "STARSHELLS ON/OFF", 0 },
    { 97, 402, 169, 474, "RANGE TARGETING", 0 },
    { 402, 402, 472, 474, "RANGE TARGETING", 0 },
    { 177, 402, 249, 474, "THREAT TARGETING", 0 },
    { 487, 402, 554, 474, "THREAT TARGETING", 0 },
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
};
// Rows 0 to 9 come in pairs, the even row for the upper set of controls and the odd one for the
// lower. The ammunition pairs lie 47 pixels apart (y 394 and 441), so moving a set means changing
// every second row.
TooltipRecord Context38HelpRows[15] = {
    { 541, 394, 559, 409, "AUTO SELECT AMMO", 0 },
    { 541, 441, 559, 456, "AUTO SELECT AMMO", 0 },
    { 474, 394, 491, 409, "ARMOR PIERCING AMMO", 0 },
    { 474, 441, 491, 456, "ARMOR PIERCING AMMO", 0 },
    { 498, 394, 514, 409, "COMMON AMMO", 0 },
    { 498, 441, 514, 456, "COMMON AMMO", 0 },
    { 520, 394, 537, 409, "HIGH EXPLOSIVE AMMO", 0 },
    { 520, 441, 537, 456, "HIGH EXPLOSIVE AMMO", 0 },
    { 381, 385, 465, 416, "SELECT TARGET", 0 },
    { 381, 431, 465, 464, "SELECT TARGET", 0 },
    { 10, 375, 46, 391, "LOCAL CONTROL", 0 },
    { 11, 396, 45, 412, "DIVISION CONTROL", 0 },
    { 4, 457, 58, 474, "GUNNERY DATA", 0 },
    { 4, 423, 58, 435, "GUNNERY MODIFIERS", 0 },
    { 4, 438, 58, 452, "TURRET  ALLOCATION", 0 },
};
// Each target text appears twice. Rows 2 and 4 stand beside the star-shell switch of row 7, rows 3
// and 5 beside the searchlight switch of row 6, so the position and not the text tells which light
// a row belongs to.
TooltipRecord Context39HelpRows[8] = {
    { 12, 397, 49, 416, "RETURN TO DIVISION CONTROL", 0 },
    { 12, 374, 49, 392, "LOCAL CONTROL", 0 },
    { 141, 381, 227, 414, "FIRST TARGET", 0 },
    { 382, 381, 466, 412, "FIRST TARGET", 0 },
    { 141, 428, 225, 463, "SECOND TARGET", 0 },
    { 382, 430, 466, 463, "SECOND TARGET", 0 },
    { 349, 410, 371, 433, "SEARCHLIGHTS ON/OFF", 0 },
    { 113, 410, 135, 433, "STARSHELLS ON/OFF", 0 },
};
// The texts are blank because the name depends on the state of each button, which
// FindNationTooltip receives as arguments. The two rectangles do not overlap, so its first-match
// rule and the last-match rule of FindTooltip would pick the same row.
TooltipRecord NationHelpRows[2] = {
    { 252, 124, 321, 182, "", 0 },
    { 323, 124, 392, 182, "", 0 },
};
// Rows 1 and 2 have a place but style 2, so IsEmptyTooltip reports them as no help even though the
// cursor is inside. Giving them a text is not enough to show them; the style must change as well.
// Rows 3 to 18 are blank.
TooltipRecord Context19HelpRows[19] = {
    { 566, 438, 596, 468, "Continue", 0 },
    { 527, 438, 557, 468, "", 2 },
    { 488, 438, 518, 468, "", 2 },
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
};
// One array serves contexts 23 to 26 and 28, so an edit or a run-time write here shows in all
// five.
TooltipRecord Context23HelpRows[2] = {
    { 498, 385, 528, 415, "Cancel", 0 },
    { 540, 385, 570, 415, "Continue", 0 },
};
TooltipRecord Context27HelpRows[2] = {
    { 417, 389, 447, 419, "Cancel", 0 },
    { 458, 389, 488, 419, "Continue", 0 },
};
// Row 2 starts switched off by style 2 while keeping its place beside the other two buttons.
TooltipRecord Context30HelpRows[3] = {
    { 491, 391, 521, 421, "Preferences", 0 },
    { 530, 391, 560, 421, "Cancel", 0 },
    { 569, 391, 599, 421, "", 2 },
};
// Rows 12 to 15 are four thin strips above, left of, below and right of one area, all with the
// same text, so that the middle stays free for the turn rows 8 and 9. Rows 16 to 39 are blank;
// clearing from 16 keeps the fixed rows.
TooltipRecord Context33HelpRows[40] = {
    { 191, 376, 200, 386, "DECREASE HEADING", 0 },
    { 355, 456, 373, 472, "DECREASE SPEED", 0 },
    { 5, 371, 22, 397, "EMERGENCY TURN", 0 },
    { 423, 454, 443, 473, "EVASIVE MANEUVER", 0 },
    { 201, 376, 210, 386, "INCREASE HEADING", 0 },
    { 375, 457, 389, 472, "INCREASE SPEED", 0 },
    { 423, 432, 443, 451, "RECOGNITION LIGHTS", 0 },
    { 423, 410, 443, 429, "SMOKE SCREEN", 0 },
    { 105, 395, 127, 409, "TURN TO PORT", 0 },
    { 131, 405, 152, 419, "TURN TO STARBOARD", 0 },
    { 290, 430, 358, 450, "SET SPEED", 0 },
    { 445, 372, 566, 473, "STRATEGIC MAP", 1 },
    { 80, 378, 130, 382, "SELECT HEADING", 0 },
    { 20, 405, 30, 435, "SELECT HEADING", 0 },
    { 85, 460, 140, 465, "SELECT HEADING", 0 },
    { 194, 404, 205, 434, "SELECT HEADING", 0 },
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
};
// Ten fixed rows, then five blank ones from row 10. The right-hand buttons form two columns,
// starting at x 572 and x 606 in the lower lines, but the rows do not follow that layout.
TooltipRecord CoreHelpRows[15] = {
    { 1, 347, 99, 364, "CHANGE DIVISION", 0 },
    { 576, 320, 606, 355, "DIVISION ORDERS", 0 },
    { 608, 320, 637, 355, "DIVISION SUMMARY", 0 },
    { 572, 406, 603, 440, "ILLUMINATION", 0 },
    { 606, 368, 637, 399, "MAIN GUNS", 0 },
    { 85, 321, 98, 345, "MORE SHIPS", 0 },
    { 572, 367, 603, 399, "NAVIGATION", 0 },
    { 606, 406, 637, 440, "SECONDARY GUNS", 0 },
    { 606, 445, 637, 477, "TORPEDOES", 0 },
    { 572, 445, 603, 477, "STATUS", 0 },
    {},
    {},
    {},
    {},
    {},
};
TooltipRecord Context38Page1HelpRows[10] = {
    { 95, 399, 117, 410, "Direct/Plunging Fire Probability", 0 },
    { 95, 413, 117, 423, "Base hit chance/final hit chance", 0 },
    { 95, 424, 117, 435, "Reload (secs)", 0 },
    { 95, 438, 117, 450, "Direct/Plunging Armor Penetration", 0 },
    { 294, 392, 308, 401, "MAIN GUN ARMOR", 0 },
    { 295, 403, 398, 412, "SECONDARY GUN ARMOR", 0 },
    { 288, 412, 313, 421, "DECK ARMOR", 0 },
    { 289, 423, 314, 432, "BELT ARMOR", 0 },
    { 287, 435, 313, 444, "STRUCTURE ARMOR", 0 },
    { 296, 446, 306, 455, "CONNING TOWER ARMOR", 0 },
};
// The nineteen marks are 5 pixels wide and 15 apart, so row n starts at 78 + 15 * n: row 18 starts
// at 348. A mark added or dropped in the middle shifts every later rectangle as well as its row
// number.
TooltipRecord Context38Page2HelpRows[19] = {
    { 78, 418, 83, 423, "Ship Type", 1 },
    { 93, 418, 98, 423, "Secondary Guns", 1 },
    { 108, 418, 113, 423, "Fire Control", 1 },
    { 123, 418, 128, 423, "Nationality", 1 },
    { 138, 418, 143, 423, "Crew Quality", 1 },
    { 153, 418, 158, 423, "Crew Fatigue", 1 },
    { 168, 418, 173, 423, "Salvo Count", 1 },
    { 183, 418, 188, 423, "Visibility at Night", 1 },
    { 198, 418, 203, 423, "Radar", 1 },
    { 213, 418, 218, 423, "Night Fighting", 1 },
    { 228, 418, 233, 423, "Evasive Maneuver", 1 },
    { 243, 418, 248, 423, "Turning", 1 },
    { 258, 418, 263, 423, "Sea State", 1 },
    { 273, 418, 278, 423, "Target Size", 1 },
    { 288, 418, 293, 423, "Target Evasive Maneuver", 1 },
    { 303, 418, 308, 423, "Multiple Firing Ships", 1 },
    { 318, 418, 323, 423, "Target Aspect", 1 },
    { 333, 418, 338, 423, "Target Speed", 1 },
    { 348, 418, 353, 423, "Target Turning", 1 },
};
TooltipRecord Context40HelpRows[2] = {
    { 482, 450, 567, 459, "FLOTATION DAMAGE", 1 },
    { 525, 399, 567, 424, "STRUCTURAL\tDAMAGE", 1 },
};
// The eight fixed rows touch: each starts at the x where the one before it ends (123, 153, 183 and
// so on up to 333). Should both rows hold such an edge, FindTooltip gives the later one. Rows 8 to
// 19 are blank.
TooltipRecord Context40Page6HelpRows[20] = {
    { 123, 450, 153, 472, "DAMAGE CONTROL", 1 },
    { 153, 450, 183, 472, "ELECTRICAL SYSTEMS ", 1 },
    { 183, 450, 213, 472, "RUDDER ", 1 },
    { 213, 450, 243, 472, "PROPULSION ", 1 },
    { 243, 450, 273, 472, "BRIDGE", 1 },
    { 273, 450, 303, 472, "DIRECTOR #1", 1 },
    { 303, 450, 333, 472, "DIRECTOR #2", 1 },
    { 333, 450, 363, 472, "RADAR", 1 },
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
};
// Order matters where rectangles overlap. Rows 19 and 22 share y 423 to 430, and as later rows
// win, the point (350, 425) shows HULL HIT POINTS; swapping them would show FLOTATION HIT POINTS
// instead. Rows 3 and 4 cross as well, but have the same text. Rows 0 to 10 use the help box, rows
// 11 to 38 the label box, and rows 39 and 40 are blank.
TooltipRecord Context41HelpRows[41] = {
    { 448, 248, 485, 285, "CAMOUFLAGE", 0 },
    { 365, 248, 401, 285, "DAY", 0 },
    { 406, 248, 443, 285, "NIGHT", 0 },
    { 589, 261, 597, 315, "SCROLL VIEW", 0 },
    { 567, 283, 619, 290, "SCROLL VIEW", 0 },
    { 10, 248, 66, 285, "SELECT 2D SHIP", 0 },
    { 71, 248, 128, 285, "SELECT 3D SHIP", 0 },
    { 162, 248, 199, 285, "SELECT NATIONALITY", 0 },
    { 205, 248, 240, 285, "SELECT NATIONALITY", 0 },
    { 248, 248, 284, 285, "SELECT NATIONALITY", 0 },
    { 289, 248, 324, 285, "SELECT NATIONALITY", 0 },
    { 223, 312, 242, 320, "ARMOR PIERCING AMMO", 1 },
    { 604, 150, 618, 155, "BEAM", 1 },
    { 142, 432, 163, 439, "BELT ARMOR", 1 },
    { 222, 353, 245, 371, "CLOSE IN WEAPONS", 1 },
    { 252, 312, 275, 320, "COMMON AMMO", 1 },
    { 149, 451, 156, 458, "CONNING TOWER ARMOR", 1 },
    { 608, 175, 613, 185, "DRAFT", 1 },
    { 141, 422, 163, 429, "DECK ARMOR", 1 },
    { 340, 423, 363, 462, "FLOTATION HIT POINTS", 1 },
    { 281, 312, 304, 320, "HIGH EXPLOSIVE AMMO", 1 },
    { 214, 400, 237, 460, "HISTORICAL RADAR QUALITY", 1 },
    { 340, 401, 363, 430, "HULL HIT POINTS", 1 },
    { 19, 310, 42, 329, "MAIN GUN COUNT/TYPE", 1 },
    { 146, 404, 158, 411, "MAIN GUN ARMOR", 1 },
    { 19, 423, 42, 440, "MAX CREW", 1 },
    { 19, 400, 42, 419, "MAX SHIP SPEED", 1 },
    { 19, 442, 42, 461, "MAX TONNAGE", 1 },
    { 341, 310, 364, 329, "NUMBER OF MOUNTS", 1 },
    { 341, 332, 364, 350, "NUMBER OF TUBES PER MOUNT", 1 },
    { 19, 331, 42, 350, "SECONDARY GUN COUNT/TYPE", 1 },
    { 147, 414, 158, 421, "SECONDARY GUN ARMOR", 1 },
    { 603, 125, 621, 130, "LENGTH", 1 },
    { 81, 1, 112, 23, "SHIP NATIONALITY", 1 },
    { 141, 441, 162, 448, "STRUCTURE ARMOR", 1 },
    { 19, 352, 42, 371, "TERTIARY GUN COUNT/TYPE", 1 },
    { 341, 352, 364, 370, "TORPEDO TYPE", 1 },
    { 490, 248, 527, 266, "PREVIOUS SHIP", 1 },
    { 490, 267, 527, 285, "NEXT SHIP", 1 },
    {},
    {},
};
// A row per fitted turret (up to 20) and the two magazines after them.
TooltipRecord Context40Page4HelpRows[22] = {
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
};
// Nothing is fixed on this page or on page 7: rectangle, text and style all have to come from a
// run-time write, within 20 rows here and 4 there.
TooltipRecord Context40Page5HelpRows[20] = {
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
};
TooltipRecord Context40Page7HelpRows[4] = {
    {},
    {},
    {},
    {},
};

} // namespace

// Maps an id to its live rows and their number. The pointer refers to static storage, so it stays
// valid for the whole run and needs no freeing, but a write through it changes what later lookups
// see.
HelpTable GetHelpTable(HelpTableId id)
{
    // Each count repeats the size of its array by hand, so both must change together: a count too
    // large lets a search run past the array, one too small hides its last rows.
    switch (id) {
    case HelpTableId::FunctionBar:
        return { FunctionBarHelpRows, 23 };
    case HelpTableId::Map:
        return { MapHelpRows, 16 };
    case HelpTableId::MapPopup1:
        return { MapPopup1HelpRows, 12 };
    case HelpTableId::MapPopup2:
        return { MapPopup2HelpRows, 15 };
    case HelpTableId::SpeedPopup:
        return { SpeedPopupHelpRows, 5 };
    case HelpTableId::CameraPanel:
        return { CameraPanelHelpRows, 9 };
    case HelpTableId::CameraPopup4:
        return { CameraPopup4HelpRows, 3 };
    case HelpTableId::CameraPopup5:
        return { CameraPopup5HelpRows, 5 };
    case HelpTableId::Context1:
        return { Context1HelpRows, 1 };
    case HelpTableId::Context2:
        return { Context2HelpRows, 2 };
    case HelpTableId::Context3:
        return { Context3HelpRows, 6 };
    case HelpTableId::Environment:
        return { EnvironmentHelpRows, 9 };
    case HelpTableId::Context4:
        return { Context4HelpRows, 2 };
    case HelpTableId::Context5:
        return { Context5HelpRows, 3 };
    case HelpTableId::Context6:
        return { Context6HelpRows, 11 };
    case HelpTableId::Context7:
        return { Context7HelpRows, 13 };
    case HelpTableId::Context9:
        return { Context9HelpRows, 2 };
    case HelpTableId::Context11:
        return { Context11HelpRows, 9 };
    case HelpTableId::Context12:
        return { Context12HelpRows, 2 };
    case HelpTableId::Context13:
        return { Context13HelpRows, 1 };
    case HelpTableId::Context14:
        return { Context14HelpRows, 2 };
    case HelpTableId::Context15:
        return { Context15HelpRows, 7 };
    case HelpTableId::Context16:
        return { Context16HelpRows, 1 };
    case HelpTableId::Context17:
        return { Context17HelpRows, 2 };
    case HelpTableId::Context18:
        return { Context18HelpRows, 2 };
    case HelpTableId::Context20:
        return { Context20HelpRows, 4 };
    case HelpTableId::Context21:
        return { Context21HelpRows, 1 };
    case HelpTableId::Context22:
        return { Context22HelpRows, 4 };
    case HelpTableId::Context29:
        return { Context29HelpRows, 8 };
    case HelpTableId::Context31:
        return { Context31HelpRows, 18 };
    case HelpTableId::Context34:
        return { Context34HelpRows, 15 };
    // The count covers blank rows too: 40 here, though only 8 start with text. Run-time rows can
    // therefore be found without the count being changed.
    case HelpTableId::Context35:
        return { Context35HelpRows, 40 };
    case HelpTableId::Context36:
        return { Context36HelpRows, 40 };
    case HelpTableId::Context38:
        return { Context38HelpRows, 15 };
    case HelpTableId::Context39:
        return { Context39HelpRows, 8 };
    case HelpTableId::Nation:
        return { NationHelpRows, 2 };
    case HelpTableId::Context19:
        return { Context19HelpRows, 19 };
    case HelpTableId::Context23:
        return { Context23HelpRows, 2 };
    case HelpTableId::Context27:
        return { Context27HelpRows, 2 };
    case HelpTableId::Context30:
        return { Context30HelpRows, 3 };
    case HelpTableId::Context33:
        return { Context33HelpRows, 40 };
    case HelpTableId::Core:
        return { CoreHelpRows, 15 };
    case HelpTableId::Context38Page1:
        return { Context38Page1HelpRows, 10 };
    case HelpTableId::Context38Page2:
        return { Context38Page2HelpRows, 19 };
    // This gives only the two rows common to the context; pages 4 to 7 have ids and arrays of
    // their own and must be asked for separately.
    case HelpTableId::Context40:
        return { Context40HelpRows, 2 };
    case HelpTableId::Context40Page6:
        return { Context40Page6HelpRows, 20 };
    case HelpTableId::Context41:
        return { Context41HelpRows, 41 };
    case HelpTableId::Context40Page4:
        return { Context40Page4HelpRows, 22 };
    case HelpTableId::Context40Page5:
        return { Context40Page5HelpRows, 20 };
    case HelpTableId::Context40Page7:
        return { Context40Page7HelpRows, 4 };
    // Each id in the enum has a case above, so this is reached only by a value cast from outside
    // it or by a new id without a case. Compilers that warn about missing enum cases usually stay
    // silent when a default is present, so a forgotten table shows up only as missing help.
    default:
        break;
    }
    // With a count of 0 a loop over the rows does nothing, but code that indexes a row directly
    // must check the count first, since the pointer is null.
    return { nullptr, 0 };
}
