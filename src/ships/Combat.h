#pragma once
// Gunnery and damage: the salvo, the hit chance, the per-hit working state of
// the hit resolution, damage points, fires, damage control and critical hits,
// and the thin services they call for messages, sounds and the camera.

#include <cstdint>

class Ship;
class Turret;
struct ShipClassData;

// What a hit-chance call worked out; the gun panels show the last one.
struct HitChanceBreakdown {
    float baseChance;
    float finalChance;
    float rangePercent;
    int32_t totalModifier;
    uint8_t straddled;
    int32_t contactPercent;
    int32_t shipTypeModifier;
    int32_t batteryModifier;
    int32_t directorModifier;
    int32_t nationalModifier;
    int32_t crewQualityModifier;
    int32_t crewFatigueModifier;
    int32_t rangingModifier;
    int32_t visibilityModifier;
    int32_t radarModifier;
    int32_t nightTrainingModifier;
    int32_t evasiveModifier;
    int32_t manoeuvreModifier;
    int32_t seaStateModifier;
    int32_t targetSizeModifier;
    int32_t targetEvasiveModifier;
    int32_t concentrationModifier;
    int32_t aspectModifier;
    int32_t targetSpeedModifier;
    int32_t targetManoeuvreModifier;
};
const HitChanceBreakdown& LastHitChanceBreakdown();

// The hit chance of one shell of `turret` at its target, in per cent.
// salvoBarrels 0 is a display call: it applies no salvo rule, draws no random
// number and changes nothing but the breakdown.
float ComputeHitChance(const Turret& turret, int salvoBarrels, HitChanceBreakdown& out);

// Working state of the hit being resolved.
struct ShellHitState {
    uint8_t plunging;
    int32_t hitClass; // 0 belt, 1 weapons, 2 structure, 3 deck
    uint8_t penetrated;
    uint8_t overPenetrated;
};
extern ShellHitState shellHit;

// Flight time in seconds of a shell to a target at this range.
int FlightTimeSeconds(float rangeYards);
// Salvo sound id by barrels fired.
int SalvoSoundId(int barrels, bool secondary);

void ApplyShellHit(int row);
void ApplyWeaponsHit(Ship* target, Ship* shooter, const ShipClassData& cls, float damage, float pen, int ammunition);
bool IsDudShell(const Ship* shooter);
void CheckOverPenetration(float armour, int ammunition, float pen);
void ApplyStructureDamage(Ship* ship, float amount, int ammunition);
void ApplyFlotationDamage(Ship* ship, float amount, int ammunition);
void UpdateHullDamageDecals(Ship* ship);
void ShowHullDamageDecal(Ship* ship);
int CountShownHullDecals(const Ship* ship);

// Fire table row of a fire level (0 to 10).
struct FireLevelRow {
    int growth; // per 900 per game second
    int extinguishing; // per 900 per game second
};
FireLevelRow FireTableRow(int level);
// Chance in per cent that a hit of this kind (0 weapons, 1 structure, 2 belt, 3 deck) feeds the fire.
int FireStartChance(int kind, bool penetrated);
float RepairSpeedFactor(bool playerSide, int difficulty);

void RollCriticalHits(Ship* ship, int tableIndex, float pen);
void ApplyCriticalHit(int type, Ship* ship, float pen);
int ShortRepairTime();
int LongRepairTime();
// Critical type of entry 0..19 of the table row (table index, penetrated).
int CriticalTableEntry(int tableIndex, bool penetrated, int entry);

// Services the combat code calls, until their owners provide them; the
// reports go to the player's message queue and the gunnery trace.
void PostShipMessage(int messageId, Ship* ship, int parameter);
// The large explosion of a magazine: sound 80 and three bursts at the ship's position plus offset.
void StartShellHitExplosion(Ship* ship, const Vec3& offset);
// The burst of one shell hit at a part of the ship (-1: the ship's position).
void StartHitBurst(Ship* ship, int part);

// Night-visibility bonuses of `observed` at range r; with draw false the random
// share is taken at its mean and nothing is drawn.
float NightVisibilityBonusSum(const Ship* observed, float range, bool draw);
float RadarRangeYards(const Ship* observer, const Ship* observed);

// A line per salvo, hit, fire and critical for the headless harness; null hook, no trace.
using CombatTraceHook = void (*)(const char* line);
void SetCombatTraceHook(CombatTraceHook hook);
void CombatTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// 0 to 9999 from one random number, evenly: the remainder of a division by
// 10000 would favour 0 to 2767 by a third.
int UniformDraw10000();

// Index into a table of `count` rows, clamped; keeps odd data inside the table.
inline int TableIndex(int value, int count)
{
    return value < 0 ? 0 : (value >= count ? count - 1 : value);
}
