#pragma once
// The list of saved games shown by the save and load screens: eight rows and
// an autosave row filled from the folder SavedGames, their selection by
// click and double click, and the typing of a save name. The drawing of the
// screens belongs to the front end.

#include <cstdint>

constexpr int kSavedGameRows = 8;
constexpr int kSavedGameRowName = 25;
constexpr int kSaveNameLength = 20;

enum SavedGameListMode { LIST_BATTLE_SAVES = 0, LIST_CAMPAIGN_SAVES = 1 };

struct SavedGameRow {
    char name[kSavedGameRowName];
    int navy[2];
};

struct SavedGameListState {
    int mode = LIST_BATTLE_SAVES;
    SavedGameRow rows[kSavedGameRows] = {};
    SavedGameRow autosave = {};
    uint8_t autosavePresent = 0;
    int scrollOffset = 0;
    int selectedRow = -2; // -2 none, -1 the autosave row, 0..7 a list row
    // Typing stops at kSaveNameLength; a name taken from a row keeps all it has.
    char typedName[kSavedGameRowName] = {};
    double lastClickTime = -10.0;
    uint8_t gameLoaded = 0;
};

extern SavedGameListState savedGameList;

// Refills the rows for the list mode and scroll offset.
void EnumerateSavedGames();
// The row under a point: -1 the autosave row when an autosave is listed, 0..7 a filled row, -2 none.
int HitTestSavedGameRow(int x, int y);
// Selects the row under the point; true for a second click on it within a second.
bool SelectSavedGameRow(int x, int y, bool keepSelection, double nowSeconds);
// The name up to its first dot, in a static buffer.
const char* StripFileExtension(const char* name);
// Applies the characters typed this frame (backspace removes one) to the typed name.
void EditSaveName(const char* typed);

// Header probes of "SavedGames\<file>": true for a saved game of the current
// format; another format number prints a warning.
bool IsSavedGameCompatible(const char* fileName);
bool ReadSavedGameInfo(const char* fileName, int* navy0, int* navy1);
