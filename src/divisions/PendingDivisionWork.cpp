// Fire distribution and the division AI arrive with the division AI work.
// Until then no division is steered by the computer's decisions.

#include "divisions/Division.h"
#include "divisions/DivisionAI.h"

int divisionAIDecisionPosition = -1;
DivisionAIScheduleEntry divisionAISchedule[kDivisionAIScheduleSize];
int divisionAIScheduleOrder[kDivisionAIScheduleSize];
int divisionAIScheduleLength = 0;

void InitDivisionAI()
{
}
void UpdateDivisionAI(float)
{
}

void DIVISION_C::ComputeOptGunneryRange() {}

