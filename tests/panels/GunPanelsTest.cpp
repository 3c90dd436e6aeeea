// The division main-gun and secondary-gun panels: hot spots as the core menu
// answers them, each command's effect on the division, and the icon strip.

#include "PanelFixture.h"
#include "panels/DivisionGunPanels.h"

namespace {

using namespace panels;

// Tests the main-gun and secondary-gun panels of a three-ship division, keeping hit testing apart
// from command effects. CommandAt asks the host's core menu which command a point answers, without
// running it. Press and the direct HandleMouse calls run a command for ship 0 without a hit test,
// and the results are read from the ships, the click latch and the help table. Three of the tests
// run both panels through one body, where a secondary flag picks the matching ship fields. SetUp
// loads the panels again for each test because the base fixture makes a new host each time.
class GunPanels : public paneltest::PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        LoadDivisionPanels();
    }
    void Press(DivisionGunPanel& panel, int command) { panel.HandleMouse(command, 0, Own(0)); }
};

TEST_F(GunPanels, HotSpotsAtTheirEdgesLaterOnesWinning)
{
    const struct {
        int item;
        int x, y;
        // 0 means that no hot spot covers the point.
        int command;
    } cases[] = {
        // Main guns: AP (10..32) and COM (32..54) share x 32; COM was added first, AP later.
        { kItemDivisionMainGuns, 32, 380, 245 },
        { kItemDivisionMainGuns, 33, 380, 244 },
        { kItemDivisionMainGuns, 54, 372, 246 },
        { kItemDivisionMainGuns, 101, 395, 247 },
        { kItemDivisionMainGuns, 102, 395, 0 },
        { kItemDivisionMainGuns, 10, 371, 0 },
        // Range (142..274) and battle line (10..144): battle line added later wins on 142..144.
        { kItemDivisionMainGuns, 143, 420, 250 },
        { kItemDivisionMainGuns, 145, 420, 248 },
        { kItemDivisionMainGuns, 273, 420, 249 },
        { kItemDivisionMainGuns, 534, 473, 251 },
        { kItemDivisionMainGuns, 535, 473, 0 },
        { kItemDivisionMainGuns, 570, 391, 252 },
        { kItemDivisionMainGuns, 117, 380, 0 },
        // Secondary guns.
        { kItemDivisionSecondaryGuns, 98, 380, 262 },
        { kItemDivisionSecondaryGuns, 99, 380, 0 },
        { kItemDivisionSecondaryGuns, 142, 400, 265 },
        { kItemDivisionSecondaryGuns, 143, 420, 0 },
        { kItemDivisionSecondaryGuns, 144, 475, 263 },
        { kItemDivisionSecondaryGuns, 273, 420, 0 },
        { kItemDivisionSecondaryGuns, 531, 475, 266 },
        { kItemDivisionSecondaryGuns, 300, 391, 267 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandAt(c.item, c.x, c.y), c.command) << c.item << " at " << c.x << "," << c.y;
}

TEST_F(GunPanels, AmmunitionOrdersReachTheWholeDivision)
{
    for (bool secondary : { false, true }) {
        DivisionGunPanel& panel = secondary ? DivisionSecondaryGunPanel() : DivisionMainGunPanel();
        // Commands are offsets from the panel's first one, so a single table serves both panels.
        const int base = panel.FirstCommand();
        const struct {
            int offset;
            // The stored number runs against the offset: offset 0 stores 2, offset 1 stores 1 and
            // offset 2 stores 0.
            int ammunition;
        } cases[] = { { 0, 2 }, { 1, 1 }, { 2, 0 } };
        for (const auto& c : cases) {
            // Automatic choice starts at 1 on each ship, so the 0 checked below has to come from
            // this press.
            for (int i = 0; i < 3; ++i)
                (secondary ? Own(i)->secondaryAutoAmmunition : Own(i)->mainAutoAmmunition) = 1;
            // Cleared for each case, or the latch left by the previous press would satisfy the
            // check.
            host->clickLatch = 0.0f;
            Press(panel, base + c.offset);
            EXPECT_GT(host->clickLatch, 0.0f);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(secondary ? Own(i)->secondaryAmmunition : Own(i)->mainAmmunition, c.ammunition);
                EXPECT_EQ(secondary ? Own(i)->secondaryAutoAmmunition : Own(i)->mainAutoAmmunition, 0);
            }
        }
        // AUTO SELECT inverts each ship's own flag.
        (secondary ? Own(1)->secondaryAutoAmmunition : Own(1)->mainAutoAmmunition) = 1;
        // The loop left the automatic flags at 0 and ship 1 was just raised to 1, so ships 0 and 1
        // must go from 0, 1 to 1, 0. Copying one ship's flag to the others would fail here.
        Press(panel, base + 3);
        EXPECT_EQ(secondary ? Own(0)->secondaryAutoAmmunition : Own(0)->mainAutoAmmunition, 1);
        EXPECT_EQ(secondary ? Own(1)->secondaryAutoAmmunition : Own(1)->mainAutoAmmunition, 0);
        // The enemy is not in the division.
        EXPECT_EQ(Enemy(0)->mainAmmunition, 1);
    }
}

TEST_F(GunPanels, TargetRulesClearOnlyAutomaticShipsTargets)
{
    // Battle line (250 and 265) is also tried in a network battle: there the main guns get mode 0,
    // while the secondary guns still get mode 3.
    const struct {
        int command;
        int mode;
        bool multiplayer;
    } cases[] = { { 248, 1, false }, { 249, 2, false }, { 251, 0, false }, { 250, 3, false }, { 250, 0, true },
        { 263, 1, false }, { 264, 2, false }, { 266, 0, false }, { 265, 3, false }, { 265, 3, true } };
    QuietNetwork session;
    for (const auto& c : cases) {
        const bool secondary = c.command >= 259;
        // Set for every row, since rows with and without a session are mixed. The last row leaves
        // it set, and TearDown puts it back to null.
        multiplayerSession = c.multiplayer ? &session : nullptr;
        for (int i = 0; i < 3; ++i) {
            // Ship 1 is taken out of division control; ships 0 and 2 stay in it.
            Ship* s = Own(i);
            (secondary ? s->secondaryDivisionControl : s->mainDivisionControl) = i == 1 ? 0 : 1;
            Ship** targets = secondary ? s->secondaryTargets : s->mainTargets;
            targets[0] = Enemy(0);
            targets[1] = Enemy(1);
            // Main turrets aim at enemy 0 and secondary mounts at enemy 1 whichever panel is
            // pressed, so the checks can tell whether a command also touched the other battery.
            for (Turret& t : s->mainTurrets)
                t.target = t.present ? Enemy(0) : nullptr;
            for (auto& g : s->secondaryMounts)
                for (Turret& t : g)
                    t.target = t.present ? Enemy(1) : nullptr;
        }
        (secondary ? DivisionSecondaryGunPanel() : DivisionMainGunPanel()).HandleMouse(c.command, 0, Own(0));
        for (int i = 0; i < 3; ++i) {
            Ship* s = Own(i);
            // The mode reaches all three ships, ship 1 included; only the clearing of targets
            // depends on division control.
            EXPECT_EQ(secondary ? s->secondaryTargetMode : s->mainTargetMode, c.mode) << c.command;
            Ship** targets = secondary ? s->secondaryTargets : s->mainTargets;
            if (i == 1) {
                EXPECT_EQ(targets[0], Enemy(0)) << c.command;
                EXPECT_EQ(targets[1], Enemy(1));
                continue;
            }
            // Battle line can fill the slots again within the same press, so they are not checked
            // for mode 3. Command 250 in a network battle expects mode 0 and is checked.
            if (c.mode != 3) {
                EXPECT_EQ(targets[0], nullptr) << c.command;
                EXPECT_EQ(targets[1], nullptr);
            }
            for (const Turret& t : s->mainTurrets) {
                if (t.present) {
                    // After 248 a present main turret must have lost its target; after 263 it must
                    // still have it. The secondary mounts below follow the opposite rule.
                    EXPECT_EQ(t.target == nullptr, !secondary) << c.command;
                }
            }
            for (const auto& g : s->secondaryMounts) {
                for (const Turret& t : g) {
                    if (t.present) {
                        EXPECT_EQ(t.target == nullptr, secondary) << c.command;
                    }
                }
            }
        }
    }
}

TEST_F(GunPanels, IconStripHandsOneShipBack)
{
    for (bool secondary : { false, true }) {
        DivisionGunPanel& panel = secondary ? DivisionSecondaryGunPanel() : DivisionMainGunPanel();
        const int strip = panel.FirstCommand() + 8;
        // Returns a reference, so an assignment through flag writes the ship's own byte and later
        // reads see what the panel stored.
        auto flag = [&](int i) -> uint8_t& {
            return secondary ? Own(i)->secondaryDivisionControl : Own(i)->mainDivisionControl;
        };
        flag(0) = 1;
        flag(1) = 0;
        flag(2) = 0;
        // Between the icons of columns 0 and 1: nothing, not even the latch.
        host->clickLatch = 0.0f;
        // All columns share one strip command. The panel finds the column from the host's cursor,
        // which therefore has to be set before the press.
        host->cursor = Point { 230, 380 };
        panel.HandleMouse(strip, 0, Own(0));
        EXPECT_EQ(host->clickLatch, 0.0f);
        EXPECT_EQ(flag(1), 0);
        // Column 1's icon at x 279..293, y 373..391, edges included.
        for (Point p : { Point { 293, 391 }, Point { 279, 373 } }) {
            flag(1) = 0;
            host->cursor = p;
            panel.HandleMouse(strip, 0, Own(0));
            EXPECT_EQ(flag(1), 1);
            // Ship 2 is outside division control too, so this catches a press that hands back more
            // than the clicked column.
            EXPECT_EQ(flag(2), 0);
        }
        host->clickLatch = 0.0f;
        host->cursor = Point { 294, 380 };
        flag(1) = 0;
        panel.HandleMouse(strip, 0, Own(0));
        EXPECT_EQ(flag(1), 0);
        EXPECT_EQ(host->clickLatch, 0.0f);
        // The icon of an automatic ship answers nothing.
        host->cursor = Point { 190, 380 };
        panel.HandleMouse(strip, 0, Own(0));
        EXPECT_EQ(host->clickLatch, 0.0f);
    }
}

TEST_F(GunPanels, TextWritesFirstAndSecondTargetHelpForEachColumn)
{
    platform::Surface screen(640, 480);
    Own(0)->mainTargets[0] = Enemy(0);
    host->help[1][20].style = 0; // a stale row from an earlier frame
    DivisionMainGunPanel().DrawText(screen, Own(0));
    const HelpRow* rows = host->HelpTable(kHelpDivisionGuns);
    // Each column takes two rows, so three columns fill rows 8 to 13; column 2 uses 12 and 13. The
    // left edges fall at 120, 212 and 304.
    for (int c = 0; c < 3; ++c) {
        EXPECT_STREQ(rows[8 + 2 * c].text, "FIRST TARGET");
        EXPECT_STREQ(rows[9 + 2 * c].text, "SECOND TARGET");
        EXPECT_EQ(rows[9 + 2 * c].style, 1);
        EXPECT_EQ(rows[8 + 2 * c].rect.left, 120 + 92 * c);
        EXPECT_EQ(rows[9 + 2 * c].rect.top, 387);
    }
    // Row 14 is the first past the three columns. Style 2 marks a row as unused, and the stale row
    // 20 must return to it as well.
    EXPECT_EQ(rows[14].style, 2);
    EXPECT_EQ(rows[20].style, 2);
}

} // namespace
