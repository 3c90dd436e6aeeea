/*
 * Checks the fixed-size effect pools of the global game world: how entries are handed out up to
 * the limit, what happens past it, and what a reset stops. The battle's pools and the viewer's are
 * picked by a bool, true for the viewer. The pools outlive each test, so the counts have to be set
 * back before entries are taken. The last test follows a splash through its updates.
 */
#include "battle/BattleTestWorld.h"
#include "platform/Log.h"

#include <functional>
#include <gtest/gtest.h>

using namespace battletest;

namespace {

class EffectPoolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFixtureWorld();
        // The battle's destroyed turrets are not reset here; the test that takes them does it
        // itself.
        w.ResetCannonFire(false);
        w.ResetCannonFire(true);
        w.ResetSinks(false);
        w.ResetSinks(true);
        w.ResetDestroyedTurrets(true);
    }
    GameWorld& w = game.world;
};

TEST_F(EffectPoolsTest, PoolsHandOutEntriesUpToTheirLimitThenShareTheLast)
{
    struct Case {
        const char* name;
        int size;
        std::function<void*()> take;
        const char* message;
        void* last;
    } cases[] = {
        { "cannon fire", kCannonFireEntries, [&] { return static_cast<void*>(w.NextCannonFire(false)); },
            "CANNONFIRE COUNT EXCEEDS LIMIT", w.cannonFire[kCannonFireEntries - 1] },
        { "viewer cannon fire", kViewerCannonFireEntries, [&] { return static_cast<void*>(w.NextCannonFire(true)); },
            "VIEWER CANNONFIRE COUNT EXCEEDS LIMIT", w.viewerCannonFire[kViewerCannonFireEntries - 1] },
        { "sinks", kSinkEntries, [&] { return static_cast<void*>(w.NextSink(false)); }, "SINK COUNT EXCEEDS LIMIT",
            w.sinks[kSinkEntries - 1] },
        { "viewer sinks", kViewerSinkEntries, [&] { return static_cast<void*>(w.NextSink(true)); },
            "VIEWER SINK COUNT EXCEEDS LIMIT", w.viewerSinks[kViewerSinkEntries - 1] },
        { "viewer turrets", kViewerDestroyedTurretEntries,
            [&] { return static_cast<void*>(w.NextDestroyedTurret(true)); },
            "VIEWER DESTROYED TURRET COUNT EXCEEDS LIMIT",
            w.viewerDestroyedTurrets[kViewerDestroyedTurretEntries - 1] },
    };
    for (Case& c : cases) {
        // A fresh capture for each case: the viewer messages contain the plain ones, so a shared
        // log could match the wrong pool.
        platform::LogCapture log;
        void* first = c.take();
        EXPECT_NE(first, nullptr) << c.name;
        // Leaves exactly one entry free: with a size of 4, the first take and two here make three,
        // and the next must return entry 3 with nothing logged.
        for (int i = 1; i < c.size - 1; ++i)
            c.take();
        EXPECT_EQ(c.take(), c.last) << c.name;
        EXPECT_FALSE(log.Contains(c.message)) << c.name;
        EXPECT_EQ(c.take(), c.last) << c.name << ": one past the limit shares the last entry";
        EXPECT_TRUE(log.Contains(c.message)) << c.name;
    }
}

TEST_F(EffectPoolsTest, AlertsWaitThroughTheInjectableSleepOncePerText)
{
    uint32_t slept = 0;
    platform::SetSleepFunction([&slept](uint32_t ms) { slept += ms; });
    platform::LogCapture log;
    w.ResetDestroyedTurrets(false);
    // The last three takes overflow.
    for (int i = 0; i < kDestroyedTurretEntries + 3; ++i)
        w.NextDestroyedTurret(false);
    game.ShowAlert("A first alert of its kind");
    // The counting function refers to a local variable, so it is replaced before any assertion can
    // leave the test.
    platform::SetSleepFunction([](uint32_t) {});
    EXPECT_EQ(slept, 2u * 5000u) << "three overflows hold the screen once; a new text holds it again";
    // The leading newline keeps the viewer pool's longer message from matching.
    size_t first = log.Text().find("\nDESTROYED TURRET COUNT EXCEEDS LIMIT");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(log.Text().find("\nDESTROYED TURRET COUNT EXCEEDS LIMIT", first + 1), std::string::npos)
        << "still logged";
}

TEST_F(EffectPoolsTest, ResettingStopsTheBattleFlashes)
{
    MUZZLEFLASH* flash = w.NextCannonFire(false);
    flash->Fire(nullptr, Vec3 { 0, 10, 0 }, 5.0f, 90.0f, 5.0f, 2.0f);
    ASSERT_TRUE(flash->Running());
    // Resetting the viewer's pool stops the battle's flash too, yet the battle's count stays at 1.
    w.ResetCannonFire(true);
    EXPECT_FALSE(flash->Running());
    EXPECT_EQ(w.viewerCannonFireCount, 0);
    EXPECT_EQ(w.cannonFireCount, 1);
    SINKEFFECT* sink = w.NextSink(false);
    // Set by hand, so that the reset has something to clear.
    sink->active = true;
    w.ResetSinks(false);
    EXPECT_FALSE(sink->active);
    EXPECT_EQ(w.sinkCount, 0);
    EXPECT_EQ(w.NextSink(false), w.sinks[0]);
}

TEST_F(EffectPoolsTest, ASplashOutsideAMultiplayerBattleIsDownAtTheFirstLongUpdateAndGoneAtTheNext)
{
    int before = SplashCount();
    w.StartSplash(2.0f, 10.0f, 0.0f, 20.0f, 1);
    EXPECT_EQ(SplashCount(), before + 1);
    EXPECT_EQ(multiplayerSession, nullptr);
    // However long, one update only brings the splash down; the short second one removes it.
    UpdateSplashes(100.0f);
    UpdateSplashes(0.1f);
    EXPECT_EQ(SplashCount(), 0) << "down at the first update, gone at the next";
}

} // namespace
