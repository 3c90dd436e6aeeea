#pragma once
// The ship-class and gun tables: every fixed property of a warship class and
// of a gun model, read once from the data folder's text files.

#include <cstdint>
#include <cstdio>

constexpr int kMaxShipClasses = 96;
constexpr int kMaxGuns = 56;
constexpr int kTableTextSize = 32;

enum ShipType : int32_t { SHIP_BB = 0, SHIP_BC = 1, SHIP_CA = 2, SHIP_CL = 3, SHIP_DD = 4, SHIP_TR = 5, SHIP_NONE = 6 };

struct TorpedoMountClassData {
    char mountName[kTableTextSize];
    int32_t tubes;
    char mountSide[kTableTextSize];
};

struct ShipClassData {
    char typeName[kTableTextSize];
    int32_t type;
    char displayName[kTableTextSize];
    char classKey[kTableTextSize];
    char navy[kTableTextSize];
    int32_t maxCrew;
    int32_t reservedColumn5;
    int32_t displacement;
    float reservedColumn7;
    int32_t pointValue;
    int32_t length;
    int32_t beam;
    int32_t draught;
    float maxSpeed;
    int32_t handlingClass;
    int32_t accelerationClass;
    float hitPoints;
    float floatPoints;
    float beltArmour;
    float deckArmour;
    float conningTowerArmour;
    float structureArmour;
    float mainGunArmour;
    float secondaryGunArmour;
    int32_t reservedColumn23;
    char radarRatingTexts[7][kTableTextSize];
    char mainGunKey[kTableTextSize];
    int32_t mainGunCount;
    int32_t reservedColumns33[20];
    int32_t magazineA[3];
    int32_t magazineB[3];
    char secondaryGunKey[kTableTextSize];
    int32_t secondaryGunCount;
    int32_t secondaryMounts[4];
    char reservedColumn65[kTableTextSize];
    int32_t secondaryMagazine[3];
    char tertiaryGunKey[kTableTextSize];
    int32_t tertiaryGunCount;
    int32_t ccfCount;
    uint8_t hasTorpedoes;
    char torpedoKey[kTableTextSize];
    int32_t torpedoMountCount;
    TorpedoMountClassData torpedoMounts[4];
    int32_t reservedColumns87[3];
    uint8_t reservedColumn90;
    char reservedColumn91[kTableTextSize];
    int32_t reservedColumn92;
};

struct GunData {
    char name[kTableTextSize];
    char shortName[kTableTextSize];
    char key[kTableTextSize];
    float maxElevation;
    float muzzleVelocity;
    float maxRange;
    float elevationRate;
    float reloadTime;
    float reservedColumn9;
    float trainingRate;
    float damage;
    float penetration;
};

// Fills up to 96 rows from "data\DataTable.txt"; returns the number of rows
// read, -1 when the file is missing or a row is cut short.
int LoadShipDataTable(ShipClassData* table);
// Fills up to 56 rows from "Data\Guns.txt"; rows read, or -1.
int LoadGunTable(GunData* table);

// The readers on an open stream, for the loaders above and for tests.
int ReadShipDataTable(FILE* file, ShipClassData* table, const char* path);
int ReadGunTable(FILE* file, GunData* table, const char* path);

// First row (of count) whose display name or key equals the text ignoring case; -1 when none.
int FindShipClass(const ShipClassData* table, int count, const char* name);
int FindGun(const GunData* table, int count, const char* key);

int GetHandlingClass(const char* text);
int GetAccelerationClass(const char* text);
// "BB".."TR" ignoring case give 0..5, anything else 6.
int ShipTypeFromName(const char* text);
