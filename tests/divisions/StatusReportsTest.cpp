/*
 * Checks which damage reports a ship posts, by changing its damage fields and comparing the posted
 * list after each call to ReportShipStatus. A report depends on the change since the previous
 * call, so the steps of a case work on one ship in order, while each case loads a new battle. Two
 * further tests cover the enemy side and the path through the division's Update.
 */
#include "DivisionFixture.h"

#include <functional>

using namespace divisiontest;

namespace {

struct Posted {
    int id, parameter;
    bool operator==(const Posted&) const = default;
};
// Kept outside the fixture because the sink lambda captures nothing.
std::vector<Posted> posted;

class StatusReports : public DivisionFixture {
protected:
    void SetUp() override
    {
        DivisionFixture::SetUp();
        ASSERT_TRUE(Load());
        // The sink goes in after loading, and the list starts empty, so a test sees only what it
        // causes itself.
        posted.clear();
        SetDivisionReportSink([](int id, Ship*, int parameter) { posted.push_back({ id, parameter }); });
    }
};

TEST_F(StatusReports, EachDamageIsReportedOncePerOccurrence)
{
    using Change = std::function<void(Ship&)>;
    struct Step {
        Change change;
        // What this step alone must post, in order; an empty list means that the step must stay
        // silent.
        std::vector<Posted> reports;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        { "an undamaged ship reports nothing", { { [](Ship&) {}, {} }, { [](Ship&) {}, {} } } },
        { "from no damage to 80 per cent hull loss: heavy only, never the levels it jumped",
            { { [](Ship& s) { s.structure = 900.0f * 0.2f; }, { { 21, 0 } } },
                { [](Ship& s) { s.structure = 900.0f * 0.1f; }, {} } } },
        { "flooding by levels",
            { { [](Ship& s) { s.flotation = 800.0f * 0.7f; }, { { 22, 0 } } },
                { [](Ship& s) { s.flotation = 800.0f * 0.45f; }, { { 23, 0 } } },
                { [](Ship& s) { s.flotation = 800.0f * 0.45f; }, {} } } },
        { "engines",
            { { [](Ship& s) { s.propulsionPercent = 70.0f; }, { { 29, 0 } } },
                { [](Ship& s) { s.propulsionPercent = 0.0f; }, { { 32, 0 } } } } },
        { "a rudder jammed, repaired and jammed again",
            { { [](Ship& s) { s.steeringDamage = 120; }, { { 33, 0 } } },
                { [](Ship& s) { s.steeringDamage = 60; }, {} },
                { [](Ship& s) { s.steeringDamage = 0; }, { { 34, 0 } } },
                { [](Ship& s) { s.steeringDamage = 300; }, { { 33, 0 } } } } },
        { "a rudder lost for good reports neither", { { [](Ship& s) { s.steeringDamage = -1; }, {} } } },
        { "propulsion, radar and electrical in one step",
            { { [](Ship& s) {
                   // Three systems fail in one step and each posts its own report. In the next
                   // step only the radar is repaired, and the other two, still damaged, stay
                   // silent.
                   s.propulsionDamage = 10;
                   s.radarDamage = 10;
                   s.electricalDamage = 10;
               },
                  { { 35, 0 }, { 37, 0 }, { 39, 0 } } },
                { [](Ship& s) { s.radarDamage = 0; }, { { 38, 0 } } } } },
        { "both directors at once: only the first",
            { { [](Ship& s) {
                   // The second director's loss is not put off to the next step either, which
                   // changes nothing and expects nothing.
                   s.director1Damage = -1;
                   s.director2Damage = -1;
               },
                  { { 42, 1 } } },
                { [](Ship&) {}, {} } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Load());
        Ship& ship = *w.ships[0][0];
        for (size_t n = 0; n < c.steps.size(); ++n) {
            // Emptied before each step, so a report repeated from an earlier step shows up as an
            // extra entry.
            posted.clear();
            // Damage adds up over the steps. Structure falling from 900 to 180 posts the heavy
            // report, and going on to 90 posts nothing more, as that level has been reported.
            c.steps[n].change(ship);
            ReportShipStatus(&ship);
            EXPECT_EQ(posted, c.steps[n].reports) << "step " << n;
        }
        EndBattle();
    }
}

TEST_F(StatusReports, TheEnemysShipsNeverReport)
{
    Ship& enemy = *w.ships[1][0];
    enemy.structure = 1.0f;
    // Hull and rudder damage of this size would both post on the player's side.
    enemy.steeringDamage = 100;
    ReportShipStatus(&enemy);
    EXPECT_TRUE(posted.empty());
}

TEST_F(StatusReports, TheUpdateReportsForEveryMember)
{
    // The rudder is hit on the last member, so the report arrives only if the update goes through
    // the whole division.
    w.ships[0][2]->steeringDamage = 50;
    Div().Update(1.0f);
    // The second destroyer came into the battle with a third of its hull gone.
    EXPECT_EQ(posted, (std::vector<Posted> { { 19, 0 }, { 33, 0 } }));
    posted.clear();
    Div().Update(1.0f);
    // The damage is still there, but both reports have been made, so a second update adds none.
    EXPECT_TRUE(posted.empty());
}

} // namespace
