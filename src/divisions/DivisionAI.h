#pragma once
// The computer's command of divisions (lands with the division AI work).

// Sets the AI up for a freshly loaded battle.
void InitDivisionAI();
// One AI step over all computer-controlled divisions.
void UpdateDivisionAI(float dt);
// Position in the AI's decision schedule; -1 before the first decision of a battle.
extern int divisionAIDecisionPosition;
