// The data pages: cells and caption bands, the values of each page, the
// warning fonts at their bounds, the turning and speed-change rows, and that
// a page's hit chance is the gunnery's display call.

#include "panels/DataPages.h"

#include "PanelFixture.h"
#include "divisions/Division.h"
#include "engine/BitMapFont.h"
#include "engine/TextDraw.h"

#include <string>

namespace {

using namespace panels;

class DataPages : public paneltest::PanelFixture {
protected:
    // Own(0) is passed as the selected ship whatever ship the column shows; this matters for
    // target names, which depend on what the selected ship knows.
    std::string Value(int page, int row, Ship* s)
    {
        char text[64];
        DataPageValue(page, row, Own(0), s, text, sizeof text);
        return text;
    }
    // The reference leads into class data shared by every ship with that class index, so a test
    // that changes it has to put it back.
    ShipClassData& ClassOf(Ship* s) { return w.shipClasses[s->classIndex]; }
};

TEST_F(DataPages, CellsAndCaptionsStayOnTheScreen)
{
    // Rows are 12 pixels apart: row 3 starts at y 409 in the caption below, and row 8 at 409 + 5 x
    // 12 = 469. Its bottom at 478 still fits a screen 480 lines high.
    const Rect cell = GetDataPageCell(4, 8);
    EXPECT_EQ(cell.left, 480);
    EXPECT_EQ(cell.right, 569);
    EXPECT_EQ(cell.top, 469);
    EXPECT_EQ(cell.bottom, 478);
    // The caption band ends before the first value column, not at x 724.
    const Rect caption = GetDataPageCaption(3);
    EXPECT_EQ(caption.left, 6);
    EXPECT_EQ(caption.right, 103);
    EXPECT_EQ(caption.top, 409);
    EXPECT_EQ(caption.bottom, 418);
}

TEST_F(DataPages, CrewAndDamageWordsAndBands)
{
    Ship* s = Own(0);
    // The last set lies outside the word tables on purpose; such a value must give empty text and
    // not read past a table.
    const struct {
        int quality, fatigue, night, radar;
        const char *q, *f, *n, *r;
    } words[] = { { 0, 1, 5, 0, "Historical", "Random", "Expert", "None" },
        { 4, 4, 2, 3, "Veteran", "Tired", "Poor", "Good" }, { 6, -1, 9, 4, "", "", "", "" } };
    for (const auto& c : words) {
        s->crewQuality = c.quality;
        s->crewFatigue = c.fatigue;
        s->nightTraining = c.night;
        s->radarRating = c.radar;
        EXPECT_EQ(Value(5, 0, s), c.q);
        EXPECT_EQ(Value(5, 1, s), c.f);
        EXPECT_EQ(Value(5, 2, s), c.n);
        EXPECT_EQ(Value(5, 3, s), c.r);
    }
    const float max = ClassOf(s).hitPoints;
    // The page shows what is lost, not what remains: 0.51 remaining reads 49%. The warning colours
    // include their bounds, so exactly 50% is already yellow and exactly 75% already red.
    const struct {
        float remaining;
        const char* text;
        BitMapFont* font;
    } damage[] = { { 0.51f, "49%", &ArielAlph8ptWhite_3 }, { 0.5f, "50%", &Yellow6pt_3 }, { 0.25f, "75%", &Red8pt_3 } };
    for (const auto& c : damage) {
        s->structure = max * c.remaining;
        EXPECT_EQ(Value(5, 5, s), c.text);
        EXPECT_EQ(&DataPageValueFont(5, 5, s), c.font) << c.text;
    }
    const struct {
        int fires;
        BitMapFont* font;
    } fires[] = { { 2, &ArielAlph8ptWhite_3 }, { 3, &Yellow6pt_3 }, { 5, &Yellow6pt_3 }, { 6, &Red8pt_3 } };
    for (const auto& c : fires) {
        s->fireCount = c.fires;
        EXPECT_EQ(Value(5, 7, s), std::to_string(c.fires));
        EXPECT_EQ(&DataPageValueFont(5, 7, s), c.font);
    }
    // Propulsion counts the other way, as a percentage still working: 80 and below is yellow, 40
    // and below red.
    const struct {
        float percent;
        BitMapFont* font;
    } propulsion[]
        = { { 80.5f, &ArielAlph8ptWhite_3 }, { 80.0f, &Yellow6pt_3 }, { 40.5f, &Yellow6pt_3 }, { 40.0f, &Red8pt_3 } };
    for (const auto& c : propulsion) {
        s->propulsionPercent = c.percent;
        EXPECT_EQ(&DataPageValueFont(6, 3, s), c.font) << c.percent;
    }
    EXPECT_EQ(Value(5, 4, s), "");
}

TEST_F(DataPages, TurningCircleFollowsDamageSizeAndSpeed)
{
    Ship* s = Own(0);
    DIVISION_C& d = *DivisionOf(s);
    ShipClassData& c = ClassOf(s);
    // A full copy is kept because the class data is shared. The EXPECT checks do not leave the
    // test when they fail, so the restoring lines at the end are still reached.
    const ShipClassData saved = c;
    const int savedCount = d.shipCount;
    const float savedSpeed = d.currentSpeed;
    // The rating gives a starting step in a table where a higher step means a smaller circle: step
    // 10 is 425 yards, step 15 is 300. Damage lowers the step, more than one ship lowers it by 1,
    // and speed moves it up when slow and down when fast. The result is held within the table at
    // both ends.
    const struct {
        int rating;
        float flotationLoss;
        int ships;
        float knots;
        const char* yards;
    } cases[] = {
        { 4, 0.30f, 1, 12.0f, "425" }, // 11 - 1 for damage, no size or speed term
        { 0, 0.0f, 3, 3.0f, "750" }, // rating 0 ignores size and speed
        { 4, 0.0f, 3, 3.0f, "375" }, // 11 - 1 + 2
        { 9, 0.0f, 2, 30.0f, "300" }, // 19 - 1 - 3
        { 1, 0.80f, 2, 22.0f, "800" }, // 3 - 3, then -1 and -2, held at 0
        { 9, 0.0f, 1, 4.0f, "225" }, // 19 + 2 held at the table's end
    };
    for (const auto& k : cases) {
        c.handlingClass = k.rating;
        s->flotation = c.floatPoints * (1.0f - k.flotationLoss);
        d.shipCount = k.ships;
        // Speeds are stored in metres per second, so knots are converted; 12 knots is about 6.17.
        d.currentSpeed = k.knots * 0.5144445f;
        EXPECT_EQ(Value(6, 5, s), k.yards) << k.rating << " " << k.knots;
    }
    c.accelerationClass = 0;
    // Full flotation removes the damage steps, leaving only the class to set the rates. Four knots
    // in four minutes is 4 x 0.5144 / 240 = 0.0086, shown as 0.009.
    s->flotation = c.floatPoints;
    EXPECT_EQ(Value(6, 6, s), "0.009"); // step 3: 4 knots in four minutes
    EXPECT_EQ(Value(6, 7, s), "0.004"); // step 1
    c.accelerationClass = 9;
    s->flotation = c.floatPoints * 0.2f; // 80 % lost: three steps fewer for acceleration only
    // These match 14 and 18 knots in four minutes: 14 x 0.5144 / 240 = 0.030 and 18 x 0.5144 / 240
    // = 0.039. Only the first row feels the flotation loss.
    EXPECT_EQ(Value(6, 6, s), "0.030");
    EXPECT_EQ(Value(6, 7, s), "0.039");
    c = saved;
    d.shipCount = savedCount;
    d.currentSpeed = savedSpeed;
}

TEST_F(DataPages, DirectorsSearchlightsAndTorpedoMounts)
{
    Ship* s = Own(0);
    const struct {
        int damage;
        uint8_t off;
        const char* text;
    } directors[] = { { 0, 1, "NORMAL(OFF)" }, { 0, 0, "NORMAL" }, { -1, 1, "Destroyed" }, { 30, 0, "Destroyed" } };
    // Any damage other than 0, negative or positive, reads as destroyed and hides the off state.
    for (const auto& c : directors) {
        s->director1Damage = c.damage;
        s->director1Repairing = c.off;
        EXPECT_EQ(Value(7, 5, s), c.text);
    }
    SearchLight& light = s->searchlights[1];
    // The ship's own beam pointer is kept because a local beam takes its place. It must be put
    // back before the test ends, or the ship would point at a dead stack object.
    SearchlightBeam* const own = light.light;
    SearchlightBeam beam;
    light.light = &beam;
    light.present = 1;
    // A positive status is seconds of repair left, shown as minutes and seconds without a leading
    // zero: 65 is 1 x 60 + 5, so " 1: 5".
    light.status = 65;
    beam.on = 1;
    EXPECT_EQ(Value(9, 5, s), "Damaged- 1: 5");
    beam.on = 0;
    EXPECT_EQ(Value(9, 5, s), "Damaged- 1: 5(OFF)");
    light.status = -1;
    EXPECT_EQ(Value(9, 5, s), "Destroyed");
    // An absent light shows a dash even though its status still says destroyed, so presence is
    // decided first.
    light.present = 0;
    EXPECT_EQ(Value(9, 5, s), "-");
    light.light = own;

    Ship* dd = Own(1);
    TorpedoMount& m = dd->torpedoMounts[0];
    ASSERT_TRUE(m.present);
    std::snprintf(m.mountSide, sizeof m.mountSide, "Stbd");
    m.torpedoesLeft = 2;
    m.tubeCount = 4;
    m.salvosFired = 0;
    // Both times are cut to whole seconds, not rounded: 95.6 shows as 95. The side is cut to its
    // first letter.
    m.timeToTarget = 95.6f;
    m.runTimeLeft = 120.2f;
    EXPECT_EQ(Value(8, 2, dd), "S(2/4) 95-120");
    // Once a salvo is fired the mount counts as empty, although torpedoesLeft is still 2.
    m.salvosFired = 1;
    EXPECT_EQ(Value(8, 2, dd), "S(0/4) 95-120");
    EXPECT_NE(Value(8, 0, dd), "-");
    EXPECT_EQ(Value(8, 1, dd), "");
    for (TorpedoMount& t : s->torpedoMounts)
        t.present = 0;
    EXPECT_EQ(Value(8, 0, s), "None");
    EXPECT_EQ(Value(8, 2, s), "");
}

TEST_F(DataPages, TargetsAreNamedAtTheSelectedShipsOwnLevels)
{
    Ship* s = Own(1);
    s->mainTargets[0] = Enemy(0);
    s->mainTargets[1] = Enemy(1);
    // The levels are set on the selected ship, not on the ship whose targets are listed. Level 1
    // gives only "Contact", while level 3 gives the name.
    Own(0)->contactLevel[w.enemySide][0] = 1;
    Own(0)->contactLevel[w.enemySide][1] = 3;
    EXPECT_EQ(Value(7, 1, s), "Contact");
    EXPECT_EQ(Value(7, 3, s), Enemy(1)->name);
    // Without a target the name row says "None" and the chance row holds a single space, not an
    // empty string.
    s->mainTargets[1] = nullptr;
    EXPECT_EQ(Value(7, 3, s), "None");
    EXPECT_EQ(Value(7, 4, s), " ");
    EXPECT_EQ(Value(10, 2, s), ""); // a destroyer without secondary mounts
    EXPECT_EQ(Value(10, 0, s), "None");
    // No turret aims at target #1 yet.
    for (Turret& t : s->mainTurrets)
        t.target = nullptr;
    EXPECT_EQ(Value(7, 2, s), "0.00");
}

TEST_F(DataPages, HitChanceIsTheDisplayCallAndChangesNothing)
{
    Ship* s = Own(0);
    s->mainTargets[0] = Enemy(0);
    Turret* aiming = nullptr;
    // Every turret present is aimed at the target, but the first one is kept, as its chance is the
    // figure the page must show.
    for (Turret& t : s->mainTurrets) {
        if (t.present) {
            t.target = Enemy(0);
            if (!aiming)
                aiming = &t;
        }
    }
    ASSERT_NE(aiming, nullptr);
    SeedRandom(5);
    const std::string shown = Value(7, 2, s);
    // This is the first number drawn after the page was built. Seeding again with 5 and drawing at
    // once must give the same number; had the page drawn one itself, this would be the second of
    // the sequence.
    const int drawn = RandomNumber();
    SeedRandom(5);
    EXPECT_EQ(RandomNumber(), drawn) << "the page drew a random number";
    char expected[16];
    FormatFloat(aiming->GetHitChance(0), 2, expected, sizeof expected);
    EXPECT_EQ(shown, expected);
}

TEST_F(DataPages, ColumnsFollowTheTabs)
{
    Ship* shown[5];
    EXPECT_EQ(ShownColumns(Own(0), 0, shown), 3);
    EXPECT_EQ(shown[2], Own(2));
    EXPECT_EQ(ShownColumns(Own(0), 5, shown), 0);
    // A ship out of use leaves no empty column: the next one moves up, so Own(2) goes from column
    // 2 to column 1.
    Own(1)->inUse = 0;
    EXPECT_EQ(ShownColumns(Own(0), 0, shown), 2);
    EXPECT_EQ(shown[1], Own(2));
    Own(1)->inUse = 1;
}

} // namespace
