/*
 * Exercises the panel frame's openers, its core panel commands and the choice of hover help. The
 * frame tests start a small battle with Start, whose list gives the number of ships in each
 * division, set ships, clock or frame by hand, send a command and read the result from the
 * PanelFrame and the world's selectedShip. Ship indexes run on across the divisions, so Start({ 7,
 * 2, 2, 2 }) puts the fourth flagship at 11. The hover help test uses no fixture and feeds points,
 * records and state structs straight to the lookup functions.
 */
#include "PanelTestWorld.h"
#include "engine/GeneralPopup.h"
#include "panels/HoverHelp.h"
#include "ships/Ship.h"

using namespace paneltest;

namespace {

class PanelOpeners : public PanelFrameFixture { };

// What the selected ship is made to be before an opener runs.
struct ShipSetup {
    int type; // 5 transport
    bool secondary;
    bool tubes;
};

TEST_F(PanelOpeners, RefusalsAndFallbacksByShipAndDaylight)
{
    struct Case {
        const char* name;
        ShipSetup ship;
        bool day;
        int open;
        int expectId, expectHelp, expectOrders, expectSingle;
    };
    // bare has the warship's type but no secondary guns or tubes, so its fallbacks to pages 10 and
    // 8 come from the missing weapons and not from the ship type.
    const ShipSetup warship { 4, true, true }, bare { 4, false, false }, transport { 5, true, true };
    const Case cases[] = {
        { "navigation", warship, true, 1, 1, 33, 1, 0 },
        { "division main guns", warship, true, 2, 2, 35, 1, 0 },
        { "division secondary, division has none: page 10", bare, true, 3, 10, 37, 0, 0 },
        { "division secondary", warship, true, 3, 3, 35, 1, 0 },
        { "division illumination by day: refused", warship, true, 4, 6, 37, 0, 0 },
        { "division illumination at night", warship, false, 4, 4, 36, 1, 0 },
        { "crew and damage page", warship, true, 5, 5, 37, 0, 0 },
        { "single status", transport, true, 11, 11, 40, 0, 1 },
        { "single main guns of a transport: refused", transport, true, 12, 6, 37, 0, 0 },
        { "single main guns", warship, true, 12, 12, 38, 1, 1 },
        { "single secondary without guns: page 10", bare, true, 13, 10, 37, 0, 0 },
        { "single secondary of a transport: refused", transport, true, 13, 6, 37, 0, 0 },
        { "single torpedoes without tubes: page 8", bare, true, 14, 8, 37, 0, 0 },
        { "single torpedoes of a transport: page 8", transport, true, 14, 8, 37, 0, 0 },
        { "single torpedoes", warship, true, 14, 14, 34, 1, 1 },
        { "single illumination by day: refused", warship, true, 15, 6, 37, 0, 0 },
        { "single illumination at night", warship, false, 15, 15, 39, 1, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start({ 2 });
        for (int i = 0; i < 2; ++i) {
            Ship* s = Blue(i);
            s->shipType = c.ship.type;
            for (int g = 0; g < 4; ++g)
                s->secondaryMountCount[g] = c.ship.secondary && g == 0 ? 2 : 0;
            // Every mount is emptied first and the first one filled afterwards; in the other order
            // the loop would wipe out the four tubes.
            for (TorpedoMount& m : s->torpedoMounts)
                m.tubeCount = 0;
            s->torpedoMounts[0].tubeCount = c.ship.tubes ? 4 : 0;
            s->torpedoMounts[0].torpedoesLeft = 0; // tubes count, not torpedoes left
        }
        w.hours = c.day ? 12 : 23;
        Panels().OpenPanel(c.open);
        // The page that opens can differ from the one asked for: 4 at hour 12 ends on 6, while at
        // hour 23 it opens as 4.
        EXPECT_EQ(Panels().openPanelId, c.expectId);
        EXPECT_EQ(Panels().helpContext, c.expectHelp);
        EXPECT_EQ(Panels().commandPanelMode, c.expectOrders);
        EXPECT_EQ(Panels().singleShipMode, c.expectSingle);
    }
}

// Pages 5 and 7 both use core menu item 0, so going from one to the other leaves that item open
// and items 1 to 10 closed. Reopening differs from opening: OpenPanel(12) on a transport ends on
// page 6, but ReopenPanel keeps 12.
TEST_F(PanelOpeners, DataPagesShareOneItemAndReopenKeepsAPanelThatNowRefuses)
{
    Start({ 2 });
    PanelFrame& p = Panels();
    p.OpenPanel(5);
    p.OpenPanel(7);
    EXPECT_EQ(p.openPanelId, 7);
    EXPECT_TRUE(p.coreMenu->IsSubMenuOpen(0));
    for (int item = 1; item < 11; ++item)
        EXPECT_FALSE(p.coreMenu->IsSubMenuOpen(item)) << item;

    // The single main-gun panel stays open when a transport becomes the selected ship.
    p.OpenPanel(12);
    ASSERT_EQ(p.openPanelId, 12);
    Blue(1)->shipType = 5;
    w.selectedShip = 1;
    p.ReopenPanel();
    EXPECT_EQ(p.openPanelId, 12);
    EXPECT_TRUE(p.coreMenu->IsSubMenuOpen(6));

    // Before any panel, reopening does nothing.
    p.openPanelId = 0;
    p.panelDirty = 0;
    p.ReopenPanel();
    EXPECT_EQ(p.openPanelId, 0);
    EXPECT_EQ(p.panelDirty, 0);
}

class CoreCommands : public PanelFrameFixture {
protected:
    // Sends one core panel command. The latch is zeroed first because a handled command leaves it
    // above zero; a value above zero afterwards must then come from this command.
    void Click(int command)
    {
        Panels().clickLatch = 0.0f;
        Panels().HandleCoreCommand(command, 0);
    }
};

// Tabs are paged by five. With ships 0 to 6 the second page starts at 5, so tab 1 is 5 + 1 = 6 and
// tab 2 would be 7, which does not exist and leaves the selection alone. A second press goes back
// to 0 and selects the first ship again.
TEST_F(CoreCommands, MoreShipsWithSevenShips)
{
    Start({ 7 });
    PanelFrame& p = Panels();
    Click(kCoreMoreShips);
    EXPECT_EQ(p.firstTab, 5);
    EXPECT_EQ(w.selectedShip, 5);
    EXPECT_GT(p.clickLatch, 0.0f);
    // Tab 1 is now the sixth ship, tab 3 empty.
    Click(kCoreTab0 + 1);
    EXPECT_EQ(w.selectedShip, 6);
    Click(kCoreTab0 + 2);
    EXPECT_EQ(w.selectedShip, 6);
    Click(kCoreMoreShips);
    EXPECT_EQ(p.firstTab, 0);
    EXPECT_EQ(w.selectedShip, 0);
}

TEST_F(CoreCommands, MoreShipsDoesNothingForFiveShips)
{
    Start({ 5 });
    w.selectedShip = 2;
    Click(kCoreMoreShips);
    EXPECT_EQ(Panels().firstTab, 0);
    EXPECT_EQ(w.selectedShip, 2);
}

TEST_F(CoreCommands, DivisionRowScrollsOverSixDivisions)
{
    Start({ 2, 2, 2, 2, 2, 2 });
    PanelFrame& p = Panels();
    ASSERT_EQ(S()->CountSideDivisions(), 6);
    // Four presses are more than needed: the scroll stops at 2, where buttons 0 to 3 show
    // divisions 2 to 5.
    for (int i = 0; i < 4; ++i)
        Click(kCoreDivisionRight);
    EXPECT_EQ(p.firstDivision, 2);
    // Button 3 is now division 5, whose flagship is ship 10.
    Click(kCoreDivision0 + 3);
    EXPECT_EQ(w.selectedShip, 10);
    // Set by hand to show that scrolling the row also puts the tabs back to the first page,
    // although ship 10 stays selected.
    p.firstTab = 5;
    for (int i = 0; i < 4; ++i)
        Click(kCoreDivisionLeft);
    EXPECT_EQ(p.firstDivision, 0);
    EXPECT_EQ(p.firstTab, 0);
    // A division whose flagship is out cannot be chosen by its button.
    Blue(2)->state = SHIPSTATE_SUNK;
    Click(kCoreDivision0 + 1);
    EXPECT_EQ(w.selectedShip, 10);
    Click(kCoreDivision0 + 2);
    EXPECT_EQ(w.selectedShip, 4);
}

TEST_F(CoreCommands, SideModeAndTabButtonsFollowTheOpenPanel)
{
    struct Case {
        int open;
        int command;
        // The panel expected after the command. It depends on the kind of panel already open: the
        // main guns button leads to 2 from orders panel 1 but to 7 from data page 6, and a tab
        // pressed on page 7 leads to single-ship panel 12.
        int expect;
    };
    const Case cases[] = {
        { 6, kCoreStatus, 5 },
        { 1, kCoreStatus, 5 },
        { 11, kCoreStatus, 11 },
        { 11, kCoreNavigation, 1 },
        { 6, kCoreMainGuns, 7 },
        { 1, kCoreMainGuns, 2 },
        { 12, kCoreTorpedoes, 14 },
        { 1, kCoreSummary, 6 },
        { 12, kCoreSummary, 7 },
        { 14, kCoreSummary, 8 },
        { 6, kCoreSummary, 6 },
        { 6, kCoreOrders, 1 },
        { 12, kCoreOrders, 2 },
        { 5, kCoreOrders, 5 },
        { 8, kCoreOrders, 8 },
        { 7, kCoreTab0 + 1, 12 },
        { 6, kCoreTab0 + 1, 6 },
        { 1, kCoreTab0 + 1, 1 },
        { 11, kCoreTab0 + 1, 11 },
        { 5, kCoreTab0 + 1, 11 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "open " << c.open << " command " << c.command);
        Start({ 3 });
        w.hours = 23;
        for (int i = 0; i < 3; ++i) {
            Blue(i)->torpedoMounts[0].tubeCount = 2;
            Blue(i)->shipType = 4;
        }
        Panels().OpenPanel(c.open);
        ASSERT_EQ(Panels().openPanelId, c.open);
        Click(c.command);
        EXPECT_EQ(Panels().openPanelId, c.expect);
        // The latch is set even where the panel stays as it was, as with the summary button on
        // page 6.
        EXPECT_GT(Panels().clickLatch, 0.0f);
    }
}

// A hidden interface drops the command before the latch is set.
TEST_F(CoreCommands, NothingWhileHiddenOrWithTheShipPopupOpen)
{
    Start({ 3 });
    Panels().interfaceHidden = 1;
    Click(kCoreTab0 + 2);
    EXPECT_EQ(w.selectedShip, 0);
    EXPECT_EQ(Panels().clickLatch, 0.0f);
    Panels().interfaceHidden = 0;
    Panels().shipPopupOpen = 1;
    Click(kCoreTab0 + 2);
    EXPECT_EQ(w.selectedShip, 0);
    Panels().shipPopupOpen = 0;
}

class Detach : public CoreCommands {
protected:
    // Plays the closing of the popup and the frame's reaction to it. The button is written again
    // after the close so that CompleteDetach reads it whatever the close leaves in the result.
    void Answer(int button)
    {
        generalPopup.result = button;
        CloseGeneralPopup();
        generalPopup.result = button;
        Panels().CompleteDetach();
    }
};

TEST_F(Detach, YesDetachesTheShipAskedAboutAndSelectsTheGuide)
{
    Start({ 3 });
    w.selectedShip = 1;
    Click(kCoreDetach0 + 1);
    ASSERT_TRUE(IsGeneralPopupOpen());
    // The candidate is one more than the ship's index: the second strip stands for Blue(1) and
    // gives 2.
    EXPECT_EQ(Panels().detachCandidate, 2);
    Answer(0);
    EXPECT_NE(Blue(1)->division, Blue(1)->originalDivision);
    EXPECT_EQ(w.selectedShip, 0);
    EXPECT_EQ(Panels().firstTab, 0);
    EXPECT_EQ(Panels().lastPopupAnswer, -1);
    // A detached ship shows no strips and its DETACH hot spots do nothing.
    w.selectedShip = 1;
    Click(kCoreDetach0);
    EXPECT_FALSE(IsGeneralPopupOpen());
}

TEST_F(Detach, NoAndLaterAnswersDetachNothing)
{
    Start({ 3 });
    Click(kCoreDetach0 + 2);
    Answer(1);
    EXPECT_EQ(Blue(2)->division, Blue(2)->originalDivision);
    // A one-button popup of the battle answered later detaches nothing either.
    Answer(0);
    EXPECT_EQ(Blue(2)->division, Blue(2)->originalDivision);
    // With no detach pending the answer 0 is left in place, where a completed detach puts -1.
    EXPECT_EQ(Panels().lastPopupAnswer, 0);
}

TEST_F(Detach, TheShipAskedAboutIsDetachedOnlyIfItStillCanBe)
{
    // Asked about the third ship; before the answer the tabs moved and the ship went out of action.
    Start({ 3 });
    Click(kCoreDetach0 + 2);
    Blue(2)->state = SHIPSTATE_OUT_OF_ACTION;
    Answer(0);
    EXPECT_EQ(Blue(2)->division, Blue(2)->originalDivision);
    EXPECT_EQ(Blue(1)->division, Blue(1)->originalDivision);
}

TEST_F(Detach, ADivisionOfOneHasNoDetach)
{
    Start({ 1, 2 });
    Click(kCoreDetach0);
    EXPECT_FALSE(IsGeneralPopupOpen());
}

TEST_F(CoreCommands, NumberKeysSelectDivisionsOrShips)
{
    Start({ 7, 2, 2, 2 });
    PanelFrame& p = Panels();
    // Orders or data mode: division 3's flagship.
    EXPECT_TRUE(p.SelectByNumber(3));
    // Divisions start at ships 0, 7, 9 and 11, so key 3 gives 11. Key 9 names no division and
    // returns false.
    EXPECT_EQ(w.selectedShip, 11);
    EXPECT_FALSE(p.SelectByNumber(9));
    EXPECT_EQ(w.selectedShip, 11);
    // Single-ship mode: the member of the division by position; 6 shows tabs 6 to 10.
    w.selectedShip = 0;
    p.OpenPanel(11);
    EXPECT_TRUE(p.SelectByNumber(3));
    EXPECT_EQ(w.selectedShip, 3);
    EXPECT_TRUE(p.SelectByNumber(5));
    EXPECT_EQ(w.selectedShip, 5);
    EXPECT_EQ(p.firstTab, 5);
    // A member that is not there changes nothing.
    EXPECT_TRUE(p.SelectByNumber(9));
    // In single-ship mode the key counts as taken, returning true, even where the division has no
    // such member; position 9 is beyond the last, 6.
    EXPECT_EQ(w.selectedShip, 5);
    EXPECT_EQ(p.firstTab, 5);
    EXPECT_TRUE(p.SelectByNumber(12));
    EXPECT_EQ(w.selectedShip, 5);
}

TEST_F(CoreCommands, BattleStartForgetsTheTabsRowAndPendingDetach)
{
    Start({ 6, 2, 2, 2, 2 });
    PanelFrame& p = Panels();
    Click(kCoreMoreShips);
    Click(kCoreDivisionRight);
    Click(kCoreDetach0);
    ASSERT_TRUE(p.detachPending);
    // The popup is closed without CompleteDetach, so the detach is still pending when the next
    // battle starts.
    CloseGeneralPopup();
    Start({ 2 });
    EXPECT_EQ(p.firstTab, 0);
    EXPECT_EQ(p.firstDivision, 0);
    EXPECT_FALSE(p.detachPending);
    // Division button 1 is division 1 again, not 1 plus an old scroll.
    Start({ 2, 2 });
    // Had the scroll of 1 survived, this button would mean 1 + 1 = 2, a division this battle does
    // not have.
    Click(kCoreDivision0 + 1);
    EXPECT_EQ(w.selectedShip, 2);
}

TEST_F(CoreCommands, HoverRowsOfTheTabsAreWrittenWhenDrawn)
{
    Start({ 3 });
    platform::Surface back(640, 480);
    Panels().DrawCorePanel(back);
    // Asked for after the drawing, since DrawCorePanel writes these rows. The tabs are 95 pixels
    // apart from x 103, so the third strip starts at 293.
    HelpTable core = GetHelpTable(HelpTableId::Core);
    EXPECT_STREQ(core.rows[10].text, "DETACH SHIP");
    EXPECT_EQ(core.rows[12].left, 103 + 2 * 95);
    EXPECT_EQ(core.rows[13].style, 2);
    TooltipRecord r = FindTooltip(110, 360, core.rows, core.count);
    EXPECT_STREQ(r.text, "DETACH SHIP");
}

TEST(HoverHelp, Lookups)
{
    HelpTable bar = GetHelpTable(HelpTableId::FunctionBar);
    // Shared edge: x 53 is the right edge of "2D/3D " only; a point on two rows takes the later one.
    TooltipRecord rows[2] = { { 0, 0, 10, 10, "first", 0 }, { 10, 10, 20, 20, "second", 1 } };
    EXPECT_STREQ(FindTooltip(10, 10, rows, 2).text, "second");
    EXPECT_STREQ(FindTooltip(53, 5, bar.rows, bar.count).text, "2D/3D ");
    EXPECT_TRUE(IsEmptyTooltip(FindTooltip(54, 5, bar.rows, bar.count)));
    EXPECT_STREQ(
        FindNationTooltip(300, 150, GetHelpTable(HelpTableId::Nation).rows, 2, 11, 0, 1).text, "Player Nation");
    EXPECT_STREQ(
        FindNationTooltip(330, 150, GetHelpTable(HelpTableId::Nation).rows, 2, 11, 0, 1).text, "Opponent Nation");

    struct Case {
        const char* name;
        HoverHelpState state;
        int x, y;
        const char* expect; // null: nothing
    };
    // The other states are copies of this one with one or two fields changed; context 37 is that
    // of a data page. mapSpeed is copied from map, so it has the map shown as well as the pop-up.
    HoverHelpState data;
    data.helpContext = 37;
    HoverHelpState mapAndBar = data;
    mapAndBar.mapShown = true;
    mapAndBar.functionBarOut = true;
    HoverHelpState map = data;
    map.mapShown = true;
    HoverHelpState mapSpeed = map;
    mapSpeed.subPopup = 3;
    HoverHelpState off = data;
    off.hoverHelpOn = false;
    HoverHelpState five = data;
    five.helpContext = 5;
    HoverHelpState camera = data;
    camera.cameraPanelShown = true;
    HoverHelpState pageTwo = data;
    pageTwo.helpContext = 38;
    pageTwo.singleShipHelpPage = 2;
    const Case cases[] = {
        { "core side button on a data page", data, 580, 370, "NAVIGATION" },
        { "bar hidden: no bar help", data, 30, 5, nullptr },
        { "map control", map, 600, 70, "GAME SPEED" },
        { "drawer out over the map: only the bar's help", mapAndBar, 600, 70, nullptr },
        { "drawer out over the map, on a button", mapAndBar, 30, 5, "2D/3D " },
        { "map speed pop-up", mapSpeed, 330, 70, "PAUSE" },
        { "switched off", off, 580, 370, nullptr },
        { "context 5 is never consulted", five, 370, 300, nullptr },
        { "camera panel row set each frame", camera, 590, 230, "CHANGE VIEW" },
        { "page 2 of the gun panel", pageTwo, 78 + 15 * 3, 420, "Nationality" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The point (600, 70) shows which layer wins: with the map alone it gives GAME SPEED, and
        // with the bar out as well it gives nothing.
        TooltipRecord r = ChooseTooltip(c.state, c.x, c.y);
        if (c.expect)
            EXPECT_STREQ(r.text, c.expect);
        else
            EXPECT_TRUE(IsEmptyTooltip(r)) << r.text;
    }
}

} // namespace
