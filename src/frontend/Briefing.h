#pragma once
// The pre-battle texts: the briefing block of the huddles and the briefing
// screen, the lobby's scenario summary and the environmental information.

// The texts of the briefing block: title, times, the six values (mission,
// location, air/sea control, disengagement heading, the two victory point
// modifiers; empty when not shown) and the wrapped objective.
struct BriefingTexts {
    char title[700] = {};
    char times[96] = {};
    char values[6][128] = {};
    char objective[5][128] = {};
};
BriefingTexts BuildBriefingTexts(int side = -1);
// The briefing block; side is the player's side (-1: the battle's own).
void DrawBriefing(int side = -1);
// The shared scenario's summary on the lobby screen (12), under the session's name.
void DrawLobbyScenarioInfo(const char* sessionName);
// Fills the five briefing lines from a text, wrapped at 250 pixels.
void WrapBriefingText(const char* text);
const char (&BriefingLine(int line))[128];
// The times line of the loaded battle: begins, ends and extended end.
void FormatBriefingTimes(char* out, int size);
// The visual contact range in yards the environmental information shows, by row and column type (0..5).
int ContactRangeYards(int observerType, int targetType);
void DrawEnvironmentalInfoPanel();
// The hover-help rows of the huddle (3) and the briefing screen (14) for the divisions shown.
void WritePreBattleHelpRows(int screen);
