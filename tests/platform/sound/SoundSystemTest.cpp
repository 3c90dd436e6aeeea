// The sound system on OpenAL Soft's loopback device: the upkeep pass is run by
// hand between renders, so what is heard can be measured sample by sample.

#include "platform/sound/SoundSystem.h"

#include "WaveBytes.h"
#include "platform/Log.h"
#include "support/TestSupport.h"

#include <AL/al.h>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>

using namespace platform::sound;

namespace {

constexpr int kRate = 22050;

// Ids match the row order of the table built in SetUp. kVoiceA and kVoiceB must stay neighbours,
// because the thread test picks between them by adding 0 or 1. kCount is one past the last valid
// id.
enum Ids { kShort3D = 0, kLoop3D, kMenu, kPausableMenu, kVoiceA, kVoiceB, kMusic, kSpeech, kMissing, kCount };

// Each test gets its own wave files, table and sound system, but Init is left to the test. Unless
// the thread is asked for, nothing advances until the test calls Pass or Render.
class SoundFixture : public testing::Test {
protected:
    void SetUp() override
    {
        WriteWave("short.wav", wavebytes::Tone(440, 0.5, 0.5));
        WriteWave("loop.wav", wavebytes::Tone(441, 0.2, 0.5));
        WriteWave("voice.wav", wavebytes::Tone(600, 2.5, 0.5));
        WriteWave("music.wav", wavebytes::Tone(300, 1.5, 0.5, kRate, 2), 2);
        WriteWave("speech.wav", wavebytes::Tone(500, 1.3, 0.5));
        // Every row has the same distances, 100 and 1000, and the distance test's expected levels
        // are worked out from them.
        auto row = [&](int id, const char* file, bool is3D, bool loop, bool streamed, bool pausable, int cls) {
            SoundEntry e;
            e.path = dir.File(file);
            e.id = id;
            e.is3D = is3D;
            e.loop = loop;
            e.streamed = streamed;
            e.pausable = pausable;
            e.minDistance = 100;
            e.maxDistance = 1000;
            e.volumeClass = cls;
            table.push_back(e);
        };
        row(kShort3D, "short.wav", true, false, false, true, kClassBattle);
        row(kLoop3D, "loop.wav", true, true, false, true, kClassBattle);
        row(kMenu, "short.wav", false, false, false, false, kClassMenu);
        // The same wave as kMenu but pausable, so the pause test compares two sounds that differ
        // in how a pause treats them.
        row(kPausableMenu, "short.wav", false, false, false, true, kClassBattle);
        row(kVoiceA, "voice.wav", false, false, true, false, kClassVoice);
        row(kVoiceB, "voice.wav", false, false, true, false, kClassVoice);
        row(kMusic, "music.wav", false, true, true, false, kClassMusic);
        row(kSpeech, "speech.wav", false, false, true, false, kClassVoice);
        // This file is never written, which makes it the entry that fails to load.
        row(kMissing, "none.wav", true, false, false, true, kClassBattle);
    }

    void WriteWave(const char* name, std::vector<uint8_t> samples, int channels = 1)
    {
        wavebytes::Fields f;
        f.channels = static_cast<uint16_t>(channels);
        f.samples = std::move(samples);
        ASSERT_TRUE(testsupport::WriteFile(dir.File(name), wavebytes::Build(f)));
    }

    void Start(bool thread = false)
    {
        SoundConfig config;
        config.device = SoundDevice::Loopback;
        config.startThread = thread;
        ASSERT_TRUE(sound.Init(table, config));
    }

    // UpdateSounds is called with the system's lock held, so a test must not already hold that
    // lock when it calls this.
    void Pass()
    {
        std::lock_guard<std::mutex> lock(sound.Lock());
        sound.UpdateSounds();
    }

    // Renders seconds of sound with the upkeep run every 250 ms of it.
    RenderedFrames Render(double seconds)
    {
        RenderedFrames all;
        int total = static_cast<int>(seconds * kRate);
        for (int done = 0; done < total;) {
            // Pieces are at most 5512 frames. One second is 22050, so it takes four full pieces
            // and a last one of 2 frames, and therefore five passes. The pass follows each piece,
            // so the first piece is rendered before any upkeep.
            int n = std::min(kRate / 4, total - done);
            RenderedFrames part;
            EXPECT_TRUE(sound.RenderLoopback(n, part));
            all.samples.insert(all.samples.end(), part.samples.begin(), part.samples.end());
            done += n;
            Pass();
        }
        return all;
    }

    // The bounds are in frames, not samples, and channel is 0 for left and 1 for right. An end
    // past the recording is cut back to its length.
    static double Rms(const RenderedFrames& r, int channel, size_t from = 0, size_t to = SIZE_MAX)
    {
        double sum = 0.0;
        size_t frames = std::min(r.samples.size() / 2, to);
        // An empty range counts as silence, which avoids a division by zero and makes a test that
        // expects sound fail when too little was rendered.
        if (frames <= from)
            return 0.0;
        for (size_t i = from; i < frames; ++i) {
            double v = r.samples[i * 2 + static_cast<size_t>(channel)];
            sum += v * v;
        }
        return std::sqrt(sum / static_cast<double>(frames - from));
    }

    float SourceGain(int serial)
    {
        // The copy still names the live OpenAL source, so the gain comes from OpenAL itself and
        // not from the system's own record.
        Sound copy;
        EXPECT_TRUE(sound.PeekSound(serial, copy));
        // A source's gain is never negative, so a query that fails cannot match an expected value.
        float gain = -1.0f;
        alGetSourcef(copy.source, AL_GAIN, &gain);
        return gain;
    }

    // Declared before the sound system and so destroyed after it: the wave files still exist while
    // the system is torn down.
    testsupport::ScratchDir dir;
    std::vector<SoundEntry> table;
    SoundSystem sound;
};

TEST(SoundVolumes, PreferenceToHundredthsOfADecibelAndGain)
{
    struct Case {
        float v;
        int hundredths;
    };
    // The curve is steeper near zero. 0.1, 0.5 and 1.0 lie on -2000 * (1 - v), while 0 and 0.05
    // lie on -10000 * (1 - v), so 0.05 gives -9500 but 0.1 gives -1800. Values outside 0 to 1 are
    // clamped, and a NaN counts as silence.
    const Case cases[] = { { 0.0f, -10000 }, { 0.05f, -9500 }, { 0.1f, -1800 }, { 0.5f, -1000 }, { 1.0f, 0 },
        { NAN, -10000 }, { -3.0f, -10000 }, { 7.0f, 0 } };
    for (const Case& c : cases)
        EXPECT_EQ(VolumeToDecibels(c.v), c.hundredths) << c.v;
    // The lowest step is exact silence, not the 0.00001 that the formula would give. Elsewhere the
    // gain is 10 to the power h / 2000, so -1000 gives about 0.316.
    EXPECT_EQ(DecibelsToGain(-10000), 0.0f);
    EXPECT_FLOAT_EQ(DecibelsToGain(0), 1.0f);
    EXPECT_NEAR(DecibelsToGain(-1000), std::pow(10.0, -0.5), 1e-6);
}

TEST_F(SoundFixture, VolumesReachTheSourcesAtTheNextPass)
{
    Start();
    int effect = sound.CreateSound(kMenu);
    int voice = sound.CreateSound(kSpeech);
    int music = sound.CreateSound(kMusic);
    const float prefs[] = { 0.0f, 0.05f, 0.1f, 0.5f, 1.0f, NAN };
    for (float v : prefs) {
        // The voice volume runs opposite to the effects, so swapped classes would show: at 0.1 the
        // effect's gain is about 0.126 and the voice's about 0.794. Music stays at one half
        // throughout.
        sound.SetVolumes(v, 1.0f - (std::isnan(v) ? 0.0f : v), 0.5f);
        Pass();
        EXPECT_FLOAT_EQ(SourceGain(effect), DecibelsToGain(VolumeToDecibels(v))) << v;
        EXPECT_FLOAT_EQ(SourceGain(voice), DecibelsToGain(VolumeToDecibels(1.0f - (std::isnan(v) ? 0.0f : v))));
        EXPECT_FLOAT_EQ(SourceGain(music), DecibelsToGain(-1000));
    }
}

TEST_F(SoundFixture, SerialsCountFromOneAndAreFoundOnlyOnceActive)
{
    Start();
    EXPECT_FALSE(sound.FindSound(-1));
    int a = sound.CreateSound(kLoop3D);
    int b = sound.CreateSound(kMenu);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    // A new sound waits in a pending list until a pass takes it in, and only then can it be found.
    EXPECT_FALSE(sound.FindSound(a)) << "still pending";
    EXPECT_EQ(sound.PendingCount(), 2u);
    Pass();
    EXPECT_TRUE(sound.FindSound(a));
    EXPECT_TRUE(sound.FindSound(b));
    // EndSound hides the sound at once, but its record stays until ReapSounds removes it and
    // reports that by returning true.
    sound.EndSound(a);
    EXPECT_FALSE(sound.FindSound(a));
    EXPECT_TRUE(sound.ReapSounds());
    EXPECT_EQ(sound.ActiveCount(), 1u);
    // Unlike the EndSound case above, a pass is run after the stop before the sound is expected to
    // be gone.
    sound.StopSound(b);
    Pass();
    EXPECT_FALSE(sound.FindSound(b));
    EXPECT_TRUE(sound.ReapSounds());
    EXPECT_EQ(sound.ActiveCount(), 0u);
}

TEST_F(SoundFixture, UnknownIdsAndMissingFilesPlayNothing)
{
    // Capturing must begin before Start, because the missing file is reported while the table is
    // being loaded.
    platform::LogCapture log;
    Start();
    EXPECT_TRUE(log.Contains("could not open file"));
    EXPECT_EQ(sound.CreateSound(kCount), -1);
    EXPECT_EQ(sound.CreateSound(-1), -1);
    EXPECT_TRUE(log.Contains("Sound() - Invalid ID."));
    // The id is valid and only its file is missing, so this goes past the invalid-id check.
    // Whatever it returns, no sound may become active.
    int missing = sound.CreateSound(kMissing);
    Pass();
    EXPECT_FALSE(sound.FindSound(missing));
    sound.ReapSounds();
    EXPECT_EQ(sound.ActiveCount(), 0u);
}

TEST_F(SoundFixture, OffOrWithoutADeviceNothingIsMadeAndPlaySoundAtSaysMinusOne)
{
    SoundConfig off;
    off.soundOn = false;
    EXPECT_FALSE(sound.Init(table, off));
    EXPECT_EQ(sound.PlaySoundAt(kMenu, 0, 0, 0), -1);
    EXPECT_EQ(sound.CreateSound(kMenu), -1);
    SoundConfig none;
    none.device = SoundDevice::None;
    // A second Init on the same object after a refused one: it too must fail cleanly and leave
    // every call harmless.
    EXPECT_FALSE(sound.Init(table, none));
    EXPECT_EQ(sound.PlaySoundAt(kMenu, 0, 0, 0), -1);
    EXPECT_EQ(sound.PendingCount(), 0u);
}

TEST_F(SoundFixture, RunningToTheEndPlaysNothing)
{
    Start();
    sound.SetRunningToEnd(true);
    EXPECT_EQ(sound.PlaySoundAt(kShort3D, 0, 0, 0), -1);
    EXPECT_EQ(sound.StartSoundAt(kShort3D, 0, 0, 0), -1);
    EXPECT_EQ(sound.PendingCount(), 0u);
    sound.SetRunningToEnd(false);
    // PlaySoundAt answers 0 for success, not a serial. A caller that needs the serial uses
    // StartSoundAt.
    EXPECT_EQ(sound.PlaySoundAt(kShort3D, 0, 0, 0), 0);
    EXPECT_EQ(sound.PendingCount(), 1u);
}

TEST_F(SoundFixture, PausableSoundsWaitForTheBattleOthersPlayAtOnce)
{
    Start();
    sound.SetBattlePaused(true);
    int battle = sound.CreateSound(kPausableMenu);
    int menu = sound.CreateSound(kMenu);
    Pass();
    // A tenth of a second is less than the half-second wave, so the menu sound cannot have ended
    // before its state is read.
    RenderedFrames r = Render(0.1);
    Sound copy;
    ASSERT_TRUE(sound.PeekSound(battle, copy));
    EXPECT_TRUE(copy.paused);
    EXPECT_FALSE(copy.finished);
    ALint state = 0;
    alGetSourcei(copy.source, AL_SOURCE_STATE, &state);
    // Any state but playing will do, since a source that was never started and one that was paused
    // differ.
    EXPECT_NE(state, AL_PLAYING);
    ASSERT_TRUE(sound.PeekSound(menu, copy));
    alGetSourcei(copy.source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING);
    sound.SetBattlePaused(false);
    Pass();
    ASSERT_TRUE(sound.PeekSound(battle, copy));
    EXPECT_FALSE(copy.paused);
    alGetSourcei(copy.source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING);
    // Pausing mid-play keeps the sound alive rather than finishing it.
    sound.SetBattlePaused(true);
    Pass();
    Pass();
    // A paused source is no longer playing, just like one that has run out, so the upkeep has to
    // tell the two apart. The second pass looks at a source that is already paused.
    EXPECT_TRUE(sound.FindSound(battle));
}

TEST_F(SoundFixture, ANewVoiceCutsOffTheOneSpeaking)
{
    Start();
    int first = sound.CreateSound(kVoiceA);
    Pass();
    int second = sound.CreateSound(kVoiceB);
    // The voice is cut off by the call that creates the next one, before any pass has run.
    EXPECT_FALSE(sound.FindSound(first));
    Pass();
    EXPECT_TRUE(sound.FindSound(second));
    int third = sound.CreateSound(kSpeech);
    int menu = sound.CreateSound(kMenu);
    Pass();
    EXPECT_FALSE(sound.FindSound(second));
    EXPECT_TRUE(sound.FindSound(third));
    // The menu sound is not of the voice class, so it neither cuts off the speaker nor is cut off.
    EXPECT_TRUE(sound.FindSound(menu));
    // The cut-off voices are freed once, by the reaping.
    EXPECT_TRUE(sound.ReapSounds());
    EXPECT_EQ(sound.ActiveCount(), 2u);
}

TEST_F(SoundFixture, APlacedSoundIsLouderOnItsSide)
{
    Start();
    sound.SetListenerPosition({ 0, 0, 0 });
    // Facing +z with +y up, these coordinates have +x on the right. OpenAL's own right-handed axes
    // would put it on the left, so the system has to convert between the two.
    sound.SetListenerOrientation({ 0, 0, 1 }, { 0, 1, 0 });
    sound.ReapSounds();
    int right = sound.StartSoundAt(kLoop3D, 150, 0, 0);
    ASSERT_GT(right, 0);
    // A quarter second is a single piece, rendered before its pass. The sound must therefore be
    // audible as soon as StartSoundAt returns.
    RenderedFrames r = Render(0.25);
    EXPECT_GT(Rms(r, 1), 2.0 * Rms(r, 0));
    // The first loop has to be gone, or it would still sound in the second measurement.
    sound.EndSound(right);
    sound.ReapSounds();
    // Heading 90 faces +x: a sound to the north is then on the left.
    sound.SetListenerOrientation({ 1, 0, 0 }, { 0, 1, 0 });
    sound.StartSoundAt(kLoop3D, 0, 0, 150);
    Pass();
    sound.ReapSounds();
    r = Render(0.25);
    EXPECT_GT(Rms(r, 0), 2.0 * Rms(r, 1));
}

TEST_F(SoundFixture, LoudnessFallsOffWithDistanceAndStopsBeyondTheMaximum)
{
    Start();
    sound.ReapSounds();
    // Plays one loop straight ahead at the given distance and returns its level over both
    // channels. The first 2000 frames, about 90 ms, are left out so that the start does not count,
    // and the loop is ended so that levels do not add up.
    auto level = [&](float distance) {
        int s = sound.StartSoundAt(kLoop3D, 0, 0, distance);
        Pass();
        sound.ReapSounds();
        RenderedFrames r = Render(0.25);
        sound.EndSound(s);
        sound.ReapSounds();
        return std::hypot(Rms(r, 0, 2000), Rms(r, 1, 2000));
    };
    double near = level(50.0f); // inside the minimum: full level
    // Everything below is divided by this level, so silence here must stop the test.
    ASSERT_GT(near, 100.0);
    const float distances[] = { 100.0f, 300.0f, 600.0f, 999.0f };
    for (float d : distances) {
        // Inverse falloff with a factor of 1.5 from the minimum of 100: at 300 it is 100 / 400, a
        // quarter or about -12 dB, and at 999 about -23 dB. A deviation of up to 1 dB is accepted.
        double expected = 100.0 / (100.0 + 1.5 * (d - 100.0));
        double db = 20.0 * std::log10(level(d) / near / expected);
        EXPECT_LT(std::fabs(db), 1.0) << d;
    }
    // The falloff alone would still leave about 7 percent at 1001, so silence here proves a
    // cut-off at the maximum distance.
    EXPECT_LT(level(1001.0f), 1.0);
    EXPECT_LT(level(5000.0f), 1.0);
}

TEST_F(SoundFixture, AStreamStartsAfterASecondOfSilenceAndEndsByItself)
{
    Start();
    int speech = sound.CreateSound(kSpeech);
    // Four seconds hold the second of silence and the 1.3 s of speech, with time left for the
    // upkeep to notice the end.
    RenderedFrames r = Render(4.0);
    // The first frame where the tone is heard.
    size_t onset = 0;
    for (size_t i = 0; i < r.samples.size() / 2; ++i) {
        if (std::abs(r.samples[i * 2]) > 500) {
            onset = i;
            break;
        }
    }
    EXPECT_NEAR(static_cast<double>(onset) / kRate, 1.0, 0.05);
    size_t last = 0;
    for (size_t i = 0; i < r.samples.size() / 2; ++i) {
        if (std::abs(r.samples[i * 2]) > 500)
            last = i;
    }
    // One second of silence plus the 1.3 s wave: the tail must not be cut short and the wave must
    // not repeat.
    EXPECT_NEAR(static_cast<double>(last) / kRate, 2.3, 0.05);
    EXPECT_FALSE(sound.FindSound(speech));
    sound.ReapSounds();
    EXPECT_EQ(sound.ActiveCount(), 0u);
}

TEST_F(SoundFixture, ALoopingStreamKeepsPlaying)
{
    Start();
    int music = sound.CreateSound(kMusic);
    RenderedFrames r = Render(5.0);
    EXPECT_TRUE(sound.FindSound(music));
    // The wave lasts 1.5 s, so a tone in the fifth second can only come from repeating it.
    EXPECT_GT(Rms(r, 0, kRate * 4, kRate * 5), 1000.0);
    EXPECT_GT(Rms(r, 0, static_cast<size_t>(kRate * 1.4), static_cast<size_t>(kRate * 1.6)), 1000.0);
}

TEST_F(SoundFixture, StopAllSoundsEndsEverything)
{
    Start();
    sound.CreateSound(kMusic);
    int loop = sound.CreateSound(kLoop3D);
    Pass();
    // Created after the pass and so still pending when everything is stopped. Both lists have to
    // be emptied, or this one would start at the next pass.
    int late = sound.CreateSound(kMenu);
    sound.StopAllSounds();
    Pass();
    EXPECT_FALSE(sound.FindSound(loop));
    EXPECT_FALSE(sound.FindSound(late));
    sound.ReapSounds();
    EXPECT_EQ(sound.ActiveCount(), 0u);
}

TEST_F(SoundFixture, CreateFindStopAndReapAgainstTheLiveThread)
{
    Start(true);
    std::vector<int> serials;
    for (int round = 0; round < 200; ++round) {
        // Every third round starts a loop. The others alternate voices by parity, so round 4 takes
        // kVoiceA and round 5 kVoiceB, each cutting off the one before.
        int s = sound.StartSoundAt(round % 3 == 0 ? kLoop3D : kVoiceA + round % 2, 0, 0, 10);
        if (s > 0)
            serials.push_back(s);
        if (round % 5 == 0 && !serials.empty()) {
            // These serials may belong to sounds that ended or were reaped long ago, and stale
            // ones must simply be ignored. Results go unchecked because the test is about
            // surviving the interleaving.
            sound.StopSound(serials.front());
            sound.EndSound(serials.back());
            sound.SetSoundPosition(serials.front(), 1, 2, 3);
        }
        sound.FindSound(serials.empty() ? -1 : serials.back());
        sound.SetVolumes(round % 2 ? 0.5f : 1.0f, 1.0f, 1.0f);
        sound.SetBattlePaused(round % 7 == 0);
        sound.ReapSounds();
        if (round % 20 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    // Shut down with sounds still pending and playing: every one is freed (ASan sees leaks).
    sound.Shutdown();
    EXPECT_FALSE(sound.Ready());
}

TEST_F(SoundFixture, TheLiveThreadFinishesSoundsOnARealTimeDevice)
{
    // OpenAL Soft's null output plays in real time, so the thread's passes see sounds end and
    // streams drain while this thread keeps creating, finding and reaping.
    SoundConfig config;
    config.device = SoundDevice::Default;
    ASSERT_TRUE(sound.Init(table, config)) << "set ALSOFT_DRIVERS=null";
    int music = sound.CreateSound(kMusic);
    int shortOne = sound.CreateSound(kMenu);
    // A pending sound cannot be found either, so not finding it means it has ended only after it
    // has been found once.
    bool seen = false, ended = false;
    // At 10 ms a round this allows at least five seconds, ten times the length of the sound.
    for (int i = 0; i < 500 && !ended; ++i) {
        int v = sound.CreateSound(i % 2 ? kVoiceA : kSpeech);
        sound.FindSound(v);
        // The position is changed right after the start, when the thread may not yet have taken
        // the sound in.
        sound.SetSoundPosition(sound.StartSoundAt(kShort3D, 10, 0, 10), 20, 0, 20);
        sound.ReapSounds();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Found once the thread has taken it in, then gone once it has played out.
        bool found = sound.FindSound(shortOne);
        seen = seen || found;
        ended = seen && !found;
    }
    EXPECT_TRUE(ended) << "the upkeep never finished a half-second sound";
    // The looping music must outlast the half-second sound and all the voices cut off meanwhile.
    EXPECT_TRUE(sound.FindSound(music));
    sound.Shutdown();
}

} // namespace
