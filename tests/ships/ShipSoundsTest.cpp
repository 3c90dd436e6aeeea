// A ship's looping sounds, engines and fires, are its own: started once, kept
// by serial, moved with the ship, ended when they change or the ship resets.

#include "engine/Sounds.h"
#include "platform/Log.h"
#include "ships/TinyBattle.h"

#include <cmath>
#include <cstring>

using namespace shiptest;
using platform::sound::Sound;
using platform::sound::Sounds;

namespace {

// Sound runs on a loopback device with no thread of its own, so UpdateSounds runs here when a test
// calls Pass(), and a test picks the moment at which ended loops are gone.
class ShipSounds : public TinyBattle {
protected:
    void SetUp() override
    {
        TinyBattle::SetUp();
        // One short tone stands in for every file.
        std::string tone = sounds.File("tone.wav");
        // The pieces that hold zero bytes are built with explicit lengths; a std::string made from
        // a plain literal would stop at the first zero.
        std::string bytes = std::string("RIFF") + std::string("\x2c\x04\0\0", 4) + "WAVEfmt "
            + std::string("\x10\0\0\0\x01\0\x01\0\x22\x56\0\0\x44\xac\0\0\x02\0\x10\0", 20) + "data"
            + std::string("\x00\x04\0\0", 4) + std::string(1024, '\x10');
        ASSERT_TRUE(testsupport::WriteFile(tone, bytes));
        auto table = GetSoundTable().Entries();
        // Just the path and the streaming flag are replaced, so the ids checked below are still
        // those of the real table.
        for (auto& e : table) {
            e.path = tone;
            e.streamed = false;
        }
        platform::sound::SoundConfig config;
        config.device = platform::sound::SoundDevice::Loopback;
        config.startThread = false;
        ASSERT_TRUE(Sounds().Init(table, config));
    }
    void TearDown() override
    {
        ShutdownSound();
        TinyBattle::TearDown();
    }
    void Pass()
    {
        std::lock_guard<std::mutex> lock(Sounds().Lock());
        Sounds().UpdateSounds();
    }
    int IdOf(int serial)
    {
        Sound s;
        // A serial that PeekSound does not find gives -1, which matches none of the ids the tests
        // expect.
        return Sounds().PeekSound(serial, s) ? s.id : -1;
    }
    testsupport::ScratchDir sounds;
};

TEST_F(ShipSounds, EngineAndFireLoopsAreKeptFollowedAndEnded)
{
    Ship* s = S(0, 0);
    ASSERT_TRUE(s->lods[0]);
    s->state = SHIPSTATE_NORMAL;
    s->fireCount = 0;
    Pose(s, 1000.0f, 2000.0f, 0.0f);
    s->UpdateModel(0.1f, 0.0f);
    int engine = s->engineSound;
    ASSERT_GT(engine, 0);
    EXPECT_EQ(IdOf(engine), s->shipType == SHIP_DD || s->shipType == SHIP_TR ? 69 : 68);
    EXPECT_EQ(s->fireSound, -1);
    Pass();
    EXPECT_TRUE(Sounds().FindSound(engine));

    // The same loop follows the ship; it is not started again.
    Pose(s, 1500.0f, 2000.0f, 0.0f);
    s->UpdateModel(0.1f, 0.0f);
    EXPECT_EQ(s->engineSound, engine);
    Sound seen;
    ASSERT_TRUE(Sounds().PeekSound(engine, seen));
    EXPECT_NEAR(seen.position.x, 1500.0f, 1.0f);
    EXPECT_LT(seen.position.z, 2000.0f); // at the stern of a ship heading north

    // One fire plays loop 70 and five play loop 73. Crossing between them must end the first loop
    // and start another under a new serial, not alter the running one.
    s->fireCount = 1;
    s->UpdateModel(0.1f, 0.0f);
    int small = s->fireSound;
    ASSERT_GT(small, 0);
    EXPECT_EQ(IdOf(small), 70);
    s->fireCount = 5;
    s->UpdateModel(0.1f, 0.0f);
    int big = s->fireSound;
    EXPECT_NE(big, small);
    EXPECT_EQ(IdOf(big), 73);
    // The replaced loop is looked up after a pass, while the ship's own field already holds the
    // new serial.
    Pass();
    EXPECT_FALSE(Sounds().FindSound(small));
    EXPECT_TRUE(Sounds().FindSound(big));
    s->fireCount = 0;
    s->UpdateModel(0.1f, 0.0f);
    EXPECT_EQ(s->fireSound, -1);
    Pass();
    EXPECT_FALSE(Sounds().FindSound(big));

    // A ship out of the normal state falls silent.
    s->state = SHIPSTATE_NORMAL + 1;
    s->UpdateModel(0.1f, 0.0f);
    EXPECT_EQ(s->engineSound, -1);
    Pass();
    EXPECT_FALSE(Sounds().FindSound(engine));
    // Three loops were started in this test, one engine and two fires; after the reap none may
    // still be counted.
    Sounds().ReapSounds();
    EXPECT_EQ(Sounds().ActiveCount(), 0u);
}

TEST_F(ShipSounds, ResetEndsTheLoops)
{
    Ship* s = S(0, 1);
    ASSERT_TRUE(s->lods[0]);
    s->state = SHIPSTATE_NORMAL;
    s->fireCount = 2;
    s->UpdateModel(0.1f, 0.0f);
    int engine = s->engineSound;
    int fire = s->fireSound;
    ASSERT_GT(engine, 0);
    ASSERT_GT(fire, 0);
    Pass();
    // No Pass() follows, unlike in the test above: the loops must be gone by the time Reset()
    // returns.
    s->Reset();
    EXPECT_FALSE(Sounds().FindSound(engine));
    EXPECT_FALSE(Sounds().FindSound(fire));
}

TEST_F(ShipSounds, ABattleRunToItsEndStartsNoLoops)
{
    Ship* s = S(0, 0);
    ASSERT_TRUE(s->lods[0]);
    s->state = SHIPSTATE_NORMAL;
    s->fireCount = 2;
    // While accelerating is set, UpdateModel leaves both serials at -1 and PlaySoundAt returns -1.
    // The same PlaySoundAt call returns 0 once the flag is cleared.
    w.accelerating = 1;
    s->UpdateModel(0.1f, 0.0f);
    EXPECT_EQ(s->engineSound, -1);
    EXPECT_EQ(s->fireSound, -1);
    EXPECT_EQ(w.PlaySoundAt(13, 0, 0, 0, 0), -1);
    w.accelerating = 0;
    EXPECT_EQ(w.PlaySoundAt(13, 0, 0, 0, 0), 0);
}

} // namespace
