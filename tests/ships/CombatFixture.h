#pragma once
// The tiny battle with the gunnery settings cleared: the battleship of side 0
// at the origin heading north, the first cruiser of side 1 posed where a case
// wants it, both in sight of each other, by day in a calm sea.

#include "base/Utilities.h"
#include "game/Game.h"
#include "ships/Combat.h"
#include "ships/Geometry.h"
#include "ships/GunneryMath.h"
#include "ships/Shells.h"
#include "ships/TinyBattle.h"

#include <cmath>

namespace shiptest {

class CombatBattle : public TinyBattle {
protected:
    void SetUp() override
    {
        TinyBattle::SetUp();
        Scatter();
        game.world.difficulty = 1;
        game.world.nationalCharacteristics = 0;
        game.world.restrictedVisibility = 0;
        game.world.restrictedAmmunition = 0;
        w.seaState = 0;
        w.rain = 0;
        w.radarConditions = 100;
        w.visibility = 100;
        w.hours = 12;
        ShellTable::Clear();
        bb = S(0, 0);
        ca = S(1, 0);
        Pose(bb, 0.0f, 0.0f, 0.0f);
        PlaceTarget(90.0f, 10000.0f, 0.0f);
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < w.shipCount[side]; ++i) {
                for (int s = 0; s < 2; ++s) {
                    for (int j = 0; j < kShipsPerSide; ++j)
                        S(side, i)->contactLevel[s][j] = s == side ? 4 : 3;
                }
            }
        }
        SeedRandom(12345);
    }
    void TearDown() override
    {
        SetCombatTraceHook(nullptr);
        ShellTable::Clear();
        TinyBattle::TearDown();
    }
    // The cruiser at a bearing from the battleship's heading and a range in metres.
    void PlaceTarget(float bearing, float rangeMetres, float heading)
    {
        Vec3 d = HeadingVector(bb->GetHeading() + bearing);
        Pose(ca, d.x * rangeMetres, d.z * rangeMetres, heading);
    }
    static float Yards(float metres) { return metres * 1.0936133f; }
    Turret& MainTurret()
    {
        Turret& t = bb->mainTurrets[0];
        t.target = ca;
        return t;
    }

    Ship* bb = nullptr;
    Ship* ca = nullptr;
};

} // namespace shiptest
