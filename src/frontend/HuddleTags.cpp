// The ship tags of the huddle's division columns, and the columns of the
// player's side by division.

#include "battle/GameWorld.h"
#include "engine/BitMapFont.h"
#include "frontend/Briefing.h"
#include "frontend/FrontEnd.h"
#include "frontend/FrontEndInternal.h"
#include "frontend/ScenarioList.h"

#include <string>

using namespace frontend;

namespace {

// Indexed by a ship's type 0 to 5; the same number picks the picture row in Ships.bmp, so the
// order here must follow that bitmap.
const char* const kTypeNames[6] = { "BB", "BC", "CA", "CL", "DD", "TR" };
// Left and top of the first tag of a drawn column. The index is the column's place among the
// non-empty divisions, not the division number.
const int kColumnOrigins[4][2] = { { 43, 259 }, { 195, 259 }, { 347, 259 }, { 499, 259 } };

// The drawing cursor shared by the functions below: DrawHuddleDivisions resets it,
// DrawHuddleDivisionTags advances it and DrawHuddleShipTag reads the row.
int tagRow = 0;
int tagColumn = 0;

} // namespace

// Walks the side's slots in order, so a column keeps slot order. The stored values are slot
// indices into ships[side]; entries from counts[c] on are never written, so callers must stop at
// the count.
void frontend::BuildColumns(bool, int counts[4], int indices[4][10])
{
    for (int c = 0; c < 4; ++c)
        counts[c] = 0;
    const GameWorld& w = World();
    const int side = w.playerSide == 1 ? 1 : 0;
    for (int i = 0; i < kShipsPerSide; ++i) {
        // The division test also protects the index into counts and indices just below.
        const Ship* s = w.ships[side][i];
        if (!s || !s->inUse || s->division < 0 || s->division > 3)
            continue;
        int& n = counts[s->division];
        // An eleventh ship of a division is dropped and the count stays at 10, the size of a
        // column.
        if (n < 10)
            indices[s->division][n++] = i;
    }
}

// Draws at most five ships starting at first: with first 2 and count 9 it draws entries 2 to 6.
// The caller must set tagRow to 0 beforehand.
void DrawHuddleDivisionTags(int side, int count, const int* indices, int first)
{
    const int column = tagColumn < 4 ? tagColumn : 3;
    for (int i = first; i < first + 5 && i < count; ++i) {
        DrawHuddleShipTag(side, indices[i], kColumnOrigins[column][0], kColumnOrigins[column][1]);
        // The row advances even when the ship was not found and nothing was drawn, which keeps
        // rows equal to i - first as HuddleTagShipAt assumes.
        ++tagRow;
    }
    ++tagColumn;
}

void DrawHuddleShipTag(int side, int index, int x, int y)
{
    const Ship* s = World().GetShip(side, index);
    if (!s)
        return;
    // Tags are 34 high but only 32 apart, so neighbours overlap by two pixels. Row 3 of a column
    // starting at 259 begins at 355.
    const int top = y + 32 * tagRow;
    Blit(Bitmap("HuddleTag.bmp"), WrapperRect { 0, 0, 97, 34 }, WrapperRect { x, top, x + 97, top + 34 }, true);
    const int type = s->shipType >= 0 && s->shipType <= 5 ? s->shipType : 0;
    // Flagships have their own picture column. A type 2 flagship is cut from (435, 71) to (520,
    // 104).
    const int col = s->IsFlagship() ? 434 : 261;
    Blit(Bitmap("Ships.bmp"), WrapperRect { col + 1, 35 * type + 1, col + 86, 35 * type + 34 },
        WrapperRect { x + 6, top + 1, x + 91, top + 34 }, true);
    Text(NewBlack6pt_2, kTypeNames[type], x + 6, top + 1, x + 91, top + 11, '%');
    Text(NewBlack6pt_2, s->name, x + 6, top + 11, x + 91, top + 21, '%');
}

// The huddle's columns and their tags, then the briefing under them.
void frontend::DrawHuddleDivisions()
{
    int counts[4];
    int indices[4][10];
    BuildColumns(false, counts, indices);
    FrontEndValues& v = Wrapper();
    tagColumn = 0;
    const int side = World().playerSide == 1 ? 1 : 0;
    for (int c = 0; c < 4; ++c) {
        // Stored before the empty test, so a division without ships records 0 instead of keeping
        // an earlier count.
        v.huddleColumnCount[c] = counts[c];
        if (counts[c] == 0)
            continue;
        tagRow = 0;
        DrawHuddleDivisionTags(side, counts[c], indices[c], v.huddleColumnTop[c]);
    }
    DrawBriefing(side);
}

// Repeats the layout of DrawHuddleDivisions without drawing; spacing, tag size, the five-row
// window and the skipping of empty divisions must change in both places together.
int frontend::HuddleTagShipAt(int x, int y)
{
    int counts[4];
    int indices[4][10];
    BuildColumns(false, counts, indices);
    const FrontEndValues& v = Wrapper();
    int column = 0;
    for (int c = 0; c < 4; ++c) {
        if (counts[c] == 0)
            continue;
        const int left = kColumnOrigins[column < 4 ? column : 3][0];
        const int top = kColumnOrigins[column < 4 ? column : 3][1];
        // Only non-empty divisions take a column: if just divisions 0 and 2 hold ships, division 2
        // is tested at left 195.
        ++column;
        const int first = v.huddleColumnTop[c];
        for (int i = first; i < first + 5 && i < counts[c]; ++i) {
            const int row = i - first;
            // In the two-pixel overlap the upper tag wins because it is tested first: y 292 fits
            // rows 0 and 1 and yields row 0.
            if (x >= left && x < left + 97 && y >= top + 32 * row && y < top + 32 * row + 34)
                return indices[c][i];
        }
    }
    return -1;
}

// The briefing screen's columns of six tags, then the briefing unless the environment shows.
void frontend::DrawDivisionRoster()
{
    int counts[4];
    int indices[4][10];
    BuildColumns(true, counts, indices);
    FrontEndValues& v = Wrapper();
    WrapperScreen& s = Current();
    const int side = World().playerSide == 1 ? 1 : 0;
    int position = 0;
    for (int c = 0; c < 4; ++c) {
        if (counts[c] == 0)
            continue;
        // These buttons go by division, not by drawn position: division 1 uses buttons 4 and 5
        // even when it is the first column shown.
        if (counts[c] > 6) {
            s.buttons[2 + 2 * c].state = kButtonSelected;
            s.buttons[3 + 2 * c].state = kButtonSelected;
        }
        const int x = 48 + 152 * position;
        const int y = 209;
        // The row counter sits in the loop header, so a ship that is not found leaves its row
        // blank instead of shifting the later ones up.
        for (int i = v.huddleColumnTop[c], row = 0; i < v.huddleColumnTop[c] + 6 && i < counts[c]; ++i, ++row) {
            const Ship* ship = World().GetShip(side, indices[c][i]);
            if (!ship)
                continue;
            const int top = y + 35 * row;
            Blit(Bitmap("DivisionTag.bmp"), WrapperRect { 0, 0, 87, 35 }, WrapperRect { x, top, x + 87, top + 35 },
                true);
            const int type = ship->shipType >= 0 && ship->shipType <= 5 ? ship->shipType : 0;
            const int col = ship->IsFlagship() ? 434 : 261;
            Blit(Bitmap("Ships.bmp"), WrapperRect { col + 1, 35 * type + 1, col + 86, 35 * type + 34 },
                WrapperRect { x + 1, top + 1, x + 86, top + 34 }, true);
            Text(NewBlack6pt_2, kTypeNames[type], x + 1, top + 1, x + 86, top + 11, '%');
            Text(NewBlack6pt_2, ship->name, x + 1, top + 11, x + 86, top + 21, '%');
        }
        ++position;
    }
    if (!v.briefingInfoShown)
        DrawBriefing(side);
}

void frontend::DrawEnvironmentalInfo()
{
    DrawEnvironmentalInfoPanel();
}

void frontend::BuildScenarioLists()
{
    LoadScenarioList("*.scn");
    LoadScenarioList("*.sch");
}

void frontend::DrawScenarioList(int screen, int selectedButton)
{
    // The global qualifier is needed: inside this function the plain name finds the two-argument
    // frontend version and hides the global one.
    if (screen == 11)
        DrawHostScenarioList(selectedButton);
    else
        ::DrawScenarioList(selectedButton);
}

bool frontend::LoadSelectedScenario()
{
    const char* name = SelectedScenarioName();
    if (!name)
        return false;
    const std::string path = "Scenarios\\" + std::string(name);
    if (!World().LoadScenario(path.c_str()))
        return false;
    // Cleared only once the scenario has loaded, so a failed load leaves the mark as it was.
    Wrapper().generatedBattle = 0;
    return true;
}
