// Formation keeping, turns, speed, turn plots, fire distribution and the
// division AI arrive with the division work. Until then a division keeps the
// stations its set-up laid out: its ships hold their positions and headings.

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

void DIVISION_C::UpdateSpeed(float)
{
}
void DIVISION_C::SortMembersForHeading(float, int)
{
}
void DIVISION_C::ComputeBearingOfLine()
{
}
void DIVISION_C::ComputeStations(bool)
{
}
void DIVISION_C::ComputeOptGunneryRange()
{
}
void DIVISION_C::CreateTurnPlots()
{
}
void DIVISION_C::Update(float)
{
}

bool DIVISION_C::DivisionNeedsTargets(int)
{
    return false;
}

void DIVISION_C::DistributeFire(int)
{
}

void DIVISION_C::SetCourse(float, bool)
{
}
void DIVISION_C::RemoveLegPlots(int)
{
}
void DIVISION_C::RemoveShipTurnPlot(int)
{
}
void DIVISION_C::ComputeStationOffsets()
{
}
