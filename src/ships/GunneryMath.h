#pragma once
// The arithmetic behind turrets that needs no ship: training arcs, firing
// elevation and armour penetration. Turrets, the batteries, the hit
// resolution and the panels all share it, so they always agree.

namespace Ammunition {
constexpr int HE = 0;
constexpr int AP = 1;
constexpr int COM = 2;
} // namespace Ammunition

// The bearing (relative to the ship's heading, 0 to below 360) that a turret
// can reach nearest to the wanted one: inside the arc it is unchanged, in the
// dead zone it is the arc limit on the wanted bearing's side of the split.
// isMain selects the main-turret slots 0..19 or the secondary sides 0..3.
float LimitToTrainingArc(bool isMain, int position, float bearing);
// The firing arcs are the training arcs.
bool IsInTrainingArc(bool isMain, int position, float bearing);

// Firing elevation in degrees, negative upward, 0 when the target is at the
// gun; beyond the gun's ballistic reach the gun lies at its maximum elevation.
float RequiredElevation(float rangeYards, float muzzleVelocity, float maxElevation);

float AmmunitionPenetrationFactor(int ammunition);
// Penetration in inches of a gun of `penetration` inches at point blank, at
// `rangePercent` of its maximum range: belt (direct fire) falls with range,
// deck (plunging fire) rises with it.
float BeltPenetration(float penetration, float rangePercent, int ammunition);
float DeckPenetration(float penetration, float rangePercent, int ammunition);
