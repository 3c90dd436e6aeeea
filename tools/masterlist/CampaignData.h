#pragma once
// The binary master ship list "Data\CampaignData.dat": a format version, the
// ship count of each navy and one 132-byte record per ship, all USN ships
// first, then RN, KM and IJN, each navy in the order of the source.

#include "Roster.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kCampaignDataVersion = 1002;
constexpr size_t kCampaignDataRecordSize = 132;
constexpr size_t kCampaignDataHeaderSize = 20;

// The record as the file holds it (little-endian on disk, written field by field); our own
// name, apart from the game's reader of the same layout.
struct CampaignDataRecord {
    int32_t navy;
    char className[20];
    char name[20];
    char shortName[20];
    int32_t inServiceFrom[4]; // day, month, year - 1900, day number
    int32_t inServiceUntil[4];
    int32_t availableFrom[4];
    int32_t fourthDate[4];
    uint32_t campaignMask;
};
static_assert(sizeof(CampaignDataRecord) == kCampaignDataRecordSize);

// Builds the file; false (with a message) when a text does not fit its field.
bool BuildCampaignData(
    const std::vector<datasrc::MasterShipSource>& ships, std::string& bytes, datasrc::Diagnostics& diag);
// Reads a file back, checking its size, version and counts.
bool ParseCampaignData(
    const std::string& bytes, std::vector<CampaignDataRecord>& records, int counts[4], std::string& why);
