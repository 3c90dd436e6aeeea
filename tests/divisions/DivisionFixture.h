#pragma once
// A battle of the fixture data set whose first blue division is stepped by
// hand: the Tiny scenario's column of a battleship and two destroyers at
// 20 knots on 090, with its ships' positions and formation varied per test.

#include "battle/BattleTestWorld.h"
#include "divisions/Reports.h"
#include "divisions/TurnPlots.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace divisiontest {

using namespace battletest;

struct Pose {
    float x, z, heading;
};

inline Pose PoseOf(const Ship* ship)
{
    return Pose { ship->GetPosition().x, ship->GetPosition().z, ship->GetHeading() };
}

inline float Distance(float ax, float az, float bx, float bz)
{
    return std::hypot(ax - bx, az - bz);
}

// Smallest difference of two headings in degrees.
inline float HeadingError(float a, float b)
{
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return d > 180.0f ? 360.0f - d : d;
}

struct ShipPlace {
    float x, z;
};

class DivisionFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFixtureWorld();
        SeedRandom(1);
        game.world.mistakenManeuvers = 0;
        pendingTurnDirection = 2;
    }
    void TearDown() override
    {
        EndBattle();
        SetDivisionReportSink(nullptr);
    }

    // Loads the scenario with the first division's formation, heading and the three ships' places.
    bool Load(const std::string& formation = "Column", float heading = 90.0f,
        std::vector<ShipPlace> places = { { 0, 0 }, { -550, 0 }, { -1100, 0 } }, const std::string& extra = "")
    {
        std::string text = TinyScenario();
        text = Replace(text, "FORMATION=Column", "FORMATION=" + formation);
        text = Replace(text, "FORMATIONHEADING=90", "FORMATIONHEADING=" + std::to_string(heading));
        for (int i = 0; i < 3; ++i) {
            std::string group = "DIVISION0SHIP" + std::to_string(i);
            text = ReplaceInGroup(text, group,
                "XPOSITION="
                    + std::string(i == 0 ? "0"
                            : i == 1     ? "-550"
                                         : "-1100"),
                "XPOSITION=" + std::to_string(places[i].x));
            text = ReplaceInGroup(text, group, "ZPOSITION=0", "ZPOSITION=" + std::to_string(places[i].z));
        }
        if (!extra.empty())
            text = Replace(text, "SEASTATE=3", extra);
        return LoadText(dir, text);
    }

    DIVISION_C& Div() { return divisions[0][0]; }
    Ship* ShipOf(int slot) { return w.GetShip(0, Div().slots[slot].shipIndex); }

    // Steps the division until its first leg is over; false when it does not end within the limit.
    bool RunTurn(float dt, float limitSeconds = 1200.0f)
    {
        for (float t = 0.0f; t < limitSeconds; t += dt) {
            Div().Update(dt);
            if (!Div().IsFirstLegStarted())
                return true;
        }
        return false;
    }

    // Largest distance of a member from where its target station lies on the formation axis.
    float LargestStationError()
    {
        const DIVISION_C& d = Div();
        float h = d.formationHeading / 57.29578f;
        float worst = 0.0f;
        for (int i = 1; i <= d.shipCount; ++i) {
            Pose p = PoseOf(ShipOf(i));
            float x = d.slots[0].x + d.slots[i].targetStation * std::sin(h);
            float z = d.slots[0].z + d.slots[i].targetStation * std::cos(h);
            worst = std::max(worst, Distance(p.x, p.z, x, z));
        }
        return worst;
    }

    GameWorld& w = game.world;
    testsupport::ScratchDir dir;
};

} // namespace divisiontest
