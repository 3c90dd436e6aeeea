// The reader accepts the one layout the sound maker writes and refuses every
// spoiled field with a line, and streams read exact bytes across wraps and ends.

#include "platform/sound/Wave.h"

#include "WaveBytes.h"
#include "platform/Log.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

using platform::sound::FillSilence;
using platform::sound::WAVE;
using wavebytes::Fields;

namespace {

// A table of named cases drives one parameterised test: a case changes a single good set of
// Fields, Build turns it into bytes, and the reader opens the resulting file under a log capture.
// Accepted cases must stay quiet and land on the first sample, while refused ones must log their
// line and hold no file. Further tests cut a good file at every length and call the reader with
// nothing open. The WaveStream fixture keeps a copy of the samples it wrote, so reads can be
// compared byte by byte.
struct ReaderCase {
    const char* name;
    void (*spoil)(Fields&);
    bool accepted;
    const char* line; // expected diagnostic, or nullptr
};

// The 400 ramp bytes divide evenly by blocks of 1, 2 and 4, so changing the channels or switching
// to 8 bits still leaves whole blocks. The spoiler runs last before Build and can therefore
// override the samples too.
std::string Bytes(const ReaderCase& c)
{
    Fields f;
    f.samples = wavebytes::Ramp(400);
    c.spoil(f);
    return wavebytes::Build(f);
}

// Values that Build derives follow the spoiled field, which decides what a case really tests.
// Setting block to 4 also makes the byte rate 22050 * 4 = 88200, so only the disagreement with one
// 16-bit channel remains. A data size of 402 is still a whole number of 2-byte blocks and fails
// for passing the 400 bytes present, while 399 fits in the file but splits a block. The LIST chunk
// gives its length, 12, because it contains zero bytes.
const ReaderCase kReaderCases[] = {
    { "mono16", [](Fields&) {}, true, nullptr },
    { "stereo16", [](Fields& f) { f.channels = 2; }, true, nullptr },
    { "mono8", [](Fields& f) { f.bits = 8; }, true, nullptr },
    { "stereo8_44k", [](Fields& f) { f.channels = 2, f.bits = 8, f.rate = 44100; }, true, nullptr },
    { "riff_size_largest", [](Fields& f) { f.riffSize = 99999999; }, true, nullptr },
    { "one_block", [](Fields& f) { f.samples.resize(2); }, true, nullptr },
    { "not_riff", [](Fields& f) { f.riff = "RIFX"; }, false, "header was invalid" },
    { "riff_size_zero", [](Fields& f) { f.riffSize = 0; }, false, "header was invalid" },
    { "riff_size_huge", [](Fields& f) { f.riffSize = 100000000; }, false, "header was invalid" },
    { "not_wave", [](Fields& f) { f.wave = "AVI "; }, false, "WAVE not found" },
    { "no_fmt", [](Fields& f) { f.fmt = "LIST"; }, false, "format was invalid" },
    { "tag_float", [](Fields& f) { f.tag = 3; }, false, "format was invalid" },
    { "channels_zero", [](Fields& f) { f.channels = 0; }, false, "format was invalid" },
    { "channels_three", [](Fields& f) { f.channels = 3; }, false, "format was invalid" },
    { "bits_24", [](Fields& f) { f.bits = 24; }, false, "format was invalid" },
    { "rate_zero", [](Fields& f) { f.rate = 0; }, false, "format was invalid" },
    { "bytes_per_second_zero", [](Fields& f) { f.bytesPerSec = 0; }, false, "format was invalid" },
    { "bytes_per_second_off", [](Fields& f) { f.bytesPerSec = 44101; }, false, "format was invalid" },
    { "block_zero", [](Fields& f) { f.block = 0; }, false, "format was invalid" },
    { "block_off", [](Fields& f) { f.block = 4; }, false, "format was invalid" },
    { "fmt_of_18", [](Fields& f) { f.fmtSize = 18, f.extraBeforeData = std::string(2, '\0'); }, false,
        "could not find data points" },
    { "list_before_data", [](Fields& f) { f.extraBeforeData = std::string("LIST\4\0\0\0abcd", 12); }, false,
        "could not find data points" },
    { "data_size_zero", [](Fields& f) { f.dataSize = 0; }, false, "could not find data points" },
    { "data_past_end", [](Fields& f) { f.dataSize = 402; }, false, "could not find data points" },
    { "data_size_huge", [](Fields& f) { f.dataSize = 100000000; }, false, "could not find data points" },
    { "data_half_block", [](Fields& f) { f.dataSize = 399; }, false, "could not find data points" },
    { "no_data_tag", [](Fields& f) { f.data = "fact"; }, false, "could not find data points" },
};

class WaveReader : public testing::TestWithParam<ReaderCase> { };

TEST_P(WaveReader, AcceptsOrRefusesWithItsLine)
{
    testsupport::ScratchDir dir;
    const ReaderCase& c = GetParam();
    std::string path = dir.File("case.wav");
    ASSERT_TRUE(testsupport::WriteFile(path, Bytes(c)));
    // The capture is in place before the reader exists, so the line from a refused open lands in
    // it.
    platform::LogCapture log;
    WAVE w(false);
    EXPECT_EQ(w.OpenFile(path.c_str()), c.accepted) << log.Text();
    if (c.accepted) {
        // The samples begin at 44: 12 bytes of RIFF header, 24 of format chunk and 8 of data chunk
        // header.
        EXPECT_EQ(w.dataStart, 44);
        EXPECT_EQ(w.current, 44);
        EXPECT_EQ(w.format.size, 0);
        EXPECT_TRUE(log.Text().empty()) << log.Text();
    } else {
        EXPECT_TRUE(log.Contains(c.line)) << log.Text();
        // A refused open must not keep the file it had begun to read.
        EXPECT_EQ(w.file, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WaveReader, testing::ValuesIn(kReaderCases),
    [](const testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); });

TEST(WaveReader, EveryTruncationIsRefused)
{
    testsupport::ScratchDir dir;
    Fields f;
    f.samples = wavebytes::Ramp(40);
    std::string whole = wavebytes::Build(f);
    // The whole file is 44 + 40 = 84 bytes, so the cuts run from 0, an empty file, to 83. From 44
    // on the header is complete and only the promised samples are missing.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        std::string path = dir.File("cut.wav");
        ASSERT_TRUE(testsupport::WriteFile(path, whole.substr(0, cut)));
        platform::LogCapture log;
        WAVE w(false);
        EXPECT_FALSE(w.OpenFile(path.c_str())) << "cut at " << cut;
    }
}

TEST(WaveReader, MissingFileAndCallsWithoutAFileSayWhy)
{
    platform::LogCapture log;
    WAVE w(true);
    EXPECT_FALSE(w.OpenFile("Sfx\\NoSuch.wav"));
    EXPECT_TRUE(log.Contains("WAVE::OpenFile() - could not open file! (file Sfx\\NoSuch.wav)"));
    EXPECT_FALSE(w.CloseFile());
    EXPECT_TRUE(log.Contains("WAVE::CloseFile() - no file open!"));
    EXPECT_FALSE(w.ReadHeader());
    EXPECT_FALSE(w.ReadFormat());
    EXPECT_FALSE(w.FindDataPoints());
    EXPECT_FALSE(w.SetPointer(0));
    // The buffer starts nonzero, so the zero expected below shows that ReadData wrote silence even
    // with no file open.
    uint8_t out[4] = { 1, 2, 3, 4 };
    w.ReadData(4, out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(w.moreData, 0);
}

class WaveStream : public testing::Test {
protected:
    // A file of n bytes of ramp samples at the given width.
    std::string Make(size_t n, int bits = 16)
    {
        Fields f;
        f.bits = static_cast<uint16_t>(bits);
        // The copy stays in the fixture because the tests index it to work out the expected bytes.
        samples = wavebytes::Ramp(n);
        f.samples = samples;
        std::string path = dir.File("stream.wav");
        EXPECT_TRUE(testsupport::WriteFile(path, wavebytes::Build(f)));
        return path;
    }
    testsupport::ScratchDir dir;
    std::vector<uint8_t> samples;
};

TEST_F(WaveStream, LoopingWrapsInTheMiddleOfARead)
{
    std::string path = Make(10);
    WAVE w(true);
    ASSERT_TRUE(w.OpenFile(path.c_str()));
    // Ten sample bytes fill 26 as two full passes and six more. The second read starts at sample
    // 6, so it wraps at out[10] and again at out[20].
    std::vector<uint8_t> out(26);
    w.ReadData(6, out.data());
    w.ReadData(20, out.data() + 6);
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(out[i], samples[i % 10]) << i;
    EXPECT_NE(w.moreData, 0);
}

TEST_F(WaveStream, ShortEndFillsSilenceAndAnExactEndIsSeenOneReadLater)
{
    std::string path = Make(10);
    WAVE w(false);
    ASSERT_TRUE(w.OpenFile(path.c_str()));
    // The 0xee filling differs from silence, so bytes the reader failed to write would show.
    std::vector<uint8_t> out(10, 0xee);
    w.ReadData(6, out.data());
    EXPECT_NE(w.moreData, 0);
    // Four bytes are left after the first six: out[0] to out[3] take samples 6 to 9, and out[4] to
    // out[7] become silence.
    w.ReadData(8, out.data());
    EXPECT_EQ(out[3], samples[9]);
    EXPECT_EQ(out[4], 0);
    EXPECT_EQ(out[7], 0);
    EXPECT_EQ(w.moreData, 0);

    WAVE exact(false);
    ASSERT_TRUE(exact.OpenFile(path.c_str()));
    // Reading exactly the ten bytes there are does not yet clear moreData; the next read, which
    // finds nothing, does.
    exact.ReadData(10, out.data());
    EXPECT_NE(exact.moreData, 0);
    exact.ReadData(2, out.data());
    EXPECT_EQ(exact.moreData, 0);
}

TEST_F(WaveStream, EightBitSilenceIsTheMiddleValue)
{
    std::string path = Make(3, 8);
    WAVE w(false);
    ASSERT_TRUE(w.OpenFile(path.c_str()));
    // Three of the six bytes exist. The rest must be 0x80, since 8-bit wave samples are unsigned
    // and rest at the middle, whereas 16-bit ones are signed and rest at 0.
    std::vector<uint8_t> out(6);
    w.ReadData(6, out.data());
    EXPECT_EQ(out[2], samples[2]);
    EXPECT_EQ(out[3], 0x80);
    EXPECT_EQ(out[5], 0x80);
    uint8_t sixteen[2] = { 9, 9 };
    FillSilence(sixteen, 2, 16);
    EXPECT_EQ(sixteen[1], 0);
}

TEST_F(WaveStream, AFileCutShortUnderALoopingReaderEndsTheStream)
{
    std::string path = Make(200000);
    WAVE w(true);
    ASSERT_TRUE(w.OpenFile(path.c_str()));
    // Another program shortens the file after it was opened; reading past what
    // is buffered then comes up short, and must end rather than spin.
    ASSERT_EQ(truncate(path.c_str(), 44 + 100), 0);
    // The request is larger than the 200000 bytes the header promised, so the reader must try to
    // wrap as well as read past the cut. Only 100 sample bytes remain on disk, and the tail must
    // come out as silence.
    std::vector<uint8_t> out(300000, 0xee);
    w.ReadData(static_cast<uint32_t>(out.size()), out.data());
    EXPECT_EQ(out[0], samples[0]);
    EXPECT_EQ(out.back(), 0);
    EXPECT_EQ(w.moreData, 0);
}

} // namespace
