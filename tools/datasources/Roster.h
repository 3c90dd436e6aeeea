#pragma once
// The master ship list source (a CSV of every historical ship) and the ship
// viewer's historical names (a CSV of class key and name), read strictly
// against the ship-class table.

#include "ShipTables.h"
#include "SourceText.h"

#include <cstdint>
#include <string>
#include <vector>

namespace datasrc {

// The master list keeps names in 20-byte fields.
constexpr int kShipNameMax = 19;
// The viewer's names table keeps 32-byte texts.
constexpr int kHistoricalNameMax = 31;
constexpr int kMasterListColumns = 8;

struct CalendarDate {
    int day = 1;
    int month = 1;
    int year = 1935; // full year
    bool operator<(const CalendarDate& o) const
    {
        return year != o.year ? year < o.year : month != o.month ? month < o.month : day < o.day;
    }
    bool operator==(const CalendarDate& o) const = default;
};

// "YYYY-MM-DD", a real calendar date from 1935-01-01 to 1999-12-31.
bool ParseCalendarDate(const std::string& text, CalendarDate& date, std::string& why);

struct MasterShipSource {
    int line = 0;
    int navy = 0; // 0 USN, 1 RN, 2 KM, 3 IJN
    std::string className; // display name of the class row
    std::string typeName;
    std::string name;
    std::string shortName;
    CalendarDate inService;
    CalendarDate until;
    CalendarDate available;
    uint32_t campaignMask = 0; // 1 USN, 2 RN, 4 KM, 8 IJN
};

const char* NavyName(int navy);
int NavyFromName(const std::string& text); // -1 when unknown

bool ReadMasterList(
    const std::string& path, const ShipTables& tables, std::vector<MasterShipSource>& ships, Diagnostics& diag);
// Index of the ship of that navy with that name (compared without case), -1 when none.
int FindMasterShip(const std::vector<MasterShipSource>& ships, int navy, const std::string& name);

struct HistoricalName {
    int line = 0;
    std::string classKey;
    std::string name;
};

bool ReadHistoricalNames(
    const std::string& path, const ShipTables& tables, std::vector<HistoricalName>& names, Diagnostics& diag);

} // namespace datasrc
