// Fire distribution arrives with the gunnery work.
// Until then no division hands out targets to its ships.

#include "divisions/Division.h"

bool DIVISION_C::DivisionNeedsTargets(int)
{
    return false;
}

void DIVISION_C::DistributeFire(int) {}
