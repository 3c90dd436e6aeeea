#pragma once
// The battle generator's settings screen: the eighteen drop-down option
// groups, their items and rectangles, the summary of the record, the
// visibility entry and the limits on the chosen month and year.

#include "campaign/BattleGenerator.h"
#include "platform/Surface.h"
#include "platform/Types.h"

#include <string>

class BitMapFont;

constexpr int kGeneratorGroups = 18;
constexpr int kGeneratorGroupItems = 14;
constexpr int kNoGroupOpen = 18;

struct BattleGeneratorItem {
    char text[32] = {};
    int32_t state = 1; // 0 chosen, 1 shown, 5 the group's end entry
    Rect source;
    Rect target;
    int32_t value = 0;
};

struct BattleGeneratorOptionGroup {
    int32_t itemCount = 0; // real items plus the end entry
    BattleGeneratorItem items[kGeneratorGroupItems];
    int32_t valueOnOpening = 0;
};

// What the screen keeps beside the record.
struct BattleGeneratorScreenState {
    int selectedMonth = -1; // -1 random, 0..11
    int selectedYear = -1; // -1 random, 1939..1942
    char visibilityEntry[5] = {};
    int openGroup = kNoGroupOpen;
    bool advanced = false;
    bool entryActive = false;
};

BattleGeneratorOptionGroup* GeneratorOptionGroups();
BattleGeneratorScreenState& GeneratorScreen();

// The defaults of a fresh screen; the cohesive and rain bytes keep their values.
void ResetBattleGeneratorSettings(BattleGeneratorSettings& settings);
void ResetBattleGeneratorGroup(int group);
// The group's field takes its value on opening; the visibility entry empties.
void OpenBattleGeneratorGroup(BattleGeneratorSettings& settings, int group);
// The item under a point (edges included), -1 when none.
int HitTestBattleGeneratorChoice(int x, int y, int group);
void ApplyBattleGeneratorChoice(BattleGeneratorSettings& settings, int group, int item);
// The characters typed since the last pass (a trailing line feed is dropped).
void EditVisibilityEntry(const char* typed);
void ClampGeneratorDate(const BattleGeneratorSettings& settings, int& selectedMonth, int& selectedYear);
void ClampBattleGeneratorDate(const BattleGeneratorSettings& settings);

// The summary text of a row of the screen: 0..5 always shown, 6..17 only with
// the advanced options (rows follow the groups' order).
std::string BattleGeneratorSummaryText(const BattleGeneratorSettings& settings, int row);
// Draws the open group's items from the lit and dark sheets, with their texts.
void DrawBattleGeneratorChoices(int group, platform::Surface& backBuffer, const platform::Surface& lit,
    const platform::Surface& dark, BitMapFont& font);
// The visibility entry as typed, with its caret when shown, in the open list's first box.
void DrawVisibilityEntry(platform::Surface& backBuffer, BitMapFont& font, bool caret);
