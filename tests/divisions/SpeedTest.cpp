/*
 * Checks how a division changes speed, how its slowest ship limits it and which reports a damaged
 * ship causes. The fixture routes division reports into a shared list, and the tests step
 * UpdateSpeed, or the full Update where ships may leave the division, and compare speeds, times
 * and that list. Speeds in the division are metres per second, so figures in knots are multiplied
 * by kKnot.
 */
#include "DivisionFixture.h"

using namespace divisiontest;

namespace {

constexpr float kKnot = 0.5144445f;

class Speed : public DivisionFixture {
protected:
    void SetUp() override
    {
        DivisionFixture::SetUp();
        SetDivisionReportSink([](int id, Ship* ship, int parameter) {
            reports.push_back({ id, ship ? ship->index : -1, parameter });
        });
        // The list is static, because the sink above captures nothing, and so it outlives each
        // test. It has to be emptied before the next one.
        reports.clear();
    }
    struct Report {
        int id, ship, parameter;
        bool operator==(const Report&) const = default;
    };
    static inline std::vector<Report> reports;
};

// The battleship's acceleration class 2 gives grade 6 (7 knots per four
// minutes); the division's lowest class 2 gives deceleration grade 8 (9 knots).
TEST_F(Speed, ASpeedChangeTakesTheTimeOfTheAccelerationTables)
{
    struct Case {
        const char* what;
        float fromKnots, toKnots;
        bool turning;
        float knotsPerFourMinutes;
    } cases[] = {
        { "10 to 20 knots", 10.0f, 20.0f, false, 7.0f },
        { "10 to 20 knots while turning, at half the rate", 10.0f, 20.0f, true, 3.5f },
        { "25 down to 10 knots", 25.0f, 10.0f, false, 9.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Load());
        DIVISION_C& d = Div();
        d.currentSpeed = c.fromKnots * kKnot;
        d.SetOrderedSpeed(c.toKnots * kKnot);
        // Marks the first leg as begun, which is how the division counts as turning and
        // accelerates at half the rate.
        d.legStarted[0] = c.turning ? 1 : 0;
        float dt = 0.5f, t = 0.0f;
        // The exact comparison can end the loop because the speed snaps to its target; the limit
        // of 3600 s stops it if that never happens.
        while (d.currentSpeed != d.orderedSpeed && t < 3600.0f) {
            d.UpdateSpeed(dt);
            t += dt;
        }
        // The last 0.1 m/s snaps to the target.
        float rate = c.knotsPerFourMinutes * kKnot / 240.0f;
        // From 10 to 20 knots is 5.144 m/s, less the 0.1 that snaps, at 7 knots per 240 s or
        // 0.0150 m/s each second: about 336 s. Turning doubles that to about 672 s.
        float expected = (std::fabs(c.toKnots - c.fromKnots) * kKnot - 0.1f) / rate;
        EXPECT_NEAR(t, expected, 1.0f);
        EXPECT_FLOAT_EQ(d.currentSpeed, c.toKnots * kKnot);
        EndBattle();
    }
}

TEST_F(Speed, OrderedSpeedIsClampedAndTheSlowestShipLimitsTheDivision)
{
    ASSERT_TRUE(Load());
    DIVISION_C& d = Div();
    d.SetOrderedSpeed(55.0f);
    EXPECT_FLOAT_EQ(d.orderedSpeed, 40.0f);
    d.SetOrderedSpeed(-3.0f);
    EXPECT_FLOAT_EQ(d.orderedSpeed, 0.0f);

    d.SetOrderedSpeed(30.0f * kKnot);
    // Starts above what the battleship can do, so the division has to slow down although its order
    // says 30 knots.
    d.currentSpeed = 30.0f * kKnot;
    d.UpdateSpeed(0.5f);
    EXPECT_FLOAT_EQ(d.maxSpeed, 28.0f * kKnot) << "the battleship";
    EXPECT_FLOAT_EQ(d.targetSpeed, d.maxSpeed);
    EXPECT_LT(d.currentSpeed, 30.0f * kKnot);
}

TEST_F(Speed, DamageReportsOfMaximumSpeedAndSlowing)
{
    ASSERT_TRUE(Load());
    DIVISION_C& d = Div();
    Ship* destroyer = w.ships[0][2];
    d.SetOrderedSpeed(28.0f * kKnot);
    // The destroyer drops below the battleship's 28 knots.
    destroyer->propulsionPercent = 60.0f;
    d.UpdateSpeed(1.0f);
    d.UpdateSpeed(1.0f);
    destroyer->propulsionPercent = 59.8f; // the same whole m/s: no new report
    d.UpdateSpeed(1.0f);
    // Three updates give one report of each kind, the second and third adding nothing.
    std::vector<Report> expected = { { 25, 2, 21 }, { 10, 2, 0 } };
    EXPECT_EQ(reports, expected);
    EXPECT_EQ(destroyer->fallingBehind, 1);
    // 240 s of report time later "Slowing division" comes again.
    for (int s = 0; s < 240; ++s)
        d.UpdateSpeed(1.0f);
    // Only the slowing report repeats; the one about maximum speed does not, which leaves three in
    // all.
    EXPECT_EQ(reports.back(), (Report { 10, 2, 0 }));
    EXPECT_EQ(reports.size(), 3u);
    EXPECT_EQ(d.shipCount, 3) << "a player's division keeps its slow ship";

    // The limit is 0.75 * 28 = 21 knots. From here the full Update is used, since that is where an
    // AI division drops a ship.
    d.aiControlled = 1;
    d.Update(1.0f);
    EXPECT_EQ(d.shipCount, 3) << "21.9 knots is not below three quarters of 28";
    destroyer->propulsionPercent = 50.0f;
    d.Update(1.0f);
    EXPECT_EQ(d.shipCount, 2) << "an AI division leaves a ship below three quarters of its speed";
    EXPECT_EQ(destroyer->division, 1);
}

TEST_F(Speed, EnemyShipsDoNotReport)
{
    ASSERT_TRUE(Load());
    DIVISION_C& enemy = divisions[1][0];
    // The same kind of damage as in the test before, but on side 1.
    w.ships[1][1]->propulsionPercent = 40.0f;
    enemy.SetOrderedSpeed(20.0f * kKnot);
    for (int s = 0; s < 10; ++s)
        enemy.UpdateSpeed(1.0f);
    EXPECT_TRUE(reports.empty());
}

} // namespace
