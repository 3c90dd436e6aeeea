// The line-of-sight rebuild of a whole battle works out each ship's reach once
// per rebuild; its table must hold what the pair test gives for every pair.

#include "BattleHarness.h"
#include "BattleRuns.h"
#include "battle/BattleRunner.h"
#include "game/Game.h"
#include "ships/LineOfSight.h"

#include <gtest/gtest.h>

using namespace battleruns;

namespace {

TEST(LineOfSightTable, RebuildAgreesWithThePairTestThroughABattle)
{
    if (!GamedataBuilt())
        GTEST_SKIP() << "the generated data set is not built";
    InGamedata in;
    ASSERT_TRUE(in.ok && StartInProcess("Guadalcanal I.sch", 3));
    SetAllDivisionsAIControlled(true);
    GameWorld& w = game.world;
    int blocked = 0;
    for (int minute = 0; minute < 40 && !game.world.battleOver; ++minute) {
        for (int n = 0; n < 120; ++n)
            StepBattleFrame(0.5f);
        UpdateLineOfSight();
        for (int s = 0; s < 2; ++s) {
            for (int i = 0; i < w.shipCount[s]; ++i) {
                for (int t = 0; t < 2; ++t) {
                    for (int j = 0; j < w.shipCount[t]; ++j) {
                        const Ship* a = w.ships[s][i];
                        const Ship* b = w.ships[t][j];
                        if (s == t && (i == j || a->division == b->division)) {
                            EXPECT_EQ(GetLineOfSight(s, i, t, j), kLineClear);
                            continue;
                        }
                        int value = GetLineOfSight(s, i, t, j);
                        blocked += value != kLineClear ? 1 : 0;
                        ASSERT_EQ(value, TestLineOfSight(a, b))
                            << "minute " << minute << ": " << s << " " << i << " to " << t << " " << j;
                    }
                }
            }
        }
    }
    // The battle has lines blocked by ships and smoke, so both answers were compared.
    EXPECT_GT(blocked, 0);
    EndBattle();
}

} // namespace
