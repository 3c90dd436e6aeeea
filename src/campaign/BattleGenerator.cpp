/*
 * Turns the battle settings into a random scenario. GenerateBattle first settles the open choices
 * in the shared settings record, then selects fleets until their divisions fit, places both sides,
 * sets the crews and writes the scenario. Later choices read earlier ones: location depends on the
 * navies, battle type on location, time of day on battle type, and weather on all of these and the
 * date. The random choices made here go through GeneratorDraw, so adding or moving a draw changes
 * what the following ones yield.
 */
#include "campaign/BattleGenerator.h"

#include "base/DataTables.h"
#include "base/Utilities.h"
#include "campaign/GeneratorInternals.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

// Callers edit this record through GeneratorSettings, and GenerateBattle overwrites its open
// choices with the values it picked.
BattleGeneratorSettings settingsRecord;
BattleGeneratorSettings requestedSettings;
GeneratorResult lastGeneration;

// At most this many selections are tried before a generation gives up.
constexpr int kSelectionRepeats = 100;

// By location; battle types 0..4.
const int kBattleTypeChance[2][5] = { { 25, 5, 35, 30, 5 }, { 20, 35, 15, 10, 20 } };
// Percent chance of day by battle type: for type 1 a roll of 0 to 9 gives day and 10 to 99 night.
const int kDaytimeChance[5] = { 50, 10, 50, 50, 5 };
// By location and blue navy; outcomes none, Force A, contested, Force B.
const int kHistoricalAir[2][4][4] = {
    { { 40, 30, 20, 10 }, { 40, 30, 20, 10 }, { 40, 10, 20, 30 }, { 40, 10, 20, 30 } },
    { { 20, 60, 10, 10 }, { 10, 40, 10, 40 }, { 10, 10, 10, 70 }, { 20, 10, 10, 60 } },
};
// Outcome order none, Force A, contested, Force B against the stored codes 2, 3, 4, 5.
const int kAirOutcomeCode[4] = { 2, 3, 4, 5 };

// By location and month, January first. The value picks a row of kVisibilityLevelChance, and a
// lower one means clearer weather: class 0 has a 90 percent chance of the best level, class 7 only
// 20.
const int kVisibilityClass[2][12] = { { 7, 6, 5, 4, 3, 2, 2, 3, 4, 5, 6, 7 }, { 3, 3, 2, 1, 1, 1, 0, 0, 0, 2, 2, 3 } };
const int kVisibilityLevelChance[8][3] = {
    { 90, 8, 2 },
    { 80, 16, 4 },
    { 70, 24, 6 },
    { 60, 32, 8 },
    { 50, 40, 10 },
    { 40, 40, 20 },
    { 30, 40, 30 },
    { 20, 40, 40 },
};
const int kVisibilityOfLevel[2][3] = { { 100, 80, 60 }, { 40, 30, 20 } };
// The length is the base plus a draw below the spread, so type 0 gives 7 to 10 and type 3 gives 6
// to 9.
const int kGameLengthBase[5] = { 7, 8, 8, 6, 8 };
const int kGameLengthSpread[5] = { 3, 4, 4, 4, 4 };
const int kSeaStateChance[2][9] = { { 5, 5, 15, 15, 15, 15, 10, 10, 10 }, { 10, 20, 20, 20, 10, 5, 5, 5, 5 } };
const int kWindRange[9][2]
    = { { 0, 1 }, { 2, 3 }, { 4, 6 }, { 7, 10 }, { 11, 16 }, { 17, 21 }, { 22, 27 }, { 28, 33 }, { 34, 40 } };
const int kRainChanceIn200[9] = { 0, 1, 2, 9, 16, 25, 36, 49, 64 };
const int kRadarLowest[5] = { 90, 40, 80, 80, 20 };
const int kRadarHighest[5] = { 100, 100, 100, 100, 60 };

// Month index from September 1939.
constexpr int MonthIndex(int year, int month)
{
    // September 1939 is 0 and December 1942 is 3 * 12 + 12 - 9 = 39.
    return (year - 1939) * 12 + month - 9;
}

// Shifts a crew value by at most one step: 15 rolls in 100 go one way, 15 the other, and 70 leave
// it. Quality and training fall first and stay within 2 to 5; fatigue rises first and stays within
// 2 to 4. A value already at its limit is kept.
int CrewStep(int value, bool fatigue)
{
    const int roll = GeneratorDraw(100);
    if (roll < 15) {
        if (fatigue)
            return value == 2 || value == 3 ? value + 1 : value;
        return value > 2 ? value - 1 : value;
    }
    if (roll < 30) {
        if (fatigue)
            return value == 3 || value == 4 ? value - 1 : value;
        return value < 5 ? value + 1 : value;
    }
    return value;
}

// setting 0 quality, 1 fatigue, 2 night training
void ApplyCrew(int setting, int side, int value, const GeneratedSide& forces, const GeneratorEnvironment& environment,
    const GeneratorResult& result)
{
    const int navy = result.navies[side];
    // The crew values are written into the environment's ship table, not into the result.
    MasterShipTable& table = environment.ships[navy];
    for (int d = 0; d < forces.divisionCount; ++d) {
        const GeneratedDivision& division = forces.divisions[d];
        for (int i = 0; i < division.shipCount; ++i) {
            const int index = division.ships[i];
            if (index < 0 || index >= table.count)
                continue;
            MasterShip& ship = table.ships[index];
            int crew;
            // Value 1 draws evenly for each ship, 2 to 4 for fatigue and 2 to 5 otherwise. Value 0
            // starts from the historical figure and other values from themselves, and both then
            // vary by CrewStep, so ships of one side can differ.
            if (value == 1) {
                crew = 2 + GeneratorDraw(setting == 1 ? 3 : 4);
            } else {
                crew = value == 0 ? HistoricalCrewValue(setting, navy, result.battleDate) : value;
                crew = CrewStep(crew, setting == 1);
            }
            (setting == 0 ? ship.crewQuality : setting == 1 ? ship.crewFatigue : ship.nightTraining) = crew;
        }
    }
}

class GeneratorLog {
public:
    explicit GeneratorLog(const std::string& path)
        : path(path)
    {
    }
    // The implicit object is argument 1, so the format is 2 and its values start at 3. The log is
    // opened and closed for each call, so what was written survives a later crash of the game; an
    // empty path turns logging off.
    void Line(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        if (path.empty())
            return;
        FILE* file = std::fopen(path.c_str(), "a");
        if (!file)
            return;
        va_list args;
        va_start(args, format);
        std::vfprintf(file, format, args);
        va_end(args);
        std::fclose(file);
    }

private:
    std::string path;
};

const char* ForceText(int force)
{
    return force == 0 ? "Force A" : force == 1 ? "Force B" : "Random";
}

void LogFleets(
    GeneratorLog& log, const GeneratorEnvironment& environment, const GeneratorResult& result, const FleetState& fleets)
{
    log.Line("Ran Blue Loop thru %d of %d   STC: %d\n", fleets.compositionsTried,
        static_cast<int>(fleets.candidates[0].size()), 5000 - fleets.triesLeft);
    for (int side = 0; side < 2; ++side) {
        log.Line(side == 0 ? "        Blue fleets consists of:\n" : "        Red fleets consists of:\n");
        const GeneratedSide& forces = result.sides[side];
        // A division's ship numbers index the table of that side's navy, so the table has to
        // change with the side.
        const MasterShipTable& table = environment.ships[result.navies[side]];
        for (int d = 0; d < forces.divisionCount; ++d) {
            for (int i = 0; i < forces.divisions[d].shipCount; ++i) {
                const MasterShip& ship = table.ships[forces.divisions[d].ships[i]];
                log.Line("            %s - %s(%s)\n", ship.typeText, ship.name, ship.className);
            }
            log.Line("\n");
        }
    }
    log.Line("Blue VP: %d      Red VP: %d\n\n", fleets.blueVp, fleets.redVp);
}

} // namespace

BattleGeneratorSettings& GeneratorSettings()
{
    return settingsRecord;
}

BattleGeneratorSettings& RequestedGeneratorSettings()
{
    return requestedSettings;
}

// The reference stays valid, but the next GenerateBattle resets what it refers to.
const GeneratorResult& LastGeneration()
{
    return lastGeneration;
}

// Scales a random number of 0 to 32767 down to 0 to n - 1: 16384 with n = 100 gives 1638400 /
// 32768 = 50. Capping n keeps the product within 32 bits. For n of zero or less it returns 0
// without taking a random number.
int GeneratorDraw(int n)
{
    if (n <= 0)
        return 0;
    return RandomNumber() * std::min(n, 32767) / 32768;
}

// Finds the band of running sums that holds the roll. With chances 25, 5, 35, 30, 5 a roll of 27
// lies in 25 to 29 and gives 1. A roll beyond the total gives the last index.
int PercentWalk(const int* chances, int count, int roll)
{
    int lower = 0;
    for (int i = 0; i < count; ++i) {
        const int upper = lower + chances[i];
        if (roll >= lower && roll < upper)
            return i;
        lower = upper;
    }
    return count - 1;
}

int RandomNavy()
{
    return GeneratorDraw(4);
}

int HistoricalCrewValue(int setting, int navy, const GAMEDATE& date)
{
    // Dates outside September 1939 to December 1942 use the nearest end of that span.
    const int m = std::clamp(MonthIndex(date.GetYear(), date.GetMonth()), 0, 39);
    switch (setting) {
    case 0: // quality
        switch (navy) {
        case kUsn:
            return m <= MonthIndex(1942, 10) ? 3 : 4;
        case kRn:
            return m <= MonthIndex(1941, 4) ? 3 : 4;
        case kKm:
            return 3;
        default:
            return m <= MonthIndex(1942, 1) ? 3 : 4;
        }
    case 1: // fatigue
        switch (navy) {
        case kUsn:
            return m <= MonthIndex(1941, 12) ? 2 : 3;
        case kRn:
            // The limits must be tested in rising order, since each return covers the months after
            // the previous limit. June 1940 has index 9, past May's 8 and within December's 15, so
            // it gives 4.
            if (m <= MonthIndex(1939, 12))
                return 2;
            if (m <= MonthIndex(1940, 5))
                return 3;
            if (m <= MonthIndex(1940, 12))
                return 4;
            return m <= MonthIndex(1941, 12) ? 3 : 4;
        case kKm:
            return m <= MonthIndex(1940, 2) ? 2 : 3;
        default:
            if (m <= MonthIndex(1942, 1))
                return 2;
            return m <= MonthIndex(1942, 9) ? 3 : 4;
        }
    default: // night training
        switch (navy) {
        case kUsn:
            if (m <= MonthIndex(1942, 7))
                return 2;
            return m <= MonthIndex(1942, 10) ? 3 : 4;
        case kRn:
            if (m <= MonthIndex(1940, 3))
                return 4;
            return m <= MonthIndex(1941, 2) ? 3 : 4;
        case kKm:
            return 3;
        default:
            if (m <= MonthIndex(1939, 12))
                return 3;
            return m <= MonthIndex(1940, 12) ? 4 : 5;
        }
    }
}

void ResolveGeneratorSettings(BattleGeneratorSettings& s, GeneratorResult& result)
{
    // Navies: a historical enemy, or for fantasy battles any other navy.
    if (s.blueNavy == kRandomNavy)
        s.blueNavy = RandomNavy();
    if (s.redNavy == kRandomNavy) {
        if (s.opponents == 1) {
            do {
                s.redNavy = RandomNavy();
            } while (s.redNavy == s.blueNavy);
        } else {
            static const int enemy[4] = { kIjn, kKm, kRn, kUsn };
            s.redNavy = enemy[std::clamp(s.blueNavy, 0, 3)];
        }
    }
    s.blueNavy = std::clamp(s.blueNavy, 0, 3);
    s.redNavy = std::clamp(s.redNavy, 0, 3);
    result.navies[0] = s.blueNavy;
    result.navies[1] = s.redNavy;

    if (s.location == 2) {
        if (s.opponents == 1)
            s.location = GeneratorDraw(2);
        else
            s.location = s.blueNavy == kUsn || s.blueNavy == kIjn ? 1 : 0;
    }
    s.location = std::clamp(s.location, 0, 1);

    if (s.battleType < 0 || s.battleType > 4)
        s.battleType = PercentWalk(kBattleTypeChance[s.location], 5, GeneratorDraw(100));
    if (s.timeOfDay != 0 && s.timeOfDay != 1)
        s.timeOfDay = GeneratorDraw(100) >= kDaytimeChance[s.battleType] ? 1 : 0;
    // Day battles start at 8 to 15. Night ones start at 22 to 27 wrapped at midnight: a draw of 4
    // gives 26 % 24 = 2.
    s.startHour = s.timeOfDay == 0 ? 8 + GeneratorDraw(8) : (22 + GeneratorDraw(6)) % 24;

    // The year 1935 is the mark for an open date, as StoreGeneratorDate leaves it. The draw covers
    // 1939 to 1942, and months before the war move to September 1939, which therefore comes up
    // more often than the others.
    if (s.date.GetYear() == 1935) {
        const int y = GeneratorDraw(4);
        const int m = GeneratorDraw(12);
        s.date.Set(1, m + 1, 39 + y);
        if (s.date.IsBefore(GAMEDATE(1, 9, 39)))
            s.date.Set(1, 9, 39);
    }
    result.battleDate = s.date;

    GenerateWeather(s, result);

    if (s.battleSize < 0 || s.battleSize > 2)
        s.battleSize = GeneratorDraw(3);
    if (s.blueForce != 0 && s.blueForce != 1)
        s.blueForce = GeneratorDraw(2);
    s.redForce = 1 - s.blueForce;

    // 0 picks among codes 2 to 5 evenly and 1 uses the historical chances; a code already set is
    // kept. At location 0 with navy 0, a roll of 75 falls in 70 to 89, index 2, which is code 4.
    if (s.airSuperiority == 0)
        s.airSuperiority = 2 + GeneratorDraw(4);
    else if (s.airSuperiority == 1)
        s.airSuperiority = kAirOutcomeCode[PercentWalk(kHistoricalAir[s.location][s.blueNavy], 4, GeneratorDraw(100))];
}

void GenerateWeather(BattleGeneratorSettings& s, GeneratorResult& result)
{
    const bool night = s.timeOfDay == 1;
    const int month = std::clamp(s.date.GetMonth(), 1, 12) - 1;
    // Only -1 asks for a drawn visibility.
    if (s.visibility == -1) {
        const int visibilityClass = kVisibilityClass[s.location][month];
        const int level = PercentWalk(kVisibilityLevelChance[visibilityClass], 3, GeneratorDraw(100));
        s.visibility = kVisibilityOfLevel[night ? 1 : 0][level];
        // Spreads the best level without reaching the next one: 81 to 99 by day above 80, 31 to 39
        // by night above 30.
        if (level == 0)
            s.visibility -= night ? 1 + GeneratorDraw(9) : 1 + GeneratorDraw(19);
    }
    // Limits a chosen visibility too, so 80 at night becomes 40. The sea state step below relies
    // on this, as its differences then cannot be negative.
    s.visibility = std::min(s.visibility, night ? 40 : 100);

    result.gameLength = kGameLengthBase[s.battleType] + GeneratorDraw(kGameLengthSpread[s.battleType]);
    int sea = PercentWalk(kSeaStateChance[s.location], 9, GeneratorDraw(100));
    // Half the time poor visibility roughens the sea: 60 by day adds 40 / 20 = 2, and 20 by night
    // adds 20 / 10 = 2. The clamp after it keeps the index inside the wind and rain tables.
    if (GeneratorDraw(100) < 50)
        sea += night ? (40 - s.visibility) / 10 : (100 - s.visibility) / 20;
    sea = std::clamp(sea, 0, 8);
    result.seaState = sea;
    result.windDirection = GeneratorDraw(360);
    const int low = kWindRange[sea][0], high = kWindRange[sea][1];
    // The + 1 makes the upper end reachable: sea state 3 gives 7 to 10.
    result.windSpeed = low == high ? low : low + GeneratorDraw(high - low + 1);
    s.rain = GeneratorDraw(200) < kRainChanceIn200[sea] ? 1 : 0;
    const int rl = kRadarLowest[s.battleType], rh = kRadarHighest[s.battleType];
    result.radarConditions = rl + GeneratorDraw(rh - rl + 1);
}

// Months count from 0 and a negative selection means none was made. Without a year the date gets
// 1935, which ResolveGeneratorSettings later replaces with a drawn one.
void StoreGeneratorDate(BattleGeneratorSettings& s, int selectedMonth, int selectedYear)
{
    if (selectedYear < 0) {
        s.date.Set(1, selectedMonth >= 0 ? selectedMonth + 1 : 1, 35);
        return;
    }
    int month = selectedMonth + 1;
    if (selectedMonth < 0) {
        // Only the year chosen: a month of that year the other limits allow.
        if (selectedYear == 1939)
            month = 9 + GeneratorDraw(4);
        else if (s.opponents == 0 && s.location == 1 && selectedYear == 1941)
            month = 12;
        else
            month = 1 + GeneratorDraw(12);
    }
    // Set takes years since 1900, while GetYear returns the full year.
    s.date.Set(1, month, selectedYear - 1900);
}

// Returns false when no fleets were found or the scenario could not be written. The settings
// record keeps the settled choices either way.
bool GenerateBattle(const GeneratorEnvironment& environment)
{
    BattleGeneratorSettings& s = settingsRecord;
    GeneratorResult& result = lastGeneration;
    result = GeneratorResult {};
    // Taken before the first draw, so the seed stored and logged is the one this generation
    // started from.
    result.seed = randomSeed;
    // Has to be copied before the settings are resolved, which overwrites the open choices.
    requestedSettings = s;
    GeneratorLog log(environment.logPath);

    ResolveGeneratorSettings(s, result);
    log.Line("\n\n----Generating Battle for %02d %s %d @%02d:??    Seed %X-------\n", s.date.GetDay(),
        s.date.MonthAbbrev(), s.date.GetYear(), s.startHour, static_cast<unsigned>(result.seed));

    // The larger force's player count sets the size: 1 gives small, 2 medium, anything else large.
    // This must come before the compositions are enumerated from the settings.
    if (environment.multiplayer) {
        const int n = std::max(environment.forcePlayers[0], environment.forcePlayers[1]);
        s.battleSize = n == 1 ? 0 : n == 2 ? 1 : 2;
        if ((s.battleType == kConvoy || s.battleType == kTacticalTransport) && n > 2)
            s.battleType = kMeeting;
    }

    FleetState fleets;
    EnumerateForceCompositions(s, fleets);
    bool found = false;
    // Only divisions that do not fit lead to another try; a failed selection ends the loop at
    // once. All repeats share one fleet state, so what a selection records there carries over to
    // the next.
    for (int repeat = 0; repeat < kSelectionRepeats; ++repeat) {
        if (!SelectFleets(s, environment, result, fleets))
            break;
        if (BuildDivisions(s, environment, fleets, result)) {
            found = true;
            break;
        }
        log.Line("Too many divisions   BlueDiv:%d   RedDiv:%d  \n", result.sides[0].divisionCount,
            result.sides[1].divisionCount);
        if (repeat + 1 == kSelectionRepeats) {
            log.Line("No fleets after %d selections\n", kSelectionRepeats);
            platform::DebugPrintf("GenerateBattle() - no fleets after %d selections\n", kSelectionRepeats);
        }
    }
    if (found) {
        result.blueVp = fleets.blueVp;
        result.redVp = fleets.redVp;
        result.compositionsTried = fleets.compositionsTried;
        // Blue is set up and placed before red, and the sides are separated once both have their
        // positions.
        ComputeStartRange(environment, s, result);
        SetUpBlueForce(s, result);
        PlaceDivisions(s, result, 0);
        SetUpRedForce(s, result);
        PlaceDivisions(s, result, 1);
        SeparateSides(result);
        LogFleets(log, environment, result, fleets);
    }
    // The state can be dropped here because the victory points and the composition count are
    // already in the result and LogFleets has run.
    fleets = FleetState {};
    static const char* const types[6] = { "Meeting", "Bombardment", "Convoy", "Intercept", "Tactical TR", "Random" };
    static const char* const sizes[4] = { "Small", "Medium", "Large", "Random" };
    log.Line("BlueSide: %s     RedSide: %s     BattleType: %s     BattleSize: %s\n\n", ForceText(s.blueForce),
        ForceText(s.redForce), types[std::clamp(s.battleType, 0, 5)], sizes[std::clamp(s.battleSize, 0, 3)]);
    if (!found)
        return false;

    // Needs the finished divisions, which ApplyCrew walks, and has to precede the writing, which
    // receives the same ship tables. During a campaign the crew values in the tables are left as
    // they are.
    if (!environment.campaignActive) {
        const int values[2][3] = { { s.blueCrewQuality, s.blueCrewFatigue, s.blueNightTraining },
            { s.redCrewQuality, s.redCrewFatigue, s.redNightTraining } };
        for (int side = 0; side < 2; ++side)
            for (int setting = 0; setting < 3; ++setting)
                ApplyCrew(setting, side, values[side][setting], result.sides[side], environment, result);
    }
    return WriteRandomScenario(environment, s, result);
}
