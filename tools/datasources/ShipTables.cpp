/*
 * Loads the class, gun and torpedo tables from tab-separated text into one ShipTables and reports
 * what breaks their rules to a shared Diagnostics. ReadShipTables runs the three readers and then
 * checks the keys that class rows use to point into the other two tables, which needs all three
 * lists filled. A class row is split at tabs, checked item by item against the column list, turned
 * into a ShipClassRow by position, and then checked for rules between its columns. Gun and torpedo
 * rows are parsed and checked inside their readers. Success is judged by whether the message count
 * in Diagnostics grew, so a reader can go on after an error and report many in one pass.
 */
#include "ShipTables.h"

#include <cstring>
#include <set>

namespace datasrc {

namespace {

// Each kind selects one case in CheckItem. A new kind needs a case there, or its items fall
// through to the final return and are refused without a message.
enum class Kind { Int, Float, Text, Key, Type, Navy, Handling, Acceleration, Radar, YesNo, MountSide };

// The name serves only the error messages. Items are matched to columns by position, so several
// columns can share a name such as Radar or Reserved.
struct Column {
    const char* name;
    Kind kind;
};

// These lists are matched exactly, case included, and are also printed in the error messages, so a
// value added here is accepted and shown at once.
const char* const kTypeNames[] = { "BB", "BC", "CA", "CL", "DD", "TR" };
const char* const kNavyNames[] = { "USN", "RN", "KM", "IJN" };
const char* const kHandlingNames[] = { "StandardTR", "SluggishBB", "StandardBB", "NimbleBB", "SluggishCA", "StandardCA",
    "NimbleCA", "SluggishDD", "StandardDD", "NimbleDD" };
const char* const kAccelerationNames[]
    = { "NormalTR", "SlowBB", "NormalBB", "FastBB", "SlowCA", "NormalCA", "FastCA", "SlowDD", "NormalDD", "FastDD" };
const char* const kRadarNames[] = { "None", "Poor", "Average", "Good" };
const char* const kSideNames[] = { "Stbd", "Port", "Center", "None" };

// The array is taken by reference so that N is deduced from it, and a longer or shorter list needs
// no change here.
template <size_t N> bool OneOf(const std::string& text, const char* const (&names)[N])
{
    for (const char* n : names) {
        if (text == n)
            return true;
    }
    return false;
}

// Joins the names with a comma and a blank for an error message. The empty check leaves the
// separator off before the first name.
template <size_t N> std::string ListOf(const char* const (&names)[N])
{
    std::string all;
    for (const char* n : names)
        all += (all.empty() ? "" : ", ") + std::string(n);
    return all;
}

// The order here is the order of the file's columns, and BuildClassRow reads the same order with a
// running index. Inserting, removing or moving a column means changing both functions and keeping
// kClassColumns in step.
std::vector<Column> ClassColumns()
{
    // These 23 fixed columns come first. The last of them, Reserved, is checked as a whole number
    // but skipped when the row is built.
    std::vector<Column> c = {
        { "Type", Kind::Type },
        { "Class", Kind::Key },
        { "Navy", Kind::Navy },
        { "Crew", Kind::Int },
        { "Year", Kind::Int },
        { "Displacement", Kind::Int },
        { "StdTons", Kind::Float },
        { "Points", Kind::Int },
        { "Length", Kind::Int },
        { "Beam", Kind::Int },
        { "Draught", Kind::Int },
        { "Speed", Kind::Float },
        { "Handling", Kind::Handling },
        { "Acceleration", Kind::Acceleration },
        { "HitPoints", Kind::Float },
        { "FloatPoints", Kind::Float },
        { "Belt", Kind::Float },
        { "Deck", Kind::Float },
        { "ConningTower", Kind::Float },
        { "Structure", Kind::Float },
        { "MainTurret", Kind::Float },
        { "SecondaryMount", Kind::Float },
        { "Reserved", Kind::Int },
    };
    for (int i = 0; i < 7; i++)
        c.push_back({ "Radar", Kind::Radar });
    c.push_back({ "MainGun", Kind::Text });
    c.push_back({ "MainCount", Kind::Int });
    for (int i = 0; i < kTurretSlots; i++)
        c.push_back({ "Turret", Kind::Int });
    // One run of six columns here becomes two arrays in the row: the first three go to magazineA,
    // the next three to magazineB.
    for (int i = 0; i < 6; i++)
        c.push_back({ "Magazine", Kind::Int });
    c.push_back({ "SecondaryGun", Kind::Text });
    c.push_back({ "SecondaryCount", Kind::Int });
    for (int i = 0; i < 4; i++)
        c.push_back({ "SecondaryMounts", Kind::Int });
    c.push_back({ "SecMountKind", Kind::Text });
    for (int i = 0; i < 3; i++)
        c.push_back({ "SecondaryMagazine", Kind::Int });
    c.push_back({ "TertiaryGun", Kind::Text });
    c.push_back({ "TertiaryCount", Kind::Int });
    c.push_back({ "CCF", Kind::Int });
    c.push_back({ "Torpedoes", Kind::YesNo });
    c.push_back({ "TorpedoType", Kind::Text });
    c.push_back({ "TorpedoMounts", Kind::Int });
    // Each of the four mounts takes three neighbouring columns, name, tubes and side, so the
    // columns run mount by mount and not field by field.
    for (int i = 0; i < 4; i++) {
        c.push_back({ "MountName", Kind::Text });
        c.push_back({ "MountTubes", Kind::Int });
        c.push_back({ "MountSide", Kind::MountSide });
    }
    // The six Reserved columns from here to the end must be present and well formed, but
    // BuildClassRow stops before them and keeps none of their values.
    for (int i = 0; i < 3; i++)
        c.push_back({ "Reserved", Kind::Int });
    c.push_back({ "Reserved", Kind::YesNo });
    c.push_back({ "Reserved", Kind::Text });
    c.push_back({ "Reserved", Kind::Int });
    return c;
}

// Shortens a path to what the diagnostics show: "data/Guns.txt" gives "Guns.txt", and a path
// without a forward slash comes back unchanged.
std::string FileName(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// Checks one class-table item against its column kind; false after reporting.
bool CheckItem(const std::string& file, int line, int columnNumber, const Column& column, const std::string& item,
    Diagnostics& diag)
{
    // The column number counts from 1, as a reader of the file would count it. It tells apart
    // columns that share a name.
    std::string where = "column " + std::to_string(columnNumber) + " (" + column.name + "): ";
    // The checks for empty, blank and length apply to each kind of column and come first, so the
    // cases below can count on a non-empty item of limited length. The first failure ends the
    // check, giving at most one message per item.
    if (item.empty()) {
        diag.Error(file, line, where + "empty");
        return false;
    }
    if (item.find(' ') != std::string::npos) {
        diag.Error(file, line, where + Quoted(item) + " holds a blank; write underscores for blanks");
        return false;
    }
    if (static_cast<int>(item.size()) > kTableTextMax) {
        diag.Error(
            file, line, where + Quoted(item) + " is longer than " + std::to_string(kTableTextMax) + " characters");
        return false;
    }
    // Both values are thrown away. The parse here only proves that the item is a number, and
    // BuildClassRow parses it again.
    long l = 0;
    double d = 0;
    switch (column.kind) {
    case Kind::Int:
        if (!ParseInt(item, l)) {
            diag.Error(file, line, where + Quoted(item) + " is not a whole number");
            return false;
        }
        return true;
    case Kind::Float:
        if (!ParseFloat(item, d)) {
            diag.Error(file, line, where + Quoted(item) + " is not a decimal number");
            return false;
        }
        return true;
    case Kind::Text:
        return true;
    case Kind::Key:
        // The ranges are spelled out so that only plain ASCII letters and digits pass, whatever
        // the locale.
        for (char c : item) {
            bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
            if (!ok) {
                diag.Error(file, line, where + Quoted(item) + " may hold only letters, digits and underscores");
                return false;
            }
        }
        // A key has a second length limit of its own, besides the general kTableTextMax, because
        // the master list stores class names in a fixed-size field.
        if (static_cast<int>(item.size()) > kClassNameMax) {
            diag.Error(file, line,
                where + Quoted(item) + " is longer than " + std::to_string(kClassNameMax)
                    + " characters (the master list keeps class names in 20 bytes)");
            return false;
        }
        return true;
    case Kind::Type:
        if (!OneOf(item, kTypeNames)) {
            diag.Error(file, line, where + Quoted(item) + " is not one of " + ListOf(kTypeNames));
            return false;
        }
        return true;
    case Kind::Navy:
        if (!OneOf(item, kNavyNames)) {
            diag.Error(file, line, where + Quoted(item) + " is not one of " + ListOf(kNavyNames));
            return false;
        }
        return true;
    case Kind::Handling:
        if (!OneOf(item, kHandlingNames)) {
            diag.Error(file, line, where + Quoted(item) + " is not one of " + ListOf(kHandlingNames));
            return false;
        }
        return true;
    case Kind::Acceleration:
        if (!OneOf(item, kAccelerationNames)) {
            diag.Error(file, line, where + Quoted(item) + " is not one of " + ListOf(kAccelerationNames));
            return false;
        }
        return true;
    case Kind::Radar:
        if (!OneOf(item, kRadarNames)) {
            diag.Error(file, line, where + Quoted(item) + " is not one of " + ListOf(kRadarNames));
            return false;
        }
        return true;
    case Kind::YesNo:
        if (item != "Y" && item != "N") {
            diag.Error(file, line, where + Quoted(item) + " is neither Y nor N");
            return false;
        }
        return true;
    case Kind::MountSide:
        if (!OneOf(item, kSideNames)) {
            diag.Error(file, line, where + Quoted(item) + " is not one of " + ListOf(kSideNames));
            return false;
        }
        return true;
    }
    return false;
}

// Ignores whether the parse worked, so it is meant for items that CheckItem has already accepted
// as whole numbers.
int AsInt(const std::string& text)
{
    long v = 0;
    ParseInt(text, v);
    return static_cast<int>(v);
}

// As with AsInt, the parse result is ignored and the item must have passed CheckItem first.
double AsFloat(const std::string& text)
{
    double v = 0;
    ParseFloat(text, v);
    return v;
}

// Needs a row with exactly the columns of ClassColumns that has passed CheckItem, as nothing here
// checks the length of f or the form of an item.
ShipClassRow BuildClassRow(const std::vector<std::string>& f, int line)
{
    ShipClassRow r;
    r.line = line;
    // Each f[i++] consumes one column, so the order of these statements is the file format.
    // Swapping two lines puts values in the wrong fields, and leaving one out shifts all that
    // follow.
    size_t i = 0;
    r.typeName = f[i++];
    r.classKey = f[i++];
    // The key keeps its underscores for messages, while the display name has blanks. FindClass and
    // the search for repeated classes compare the display name.
    r.displayName = UnderscoresToBlanks(r.classKey);
    r.navy = f[i++];
    r.maxCrew = AsInt(f[i++]);
    r.yearBuilt = AsInt(f[i++]);
    r.displacement = AsInt(f[i++]);
    r.standardTons = AsFloat(f[i++]);
    r.pointValue = AsInt(f[i++]);
    r.length = AsInt(f[i++]);
    r.beam = AsInt(f[i++]);
    r.draught = AsInt(f[i++]);
    r.maxSpeed = AsFloat(f[i++]);
    r.handlingClass = f[i++];
    r.accelerationClass = f[i++];
    r.hitPoints = AsFloat(f[i++]);
    r.floatPoints = AsFloat(f[i++]);
    r.beltArmour = AsFloat(f[i++]);
    r.deckArmour = AsFloat(f[i++]);
    r.conningTowerArmour = AsFloat(f[i++]);
    r.structureArmour = AsFloat(f[i++]);
    r.mainGunArmour = AsFloat(f[i++]);
    r.secondaryGunArmour = AsFloat(f[i++]);
    i++; // reserved
    // The loops over the row's arrays take as many columns as the array has elements, so the array
    // sizes in ShipClassRow must agree with the repeat counts in ClassColumns.
    for (std::string& text : r.radar)
        text = f[i++];
    r.mainGunKey = f[i++];
    r.mainGunCount = AsInt(f[i++]);
    for (int& b : r.turretBarrels)
        b = AsInt(f[i++]);
    for (int& n : r.magazineA)
        n = AsInt(f[i++]);
    for (int& n : r.magazineB)
        n = AsInt(f[i++]);
    r.secondaryGunKey = f[i++];
    r.secondaryGunCount = AsInt(f[i++]);
    for (int& n : r.secondaryMounts)
        n = AsInt(f[i++]);
    r.secondaryMountKind = f[i++];
    for (int& n : r.secondaryMagazine)
        n = AsInt(f[i++]);
    r.tertiaryGunKey = f[i++];
    r.tertiaryGunCount = AsInt(f[i++]);
    r.ccfCount = AsInt(f[i++]);
    // CheckItem has let through only Y or N, so anything but Y here means N.
    r.hasTorpedoes = f[i++] == "Y";
    r.torpedoKey = f[i++];
    r.torpedoMountCount = AsInt(f[i++]);
    for (TorpedoMountSpec& m : r.torpedoMounts) {
        m.name = f[i++];
        m.tubes = AsInt(f[i++]);
        m.side = f[i++];
    }
    return r;
}

// Rules between the columns of one row.
void CheckClassRow(const std::string& file, const ShipClassRow& r, Diagnostics& diag)
{
    // Errors are reported and the checks go on, with no result returned. The caller notices them
    // through the message count.
    int line = r.line;
    int barrels = 0;
    for (int i = 0; i < kTurretSlots; i++) {
        int b = r.turretBarrels[i];
        if (b < 0 || b > 4)
            diag.Error(file, line,
                std::string("turret ") + kTurretLetters[i] + " has " + std::to_string(b)
                    + " barrels; a turret holds 0 to 4");
        // The barrels are summed over all turret slots to be held against MainCount: turrets of 2,
        // 2, 2 and 2 with the rest 0 need a MainCount of 8.
        barrels += b;
    }
    if (barrels != r.mainGunCount)
        diag.Error(file, line,
            "MainCount is " + std::to_string(r.mainGunCount) + " but the turret columns hold " + std::to_string(barrels)
                + " barrels");
    if (r.mainGunCount < 1)
        diag.Error(file, line, "a class needs at least one main gun");
    int mainRounds = 0;
    for (int i = 0; i < 3; i++) {
        if (r.magazineA[i] < 0 || r.magazineB[i] < 0)
            diag.Error(file, line, "a magazine holds a negative number of rounds");
        // Both magazines are added up, so one of them may be empty as long as the other has
        // rounds.
        mainRounds += r.magazineA[i] + r.magazineB[i];
    }
    // Asked only when there are main guns, as a class without them has been reported just above.
    if (r.mainGunCount > 0 && mainRounds <= 0)
        diag.Error(file, line, "the main guns have no rounds in either magazine");
    int mounts = 0;
    for (int n : r.secondaryMounts) {
        if (n < 0 || n > 10)
            diag.Error(file, line, "a side holds " + std::to_string(n) + " secondary mounts; each side holds 0 to 10");
        mounts += n;
    }
    // Without mounts the count must be exactly 0. The range test below covers only classes that do
    // have mounts, so the two tests never both fire.
    if (mounts == 0 && r.secondaryGunCount != 0)
        diag.Error(file, line, "SecondaryCount is not 0 but no secondary mounts are given");
    // Each mount carries 1 to 4 barrels, so 6 mounts allow a SecondaryCount from 6 to 24; 5 or 25
    // is an error.
    if (mounts > 0 && (r.secondaryGunCount < mounts || r.secondaryGunCount > 4 * mounts))
        diag.Error(file, line,
            "SecondaryCount " + std::to_string(r.secondaryGunCount) + " does not fit " + std::to_string(mounts)
                + " mounts of 1 to 4 barrels");
    for (int n : r.secondaryMagazine) {
        if (n < 0)
            diag.Error(file, line, "the secondary magazine holds a negative number of rounds");
    }
    if (r.tertiaryGunCount < 0 || r.ccfCount < 0)
        diag.Error(file, line, "a negative number of light guns");
    // Stops here on a bad count, because the rules below compare each of the four mounts with it
    // and would only add misleading messages.
    if (r.torpedoMountCount < 0 || r.torpedoMountCount > 4) {
        diag.Error(file, line, "TorpedoMounts must be 0 to 4");
        return;
    }
    // The flag and the count say the same thing twice and must agree: Y with 0 mounts is wrong,
    // and so is N with 2.
    if (r.hasTorpedoes != (r.torpedoMountCount > 0))
        diag.Error(file, line, "Torpedoes must be Y exactly when TorpedoMounts is above 0");
    if (r.torpedoMountCount == 0 && r.torpedoKey != "None")
        diag.Error(file, line, "a class without torpedo mounts names the torpedo type None");
    for (int i = 0; i < 4; i++) {
        const TorpedoMountSpec& m = r.torpedoMounts[i];
        std::string which = "torpedo mount " + std::to_string(i + 1) + ": ";
        // The fitted mounts come first without gaps. With TorpedoMounts at 2, mounts 1 and 2 need
        // a name, a side and 1 to 32 tubes, while 3 and 4 must read None 0 None.
        if (i < r.torpedoMountCount) {
            if (m.name == "None" || m.side == "None")
                diag.Error(file, line, which + "a fitted mount needs a name and a side");
            if (m.tubes < 1 || m.tubes > 32)
                diag.Error(file, line, which + "a mount holds 1 to 32 tubes");
        } else if (m.name != "None" || m.tubes != 0 || m.side != "None") {
            diag.Error(file, line, which + "a mount past TorpedoMounts is written None 0 None");
        }
    }
}

// Puts the whole file back together, header and comment lines included, with each line ended by a
// single newline, the last one too.
std::string JoinLines(const std::vector<SourceLine>& lines)
{
    std::string text;
    for (const SourceLine& l : lines)
        text += l.text + "\n";
    return text;
}

// Unlike CheckItem this lets blanks through, since gun and torpedo names may hold them. Callers
// that read a key test for blanks themselves.
bool CheckTextField(
    const std::string& file, int line, const char* what, const std::string& text, bool mayBeEmpty, Diagnostics& diag)
{
    if (text.empty() && !mayBeEmpty) {
        diag.Error(file, line, std::string(what) + " is empty");
        return false;
    }
    if (static_cast<int>(text.size()) > kTableTextMax) {
        diag.Error(file, line,
            std::string(what) + " " + Quoted(text) + " is longer than " + std::to_string(kTableTextMax)
                + " characters");
        return false;
    }
    return true;
}

} // namespace

// Tells whether each lower-case i among the first 30 characters stands where an inch mark is
// wanted: right after a digit and before a blank. "15i Mark" passes; "Light" fails because its i
// follows a letter, and "15i" fails because nothing follows the i. An i from index 30 on is not
// looked at.
bool InchMarksReadRight(const std::string& text, bool shortName)
{
    for (size_t p = 0; p < text.size() && p < 30; p++) {
        if (text[p] != 'i')
            continue;
        bool afterDigit = p > 0 && text[p - 1] >= '0' && text[p - 1] <= '9';
        if (!afterDigit || p + 1 >= text.size())
            return false;
        bool ok = text[p + 1] == ' ';
        // A short name may also end in "in" after a digit, so "5in" passes as a short name but not
        // as a full name. The "n" must be the last character: "5in gun" fails either way.
        if (shortName && text[p + 1] == 'n' && p + 2 == text.size())
            ok = true;
        if (!ok)
            return false;
        p++; // the loader blanks the next character before looking at it
    }
    return true;
}

bool ReadClassTable(const std::string& path, ShipTables& tables, Diagnostics& diag)
{
    std::string file = FileName(path);
    std::vector<SourceLine> lines;
    // If the file can't be read, the function leaves before clearing anything, so the tables keep
    // what they held.
    if (!ReadLines(path, lines, diag))
        return false;
    // Diagnostics is shared with the other readers, so the result compares the count from here
    // with the count at the end, and earlier messages don't make this table fail.
    size_t errorsBefore = diag.Messages().size();
    // The list is built on the first call and kept. It must have at least kClassColumns entries,
    // because the loop below indexes it up to that number.
    static const std::vector<Column> columns = ClassColumns();
    tables.classes.clear();
    if (lines.empty()) {
        diag.Error(file, 1, "the header line is missing");
        return false;
    }
    if (lines[0].text.size() > 2046)
        diag.Error(file, 1, "the header line is longer than 2046 characters");
    // Starts at 1 to pass over the header, whose column names are not compared with ClassColumns.
    for (size_t i = 1; i < lines.size(); i++) {
        const SourceLine& l = lines[i];
        if (Trim(l.text).empty()) {
            diag.Error(file, l.number, "empty line; the table has one class on each line");
            continue;
        }
        std::vector<std::string> items = Split(l.text, '\t');
        // The exact count is what makes the indexing by position in CheckItem's loop and in
        // BuildClassRow valid, so a row of another length is dropped here.
        if (static_cast<int>(items.size()) != kClassColumns) {
            diag.Error(file, l.number,
                "row has " + std::to_string(items.size()) + " columns, expected " + std::to_string(kClassColumns));
            continue;
        }
        bool ok = true;
        // CheckItem stands on the left of && so that it runs for each column even after a failure,
        // and one pass reports all bad items of the row.
        for (int c = 0; c < kClassColumns; c++)
            ok = CheckItem(file, l.number, c + 1, columns[c], items[c], diag) && ok;
        if (!ok)
            continue;
        ShipClassRow row = BuildClassRow(items, l.number);
        CheckClassRow(file, row, diag);
        // Compares with the rows kept so far, ignoring case, so the later of two equal classes is
        // the one reported. Rows dropped above for bad items take no part.
        for (const ShipClassRow& other : tables.classes) {
            if (EqualNoCase(other.displayName, row.displayName))
                diag.Error(file, l.number,
                    "class " + Quoted(row.classKey) + " repeats the class on line " + std::to_string(other.line));
        }
        // A row that broke a rule between columns or repeats a class is still stored. The reader's
        // false result, not a missing row, tells the caller about it.
        tables.classes.push_back(row);
    }
    // Counts lines in the file and not stored rows, so a row dropped for an error of its own
    // doesn't also upset the total.
    int rows = static_cast<int>(lines.size()) - 1;
    if (rows != kClassRows)
        diag.Error(file, 0, "holds " + std::to_string(rows) + " class rows, expected " + std::to_string(kClassRows));
    tables.classText = JoinLines(lines);
    return diag.Messages().size() == errorsBefore;
}

bool ReadGunTable(const std::string& path, ShipTables& tables, Diagnostics& diag)
{
    std::string file = FileName(path);
    std::vector<SourceLine> lines;
    if (!ReadLines(path, lines, diag))
        return false;
    size_t errorsBefore = diag.Messages().size();
    tables.guns.clear();
    if (lines.size() < 2)
        diag.Error(file, 0, "the two header lines are missing");
    // The first two lines are headers, so gun rows start at index 2.
    for (size_t i = 2; i < lines.size(); i++) {
        const SourceLine& l = lines[i];
        if (l.text.size() > 2046) {
            diag.Error(file, l.number, "line is longer than 2046 characters");
            continue;
        }
        std::vector<std::string> f = Split(l.text, '\t');
        // The fields are three texts followed by nine numbers, so the code below reads f[0] to
        // f[11]. This test keeps those indexes inside the row.
        if (static_cast<int>(f.size()) != kGunFields) {
            diag.Error(file, l.number,
                "line has " + std::to_string(f.size()) + " tab-separated fields, expected "
                    + std::to_string(kGunFields));
            continue;
        }
        GunRow g;
        g.line = l.number;
        g.name = f[0];
        g.shortName = f[1];
        g.key = f[2];
        bool ok = CheckTextField(file, l.number, "name", g.name, false, diag);
        // The check comes before && ok so that it runs even when an earlier field failed, and all
        // faults of the line are reported together.
        ok = CheckTextField(file, l.number, "short name", g.shortName, false, diag) && ok;
        ok = CheckTextField(file, l.number, "key", g.key, false, diag) && ok;
        if (g.key.find(' ') != std::string::npos) {
            diag.Error(file, l.number, "key " + Quoted(g.key) + " holds a blank; write underscores for blanks");
            ok = false;
        }
        // The name is tested as written in the file, while the message shows it converted, so that
        // the unwanted inch mark can be seen.
        if (!InchMarksReadRight(g.name, false)) {
            diag.Error(file, l.number,
                "name " + Quoted(g.name) + " reads as " + Quoted(InchConversion(UnderscoresToBlanks(g.name)))
                    + "; a lower-case i is turned into an inch mark");
            ok = false;
        }
        if (!InchMarksReadRight(g.shortName, true)) {
            diag.Error(file, l.number,
                "short name " + Quoted(g.shortName) + " reads as " + Quoted(InchConversion(g.shortName))
                    + "; a lower-case i is turned into an inch mark");
            ok = false;
        }
        // The pointers follow the order of the columns, and entry k is read from f[3 + k]:
        // MaxElevation from f[3], Penetration from f[11]. The names below must keep the same order
        // for the messages to be right.
        double* numbers[9] = { &g.maxElevation, &g.muzzleVelocity, &g.maxRange, &g.elevationRate, &g.reloadTime,
            &g.shellWeight, &g.trainingRate, &g.damage, &g.penetration };
        static const char* const names[9] = { "MaxElevation", "MuzzleVelocity", "MaxRange", "ElevationRate",
            "ReloadTime", "ShellWeight", "TrainingRate", "Damage", "Penetration" };
        for (int k = 0; k < 9; k++) {
            if (!ParseFloat(f[3 + k], *numbers[k])) {
                diag.Error(file, l.number, std::string(names[k]) + " " + Quoted(f[3 + k]) + " is not a decimal number");
                ok = false;
            }
        }
        if (!ok)
            continue;
        // Both keys are compared with underscores as blanks and without regard to case, the same
        // way FindGunKey looks them up, so two keys that a lookup could not tell apart count as
        // repeats.
        for (const GunRow& other : tables.guns) {
            if (EqualNoCase(UnderscoresToBlanks(other.key), UnderscoresToBlanks(g.key)))
                diag.Error(
                    file, l.number, "key " + Quoted(g.key) + " repeats the key on line " + std::to_string(other.line));
        }
        tables.guns.push_back(g);
    }
    int rows = static_cast<int>(lines.size()) - 2;
    if (rows != kGunRows)
        diag.Error(file, 0, "holds " + std::to_string(rows) + " gun lines, expected " + std::to_string(kGunRows));
    tables.gunText = JoinLines(lines);
    return diag.Messages().size() == errorsBefore;
}

bool ReadTorpedoTable(const std::string& path, ShipTables& tables, Diagnostics& diag)
{
    std::string file = FileName(path);
    std::vector<SourceLine> lines;
    if (!ReadLines(path, lines, diag))
        return false;
    size_t errorsBefore = diag.Messages().size();
    tables.torpedoes.clear();
    // A wrong line count doesn't stop the reading, so the loop can still point at the line where a
    // row is out of place.
    if (static_cast<int>(lines.size()) != kTorpedoFileLines)
        diag.Error(file, 0,
            "holds " + std::to_string(lines.size()) + " lines, expected " + std::to_string(kTorpedoFileLines)
                + " (a header, 13 rows and the skipped lines 9, 10, 12, 13, 15 and 16)");
    // Rows are recognised by their line number and not by their content, so adding or removing a
    // line above moves the rows below onto skipped positions.
    for (const SourceLine& l : lines) {
        if (l.number == 1)
            continue;
        bool skipped
            = l.number == 9 || l.number == 10 || l.number == 12 || l.number == 13 || l.number == 15 || l.number == 16;
        if (skipped) {
            // A skipped line may be empty or start with #. Anything else is taken for a row that
            // slipped to a place where it would be lost.
            if (!l.text.empty() && l.text[0] != '#')
                diag.Error(file, l.number,
                    "the loader skips this line; write it as a comment starting with # (is a row out of place?)");
            continue;
        }
        if (l.text.size() > 2046) {
            diag.Error(file, l.number, "line is longer than 2046 characters");
            continue;
        }
        std::vector<std::string> f = Split(l.text, '\t');
        if (static_cast<int>(f.size()) != kTorpedoFields) {
            diag.Error(file, l.number,
                "line has " + std::to_string(f.size()) + " tab-separated fields, expected "
                    + std::to_string(kTorpedoFields));
            continue;
        }
        TorpedoRow t;
        t.line = l.number;
        t.name = f[0];
        t.key = f[1];
        // The note is the last field, after the ten numbers in f[2] to f[11], and the only text
        // that may be empty.
        t.note = f[12];
        bool ok = CheckTextField(file, l.number, "name", t.name, false, diag);
        ok = CheckTextField(file, l.number, "key", t.key, false, diag) && ok;
        ok = CheckTextField(file, l.number, "note", t.note, true, diag) && ok;
        if (t.key.find(' ') != std::string::npos) {
            diag.Error(file, l.number, "key " + Quoted(t.key) + " holds a blank; write underscores for blanks");
            ok = false;
        }
        if (!InchMarksReadRight(t.name, false)) {
            diag.Error(file, l.number,
                "name " + Quoted(t.name) + " reads as " + Quoted(InchConversion(UnderscoresToBlanks(t.name)))
                    + "; a lower-case i is turned into an inch mark");
            ok = false;
        }
        // One warhead, then three ranges, three speeds and three extras: range[0] comes from f[3]
        // and speed[0] from f[6]. The message adds 3 to k because it counts fields from 1.
        double* numbers[10] = { &t.warhead, &t.range[0], &t.range[1], &t.range[2], &t.speed[0], &t.speed[1],
            &t.speed[2], &t.extra[0], &t.extra[1], &t.extra[2] };
        for (int k = 0; k < 10; k++) {
            if (!ParseFloat(f[2 + k], *numbers[k])) {
                diag.Error(file, l.number,
                    "field " + std::to_string(3 + k) + " " + Quoted(f[2 + k]) + " is not a decimal number");
                ok = false;
            }
        }
        if (!ok)
            continue;
        for (int s = 0; s < 3; s++) {
            // -1 marks a speed setting that doesn't exist, and it must stand in both range and
            // speed. A range of 9000 with a speed of -1 is an error, and so is a pair of zeros,
            // since an existing setting needs both above 0.
            bool absent = t.range[s] == -1;
            if (absent != (t.speed[s] == -1))
                diag.Error(file, l.number,
                    "speed setting " + std::to_string(s) + " needs both range and speed, or -1 for both");
            else if (!absent && (t.range[s] <= 0 || t.speed[s] <= 0))
                diag.Error(file, l.number, "speed setting " + std::to_string(s) + " needs a positive range and speed");
        }
        // Settings 1 and 2 may be absent, but the first may not, so each torpedo has at least one
        // usable range and speed.
        if (t.range[0] == -1)
            diag.Error(file, l.number, "speed setting 0 must exist");
        for (const TorpedoRow& other : tables.torpedoes) {
            if (EqualNoCase(UnderscoresToBlanks(other.key), UnderscoresToBlanks(t.key)))
                diag.Error(
                    file, l.number, "key " + Quoted(t.key) + " repeats the key on line " + std::to_string(other.line));
        }
        tables.torpedoes.push_back(t);
    }
    // Asked only when nothing else was reported, because rows dropped for errors would make the
    // total wrong as well.
    if (static_cast<int>(tables.torpedoes.size()) != kTorpedoRows && diag.Messages().size() == errorsBefore)
        diag.Error(file, 0, "holds " + std::to_string(tables.torpedoes.size()) + " torpedo rows, expected 13");
    tables.torpedoText = JoinLines(lines);
    return diag.Messages().size() == errorsBefore;
}

// Expects the name with blanks, as in displayName, and doesn't convert underscores. Returns the
// index of the first match, or -1; the index holds only until the classes are read again.
int FindClass(const ShipTables& tables, const std::string& displayName)
{
    for (size_t i = 0; i < tables.classes.size(); i++) {
        if (EqualNoCase(tables.classes[i].displayName, displayName))
            return static_cast<int>(i);
    }
    return -1;
}

// Both sides are turned to blanks before comparing, so it doesn't matter whether the caller's key
// has underscores or blanks. Returns an index into tables.guns, or -1.
int FindGunKey(const ShipTables& tables, const std::string& classColumnKey)
{
    std::string wanted = UnderscoresToBlanks(classColumnKey);
    for (size_t i = 0; i < tables.guns.size(); i++) {
        if (EqualNoCase(UnderscoresToBlanks(tables.guns[i].key), wanted))
            return static_cast<int>(i);
    }
    return -1;
}

// Works as FindGunKey does, but on tables.torpedoes.
int FindTorpedoKey(const ShipTables& tables, const std::string& classColumnKey)
{
    std::string wanted = UnderscoresToBlanks(classColumnKey);
    for (size_t i = 0; i < tables.torpedoes.size(); i++) {
        if (EqualNoCase(UnderscoresToBlanks(tables.torpedoes[i].key), wanted))
            return static_cast<int>(i);
    }
    return -1;
}

bool CheckTableReferences(const std::string& classPath, const ShipTables& tables, Diagnostics& diag)
{
    std::string file = FileName(classPath);
    size_t errorsBefore = diag.Messages().size();
    for (const ShipClassRow& r : tables.classes) {
        const std::pair<const char*, const std::string*> keys[3] = { { "MainGun", &r.mainGunKey },
            { "SecondaryGun", &r.secondaryGunKey }, { "TertiaryGun", &r.tertiaryGunKey } };
        // All three gun keys must be found even where the gun count is 0, so a class without
        // secondary or tertiary guns still has to name a key that the gun table holds.
        for (const auto& k : keys) {
            if (FindGunKey(tables, *k.second) < 0)
                diag.Error(file, r.line, std::string(k.first) + " " + Quoted(*k.second) + " is not a key of Guns.txt");
        }
        // The torpedo key is looked up only for classes with mounts. The others must say None,
        // which CheckClassRow has already seen to and which needs no row in the torpedo table.
        if (r.torpedoMountCount > 0 && FindTorpedoKey(tables, r.torpedoKey) < 0)
            diag.Error(file, r.line, "TorpedoType " + Quoted(r.torpedoKey) + " is not a key of Torps.txt");
    }
    return diag.Messages().size() == errorsBefore;
}

bool ReadShipTables(const std::string& folder, ShipTables& tables, Diagnostics& diag)
{
    bool ok = ReadClassTable(folder + "/DataTable.txt", tables, diag);
    // The reader is called before && ok, so all three files are read and reported even when an
    // earlier one failed.
    ok = ReadGunTable(folder + "/Guns.txt", tables, diag) && ok;
    ok = ReadTorpedoTable(folder + "/Torps.txt", tables, diag) && ok;
    // With rows missing from a table that failed, the reference check would report keys that are
    // in the file, so it is left out until all three tables read without errors.
    if (!ok)
        return false;
    return CheckTableReferences(folder + "/DataTable.txt", tables, diag);
}

} // namespace datasrc
