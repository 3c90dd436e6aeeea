#pragma once
// Crew ratings: keywords of the scenario to levels, levels to modifiers.

int ParseCrewQuality(const char* keyword);
int ParseCrewFatigue(const char* keyword);
int ParseNightTraining(const char* keyword);
int CrewQualityModifier(int level);
int CrewFatigueModifier(int level);
int NightTrainingModifier(int level);
