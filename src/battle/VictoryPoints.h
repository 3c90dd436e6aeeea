#pragma once
// Scoring of a battle in victory points: mission points by battle type and
// damage points for the other side's losses, times each side's modifier.

int GetBombardmentPoints();
int GetConvoyPoints();
int GetInterceptPoints();
int GetTacticalTransportPoints();

// A scenario's victory modifier as it counts: below 1.0, not a number or above 1000 counts 1.0.
float CountedVictoryModifier(float modifier);
// A side's total: (mission + damage points) x its modifier, the modifier at
// least 1.0 and left out for a negative sum.
float VictoryTotal(int side);
// Scores both sides into the Game's player and enemy totals.
void ComputeVictoryTotals();
// "Draw", or the level and the navy of the winning side, for the two totals.
const char* VictoryLevelText(float playerTotal, float enemyTotal, char* text, int size);
