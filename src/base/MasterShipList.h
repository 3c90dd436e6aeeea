#pragma once
// The master ship list: every historical ship of the four navies that
// campaigns and the battle generator can put to sea, and by which a
// scenario's divisions find their ships.

#include <cstddef>
#include <cstdint>

struct ShipClassData;

// A date as the data file and campaign saves store it: day, month 1..12,
// year counted from 1900, and the day number from 1 January 1935.
struct MasterShipDate {
    int32_t day;
    int32_t month;
    int32_t year;
    int32_t dayNumber;
};
static_assert(sizeof(MasterShipDate) == 16);

struct MasterShip {
    int32_t navy;
    char className[20];
    char typeText[4];
    int32_t type;
    char name[20];
    char shortName[20];
    uint32_t campaignMask;
    uint8_t inCampaign;
    uint8_t reserved77;
    uint8_t padding78[2];
    int32_t classIndex;
    MasterShipDate inServiceFrom;
    MasterShipDate inServiceUntil;
    MasterShipDate availableFrom;
    MasterShipDate fourthDate;
    int32_t crewQuality;
    int32_t crewFatigue;
    int32_t nightTraining;
    int32_t repairDays;
    int32_t turnsActive;
    int32_t turnsIdle;
    int32_t status;
    uint8_t inLastBattle;
    uint8_t padding177[3];
    int32_t reserved180;
    int32_t reserved184;
    float hitDamagePercent;
    float floatDamagePercent;
    int32_t reserved196;
    float hitPoints;
    float floatPoints;
    int32_t battleState;
};
static_assert(sizeof(MasterShip) == 212);

#pragma pack(push, 1)
struct MasterShipRecord {
    int32_t navy;
    char className[20];
    char name[20];
    char shortName[20];
    MasterShipDate inServiceFrom;
    MasterShipDate inServiceUntil;
    MasterShipDate availableFrom;
    MasterShipDate fourthDate;
    uint32_t campaignMask;
};
#pragma pack(pop)
static_assert(sizeof(MasterShipRecord) == 132);

constexpr int kMasterListVersion = 1002;
constexpr int kNavies = 4;

struct MasterShipTable {
    int count = 0;
    MasterShip* ships = nullptr;
};

// One table per navy: 0 USN, 1 RN, 2 KM, 3 IJN.
extern MasterShipTable masterShipList[kNavies];

// Loads (or reloads) "Data\CampaignData.dat", finding each ship's class in the
// class table given; false when it is missing or broken (the tables then stay as they were).
bool LoadScenarioGeneratorMasterShipList(const ShipClassData* classes, int classCount);
// Builds the tables from the bytes of a data file; false on a bad version or a short file.
bool ParseMasterShipList(const uint8_t* data, size_t size, const ShipClassData* classes, int classCount);
void FreeScenarioGeneratorMasterShipList();
