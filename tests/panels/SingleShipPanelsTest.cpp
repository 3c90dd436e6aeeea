// The single-ship panels on the fixture battle: the gun panels' commands and
// turret allocation, the target lists through the ship popup, the read-out
// figures, the status panel's levels, hover rows and profile, the torpedo
// panel's spread cycle, and that drawing any of them changes no ship.

#include "panels/SingleShipPanels.h"

#include "PanelFixture.h"
#include "base/Utilities.h"
#include "battleview/Tags.h"
#include "panels/HoverHelp.h"
#include "panels/PopupRequests.h"
#include "platform/Log.h"
#include "ships/Spread.h"

#include <cstring>
#include <vector>

namespace {

using namespace panels;

// The panels are reached through functions that return the same objects in every test, so their
// view, slot and open lists would carry over from one test to the next. SetUp puts them back to a
// known state. The tests then send commands with Press and read the result from the ship, the
// panel or the host.
class SingleShipPanels : public paneltest::PanelFixture {
protected:
    void SetUp() override
    {
        // The battle comes from the base fixture, so it must be set up before the panels are
        // started for it.
        PanelFixture::SetUp();
        StartSingleShipPanelsForBattle();
        for (SingleGunPanel* p : { &TheSingleMainGunPanel(), &TheSingleSecondaryGunPanel() }) {
            p->view = kViewTurrets;
            p->targetSlot = 0;
            p->ForgetChoosing();
        }
        TheSingleStatusPanel().subPage = 0;
    }
    void TearDown() override
    {
        // The torpedo panel may still hold a plotted spread when a test ends. It is restarted
        // while the battle stands, before the base fixture takes it down.
        TheSingleTorpedoPanel().StartBattle();
        PanelFixture::TearDown();
    }
    // Sends the command straight to the panel, without any hit test for the button. A command that
    // also depends on the place of the press, such as the turret diagram, reads host->cursor,
    // which the test has to set first.
    void Press(BattlePanel& panel, int command, Ship* s = nullptr) { panel.HandleMouse(command, 0, s ? s : Own(0)); }
    // Sees every enemy, so the target lists offer them.
    void SeeEnemies(Ship* s)
    {
        // Starting again from zero keeps a second call from listing the enemies twice. The order
        // matters as well: the tests take entry i of a target request to be Enemy(i).
        s->visibleCount = 0;
        for (int i = 0; i < w.shipCount[w.enemySide]; ++i)
            s->visibleShips[s->visibleCount++] = Enemy(i);
    }
};

TEST_F(SingleShipPanels, GunCommandsUnderLocalAndDivisionControl)
{
    for (SingleGunPanel* panel : { &TheSingleMainGunPanel(), &TheSingleSecondaryGunPanel() }) {
        Ship* s = Own(0);
        // These refer to the ship's own fields, so one set of checks serves both batteries and
        // sees each press at once.
        uint8_t& division = panel->IsSecondary() ? s->secondaryDivisionControl : s->mainDivisionControl;
        int32_t* ammo = panel->IsSecondary() ? s->secondaryTargetAmmunition : s->mainTargetAmmunition;
        uint8_t* automatic = panel->IsSecondary() ? s->secondaryTargetAutoAmmunition : s->mainTargetAutoAmmunition;
        // Both targets start with AP (1) and automatic ammunition on, so that a press on HE (0) or
        // on the automatic button would show if it got through.
        ammo[0] = ammo[1] = 1;
        automatic[0] = automatic[1] = 1;
        division = 1;
        // Under division control the ammunition buttons only take the click.
        host->clickLatch = 0.0f;
        Press(*panel, kGunFirstHe);
        Press(*panel, kGunSecondAuto);
        EXPECT_EQ(ammo[0], 1);
        EXPECT_EQ(automatic[1], 1);
        EXPECT_GT(host->clickLatch, 0.0f);
        // Taking local control changes who decides, not what is loaded: the ammunition chosen
        // before stays.
        Press(*panel, kGunLocalControl);
        EXPECT_EQ(division, 0);
        EXPECT_EQ(ammo[0], 1) << "local control keeps the ammunition";
        // Ammunition is stored as 0 for HE, 1 for AP and 2 for common. The row is the target, 0
        // for the first and 1 for the second.
        const struct {
            int command;
            int row;
            int32_t ammo;
        } choices[] = { { kGunFirstHe, 0, 0 }, { kGunFirstCommon, 0, 2 }, { kGunFirstAp, 0, 1 }, { kGunSecondHe, 1, 0 },
            { kGunSecondCommon, 1, 2 }, { kGunSecondAp, 1, 1 } };
        for (const auto& c : choices) {
            // Automatic is switched on again for both targets before each press, because choosing
            // a kind by hand switches it off for that target.
            automatic[0] = automatic[1] = 1;
            Press(*panel, c.command);
            EXPECT_EQ(ammo[c.row], c.ammo) << c.command;
            EXPECT_EQ(automatic[c.row], 0) << c.command;
            EXPECT_EQ(automatic[1 - c.row], 1) << "the other target keeps automatic ammunition";
        }
        // The last choice was for the second target, so the first is still automatic here. The
        // button toggles: the first press gives 0, the second 1.
        Press(*panel, kGunFirstAuto);
        EXPECT_EQ(automatic[0], 0);
        Press(*panel, kGunFirstAuto);
        EXPECT_EQ(automatic[0], 1);
        // The views need no latch.
        host->clickLatch = 0.0f;
        // Each view also selects its own help page, and the page numbers do not follow the order
        // of the views.
        const struct {
            int command;
            int32_t view;
            int page;
        } views[] = { { kGunViewModifiers, kViewModifiers, 2 }, { kGunViewData, kViewData, 1 },
            { kGunViewTurrets, kViewTurrets, 3 } };
        for (const auto& v : views) {
            Press(*panel, v.command);
            EXPECT_EQ(panel->view, v.view);
            EXPECT_EQ(Panels().singleShipHelpPage, v.page);
        }
        EXPECT_EQ(host->clickLatch, 0.0f);
        Press(*panel, kGunDivisionControl);
        EXPECT_EQ(division, 1);
    }
}

TEST_F(SingleShipPanels, TargetBoxesSwitchTheSlotThenOpenTheList)
{
    SingleGunPanel& panel = TheSingleMainGunPanel();
    Ship* s = Own(0);
    // Without a first target a second one has no meaning, so the second box must leave the slot,
    // the list and division control as they are.
    s->mainTargets[0] = s->mainTargets[1] = nullptr;
    host->helpContext = 38;
    // No first target: the second box does nothing at all.
    Press(panel, kGunSecondTargetBox);
    EXPECT_EQ(panel.targetSlot, 0);
    EXPECT_EQ(panel.choosingSecond, 0);
    EXPECT_EQ(s->mainDivisionControl, 1);
    s->mainTargets[0] = Enemy(0);
    // The first press on a box whose slot is not current only makes it current, and takes the ship
    // out of division control. The list opens with the next press.
    Press(panel, kGunSecondTargetBox);
    EXPECT_EQ(panel.targetSlot, 1);
    EXPECT_EQ(panel.choosingSecond, 0);
    EXPECT_EQ(s->mainDivisionControl, 0);
    Press(panel, kGunSecondTargetBox);
    EXPECT_EQ(panel.choosingSecond, 1);
    // Opening the list puts the help context aside and sets it to 0. Closing the list brings the
    // saved 38 back.
    EXPECT_EQ(host->helpContext, 0);
    EXPECT_EQ(host->savedHelpContext, 38);
    // While the second list is open the first box only switches back.
    Press(panel, kGunFirstTargetBox);
    EXPECT_EQ(panel.targetSlot, 0);
    // The slot is already 0, yet this press opens no first list, because the second list is still
    // open. Only one of the two may be open at a time.
    Press(panel, kGunFirstTargetBox);
    EXPECT_EQ(panel.choosingFirst, 0);

    // The list of the second target: picking a ship sets the second target alone.
    SeeEnemies(s);
    ShipPopupRequest request;
    Point anchor;
    // The return value tells which list is open: 0 for the first target, 1 for the second, 2 for
    // the torpedo target. The same number goes back into ApplySingleShipTargetRequest.
    ASSERT_EQ(FillSingleShipTargetRequest(s, kPanelSingleMainGuns, request, anchor), 1);
    EXPECT_EQ(anchor.y, 466);
    request.ticked[1] = true;
    // A request that is no longer open tells the apply step that the popup has closed. The target
    // is then stored, the choosing flag cleared and the help context restored.
    request.open = false;
    ApplySingleShipTargetRequest(s, kPanelSingleMainGuns, 1, request);
    EXPECT_EQ(s->mainTargets[1], Enemy(1));
    EXPECT_EQ(panel.choosingSecond, 0);
    EXPECT_EQ(host->helpContext, 38);
    // A second target is only noted on the ship. No turret turns to it until one is allocated by
    // hand.
    for (const Turret& t : s->mainTurrets) {
        if (t.present) {
            EXPECT_NE(t.target, Enemy(1));
        }
    }

    // The first list aims every fitted gun of the battery with slot 0.
    for (SingleGunPanel* p : { &TheSingleMainGunPanel(), &TheSingleSecondaryGunPanel() }) {
        const int id = p->IsSecondary() ? kPanelSingleSecondaryGuns : kPanelSingleMainGuns;
        p->targetSlot = 0;
        p->choosingFirst = 1;
        ASSERT_EQ(FillSingleShipTargetRequest(s, id, request, anchor), 0);
        EXPECT_EQ(anchor.y, 418);
        // The tick moves from Enemy(0) to Enemy(1). For the main guns Enemy(0) is the first target
        // set above, so this is a real change of target.
        request.ticked[0] = false;
        request.ticked[1] = true;
        ApplySingleShipTargetRequest(s, id, 0, request);
        // FittedGuns writes into an array the caller supplies and returns how many entries it
        // filled. Only the first n may be read, and the array must have room for every fitted gun
        // of either battery.
        Turret* guns[40];
        const int n = p->FittedGuns(*s, guns);
        ASSERT_GT(n, 0);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(guns[i]->target, Enemy(1));
            EXPECT_EQ(guns[i]->targetSlot, 0);
        }
        EXPECT_EQ(p->choosingFirst, 1) << "the list stays open until it closes";
        // Filling the request again starts from the ship's present state, so the target just
        // applied comes back ticked.
        EXPECT_EQ(FillSingleShipTargetRequest(s, id, request, anchor), 0);
        EXPECT_TRUE(request.ticked[1]);
    }
}

TEST_F(SingleShipPanels, TurretAllocationTogglesBetweenTheTargets)
{
    SingleGunPanel& panel = TheSingleMainGunPanel();
    Ship* s = Own(0);
    s->mainTargets[0] = Enemy(0);
    s->mainTargets[1] = Enemy(1);
    int slot = -1;
    // Finds the first fitted turret, as a class need not use slot 0. The slot number is needed
    // again for the click box.
    for (int t = 0; t < kMainTurretSlots && slot < 0; ++t)
        if (s->mainTurrets[t].present)
            slot = t;
    ASSERT_GE(slot, 0);
    Turret& turret = s->mainTurrets[slot];
    turret.status = -1; // destroyed turrets can still be allocated
    // The turret starts on the second target while the panel's slot is 0. The first press
    // therefore moves it to the first target, and only the next one releases it.
    turret.target = Enemy(1);
    turret.targetSlot = 1;
    const Rect box = SingleGunPanel::MainTurretClickBox(slot);
    // The far corner belongs to the click box, which includes its right and bottom edges.
    host->cursor = Point { box.right, box.bottom };
    panel.view = kViewData;
    Press(panel, kGunTurretDiagram);
    EXPECT_EQ(turret.targetSlot, 1) << "only the turret view allocates";
    panel.view = kViewTurrets;
    Press(panel, kGunTurretDiagram);
    EXPECT_EQ(turret.targetSlot, 0);
    EXPECT_EQ(turret.target, Enemy(0));
    Press(panel, kGunTurretDiagram);
    // A released turret has slot -1 and no target. The two fields change together.
    EXPECT_EQ(turret.targetSlot, -1);
    EXPECT_EQ(turret.target, nullptr);
    // One pixel past the corner misses, so the released turret stays released instead of being
    // allocated again.
    host->cursor = Point { box.right + 1, box.bottom + 1 };
    Press(panel, kGunTurretDiagram);
    EXPECT_EQ(turret.targetSlot, -1);
}

TEST_F(SingleShipPanels, ForeAndAftMountsShareAPlaceAndToggleTheFirst)
{
    SingleGunPanel& panel = TheSingleSecondaryGunPanel();
    Ship* s = Own(0);
    s->secondaryTargets[0] = Enemy(0);
    // In groups 2 and 3 the mounts share one click box. A press there goes to the first fitted
    // mount of the group, whichever mount's box was asked for.
    for (int g : { 2, 3 }) {
        for (int m = 0; m < 3; ++m) {
            // With mount 0 missing, the press has to pass over it and reach mount 1.
            s->secondaryMounts[g][m].present = m > 0 ? 1 : 0; // mount 0 not fitted
            // The mounts are made fitted by hand, so they also need the link to their ship.
            s->secondaryMounts[g][m].ship = s;
            s->secondaryMounts[g][m].target = nullptr;
            s->secondaryMounts[g][m].targetSlot = -1;
        }
        // The box asked for is that of mount 2, yet mount 1 takes the press, because the boxes
        // coincide.
        const Rect box = SingleGunPanel::SecondaryMountClickBox(g, 2);
        host->cursor = Point { box.left, box.top };
        Press(panel, kGunTurretDiagram);
        EXPECT_EQ(s->secondaryMounts[g][1].target, Enemy(0)) << g;
        EXPECT_EQ(s->secondaryMounts[g][2].target, nullptr) << g;
        // The second press releases mount 1 and does not go on to mount 2, so mount 2 cannot be
        // reached by pressing again.
        Press(panel, kGunTurretDiagram);
        EXPECT_EQ(s->secondaryMounts[g][1].target, nullptr) << g;
    }
}

TEST_F(SingleShipPanels, ReadoutFigures)
{
    // The two figures add up to 100. From 75 upward they are held at 0.01 and 99.99, so the direct
    // share never reads zero there.
    const struct {
        float p;
        const char* text;
    } fire[] = { { 0, "100.00% / 0.00%" }, { 50, "70.24% / 29.76%" }, { 74, "3.52% / 96.48%" },
        { 75, "0.01% / 99.99%" }, { 100, "0.01% / 99.99%" } };
    for (const auto& f : fire) {
        float direct = 0.0f, plunging = 0.0f;
        FireProbabilities(f.p, direct, plunging);
        EXPECT_EQ(TwoDecimals(direct) + "% / " + TwoDecimals(plunging) + "%", f.text) << f.p;
    }
    // The length is the size of the value, held at 38. A positive bar ends at y 417 and grows
    // upward: 12 gives 417 - 12 = 405, and 50 gives 417 - 38 = 379. A negative bar starts at 430
    // whatever its length.
    const struct {
        int value, length, top;
    } bars[] = { { 0, 0, 430 }, { 50, 38, 379 }, { 12, 12, 405 }, { -45, 38, 430 }, { -3, 3, 430 } };
    for (const auto& b : bars) {
        int length = -1, top = -1;
        ModifierBar(b.value, length, top);
        EXPECT_EQ(length, b.length) << b.value;
        // A bar of length 0 has nothing to draw, so its top is left unchecked.
        if (b.length > 0) {
            EXPECT_EQ(top, b.top) << b.value;
        }
    }
    EXPECT_EQ(TwoDecimals(0.5f), "0.50");
    EXPECT_EQ(TwoDecimals(0.01f), "0.01");
    // The sign is dropped: -3.25 reads 3.25.
    EXPECT_EQ(TwoDecimals(-3.25f), "3.25");

    // The read-out works on a copy: the ship's first turret keeps its own target.
    Ship* s = Own(0);
    Turret* guns[40];
    ASSERT_GT(TheSingleMainGunPanel().FittedGuns(*s, guns), 0);
    // The turret aims at Enemy(1) while the read-out is asked about Enemy(0). Had the calculation
    // worked on the ship itself, the turret's target would have changed.
    guns[0]->target = Enemy(1);
    const GunReadout r = ComputeGunReadout(*s, false, Enemy(0));
    EXPECT_TRUE(r.valid);
    EXPECT_EQ(guns[0]->target, Enemy(1));
    EXPECT_GT(r.chance.baseChance, 0.0f);
    EXPECT_GT(r.reloadSeconds, 0.0f);
    // No target is a normal case: the read-out comes back marked not valid, and its figures are
    // not to be used.
    EXPECT_FALSE(ComputeGunReadout(*s, false, nullptr).valid);
}

TEST_F(SingleShipPanels, DamageLevels)
{
    // Only exactly 100 counts as undamaged, so 101 falls under light damage. Light goes down to
    // 66, medium from 65 to 41, and heavy starts at 40.
    const struct {
        int level;
        const char* text;
    } levels[] = { { 100, "No Damage" }, { 101, "Light Damage" }, { 66, "Light Damage" }, { 65, "Medium Damage" },
        { 41, "Medium Damage" }, { 40, "Heavy Damage" }, { 0, "Heavy Damage" } };
    for (const auto& l : levels)
        EXPECT_STREQ(DamageLevelText(l.level), l.text) << l.level;
    Ship* s = Own(0);
    const ShipClassData& c = s->ClassData();
    s->structure = c.hitPoints;
    s->flotation = c.floatPoints;
    EXPECT_EQ(DamageLevel(*s), 100);
    s->structure = 0.0f;
    // Structure and flotation weigh the same: with structure at 0 and flotation full, the level is
    // (0 + 100) / 2 = 50.
    EXPECT_EQ(DamageLevel(*s), 50);
}

TEST_F(SingleShipPanels, StatusPagesAndTheirHoverRows)
{
    SingleStatusPanel& panel = TheSingleStatusPanel();
    platform::Surface back(640, 480);
    Ship* s = Own(0);
    // Commands 27 to 29 open sub-pages 1 to 3 and command 30 goes back to sub-page 0. The help
    // page has a numbering of its own, from 4 to 7.
    const struct {
        int command, page, help;
    } pages[] = { { 27, 1, 4 }, { 28, 2, 5 }, { 29, 3, 7 }, { 30, 0, 6 } };
    for (const auto& p : pages) {
        Press(panel, p.command);
        EXPECT_EQ(panel.subPage, p.page);
        // The help page is checked after drawing, since the panel's hover rows belong to the page
        // that was drawn.
        panel.Draw(*s, back);
        EXPECT_EQ(Panels().singleShipHelpPage, p.help);
    }
    // Twenty fitted turrets: the magazine rows after them still have rows of their own.
    for (int t = 0; t < kMainTurretSlots; ++t) {
        s->mainTurrets[t].present = 1;
        s->mainTurrets[t].ship = s;
    }
    Press(panel, 27);
    panel.Draw(*s, back);
    // The table is fetched after Draw, which fills it for this ship. Each turret takes one row, so
    // the twenty turrets fill rows 0 to 19 and the magazines follow in 20 and 21.
    const HelpTable rows = GetHelpTable(HelpTableId::Context40Page4);
    ASSERT_GE(rows.count, 22);
    EXPECT_STREQ(rows.rows[19].text, "MAIN GUNS");
    EXPECT_STREQ(rows.rows[20].text, "MAIN GUN MAGAZINE A");
    EXPECT_STREQ(rows.rows[21].text, "MAIN GUN MAGAZINE B");

    // Two port searchlights get their own names on the systems page.
    for (int j = 0; j < kSearchlightMounts; ++j) {
        s->searchlights[j].present = j < 3 ? 1 : 0;
        s->searchlights[j].side = j == 1 ? 1 : 0;
    }
    Press(panel, 30);
    panel.Draw(*s, back);
    const HelpTable systems = GetHelpTable(HelpTableId::Context40Page6);
    EXPECT_STREQ(systems.rows[8].text, "PORT SEARCHLIGHT");
    EXPECT_STREQ(systems.rows[9].text, "STARBOARD SEARCHLIGHT");
    EXPECT_STREQ(systems.rows[10].text, "PORT 2 SEARCHLIGHT");
    // The row after the last fitted searchlight is marked with style 2 instead of a name being
    // checked.
    EXPECT_EQ(systems.rows[11].style, 2);
}

TEST_F(SingleShipPanels, ASearchlightWithARepairTimeIsReportedOncePerShip)
{
    SingleStatusPanel& panel = TheSingleStatusPanel();
    // Sub-page 0 is the systems page, where the searchlights are shown, so drawing it is what
    // leads to the report.
    panel.subPage = 0;
    platform::Surface back(640, 480);
    for (Ship* s : { Own(0), Own(1) }) {
        s->searchlights[0].present = 1;
        // A status of 30 on a fitted searchlight is the repair time that triggers the warning.
        s->searchlights[0].status = 30;
    }
    platform::LogCapture log;
    // Counts the warnings in all the text captured so far, so the expected numbers below add up:
    // 1, then 2, then 3.
    auto reports = [&] {
        size_t n = 0;
        for (size_t at = log.Text().find("WARNING: This Ship"); at != std::string::npos;
             at = log.Text().find("WARNING: This Ship", at + 1))
            ++n;
        return n;
    };
    for (int frame = 0; frame < 3; ++frame)
        panel.Draw(*Own(0), back);
    EXPECT_EQ(reports(), 1u);
    panel.Draw(*Own(1), back);
    EXPECT_EQ(reports(), 2u);
    // Starting a battle forgets which ships were reported, so the first ship is reported once
    // more.
    panel.StartBattle();
    panel.Draw(*Own(0), back);
    EXPECT_EQ(reports(), 3u);
}

TEST_F(SingleShipPanels, AProfileIsReadOncePerClass)
{
    SingleStatusPanel& panel = TheSingleStatusPanel();
    // Drops a profile that an earlier test may have left loaded. Without this the first display
    // might need no read and the count would stay behind.
    panel.ReleaseProfile();
    // The counter is not reset between tests, so only the difference from here on is compared.
    const int before = panel.ProfileReads();
    platform::Surface back(640, 480);
    platform::LogCapture log;
    // The fixture data has no profiles: the missing picture is tried and reported once, not every frame.
    for (int frame = 0; frame < 3; ++frame) {
        panel.DisplayProfile(*Own(0), 249, 369, &back);
        panel.DisplayProfile(*Own(0), 249, 369, &back);
    }
    EXPECT_EQ(panel.ProfileReads(), before + 1);
    const std::string& text = log.Text();
    const size_t first = text.find("Could not load profile");
    EXPECT_NE(first, std::string::npos);
    // Searching from one character past the first message finds a second one if there is any.
    EXPECT_EQ(text.find("Could not load profile", first + 1), std::string::npos);
    // A ship of another class needs another picture, so this counts as one more read.
    panel.DisplayProfile(*Enemy(0), 249, 369, &back);
    EXPECT_EQ(panel.ProfileReads(), before + 2);
}

TEST_F(SingleShipPanels, TorpedoFactorsAndTexts)
{
    // Up to 12000 yards the values fit 100 less the whole part of yards / 120: 6000 gives 100 - 50
    // = 50, and 11999 gives 100 - 99 = 1. Past 12000 the factor is a flat 10, also when there is
    // no intercept.
    const struct {
        float yards;
        int factor;
    } ranges[] = { { 0, 100 }, { 6000, 50 }, { 11999, 1 }, { 12000, 0 }, { 12001, 10 }, { kNoIntercept, 10 } };
    for (const auto& r : ranges)
        EXPECT_EQ(RangeFactor(r.yards), r.factor) << r.yards;
    const struct {
        float knots;
        int factor;
    } speeds[] = { { 0, 80 }, { 9.9f, 80 }, { 10.5f, 50 }, { 25, 30 }, { 35, 10 }, { 40.5f, 0 } };
    // The function takes metres per second, while the table is written in knots. Dividing by
    // 1.9438444 converts one to the other.
    for (const auto& v : speeds)
        EXPECT_EQ(SpeedFactor(v.knots / 1.9438444f), v.factor) << v.knots;
    EXPECT_EQ(TrackTimeFactor(0), 50);
    EXPECT_EQ(TrackTimeFactor(1), 50);
    EXPECT_EQ(TrackTimeFactor(2), 75);
    EXPECT_EQ(TrackTimeFactor(3), 100);
    EXPECT_EQ(RunText(-1.0f), "-");
    // The distance is cut, not rounded: 8999.7 reads 8999. A negative distance means there is none
    // and reads as a dash.
    EXPECT_EQ(RunText(8999.7f), "8999");

    TorpedoMount m;
    std::strcpy(m.mountSide, "Stbd");
    m.tubeCount = 4;
    m.torpedoesLeft = 4;
    // The line shows a letter for the side, then torpedoes left over tubes. Centre mounts use M.
    EXPECT_EQ(MountLine(m), "S(4/4) ");
    std::strcpy(m.mountSide, "Center");
    m.salvosFired = 1;
    // Once a salvo has been fired the line reads 0 of 4, although torpedoesLeft still holds 4
    // here.
    EXPECT_EQ(MountLine(m), "M(0/4) ");
    m.timeToTarget = 42.7f;
    m.runTimeLeft = 300.0f;
    // With torpedoes running, the time to the target replaces the tube figures, cut to whole
    // seconds. If that time is negative, the run time left is shown instead.
    EXPECT_EQ(MountLine(m), "42");
    m.timeToTarget = -1.0f;
    EXPECT_EQ(MountLine(m), "300");
}

// A destroyer with torpedo mounts, or the test is skipped on data that has none.
class TorpedoPanel : public SingleShipPanels {
protected:
    // Returns the first own ship with at least two fitted mounts, or null. Callers must check for
    // null before using it.
    Ship* Destroyer()
    {
        for (int i = 0; i < w.shipCount[w.playerSide]; ++i) {
            Ship* s = Own(i);
            int fitted = 0;
            for (const TorpedoMount& m : s->torpedoMounts)
                fitted += m.present ? 1 : 0;
            // Two mounts are needed because the spread cycle lets a second mount join the first.
            if (fitted >= 2)
                return s;
        }
        return nullptr;
    }
    // Puts the enemy close on the beam of every mount so that each can reach it.
    void InReach(Ship* s, Ship* target)
    {
        // Making every fitted mount a centre one keeps the side it stands on from deciding whether
        // it can reach the target.
        for (TorpedoMount& m : s->torpedoMounts)
            if (m.present)
                std::strcpy(m.mountSide, "Center");
        Vec3 p = s->GetPosition();
        // Heading plus 90 degrees points out on the beam. The target is put 2000 units along that
        // line at the ship's own height, and its speed is set to 0.
        const Vec3 v = Ship::GetHeadingVector(s->GetHeading() + 90.0f);
        target->SetPosition(Vec3 { p.x + v.x * 2000.0f, p.y, p.z + v.z * 2000.0f });
        target->speed = 0.0f;
    }
};

TEST_F(TorpedoPanel, TheSpreadCycle)
{
    Ship* s = Destroyer();
    if (!s)
        GTEST_SKIP() << "no destroyer with two mounts in the fixture";
    SingleTorpedoPanel& panel = TheSingleTorpedoPanel();
    Ship* target = Enemy(0);
    InReach(s, target);
    int mounts[4], n = 0;
    // Collects the indices of the fitted mounts, since they need not be 0 and 1. Mount i answers
    // to command kTorpedoMount0 + i.
    for (int i = 0; i < kTorpedoMounts; ++i)
        if (s->torpedoMounts[i].present)
            mounts[n++] = i;
    // No target yet: a mount button chooses nothing.
    s->torpedoTarget = nullptr;
    Press(panel, kTorpedoMount0 + mounts[0], s);
    EXPECT_EQ(panel.PlottedSpread(), nullptr);

    // The target list sets the target.
    SeeEnemies(s);
    Press(panel, kTorpedoTarget, s);
    EXPECT_EQ(panel.choosingTarget, 1);
    ShipPopupRequest request;
    Point anchor;
    ASSERT_EQ(FillSingleShipTargetRequest(s, kPanelSingleTorpedoes, request, anchor), 2);
    request.ticked[0] = true;
    request.open = false;
    ApplySingleShipTargetRequest(s, kPanelSingleTorpedoes, 2, request);
    EXPECT_EQ(s->torpedoTarget, target);
    EXPECT_EQ(panel.choosingTarget, 0);

    Press(panel, kTorpedoMount0 + mounts[0], s);
    // The pointer is kept so that the next presses can show whether the same spread is used again
    // or a new one is made.
    Spread* plotted = panel.PlottedSpread();
    ASSERT_NE(plotted, nullptr);
    EXPECT_EQ(plotted->mountCount, 1);
    Press(panel, kTorpedoMount0 + mounts[1], s);
    EXPECT_EQ(panel.PlottedSpread(), plotted) << "a second mount joins the spread";
    EXPECT_EQ(plotted->mountCount, 2);
    // A press on a chosen mount unchooses it. The spread lasts while at least one mount is in it,
    // and goes with the last.
    Press(panel, kTorpedoMount0 + mounts[0], s);
    Press(panel, kTorpedoMount0 + mounts[1], s);
    EXPECT_EQ(panel.PlottedSpread(), nullptr) << "unchoosing both discards it";
    // A discarded spread is marked, not freed at once, which is why the old pointer can still be
    // read here.
    EXPECT_EQ(plotted->discarded, 1);

    // Opening the target list unchooses every mount: the plot goes with them.
    Press(panel, kTorpedoMount0 + mounts[0], s);
    ASSERT_NE(panel.PlottedSpread(), nullptr);
    Press(panel, kTorpedoTarget, s);
    EXPECT_EQ(panel.PlottedSpread(), nullptr);
    EXPECT_EQ(s->torpedoMounts[mounts[0]].target, nullptr);
    // The list was opened only for its effect on the mounts and gets no answer, so its flag is
    // cleared by hand before the test goes on.
    panel.choosingTarget = 0;

    // Spread buttons; then fire the plotted spread.
    Press(panel, kTorpedoWide, s);
    EXPECT_EQ(s->torpedoSpread, 2);
    Press(panel, kTorpedoNarrow, s);
    EXPECT_EQ(s->torpedoSpread, 0);
    // There is no plotted spread at this point, so the fire button must leave the mounts alone.
    Press(panel, kTorpedoFire, s);
    EXPECT_EQ(s->torpedoMounts[mounts[0]].salvosFired, 0) << "nothing chosen, nothing fired";
    Press(panel, kTorpedoMount0 + mounts[0], s);
    ASSERT_NE(panel.PlottedSpread(), nullptr);
    Press(panel, kTorpedoFire, s);
    EXPECT_EQ(panel.PlottedSpread(), nullptr);
    EXPECT_EQ(s->torpedoMounts[mounts[0]].salvosFired, 1);
    // A bracket would mean the line still shows tubes. After firing it must show a running time
    // instead.
    EXPECT_EQ(MountLine(s->torpedoMounts[mounts[0]]).find("("), std::string::npos);
    Press(panel, kTorpedoMount0 + mounts[0], s);
    EXPECT_EQ(panel.PlottedSpread(), nullptr) << "a fired mount cannot be chosen again";
}

TEST_F(TorpedoPanel, APlottedSpreadDoesNotOutliveItsBattle)
{
    Ship* s = Destroyer();
    if (!s)
        GTEST_SKIP() << "no destroyer with two mounts in the fixture";
    SingleTorpedoPanel& panel = TheSingleTorpedoPanel();
    InReach(s, Enemy(0));
    s->torpedoTarget = Enemy(0);
    for (int i = 0; i < kTorpedoMounts; ++i)
        if (s->torpedoMounts[i].present) {
            // One mount is enough to have a spread plotted when the battle goes.
            Press(panel, kTorpedoMount0 + i, s);
            break;
        }
    ASSERT_NE(panel.PlottedSpread(), nullptr);
    // The list is left open on purpose, so that starting the next battle has a flag to clear.
    panel.choosingTarget = 1;
    // This frees every spread, the plotted one too. The panel must then report none instead of
    // handing out its old pointer.
    Spread::DestroyAll();
    EXPECT_EQ(panel.PlottedSpread(), nullptr);
    panel.DiscardPlottedSpread(); // must not touch the freed spread
    StartSingleShipPanelsForBattle();
    EXPECT_EQ(panel.choosingTarget, 0);
}

TEST_F(TorpedoPanel, ANewTargetOrAnotherPanelDropsThePlot)
{
    Ship* s = Destroyer();
    if (!s)
        GTEST_SKIP() << "no destroyer with two mounts in the fixture";
    SingleTorpedoPanel& panel = TheSingleTorpedoPanel();
    InReach(s, Enemy(0));
    s->torpedoTarget = Enemy(0);
    int first = -1;
    for (int i = 0; i < kTorpedoMounts && first < 0; ++i)
        if (s->torpedoMounts[i].present)
            first = i;
    Ship* target = nullptr;
    float heading = 0.0f;
    // Called once with nothing plotted, so the call after the press follows one for the same ship
    // and the same panel.
    UpdateTorpedoPlotting(s, kPanelSingleTorpedoes, target, heading);
    Press(panel, kTorpedoMount0 + first, s);
    ASSERT_NE(panel.PlottedSpread(), nullptr);
    // While the torpedo panel is open and a spread is plotted, the call returns true and fills in
    // the target.
    EXPECT_TRUE(UpdateTorpedoPlotting(s, kPanelSingleTorpedoes, target, heading));
    EXPECT_EQ(target, Enemy(0));
    // A new target from the list: the mounts are unchosen and the plot goes.
    SeeEnemies(s);
    panel.choosingTarget = 1;
    ShipPopupRequest request;
    Point anchor;
    ASSERT_EQ(FillSingleShipTargetRequest(s, kPanelSingleTorpedoes, request, anchor), 2);
    // Enemy(0) is the present target, so its tick is moved to Enemy(1). Its old solution no longer
    // fits, so the mounts must be unchosen and the plot dropped.
    request.ticked[0] = false;
    request.ticked[1] = true;
    ApplySingleShipTargetRequest(s, kPanelSingleTorpedoes, 2, request);
    EXPECT_EQ(s->torpedoTarget, Enemy(1));
    EXPECT_EQ(s->torpedoMounts[first].target, nullptr);
    EXPECT_EQ(panel.PlottedSpread(), nullptr);
    // Another panel open: the plot goes.
    Press(panel, kTorpedoMount0 + first, s);
    // The panel id passed in is that of the open panel. With any but the torpedo panel's id
    // expected to end plotting, the main gun panel's id gives false here and discards the spread.
    EXPECT_FALSE(UpdateTorpedoPlotting(s, kPanelSingleMainGuns, target, heading));
    EXPECT_EQ(panel.PlottedSpread(), nullptr);
}

// Every panel, view and page drawn: no byte of any ship and no random number changes.
TEST_F(SingleShipPanels, DrawingChangesNoShipAndDrawsNoRandomNumber)
{
    platform::Surface back(640, 480);
    std::vector<Ship*> ships;
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < w.shipCount[side]; ++i)
            ships.push_back(w.ships[side][i]);
    for (Ship* s : ships) {
        // Ships of both sides get targets on the side opposite their own, so the drawing code has
        // targets to work with for every ship.
        s->mainTargets[0] = s->secondaryTargets[0] = s->torpedoTarget = s->side == w.playerSide ? Enemy(0) : Own(0);
        s->mainTargets[1] = s->secondaryTargets[1] = s->side == w.playerSide ? Enemy(1) : Own(1);
        s->torpedoSpread = 7; // as an unchecked saved game may hold
        s->torpedoSpeed = -3;
    }
    // Each ship is drawn 17 times: 3 views by 2 slots by 2 gun panels make 12, then come 4 status
    // pages and the torpedo panel.
    auto drawAll = [&] {
        for (Ship* s : ships) {
            for (int view : { 0, 1, 2 })
                for (int slot : { 0, 1 })
                    for (SingleGunPanel* p : { &TheSingleMainGunPanel(), &TheSingleSecondaryGunPanel() }) {
                        p->view = view;
                        p->targetSlot = slot;
                        p->Draw(*s, back);
                    }
            for (int page : { 0, 1, 2, 3 }) {
                TheSingleStatusPanel().subPage = page;
                TheSingleStatusPanel().Draw(*s, back);
            }
            TheSingleTorpedoPanel().Draw(*s, back);
        }
    };
    for (Ship* s : ships)
        TagOf(*s); // the tags are the display's: made before the bytes are taken
    std::vector<std::vector<unsigned char>> before;
    // The copy takes the bytes of the Ship object itself. Pointers in it are compared by their
    // value, not by what they point to.
    for (Ship* s : ships) {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(s);
        before.emplace_back(bytes, bytes + sizeof(Ship));
    }
    // Drawing a random number would move the seed, so an equal seed afterwards shows that none was
    // drawn. A display that used one would alter the course of the battle.
    const int32_t seed = randomSeed;
    drawAll();
    EXPECT_EQ(randomSeed, seed);
    for (size_t i = 0; i < ships.size(); ++i) {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(ships[i]);
        EXPECT_EQ(std::memcmp(bytes, before[i].data(), sizeof(Ship)), 0) << ships[i]->name;
    }
}

} // namespace
