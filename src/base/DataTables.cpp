/*
 * Parses the ship class and gun text tables into fixed arrays owned by the caller and finds rows
 * in them by name. Each Load function opens its file and hands it to the matching Read function,
 * which clears the array, skips the header and returns the number of rows filled, or -1 on
 * failure. Ships are read as a stream of white-space separated items, guns as one tab-separated
 * line each. Underscores in names and gun keys become blanks on the way in, so lookups must use
 * the form with blanks.
 */
#include "base/DataTables.h"

#include "platform/Files.h"
#include "platform/Log.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// The position in this list is the class number stored in the ship row, so reordering it changes
// what the numbers mean. The acceleration list below works the same way.
const char* const kHandlingClasses[10] = { "StandardTR", "SluggishBB", "StandardBB", "NimbleBB", "SluggishCA",
    "StandardCA", "NimbleCA", "SluggishDD", "StandardDD", "NimbleDD" };
const char* const kAccelerationClasses[10]
    = { "NormalTR", "SlowBB", "NormalBB", "FastBB", "SlowCA", "NormalCA", "FastCA", "SlowDD", "NormalDD", "FastDD" };

// Copies at most 31 characters into a 32-byte field; a longer text is cut and reported.
void CopyField(char* field, const char* text, const char* path, int row)
{
    size_t n = strlen(text);
    if (n >= kTableTextSize) {
        platform::DebugPrintf(
            "WARNING: %s row %d: text \"%s\" cut to %d characters\n", path, row, text, kTableTextSize - 1);
        n = kTableTextSize - 1;
    }
    // Clearing the whole field first supplies the terminating zero, also for a text cut to 31
    // characters.
    memset(field, 0, kTableTextSize);
    memcpy(field, text, n);
}

// Items in the ship table cannot contain blanks, since blanks separate them, so names are written
// with underscores: "Iron_Duke" becomes "Iron Duke". Conversion stops at the terminator or after
// 30 characters.
void UnderscoresToBlanks(char* text)
{
    for (int p = 0; p < 30 && text[p]; ++p) {
        if (text[p] == '_')
            text[p] = ' ';
    }
}

// Reads the next white-space separated item of the class table.
class TokenReader {
public:
    explicit TokenReader(FILE* f)
        : file(f)
    {
    }
    // Line ends count as ordinary white space, so a row may span lines. False means the file ended
    // before another item began; out is then unchanged.
    bool Next(char* out, size_t size)
    {
        int c = fgetc(file);
        while (c != EOF && isspace(c))
            c = fgetc(file);
        if (c == EOF)
            return false;
        size_t n = 0;
        while (c != EOF && !isspace(c)) {
            // An item too long for out is cut but still read to its end, so its rest is not taken
            // for the next column.
            if (n + 1 < size)
                out[n++] = static_cast<char>(c);
            c = fgetc(file);
        }
        out[n] = '\0';
        return true;
    }

private:
    FILE* file;
};

// Accepts exactly one letter; "Yes" written out counts as no.
bool IsYes(const char* text)
{
    return (text[0] == 'y' || text[0] == 'Y') && text[1] == '\0';
}

} // namespace

// The position in the list is the returned type, ignoring case: "dd" gives 4.
int ShipTypeFromName(const char* text)
{
    static const char* const names[6] = { "BB", "BC", "CA", "CL", "DD", "TR" };
    for (int i = 0; i < 6; ++i) {
        if (strcasecmp(text, names[i]) == 0)
            return i;
    }
    return SHIP_NONE;
}

int GetHandlingClass(const char* text)
{
    for (int i = 0; i < 10; ++i) {
        if (strcasecmp(text, kHandlingClasses[i]) == 0)
            return i;
    }
    // An unknown text gets class 5, StandardCA, without a message.
    return 5;
}

int GetAccelerationClass(const char* text)
{
    for (int i = 0; i < 10; ++i) {
        if (strcasecmp(text, kAccelerationClasses[i]) == 0)
            return i;
    }
    // As with handling, an unknown text falls back to 5, here NormalCA.
    return 5;
}

// The order of the reads below is the column order of the file. On a row that ends early it
// returns -1, though the rows before it stay filled in the table.
int ReadShipDataTable(FILE* file, ShipClassData* table, const char* path)
{
    memset(table, 0, sizeof(ShipClassData) * kMaxShipClasses);
    char line[2048];
    // Drops the header line, which has to fit in 2047 characters; a longer one would leave its
    // rest to be read as items.
    if (!fgets(line, sizeof line, file)) {
        platform::DebugPrintf("LoadShipDataTable() - %s is empty\n", path);
        return -1;
    }
    TokenReader reader(file);
    char item[512];
    int rows = 0;
    for (; rows < kMaxShipClasses; ++rows) {
        ShipClassData& r = table[rows];
        int column = 0;
        // Once the items run out, this turns every later read of the row into a no-op, so the long
        // column list needs just one check at its end.
        bool cut = false;
        auto text = [&](char* field) {
            if (cut || !reader.Next(item, sizeof item)) {
                cut = true;
                return;
            }
            ++column;
            CopyField(field, item, path, rows);
        };
        auto integer = [&](int32_t& v) {
            if (cut || !reader.Next(item, sizeof item)) {
                cut = true;
                return;
            }
            ++column;
            // A text that is not a number gives 0 without a message; the float columns behave
            // alike.
            v = static_cast<int32_t>(strtol(item, nullptr, 10));
        };
        auto real = [&](float& v) {
            if (cut || !reader.Next(item, sizeof item)) {
                cut = true;
                return;
            }
            ++column;
            v = strtof(item, nullptr);
        };
        // For columns that are turned into a number or flag at once; unlike text, it cuts without
        // a warning.
        auto word = [&](char* out) {
            if (cut || !reader.Next(item, sizeof item)) {
                cut = true;
                return;
            }
            ++column;
            snprintf(out, kTableTextSize, "%s", item);
        };

        text(r.typeName);
        if (cut && column == 0)
            break; // clean end of file between rows
        r.type = ShipTypeFromName(r.typeName);
        text(r.classKey);
        // classKey keeps its underscores; only this copy gets blanks, and FindShipClass compares
        // against the copy.
        memcpy(r.displayName, r.classKey, kTableTextSize);
        text(r.navy);
        integer(r.maxCrew);
        integer(r.reservedColumn5);
        integer(r.displacement);
        real(r.reservedColumn7);
        integer(r.pointValue);
        integer(r.length);
        integer(r.beam);
        integer(r.draught);
        real(r.maxSpeed);
        char scratch[kTableTextSize] = {};
        word(scratch);
        r.handlingClass = GetHandlingClass(scratch);
        word(scratch);
        r.accelerationClass = GetAccelerationClass(scratch);
        real(r.hitPoints);
        real(r.floatPoints);
        real(r.beltArmour);
        real(r.deckArmour);
        real(r.conningTowerArmour);
        real(r.structureArmour);
        real(r.mainGunArmour);
        real(r.secondaryGunArmour);
        integer(r.reservedColumn23);
        // In this and the following loops the array length decides how many columns are consumed.
        // Resizing one of these arrays shifts every column after it.
        for (auto& radar : r.radarRatingTexts)
            text(radar);
        text(r.mainGunKey);
        integer(r.mainGunCount);
        for (int32_t& v : r.reservedColumns33)
            integer(v);
        for (int32_t& v : r.magazineA)
            integer(v);
        for (int32_t& v : r.magazineB)
            integer(v);
        text(r.secondaryGunKey);
        integer(r.secondaryGunCount);
        for (int32_t& v : r.secondaryMounts)
            integer(v);
        text(r.reservedColumn65);
        for (int32_t& v : r.secondaryMagazine)
            integer(v);
        text(r.tertiaryGunKey);
        integer(r.tertiaryGunCount);
        integer(r.ccfCount);
        word(scratch);
        r.hasTorpedoes = IsYes(scratch) ? 1 : 0;
        text(r.torpedoKey);
        integer(r.torpedoMountCount);
        // All mount slots are read whatever the mount count says, because the columns are present
        // in each row.
        for (TorpedoMountClassData& m : r.torpedoMounts) {
            text(m.mountName);
            integer(m.tubes);
            text(m.mountSide);
        }
        for (int32_t& v : r.reservedColumns87)
            integer(v);
        word(scratch);
        r.reservedColumn90 = IsYes(scratch) ? 1 : 0;
        text(r.reservedColumn91);
        integer(r.reservedColumn92);
        if (cut) {
            platform::DebugPrintf("LoadShipDataTable() - %s row %d ends after %d of 92 columns\n", path, rows, column);
            return -1;
        }
        UnderscoresToBlanks(r.displayName);
        // ReadGunTable converts its keys the same way, so a gun key from a ship row can be passed
        // to FindGun as it is.
        UnderscoresToBlanks(r.mainGunKey);
        UnderscoresToBlanks(r.secondaryGunKey);
        UnderscoresToBlanks(r.tertiaryGunKey);
        UnderscoresToBlanks(r.torpedoKey);
        if (r.torpedoMountCount < 0 || r.torpedoMountCount > 4) {
            platform::DebugPrintf(
                "WARNING: %s row %d: torpedo mount count %d kept within 0..4\n", path, rows, r.torpedoMountCount);
            // The warning comes first so that it shows the value from the file: 6 is reported and
            // then stored as 4, -1 as 0.
            r.torpedoMountCount = r.torpedoMountCount < 0 ? 0 : 4;
        }
    }
    // Too few rows is only a warning, and rows beyond the table size are not read. Callers should
    // go by the returned count.
    if (rows < kMaxShipClasses)
        platform::DebugPrintf("WARNING: %s holds %d of %d classes\n", path, rows, kMaxShipClasses);
    return rows;
}

int LoadShipDataTable(ShipClassData* table)
{
    const char* path = "data\\DataTable.txt";
    FILE* file = platform::OpenFile(path, "r");
    if (!file) {
        // Cleared here as well, so a missing file does not leave old rows behind.
        memset(table, 0, sizeof(ShipClassData) * kMaxShipClasses);
        platform::DebugPrintf("LoadShipDataTable() - cannot open %s\n", path);
        return -1;
    }
    int rows = ReadShipDataTable(file, table, path);
    fclose(file);
    return rows;
}

// Unlike the ship table, a gun keeps to one line, and a short line costs only its own missing
// fields. Blank lines are skipped and take no row.
int ReadGunTable(FILE* file, GunData* table, const char* path)
{
    memset(table, 0, sizeof(GunData) * kMaxGuns);
    char line[2048];
    for (int i = 0; i < 2; ++i) {
        if (!fgets(line, sizeof line, file)) {
            platform::DebugPrintf("LoadGunTable() - %s has no header\n", path);
            return -1;
        }
    }
    int rows = 0;
    while (rows < kMaxGuns && fgets(line, sizeof line, file)) {
        // Cutting at the first CR or LF handles both kinds of line ending.
        line[strcspn(line, "\r\n")] = '\0';
        if (line[0] == '\0')
            continue;
        GunData& g = table[rows];
        // These point into line, so they hold only until the next fgets. An empty field between
        // two tabs keeps its place, and anything after the twelfth field is dropped.
        char* fields[12] = {};
        int count = 0;
        char* p = line;
        while (count < 12) {
            fields[count++] = p;
            char* tab = strchr(p, '\t');
            if (!tab)
                break;
            *tab = '\0';
            p = tab + 1;
        }
        if (count < 12)
            platform::DebugPrintf("WARNING: %s gun %d has %d of 12 fields; the rest count as 0\n", path, rows, count);
        CopyField(g.name, fields[0], path, rows);
        CopyField(g.shortName, count > 1 ? fields[1] : "", path, rows);
        CopyField(g.key, count > 2 ? fields[2] : "", path, rows);
        // Listed in column order, starting at field 3. A line with 5 fields fills maxElevation and
        // muzzleVelocity and leaves the other seven at 0.
        float* numbers[9] = { &g.maxElevation, &g.muzzleVelocity, &g.maxRange, &g.elevationRate, &g.reloadTime,
            &g.reservedColumn9, &g.trainingRate, &g.damage, &g.penetration };
        for (int i = 0; i < 9; ++i)
            *numbers[i] = (3 + i < count) ? strtof(fields[3 + i], nullptr) : 0.0f;
        ++rows;
    }
    for (int r = 0; r < rows; ++r) {
        GunData& g = table[r];
        // Turns "15in" into 15, an inch mark and a blank, in both name and shortName. The key
        // keeps its letters and only loses underscores: "15in_A" is found as "15in A". Stopping at
        // 29 means p + 1 reaches byte 30 at most, so the zero in byte 31 survives.
        for (int p = 0; p < 30; ++p) {
            if (g.name[p] == '_')
                g.name[p] = ' ';
            if (g.key[p] == '_')
                g.key[p] = ' ';
            if (g.shortName[p] == 'i') {
                g.shortName[p] = '"';
                g.shortName[p + 1] = ' ';
            }
            if (g.name[p] == 'i') {
                g.name[p] = '"';
                g.name[p + 1] = ' ';
            }
        }
    }
    if (rows < kMaxGuns)
        platform::DebugPrintf("WARNING: %s holds %d of %d guns\n", path, rows, kMaxGuns);
    return rows;
}

int LoadGunTable(GunData* table)
{
    const char* path = "Data\\Guns.txt";
    FILE* file = platform::OpenFile(path, "r");
    if (!file) {
        // Same rule as for ships: after a failed open the table is empty, not stale.
        memset(table, 0, sizeof(GunData) * kMaxGuns);
        platform::DebugPrintf("LoadGunTable() - cannot open %s\n", path);
        return -1;
    }
    int rows = ReadGunTable(file, table, path);
    fclose(file);
    return rows;
}

// Ignores case and returns the first match. A count of -1 from a failed load is harmless: the loop
// does not run and the result is -1.
int FindShipClass(const ShipClassData* table, int count, const char* name)
{
    if (!name)
        return -1;
    for (int i = 0; i < count; ++i) {
        if (strcasecmp(table[i].displayName, name) == 0)
            return i;
    }
    return -1;
}

// Expects the key with blanks, as ReadGunTable stores it; an underscore in the argument will not
// match a converted one.
int FindGun(const GunData* table, int count, const char* key)
{
    if (!key)
        return -1;
    for (int i = 0; i < count; ++i) {
        if (strcasecmp(table[i].key, key) == 0)
            return i;
    }
    return -1;
}
