/*
 * Checks a scenario ini file against the class table and the master ship list and fills a summary
 * of it. ParseIni first turns the text into groups of key and value; only if that adds no message
 * does ReadScenario go on to header, divisions and ships. SectionReader fetches and range-checks
 * values of one group, reporting mistakes with the line they stand on. Checks that span groups,
 * such as unused groups, side totals, navies and ship distances, come last because they need the
 * collected ships. The result is true when the whole run added no message.
 */
#include "Scenario.h"

#include <cmath>
#include <map>
#include <set>

namespace datasrc {

namespace {

// Position plus one is the month number kept in the summary, so the order must stay that of the
// calendar.
const char* const kMonths[12] = { "January", "February", "March", "April", "May", "June", "July", "August", "September",
    "October", "November", "December" };

// One key = value line, both parts trimmed; line is kept so that later range checks can point at
// it.
struct IniEntry {
    std::string key;
    std::string value;
    int line = 0;
};

// Entries stay in file order, and Find compares keys exactly, case included. The pointer it
// returns aims into entries and is good only while that vector does not grow.
struct IniSection {
    std::string name;
    int line = 0;
    std::vector<IniEntry> entries;
    const IniEntry* Find(const std::string& key) const
    {
        for (const IniEntry& e : entries) {
            if (e.key == key)
                return &e;
        }
        return nullptr;
    }
};

// The characters are listed here instead of calling isspace, which depends on the locale and is
// undefined for negative char values.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// a and b close in on the text from both ends; a < b stops them on a line of nothing but blanks,
// which gives an empty string.
std::string TrimBlanks(const std::string& text)
{
    size_t a = 0, b = text.size();
    while (a < b && IsBlank(text[a]))
        a++;
    while (b > a && IsBlank(text[b - 1]))
        b--;
    return text.substr(a, b - a);
}

// The game's ini grammar, but every line it would drop or misread is an error here.
bool ParseIni(const std::string& path, const std::string& file, std::vector<IniSection>& sections, Diagnostics& diag)
{
    std::vector<SourceLine> lines;
    if (!ReadLines(path, lines, diag))
        return false;
    size_t before = diag.Messages().size();
    std::set<std::string> names;
    for (const SourceLine& l : lines) {
        // The length is that of the raw line, before trimming, so indentation and trailing blanks
        // count towards the limit.
        if (l.text.size() > kIniLineMax) {
            diag.Error(file, l.number, "line is longer than " + std::to_string(kIniLineMax) + " characters");
            continue;
        }
        // Comments are recognised only at the start of a line; a ; or # after a value stays part
        // of the value.
        std::string t = TrimBlanks(l.text);
        if (t.empty() || t[0] == ';' || t[0] == '#')
            continue;
        if (t[0] == '[') {
            size_t close = t.find(']');
            if (close == std::string::npos) {
                diag.Error(file, l.number, "group header without ]");
                continue;
            }
            // The name is taken as written between the brackets, so [ VERSION ] with inner blanks
            // is a different group from [VERSION].
            std::string name = t.substr(1, close - 1);
            if (!names.insert(name).second)
                diag.Error(file, l.number, "group [" + name + "] appears twice; the game reads only the first");
            // A repeated group is still added as a group of its own. Its keys then land there and
            // are not mistaken for duplicates in the group before it.
            sections.push_back({ name, l.number, {} });
            continue;
        }
        // The first = divides the line, so "A = b = c" gives key A and value "b = c".
        size_t eq = t.find('=');
        if (eq == std::string::npos) {
            diag.Error(file, l.number, "line is neither a group header nor key = value");
            continue;
        }
        // This guards the sections.back() calls below, which need at least one group.
        if (sections.empty()) {
            diag.Error(file, l.number, "key before the first group");
            continue;
        }
        IniEntry e { TrimBlanks(t.substr(0, eq)), TrimBlanks(t.substr(eq + 1)), l.number };
        if (e.value.empty()) {
            diag.Error(file, l.number, "key " + e.key + " has no value; the game ignores it");
            continue;
        }
        if (e.value.size() > kIniValueMax) {
            diag.Error(file, l.number, "value of " + e.key + " is longer than " + std::to_string(kIniValueMax));
            continue;
        }
        // Only the current group is searched, since the same key, such as NAME, occurs in many
        // ship groups.
        if (sections.back().Find(e.key)) {
            diag.Error(file, l.number, "key " + e.key + " appears twice in its group; the game reads only the first");
            continue;
        }
        sections.back().entries.push_back(e);
    }
    return diag.Messages().size() == before;
}

// Key names a scenario may hold, by kind of group; numbered keys are matched by their pattern.
bool IsNumberedKey(const std::string& key, const std::string& prefix, const std::string& suffix, int low, int high)
{
    // The key must be longer than prefix and suffix together, so at least one character is left
    // between them and the subtraction below cannot wrap. "TORPMOUNT3TORPSLEFT" with prefix
    // TORPMOUNT and suffix TORPSLEFT leaves "3".
    if (key.size() <= prefix.size() + suffix.size() || key.compare(0, prefix.size(), prefix) != 0
        || key.compare(key.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    long n = -1;
    std::string digits = key.substr(prefix.size(), key.size() - prefix.size() - suffix.size());
    if (digits.size() > 1 && digits[0] == '0')
        return false;
    return ParseInt(digits, n) && n >= low && n <= high;
}

// Spellings are compared exactly, so tidying one here turns files that use the present form into
// errors. Briefing lines count as known up to 99, so a surplus one is reported by CheckLines
// against its count and not as an unknown key.
bool KnownHeaderKey(const std::string& k)
{
    static const std::set<std::string> keys = { "TITLE", "DESCRIPTION_LINECNT", "MONTH", "START_TIME_HOUR",
        "START_TIME_MINUTE", "YEAR", "BLUEBRIEFING_LINECNT", "REDBRIEFING_LINECNT", "V.CONDITION_BLUE",
        "V.CONDITION_RED", "VP_MODS", "AIR_SUPERIORITY", "LOCATION", "SEASTATE", "SUNRISE_HOUR", "SUNRISE_MINUTE",
        "SUNSET_HOUR", "SUNSET_MINUTE", "WIND_SPEED", "WIND_DIRECTION", "VISIBILITY", "RADARCONDITIONS",
        "GAMELENGTH_HOUR", "GAMELENGTH_MINUTE", "RAIN", "DDTRANSPORTS", "BLUE_TARGETBOX_X", "BLUE_TARGETBOX_Z",
        "BLUE_TARGETBOXDIM", "RED_TARGETBOX_X", "RED_TARGETBOX_Z", "RED_TARGETBOX_DIM", "BLUE_VICTORY_MODS",
        "RED_VICTORY_MODS", "BLUE_DISENGAGE_HEADING", "RED_DISENGAGE_HEADING", "BATTLETYPE", "BLUE_FORCE_TYPE",
        "RED_FORCE_TYPE", "MOVIE", "BLUE_NAVY", "RED_NAVY", "SEEDSAVE", "MOONPHASE" };
    return keys.count(k) || IsNumberedKey(k, "DESCRIPTION_LINE", "", 0, 9)
        || IsNumberedKey(k, "BLUEBRIEFING_LINE", "", 0, 99) || IsNumberedKey(k, "REDBRIEFING_LINE", "", 0, 99);
}

// Being known says nothing about the value: many of these keys are accepted here without their
// contents being looked at by ReadScenario.
bool KnownShipKey(const std::string& k)
{
    static const std::set<std::string> keys = { "NAME", "SHORTNAME", "TYPE", "CLASS", "NAVY", "XPOSITION", "YPOSITION",
        "ZPOSITION", "CREWQUALITY", "CREWFATIGUE", "NIGHTTRAINING", "CURRENTHITPOINTS", "CURRENTFLOATPOINTS",
        "CURRENTFIRECOUNT", "PROPULSIONSYSTEMPERCENTAGE", "PROPULSIONSYSTEMDAMAGE", "MANUEVERSYSTEMDIRECTION",
        "MANUEVERSYSTEMDAMAGE", "RADARTYPE", "RADARDAMAGE", "ELECTRICALSYSTEMDAMAGE", "BRIDGEDAMAGE",
        "DAMAGECONTROLPERCENTAGE", "DAMAGECONTROLDAMAGE", "CIWPERCENTAGE", "CIWDAMAGE", "DIRECTOR1DAMAGE",
        "DIRECTOR2DAMAGE", "SECONDARYGUNSFORECNT", "SECONDARYGUNSAFTCNT", "SECONDARYGUNSPORTCNT", "SECONDARYGUNSSTBCNT",
        "SECONDARYMAGDAMAGE", "SECONDARYMAGHE", "SECONDARYMAGCOM", "SECONDARYMAGAP", "MAGADAMAGE", "MAGAHE", "MAGAAP",
        "MAGACOM", "MAGBDAMAGE", "MAGBHE", "MAGBAP", "MAGBCOM" };
    if (keys.count(k) || IsNumberedKey(k, "SEARCHLIGHTP", "DAMAGE", 1, 4)
        || IsNumberedKey(k, "SEARCHLIGHTS", "DAMAGE", 1, 4) || IsNumberedKey(k, "TORPMOUNT", "TORPSLEFT", 1, 4)
        || IsNumberedKey(k, "TORPMOUNT", "DAMAGE", 1, 4))
        return true;
    // Three letters, one turret letter and DAMAGE make 3 + 1 + 6 = 10 characters. The exact size
    // keeps k[3] in range and rules out longer turret names.
    if (k.size() == 10 && k.compare(0, 3, "MGT") == 0 && k.compare(4, 6, "DAMAGE") == 0)
        return std::string(kTurretLetters).find(k[3]) != std::string::npos;
    return false;
}

// Typed access to one group. The value readers return true only for a value that is present and
// acceptable; a mistake is reported on the spot, so callers need the result only to decide whether
// to go on.
class SectionReader {
public:
    SectionReader(const std::string& file, const IniSection& s, Diagnostics& diag)
        : file(file)
        , section(s)
        , diag(diag)
    {
    }
    // A missing key has no line of its own, so the message points at the group's header.
    const IniEntry* Require(const std::string& key)
    {
        const IniEntry* e = section.Find(key);
        if (!e)
            diag.Error(file, section.line, "[" + section.name + "] lacks " + key);
        return e;
    }
    // Both bounds are included. With required false a missing key returns false silently, so false
    // does not by itself mean that an error was reported. The number is parsed into value before
    // the range test, so a rejected number can remain there.
    bool Int(const std::string& key, long low, long high, long& value, bool required = true)
    {
        const IniEntry* e = required ? Require(key) : section.Find(key);
        if (!e)
            return false;
        if (!ParseInt(e->value, value) || value < low || value > high) {
            diag.Error(file, e->line,
                key + " \"" + e->value + "\" is not a whole number from " + std::to_string(low) + " to "
                    + std::to_string(high));
            return false;
        }
        return true;
    }
    // Works as Int does, bounds included, and a rejected number can likewise remain in value.
    bool Float(const std::string& key, double low, double high, double& value, bool required = true)
    {
        const IniEntry* e = required ? Require(key) : section.Find(key);
        if (!e)
            return false;
        if (!ParseFloat(e->value, value) || value < low || value > high) {
            diag.Error(file, e->line, key + " \"" + e->value + "\" is not a number within its range");
            return false;
        }
        return true;
    }
    // The length is tested before the copy, so value keeps its earlier contents on failure.
    bool Text(const std::string& key, std::string& value, size_t maxLength, bool required = true)
    {
        const IniEntry* e = required ? Require(key) : section.Find(key);
        if (!e)
            return false;
        if (e->value.size() > maxLength) {
            diag.Error(file, e->line, key + " \"" + e->value + "\" is longer than " + std::to_string(maxLength));
            return false;
        }
        value = e->value;
        return true;
    }
    // The comparison is exact, case included, and the key is required. On failure value is
    // untouched, which lets callers recognise a missing choice by an empty string.
    bool OneOf(const std::string& key, const std::vector<std::string>& allowed, std::string& value)
    {
        const IniEntry* e = Require(key);
        if (!e)
            return false;
        for (const std::string& a : allowed) {
            if (e->value == a) {
                value = a;
                return true;
            }
        }
        // The allowed words are joined only for the message, with a comma before each word but the
        // first.
        std::string list;
        for (const std::string& a : allowed)
            list += (list.empty() ? "" : ", ") + a;
        diag.Error(file, e->line, key + " \"" + e->value + "\" is not one of " + list);
        return false;
    }
    // The caller passes the test that fits the kind of group, so one loop serves them all.
    void UnknownKeys(bool (*known)(const std::string&))
    {
        for (const IniEntry& e : section.entries) {
            if (!known(e.key))
                diag.Error(file, e.line, "unknown key " + e.key + " in [" + section.name + "]");
        }
    }

private:
    // These are references, so the file name, the group and the diagnostics must outlive the
    // reader. ReadScenario makes its readers as short-lived locals beside them.
    const std::string& file;
    const IniSection& section;
    Diagnostics& diag;
};

bool KnownDivisionKey(const std::string& k)
{
    static const std::set<std::string> keys = { "DIVISIONNAME", "ENCUMBERED", "SIDE", "FORMATION", "FORMATIONHEADING",
        "FORMATIONSPACING", "SPEED", "SHIPCNT", "FLAGSHIPINDEX" };
    return keys.count(k) != 0;
}

bool KnownVersionKey(const std::string& k)
{
    return k == "VERSIONNUMBER";
}
bool KnownInfoKey(const std::string& k)
{
    return k == "DIVISIONCNT";
}

// The Roster.cpp function of this name is local to that file. Scenario years are held to 1939 to
// 1945, where every fourth year is a leap year; month must be 1 to 12.
int DaysInMonth(int month, int year)
{
    static const int days[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return (month == 2 && year % 4 == 0) ? 29 : days[month - 1];
}

// Lines of one text block: LINECNT lines, all present, each numbered key used.
void CheckLines(SectionReader& r, const IniSection& s, const std::string& file, const std::string& countKey,
    const std::string& linePrefix, long maxLines, std::string& joined, const char* separator, Diagnostics& diag)
{
    long count = 0;
    // Without a usable count there is nothing to measure the lines against, so the block is left
    // after the one message.
    if (!r.Int(countKey, 0, maxLines, count))
        return;
    for (long i = 0; i < count; i++) {
        std::string text;
        // The separator follows each line, the last included, and counts towards the length the
        // caller tests: two lines of 5 characters with a newline give 12.
        if (r.Text(linePrefix + std::to_string(i), text, kIniValueMax))
            joined += text + separator;
    }
    for (const IniEntry& e : s.entries) {
        if (IsNumberedKey(e.key, linePrefix, "", static_cast<int>(count), 99))
            diag.Error(file, e.line, e.key + " lies past " + countKey + " and is never read");
    }
}

} // namespace

// Divisions are counted up and ships appended without clearing, so summary must come in fresh.
// After a false return it may be partly filled. roster and tables are expected to be loaded
// already.
bool ReadScenario(const std::string& path, const std::string& file, const ShipTables& tables,
    const std::vector<MasterShipSource>& roster, ScenarioSummary& summary, Diagnostics& diag)
{
    size_t before = diag.Messages().size();
    std::vector<IniSection> sections;
    // Stopping here avoids a trail of follow-on messages about groups or keys that a broken line
    // hid.
    if (!ParseIni(path, file, sections, diag))
        return false;
    // The map points into sections, which must not change from here on. ParseIni has refused
    // repeated names, so no group hides another.
    std::map<std::string, const IniSection*> byName;
    for (const IniSection& s : sections)
        byName[s.name] = &s;
    auto section = [&](const std::string& name) -> const IniSection* {
        auto it = byName.find(name);
        if (it == byName.end()) {
            diag.Error(file, 0, "group [" + name + "] is missing");
            return nullptr;
        }
        return it->second;
    };

    if (const IniSection* s = section("VERSION")) {
        SectionReader r(file, *s, diag);
        r.UnknownKeys(KnownVersionKey);
        long version = 0;
        r.Int("VERSIONNUMBER", kScenarioMinVersion, 1000, version);
    }
    const IniSection* header = section("SCENARIODATA");
    if (header) {
        SectionReader r(file, *header, diag);
        r.UnknownKeys(KnownHeaderKey);
        r.Text("TITLE", summary.title, kScenarioTextMax);
        std::string description;
        // Ten lines match the numbers 0 to 9 that KnownHeaderKey accepts. The length tested next
        // includes one newline per line.
        CheckLines(r, *header, file, "DESCRIPTION_LINECNT", "DESCRIPTION_LINE", 10, description, "\n", diag);
        if (description.size() > kScenarioTextMax)
            diag.Error(file, header->line, "the description lines add up to more than 511 characters");
        for (const char* side : { "BLUE", "RED" }) {
            std::string briefing;
            std::string countKey = std::string(side) + "BRIEFING_LINECNT";
            long count = 0;
            // The count is looked at directly first, because CheckLines with its limit of 1 would
            // say only that the number is out of range, not why one line is wanted.
            if (const IniEntry* e = header->Find(countKey); e && ParseInt(e->value, count) && count > 1)
                diag.Error(file, e->line,
                    "briefing lines are joined without a blank between them; write the briefing on one line");
            CheckLines(r, *header, file, countKey, std::string(side) + "BRIEFING_LINE", 1, briefing, "", diag);
            if (briefing.size() > kScenarioTextMax)
                diag.Error(file, header->line, std::string(side) + " briefing is longer than 511 characters");
        }
        std::string month;
        // The two pointers select the vector's range constructor, so the list holds the twelve
        // names. They cannot be taken as two strings, since a pointer to a pointer does not
        // convert to one.
        if (r.OneOf("MONTH", { kMonths, kMonths + 12 }, month)) {
            for (int m = 0; m < 12; m++) {
                if (month == kMonths[m])
                    summary.month = m + 1;
            }
        }
        long v = 0;
        // The year is stored only when in range, which the service check further down relies on,
        // as it does for the month.
        if (r.Int("YEAR", 1939, 1945, v))
            summary.year = static_cast<int>(v);
        // The values feed the day test below. With sunrise 6:30 and sunset 18:15, a start at 6:29
        // is night, 6:30 and 18:14 are day, and 18:15 is night. A missing key leaves its 0, but
        // then the run has failed anyway.
        long h = 0, m = 0, rh = 0, rm = 0, sh = 0, sm = 0;
        r.Int("START_TIME_HOUR", 0, 23, h);
        r.Int("START_TIME_MINUTE", 0, 59, m);
        r.Int("SUNRISE_HOUR", 0, 23, rh);
        r.Int("SUNRISE_MINUTE", 0, 59, rm);
        r.Int("SUNSET_HOUR", 0, 23, sh);
        r.Int("SUNSET_MINUTE", 0, 59, sm);
        summary.startHour = static_cast<int>(h);
        summary.startMinute = static_cast<int>(m);
        // The game's day test: strictly between the hours, or on the edge hours by the minutes.
        summary.day = (rh < h && h < sh) || (h == rh && m >= rm) || (h == sh && m < sm);
        r.OneOf("LOCATION", { "North Atlantic", "South Pacific" }, summary.location);
        r.OneOf("BLUE_NAVY", { "USN", "RN", "KM", "IJN" }, summary.navies[0]);
        r.OneOf("RED_NAVY", { "USN", "RN", "KM", "IJN" }, summary.navies[1]);
        // From here to MOVIE the values are only range-checked; v is overwritten by the next call
        // and nothing reaches the summary.
        r.Int("SEASTATE", 0, 8, v);
        r.Int("VISIBILITY", 1, 100, v);
        r.Int("RADARCONDITIONS", 0, 100, v);
        r.Int("WIND_SPEED", 0, 60, v);
        r.Int("WIND_DIRECTION", 0, 359, v);
        r.Int("RAIN", 0, 1, v);
        r.Int("BATTLETYPE", 0, 4, v);
        r.Int("BLUE_FORCE_TYPE", 0, 1, v);
        r.Int("RED_FORCE_TYPE", 0, 1, v);
        r.Int("AIR_SUPERIORITY", 0, 5, v);
        r.Int("MOVIE", 0, 4, v);
        long lh = 0, lm = 0;
        r.Int("GAMELENGTH_HOUR", 0, 12, lh);
        r.Int("GAMELENGTH_MINUTE", 0, 59, lm);
        // Hours and minutes are judged together, since each may be 0 alone: 0:04 gives 4 and is
        // refused, 0:05 passes.
        if (lh * 60 + lm < 5)
            diag.Error(file, header->line, "the battle lasts less than 5 minutes");
    }

    long divisionCount = 0;
    if (const IniSection* s = section("SCENARIOINFO")) {
        SectionReader r(file, *s, diag);
        r.UnknownKeys(KnownInfoKey);
        r.Int("DIVISIONCNT", 1, 2 * kScenarioDivisionsPerSide, divisionCount);
    }
    // Collects the names of the groups that the counts lead to. Whatever the file holds beyond
    // them is reported after the division loop.
    std::set<std::string> expected = { "VERSION", "SCENARIODATA", "SCENARIOINFO" };
    int shipsPerSide[2] = {};
    for (long i = 0; i < divisionCount; i++) {
        std::string divName = "DIVISION" + std::to_string(i);
        expected.insert(divName);
        const IniSection* d = section(divName);
        if (!d)
            continue;
        SectionReader r(file, *d, diag);
        r.UnknownKeys(KnownDivisionKey);
        std::string sideText, formation, ignored;
        // A missing or wrong SIDE leaves the division with Blue, so the rest of it can still be
        // checked; the error already makes the run fail.
        int side = 0;
        if (r.OneOf("SIDE", { "Blue", "Red" }, sideText))
            side = sideText == "Blue" ? 0 : 1;
        summary.divisions[side]++;
        r.OneOf("FORMATION", { "Column", "Line Ahead", "Line of Bearing", "Convoy" }, formation);
        // The name is optional and is checked only for length.
        r.Text("DIVISIONNAME", ignored, kIniValueMax, false);
        double heading = 0, spacing = 0, speed = 0;
        r.Float("FORMATIONHEADING", 0, 360, heading);
        r.Float("FORMATIONSPACING", 50, 5000, spacing);
        r.Float("SPEED", 0, 40, speed);
        long count = 0, flagship = 0, encumbered = 0;
        r.Int("ENCUMBERED", 0, 1, encumbered);
        // count may hold a rejected number, so the flagship range and the ship loop both depend on
        // haveCount. The flagship index starts at 0: with 3 ships it runs from 0 to 2.
        bool haveCount = r.Int("SHIPCNT", 1, kScenarioShipsPerDivision, count);
        if (haveCount)
            r.Int("FLAGSHIPINDEX", 0, count - 1, flagship);
        for (long j = 0; haveCount && j < count; j++) {
            // Ships are numbered from 0 within their division, so the first ship of division 2 is
            // DIVISION2SHIP0.
            std::string shipName = divName + "SHIP" + std::to_string(j);
            expected.insert(shipName);
            const IniSection* s = section(shipName);
            if (!s)
                continue;
            SectionReader sr(file, *s, diag);
            sr.UnknownKeys(KnownShipKey);
            ScenarioShip ship;
            ship.line = s->line;
            ship.side = side;
            ship.division = static_cast<int>(i);
            std::string shortName, typeText, navy, keyword;
            bool ok = sr.Text("NAME", ship.name, kTableTextMax);
            // The call stands before && ok so that it runs even after an earlier failure; the
            // other way round, one bad key would hide mistakes in the keys after it.
            ok = sr.Text("SHORTNAME", shortName, kTableTextMax) && ok;
            ok = sr.Text("CLASS", ship.className, kTableTextMax) && ok;
            ok = sr.Text("TYPE", typeText, kTableTextMax) && ok;
            ok = sr.OneOf("NAVY", { "USN", "RN", "KM", "IJN" }, navy) && ok;
            ok = sr.Float("XPOSITION", -200000, 200000, ship.x) && ok;
            ok = sr.Float("ZPOSITION", -200000, 200000, ship.z) && ok;
            // Results from here to RADARTYPE are not added to ok: a mistake is reported, but the
            // ship can still be looked up and kept.
            double y = 0;
            sr.Float("YPOSITION", -100, 100, y);
            sr.OneOf("CREWQUALITY", { "Green", "Average", "Veteran", "Elite" }, keyword);
            sr.OneOf("CREWFATIGUE", { "Fresh", "Normal", "Tired", "Fatigued" }, keyword);
            sr.OneOf("NIGHTTRAINING", { "Poor", "Average", "Good", "Expert" }, keyword);
            sr.OneOf("RADARTYPE", { "Historical", "None", "Poor", "Average", "Good" }, keyword);
            // The lookups below need the name, class and type, so an incomplete ship stops here
            // and does not enter the summary.
            if (!ok)
                continue;
            ship.navy = navy;
            int row = FindClass(tables, ship.className);
            if (row < 0) {
                diag.Error(file, s->line, "class \"" + ship.className + "\" is not in DataTable.txt");
                continue;
            }
            const ShipClassRow& c = tables.classes[row];
            if (c.typeName != typeText)
                diag.Error(
                    file, s->line, "TYPE " + typeText + " differs from class " + c.displayName + "'s " + c.typeName);
            // The navy searched is that of the class row and not the ship's NAVY key, since the
            // master list was itself checked against the class's navy.
            int entry = FindMasterShip(roster, NavyFromName(c.navy), ship.name);
            if (entry < 0) {
                diag.Error(file, s->line, "ship \"" + ship.name + "\" of the " + c.navy + " is not in the master list");
            } else {
                const MasterShipSource& m = roster[entry];
                if (!EqualNoCase(m.className, c.displayName))
                    diag.Error(file, s->line,
                        "ship \"" + ship.name + "\" is of class " + m.className + " in the master list, not "
                            + c.displayName);
                // A scenario names no day, so it is enough that service overlaps its month. For
                // November 1942 the span is 1 to 30 November: a ship in service until 13 November
                // passes, one entering on 1 December does not. Without a good month and year there
                // is no span to test.
                if (summary.month > 0 && summary.year > 0) {
                    CalendarDate first { 1, summary.month, summary.year };
                    CalendarDate last { DaysInMonth(summary.month, summary.year), summary.month, summary.year };
                    if (last < m.inService || m.until < first)
                        diag.Error(
                            file, s->line, "ship \"" + ship.name + "\" is not in service in the scenario's month");
                }
            }
            double hp = 0, fp = 0;
            // The key is optional, and a missing or bad value returns false, so the class limit is
            // compared only with a number that was really read.
            if (sr.Float("CURRENTHITPOINTS", 0, 1e9, hp, false) && hp > c.hitPoints)
                diag.Error(file, s->line, "CURRENTHITPOINTS exceeds the class's hit points");
            if (sr.Float("CURRENTFLOATPOINTS", 0, 1e9, fp, false) && fp > c.floatPoints)
                diag.Error(file, s->line, "CURRENTFLOATPOINTS exceeds the class's float points");
            for (int m = 1; m <= 4; m++) {
                long left = 0;
                std::string key = "TORPMOUNT" + std::to_string(m) + "TORPSLEFT";
                // Mounts the class does not have get a limit of 0, so their key may be left out or
                // be 0. The m <= count test also comes before the array is indexed.
                int tubes = m <= c.torpedoMountCount ? c.torpedoMounts[m - 1].tubes : 0;
                sr.Int(key, 0, tubes, left, false);
            }
            // The order must match that of secondaryMounts in the class row, because one index g
            // serves both.
            const char* groups[4]
                = { "SECONDARYGUNSFORECNT", "SECONDARYGUNSAFTCNT", "SECONDARYGUNSPORTCNT", "SECONDARYGUNSSTBCNT" };
            for (int g = 0; g < 4; g++) {
                long n = 0;
                sr.Int(groups[g], 0, c.secondaryMounts[g], n, false);
            }
            // Class, master list or loadout mistakes do not keep a ship out, so side totals and
            // distances still take it into account.
            summary.ships.push_back(ship);
            shipsPerSide[side]++;
        }
    }
    // With DIVISIONCNT = 2, a group DIVISION2 or any of its ships is caught here.
    for (const IniSection& s : sections) {
        if (!expected.count(s.name))
            diag.Error(file, s.line, "group [" + s.name + "] is never read");
    }
    for (int side = 0; side < 2; side++) {
        // Ships skipped for earlier mistakes would make a side look empty, so this is raised only
        // while the run has no message. If Blue is reported, Red is therefore not.
        if (shipsPerSide[side] == 0 && diag.Messages().size() == before)
            diag.Error(file, 0, std::string(side == 0 ? "Blue" : "Red") + " has no ships");
        if (shipsPerSide[side] > kScenarioShipsPerSide)
            diag.Error(file, 0, std::string(side == 0 ? "Blue" : "Red") + " has more than 14 ships");
        if (summary.divisions[side] > kScenarioDivisionsPerSide)
            diag.Error(file, 0, std::string(side == 0 ? "Blue" : "Red") + " has more than 14 divisions");
    }
    // The scenario list shows BLUE_NAVY and RED_NAVY; saved games record the navy of each side's first ship.
    for (int side = 0; side < 2; side++) {
        // Ships were added by division and then by ship number, so the first match is the side's
        // first ship, and the break leaves the others unexamined. Ships of a mixed side may thus
        // differ from its navy key.
        for (const ScenarioShip& ship : summary.ships) {
            if (ship.side != side)
                continue;
            // An empty navy means that OneOf refused or missed the key, which has been reported
            // already.
            if (!summary.navies[side].empty() && ship.navy != summary.navies[side] && header)
                diag.Error(file, ship.line,
                    std::string(side == 0 ? "BLUE_NAVY " : "RED_NAVY ") + summary.navies[side]
                        + " differs from the navy of the side's first ship, " + ship.navy);
            break;
        }
    }
    for (size_t a = 0; a < summary.ships.size(); a++) {
        // Starting at a + 1 compares each pair once and no ship with itself; messages go to the
        // ship that comes later.
        for (size_t b = a + 1; b < summary.ships.size(); b++) {
            const ScenarioShip& p = summary.ships[a];
            const ScenarioShip& q = summary.ships[b];
            // The navy belongs to the identity, so two navies may each have a ship of the same
            // name.
            if (EqualNoCase(p.name, q.name) && p.navy == q.navy)
                diag.Error(file, q.line, "ship \"" + q.name + "\" is already on line " + std::to_string(p.line));
            // The distance is taken over x and z, leaving out YPOSITION. Offsets of 120 and 160
            // give exactly 200 and pass, as only less than 200 is refused. Ships of opposite sides
            // are compared as well.
            if (std::hypot(p.x - q.x, p.z - q.z) < 200.0)
                diag.Error(file, q.line,
                    "ship \"" + q.name + "\" starts within 200 m of \"" + p.name + "\" (line " + std::to_string(p.line)
                        + ")");
        }
    }
    return diag.Messages().size() == before;
}

} // namespace datasrc
