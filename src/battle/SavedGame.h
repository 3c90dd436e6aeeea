#pragma once
// Saved games: a battle in progress written as one stream of fixed records and
// sections, compressed behind a plain 344-byte header and closed by a CRC-32,
// so that it can be resumed exactly. Every number read back from a file is
// checked before it is used; a file that breaks a limit is refused whole,
// before the battle is touched.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "ships/Turret.h"

class Ship;

constexpr int kSavedGameFormat = 41;
constexpr int kSavedGameHeaderText = 80;
constexpr int kSavedGameDescription = 256;
constexpr int kShellRows = 2000;
constexpr int kCameraRecordSize = 592;

#pragma pack(push, 1)

// The plain head of the file: header text, the two navies, the description.
struct SavedGameHeader {
    char text[kSavedGameHeaderText];
    int32_t navy[2];
    char description[kSavedGameDescription];
};

// The battle's settings, clock, texts and sides.
struct BattleStateRecord {
    uint8_t replayRecording;
    uint8_t isDay;
    uint8_t isNight;
    uint8_t reserved3;
    int32_t hours;
    int32_t minutes;
    int32_t day;
    float seconds;
    float lastSecond;
    int32_t startHour;
    int32_t startMinute;
    int32_t totalShips;
    int32_t divisionCount[2];
    int32_t month;
    int32_t year;
    int32_t seaState;
    int32_t sunriseHour;
    int32_t sunsetHour;
    int32_t sunriseMinute;
    int32_t sunsetMinute;
    int32_t windSpeed;
    int32_t windDirection;
    int32_t visibility;
    int32_t radarConditions;
    float gameLength;
    float elapsedMinutes;
    float extensionUsed;
    uint8_t rain;
    uint8_t playerFlags[2];
    uint8_t reserved103;
    int32_t doctrine[2];
    double moraleThreshold[2];
    int32_t skyLevelWanted;
    int32_t skyLevelApplied;
    int32_t playerSide;
    int32_t enemySide;
    uint8_t mapShown;
    uint8_t reserved145[3];
    int32_t mapModeSwitch;
    char title[512];
    int32_t visibleToPlayer[2][14];
    char victoryConditions[2][512];
    char victoryPointMods[512];
    float victoryMods[2];
    int32_t airSuperiority;
    char location[512];
    char description[512];
    int32_t descriptionLineCount;
    char descriptionLines[10][512];
    char briefings[2][512];
    int32_t sideNavy[2];
    uint8_t reserved9504[4];
    int32_t selectedShip;
    int32_t dataTagMode;
    int32_t playerDivision;
    int32_t difficulty;
    int32_t divisionTextures[4];
    int32_t divisionTextureVariant;
    uint8_t singleDivisionMode;
    uint8_t mapOptions[20];
    uint8_t ddTransports;
    uint8_t reserved9566[2];
    float targetBoxCentre[2][3];
    float targetBoxSize[2];
    float disengageHeading[2];
    int32_t battleType;
    int32_t forceType[2];
    uint8_t underFire[2];
    uint8_t realismOptions[8];
    uint8_t reserved9630[2];
    int32_t reservedWords5[5];
    int32_t reservedWords14[14];
    uint8_t reservedBytes5[5];
    uint8_t reservedBytes14[14];
    uint8_t reserved9727;
};

// One row of the ring of shells in flight.
struct ShellStateRecord {
    int16_t target;
    int16_t shooter;
    float flightTime; // -1 marks a row not in flight
    float hitChance;
    float rangePercent;
    uint8_t gun;
    uint8_t secondary;
    uint8_t reserved18[2];
    int32_t ammunition;
};

struct SmokeShipRecord {
    int32_t side; // -1 for a slot not in use
    int32_t index;
    float sinceLastPuff; // seconds since the generator dropped its last puff
    uint8_t on;
    uint8_t wasOn;
    uint8_t padding[2];
    float lastDrop[3];
};

struct SmokePuffRecord {
    float position[3];
    uint8_t marker;
    uint8_t padding[3];
    float life;
};

struct FlareRecord {
    float position[3];
    float reserved[6];
    uint8_t launched;
    uint8_t burning;
    uint8_t padding[2];
    int32_t stage;
    float sparkTimer;
    float age;
    int32_t nextSpark;
    int32_t shipIndex;
    int32_t shipSide;
};

struct SearchlightRecord {
    int32_t side;
    int32_t index;
    int32_t targetSide;
    int32_t targetIndex;
    int32_t mount;
    float pitch;
    float yaw;
    float position[3];
};

#pragma pack(pop)

static_assert(sizeof(SavedGameHeader) == 344);
static_assert(sizeof(BattleStateRecord) == 9728);
static_assert(offsetof(BattleStateRecord, totalShips) == 32);
static_assert(offsetof(BattleStateRecord, rain) == 100);
static_assert(offsetof(BattleStateRecord, doctrine) == 104);
static_assert(offsetof(BattleStateRecord, moraleThreshold) == 112);
static_assert(offsetof(BattleStateRecord, mapShown) == 144);
static_assert(offsetof(BattleStateRecord, title) == 152);
static_assert(offsetof(BattleStateRecord, visibleToPlayer) == 664);
static_assert(offsetof(BattleStateRecord, victoryConditions) == 776);
static_assert(offsetof(BattleStateRecord, victoryPointMods) == 1800);
static_assert(offsetof(BattleStateRecord, victoryMods) == 2312);
static_assert(offsetof(BattleStateRecord, location) == 2324);
static_assert(offsetof(BattleStateRecord, description) == 2836);
static_assert(offsetof(BattleStateRecord, descriptionLineCount) == 3348);
static_assert(offsetof(BattleStateRecord, descriptionLines) == 3352);
static_assert(offsetof(BattleStateRecord, briefings) == 8472);
static_assert(offsetof(BattleStateRecord, sideNavy) == 9496);
static_assert(offsetof(BattleStateRecord, selectedShip) == 9508);
static_assert(offsetof(BattleStateRecord, divisionTextures) == 9524);
static_assert(offsetof(BattleStateRecord, divisionTextureVariant) == 9540);
static_assert(offsetof(BattleStateRecord, singleDivisionMode) == 9544);
static_assert(offsetof(BattleStateRecord, mapOptions) == 9545);
static_assert(offsetof(BattleStateRecord, ddTransports) == 9565);
static_assert(offsetof(BattleStateRecord, targetBoxCentre) == 9568);
static_assert(offsetof(BattleStateRecord, battleType) == 9608);
static_assert(offsetof(BattleStateRecord, underFire) == 9620);
static_assert(offsetof(BattleStateRecord, realismOptions) == 9622);
static_assert(offsetof(BattleStateRecord, reservedWords5) == 9632);
static_assert(offsetof(BattleStateRecord, reservedWords14) == 9652);
static_assert(offsetof(BattleStateRecord, reservedBytes5) == 9708);
static_assert(offsetof(BattleStateRecord, reservedBytes14) == 9713);
static_assert(sizeof(ShellStateRecord) == 24);
static_assert(offsetof(ShellStateRecord, ammunition) == 20);
static_assert(sizeof(SmokeShipRecord) == 28);
static_assert(offsetof(SmokeShipRecord, on) == 12);
static_assert(sizeof(SmokePuffRecord) == 20);
static_assert(sizeof(FlareRecord) == 64);
static_assert(offsetof(FlareRecord, launched) == 36);
static_assert(sizeof(SearchlightRecord) == 40);

// Doctrine and morale threshold of each side, kept for the division AI.
extern int32_t sideDoctrine[2];
extern double sideMoraleThreshold[2];
// The main-turret bearings of the last loaded game, by side, ship and slot.
extern float savedTurretBearings[2][14][kMainTurretSlots];

// The whole stream: header, navies, description, then the body. False when a write fails.
bool WriteSavedGame(FILE* file, const char* description);
// Reads a whole stream back; false (with one line naming the fault) and the
// battle untouched when the header, a count, an index or a size is wrong.
bool ReadSavedGame(FILE* file);
// The same over bytes in memory (the stream without the CRC).
bool ReadSavedGameBytes(const uint8_t* data, size_t size);

// Saves the battle as "SavedGames\<name>.tm" (".ctm" in a campaign battle).
// The name is cut at its first dot and must be a plain file name. The file is
// written aside and renamed into place, so a failure keeps the earlier save.
bool SaveGame(const char* name, const char* description);
// Loads "SavedGames\<name>.tm" (".ctm" in a campaign battle); false with the
// battle untouched when the file is damaged, refused or unreadable.
bool LoadGame(const char* name);
// The same for a path of the host or the game's folder (the harness and tests).
bool SaveGameFile(const char* path, const char* description);
bool LoadGameFile(const char* path);
// The path of a saved game for a typed name; empty when the name is not safe.
void SavedGamePath(const char* name, char* path, size_t size);

// The battle state a saved game does not hold, set as loading a game sets it:
// the frame-slot bookkeeping, the shell ring's next row (taken from the rows in
// flight), the line-of-sight table (rebuilt from the present positions and
// smoke), the division AI's clocks, barrel elevations, the hull's pitch and roll
// and sinking motion, damage decals, repairs of torpedo mounts and searchlights
// past what their record keeps, and the divisions past each side's count.
// The loader calls it; a harness that saves and goes on calls it after saving
// so that its run can be compared with one that loads the save.
void ResetStateASaveDoesNotHold();
// Keeps each main turret's bearing for the battle runner's set-up, as a load does.
void KeepTurretBearings();

// A header is of this format: 1; another format number: 0 (the number in *format); no saved game: -1.
int CheckSavedGameHeader(const char* text, int* format);
