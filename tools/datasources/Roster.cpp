/*
 * Reads the master ship list and the historical names, checking them row by row against the class
 * table and turning good rows into records. Both readers work alike: load the lines, pass over
 * blank and # lines, take the first line with the right number of columns as the header, then
 * check the rest. A bad row is reported through Diagnostics and skipped while reading goes on, so
 * one run shows many mistakes. Success means that the reader added no message; after a failure the
 * output vector can still hold the good rows.
 */
#include "Roster.h"

#include <map>

namespace datasrc {

namespace {

// The order is the navy number used throughout: NavyFromName returns the index, and ReadMasterList
// shifts a campaign bit by it. Reordering the names would change the meaning of both.
const char* const kNavies[4] = { "USN", "RN", "KM", "IJN" };

std::string FileName(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The # is looked for after trimming, so an indented comment line is skipped too.
bool IsCommentOrBlank(const std::string& text)
{
    std::string t = Trim(text);
    return t.empty() || t[0] == '#';
}

// month must be 1 to 12, as it indexes the table unchecked; ParseCalendarDate tests it before
// calling.
int DaysInMonth(int month, int year)
{
    static const int days[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    if (month == 2 && year % 4 == 0)
        return 29; // within 1935..1999 every fourth year is a leap year
    return days[month - 1];
}

} // namespace

const char* NavyName(int navy)
{
    return (navy >= 0 && navy < 4) ? kNavies[navy] : "?";
}

// The match is exact, so "usn" or a name with a blank around it gives -1.
int NavyFromName(const std::string& text)
{
    for (int i = 0; i < 4; i++) {
        if (text == kNavies[i])
            return i;
    }
    return -1;
}

// date is written only when the whole text is good, and why only when it is not, so a failed call
// leaves the caller's date as it was.
bool ParseCalendarDate(const std::string& text, CalendarDate& date, std::string& why)
{
    // The length is tested first, which keeps the two index reads and the substr calls below
    // inside the text.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        why = "\"" + text + "\" is not a date written YYYY-MM-DD";
        return false;
    }
    long y = 0, m = 0, d = 0;
    if (!ParseInt(text.substr(0, 4), y) || !ParseInt(text.substr(5, 2), m) || !ParseInt(text.substr(8, 2), d)) {
        why = "\"" + text + "\" is not a date written YYYY-MM-DD";
        return false;
    }
    if (y < 1935 || y > 1999) {
        why = "date " + text + " is out of range; the game's dates run from 1935-01-01 to 1999-12-31";
        return false;
    }
    // The tests run left to right, so DaysInMonth sees a month already known to be 1 to 12. For
    // 1941-02-29 the remainder of 1941 by 4 is 1, the limit is 28 and the date is refused;
    // 1944-02-29 passes.
    if (m < 1 || m > 12 || d < 1 || d > DaysInMonth(static_cast<int>(m), static_cast<int>(y))) {
        why = "date " + text + " does not exist";
        return false;
    }
    date.year = static_cast<int>(y);
    date.month = static_cast<int>(m);
    date.day = static_cast<int>(d);
    return true;
}

int FindMasterShip(const std::vector<MasterShipSource>& ships, int navy, const std::string& name)
{
    for (size_t i = 0; i < ships.size(); i++) {
        if (ships[i].navy == navy && EqualNoCase(ships[i].name, name))
            return static_cast<int>(i);
    }
    return -1;
}

bool ReadMasterList(
    const std::string& path, const ShipTables& tables, std::vector<MasterShipSource>& ships, Diagnostics& diag)
{
    std::string file = FileName(path);
    std::vector<SourceLine> lines;
    if (!ReadLines(path, lines, diag))
        return false;
    // diag may already hold messages of other sources, so success is judged by growth from this
    // count and not by an empty list.
    size_t errorsBefore = diag.Messages().size();
    ships.clear();
    bool headerSeen = false;
    for (const SourceLine& l : lines) {
        if (IsCommentOrBlank(l.text))
            continue;
        std::vector<std::string> f = Split(l.text, ',');
        // Fields 0 to 7 are indexed freely below, which this count makes possible.
        if (static_cast<int>(f.size()) != kMasterListColumns) {
            diag.Error(file, l.number,
                "line has " + std::to_string(f.size()) + " columns, expected " + std::to_string(kMasterListColumns)
                    + " (navy,class,name,shortName,inService,until,available,campaigns)");
            continue;
        }
        for (std::string& item : f)
            item = Trim(item);
        // A first line that does not begin with "navy" is reported but then still read as a ship,
        // so its own mistakes show up in the same run.
        if (!headerSeen) {
            headerSeen = true;
            if (f[0] == "navy")
                continue;
            diag.Error(file, l.number, "the column header line is missing");
        }
        MasterShipSource s;
        s.line = l.number;
        // ok gathers the outcome of the checks instead of leaving at the first mistake, so one
        // line can report several.
        bool ok = true;
        s.navy = NavyFromName(f[0]);
        if (s.navy < 0) {
            diag.Error(file, l.number, "navy \"" + f[0] + "\" is not one of USN, RN, KM, IJN");
            ok = false;
        }
        int row = FindClass(tables, f[1]);
        if (row < 0) {
            diag.Error(file, l.number, "class \"" + f[1] + "\" is not in DataTable.txt");
            ok = false;
        } else {
            // Class and type are copied from the table row, so later comparisons use the table's
            // own spelling.
            s.className = tables.classes[row].displayName;
            s.typeName = tables.classes[row].typeName;
            // The navies are compared only when the navy column was understood; otherwise one
            // typing mistake would be reported twice.
            if (s.navy >= 0 && tables.classes[row].navy != f[0]) {
                diag.Error(file, l.number,
                    "class \"" + f[1] + "\" belongs to the " + tables.classes[row].navy + ", not the " + f[0]);
                ok = false;
            }
        }
        s.name = f[2];
        s.shortName = f[3];
        // Both names obey the same length rule, so label and text are paired and checked by one
        // loop. The limit of 19 leaves one byte of the 20-byte field for the end of the text.
        const std::pair<const char*, const std::string*> texts[2]
            = { { "name", &s.name }, { "short name", &s.shortName } };
        for (const auto& t : texts) {
            if (t.second->empty()) {
                diag.Error(file, l.number, std::string(t.first) + " is empty");
                ok = false;
            } else if (static_cast<int>(t.second->size()) > kShipNameMax) {
                diag.Error(file, l.number,
                    std::string(t.first) + " \"" + *t.second + "\" is longer than " + std::to_string(kShipNameMax)
                        + " characters");
                ok = false;
            }
        }
        // The order of the pointers matches columns 4, 5 and 6.
        CalendarDate* dates[3] = { &s.inService, &s.until, &s.available };
        for (int k = 0; k < 3; k++) {
            std::string why;
            if (!ParseCalendarDate(f[4 + k], *dates[k], why)) {
                diag.Error(file, l.number, why);
                ok = false;
            }
        }
        // A date that failed to parse keeps its default of 1935-01-01, so dates are compared only
        // while the line is good. Equal dates pass.
        if (ok && s.until < s.inService) {
            diag.Error(file, l.number, "in service until " + f[5] + " lies before in service from " + f[4]);
            ok = false;
        }
        if (ok && s.available < s.inService) {
            diag.Error(file, l.number, "available from " + f[6] + " lies before in service from " + f[4]);
            ok = false;
        }
        // A lone - leaves the mask at 0. "USN+KM" sets bits 0 and 2, giving 1 + 4 = 5; a navy
        // named twice changes nothing.
        if (f[7] != "-") {
            for (const std::string& token : Split(f[7], '+')) {
                int navy = NavyFromName(token);
                if (navy < 0) {
                    diag.Error(file, l.number, "campaign \"" + token + "\" is not one of USN, RN, KM, IJN (or -)");
                    ok = false;
                } else {
                    s.campaignMask |= 1u << navy;
                }
            }
        }
        if (!ok)
            continue;
        // The search covers the ships accepted so far, so a line rejected earlier does not block a
        // corrected copy further down.
        int other = FindMasterShip(ships, s.navy, s.name);
        if (other >= 0) {
            diag.Error(file, l.number,
                "ship \"" + s.name + "\" of the " + f[0] + " is already on line " + std::to_string(ships[other].line));
            continue;
        }
        ships.push_back(s);
    }
    if (!headerSeen)
        diag.Error(file, 0, "holds no ships");
    return diag.Messages().size() == errorsBefore;
}

bool ReadHistoricalNames(
    const std::string& path, const ShipTables& tables, std::vector<HistoricalName>& names, Diagnostics& diag)
{
    std::string file = FileName(path);
    std::vector<SourceLine> lines;
    if (!ReadLines(path, lines, diag))
        return false;
    size_t errorsBefore = diag.Messages().size();
    names.clear();
    bool headerSeen = false;
    // Starting at -1 makes row 0 the only row the first accepted name may belong to, by the
    // lastRow + 1 test below.
    int lastRow = -1;
    std::map<int, int> counts;
    for (const SourceLine& l : lines) {
        if (IsCommentOrBlank(l.text))
            continue;
        std::vector<std::string> f = Split(l.text, ',');
        if (f.size() != 2) {
            diag.Error(file, l.number, "line has " + std::to_string(f.size()) + " columns, expected 2 (classKey,name)");
            continue;
        }
        if (!headerSeen) {
            headerSeen = true;
            if (f[0] == "classKey")
                continue;
            diag.Error(file, l.number, "the column header line is missing");
        }
        HistoricalName n { l.number, f[0], f[1] };
        int row = -1;
        for (size_t i = 0; i < tables.classes.size(); i++) {
            if (tables.classes[i].classKey == n.classKey)
                row = static_cast<int>(i);
        }
        if (row < 0) {
            diag.Error(file, l.number, "class key \"" + n.classKey + "\" is not a class key of DataTable.txt");
            continue;
        }
        if (n.name.empty() || static_cast<int>(n.name.size()) > kHistoricalNameMax
            || n.name.find(' ') != std::string::npos) {
            diag.Error(file, l.number,
                "name \"" + n.name + "\" must hold 1 to " + std::to_string(kHistoricalNameMax)
                    + " characters with underscores for blanks");
            continue;
        }
        // Every class has names, so the classes follow each other row by row.
        if (row != lastRow && row != lastRow + 1) {
            // The message names the class in progress and the one after it. With row 0 current, a
            // name for row 2 gets "row 0's key or row 1's key". Before the first name there is no
            // current class, so substr(4) cuts the leading " or ".
            std::string next = lastRow + 1 < static_cast<int>(tables.classes.size())
                ? " or " + tables.classes[lastRow + 1].classKey
                : "";
            std::string current = lastRow >= 0 ? tables.classes[lastRow].classKey : "";
            diag.Error(file, l.number,
                "class " + n.classKey + " is out of place; names are grouped by class in the order of DataTable.txt"
                    + " and this line must name " + (current.empty() ? next.substr(4) : current + next));
            // lastRow stays put, so further names of the misplaced class are reported as well.
            continue;
        }
        lastRow = row;
        counts[row]++;
        names.push_back(n);
    }
    // The order test cannot notice classes left out at the end of the table, so the counts are
    // checked once the file is read.
    for (size_t i = 0; i < tables.classes.size(); i++) {
        if (!counts.count(static_cast<int>(i)))
            diag.Error(file, 0, "class " + tables.classes[i].classKey + " has no names");
    }
    return diag.Messages().size() == errorsBefore;
}

} // namespace datasrc
