/*
 * Maps scenario keywords to crew levels and crew levels to percentage points, and tells which
 * turret slots sit aft. A level is the index of its word in the table, and the modifier switches
 * rely on the same numbering.
 */
#include "ships/CrewLevels.h"

#include <cstring>

namespace {

constexpr int kLevels = 6;

// Indices 0 and 1 mean the same in all three tables, and index 3, the middle rating, equals
// CrewLevel::Default. Moving a word changes the modifier it earns.
const char* const kQualityWords[kLevels] = {"Historical", "Random", "Green", "Average", "Veteran", "Elite"};
const char* const kFatigueWords[kLevels] = {"Historical", "Random", "Fresh", "Normal", "Tired", "Fatigued"};
const char* const kNightWords[kLevels] = {"Historical", "Random", "Poor", "Average", "Good", "Expert"};

// Keywords are matched exactly, case included, as scenario files spell them.
int ParseLevel(const char* const words[kLevels], const char* keyword)
{
    // strcmp must not be given null, so a missing keyword becomes the default first.
    if (keyword == nullptr)
        return CrewLevel::Default;
    for (int level = 0; level < kLevels; ++level) {
        if (std::strcmp(words[level], keyword) == 0)
            return level;
    }
    return CrewLevel::Default;
}

} // namespace

int ParseCrewQuality(const char* keyword) { return ParseLevel(kQualityWords, keyword); }
int ParseCrewFatigue(const char* keyword) { return ParseLevel(kFatigueWords, keyword); }
int ParseNightTraining(const char* keyword) { return ParseLevel(kNightWords, keyword); }

int CrewQualityModifier(int level)
{
    switch (level) {
    case 2:
        return -20;
    case 4:
        return 10;
    case 5:
        return 20;
    // Historical, Random, the default level and numbers outside the table are neutral.
    default:
        return 0;
    }
}

// Historical and Random reach the battle unchanged and count as Normal.
int CrewFatigueModifier(int level)
{
    switch (level) {
    case 2:
        return 0;
    case 4:
        return -20;
    case 5:
        return -40;
    default:
        return -10;
    }
}

int NightTrainingModifier(int level)
{
    switch (level) {
    case 2:
        return -20;
    case 4:
        return 10;
    case 5:
        return 20;
    default:
        return 0;
    }
}

// True for slots 7, 8 and 12 to 19; 9 to 11 count as forward.
bool IsAftTurret(int slot) { return slot == 7 || slot == 8 || (slot >= 12 && slot <= 19); }
