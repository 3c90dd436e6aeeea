// The generated sound set: every file of the sound table is there and read by
// the game's reader, in the shape its row needs, and each kind of sound has
// the character it is made for (length, headroom, seamless loops, low main
// guns, radio-band voices).

#include "engine/Sounds.h"

#include "SoundMaker.h"
#include "platform/sound/Wave.h"
#include "support/TestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>

using platform::sound::SoundEntry;
using platform::sound::WAVE;

namespace {

// Measures the generated sound files and tests the maker that produces them. The GeneratedSounds
// tests take ids from the game's sound table, load each file through the game's WAVE reader,
// average it to mono and check length, peak level, loop joins and the share of energy above or
// below a frequency. Loaded sounds stay in a static cache shared by these tests. The SoundMaker
// tests call the maker directly, for repeatable output, the byte layout and the refusal of bad
// input.
constexpr double kPi = 3.14159265358979323846;

// Holds one sound as a single track of frames. Seconds may divide by a fixed 22050 because Load
// refuses any other rate, and a stereo file does not count double because mono has one value per
// frame.
struct Loaded {
    int channels = 0;
    std::vector<float> mono; // channels averaged, -1..1
    double Seconds() const { return static_cast<double>(mono.size()) / 22050.0; }
};

// Sound table paths use backslashes; turning them into slashes lets the host open the file below
// the generated data folder.
std::string HostFile(const std::string& gamePath)
{
    std::string relative = gamePath;
    for (char& c : relative) {
        if (c == '\\')
            c = '/';
    }
    return testsupport::GamedataPath(relative);
}

// Returns false if the file does not open or is not 16-bit at 22050 Hz, and leaves out untouched
// then. The measurements rely on both properties.
bool Load(const std::string& gamePath, Loaded& out)
{
    WAVE w(false);
    if (!w.OpenFile(HostFile(gamePath).c_str()))
        return false;
    if (w.format.bitsPerSample != 16 || w.format.samplesPerSec != 22050)
        return false;
    std::vector<uint8_t> bytes(w.DataSize());
    w.ReadData(static_cast<uint32_t>(bytes.size()), bytes.data());
    out.channels = w.format.channels;
    // A frame holds one sample for each channel; the whole-number division drops an incomplete
    // frame at the end, so the loop stays inside the buffer.
    size_t frames = bytes.size() / w.format.blockAlign;
    out.mono.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
        float sum = 0.0f;
        for (int c = 0; c < out.channels; ++c) {
            // Samples are interleaved and two bytes wide: frame 3, channel 1 of a stereo file
            // starts at byte (3 * 2 + 1) * 2 = 14.
            size_t at = (i * static_cast<size_t>(out.channels) + static_cast<size_t>(c)) * 2;
            // The low byte comes first. The cast to 16 bits restores the sign: bytes 0x00 and 0x80
            // give 0x8000, which is -32768 and becomes -1.0.
            sum += static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8) / 32768.0f;
        }
        out.mono[i] = sum / static_cast<float>(out.channels);
    }
    return true;
}

// Share of the energy a two-pole filter lets through, cascaded four times.
double EnergyShare(const std::vector<float>& s, double hz, bool highPass)
{
    // The cutoff as an angle per sample; 250 Hz gives about 0.071. The 0.7071 below makes the pass
    // band flat, with half the power left at the cutoff.
    double w = 2.0 * kPi * hz / 22050.0;
    double alpha = std::sin(w) / (2.0 * 0.7071);
    double c = std::cos(w);
    // All coefficients are divided by a0, so the filter step needs no division. The first and
    // third input coefficients are equal in both filter types, which is why b0 is used twice
    // there.
    double a0 = 1.0 + alpha;
    double b0 = (highPass ? (1.0 + c) : (1.0 - c)) / 2.0 / a0;
    double b1 = (highPass ? -(1.0 + c) : (1.0 - c)) / a0;
    double a1 = -2.0 * c / a0;
    double a2 = (1.0 - alpha) / a0;
    std::vector<double> x(s.begin(), s.end());
    // Each pass filters the result of the one before and starts from silence. Power at the cutoff
    // is halved four times, to 1/16, so the edge is steep enough to treat as a boundary.
    for (int stage = 0; stage < 4; ++stage) {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : x) {
            double y = b0 * v + b1 * x1 + b0 * x2 - a1 * y1 - a2 * y2;
            // The histories must take the old input before v is overwritten, because the filtering
            // is done in place.
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = y;
            v = y;
        }
    }
    double total = 0.0, passed = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        total += static_cast<double>(s[i]) * s[i];
        passed += x[i] * x[i];
    }
    // Empty or silent input gives 0 rather than a division by zero.
    return total > 0 ? passed / total : 0.0;
}

// Full scale is 0 dB, so a peak of 0.5 gives about -6 dB. The floor of 1e-9 turns silence or an
// empty track into -180 dB instead of minus infinity.
double PeakDb(const std::vector<float>& s)
{
    float peak = 0.0f;
    for (float v : s)
        peak = std::max(peak, std::fabs(v));
    return 20.0 * std::log10(std::max(peak, 1e-9f));
}

class GeneratedSounds : public testing::Test {
protected:
    // Loads a sound on first use and then answers from the cache. A failed load is reported once
    // and cached as an empty sound. The references stay valid while others are added, as std::map
    // does not move its elements.
    const Loaded& Get(int id)
    {
        const SoundEntry* e = GetSoundTable().GetEntry(id);
        EXPECT_NE(e, nullptr);
        auto it = cache.find(id);
        if (it == cache.end()) {
            Loaded l;
            EXPECT_TRUE(e && Load(e->path, l)) << (e ? e->path : "?");
            it = cache.emplace(id, std::move(l)).first;
        }
        return it->second;
    }
    static std::map<int, Loaded> cache;
};
std::map<int, Loaded> GeneratedSounds::cache;

TEST_F(GeneratedSounds, EveryRowHasItsFileInTheShapeTheRowNeeds)
{
    const SoundTable& table = GetSoundTable();
    // Fatal because the other tests name sounds by fixed id; a row added or removed means going
    // through their id ranges as well.
    ASSERT_EQ(table.Count(), 82);
    for (int id = 0; id < table.Count(); ++id) {
        const SoundEntry* e = table.GetEntry(id);
        const Loaded& l = Get(id);
        ASSERT_FALSE(l.mono.empty()) << e->path;
        // OpenAL places only mono sounds.
        if (e->is3D) {
            EXPECT_EQ(l.channels, 1) << e->path;
        }
        if (e->volumeClass == platform::sound::kClassMusic) {
            EXPECT_EQ(l.channels, 2) << e->path;
        }
        // The peak must lie between about 0.1 and 0.89 of full scale. For stereo it is the peak of
        // the averaged channels.
        EXPECT_LT(PeakDb(l.mono), -1.0) << e->path;
        EXPECT_GT(PeakDb(l.mono), -20.0) << e->path << " is nearly silent";
    }
}

TEST_F(GeneratedSounds, LengthsSuitEachKind)
{
    struct Range {
        int first, last;
        double least, most;
    };
    // Each row gives the first and last id, both included, then the least and most seconds: ids 1
    // to 5 must last 2.0 to 4.5. Id 19 is in no row.
    const Range ranges[] = { { 0, 0, 60.0, 90.0 }, { 1, 5, 2.0, 4.5 }, { 6, 10, 0.5, 1.6 }, { 11, 14, 0.8, 3.0 },
        { 15, 17, 0.02, 0.3 }, { 18, 18, 2.0, 10.0 }, { 20, 67, 0.5, 4.0 }, { 68, 73, 2.0, 10.0 }, { 74, 78, 0.8, 3.0 },
        { 79, 80, 3.0, 8.0 }, { 81, 81, 1.0, 3.0 } };
    for (const Range& r : ranges) {
        for (int id = r.first; id <= r.last; ++id) {
            double s = Get(id).Seconds();
            EXPECT_GE(s, r.least) << id;
            EXPECT_LE(s, r.most) << id;
        }
    }
    // A bigger salvo rolls on longer.
    for (int id = 2; id <= 5; ++id)
        EXPECT_GT(Get(id).Seconds(), Get(id - 1).Seconds());
}

TEST_F(GeneratedSounds, LoopsJoinWithoutAStep)
{
    for (int id : { 0, 18, 68, 69, 70, 71, 72, 73 }) {
        const std::vector<float>& s = Get(id).mono;
        // Fatal because the average below divides by the size less one, and front and back need
        // samples.
        ASSERT_GT(s.size(), 2u);
        double step = 0.0;
        for (size_t i = 1; i < s.size(); ++i)
            step += std::fabs(s[i] - s[i - 1]);
        step /= static_cast<double>(s.size() - 1);
        // When a loop repeats, the last sample is followed by the first. That jump may be four
        // times the sound's average step, plus a little for very quiet sounds: an average of 0.01
        // allows 0.041. A larger one could be heard as a click.
        EXPECT_LE(std::fabs(s.front() - s.back()), 4.0 * step + 1e-3) << id;
    }
}

TEST_F(GeneratedSounds, MainBatteriesSoundLowerThanSecondaries)
{
    double lowestSecondary = 1.0;
    // Finds the smallest share of energy below 250 Hz among ids 6 to 10, taken as one minus the
    // share above it. Each main battery sound must exceed that figure.
    for (int id = 6; id <= 10; ++id)
        lowestSecondary = std::min(lowestSecondary, 1.0 - EnergyShare(Get(id).mono, 250.0, true));
    for (int id = 1; id <= 5; ++id) {
        double below = 1.0 - EnergyShare(Get(id).mono, 250.0, true);
        EXPECT_GT(below, lowestSecondary) << id;
        // The thump under 100 Hz carries a real part of a heavy salvo.
        EXPECT_GT(EnergyShare(Get(id).mono, 100.0, false), 0.15) << id;
    }
}

TEST_F(GeneratedSounds, VoicesStayInTheRadioBand)
{
    // Less than 5 percent of a voice's energy may pass the 4000 Hz high-pass filter.
    for (int id = 20; id <= 67; ++id)
        EXPECT_LT(EnergyShare(Get(id).mono, 4000.0, true), 0.05) << id;
}

TEST(SoundMaker, RunsTheSameTwice)
{
    soundmake::Description d;
    d.path = "Sfx\\Test.wav";
    d.kind = "salvo";
    d.seed = 5;
    d.params["guns"] = "3";
    soundmake::Audio a, b;
    std::string error;
    ASSERT_TRUE(soundmake::MakeSound(d, ".", a, error)) << error;
    ASSERT_TRUE(soundmake::MakeSound(d, ".", b, error)) << error;
    // Comparing the encoded bytes shows that the seed and parameters alone decide the file. The
    // second half changes only the seed and expects different bytes, so the seed must really be
    // used.
    EXPECT_EQ(soundmake::EncodeWave(a), soundmake::EncodeWave(b));
    d.seed = 6;
    ASSERT_TRUE(soundmake::MakeSound(d, ".", b, error)) << error;
    EXPECT_NE(soundmake::EncodeWave(a), soundmake::EncodeWave(b));
}

TEST(SoundMaker, WritesTheOneLayoutTheReaderAccepts)
{
    soundmake::Audio a;
    a.channels = 2;
    a.samples = { 0.5f, -0.5f, 2.0f, -2.0f };
    std::vector<uint8_t> bytes = soundmake::EncodeWave(a);
    // The header takes 44 bytes, and two frames of two 16-bit channels take 8 more.
    ASSERT_EQ(bytes.size(), 44u + 8u);
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
    testsupport::ScratchDir dir;
    ASSERT_TRUE(testsupport::WriteFile(dir.File("t.wav"), std::string(bytes.begin(), bytes.end())));
    WAVE w(false);
    ASSERT_TRUE(w.OpenFile(dir.File("t.wav").c_str()));
    EXPECT_EQ(w.format.channels, 2);
    EXPECT_EQ(w.format.avgBytesPerSec, 22050u * 4);
    // Out-of-range samples are held to full scale, not wrapped.
    EXPECT_EQ(bytes[48] | bytes[49] << 8, 32767);
}

TEST(SoundMaker, RefusesBadScoresAndDescriptions)
{
    int tempo = 0, repeat = 0;
    std::string error;
    EXPECT_TRUE(soundmake::ParseScore("tempo 90\ntrack bass C2:2 D#2:2\n", tempo, repeat, error)) << error;
    // Each score breaks a rule that the good one above keeps, such as a missing tempo, an unknown
    // track, a note without a length, a length of zero, or tracks of unequal length.
    const char* bad[] = { "track bass C2:2\n", "tempo 90\ntrack horn C2:2\n", "tempo 90\ntrack bass C2\n",
        "tempo 90\ntrack bass H2:1\n", "tempo 90\ntrack bass C2:0\n", "tempo 90\ntrack bass C2:1\ntrack pad C3:2\n",
        "tempo 900\ntrack bass C2:1\n", "tempo 90\nvolume 3\n" };
    for (const char* score : bad)
        EXPECT_FALSE(soundmake::ParseScore(score, tempo, repeat, error)) << score;

    testsupport::ScratchDir dir;
    std::vector<soundmake::Description> list;
    // The first line lacks its number, the second and third lead out of the Sfx folder, and the
    // voice line stops after its language.
    const char* badLines[]
        = { "Sfx\\A.wav salvo\n", "Data\\A.wav salvo 1\n", "Sfx\\..\\A.wav salvo 1\n", "Sfx\\A.wav voice 1 en-us\n" };
    for (const char* line : badLines) {
        ASSERT_TRUE(testsupport::WriteFile(dir.File("s.txt"), line));
        list.clear();
        EXPECT_FALSE(soundmake::ReadDescriptions(dir.File("s.txt"), list, error)) << line;
    }
    soundmake::Description d;
    d.kind = "whistle";
    soundmake::Audio a;
    EXPECT_FALSE(soundmake::MakeSound(d, ".", a, error));
    d.kind = "sea";
    EXPECT_FALSE(soundmake::MakeSound(d, ".", a, error)) << "a loop without a length";
}

} // namespace
