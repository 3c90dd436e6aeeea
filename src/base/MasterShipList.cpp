/*
 * Turns the campaign data file into one sorted array of ships per navy. Loading reads the whole
 * file into memory through the catalog calls, then parsing checks the header, builds a fresh set
 * of tables and swaps it in only when all four are complete. Each ship is tied to its class by
 * name, so the class table must be loaded first. The global tables own their arrays, and a reload
 * or a free deletes them, so pointers to ships do not outlive either.
 */
#include "base/MasterShipList.h"

#include "base/Catalog.h"
#include "base/DataTables.h"
#include "base/Utilities.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

MasterShipTable masterShipList[kNavies];

namespace {

bool masterShipListLoaded = false;

const char* const kReporter = "LoadScenarioGeneratorMasterShipList()";

// Clearing the field first leaves zeros after the name, which the byte comparison in ComesBefore
// relies on. At most 19 characters are copied, so the text stays terminated.
void CopyName(char (&field)[20], const char (&from)[20])
{
    memset(field, 0, sizeof field);
    memcpy(field, from, strnlen(from, sizeof field - 1));
}

int32_t ReadInt(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8
        | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// Orders by type text, then date of entering service, then name. Ships without a known class have
// an all-zero type text and so come first.
bool ComesBefore(const MasterShip& a, const MasterShip& b)
{
    int c = memcmp(a.typeText, b.typeText, sizeof a.typeText);
    if (c != 0)
        return c < 0;
    if (a.inServiceFrom.year != b.inServiceFrom.year)
        return a.inServiceFrom.year < b.inServiceFrom.year;
    if (a.inServiceFrom.month != b.inServiceFrom.month)
        return a.inServiceFrom.month < b.inServiceFrom.month;
    if (a.inServiceFrom.day != b.inServiceFrom.day)
        return a.inServiceFrom.day < b.inServiceFrom.day;
    return memcmp(a.name, b.name, sizeof a.name) < 0;
}

// The whole file, from the data catalog or, failing that, from disk.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes)
{
    int slot = OpenFileInCat(path, catalogHandle);
    if (slot < 0)
        return false;
    std::vector<uint8_t> buffer(65536);
    uint32_t n = 0;
    // The file arrives in pieces of up to 65536 bytes; a read that yields nothing ends the loop.
    while (ReadFileInCat(slot, buffer.data(), static_cast<uint32_t>(buffer.size()), &n) && n > 0)
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + n);
    CloseFileInCat(slot);
    return true;
}

} // namespace

void FreeScenarioGeneratorMasterShipList()
{
    if (!masterShipListLoaded)
        return;
    masterShipListLoaded = false;
    for (MasterShipTable& table : masterShipList) {
        delete[] table.ships;
        table.ships = nullptr;
        table.count = 0;
    }
}

bool ParseMasterShipList(const uint8_t* data, size_t size, const ShipClassData* classes, int classCount)
{
    char text[160];
    // The header is 20 bytes: the version and four navy counts, 4 bytes each. An empty file is
    // turned away here, before data is touched.
    if (size < 20) {
        snprintf(text, sizeof text, "CampaignData.dat is too short (%zu bytes)", size);
        LogError(text, kReporter);
        return false;
    }
    int version = ReadInt(data);
    if (version != kMasterListVersion) {
        snprintf(
            text, sizeof text, "CampaignData.dat version %d  Game expecting version %d", version, kMasterListVersion);
        LogError(text, kReporter);
        return false;
    }
    int counts[kNavies];
    size_t total = 0;
    for (int n = 0; n < kNavies; ++n) {
        counts[n] = ReadInt(data + 4 + 4 * n);
        // The limit also keeps the size sum below small: four navies of 100000 make 400000
        // records, or 52,800,000 bytes.
        if (counts[n] < 0 || counts[n] > 100000) {
            snprintf(text, sizeof text, "CampaignData.dat navy %d count %d is out of range", n, counts[n]);
            LogError(text, kReporter);
            return false;
        }
        total += static_cast<size_t>(counts[n]);
    }
    // Ten ships need 20 + 10 * 132 = 1340 bytes. Bytes beyond the counted records are ignored.
    if (size < 20 + total * sizeof(MasterShipRecord)) {
        snprintf(text, sizeof text, "CampaignData.dat holds fewer records than its counts (%zu)", total);
        LogError(text, kReporter);
        return false;
    }
    const uint8_t* p = data + 20;
    // Built apart from masterShipList, so a failure on the way leaves the current tables as they
    // were.
    MasterShipTable fresh[kNavies];
    for (int n = 0; n < kNavies; ++n) {
        fresh[n].count = counts[n];
        // The trailing () zeroes every field the loop does not set. An empty navy still gets one
        // element, so its pointer is not null.
        fresh[n].ships = new (std::nothrow) MasterShip[counts[n] > 0 ? counts[n] : 1]();
        if (!fresh[n].ships) {
            LogError("Unable to allocate memory for Scenario Generator Master Ship List.", kReporter);
            // Tables not yet reached still hold null, which delete[] accepts.
            for (MasterShipTable& t : fresh)
                delete[] t.ships;
            return false;
        }
        for (int i = 0; i < counts[n]; ++i, p += sizeof(MasterShipRecord)) {
            MasterShipRecord record;
            // Copied out because p need not be aligned for the record's fields.
            memcpy(&record, p, sizeof record);
            MasterShip& ship = fresh[n].ships[i];
            ship.navy = record.navy;
            CopyName(ship.className, record.className);
            CopyName(ship.name, record.name);
            CopyName(ship.shortName, record.shortName);
            ship.inServiceFrom = record.inServiceFrom;
            ship.inServiceUntil = record.inServiceUntil;
            ship.availableFrom = record.availableFrom;
            ship.fourthDate = record.fourthDate;
            ship.campaignMask = record.campaignMask;
            // A ship whose class is not found stays in the list with index -1 and type SHIP_NONE,
            // so check the index before using it on the class table.
            ship.classIndex = FindShipClass(classes, classCount, ship.className);
            if (ship.classIndex >= 0) {
                // The type text holds the type name cut to three letters.
                const char* typeName = classes[ship.classIndex].typeName;
                size_t length = strnlen(typeName, sizeof ship.typeText - 1);
                memcpy(ship.typeText, typeName, length);
                ship.typeText[length] = '\0';
                ship.type = ShipTypeFromName(ship.typeText);
            } else {
                ship.type = SHIP_NONE;
            }
            ship.crewQuality = 3;
            ship.crewFatigue = 3;
            ship.nightTraining = 3;
        }
        // Stable, so ships that compare equal keep their order from the file.
        std::stable_sort(fresh[n].ships, fresh[n].ships + counts[n], ComesBefore);
    }
    masterShipListLoaded = true;
    // The old arrays must go before their pointers are overwritten. The plain copy then hands
    // ownership over, as MasterShipTable has no destructor to free fresh.
    for (MasterShipTable& table : masterShipList)
        delete[] table.ships;
    for (int n = 0; n < kNavies; ++n)
        masterShipList[n] = fresh[n];
    return true;
}

bool LoadScenarioGeneratorMasterShipList(const ShipClassData* classes, int classCount)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile("Data\\CampaignData.dat", bytes)) {
        LogError("Can't find file CampaignData.dat", kReporter);
        return false;
    }
    return ParseMasterShipList(bytes.data(), bytes.size(), classes, classCount);
}
