/*
 * Loads the torpedo types from a tab-separated text file and finds them by key. ReadTorpedoTable
 * drops the first line, splits each row into up to 13 fields, then tidies the names in a second
 * pass. Rows that are not read stay zeroed, so callers should pass the returned row count on to
 * FindTorpedoType.
 */
#include "ships/TorpedoData.h"

#include "platform/Files.h"
#include "platform/Log.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Takes at most 31 characters and zeroes the rest of the 32-byte field, so the text is cut if too
// long but always terminated.
void CopyText(char* field, const char* text)
{
    size_t n = strnlen(text, 31);
    memset(field, 0, 32);
    memcpy(field, text, n);
}

// Lines before each row: rows 7, 8 and 9 each follow two lines that are not rows.
int LinesSkippedBefore(int row)
{
    return (row >= 7 && row <= 9) ? 2 : 0;
}

} // namespace

// The table must have room for kMaxTorpedoTypes rows, as all of them are cleared first. The file
// stays open for the caller to close.
int ReadTorpedoTable(FILE* file, TorpedoData* table, const char* path)
{
    memset(table, 0, sizeof(TorpedoData) * kMaxTorpedoTypes);
    char line[2048];
    if (!fgets(line, sizeof line, file)) {
        platform::DebugPrintf("LoadTorpedoTable() - %s is empty\n", path);
        return -1;
    }
    int rows = 0;
    for (; rows < kMaxTorpedoTypes; ++rows) {
        bool ended = false;
        for (int s = 0; s < LinesSkippedBefore(rows) && !ended; ++s)
            ended = !fgets(line, sizeof line, file);
        if (ended || !fgets(line, sizeof line, file))
            break;
        line[strcspn(line, "\r\n")] = '\0';
        char* fields[13] = {};
        int count = 0;
        char* p = line;
        // Splits the line in place and keeps empty fields, so a blank column does not shift the
        // ones after it. Text after a thirteenth field is dropped.
        while (count < 13) {
            fields[count++] = p;
            char* tab = strchr(p, '\t');
            if (!tab)
                break;
            *tab = '\0';
            p = tab + 1;
        }
        TorpedoData& t = table[rows];
        CopyText(t.displayName, fields[0]);
        CopyText(t.typeKey, count > 1 ? fields[1] : "");
        float* numbers[10] = { &t.warhead, &t.range[0], &t.range[1], &t.range[2], &t.speed[0], &t.speed[1], &t.speed[2],
            &t.reserved[0], &t.reserved[1], &t.reserved[2] };
        // A missing column reads as 0, and so does one that does not start with a number.
        for (int i = 0; i < 10; ++i)
            *numbers[i] = (2 + i < count) ? strtof(fields[2 + i], nullptr) : 0.0f;
        CopyText(t.note, count > 12 ? fields[12] : "");
        if (count < 12)
            platform::DebugPrintf("WARNING: %s torpedo %d has %d of 13 fields\n", path, rows, count);
    }
    for (int r = 0; r < rows; ++r) {
        TorpedoData& t = table[r];
        // Underscores become spaces in the keys too, so a key to look up must be written with
        // spaces.
        for (int p = 0; p < 30; ++p) {
            if (t.displayName[p] == '_')
                t.displayName[p] = ' ';
            if (t.typeKey[p] == '_')
                t.typeKey[p] = ' ';
        }
        for (int p = 0; p < 30; ++p) {
            // Turns an inch mark such as "21in" into 21" followed by a space. Stopping at 30 keeps
            // the write to p + 1 clear of the terminator.
            if (t.displayName[p] == 'i') {
                t.displayName[p] = '"';
                t.displayName[p + 1] = ' ';
            }
        }
    }
    if (rows < kMaxTorpedoTypes)
        platform::DebugPrintf("WARNING: %s holds %d of %d torpedo types\n", path, rows, kMaxTorpedoTypes);
    return rows;
}

int LoadTorpedoTable(TorpedoData* table)
{
    const char* path = "Data\\Torps.txt";
    FILE* file = platform::OpenFile(path, "r");
    if (!file) {
        memset(table, 0, sizeof(TorpedoData) * kMaxTorpedoTypes);
        platform::DebugPrintf("LoadTorpedoTable() - cannot open %s\n", path);
        return -1;
    }
    int rows = ReadTorpedoTable(file, table, path);
    fclose(file);
    return rows;
}

// A null key finds nothing, and neither does a count of -1 from a failed load.
int FindTorpedoType(const TorpedoData* table, int count, const char* key)
{
    if (!key)
        return -1;
    for (int i = 0; i < count; ++i) {
        if (strcasecmp(table[i].typeKey, key) == 0)
            return i;
    }
    return -1;
}
