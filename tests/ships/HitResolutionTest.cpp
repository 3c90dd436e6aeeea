/*
 * Checks what a shell does once it lands: how damage is shared between structure and flotation,
 * whether the shell is a dud or passes straight through, which part it strikes, and what happens
 * to weapons and hull decals. The rules share one record, shellHit, so tests of a single rule set
 * the flags it reads first, while the trajectory test lets ApplyShellHit fill them. Random rules
 * are repeated many times, and damage is reset between tries where it would affect later ones.
 */
#include "ships/CombatFixture.h"

using namespace shiptest;

namespace {

class HitResolutionTest : public CombatBattle {
protected:
    // Frequency over many tries of an outcome of a random rule.
    template <class F> double Frequency(int tries, F&& tryOnce)
    {
        // The callers' tolerances depend on the number of tries: 4000 tries at a chance of 0.5
        // scatter by about 0.008, so 0.03 is nearly four standard deviations. Fewer tries would
        // need a wider margin.
        int yes = 0;
        for (int i = 0; i < tries; ++i)
            yes += tryOnce() ? 1 : 0;
        return static_cast<double>(yes) / tries;
    }
};

TEST_F(HitResolutionTest, DamagePointsByAmmunitionAndPenetration)
{
    // Of 100 points, a shell that fails to penetrate costs 10 as AP, 20 as HE and 5 as COM; one
    // that penetrates costs 200 as HE and 130 as COM. Flotation suffers only when structure would
    // fall below zero: 10 less 40 leaves 0, and half of the 40 takes flotation from 360 to 340.
    struct Case {
        const char* name;
        float structure;
        float amount;
        int ammunition;
        bool penetrated;
        bool over;
        float structureAfter;
        float flotationAfter;
    } cases[] = {
        { "AP not penetrated", 400.0f, 100.0f, Ammunition::AP, false, false, 390.0f, 360.0f },
        { "HE not penetrated", 400.0f, 100.0f, Ammunition::HE, false, false, 380.0f, 360.0f },
        { "COM not penetrated", 400.0f, 100.0f, Ammunition::COM, false, false, 395.0f, 360.0f },
        { "HE penetrated", 400.0f, 100.0f, Ammunition::HE, true, false, 200.0f, 360.0f },
        { "COM penetrated", 400.0f, 100.0f, Ammunition::COM, true, false, 270.0f, 360.0f },
        { "HE passing straight through", 400.0f, 100.0f, Ammunition::HE, false, true, 399.0f, 360.0f },
        // Half of the whole loss goes to flotation, not half of the overshoot.
        { "structure from 10 to -30", 10.0f, 40.0f, Ammunition::AP, true, false, 0.0f, 340.0f },
        { "flotation never below 0", 10.0f, 2000.0f, Ammunition::AP, true, false, 0.0f, 0.0f },
    };
    for (const auto& c : cases) {
        ca->structure = c.structure;
        ca->flotation = 360.0f;
        // Both flags are written for every row, because shellHit would otherwise keep those of the
        // row before.
        shellHit.penetrated = c.penetrated ? 1 : 0;
        shellHit.overPenetrated = c.over ? 1 : 0;
        ApplyStructureDamage(ca, c.amount, c.ammunition);
        EXPECT_NEAR(ca->structure, c.structureAfter, 1e-3f) << c.name;
        EXPECT_NEAR(ca->flotation, c.flotationAfter, 1e-3f) << c.name;
    }
    ca->flotation = 100.0f;
    shellHit.penetrated = 0;
    shellHit.overPenetrated = 0;
    // Damage aimed straight at flotation is reduced in the same way: 100 points of HE without
    // penetration count as 20, so 100 falls to 80. The next call overshoots and stops at 0.
    ApplyFlotationDamage(ca, 100.0f, Ammunition::HE);
    EXPECT_NEAR(ca->flotation, 80.0f, 1e-3f);
    ApplyFlotationDamage(ca, 1e6f, Ammunition::HE);
    EXPECT_EQ(ca->flotation, 0.0f);
}

TEST_F(HitResolutionTest, OverPenetrationNeedsAThinPartAndAHardShell)
{
    // Armour of 1.5 inches stops the effect even with 20 inches of penetration. At 1 inch, direct
    // HE passes through with 10 but not with 8. Plunging fire asks for less: on an unarmoured part
    // COM manages it with 4 but not with 3.
    struct Case {
        float armour;
        bool plunging;
        int ammunition;
        float pen;
        double chance;
    } cases[] = {
        { 1.5f, false, Ammunition::AP, 20.0f, 0.0 },
        { 1.0f, false, Ammunition::HE, 8.0f, 0.0 },
        { 1.0f, false, Ammunition::HE, 10.0f, 0.7 },
        { 0.0f, false, Ammunition::HE, 13.0f, 0.8 },
        { 0.0f, false, Ammunition::AP, 13.0f, 0.9 },
        { 0.0f, true, Ammunition::COM, 3.0f, 0.0 },
        { 0.0f, true, Ammunition::COM, 4.0f, 0.8 },
        { 0.0f, true, Ammunition::HE, 7.0f, 0.8 },
    };
    for (const auto& c : cases) {
        double f = Frequency(4000, [&] {
            shellHit.plunging = c.plunging ? 1 : 0;
            shellHit.penetrated = 1;
            shellHit.overPenetrated = 0;
            CheckOverPenetration(c.armour, c.ammunition, c.pen);
            // A shell that passes straight through no longer counts as penetrated, so exactly one
            // of the two flags is left set.
            EXPECT_EQ(shellHit.penetrated, shellHit.overPenetrated ? 0 : 1);
            return shellHit.overPenetrated != 0;
        });
        EXPECT_NEAR(f, c.chance, 0.03) << c.armour << " in, pen " << c.pen << (c.plunging ? " plunging" : " direct");
    }
}

TEST_F(HitResolutionTest, DudChanceByNation)
{
    // Nation 2 has three duds in ten, but only while national characteristics are on. Nation 17
    // shows that a number so far out of the ordinary range still gets one in ten.
    struct Case {
        bool national;
        int nation;
        double chance;
    } cases[] = { { false, 2, 0.10 }, { true, 0, 0.10 }, { true, 2, 0.30 }, { true, 3, 0.10 }, { true, 17, 0.10 } };
    for (const auto& c : cases) {
        game.world.nationalCharacteristics = c.national ? 1 : 0;
        bb->nation = c.nation;
        EXPECT_NEAR(Frequency(6000, [&] { return IsDudShell(bb); }), c.chance, 0.02) << c.nation;
    }
}

TEST_F(HitResolutionTest, TrajectoryAndStruckPartFollowTheRange)
{
    // At 10 per cent of range the shells all come in flat, and at 90 they all plunge. At 50 seven
    // in ten are flat, so the shares are a weighted mix: belt is 0.28 + 0.03 = 0.31. The deck is
    // struck by plunging shells alone.
    struct Case {
        float rangePercent;
        double direct;
        double belt, weapons, structure, deck;
    } cases[] = {
        { 10.0f, 1.0, 0.40, 0.15, 0.45, 0.0 },
        { 50.0f, 0.70, 0.7 * 0.40 + 0.3 * 0.10, 0.7 * 0.15 + 0.3 * 0.20, 0.7 * 0.45 + 0.3 * 0.30, 0.3 * 0.40 },
        { 90.0f, 0.0, 0.10, 0.20, 0.30, 0.40 },
    };
    for (const auto& c : cases) {
        int counts[4] = {};
        int direct = 0;
        const int hits = 4000;
        for (int i = 0; i < hits; ++i) {
            // Restored before each hit, so that earlier losses do not shift the shares being
            // measured.
            ca->structure = 1e6f;
            ca->flotation = 1e6f;
            for (Turret& t : ca->mainTurrets)
                t.status = t.present ? 0 : t.status;
            // Clearing the table puts the next shell in row 0, the row handed to ApplyShellHit.
            ShellTable::Clear();
            ShellTable::Add(1.0f, c.rangePercent, 100.0f, bb, ca, Ammunition::AP, bb->mainGun, 0);
            ApplyShellHit(0);
            // Classes 0 to 3 are belt, weapons, structure and deck, the order of the checks below.
            ++counts[shellHit.hitClass];
            direct += shellHit.plunging ? 0 : 1;
        }
        EXPECT_NEAR(direct / double(hits), c.direct, 0.03) << c.rangePercent;
        EXPECT_NEAR(counts[0] / double(hits), c.belt, 0.03) << c.rangePercent;
        EXPECT_NEAR(counts[1] / double(hits), c.weapons, 0.03) << c.rangePercent;
        EXPECT_NEAR(counts[2] / double(hits), c.structure, 0.03) << c.rangePercent;
        EXPECT_NEAR(counts[3] / double(hits), c.deck, 0.03) << c.rangePercent;
    }
    // All 12,000 shells are tallied as hits, whichever part they struck.
    EXPECT_EQ(bb->mainHitsOn[1][0], 3 * 4000);
}

TEST_F(HitResolutionTest, ATurretFallsOnlyToAShellThatPiercesIt)
{
    // The cruiser's turrets carry 6 inches; plunging fire meets half of that.
    struct Case {
        // The rows lie just either side of 6 inches for direct fire and 3 inches for plunging
        // fire.
        bool plunging;
        float pen;
        bool canFall;
    } cases[] = { { false, 5.9f, false }, { false, 6.1f, true }, { true, 3.1f, true }, { true, 2.9f, false } };
    ca->lightGuns = 0;
    for (const auto& c : cases) {
        int fallen = 0;
        // Which weapon is struck is left to chance, so one try would prove little. The turrets are
        // repaired each time to keep them available.
        for (int i = 0; i < 300; ++i) {
            for (Turret& t : ca->mainTurrets) {
                if (t.present)
                    t.status = 0;
            }
            ca->structure = 1e6f;
            shellHit.plunging = c.plunging ? 1 : 0;
            ApplyWeaponsHit(ca, bb, ca->ClassData(), 50.0f, c.pen, Ammunition::AP);
            for (const Turret& t : ca->mainTurrets)
                fallen += t.present && t.status == -1 ? 1 : 0;
        }
        EXPECT_EQ(fallen > 0, c.canFall) << c.pen << (c.plunging ? " plunging" : " direct");
    }
}

TEST_F(HitResolutionTest, AShipWithoutWeaponsLeftOnlyLosesStructure)
{
    // A destroyer of side 0 stripped of every weapon the hit could find.
    Ship* dd = S(0, 2);
    dd->lightGuns = 0;
    // Status -1 marks a destroyed mount. Empty slots keep the status they have.
    for (TorpedoMount& m : dd->torpedoMounts)
        m.status = m.present ? -1 : m.status;
    for (auto& side : dd->secondaryMounts) {
        for (Turret& m : side)
            m.status = m.present ? -1 : m.status;
    }
    for (Turret& t : dd->mainTurrets)
        t.status = t.present ? -1 : t.status;
    dd->structure = 100.0f;
    shellHit.plunging = 0;
    for (int i = 0; i < 50; ++i)
        ApplyWeaponsHit(dd, ca, dd->ClassData(), 10.0f, 5.0f, Ammunition::HE);
    EXPECT_LT(dd->structure, 100.0f);
    // A knockedOut of 0 shows that the hits passed over turrets already marked as lost.
    for (const Turret& t : dd->mainTurrets)
        EXPECT_TRUE(!t.present || t.knockedOut == 0) << "no turret is knocked out twice";
}

TEST_F(HitResolutionTest, LastTurretLostIsReportedOnce)
{
    std::vector<std::string> lines;
    // The hook lambda captures nothing, so it reaches this test's vector through a static pointer.
    static std::vector<std::string>* sink;
    sink = &lines;
    SetCombatTraceHook([](const char* line) { sink->push_back(line); });
    bb->lightGuns = 0;
    shellHit.plunging = 0;
    // Far more hits than it takes to destroy the turrets, so they go on arriving after the last
    // one is gone and a repeated message would be counted.
    for (int i = 0; i < 400; ++i) {
        bb->structure = 1e6f;
        ApplyWeaponsHit(bb, ca, bb->ClassData(), 10.0f, 40.0f, Ammunition::AP);
    }
    int lastTurretMessages = 0;
    for (const std::string& l : lines)
        lastTurretMessages += l.find("All main gun turrets destroyed") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lastTurretMessages, 1);
    EXPECT_EQ(bb->messageReported[16], 1);
    for (const Turret& t : bb->mainTurrets)
        EXPECT_TRUE(!t.present || t.status == -1);
}

TEST_F(HitResolutionTest, HullDecalsFollowTheStructureLost)
{
    // A loss of 9 per cent asks for no decal, a quarter for 2 and a total loss for 9. The twelve
    // calls below exceed the highest of these, so a count that kept growing would show.
    struct Case {
        float lostShare;
        int decals;
    } cases[] = { { 0.0f, 0 }, { 0.09f, 0 }, { 0.25f, 2 }, { 1.0f, 9 } };
    for (const auto& c : cases) {
        SetUp();
        float m = ca->ClassData().hitPoints;
        ca->structure = m * (1.0f - c.lostShare);
        // One decal per call, up to the number the loss asks for.
        for (int i = 0; i < 12; ++i)
            UpdateHullDamageDecals(ca);
        EXPECT_EQ(CountShownHullDecals(ca), c.decals) << c.lostShare;
        TearDown();
    }
    SetUp();
}

} // namespace
