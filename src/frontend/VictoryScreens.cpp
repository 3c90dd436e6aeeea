// The scores of the scoreboard (16) and of the final result (17).

#include "battle/GameWorld.h"
#include "battle/VictoryPoints.h"
#include "engine/BitMapFont.h"
#include "frontend/FrontEnd.h"
#include "frontend/FrontEndInternal.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

using namespace frontend;

namespace {

const char* const kNavyNames[4] = { "UNITED STATES NAVY", "ROYAL NAVY", "KRIEGSMARINE", "IMPERIAL JAPANESE NAVY" };

// The flag cells of VictoryFlags.bmp by navy.
const WrapperRect kFlagCells[4] = {
    { 1, 1, 293, 189 },
    { 294, 190, 586, 378 },
    { 294, 1, 586, 189 },
    { 1, 190, 293, 378 },
};

// The navy of a side's first ship; -1 when there is none or it names no navy.
int SideNavy(int side)
{
    // Sides other than 0 and 1 are refused before the ship is looked up, so a bad side number ends
    // as -1 like an empty side.
    if (side < 0 || side > 1)
        return -1;
    const Ship* first = World().GetShip(side, 0);
    // The range 0 to 3 matters because the caller uses the result as an index into kNavyNames and
    // kFlagCells, which hold four entries each.
    if (!first || first->nation < 0 || first->nation > 3)
        return -1;
    return first->nation;
}

// Cuts the fraction off towards zero for display: 12.9 shows as 12 and -12.9 as -12.
int TruncatedTotal(float total)
{
    // Casting NaN, an infinity or a float beyond the int range is undefined in C++. Such totals
    // show as 0; the limit of 2.0e9 lies just under the largest 32-bit int, 2147483647.
    if (!std::isfinite(total) || std::fabs(total) > 2.0e9f)
        return 0;
    return static_cast<int>(total);
}

// A line of the loss list cut so that it fits its half of the panel.
std::string Fitted(const std::string& text, int width)
{
    std::string line = text;
    // Glyphs are drawn one pixel apart.
    auto drawnWidth = [](const std::string& t) {
        return ArielAlph10ptBlack_2.GetTextWidth(t.c_str()) + static_cast<int>(t.size());
    };
    // Drops one character at a time from the end. The loop ends at the latest with an empty
    // string, and a font that is not loaded leaves the text uncut.
    while (!line.empty() && ArielAlph10ptBlack_2.IsLoaded() && drawnWidth(line) > width)
        line.pop_back();
    return line;
}

void DrawLossList()
{
    const GameWorld& w = World();
    bool any = false;
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < kShipsPerSide; ++i)
            any = any || w.lostToFire[side][i] || w.lostOnWithdrawal[side][i] || w.damagedOnWithdrawal[side][i];
    }
    // With no ship marked in either side's three lists, the popup background is not drawn either.
    if (!any)
        return;
    Blit(Bitmap("ResloveSunkPopup.bmp"), WrapperRect { 0, 0, 420, 122 }, WrapperRect { 22, 348, 442, 470 }, false);
    int top = 360;
    int left = 32;
    int right = 230;
    bool rightHalf = false;
    // Rows are 12 pixels apart from 360, so a half takes nine lines (360 to 456); the next top,
    // 468, passes 460 and moves on to the right half. Once that is full too, further lines are
    // dropped.
    auto line = [&](const std::string& text) {
        if (top > 460) {
            if (rightHalf)
                return;
            // The right half of the panel starts again at its top.
            rightHalf = true;
            top = 360;
            left = 242;
            right = 437;
        }
        std::string fitted = Fitted(text, right - left);
        Text(ArielAlph10ptBlack_2, fitted.c_str(), left, top, right, top + 12, '$');
        top += 12;
    };
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < kShipsPerSide; ++i) {
            const Ship* s = w.ships[side][i];
            // An empty slot can still carry a mark, so a null ship gets an empty name instead of
            // being dereferenced.
            const char* name = s ? s->name : "";
            if (w.lostToFire[side][i])
                line(std::string(name) + " - Sunk as a result of fires");
            // The fire test above is separate, so a ship marked in both lists gets two lines.
            // Damage on withdrawal is listed only when the ship was not also lost on withdrawal.
            if (w.lostOnWithdrawal[side][i])
                line(std::string(name) + " - Sunk as a result of Air/Sea superiority");
            else if (w.damagedOnWithdrawal[side][i])
                line(std::string(name) + " - Damaged as a result of Air/Sea superiority");
        }
    }
}

// Draws one side's flag, navy name and points, and stores the side's total in the world. Labels
// run from columnLeft to labelRight and values from valueLeft to columnRight.
void DrawColumn(int side, int columnLeft, int columnRight, int labelRight, int valueLeft, int screen, bool player)
{
    GameWorld& w = World();
    const int navy = SideNavy(side);
    if (navy >= 0) {
        const int offset = player ? 16 : 322;
        const WrapperRect& cell = kFlagCells[navy];
        // The flag goes down first because the texts that follow lie inside its area: a cell is
        // 292 by 188 pixels, so it reaches from y 133 to 321.
        Blit(Sheet(2), cell,
            WrapperRect { offset, 133, offset + (cell.right - cell.left), 133 + (cell.bottom - cell.top) }, true);
        Text(TimesNew12ptBlack_2, kNavyNames[navy], columnLeft, 150, columnRight, 168, '%');
    }
    Text(TimesNew12ptBlack_2, "VICTORY POINTS", columnLeft, 172, columnRight, 186, '%');
    const int mission = w.GetMissionPoints(side);
    const int damage = w.GetDamagePoints(side);
    const float total = VictoryTotal(side);
    // The full float is stored, not the truncated number shown below; DrawVictoryPoints reads both
    // fields for the victory level.
    if (player)
        w.playerVictoryPoints = total;
    else
        w.enemyVictoryPoints = total;
    // On screen 16 the restriction hides the enemy's mission points and the player's damage
    // points. Modifier and total are still printed for both sides.
    const bool restricted = screen == 16 && w.restrictedVictoryPointsInfo;
    char value[32];
    Text(TimesNew12ptBlack_2, "Mission Points:", columnLeft, 211, labelRight, 229, '&');
    if (restricted && !player)
        std::snprintf(value, sizeof value, "Restricted");
    else
        std::snprintf(value, sizeof value, "%d", mission);
    Text(TimesNew12ptBlack_2, value, valueLeft, 211, columnRight, 229, '$');
    Text(TimesNew12ptBlack_2, "Damage Points:", columnLeft, 229, labelRight, 247, '&');
    if (restricted && player)
        std::snprintf(value, sizeof value, "Restricted");
    else
        std::snprintf(value, sizeof value, "%d", damage);
    Text(TimesNew12ptBlack_2, value, valueLeft, 229, columnRight, 247, '$');
    Text(TimesNew12ptBlack_2, "Victory Point Modifier:", columnLeft, 252, labelRight, 270, '&');
    std::snprintf(value, sizeof value, "%4.2f", CountedVictoryModifier(w.victoryMods[side]));
    Text(TimesNew12ptBlack_2, value, valueLeft, 252, columnRight, 270, '$');
    Text(TimesNew12ptBlack_2, "Total Victory Points:", columnLeft, 275, labelRight, 293, '&');
    std::snprintf(value, sizeof value, "%d", TruncatedTotal(total));
    Text(TimesNew12ptBlack_2, value, valueLeft, 275, columnRight, 293, '$');
}

} // namespace

void DrawVictoryLevel(float p, float e)
{
    char text[96];
    VictoryLevelText(p, e, text, sizeof text);
    Text(NewBlack12pt_2, text, 204, 58, 460, 76, '%');
}

void DrawVictoryPoints(int screen)
{
    GameWorld& w = World();
    if (screen == 17 && w.battleOver)
        DrawLossList();
    // Every playerSide value other than 1 counts as side 0, so 1 - player is always the opposite
    // valid side.
    const int player = w.playerSide == 1 ? 1 : 0;
    DrawColumn(player, 19, 306, 235, 243, screen, true);
    DrawColumn(1 - player, 325, 612, 541, 549, screen, false);
    // This has to come after both DrawColumn calls, since they write the two totals passed here.
    if (screen == 17)
        DrawVictoryLevel(w.playerVictoryPoints, w.enemyVictoryPoints);
}
