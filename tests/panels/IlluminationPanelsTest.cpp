// The division and single-ship illumination panels: hot spots, switches and
// target rules, the page switch, the icon strip, local control and the target
// requests the ship popup serves.

#include "panels/IlluminationPanels.h"

#include "PanelFixture.h"
#include "panels/DivisionNavigationPanel.h"
#include "panels/PopupRequests.h"

namespace {

using namespace panels;

// Tests the division and single-ship illumination panels, from the hot spots to the orders they
// leave on the ships. Division and Single run a command for ship 0 without a hit test, while
// CommandAt covers the hot spots alone. A target button on the single-ship panel only records a
// request; the fill function turns it into a popup list, and the apply function stores the pick
// and ends the request. The panels and the popup request are shared objects reached through
// accessors, so their state can outlast a battle, and the last test checks that a battle start
// clears it.
class IlluminationPanels : public paneltest::PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        LoadDivisionPanels();
    }
    void Division(int command) { TheDivisionIlluminationPanel().HandleMouse(command, 0, Own(0)); }
    void Single(int command) { TheSingleIlluminationPanel().HandleMouse(command, 0, Own(0)); }
};

TEST_F(IlluminationPanels, HotSpotsAtTheirEdgesLaterOnesWinning)
{
    const struct {
        int item, x, y, command;
    } cases[] = {
        { kItemDivisionIllumination, 271, 434, 281 }, // star shells (434..461) added before searchlights (407..434)
        { kItemDivisionIllumination, 271, 435, 280 },
        { kItemDivisionIllumination, 94, 420, 276 }, // range (94..175) before battle line (14..95)
        { kItemDivisionIllumination, 96, 420, 274 },
        { kItemDivisionIllumination, 174, 420, 275 },
        { kItemDivisionIllumination, 397, 420, 279 },
        { kItemDivisionIllumination, 476, 420, 278 },
        { kItemDivisionIllumination, 558, 475, 278 },
        { kItemDivisionIllumination, 76, 382, 283 },
        { kItemDivisionIllumination, 90, 383, 282 },
        { kItemDivisionIllumination, 91, 383, 0 },
        { kItemDivisionIllumination, 570, 373, 284 },
        { kItemSingleIllumination, 349, 408, 337 },
        { kItemSingleIllumination, 136, 434, 339 },
        { kItemSingleIllumination, 11, 394, 341 }, // local (372..394) added after division (394..416)
        { kItemSingleIllumination, 11, 395, 340 },
        { kItemSingleIllumination, 227, 415, 394 },
        { kItemSingleIllumination, 140, 462, 395 },
        { kItemSingleIllumination, 467, 380, 396 },
        { kItemSingleIllumination, 380, 427, 397 },
        { kItemSingleIllumination, 228, 415, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandAt(c.item, c.x, c.y), c.command) << c.item << " at " << c.x << "," << c.y;
}

TEST_F(IlluminationPanels, SwitchesTwiceLeaveTheModeCleared)
{
    for (int i = 0; i < 3; ++i) {
        Own(i)->searchlightsOn = 1;
        Own(i)->searchlightTargetMode = 2;
        Own(i)->starShellsOn = 0;
        Own(i)->starShellTargetMode = 1;
    }
    // Two presses bring the searchlights back to on, but their mode does not come back: 2 ends as
    // 0. The star shells get a single press, from off to on.
    Division(281);
    Division(281);
    Division(280);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Own(i)->searchlightsOn, 1);
        EXPECT_EQ(Own(i)->searchlightTargetMode, 0);
        // Switched on, the star shells keep the rule they had.
        EXPECT_EQ(Own(i)->starShellsOn, 1);
        EXPECT_EQ(Own(i)->starShellTargetMode, 1);
    }
}

TEST_F(IlluminationPanels, RulesClearEveryTargetAndSetModesOnlyWhereSwitchedOn)
{
    const struct {
        int command;
        bool starShells;
        int mode;
    } cases[] = { { 274, false, 1 }, { 275, false, 2 }, { 276, false, 3 }, { 277, true, 1 }, { 278, true, 2 },
        { 279, true, 3 } };
    for (const auto& c : cases) {
        for (int i = 0; i < 3; ++i) {
            Ship* s = Own(i);
            // Each ship covers one case: ship 0 is switched on under division control, ship 1 is
            // off under it, and ship 2 is off and outside it.
            s->illuminationDivisionControl = i == 2 ? 0 : 1;
            (c.starShells ? s->starShellsOn : s->searchlightsOn) = i == 0 ? 1 : 0;
            (c.starShells ? s->starShellTargetMode : s->searchlightTargetMode) = 0;
            Ship** targets = c.starShells ? s->starShellTargets : s->searchlightTargets;
            targets[0] = Enemy(0);
            targets[1] = Enemy(1);
        }
        Division(c.command);
        for (int i = 0; i < 3; ++i) {
            Ship* s = Own(i);
            // Only ship 0 takes the new mode. The other two keep the 0 set above, because their
            // lights or star shells are off.
            EXPECT_EQ(c.starShells ? s->starShellTargetMode : s->searchlightTargetMode, i == 0 ? c.mode : 0)
                << c.command << " ship " << i;
            Ship** targets = c.starShells ? s->starShellTargets : s->searchlightTargets;
            // The battle line hands targets out again to ships under division control.
            if (c.mode != 3 || !s->illuminationDivisionControl) {
                EXPECT_EQ(targets[1], nullptr) << c.command << " ship " << i;
            }
        }
    }
}

TEST_F(IlluminationPanels, PageSwitchAndIconStrip)
{
    DivisionIlluminationPanel& panel = TheDivisionIlluminationPanel();
    Division(282);
    EXPECT_EQ(panel.targetPage, 1);
    Division(283);
    EXPECT_EQ(panel.targetPage, 0);
    Own(2)->illuminationDivisionControl = 0;
    host->clickLatch = 0.0f;
    // One pixel left of column 2's icon. Icons are 92 pixels apart, so column 1's 279 to 293
    // becomes 371 to 385 here. The miss must leave both the flag and the latch alone.
    host->cursor = Point { 370, 380 };
    Division(284);
    EXPECT_EQ(Own(2)->illuminationDivisionControl, 0);
    EXPECT_EQ(host->clickLatch, 0.0f);
    // The icon's bottom right corner, which still counts as a hit.
    host->cursor = Point { 385, 391 };
    Division(284);
    EXPECT_EQ(Own(2)->illuminationDivisionControl, 1);
    EXPECT_GT(host->clickLatch, 0.0f);
}

TEST_F(IlluminationPanels, StarShellPageWritesNoTargetHelp)
{
    platform::Surface screen(640, 480);
    DivisionIlluminationPanel& panel = TheDivisionIlluminationPanel();
    // The page is set directly, so this test does not depend on commands 282 and 283. Drawing page
    // 1 first also shows that going back to page 0 writes the help rows again.
    panel.targetPage = 1;
    panel.DrawText(screen, Own(0));
    EXPECT_EQ(host->HelpTable(kHelpDivisionIllumination)[10].style, 2);
    panel.targetPage = 0;
    panel.DrawText(screen, Own(0));
    EXPECT_STREQ(host->HelpTable(kHelpDivisionIllumination)[10].text, "FIRST TARGET");
    EXPECT_STREQ(host->HelpTable(kHelpDivisionIllumination)[15].text, "SECOND TARGET");
}

TEST_F(IlluminationPanels, SingleShipSwitchesFollowTheControl)
{
    Ship* s = Own(0);
    s->illuminationDivisionControl = 1;
    s->searchlightsOnOwn = 0;
    // Under division control the ship's own switch is refused, yet the click still sets the latch.
    Single(337);
    EXPECT_EQ(s->searchlightsOnOwn, 0);
    EXPECT_GT(host->clickLatch, 0.0f);
    // Local control has to come first; after it the same command 337 that was refused above turns
    // the searchlights on.
    Single(341);
    EXPECT_EQ(s->illuminationDivisionControl, 0);
    Single(337);
    Single(339);
    EXPECT_EQ(s->searchlightsOnOwn, 1);
    EXPECT_EQ(s->starShellsOnOwn, 1);
    s->searchlightTargets[0] = Enemy(0);
    // Going back to division control changes only the control flag; the ship's own switches and
    // its chosen target stay as they were.
    Single(340);
    EXPECT_EQ(s->illuminationDivisionControl, 1);
    EXPECT_EQ(s->searchlightsOnOwn, 1);
    EXPECT_EQ(s->searchlightTargets[0], Enemy(0));
}

TEST_F(IlluminationPanels, TargetRequestsAndTheirPopup)
{
    SingleIlluminationPanel& panel = TheSingleIlluminationPanel();
    Ship* s = Own(0);
    // Both slots are emptied because SECOND TARGET depends on whether a first target exists.
    s->starShellTargets[0] = s->starShellTargets[1] = nullptr;
    s->illuminationDivisionControl = 1;
    s->starShellsOnOwn = 0;
    host->helpContext = 39;
    // SECOND TARGET with no first: only the latch.
    host->clickLatch = 0.0f;
    Single(395);
    EXPECT_EQ(panel.requests[kRequestStarShell2], 0);
    EXPECT_GT(host->clickLatch, 0.0f);
    // FIRST TARGET does more than record the request: it takes the ship out of division control,
    // switches its star shells on, and saves help context 39 while the current one becomes 0.
    Single(394);
    EXPECT_EQ(panel.requests[kRequestStarShell1], 1);
    EXPECT_EQ(s->illuminationDivisionControl, 0);
    EXPECT_EQ(s->starShellsOnOwn, 1);
    EXPECT_EQ(host->helpContext, 0);
    EXPECT_EQ(host->savedHelpContext, 39);

    // The popup lists the ship's visible enemies and stores the one picked.
    s->visibleCount = 3;
    // An own ship sits between the two enemies so that the filter shows. The popup must drop it
    // and keep the order, giving enemy 1 at index 0 and enemy 0 at index 1.
    s->visibleShips[0] = Enemy(1);
    s->visibleShips[1] = Own(1);
    s->visibleShips[2] = Enemy(0);
    ShipPopupRequest request;
    Point anchor;
    // An assertion that stops the test, since the lines below rely on the list this call fills.
    ASSERT_EQ(FillIlluminationTargetRequest(s, request, anchor), kRequestStarShell1);
    EXPECT_EQ(anchor.x, 231);
    EXPECT_EQ(anchor.y, 415);
    ASSERT_EQ(request.count, 2);
    EXPECT_EQ(request.ships[0], Enemy(1));
    EXPECT_FALSE(request.closeButton);
    EXPECT_TRUE(request.noneButton);
    request.ticked[1] = true;
    // Stands in for the popup closing. The apply call then stores the ticked ship, clears the
    // request and restores the saved help context.
    request.open = false;
    ApplyIlluminationTargetRequest(s, kRequestStarShell1, request);
    EXPECT_EQ(s->starShellTargets[0], Enemy(0));
    EXPECT_EQ(panel.requests[kRequestStarShell1], 0);
    EXPECT_EQ(host->helpContext, 39);
    // Nothing ticked empties the slot.
    panel.requests[kRequestStarShell1] = 1;
    ASSERT_EQ(FillIlluminationTargetRequest(s, request, anchor), kRequestStarShell1);
    // Filling the list again ticks the ship already stored in the slot: enemy 0, at index 1.
    // Unticking it leaves nothing chosen.
    EXPECT_TRUE(request.ticked[1]);
    request.ticked[1] = false;
    request.open = false;
    ApplyIlluminationTargetRequest(s, kRequestStarShell1, request);
    EXPECT_EQ(s->starShellTargets[0], nullptr);
}

TEST_F(IlluminationPanels, BattleStartClearsWhatOutlivedTheLastBattle)
{
    // The hooks must be in place before SetUpBattle below. The fixture has already set up one
    // battle, so the state is dirtied after that and a second start has to clear it.
    InstallDivisionPanelHooks();
    TheSingleIlluminationPanel().requests[kRequestSearchlight2] = 1;
    TheShipPopupRequest().open = true;
    TheDivisionNavigationPanel().smokeSelection = 1;
    TheDivisionNavigationPanel().lightsSelection = 1;
    SetUpBattle();
    EXPECT_EQ(TheSingleIlluminationPanel().requests[kRequestSearchlight2], 0);
    EXPECT_FALSE(TheShipPopupRequest().open);
    EXPECT_EQ(TheDivisionNavigationPanel().smokeSelection, 0);
    EXPECT_EQ(TheDivisionNavigationPanel().lightsSelection, 0);
    // Puts empty hooks back so that later tests set up their battles without these. The checks
    // above are EXPECT ones, which let the test reach this line even when they fail.
    standin::SetPanelHooks(standin::PanelHooks {});
}

} // namespace
