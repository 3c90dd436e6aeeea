#pragma once
// Inside the front end: the loaded bitmaps of the current screen and the
// per-screen parts of the loop, the handlers and the drawing.

#include "engine/Menu.h"
#include "frontend/FrontEnd.h"

#include <functional>
#include <string>

class BitMapFont;

namespace frontend {

// A bitmap of the current screen by its file name (null when not loaded).
MenuItem* Bitmap(const char* fileName);
MenuItem* Sheet(int slot);
// Loads a bitmap of a folder for the current screen; the screen runs without it when it is missing.
MenuItem* LoadScreenBitmap(const char* folder, const char* fileName);
void ReleaseScreenBitmaps();

WrapperScreen& Current();
int CurrentScreen();

// Blits part of a bitmap, optionally black-transparent; nothing when the bitmap is missing.
void Blit(const MenuItem* item, const WrapperRect& source, const WrapperRect& destination, bool keyed);
void Text(
    BitMapFont& font, const char* text, int left, int top, int right, int bottom, char alignment, int spacing = 1);

// Screen-specific parts of the loop.
void OnScreenLoaded(int screen);
// Before the action: saved-game rows, the huddle's column refinement; false ends the press.
bool PreprocessPress(int& button, int x, int y);
// Action 0 of a screen; false when it ends the message pass.
bool HandleActionZero(int button);
bool HandleActionOne(int button);
void HandleDoubleClick(int button);
// Save or Load (button 0 of screens 4 and 18).
void SaveFromScreen();
void LoadFromScreen();
// The per-pass rules that enable and grey buttons.
void ApplyButtonRules(int screen);
void DrawCommonButtons(int screen);

// The pre-battle texts and the scenario lists as the front end's screens call them.
void BuildScenarioLists();
void DrawScenarioList(int screen, int selectedButton);
bool LoadSelectedScenario();
void DrawHuddleDivisions();
void DrawDivisionRoster();
void DrawEnvironmentalInfo();
// The columns of the player's side by division (0..3), at most 10 ships each.
void BuildColumns(bool scenarioDivision, int counts[4], int indices[4][10]);
// The player's ship whose huddle tag lies under (x, y), as the tags are drawn; -1 for none.
int HuddleTagShipAt(int x, int y);

void PlayRefusal();
void PlaySelect();

// Breaks text at blanks into at most maxLines lines no wider than maxWidth by width(text of a line);
// a word wider than a line is cut where it stops fitting. line(start, length) takes each line.
void WrapWords(const char* text, int maxWidth, int maxLines, const std::function<int(const std::string&)>& width,
    const std::function<void(const char*, int)>& line);

} // namespace frontend
