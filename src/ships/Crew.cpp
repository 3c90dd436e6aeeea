/*
 * Turns crew rating keywords into levels 0 to 5, and levels into percentage-point modifiers. The
 * three parsers share one search in which a word's place in its table is its level, so the table
 * order must agree with the cases of the modifier switches.
 */
#include "ships/Crew.h"

#include <cstring>

namespace {
const char* const kQuality[6] = { "Historical", "Random", "Green", "Average", "Veteran", "Elite" };
const char* const kFatigue[6] = { "Historical", "Random", "Fresh", "Normal", "Tired", "Fatigued" };
const char* const kNight[6] = { "Historical", "Random", "Poor", "Average", "Good", "Expert" };

int Parse(const char* const (&names)[6], const char* keyword)
{
    for (int i = 0; i < 6; ++i) {
        // A null keyword matches nothing and ends at the default of 3.
        if (keyword && strcmp(keyword, names[i]) == 0)
            return i;
    }
    return 3;
}
} // namespace

int ParseCrewQuality(const char* keyword)
{
    return Parse(kQuality, keyword);
}

int ParseCrewFatigue(const char* keyword)
{
    return Parse(kFatigue, keyword);
}

int ParseNightTraining(const char* keyword)
{
    return Parse(kNight, keyword);
}

int CrewQualityModifier(int level)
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

int CrewFatigueModifier(int level)
{
    switch (level) {
    case 2:
        return 0;
    case 4:
        return -20;
    case 5:
        return -40;
    // Levels 0, 1 and 3 land here, so an unknown keyword costs 10 points.
    default:
        return -10;
    }
}

int NightTrainingModifier(int level)
{
    return CrewQualityModifier(level);
}
