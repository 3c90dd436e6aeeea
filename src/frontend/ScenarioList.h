#pragma once
// The scenario files of the folder "Scenarios": two lists ("*.sch" and any
// other pattern) of names sorted without regard to case, a short summary of
// each file, and the drawing of the visible rows and the selected scenario's
// details on the scenario selection screen (1) and the host's create screen (11).

#include <cstdint>

constexpr int kScenarioListRows = 256;
constexpr int kScenarioNameSize = 128;
// Longest name listed: "Scenarios\" and the name must fit the 100-byte
// scenario path of a network game, and the name its 98-byte LOBBY INFO field.
constexpr int kLongestScenarioName = 87;
constexpr int kScenarioDivisionGroups = 28;
constexpr int kDescriptionLineCount = 10;

struct ScenarioSummary {
    char title[256];
    char dateText[15];
    char timesText[128];
    char location[128];
    char blueNavy[128];
    char redNavy[128];
    int32_t blueDivisions;
    int32_t redDivisions;
    char description[2000];
};

struct ScenarioLists {
    char names[2][kScenarioListRows][kScenarioNameSize];
    ScenarioSummary summaries[2][kScenarioListRows];
    int32_t clickedRow = -1;
    char descriptionLines[kDescriptionLineCount][kScenarioNameSize];
};
ScenarioLists& Scenarios();

// Builds the list the pattern selects (kind 0 for "*.sch", else 1).
void LoadScenarioList(const char* pattern);
// Sorts the names of the current list kind.
void SortScenarioNames();
// Fills the description lines from a record of the current list, wrapped at 250 pixels.
void WrapScenarioDescription(int record);
// The rows and details of screen 1 and of screen 11, by the screen's last pressed button.
void DrawScenarioList(int selectedButton);
void DrawHostScenarioList(int selectedButton);
// The selected scenario's name of the current list, null when none.
const char* SelectedScenarioName();
