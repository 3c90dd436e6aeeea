// What the step size may and may not change in a battle. Motion follows game
// time, whatever the step. Work that runs once per clock second runs once per
// second for every step up to a second, and once per step above that (the run
// to the end's 3-s steps), so a repair then takes three times the game time.

#include "BattleHarness.h"
#include "BattleRuns.h"
#include "battle/BattleRunner.h"
#include "divisions/Division.h"
#include "game/Game.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace battleruns;

namespace {

struct Pose {
    float x, z, yaw;
};

// Four destroyers in column, far from the enemy by day: nothing draws a random number after set-up.
// The column turns onto 090 after `turnAt` seconds of game time; the poses after `total` seconds.
std::vector<Pose> ColumnAfter(double step, double turnAt, double total)
{
    std::vector<Pose> poses;
    InGamedata in;
    if (!in.ok || !StartInProcess("Tests/Column Turn.scn", 2))
        return poses;
    SetAllDivisionsAIControlled(false);
    GameWorld& w = game.world;
    long steps = std::lround(total / step);
    long turnStep = std::lround(turnAt / step);
    for (long n = 0; n < steps; ++n) {
        if (n == turnStep) {
            for (DIVISION_C& d : divisions[w.playerSide]) {
                if (d.GetShipCount() > 0)
                    d.SetCourse(90.0f, false);
            }
        }
        StepBattleFrame(static_cast<float>(step));
    }
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side]; ++i) {
            const Ship* s = w.ships[side][i];
            poses.push_back({ s->GetPosition().x, s->GetPosition().z, s->GetHeading() });
        }
    }
    EndBattle();
    return poses;
}

float AngleBetween(float a, float b)
{
    float d = std::fabs(a - b);
    return d > 180.0f ? 360.0f - d : d;
}

TEST(BattleStepSize, ColumnTurnFollowsGameTimeWhateverTheStep)
{
    if (!GamedataBuilt())
        GTEST_SKIP() << "the generated data set is not built";
    const double turnAt = 120.0, total = 600.0;
    std::vector<Pose> fine = ColumnAfter(0.05, turnAt, total);
    ASSERT_FALSE(fine.empty());
    // The turn has happened: the leader heads east and has left its starting meridian well behind.
    EXPECT_LT(AngleBetween(fine[0].yaw, 90.0f), 1.0f) << fine[0].yaw;
    EXPECT_GT(fine[0].x, 5000.0f);
    const size_t columnShips = 4;
    struct Case {
        double step;
        float metres, degrees;
    };
    // The column, near the origin, keeps to a few centimetres of the finest run.
    for (const Case& c : { Case { 0.1, 0.1f, 0.05f }, Case { 0.25, 0.2f, 0.1f }, Case { 0.5, 0.5f, 0.2f } }) {
        std::vector<Pose> coarse = ColumnAfter(c.step, turnAt, total);
        ASSERT_EQ(coarse.size(), fine.size()) << c.step;
        // Positions are floats: each step's move is rounded to the float spacing at the ship's distance
        // from the origin, so a ship far out (the enemy transport at 60 km) drifts by up to that rounding.
        double rounds = total / 0.05 + total / c.step;
        for (size_t k = 0; k < fine.size(); ++k) {
            float far = std::max(std::fabs(fine[k].x), std::fabs(fine[k].z));
            float rounding = static_cast<float>(rounds * (std::nextafter(far, 1e30f) - far) / 2.0 * std::sqrt(2.0));
            float allowed = k < columnShips ? c.metres : rounding;
            float apart = std::hypot(coarse[k].x - fine[k].x, coarse[k].z - fine[k].z);
            EXPECT_LT(apart, allowed) << "ship " << k << " at step " << c.step;
            EXPECT_LT(AngleBetween(coarse[k].yaw, fine[k].yaw), c.degrees) << "ship " << k << " at step " << c.step;
        }
    }
}

// Game seconds on the battle clock until a 100-second steering repair of an enemy destroyer is done.
double ClockSecondsToRepair(double step)
{
    InGamedata in;
    if (!in.ok || !StartInProcess("Tests/Column Turn.scn", 2))
        return -1.0;
    SetAllDivisionsAIControlled(false);
    GameWorld& w = game.world;
    // One point of repair per damage-control pass, with no random change of the rate.
    int difficulty = game.world.difficulty;
    uint8_t characteristics = game.world.nationalCharacteristics;
    game.world.difficulty = 1;
    game.world.nationalCharacteristics = 0;
    Ship* ship = w.ships[w.enemySide][0];
    ship->steeringDamage = 100;
    double start = w.elapsedMinutes * 60.0 + w.seconds;
    double done = -1.0;
    for (int n = 0; n < 1000000 && done < 0.0 && w.elapsedMinutes < 20.0f; ++n) {
        StepBattleFrame(static_cast<float>(step));
        if (ship->steeringDamage == 0)
            done = w.elapsedMinutes * 60.0 + w.seconds - start;
    }
    game.world.difficulty = difficulty;
    game.world.nationalCharacteristics = characteristics;
    EndBattle();
    return done;
}

TEST(BattleStepSize, DamageControlRunsOncePerClockSecondOrOncePerLongerStep)
{
    if (!GamedataBuilt())
        GTEST_SKIP() << "the generated data set is not built";
    struct Case {
        double step;
        double seconds; // on the battle clock when the last pass begins
    };
    // The first pass runs on the first step, so the hundredth runs in clock second 99 (up to a second),
    // or on the hundredth step above that.
    for (const Case& c : { Case { 0.05, 99.0 }, Case { 0.1, 99.0 }, Case { 0.7, 99.0 }, Case { 1.0, 99.0 },
             Case { 1.5, 148.5 }, Case { 3.0, 297.0 } }) {
        double seconds = ClockSecondsToRepair(c.step);
        EXPECT_GE(seconds, c.seconds) << "step " << c.step;
        EXPECT_LE(seconds, c.seconds + std::max(1.0, c.step) + 0.001) << "step " << c.step;
    }
}

} // namespace
