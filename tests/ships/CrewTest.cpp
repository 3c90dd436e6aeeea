/*
 * Checks the crew tables: keywords become levels, levels become percentage-like modifiers, and
 * turret slots are sorted into aft or not. The functions are called directly with no battle set
 * up, and input they do not know must fall back to the average, level 3.
 */
#include "ships/Crew.h"

#include "ships/Turret.h"

#include <gtest/gtest.h>

namespace {

TEST(CrewTest, KeywordsParseExactlyAndUnknownIsAverage)
{
    struct Case {
        int (*parse)(const char*);
        const char* keyword;
        int level;
    } cases[] = {
        { ParseCrewQuality, "Historical", 0 },
        { ParseCrewQuality, "Random", 1 },
        { ParseCrewQuality, "Green", 2 },
        { ParseCrewQuality, "Elite", 5 },
        { ParseCrewQuality, "green", 3 }, // case matters
        { ParseCrewQuality, "Greenhorn", 3 },
        { ParseCrewQuality, "", 3 },
        { ParseCrewQuality, nullptr, 3 },
        { ParseCrewFatigue, "Fresh", 2 },
        { ParseCrewFatigue, "Fatigued", 5 },
        { ParseCrewFatigue, "Green", 3 }, // another table's word
        { ParseNightTraining, "Poor", 2 },
        { ParseNightTraining, "Good", 4 },
        { ParseNightTraining, "Expert", 5 },
        { ParseNightTraining, "Veteran", 3 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.parse(c.keyword), c.level) << (c.keyword ? c.keyword : "(null)");
}

TEST(CrewTest, ModifiersByLevel)
{
    // Levels 0 and 1 and those outside 0 to 5 give the same modifiers as level 3. For fatigue that
    // is -10 and not zero; only level 2, the fresh crew, goes without a penalty.
    struct Case {
        int level, quality, fatigue, night;
    } cases[] = {
        { 0, 0, -10, 0 }, // Historical counts like the defaults
        { 1, 0, -10, 0 },
        { 2, -20, 0, -20 },
        { 3, 0, -10, 0 },
        { 4, 10, -20, 10 },
        { 5, 20, -40, 20 },
        { -1, 0, -10, 0 },
        { 6, 0, -10, 0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CrewQualityModifier(c.level), c.quality) << c.level;
        EXPECT_EQ(CrewFatigueModifier(c.level), c.fatigue) << c.level;
        EXPECT_EQ(NightTrainingModifier(c.level), c.night) << c.level;
    }
}

TEST(CrewTest, AftTurretSlots)
{
    // The loop runs one past the aft range at the top and below zero at the bottom, so slots 9 to
    // 11 and 20 are shown not to count as aft.
    for (int slot = -1; slot <= 20; ++slot) {
        bool aft = slot == 7 || slot == 8 || (slot >= 12 && slot <= 19);
        EXPECT_EQ(IsAftTurret(slot), aft) << slot;
    }
}

} // namespace
