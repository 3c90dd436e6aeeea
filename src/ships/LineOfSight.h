#pragma once
// Who can see whom: for every ordered pair of ships, 0 clear, 1 another ship
// in the way, 2 smoke in the way. The table is rebuilt every ten seconds of
// the battle clock; between rebuilds every read is a lookup.

#include "platform/Types.h"

class Ship;

constexpr int kLineClear = 0;
constexpr int kLineBlockedByShip = 1;
constexpr int kLineBlockedBySmoke = 2;

// Rebuilds the whole table from the ships' present positions.
void UpdateLineOfSight();
// The stored value; 0 for indices outside the table.
int GetLineOfSight(int observerSide, int observerIndex, int targetSide, int targetIndex);
// Zeroes the whole table.
void ClearLineOfSight();

// The pair test of a rebuild: 0, 1 or 2 for the line from one ship to another.
int TestLineOfSight(const Ship* observer, const Ship* target);
// Whether a third ship's footprint lies across the line from p to q.
bool ShipBlocksLine(const Vec3& p, const Vec3& q, const Ship* blocker);
