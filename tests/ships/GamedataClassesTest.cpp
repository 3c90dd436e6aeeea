/*
 * Sets up a ship from every class in the generated data set and demands that nothing is logged,
 * that the hull is longer than it is wide, and that guns and torpedo mounts fit the class data.
 * The test is skipped when the data set is not built, and either way it puts the fixture world
 * back.
 */
#include "battle/BattleTestWorld.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

using namespace battletest;

namespace {

TEST(GamedataClasses, EveryClassSetsUpFromItsModelWithoutAlerts)
{
    if (!UseGamedataWorld()) {
        RestoreFixtureWorld();
        GTEST_SKIP() << "the generated data set is not built";
    }
    InDataFolder in(testsupport::GamedataPath(""));
    GameWorld& w = game.world;
    EXPECT_EQ(w.shipClassCount, kMaxShipClasses);
    EXPECT_EQ(w.gunCount, kMaxGuns);
    EXPECT_EQ(w.torpedoTypeCount, kMaxTorpedoTypes);
    for (int row = 0; row < w.shipClassCount; ++row) {
        // Cleared for each class, so that no ship is set up on top of the one before.
        w.ResetCannonFire(false);
        w.ResetSinks(false);
        platform::LogCapture log;
        Ship ship;
        const ShipClassData& cls = w.shipClasses[row];
        EXPECT_TRUE(ship.SetupFromClass(false, nullptr, cls.displayName, 0)) << cls.displayName << "\n" << log.Text();
        EXPECT_EQ(log.Text(), "") << cls.displayName;
        EXPECT_GT(ship.length, ship.beam) << cls.displayName;
        int mains = 0;
        for (const Turret& t : ship.mainTurrets) {
            mains += t.present;
            if (t.present) {
                EXPECT_GT(t.GetBarrelCount(), 0) << cls.displayName;
            }
        }
        // A class without main guns may rightly have no main turret.
        if (cls.mainGunCount > 0) {
            EXPECT_GT(mains, 0) << cls.displayName;
        }
        EXPECT_EQ(ship.CountTorpedoMounts(), cls.torpedoMountCount) << cls.displayName;
        ship.Reset();
    }
    w.ResetCannonFire(false);
    w.ResetSinks(false);
    RestoreFixtureWorld();
}

} // namespace
