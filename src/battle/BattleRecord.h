/*
 * Fixes the byte layout of the battle's block in a saved game and declares the steps that fill,
 * write, read and apply it. The struct is written and read as raw memory, so its field order and
 * types are the file format, and the assertions below stop a build in which a listed offset has
 * moved. Reading and applying are separate calls: a record is first taken and checked, then put
 * into the battle.
 */
#pragma once
// The battle's own record in a saved game: its settings, clock, texts and
// sides, as one fixed block.

#include <cstddef>
#include <cstdint>
#include <cstdio>

// A forward declaration is enough, since the reader is passed only by reference.
class SectionReader;

#pragma pack(push, 1)

// Packed to one byte, so the compiler adds no gaps and each offset is the plain sum of the sizes
// before it. Inserting or widening a field moves all that follow and makes existing saves
// unreadable.
struct BattleStateRecord {
    uint8_t replayRecording;
    uint8_t isDay;
    uint8_t isNight;
    // Fills the three flag bytes up to four, so hours starts at offset 4. The other numbered
    // reserved fields also carry their offset in their name.
    uint8_t reserved3;
    int32_t hours;
    int32_t minutes;
    int32_t day;
    float seconds;
    // Accepted from 0 to 61, as is seconds.
    float lastSecond;
    int32_t startHour;
    int32_t startMinute;
    int32_t totalShips;
    int32_t divisionCount[2];
    // Counted from 0, so December is 11, while the accepted years run from 1900 to 2100.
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
    // The only doubles in the record; they start at 112, a multiple of eight, after the two
    // doctrine values.
    double moraleThreshold[2];
    int32_t skyLevelWanted;
    int32_t skyLevelApplied;
    int32_t playerSide;
    int32_t enemySide;
    uint8_t mapShown;
    uint8_t reserved145[3];
    int32_t mapModeSwitch;
    char title[512];
    // Indexed by side, then by ship; each level must lie between 0 and 4.
    int32_t visibleToPlayer[2][14];
    char victoryConditions[2][512];
    char victoryPointMods[512];
    float victoryMods[2];
    int32_t airSuperiority;
    char location[512];
    char description[512];
    int32_t descriptionLineCount;
    // Ten lines of 512 bytes take 5120, which carries the offset from 3352 to 8472 for the
    // briefings.
    char descriptionLines[10][512];
    char briefings[2][512];
    // Accepts -1 to 3 for each side.
    int32_t sideNavy[2];
    uint8_t reserved9504[4];
    int32_t selectedShip;
    int32_t dataTagMode;
    int32_t playerDivision;
    int32_t difficulty;
    int32_t divisionTextures[4];
    int32_t divisionTextureVariant;
    uint8_t singleDivisionMode;
    // Starts at the odd offset 9545. With ddTransports and two reserved bytes it ends at 9568, so
    // the floats that follow are aligned to four again.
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
    // Brings the size from 9727 to 9728, a multiple of both four and eight.
    uint8_t reserved9727;
};

#pragma pack(pop)

static_assert(sizeof(BattleStateRecord) == 9728);
// Four single bytes and seven four-byte fields come first: 4 + 7 * 4 = 32.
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

// Fills the record from the battle; reserved bytes are zero.
void FillBattleRecord(BattleStateRecord& record);
// Puts the record into the battle; the description lines are made again from
// the whole description.
void ApplyBattleRecord(const BattleStateRecord& record);

// False when the stream takes less than the whole record; some of its bytes may have been written
// by then.
bool WriteBattleRecordSection(FILE* file);
// Reads and checks the record; the battle is not touched.
bool ReadBattleRecordSection(SectionReader& in, BattleStateRecord& record);
