/*
 * Keeps two lists of scenario files, one per kind, with a summary read from each file, and draws
 * them on two screens with different layouts. Loading sorts the names first and reads the
 * summaries afterwards, so that a name and its summary share an index. Names are packed from row
 * 0, and an empty name ends a list. Drawing first turns the pressed button into a selection, then
 * shows up to nine rows and the details of the selected scenario. The lists and the clicked row
 * are held here, while the current kind, scroll position and selection live in the front end's
 * shared values.
 */
#include "frontend/ScenarioList.h"

#include "base/IniFile.h"
#include "battle/GameWorld.h"
#include "engine/BitMapFont.h"
#include "frontend/FrontEnd.h"
#include "frontend/FrontEndInternal.h"
#include "platform/Files.h"
#include "platform/Log.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

using namespace frontend;

namespace {

ScenarioLists lists;

const char* const kMonthNames[12] = { "January", "February", "March", "April", "May", "June", "July", "August",
    "September", "October", "November", "December" };

// Any value other than 1 is taken as 0, so the result is always a valid index into the two lists.
int Kind()
{
    return Wrapper().scenarioListKind == 1 ? 1 : 0;
}

int NameCount(int kind)
{
    int n = 0;
    while (n < kScenarioListRows && lists.names[kind][n][0] != '\0')
        ++n;
    return n;
}

// Carries at most one hour and one day, which is enough for the sum of two normal clock times. For
// example 22:50 plus 1:20 gives 23:70, then 24:10, then 0:10.
void Wrap(int& hour, int& minute)
{
    if (minute > 59) {
        minute -= 60;
        ++hour;
    }
    if (hour > 23)
        hour -= 24;
}

void ReadSummary(INIFILE& ini, ScenarioSummary& s)
{
    // Clearing first leaves an empty text or a zero for whatever is not filled in below.
    std::memset(&s, 0, sizeof s);
    ini.SelectGroup("SCENARIODATA");
    ini.GetString("TITLE", s.title);
    char text[kIniTextLength + 1] = {};
    // Only an exact English month name is taken over; with other text the date shows just a space
    // and the year.
    const char* month = "";
    if (ini.GetString("MONTH", text)) {
        for (const char* name : kMonthNames) {
            if (std::strcmp(text, name) == 0)
                month = name;
        }
    }
    char year[kIniTextLength + 1] = {};
    ini.GetString("YEAR", year);
    std::snprintf(s.dateText, sizeof s.dateText, "%s %s", month, year);
    int startHour = 0, startMinute = 0, lengthHour = 0, lengthMinute = 0;
    ini.GetInt("START_TIME_HOUR", startHour);
    ini.GetInt("START_TIME_MINUTE", startMinute);
    ini.GetInt("GAMELENGTH_HOUR", lengthHour);
    ini.GetInt("GAMELENGTH_MINUTE", lengthMinute);
    int endHour = startHour + lengthHour;
    int endMinute = startMinute + lengthMinute;
    Wrap(endHour, endMinute);
    int extendedHour = endHour;
    // The end is shown as a span of half an hour. An end of 23:45 gives 75 minutes, so the minute
    // becomes 45 - 30 = 15 and the hour 24, then 0: "23:45 - 00:15".
    int extendedMinute = endMinute + 30;
    if (extendedMinute > 59) {
        extendedMinute = endMinute - 30;
        ++extendedHour;
    }
    if (extendedHour > 23)
        extendedHour -= 24;
    std::snprintf(s.timesText, sizeof s.timesText, "%s%02d:%02d    %s%02d:%02d - %02d:%02d", "Begins: ", startHour,
        startMinute, "Ends: ", endHour, endMinute, extendedHour, extendedMinute);
    text[0] = '\0';
    ini.GetString("LOCATION", text);
    std::snprintf(s.location, sizeof s.location, "%s",
        std::strcmp(text, "North Atlantic") == 0 || std::strcmp(text, "South Pacific") == 0 ? text : "Random");
    ini.GetString("BLUE_NAVY", s.blueNavy);
    ini.GetString("RED_NAVY", s.redNavy);
    ini.GetString("DESCRIPTION_LINE0", s.description);

    // Without this group both division counts stay zero.
    if (!ini.SelectGroup("SCENARIOINFO"))
        return;
    int divisions = 0;
    ini.GetInt("DIVISIONCNT", divisions);
    // A side has at most 14 divisions, so no scenario holds more than 28.
    if (divisions > kScenarioDivisionGroups)
        divisions = kScenarioDivisionGroups;
    for (int j = 0; j < divisions; ++j) {
        char group[24];
        std::snprintf(group, sizeof group, "DIVISION%d", j);
        // A gap in the numbering skips that one division; the later ones are still counted.
        if (!ini.SelectGroup(group))
            continue;
        char formation[kIniTextLength + 1] = {};
        ini.GetString("FORMATION", formation);
        if (std::strcmp(formation, "Convoy") == 0)
            continue;
        char side[kIniTextLength + 1] = {};
        ini.GetString("SIDE", side);
        // Every side that is not exactly "Blue" is counted as red, and convoys have already been
        // left out of both totals.
        if (std::strcmp(side, "Blue") == 0)
            ++s.blueDivisions;
        else
            ++s.redDivisions;
    }
}

} // namespace

ScenarioLists& Scenarios()
{
    return lists;
}

// Selection sort of the current kind's names, ignoring case. The summaries are not moved along, so
// sorting a list whose summaries are already read would pair names with the wrong ones.
void SortScenarioNames()
{
    auto& names = lists.names[Kind()];
    const int n = NameCount(Kind());
    for (int i = 0; i < n; ++i) {
        int smallest = i;
        for (int j = i + 1; j < n; ++j) {
            if (strcasecmp(names[j], names[smallest]) < 0)
                smallest = j;
        }
        if (smallest != i) {
            char swap[kScenarioNameSize];
            std::memcpy(swap, names[i], sizeof swap);
            std::memcpy(names[i], names[smallest], sizeof swap);
            std::memcpy(names[smallest], swap, sizeof swap);
        }
    }
}

void LoadScenarioList(const char* pattern)
{
    // Only "*.sch" fills list 0; another pattern, or null, fills list 1.
    const int kind = pattern && std::strcmp(pattern, "*.sch") == 0 ? 0 : 1;
    auto& names = lists.names[kind];
    std::memset(names, 0, sizeof names);
    int rows = 0;
    for (const std::string& name : platform::ListDirectory("Scenarios", pattern ? pattern : "")) {
        if (rows >= kScenarioListRows) {
            platform::DebugOutput("Game::EnumerateFiles() - TOO MANY FILES!!!!\n");
            break;
        }
        // A name that is too long is left out rather than cut, since the file is later opened by
        // the stored name.
        if (name.size() > static_cast<size_t>(kLongestScenarioName)) {
            platform::DebugPrintf(
                "WARNING: LoadScenarioList() - %s is not listed: its name is longer than %d characters\n", name.c_str(),
                kLongestScenarioName);
            continue;
        }
        std::snprintf(names[rows], kScenarioNameSize, "%s", name.c_str());
        ++rows;
    }
    // SortScenarioNames takes the kind from the front end's values, so it is switched for the call
    // and then put back.
    const int previous = Wrapper().scenarioListKind;
    Wrapper().scenarioListKind = kind;
    SortScenarioNames();
    Wrapper().scenarioListKind = previous;

    int& count = Wrapper().scenarioCounts[kind];
    count = 0;
    // Each file is read by its path: the working folder stays the data folder.
    for (int i = 0; i < kScenarioListRows && names[i][0] != '\0';) {
        INIFILE ini(("Scenarios\\" + std::string(names[i])).c_str());
        int version = 0;
        if (ini.SelectGroup("VERSION"))
            ini.GetInt("VERSIONNUMBER", version);
        // A file without a version number keeps 0 and is dropped along with the old ones.
        if (version > 62) {
            ++count;
            ReadSummary(ini, lists.summaries[kind][i]);
            ++i;
            continue;
        }
        // The later names move up over the dropped one and i stays put, so the name now in this
        // row is examined next. If row 1 of three is dropped, the former row 2 is read as row 1.
        std::memmove(names[i], names[i + 1], sizeof(names[0]) * (kScenarioListRows - 1 - i));
        // The freed last row must be emptied, or a full list would keep its last name twice and
        // lose its end mark.
        std::memset(names[kScenarioListRows - 1], 0, sizeof names[0]);
    }
}

// Splits the description of a record of the current kind into lines at most 250 pixels wide. A
// record out of range leaves all lines blank.
void WrapScenarioDescription(int record)
{
    std::memset(lists.descriptionLines, 0, sizeof lists.descriptionLines);
    if (record < 0 || record >= kScenarioListRows)
        return;
    int stored = 0;
    WrapWords(
        lists.summaries[Kind()][record].description, 250, kDescriptionLineCount,
        [](const std::string& part) {
            // Measured as the lines are drawn, with one pixel between glyphs.
            const int spacing = NewBlack12pt_2.GetSpacing();
            // The font object is shared, so its spacing is changed only for the measurement and
            // then restored.
            NewBlack12pt_2.SetSpacing(1);
            const int measured = NewBlack12pt_2.GetTextWidth(part.c_str());
            NewBlack12pt_2.SetSpacing(spacing);
            return measured;
        },
        [&](const char* from, int length) {
            // Cuts the line if needed so that the closing zero still fits in its buffer.
            length = length < kScenarioNameSize - 1 ? length : kScenarioNameSize - 1;
            std::memcpy(lists.descriptionLines[stored], from, length);
            lists.descriptionLines[stored][length] = '\0';
            ++stored;
        });
}

// Returns null when nothing is selected or the selection lies past the last name. The pointer
// leads into the shared list, so loading or sorting that list changes the text behind it.
const char* SelectedScenarioName()
{
    const int selected = Wrapper().selectedScenario;
    if (selected < 0 || selected >= kScenarioListRows || lists.names[Kind()][selected][0] == '\0')
        return nullptr;
    return lists.names[Kind()][selected];
}

namespace {

// The button numbers and pixel positions in which the two screens differ, so that DrawList can
// serve both.
struct ListGeometry {
    int firstRow; // the button of the first list row
    // These buttons move the list without changing which scenario is selected.
    int scrollFirst, scrollLast;
    // This button clears the selection.
    int generatorRow;
    int rowTop;
    // Source rectangle on sheet 0 of the background for the selected row.
    WrapperRect litRow;
    int detailsTop;
};

const ListGeometry kSelectionScreen { 8, 3, 6, 7, 106, { 43, 1, 304, 36 }, 150 };
const ListGeometry kHostScreen { 20, 16, 19, 5, 123, { 1, 34, 262, 69 }, 185 };

// Gives the top of a navy's flag on the sheet, one pixel into its 16-pixel strip: "KM" gives 1 +
// 32 = 33. An unknown navy gives -1, and no flag is drawn.
int FlagTop(const char* navy)
{
    static const char* const navies[4] = { "USN", "RN", "KM", "IJN" };
    for (int n = 0; n < 4; ++n) {
        if (std::strcmp(navy, navies[n]) == 0)
            return 1 + 16 * n;
    }
    return -1;
}

void DrawList(const ListGeometry& g, int selectedButton)
{
    FrontEndValues& v = Wrapper();
    // clickedRow is a position on the screen, not in the list, and is kept between calls when
    // neither a row nor the generator button was pressed. On the host screen button 22 gives row
    // 2; with the list scrolled to 5 that selects scenario 7.
    if (selectedButton == g.generatorRow)
        lists.clickedRow = -1;
    else if (selectedButton >= g.firstRow && selectedButton < g.firstRow + 9)
        lists.clickedRow = selectedButton - g.firstRow;
    if (selectedButton == g.generatorRow)
        v.selectedScenario = -1;
    else if (!(selectedButton >= g.scrollFirst && selectedButton <= g.scrollLast))
        v.selectedScenario = lists.clickedRow == -1 ? -1 : lists.clickedRow + v.scenarioListTop;

    const int kind = Kind();
    const int top = v.scenarioListTop < 0 ? 0 : v.scenarioListTop;
    for (int i = top; i < top + 9 && i < kScenarioListRows && lists.names[kind][i][0] != '\0'; ++i) {
        const ScenarioSummary& s = lists.summaries[kind][i];
        const int y = g.rowTop + 33 * (i - top);
        MenuItem* flags = Sheet(3);
        if (i == v.selectedScenario) {
            // The lit background goes down first so that the text and flags drawn next lie on top
            // of it; the flags of this row come from another sheet.
            Blit(Sheet(0), g.litRow, WrapperRect { 31, y, 292, y + 35 }, false);
            flags = Sheet(2);
        }
        Text(NewBlack12pt_2, s.title, 31, y, 222, y + 35, '&');
        const int blue = FlagTop(s.blueNavy);
        if (blue >= 0)
            Blit(flags, WrapperRect { 0, blue, 22, blue + 14 }, WrapperRect { 230, y + 4, 252, y + 18 }, false);
        const int red = FlagTop(s.redNavy);
        if (red >= 0)
            Blit(flags, WrapperRect { 0, red, 22, red + 14 }, WrapperRect { 261, y + 4, 283, y + 18 }, false);
        char number[16];
        std::snprintf(number, sizeof number, "%d", s.blueDivisions);
        Text(ArielAlph10ptBlack_2, number, 230, y + 20, 252, y + 35, '%');
        std::snprintf(number, sizeof number, "%d", s.redDivisions);
        Text(ArielAlph10ptBlack_2, number, 261, y + 20, 283, y + 35, '%');
    }

    // With no valid selection the rows stand alone and the details area is left untouched.
    if (v.selectedScenario < 0 || v.selectedScenario >= kScenarioListRows
        || lists.names[kind][v.selectedScenario][0] == '\0')
        return;
    const ScenarioSummary& s = lists.summaries[kind][v.selectedScenario];
    int y = g.detailsTop;
    Text(NewBlack12pt_2, s.dateText, 350, y, 570, y + 16, ' ');
    y += 16;
    Text(NewBlack12pt_2, s.timesText, 350, y, 570, y + 16, ' ');
    y += 16;
    char location[160];
    std::snprintf(location, sizeof location, "Location: %s", s.location);
    Text(NewBlack12pt_2, location, 350, y, 570, y + 16, ' ');
    WrapScenarioDescription(v.selectedScenario);
    for (const auto& line : lists.descriptionLines) {
        // Stepping down before each line puts the first description line directly below the
        // location.
        y += 16;
        Text(NewBlack12pt_2, line, 350, y, 570, y + 16, ' ');
    }
}

} // namespace

void DrawScenarioList(int selectedButton)
{
    DrawList(kSelectionScreen, selectedButton);
}

void DrawHostScenarioList(int selectedButton)
{
    DrawList(kHostScreen, selectedButton);
}
