/*
 * Turns the battle held by World() into the texts of the briefing, the lobby's scenario summary
 * and the environment panel, draws them, and places the hover help of the pre-battle screens. For
 * a briefing, DrawBriefing calls BuildBriefingTexts, which looks up the side's role, formats times
 * and values and has WrapBriefingText break the objective into the shared briefingLines, then
 * copies those into its result. BriefingLine reads the same shared lines, so it gives the
 * objective wrapped last. Battle type, month and navy are range-checked before they index a text
 * table.
 */
#include "frontend/Briefing.h"

#include "battle/GameWorld.h"
#include "engine/BitMapFont.h"
#include "engine/TextDraw.h"
#include "frontend/FrontEnd.h"
#include "frontend/FrontEndInternal.h"
#include "panels/HoverHelp.h"
#include "ships/Detection.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

using namespace frontend;

namespace {

// Five lines of at most 127 characters and a terminator. One copy serves the whole program, and
// each wrap replaces it.
char briefingLines[5][128];

const char* const kBattleTypes[5]
    = { "Meeting Engagement", "Bombardment", "Convoy", "Intercept", "Tactical Transport" };
const char* const kNavies[4] = { "USN", "RN", "KM", "IJN" };
const char* const kMonthNames[12] = { "January", "February", "March", "April", "May", "June", "July", "August",
    "September", "October", "November", "December" };

struct Role {
    const char* role;
    const char* objective;
};

// By battle type, then force type; a meeting engagement's role goes by side instead.
const Role kRoles[5][2] = {
    { { "Battleline Force A", "Inflict more damage on the enemy than you receive." },
        { "Battleline Force A", "Inflict more damage on the enemy than you receive." } },
    { { "Bombarding Force",
          "Move your force into a position to successfully bombard your target while minimizing friendly losses and "
          "maximizing enemy losses." },
        { "Defending Force",
            "Prevent the enemy from completing his bombardment while maximizing enemy losses and minimizing friendly "
            "losses." } },
    { { "Escorting Force",
          "Protect the transports and attempt to disengage while minimizing friendly losses and maximizing enemy "
          "losses." },
        { "Attacking Force",
            "Prevent the transports from disengaging while maximizing enemy losses and minimizing friendly "
            "losses. " } },
    { { "Intercepting Force",
          "Prevent the enemy from disengaging while maximizing enemy losses and minimizing friendly losses." },
        { "Evading Force",
            "Disengage from the battle while minimizing friendly losses and maximizing enemy losses." } },
    { { "Transporting Force",
          "Move your force into a position to unload its supplies while minimizing friendly losses and maximizing "
          "enemy losses." },
        { "Patrolling Force",
            "Prevent the enemy from unloading its supplies while maximizing enemy losses and minimizing friendly "
            "losses." } },
};

const char* Pick(const char* const* texts, int count, int value)
{
    return value >= 0 && value < count ? texts[value] : "";
}

// Gives empty texts when the battle type, side or force type is out of range. Type 0 goes by side
// alone; otherwise type and force type pick the row and column, so type 2 with force type 1 is the
// "Attacking Force".
Role RoleOf(int side)
{
    const GameWorld& w = World();
    if (w.battleType < 0 || w.battleType > 4 || side < 0 || side > 1)
        return Role { "", "" };
    if (w.battleType == 0)
        return Role { side == 0 ? "Battleline Force A" : "Battleline Force B", kRoles[0][0].objective };
    const int force = w.forceType[side];
    if (force < 0 || force > 1)
        return Role { "", "" };
    return kRoles[w.battleType][force];
}

const char* KnownLocation()
{
    const char* location = World().location;
    if (std::strcmp(location, "North Atlantic") == 0 || std::strcmp(location, "South Pacific") == 0)
        return location;
    return "";
}

// True when the battle was neither generated nor part of a campaign; such a battle is headed by
// its own title, the others by a text put together from type and location.
bool Ordinary()
{
    return !Wrapper().generatedBattle && !World().campaignBattle;
}

// Measured as the text is drawn, with one pixel between glyphs, whatever the font was last drawn with.
int Width(BitMapFont& font, const char* text)
{
    const int spacing = font.GetSpacing();
    font.SetSpacing(1);
    const int width = font.GetTextWidth(text);
    font.SetSpacing(spacing);
    return width;
}

// Drawn unaligned with its left edge half its width left of x.
int CentredLeft(BitMapFont& font, const char* text, int x)
{
    return x - Width(font, text) / 2;
}

void Plain(BitMapFont& font, const char* text, int left, int top)
{
    Text(font, text, left, top, left + 1, top + 1, ' ');
}

} // namespace

const char (&BriefingLine(int line))[128]
{
    return briefingLines[line >= 0 && line < 5 ? line : 0];
}

// Fills each line with as many whole words as maxWidth allows, in whatever unit the width callback
// measures. The pointer passed to line reaches into a local buffer and has no terminator after the
// length, so the callback must copy the characters before it returns. Text beyond maxLines is
// dropped.
void frontend::WrapWords(const char* text, int maxWidth, int maxLines,
    const std::function<int(const std::string&)>& width, const std::function<void(const char*, int)>& line)
{
    char buffer[512];
    // At most 510 characters, a space and the terminator fill the buffer exactly. The added space
    // ends the last word, so the loop measures it like the others.
    std::snprintf(buffer, sizeof buffer, "%.510s ", text ? text : "");
    int stored = 0;
    auto store = [&](int from, int to) {
        line(buffer + from, to - from);
        ++stored;
    };
    auto measure = [&](int from, int to) { return width(std::string(buffer + from, buffer + to)); };
    int lineStart = 0;
    int lastBreak = -1;
    for (int pos = 0; pos < 512 && buffer[pos] != '\0' && stored < maxLines; ++pos) {
        if (buffer[pos] != ' ')
            continue;
        // With a width of 10 and one unit a character, "aaaa bbbb cccc" first exceeds the limit at
        // the space after cccc (14); the line ends at the break before it, giving "aaaa bbbb", and
        // cccc starts the next. It is a loop because the rest may still be too wide by itself.
        while (stored < maxLines && pos > lineStart && measure(lineStart, pos) > maxWidth) {
            if (lastBreak > lineStart) {
                store(lineStart, lastBreak);
                lineStart = lastBreak + 1;
            } else {
                // One word wider than the line: cut it where it stops fitting.
                int cut = lineStart + 1;
                // cut starts one character in, so each pass takes at least one and the loop ends
                // even when a single glyph is too wide. At a width of 10, a word of 23 one-unit
                // characters gives pieces of 10, 10 and 3.
                while (cut < pos && measure(lineStart, cut + 1) <= maxWidth)
                    ++cut;
                store(lineStart, cut);
                lineStart = cut;
            }
            lastBreak = -1;
        }
        lastBreak = pos;
    }
    // What is left after the last stored line fits on one line; its trailing spaces are removed,
    // and nothing is stored when only spaces remain.
    if (stored < maxLines) {
        int end = static_cast<int>(strnlen(buffer, sizeof buffer));
        while (end > lineStart && buffer[end - 1] == ' ')
            --end;
        if (end > lineStart)
            store(lineStart, end);
    }
}

void WrapBriefingText(const char* text)
{
    std::memset(briefingLines, 0, sizeof briefingLines);
    int stored = 0;
    WrapWords(
        text, 250, 5, [](const std::string& part) { return Width(ArielAlph12pt_2, part.c_str()); },
        [&](const char* from, int length) {
            // WrapWords stops at five lines, so stored stays within the array; only the length
            // needs a limit here, with one byte left for the terminator.
            length = length < 127 ? length : 127;
            std::memcpy(briefingLines[stored], from, length);
            briefingLines[stored][length] = '\0';
            ++stored;
        });
}

// gameLength counts minutes, and the second end time is 30 minutes after the first. A start of
// 22:45 and 90 minutes give 23:75, carried to 24:15 and shown as 00:15, then 00:45. Hours lose 24
// at most once, which covers battles that end by the following day.
void FormatBriefingTimes(char* out, int size)
{
    const GameWorld& w = World();
    const int length = static_cast<int>(w.gameLength);
    int endHour = w.startHour + length / 60;
    int endMinute = w.startMinute + length % 60;
    if (endMinute > 59) {
        endMinute -= 60;
        ++endHour;
    }
    if (endHour > 23)
        endHour -= 24;
    int extendedHour = endHour;
    int extendedMinute = endMinute + 30;
    if (extendedMinute > 59) {
        extendedMinute = endMinute - 30;
        ++extendedHour;
    }
    if (extendedHour > 23)
        extendedHour -= 24;
    std::snprintf(out, size, "%s%02d:%02d   %s%02d:%02d - %02d:%02d", "Begins: ", w.startHour, w.startMinute,
        "Ends: ", endHour, endMinute, extendedHour, extendedMinute);
}

BriefingTexts BuildBriefingTexts(int side)
{
    BriefingTexts t;
    const GameWorld& w = World();
    // A side other than 0 or 1 asks for the player's own side.
    if (side < 0 || side > 1)
        side = w.playerSide == 1 ? 1 : 0;
    const Role own = RoleOf(side);
    const char* typeName = Pick(kBattleTypes, 5, w.battleType);
    const char* month = Pick(kMonthNames, 12, w.month);
    if (Ordinary())
        std::snprintf(t.title, sizeof t.title, "%s  %s %d", w.title, month, w.year);
    else
        std::snprintf(t.title, sizeof t.title, "%s%s%s %s %d", typeName, " in the ", KnownLocation(), month, w.year);
    FormatBriefingTimes(t.times, sizeof t.times);
    std::snprintf(t.values[0], sizeof t.values[0], "%s", own.role);
    std::snprintf(t.values[1], sizeof t.values[1], "%.127s", KnownLocation());
    // Entries 3 and 5 are blank because the branches below handle those values, naming the force
    // and its navy.
    static const char* const control[6] = { "Random", "Historical", "None", "", "Contested", "" };
    if (w.airSuperiority == 3)
        std::snprintf(t.values[2], sizeof t.values[2], "%s/%s", "Force A", Pick(kNavies, 4, w.sideNavy[0]));
    else if (w.airSuperiority == 5)
        std::snprintf(t.values[2], sizeof t.values[2], "%s/%s", "Force B", Pick(kNavies, 4, w.sideNavy[1]));
    else
        std::snprintf(t.values[2], sizeof t.values[2], "%s", Pick(control, 6, w.airSuperiority));
    // The sector reaches 20 degrees to each side and wraps at north: heading 10 gives 350 - 30,
    // heading 350 gives 330 - 10.
    const float heading = w.disengageHeading[side];
    float low = heading - 20.0f;
    float high = heading + 20.0f;
    if (low < 0.0f)
        low += 360.0f;
    if (high > 360.0f)
        high -= 360.0f;
    std::snprintf(t.values[3], sizeof t.values[3], "%.f - %.f", low, high);
    if (!w.restrictedVictoryPointsInfo) {
        for (int s = 0; s < 2; ++s)
            std::snprintf(t.values[4 + s], sizeof t.values[4 + s], "%s/%s x%4.2f", s == 0 ? "Force A" : "Force B",
                Pick(kNavies, 4, w.sideNavy[s]), w.victoryMods[s]);
    }
    // Without an objective the lines are cleared, or those of an earlier briefing would be copied
    // below.
    if (own.objective[0] != '\0')
        WrapBriefingText(own.objective);
    else
        std::memset(briefingLines, 0, sizeof briefingLines);
    std::memcpy(t.objective, briefingLines, sizeof t.objective);
    return t;
}

void DrawBriefing(int side)
{
    const BriefingTexts t = BuildBriefingTexts(side);
    const int left = CentredLeft(NewBlack12pt_2, t.title, 319);
    Plain(NewBlack12pt_2, t.title, left, 16);
    Plain(NewBlack12pt_2, t.times, left, 32);
    static const char* const labels[5]
        = { "Mission:", "Location:", "Air/Sea Control:", "Disengagement Heading:", "Victory Point Modifier:" };
    for (int i = 0; i < 5; ++i)
        Text(NewBlack12pt_2, labels[i], 45, 48 + 12 * i, 205, 60 + 12 * i, '&');
    // Six values stand beside five labels: the modifiers take one row a side, so the sixth value
    // has no label of its own.
    for (int i = 0; i < 6; ++i)
        Text(NewBlack12pt_2, t.values[i], 210, 48 + 12 * i, 340, 60 + 12 * i, '$');
    Text(NewBlack12pt_2, "Mission Objective", 344, 48, 594, 60, '$');
    for (int i = 0; i < 5; ++i)
        Plain(NewBlack12pt_2, t.objective[i], 344, 60 + 12 * i);
}

void DrawLobbyScenarioInfo(const char* sessionName)
{
    const GameWorld& w = World();
    const char* typeName = Pick(kBattleTypes, 5, w.battleType);
    char text[700];
    if (Ordinary())
        std::snprintf(text, sizeof text, "%s", w.title);
    else
        std::snprintf(text, sizeof text, "%s%s%s", typeName, " in the ", KnownLocation());
    Plain(NewBlack12pt_2, text, CentredLeft(NewBlack12pt_2, text, 318), 67);
    std::snprintf(text, sizeof text, "%s %d", Pick(kMonthNames, 12, w.month), w.year);
    Plain(NewBlack12pt_2, text, CentredLeft(NewBlack12pt_2, text, 318), 83);
    FormatBriefingTimes(text, sizeof text);
    Plain(NewBlack12pt_2, text, CentredLeft(NewBlack12pt_2, text, 318), 99);
    std::snprintf(
        text, sizeof text, "%s %s                  %s %s", "Battle Type:", typeName, "Location:", KnownLocation());
    Plain(NewBlack12pt_2, text, CentredLeft(NewBlack12pt_2, text, 318), 131);
    static const int flagLeft[2] = { 71, 377 };
    static const int nameLeft[2] = { 64, 370 };
    for (int side = 0; side < 2; ++side) {
        const int navy = w.sideNavy[side];
        if (navy < 0 || navy > 3)
            continue;
        // The flags are stacked 16 pixels apart in navy order: KM, number 2, is cut from rows 32
        // to 48.
        Blit(Sheet(2), WrapperRect { 0, 16 * navy, 22, 16 * navy + 16 },
            WrapperRect { flagLeft[side], 179, flagLeft[side] + 22, 195 }, false);
        Text(NewBlack12pt_2, kNavies[navy], nameLeft[side], 175, nameLeft[side] + 208, 200, '%');
    }
    Text(NewBlack12pt_2, sessionName ? sessionName : "", 216, 9, 424, 34, '%');
}

int ContactRangeYards(int observerType, int targetType)
{
    const GameWorld& w = World();
    if (observerType < 0 || observerType >= kShipTypes || targetType < 0 || targetType >= kShipTypes)
        return 0;
    // The table's row is the observer and its column the target, scaled by visibility as a
    // percentage. A table value of 20000 at full visibility, with a detection factor of 1, gives
    // 18000 metres and so 19685 yards; fractions are cut off both before and after the conversion.
    const float metres = static_cast<float>(w.visibility) * kSightingRange[observerType][targetType] / 100.0f
        * DetectionRangeFactor(true, w.difficulty) * 0.9f;
    return static_cast<int>(std::trunc(std::trunc(metres) * 1.0936133f));
}

void DrawEnvironmentalInfoPanel()
{
    const GameWorld& w = World();
    char text[64];
    auto value
        = [&](int left, int top, int right, int bottom) { Text(White12pt_2, text, left, top, right, bottom, '%'); };
    std::snprintf(text, sizeof text, "%s", w.rain ? "Rain" : "No Rain");
    value(35, 8, 193, 33);
    std::snprintf(text, sizeof text, "%d%%", w.radarConditions);
    value(203, 8, 361, 33);
    std::snprintf(text, sizeof text, "%02d:%02d", w.sunriseHour, w.sunriseMinute);
    value(35, 38, 193, 63);
    std::snprintf(text, sizeof text, "%02d:%02d", w.sunsetHour, w.sunsetMinute);
    value(203, 38, 361, 63);
    std::snprintf(text, sizeof text, "%d %s", w.windDirection, "Degrees");
    value(35, 68, 193, 93);
    std::snprintf(text, sizeof text, "%d %s", w.windSpeed, "Knots");
    value(203, 68, 361, 93);
    std::snprintf(text, sizeof text, "%02d:%02d", w.startHour, w.startMinute);
    value(35, 98, 193, 123);
    std::snprintf(text, sizeof text, "%d", w.seaState);
    value(203, 98, 361, 123);
    std::snprintf(text, sizeof text, "%d%%", w.visibility);
    value(432, 8, 599, 33);

    Text(NewBlack12pt_2, "Initial Visual Contact Range", 405, 40, 623, 55, '%');
    Text(NewBlack12pt_2, "BB/BC", 434, 55, 489, 69, '%');
    Text(NewBlack12pt_2, "CA/CL/TR", 488, 55, 545, 69, '%');
    Text(NewBlack12pt_2, "DD", 544, 55, 597, 69, '%');
    Text(NewBlack12pt_2, "BB/BC", 365, 73, 429, 87, '&');
    Text(NewBlack12pt_2, "CA/CL/TR", 365, 89, 429, 103, '&');
    Text(NewBlack12pt_2, "DD", 365, 105, 429, 119, '&');
    // One ship type stands for each group of the headings. Rows are the observers and columns the
    // targets, so the table need not be symmetric.
    static const int types[3] = { 0, 2, 4 };
    static const int columns[3][2] = { { 436, 488 }, { 490, 544 }, { 546, 596 } };
    static const int rows[3][2] = { { 73, 87 }, { 89, 103 }, { 105, 119 } };
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            std::snprintf(text, sizeof text, "%d", ContactRangeYards(types[i], types[j]));
            value(columns[j][0], rows[i][0], columns[j][1], rows[i][1]);
        }
    }
}

void WritePreBattleHelpRows(int screen)
{
    int counts[4];
    int indices[4][10];
    BuildColumns(screen == 14, counts, indices);
    const WrapperScreen& s = Current();
    if (screen == 3) {
        // Rows 3 to 18 hold four columns of four entries each; clearing them first removes entries
        // of columns that are now empty.
        ClearHelpRows(HelpTableId::Context19, 3, 18);
        if (!World().campaignBattle) {
            const WrapperRect& cancel = s.buttons[26].destination;
            const WrapperRect& back = s.buttons[25].destination;
            SetHelpRow(HelpTableId::Context19, 1, cancel.left, cancel.top, cancel.right, cancel.bottom, "Cancel", 0);
            SetHelpRow(HelpTableId::Context19, 2, back.left, back.top, back.right, back.bottom, "Back ", 0);
        }
        int row = 3;
        for (int c = 0; c < 4; ++c) {
            if (counts[c] == 0)
                continue;
            // Scroll arrows are buttons 0 to 7, columns 8 to 11 and the pattern arrows 12 to 19,
            // so column 2 uses 4 and 5, 10, and 16 and 17.
            const WrapperRect& column = s.buttons[8 + c].destination;
            const WrapperRect& previous = s.buttons[12 + 2 * c].destination;
            const WrapperRect& next = s.buttons[13 + 2 * c].destination;
            SetHelpRow(HelpTableId::Context19, row++, column.left, column.top, column.right, column.bottom,
                "Select Division", 0);
            SetHelpRow(HelpTableId::Context19, row++, previous.right, previous.top, next.left, next.bottom,
                "Camouflage Pattern", 1);
            for (int k = 0; k < 2; ++k) {
                const WrapperRect& arrow = s.buttons[2 * c + k].destination;
                SetHelpRow(
                    HelpTableId::Context19, row++, arrow.left, arrow.top, arrow.right, arrow.bottom, "Scroll", 0);
            }
        }
    } else if (screen == 14) {
        ClearHelpRows(HelpTableId::Context3, 2, 5);
        // Shown columns are packed into rows from 2 on, while o still places the box by its
        // column, 152 pixels apart.
        int row = 2;
        for (int c = 0; c < 4; ++c) {
            if (counts[c] == 0)
                continue;
            const int o = 152 * c;
            SetHelpRow(HelpTableId::Context3, row++, 74 + o, 171, 108 + o, 203, "Camouflage Pattern", 1);
        }
    }
}
