#pragma once
// The random battle generator: a settings record and the seed become two
// matched fleets on the sea, written as a scenario ("Random.scn") that loads
// like any other. Every random choice is a RandomNumber draw made in a fixed
// order, so the same seed, settings and master ship list give the same file.

#include "base/GameDate.h"
#include "base/MasterShipList.h"

#include <cstdint>
#include <string>

struct ShipClassData;

enum GeneratorNavy { kUsn = 0, kRn = 1, kKm = 2, kIjn = 3, kRandomNavy = 4 };
enum GeneratorBattleType { kMeeting = 0, kBombardment = 1, kConvoy = 2, kIntercept = 3, kTacticalTransport = 4 };

struct BattleGeneratorSettings {
    int32_t timeOfDay = 2; // 0 day, 1 night, 2 random
    int32_t startHour = -1;
    GAMEDATE date; // year 1935: the generator chooses the date
    uint8_t cohesive = 0;
    uint8_t rain = 0;
    int32_t location = 2; // 0 North Atlantic, 1 South Pacific, 2 random
    int32_t visibility = -1; // -1 random, else percent
    int32_t airSuperiority = 1; // 0 random, 1 historical, 2 none, 3 Force A, 4 contested, 5 Force B
    int32_t opponents = 0; // 0 historical, 1 fantasy
    int32_t blueNavy = kRandomNavy;
    int32_t redNavy = kRandomNavy;
    int32_t blueForce = 0; // 0 Force A, 1 Force B, 2 random
    int32_t redForce = 1;
    int32_t battleType = 5; // 0..4, 5 random
    int32_t battleSize = 3; // 0 small, 1 medium, 2 large, 3 random
    int32_t blueCrewQuality = 0; // 0 historical, 1 random, 2..5 the grade
    int32_t blueCrewFatigue = 0;
    int32_t blueNightTraining = 0;
    int32_t redCrewQuality = 0;
    int32_t redCrewFatigue = 0;
    int32_t redNightTraining = 0;
};

constexpr int kGeneratedDivisions = 14;
constexpr int kDivisionShips = 12;

struct GeneratedDivision {
    char name[256] = {};
    int32_t type = 0; // 0 battleships, 2 cruisers, 4 destroyers, 5 transports
    int32_t spacing = 0;
    int32_t spare = 0;
    int32_t length = 0;
    int32_t shipCount = 0;
    int32_t formation = 0; // 0 line of bearing, 1 column, 2 convoy
    uint8_t convoyTwoColumns = 0;
    float x = 0, z = 0;
    int32_t ships[kDivisionShips] = {}; // master-list indices in the side's navy
    float shipX[kDivisionShips] = {};
    float shipZ[kDivisionShips] = {};
};

struct GeneratedSide {
    int32_t divisionCount = 0;
    float speed = 0;
    float heading = 0;
    float disengageHeading = 0;
    float x = 0, z = 0;
    float targetBoxX = 0, targetBoxZ = 0;
    int32_t side = 0;
    uint8_t encumbered = 0;
    GeneratedDivision divisions[kGeneratedDivisions];
};

// What a generation reads besides the settings.
struct GeneratorEnvironment {
    const ShipClassData* classes = nullptr;
    int classCount = 0;
    MasterShipTable* ships = masterShipList; // one table per navy
    bool campaignActive = false;
    // Players of Force A and Force B in a multiplayer game; false in single play.
    bool multiplayer = false;
    int forcePlayers[2] = { 0, 0 };
    // The balancing log; no file when empty.
    std::string logPath;
    // Where the scenario is written (beside it first, then renamed over it).
    std::string scenarioPath = "Random.scn";
};

// The record the settings screen edits and the campaign fills, and the copy
// taken unchanged at the start of each generation (the preference page shows it).
BattleGeneratorSettings& GeneratorSettings();
BattleGeneratorSettings& RequestedGeneratorSettings();

// The results a generation leaves for the writer and for tests.
struct GeneratorResult {
    int32_t seed = 0;
    GAMEDATE battleDate;
    int32_t navies[2] = {};
    int32_t seaState = 0, windDirection = 0, windSpeed = 0, radarConditions = 0, gameLength = 0;
    int32_t startRange = 0;
    int32_t blueVp = 0, redVp = 0;
    int32_t compositionsTried = 0;
    GeneratedSide sides[2];
};
const GeneratorResult& LastGeneration();

// Resolves the record in place, picks and matches the fleets, builds and
// places the divisions and writes the scenario; false when no acceptable
// fleets exist or the file cannot be written (nothing is then left behind).
bool GenerateBattle(const GeneratorEnvironment& environment);

// The parts of a generation, in the order it runs them; exposed for tests.
void ResolveGeneratorSettings(BattleGeneratorSettings& settings, GeneratorResult& result);
void GenerateWeather(BattleGeneratorSettings& settings, GeneratorResult& result);
int RandomNavy();

// rnd(n): RandomNumber scaled to 0..n-1, counts above 32767 taken as 32767.
int GeneratorDraw(int n);
// The first entry whose cumulative band holds the roll.
int PercentWalk(const int* chances, int count, int roll);

// The historical crew value of a navy for a battle date; the month index is
// held to September 1939 .. December 1942.
int HistoricalCrewValue(int setting, int navy, const GAMEDATE& date); // setting 0 quality, 1 fatigue, 2 night

// The Generate action of the settings screen: day 1 of the chosen month and
// year, the month drawn when only the year is chosen, the year 1935 when it
// is random (the generator then draws the date).
void StoreGeneratorDate(BattleGeneratorSettings& settings, int selectedMonth, int selectedYear);

// Ship-type slots: 0 capital ships, 1 battlecruisers (always empty), 2 heavy
// cruisers, 3 light cruisers, 4 destroyers, 5 transports.
constexpr int kSlots = 6;
