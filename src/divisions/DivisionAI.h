#pragma once
// The computer's command of divisions (lands with the division AI work).

// Sets the AI up for a freshly loaded battle.
void InitDivisionAI();
// One AI step over all computer-controlled divisions.
void UpdateDivisionAI(float dt);
// The AI's decision schedule: the divisions in the order they are looked at.
struct DivisionAIScheduleEntry {
    int side;
    int number;
};
constexpr int kDivisionAIScheduleSize = 2 * 14 + 1;
extern DivisionAIScheduleEntry divisionAISchedule[kDivisionAIScheduleSize];
extern int divisionAIScheduleOrder[kDivisionAIScheduleSize];
extern int divisionAIScheduleLength;
// Position in the AI's decision schedule; -1 before the first decision of a battle.
extern int divisionAIDecisionPosition;
