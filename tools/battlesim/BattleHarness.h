#pragma once
// What the headless harness, the whole-battle tests and the battle benchmark
// share: loading the data set, starting a scenario with a seed, and reading
// off the outcome of a battle.

#include <cstdint>
#include <string>

// Loads the tables, the master ship list and the 3D world; the working folder must be the data folder.
bool LoadHarnessData();

// Seeds the generator, loads the scenario and sets the battle up as the battle runner does, unpaused
// and with no autosaves. Returns false when the scenario is refused.
bool StartHarnessBattle(const char* scenario, long seed);

// Every division of both sides under the computer's command (or none of them).
void SetAllDivisionsAIControlled(bool aiControlled);

// Settles damaged ships when the battle is over, as the game does, and returns one "ship:" line per
// ship and the "result:" line.
std::string SettleBattle();

// CRC-32 of what the battle has decided: the clock and every ship's state, strength and pose, and the
// division records.
uint32_t BattleChecksum();
