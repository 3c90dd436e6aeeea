#pragma once
// Crew ratings read from scenario keywords, and the percentage points each
// level adds to spotting, hit chance, damage control and the AI's target pick.

namespace CrewLevel {
constexpr int Historical = 0;
constexpr int Random = 1;
constexpr int Default = 3; // what an unknown keyword becomes
} // namespace CrewLevel

int ParseCrewQuality(const char* keyword);
int ParseCrewFatigue(const char* keyword);
int ParseNightTraining(const char* keyword);

int CrewQualityModifier(int level);
int CrewFatigueModifier(int level);
int NightTrainingModifier(int level);

// Main turret slots that sit aft and draw from the after magazine.
bool IsAftTurret(int slot);
