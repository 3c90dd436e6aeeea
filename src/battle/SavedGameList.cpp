/*
 * Fills, selects from and types into the saved-game list that savedGameList holds.
 * EnumerateSavedGames walks the folder, drops files that fail the CRC or the header probes, and
 * puts the rest into the autosave row or the eight list rows from scrollOffset on.
 * HitTestSavedGameRow and SelectSavedGameRow work on those rows, so the list must be filled before
 * a click is handled. A click copies the row's name without its extension into typedName, the same
 * text EditSaveName changes.
 */
#include "battle/SavedGameList.h"

#include "base/Utilities.h"
#include "battle/SavedGame.h"
#include "platform/Files.h"
#include "platform/Log.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

SavedGameListState savedGameList;

namespace {

// Opens "savedgames\<file>" and reads its header; the name is cut at 25 characters.
bool ReadHeader(const char* fileName, SavedGameHeader& header, std::string& path)
{
    char name[kSavedGameRowName + 1];
    snprintf(name, sizeof name, "%s", fileName ? fileName : "");
    path = platform::PathInFolder("savedgames", name);
    if (path.empty())
        return false;
    FILE* file = platform::OpenFile(path, "rb");
    if (!file)
        return false;
    // A file shorter than the header gives false and may leave the header partly filled, so
    // callers use it only on true.
    bool ok = fread(&header, 1, sizeof header, file) == sizeof header;
    fclose(file);
    // The text comes from the file and may lack an end; the last of its 80 bytes is forced to null
    // so that it can be read as a string.
    header.text[kSavedGameHeaderText - 1] = '\0';
    return ok;
}

// A campaign save: its format number (41) first, its navies in the plain bytes 100..107.
constexpr int32_t kCampaignSaveFormat = 41;
bool CampaignSaveProbe(const std::string& path, int* navy0, int* navy1)
{
    FILE* file = platform::OpenFile(path, "rb");
    if (!file)
        return false;
    // Bytes 100 to 107 hold two 4-byte navies, so 108 bytes are enough; a shorter file is refused.
    uint8_t head[108];
    bool ok = fread(head, 1, sizeof head, file) == sizeof head;
    fclose(file);
    int32_t format = 0, navies[2] = {};
    if (ok) {
        memcpy(&format, head, sizeof format);
        memcpy(navies, head + 100, sizeof navies);
    }
    // The list draws the navies' flags, so a file naming another navy is not listed.
    if (!ok || format != kCampaignSaveFormat || navies[0] < 0 || navies[0] > 3 || navies[1] < 0 || navies[1] > 3)
        return false;
    *navy0 = navies[0];
    *navy1 = navies[1];
    return true;
}

bool InRow(int x, int y, int left, int top, int right, int bottom)
{
    return x >= left && x < right && y >= top && y < bottom;
}

} // namespace

bool IsSavedGameCompatible(const char* fileName)
{
    SavedGameHeader header;
    std::string path;
    if (!ReadHeader(fileName, header, path))
        return false;
    int format = 0;
    // A file that is no saved game at all (-1) gives false without the warning.
    int check = CheckSavedGameHeader(header.text, &format);
    if (check == 0)
        platform::DebugPrintf("WARNING: File \"%s\" Incompatible version number %d (current is %d)\n", path.c_str(),
            format, kSavedGameFormat);
    return check == 1;
}

bool ReadSavedGameInfo(const char* fileName, int* navy0, int* navy1)
{
    SavedGameHeader header;
    std::string path;
    if (!ReadHeader(fileName, header, path) || CheckSavedGameHeader(header.text, nullptr) != 1)
        return false;
    *navy0 = header.navy[0];
    *navy1 = header.navy[1];
    return true;
}

void EnumerateSavedGames()
{
    SavedGameListState& l = savedGameList;
    bool battles = l.mode == LIST_BATTLE_SAVES;
    const char* autosaveName = battles ? "autosave.tm" : "autosave.csv";
    l.autosavePresent = 0;
    memset(&l.autosave, 0, sizeof l.autosave);
    for (SavedGameRow& row : l.rows)
        memset(&row, 0, sizeof row);

    // valid counts the files that passed the checks, those scrolled past included; filled counts
    // the list rows in use.
    int valid = 0;
    int filled = 0;
    for (const std::string& name : platform::ListDirectory("savedgames", battles ? "*.tm" : "*.csv")) {
        // Longer names do not fit a row and are not listed.
        if (name.size() >= kSavedGameRowName)
            continue;
        std::string path = platform::PathInFolder("SavedGames", name);
        // A file with a CRC other than 0 is dropped before its header is looked at, and does not
        // count as valid.
        if (path.empty() || CalculateFileCRC(path) != 0)
            continue;
        int navy0 = 0, navy1 = 0;
        if (battles ? !IsSavedGameCompatible(name.c_str()) : !CampaignSaveProbe(path, &navy0, &navy1))
            continue;
        ++valid;
        if (valid <= l.scrollOffset)
            continue;
        if (battles)
            ReadSavedGameInfo(name.c_str(), &navy0, &navy1);
        if (strcasecmp(name.c_str(), autosaveName) == 0) {
            snprintf(l.autosave.name, sizeof l.autosave.name, "%s", name.c_str());
            l.autosave.navy[0] = navy0;
            l.autosave.navy[1] = navy1;
            l.autosavePresent = 1;
            continue;
        }
        // The file that finds the rows full is already counted: at offset 0 the ninth makes valid
        // 9, and 9 - 8 = 1 leaves the offset below alone.
        if (filled == kSavedGameRows)
            break;
        SavedGameRow& row = l.rows[filled++];
        snprintf(row.name, sizeof row.name, "%s", name.c_str());
        row.navy[0] = navy0;
        row.navy[1] = navy1;
    }
    // Keeps the offset from running past the end: with 10 valid files and an offset of 5 it
    // becomes 2. The next call fills the rows from there.
    if (valid - kSavedGameRows < l.scrollOffset)
        l.scrollOffset = valid - kSavedGameRows;
    if (l.scrollOffset < 0)
        l.scrollOffset = 0;
}

int HitTestSavedGameRow(int x, int y)
{
    const SavedGameListState& l = savedGameList;
    if (l.autosavePresent && InRow(x, y, 175, 89, 366, 124))
        return -1;
    // Rows are 33 apart but 35 high, so neighbours share two lines: y = 171 lies in rows 0 and 1,
    // and the lower index wins.
    for (int i = 0; i < kSavedGameRows; ++i) {
        if (l.rows[i].name[0] && InRow(x, y, 175, 138 + 33 * i, 366, 173 + 33 * i))
            return i;
    }
    return -2;
}

bool SelectSavedGameRow(int x, int y, bool keepSelection, double now)
{
    SavedGameListState& l = savedGameList;
    int row = HitTestSavedGameRow(x, y);
    if (row == -2) {
        if (!keepSelection) {
            l.selectedRow = -2;
            l.typedName[0] = '\0';
        }
        return false;
    }
    bool doubleClick = false;
    // Only a second click on the row already selected can be a double click; a click on another
    // row just moves the selection.
    if (row == l.selectedRow)
        doubleClick = now - l.lastClickTime < 1.0;
    else
        l.selectedRow = row;
    const char* name = row == -1 ? "autosave" : StripFileExtension(l.rows[row].name);
    // The name may lie in StripFileExtension's static buffer, so it is copied out here; 24
    // characters and the null fill typedName.
    size_t length = strnlen(name, kSavedGameRowName - 1);
    memcpy(l.typedName, name, length);
    l.typedName[length] = '\0';
    l.lastClickTime = now;
    return doubleClick;
}

const char* StripFileExtension(const char* name)
{
    // The next call overwrites the result. Null gives an empty name, and "a.b.tm" gives "a".
    static char buffer[256];
    snprintf(buffer, sizeof buffer, "%s", name ? name : "");
    if (char* dot = strchr(buffer, '.'))
        *dot = '\0';
    return buffer;
}

void EditSaveName(const char* typed)
{
    if (!typed)
        return;
    char* name = savedGameList.typedName;
    size_t count = strlen(typed);
    if (count > 0 && typed[count - 1] == '\n')
        --count;
    if (count > kSaveNameLength)
        count = kSaveNameLength;
    for (size_t i = 0; i < count; ++i) {
        // Measured anew for each character, because a backspace shortens the name: "AB",
        // backspace, "C" leaves "AC".
        size_t length = strlen(name);
        char c = typed[i];
        if (c == 8) {
            if (length > 0)
                name[length - 1] = '\0';
        } else if (length < kSaveNameLength) {
            // Only characters a file name may hold: a typed name never leaves the saved-games folder.
            char probe[3] = { 'a', c, '\0' };
            if (!platform::IsSafeFileName(probe, 2))
                continue;
            name[length] = c;
            name[length + 1] = '\0';
        }
    }
}
