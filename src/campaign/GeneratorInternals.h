#pragma once
// The working records of a generation, shared by its steps and its tests.

#include "campaign/BattleGenerator.h"

#include <cstdio>
#include <vector>

struct ForceComposition {
    int32_t count[kSlots] = {};
    int32_t total = 0;
    int32_t value = 0;
};

struct ShipPoolEntry {
    int32_t index; // in the navy's master list
    int32_t value; // the class's victory points
};

struct ShipCombination {
    int32_t ships[10] = {};
    int32_t value = 0;
};

struct FleetState {
    std::vector<ForceComposition> compositions;
    std::vector<ForceComposition> candidates[2];
    int available[2][kSlots] = {};
    std::vector<ShipPoolEntry> pools[2][kSlots];
    std::vector<ShipCombination> combinations[2][kSlots];
    int drawn[2][kSlots] = {};
    ForceComposition chosen[2];
    int compositionsTried = 0;
    int triesLeft = 0;
    int blueVp = 0, redVp = 0;
};

// Size table rows by battle size.
struct BattleSizeLimits {
    int capital, heavy, light, destroyers, transports, least, most, mostBoth;
};
const BattleSizeLimits& SizeLimits(int battleSize);
// The slot of a master-list ship type (0..5), -1 for none.
int SlotOfType(int type);
int ForceOfSide(const BattleGeneratorSettings& settings, int side);
float ForceFactor(int force, int battleType);

void EnumerateForceCompositions(const BattleGeneratorSettings& settings, FleetState& fleets);
bool SelectFleets(const BattleGeneratorSettings& settings, const GeneratorEnvironment& environment,
    const GeneratorResult& result, FleetState& fleets);
// Every k-ship combination of pool entries from..from+n-1, in lexicographic order.
void EnumerateShipCombinations(
    std::vector<ShipCombination>& list, const std::vector<ShipPoolEntry>& pool, int from, int n, int k);

bool BuildDivisions(const BattleGeneratorSettings& settings, const GeneratorEnvironment& environment,
    FleetState& fleets, GeneratorResult& result);
void InsertDivisionRecord(GeneratedSide& side, int k);
void RemoveDivisionRecord(GeneratedSide& side, int k);

void ComputeStartRange(
    const GeneratorEnvironment& environment, const BattleGeneratorSettings& settings, GeneratorResult& result);
void SetUpBlueForce(const BattleGeneratorSettings& settings, GeneratorResult& result);
void SetUpRedForce(const BattleGeneratorSettings& settings, GeneratorResult& result);
void PlaceDivisions(const BattleGeneratorSettings& settings, GeneratorResult& result, int side);
int ChooseDivisionFormation(const GeneratedSide& side, int division);
void PolarOffset(float x, float z, double heading, double distance, double angle, float* outX, float* outZ);
// Moves red away along blue's line of sight until no two opposing ships start within 1 km.
void SeparateSides(GeneratorResult& result);

bool WriteRandomScenario(
    const GeneratorEnvironment& environment, const BattleGeneratorSettings& settings, const GeneratorResult& result);
// The scenario text as WriteRandomScenario writes it.
std::string RandomScenarioText(
    const GeneratorEnvironment& environment, const BattleGeneratorSettings& settings, const GeneratorResult& result);
