/*
 * Holds the choices of the battle generator screen and the rules for changing them. The caller's
 * settings take most values, while the selected month and year and the typed visibility live in
 * one screen state shared with the drawing code. The group number ties things together: it picks
 * the layout in Build, the field in Store and the row in BattleGeneratorSummaryText. Opening a
 * group stores its default, a hit test turns a point into an item index, and applying that index
 * stores the value, clamps the date and marks the item.
 */
#include "campaign/GeneratorSettings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

BattleGeneratorScreenState screenState;
BattleGeneratorOptionGroup groups[kGeneratorGroups];
bool groupsBuilt = false;

struct ItemSpec {
    const char* text;
    int value;
};

struct GroupSpec {
    std::vector<ItemSpec> items;
    // Stored when the group opens and again when a choice is not one of the items. It may have no
    // item of its own, such as 0 for Historical crew quality.
    int valueOnOpening;
    int left, right, firstTop;
    Rect source;
};

const char* const kMonths[12] = { "January", "February", "March", "April", "May", "June", "July", "August", "September",
    "October", "November", "December" };

// Fills the groups from the specs, whose rows must stay in group-number order. A group ends in an
// extra item with state 5, so it needs one slot more than its choices: the months take 13 items
// and the marker, which kGeneratorGroupItems has to cover.
void Build()
{
    const Rect navySource { 1, 1, 128, 26 }, wideSource { 129, 1, 326, 26 }, rowSource { 327, 1, 472, 26 };
    const std::vector<ItemSpec> navies { { "USN", 0 }, { "RN", 1 }, { "KM", 2 }, { "IJN", 3 } };
    const std::vector<ItemSpec> quality { { "Random", 1 }, { "Elite", 5 }, { "Veteran", 4 }, { "Average", 3 },
        { "Green", 2 } };
    const std::vector<ItemSpec> fatigue { { "Random", 1 }, { "Fresh", 2 }, { "Normal", 3 }, { "Tired", 4 },
        { "Fatigued", 5 } };
    const std::vector<ItemSpec> night { { "Random", 1 }, { "Expert", 5 }, { "Good", 4 }, { "Average", 3 },
        { "Poor", 2 } };
    // Random comes first with -1, so January sits at index 1 but has the value 0.
    std::vector<ItemSpec> months { { "Random", -1 } };
    for (int m = 0; m < 12; ++m)
        months.push_back({ kMonths[m], m });
    // The value is what gets stored, not the place in the list: Contested comes last for air
    // superiority but has the value 4, which is also its index in the summary's names.
    const GroupSpec specs[kGeneratorGroups] = {
        { navies, 4, 153, 280, 73, navySource },
        { navies, 4, 153, 280, 103, navySource },
        { { { "Daytime", 0 }, { "Nighttime", 1 } }, 2, 153, 280, 133, navySource },
        { { { "Fantasy", 1 } }, 0, 424, 621, 73, wideSource },
        { { { "Small", 0 }, { "Medium", 1 }, { "Large", 2 } }, 3, 424, 621, 103, wideSource },
        { { { "Meeting Engagement", 0 }, { "Bombardment", 1 }, { "Convoy", 2 }, { "Intercept", 3 },
              { "Tactical Transport", 4 } },
            5, 424, 621, 133, wideSource },
        { { { "Cohesive", 1 } }, 0, 169, 314, 214, rowSource },
        { { { "Random", 0 }, { "None", 2 }, { "Force A", 3 }, { "Force B", 5 }, { "Contested", 4 } }, 1, 169, 314, 244,
            rowSource },
        { { { "", 0 } }, -1, 169, 314, 274, rowSource },
        { months, -1, 476, 621, 160, rowSource },
        { { { "1939", 1939 }, { "1940", 1940 }, { "1941", 1941 }, { "1942", 1942 } }, -1, 476, 621, 244, rowSource },
        { { { "North Atlantic", 0 }, { "South Pacific", 1 } }, 2, 476, 621, 274, rowSource },
        { quality, 0, 169, 314, 359, rowSource },
        { fatigue, 0, 169, 314, 243, rowSource },
        { night, 0, 169, 314, 271, rowSource },
        { quality, 0, 476, 621, 359, rowSource },
        { fatigue, 0, 476, 621, 243, rowSource },
        { night, 0, 476, 621, 271, rowSource },
    };
    for (int g = 0; g < kGeneratorGroups; ++g) {
        BattleGeneratorOptionGroup& group = groups[g];
        group = BattleGeneratorOptionGroup {};
        const GroupSpec& spec = specs[g];
        const int n = static_cast<int>(spec.items.size());
        group.itemCount = n + 1;
        group.valueOnOpening = spec.valueOnOpening;
        for (int i = 0; i < n; ++i) {
            BattleGeneratorItem& item = group.items[i];
            std::snprintf(item.text, sizeof item.text, "%s", spec.items[static_cast<size_t>(i)].text);
            item.value = spec.items[static_cast<size_t>(i)].value;
            item.state = 1;
            item.source = spec.source;
            // Rows are 24 apart and boxes 25 high, so neighbours overlap at the edge: with
            // firstTop 73 the first box spans 73 to 98 and the second starts at 97.
            const int top = spec.firstTop + 24 * i;
            item.target = Rect { spec.left, top, spec.right, top + 25 };
        }
        group.items[n].state = 5;
    }
    // The items that break the rule.
    groups[9].items[12].target.left = 448;
    groups[9].items[12].target.right = 475;
    for (int g : { 13, 16 }) {
        groups[g].items[3].target.left = 315;
        groups[g].items[3].target.right = 338;
        groups[g].items[4].target.left = 337;
        groups[g].items[4].target.right = 362;
    }
    groupsBuilt = true;
}

// Maps a group to the integer it changes, which for month and year lies in the screen state, not
// in s. Group 6 is left to Store, since cohesive is a uint8_t and an int32_t pointer can't stand
// for it. Store ignores groups that give null here.
int32_t* FieldOf(BattleGeneratorSettings& s, int group)
{
    switch (group) {
    case 0:
        return &s.blueNavy;
    case 1:
        return &s.redNavy;
    case 2:
        return &s.timeOfDay;
    case 3:
        return &s.opponents;
    case 4:
        return &s.battleSize;
    case 5:
        return &s.battleType;
    case 7:
        return &s.airSuperiority;
    case 8:
        return &s.visibility;
    case 9:
        return &screenState.selectedMonth;
    case 10:
        return &screenState.selectedYear;
    case 11:
        return &s.location;
    case 12:
        return &s.blueCrewQuality;
    case 13:
        return &s.blueCrewFatigue;
    case 14:
        return &s.blueNightTraining;
    case 15:
        return &s.redCrewQuality;
    case 16:
        return &s.redCrewFatigue;
    case 17:
        return &s.redNightTraining;
    default:
        return nullptr;
    }
}

void Store(BattleGeneratorSettings& s, int group, int value)
{
    if (group == 6) {
        s.cohesive = static_cast<uint8_t>(value);
        return;
    }
    if (int32_t* field = FieldOf(s, group))
        *field = value;
}

// A value outside the table gives an empty text instead of a read past the array.
const char* Pick(const char* const* texts, int count, int value)
{
    return value >= 0 && value < count ? texts[value] : "";
}

} // namespace

// Builds the groups on the first call, so code that needs them should come through here and not
// use the array directly. Item states changed through the pointer persist.
BattleGeneratorOptionGroup* GeneratorOptionGroups()
{
    if (!groupsBuilt)
        Build();
    return groups;
}

BattleGeneratorScreenState& GeneratorScreen()
{
    return screenState;
}

// Sets the starting choices. Read through the summary tables, time 2, location 2, type 5 and size
// 3 are Random, while air superiority 1 and the crew values 0 are Historical. A month, year or
// visibility of -1 is Random too.
void ResetBattleGeneratorSettings(BattleGeneratorSettings& s)
{
    s.timeOfDay = 2;
    s.startHour = -1;
    s.date.Set(1, 1, 99);
    s.opponents = 0;
    s.location = 2;
    s.visibility = -1;
    s.airSuperiority = 1;
    s.blueNavy = kRandomNavy;
    s.redNavy = kRandomNavy;
    s.blueForce = 0;
    s.redForce = 1;
    s.battleType = 5;
    s.battleSize = 3;
    s.blueCrewQuality = s.blueCrewFatigue = s.blueNightTraining = 0;
    s.redCrewQuality = s.redCrewFatigue = s.redNightTraining = 0;
    screenState.selectedMonth = -1;
    screenState.selectedYear = -1;
}

void ResetBattleGeneratorGroup(int group)
{
    if (group < 0 || group >= kGeneratorGroups)
        return;
    BattleGeneratorOptionGroup& g = GeneratorOptionGroups()[group];
    for (int i = 0; i < g.itemCount && i < kGeneratorGroupItems; ++i)
        g.items[i].state = i + 1 == g.itemCount ? 5 : 1;
}

// Opening a group already changes the settings: the earlier choice is replaced by the group's
// default, so closing the group without a choice leaves that default.
void OpenBattleGeneratorGroup(BattleGeneratorSettings& s, int group)
{
    if (group < 0 || group >= kGeneratorGroups)
        return;
    Store(s, group, GeneratorOptionGroups()[group].valueOnOpening);
    if (group == 8)
        screenState.visibilityEntry[0] = '\0';
    ResetBattleGeneratorGroup(group);
}

// Returns the item index, or -1 for a miss. Edges count as inside and the first match wins, so
// where two boxes overlap, as at y = 97 in group 0, the upper item is taken.
int HitTestBattleGeneratorChoice(int x, int y, int group)
{
    if (group < 0 || group >= kGeneratorGroups)
        return -1;
    const BattleGeneratorOptionGroup& g = GeneratorOptionGroups()[group];
    for (int i = 0; i < kGeneratorGroupItems; ++i) {
        const BattleGeneratorItem& item = g.items[i];
        if (item.state == 5)
            return -1;
        if (x >= item.target.left && x <= item.target.right && y >= item.target.top && y <= item.target.bottom)
            return i;
    }
    return -1;
}

// Takes an index such as the hit test returns. A miss of -1 or the end marker's index isn't real:
// it puts the group's default back and leaves the items dark.
void ApplyBattleGeneratorChoice(BattleGeneratorSettings& s, int group, int item)
{
    if (group < 0 || group >= kGeneratorGroups)
        return;
    BattleGeneratorOptionGroup& g = GeneratorOptionGroups()[group];
    const bool real = item >= 0 && item + 1 < g.itemCount;
    if (group == 8) {
        // An empty entry stays random rather than storing a visibility of 0.
        char* entry = screenState.visibilityEntry;
        int value = -1;
        if (entry[0] != '\0') {
            value = std::atoi(entry);
            // A typed 7 becomes 11 in the entry as well as in the value. The lower limit has to
            // wait until here, because while typing it would refuse the 1 of 15.
            if (value < 11) {
                std::snprintf(entry, sizeof screenState.visibilityEntry, "11");
                value = 11;
            }
        }
        s.visibility = item == 0 ? value : -1;
    } else {
        Store(s, group, real ? g.items[item].value : g.valueOnOpening);
    }
    ResetBattleGeneratorGroup(group);
    // Runs after the store, since a new month, year, location or opponents value can break the
    // date rules. The item is marked after the reset, which would otherwise darken it again.
    ClampBattleGeneratorDate(s);
    if (real)
        g.items[item].state = 0;
}

// Applies typed characters to the visibility entry: digits are appended, a backspace (8) removes
// the last one and other characters are skipped. At most four characters are read, and a newline
// at their end is dropped.
void EditVisibilityEntry(const char* typed)
{
    if (!typed)
        return;
    std::string text(typed, strnlen(typed, 4));
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    char* entry = screenState.visibilityEntry;
    for (char c : text) {
        size_t length = std::strlen(entry);
        if (c == 8) {
            if (length > 0)
                entry[length - 1] = '\0';
        } else if (c >= '0' && c <= '9' && length < 4) {
            // With length below 4 the terminator lands at index 4 at the furthest, so the entry
            // needs five bytes.
            entry[length] = c;
            entry[length + 1] = '\0';
            // The digit is tried in place and taken back if the number grows too large: after 10,
            // a 0 gives 100 and stays, a 1 gives 101 and goes.
            if (std::atoi(entry) > 100)
                entry[length] = '\0';
        }
    }
}

// Corrects month and year in place; -1 means random and is left alone. Months count from 0, so 8
// is September and 11 December.
void ClampGeneratorDate(const BattleGeneratorSettings& s, int& month, int& year)
{
    // The year is brought into range before the months are tested, so March 1938 first becomes
    // March 1939 and then September 1939.
    if (year != -1 && year < 1939)
        year = 1939;
    if (year > 1942)
        year = 1942;
    if (month >= 0 && year == 1939 && month < 8)
        month = 8;
    // Historical battles in the South Pacific begin in December 1941: March 1940 moves there,
    // while 1942 passes unchanged. Coming last, this overrides the September rule.
    if (s.opponents == 0 && s.location == 1 && year != -1 && year < 1942) {
        year = 1941;
        if (month >= 0)
            month = 11;
    }
}

void ClampBattleGeneratorDate(const BattleGeneratorSettings& s)
{
    ClampGeneratorDate(s, screenState.selectedMonth, screenState.selectedYear);
}

// Gives the text of one row, where the row number equals the group number. The name tables are
// indexed by stored value, not by the order of the choice lists.
std::string BattleGeneratorSummaryText(const BattleGeneratorSettings& s, int row)
{
    static const char* const navies[5] = { "USN", "RN", "KM", "IJN", "Random" };
    static const char* const times[3] = { "Daytime", "Nighttime", "Random" };
    static const char* const sizes[4] = { "Small", "Medium", "Large", "Random" };
    static const char* const types[6]
        = { "Meeting Engagement", "Bombardment", "Convoy", "Intercept", "Tactical Transport", "Random" };
    static const char* const air[6] = { "Random", "Historical", "None", "Force A", "Contested", "Force B" };
    static const char* const locations[3] = { "North Atlantic", "South Pacific", "Random" };
    static const char* const quality[6] = { "Historical", "Random", "Green", "Average", "Veteran", "Elite" };
    static const char* const fatigue[6] = { "Historical", "Random", "Fresh", "Normal", "Tired", "Fatigued" };
    static const char* const night[6] = { "Historical", "Random", "Poor", "Average", "Good", "Expert" };
    switch (row) {
    case 0:
        return Pick(navies, 5, s.blueNavy);
    case 1:
        return Pick(navies, 5, s.redNavy);
    case 2:
        return Pick(times, 3, s.timeOfDay);
    case 3:
        return s.opponents == 1 ? "Fantasy" : "Historical";
    case 4:
        return Pick(sizes, 4, s.battleSize);
    case 5:
        return Pick(types, 6, s.battleType);
    case 6:
        return s.cohesive ? "Cohesive" : "Random";
    case 7:
        return Pick(air, 6, s.airSuperiority);
    case 8:
        return s.visibility == -1 ? "Random" : std::to_string(s.visibility);
    case 9:
        // Random is tested first, because Pick would turn -1 into an empty text.
        return screenState.selectedMonth == -1 ? "Random" : Pick(kMonths, 12, screenState.selectedMonth);
    case 10:
        return screenState.selectedYear == -1 ? "Random" : std::to_string(screenState.selectedYear);
    case 11:
        return Pick(locations, 3, s.location);
    case 12:
        return Pick(quality, 6, s.blueCrewQuality);
    case 13:
        return Pick(fatigue, 6, s.blueCrewFatigue);
    case 14:
        return Pick(night, 6, s.blueNightTraining);
    case 15:
        return Pick(quality, 6, s.redCrewQuality);
    case 16:
        return Pick(fatigue, 6, s.redCrewFatigue);
    case 17:
        return Pick(night, 6, s.redNightTraining);
    default:
        return "";
    }
}
