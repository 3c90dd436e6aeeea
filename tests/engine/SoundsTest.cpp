// The sound table's rows and the radio's choice of voice, played into the
// sound system on OpenAL Soft's loopback device.

#include "engine/Sounds.h"

#include "EngineFixture.h"
#include "engine/UiHost.h"
#include "platform/Log.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using platform::sound::Sound;
using platform::sound::Sounds;

namespace {

// Ids double as row indexes: the loop checks that each row carries the id it was asked by, and an
// id one past the end or below zero gives null instead of a row.
TEST(SoundTable, RowsAndTheirEdges)
{
    const SoundTable& t = GetSoundTable();
    ASSERT_EQ(t.Count(), 82);
    EXPECT_EQ(t.GetEntry(82), nullptr);
    EXPECT_EQ(t.GetEntry(-1), nullptr);
    for (int id = 0; id < t.Count(); ++id)
        EXPECT_EQ(t.GetEntry(id)->id, id);
    EXPECT_EQ(t.GetEntry(0)->path, "Sfx\\Music\\Opening.wav");
    EXPECT_EQ(t.GetEntry(5)->path, "Sfx\\GunFire\\CannonFirePrimary5.wav");
    EXPECT_EQ(t.GetEntry(5)->minDistance, 450);
    EXPECT_EQ(t.GetEntry(5)->maxDistance, 3300);
    EXPECT_EQ(t.GetEntry(10)->maxDistance, 720);
    // The voices lie in blocks of twelve rows per navy from row 20, so navy 1 starts at 32 and its
    // file 4 is row 35; navy 3 starts at 56 and its file 12 is row 67.
    EXPECT_EQ(t.GetEntry(35)->path, "Sfx\\Voices\\British\\4.wav");
    EXPECT_EQ(t.GetEntry(67)->path, "Sfx\\Voices\\Japanese\\12.wav");
    EXPECT_EQ(t.GetEntry(81)->path, "Sfx\\Collide.wav");
    // Shared files with different rows.
    EXPECT_EQ(t.GetEntry(11)->path, t.GetEntry(12)->path);
    EXPECT_NE(t.GetEntry(11)->maxDistance, t.GetEntry(12)->maxDistance);
    EXPECT_EQ(t.GetEntry(15)->path, t.GetEntry(19)->path);
    EXPECT_NE(t.GetEntry(15)->volumeClass, t.GetEntry(19)->volumeClass);
    EXPECT_FALSE(t.GetEntry(15)->pausable);
    EXPECT_TRUE(t.GetEntry(19)->pausable);
    // Four navies of twelve voices fill rows 20 to 67 without a gap. A row inserted here would
    // shift the voice picked for every later navy.
    for (int id = 20; id <= 67; ++id) {
        EXPECT_TRUE(t.GetEntry(id)->streamed);
        EXPECT_EQ(t.GetEntry(id)->volumeClass, 3);
    }
}

class RadioVoices : public testing::Test {
protected:
    void SetUp() override
    {
        platform::sound::SoundConfig config;
        config.device = platform::sound::SoundDevice::Loopback;
        // Without a sound thread nothing runs beside the test between a call and the look at its
        // serial.
        config.startThread = false;
        // No files here: every sound is made and at once finished, which is enough to see its id.
        ASSERT_TRUE(Sounds().Init(GetSoundTable().Entries(), config));
    }
    void TearDown() override { ShutdownSound(); }

    // The id the last call played, or -1 when it played nothing.
    int Played(int before)
    {
        // A call that makes a sound moves the last serial on, so an unchanged serial means that
        // nothing was played.
        int last = Sounds().LastSerial();
        if (last == before)
            return -1;
        Sound s;
        EXPECT_TRUE(Sounds().PeekSound(last, s));
        return s.id;
    }
    platform::LogCapture quiet;
};

TEST_F(RadioVoices, EachReportSpeaksItsNavysVoiceAboutTheRightSide)
{
    struct Case {
        int message, navy;
        bool playerSide;
        int id;
    };
    // The expected id is 20 + 12 * navy plus the message's place in the block. Message 0 has place
    // 1, so navy 0 gives 21; message 12 has place 10, so navy 3 gives 20 + 36 + 10 = 66. The place
    // does not follow the message number: message 1 has place 0 and message 6 place 11.
    const Case cases[] = {
        { 11, 1, false, 35 }, // "Enemy Sunk" in British: file 4
        { 11, 1, true, -1 },
        { 0, 0, true, 21 },
        { 0, 0, false, -1 },
        { 1, 2, true, 44 },
        { 12, 3, false, 66 },
        { 6, 2, true, 55 },
        { 7, 0, true, -1 }, // a new contact is never spoken
        { 7, 0, false, -1 },
        { 13, 0, true, -1 },
        { 42, 0, true, -1 },
        { 43, 0, true, -1 },
        { -1, 0, true, -1 },
        { 0, 4, true, -1 }, // no fifth navy: it would reach the engines' rows
        { 11, 4, false, -1 },
        { 0, -1, true, -1 },
    };
    for (const Case& c : cases) {
        // Read anew for each case, or a silent case would be credited with the sound of the case
        // before it.
        int before = Sounds().LastSerial();
        PlayRadioMessage(c.message, c.navy, c.playerSide);
        EXPECT_EQ(Played(before), c.id) << c.message << " navy " << c.navy << " player " << c.playerSide;
    }
}

TEST_F(RadioVoices, ClicksAndSilenceWhileRunningToTheEnd)
{
    int before = Sounds().LastSerial();
    PlayMenuSelectSound();
    EXPECT_EQ(Played(before), 15);
    before = Sounds().LastSerial();
    PlayRazzSound();
    EXPECT_EQ(Played(before), 16);
    // While the second argument is true new sounds are refused, whichever function asks for them.
    ReapSounds(false, true);
    before = Sounds().LastSerial();
    EXPECT_EQ(PlaySoundAt(13, 0, 0, 0, 0), -1);
    PlayRadioMessage(0, 0, true);
    EXPECT_EQ(StartSound(68, 0, 0, 0), -1);
    // The serial was read before all three calls, so this one check covers the radio message too,
    // which returns nothing itself.
    EXPECT_EQ(Played(before), -1);
    ReapSounds(false, false);
    // The refusal ends with the next call that passes false; a started sound answers 0 here, not
    // -1.
    EXPECT_EQ(PlaySoundAt(13, 0, 0, 0, 0), 0);
}

// Runs without a fixture and so without Init(). The -1 that StartSound() returns is handed on to
// the move, end and stop calls, so a caller may keep it and use it without asking whether sound is
// on.
TEST(SoundsOff, NothingPlaysAndFollowedSoundsAreHarmless)
{
    ASSERT_FALSE(Sounds().Ready());
    EXPECT_EQ(PlaySoundAt(13, 0, 0, 0, 0), -1);
    EXPECT_EQ(StartSound(68, 0, 0, 0), -1);
    EXPECT_FALSE(MoveSound(-1, 0, 0, 0));
    EndSound(-1);
    StopSound(-1);
    PlayRadioMessage(0, 0, true);
    ReapSounds(true, false);
    EXPECT_EQ(Sounds().PendingCount(), 0u);
}

using UiClicks = EngineTest;

TEST_F(UiClicks, AScreensClickIsTheMenuSelectSound)
{
    StartEngine();
    platform::sound::SoundConfig config;
    config.device = platform::sound::SoundDevice::Loopback;
    config.startThread = false;
    platform::LogCapture quiet;
    ASSERT_TRUE(Sounds().Init(GetSoundTable().Entries(), config));
    ConnectUiHost(*engine);
    ASSERT_TRUE(engine::Ui().playClickSound);
    int before = Sounds().LastSerial();
    engine::Ui().playClickSound();
    Sound s;
    // Serials go up by one, so asking for exactly the next one shows that the click made this
    // sound.
    ASSERT_TRUE(Sounds().PeekSound(before + 1, s));
    EXPECT_EQ(s.id, 15);
    // Init() was called in the test body, so the shutdown belongs here too; SoundsOff expects the
    // sound system to be down.
    ShutdownSound();
}

} // namespace
