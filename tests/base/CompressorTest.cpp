/*
 * Exercises Compressor through files in a scratch folder and through memory buffers. Generated
 * content is packed, unpacked and compared byte for byte, and packed files are also read through
 * the buffer form to show that both handle the same stream. A subclass overrides the two
 * notification hooks, records what they receive and can raise the abort flag from inside a
 * progress call. Other tests pin the failure codes, the plain header with its trailing CRC, and
 * what happens when a destination is too small.
 */
#include "base/Compressor.h"

#include "base/Utilities.h"
#include "support/TestSupport.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

// Records the notifications; can ask for an abort after a number of progress calls.
class RecordingCompressor : public Compressor {
public:
    void Progress(int percent) override
    {
        // Recorded before the limit is tested, so the current call counts: with abortAfter at 2
        // the flag goes up during the second call. Zero leaves the flag alone.
        progress.push_back(percent);
        if (abortAfter > 0 && static_cast<int>(progress.size()) >= abortAfter)
            abortFlag = 1;
    }
    // Stores a std::string copy, so the pointer need not outlive the call.
    void Status(const char* text) override { statuses.push_back(text); }

    std::vector<int> progress;
    std::vector<std::string> statuses;
    int abortAfter = 0;
};

// Text, noise and long runs, so both stored-like and highly packed blocks occur.
std::string MixedContent(size_t size, uint32_t seed)
{
    std::string s;
    s.reserve(size);
    uint32_t x = seed;
    auto next = [&x] {
        // Unsigned arithmetic wraps by definition, so the sequence depends on the seed alone. The
        // low bits of such a generator repeat quickly and would skew the % 3 and % 6 choices,
        // hence the shift.
        x = x * 1664525u + 1013904223u;
        return x >> 8;
    };
    const char* words[] = { "battleship ", "cruiser ", "destroyer ", "torpedo ", "salvo ", "\n" };
    while (s.size() < size) {
        switch (next() % 3) {
        case 0:
            for (int i = 0; i < 200; ++i)
                s += words[next() % 6];
            break;
        case 1:
            for (int i = 0; i < 3000; ++i)
                s += static_cast<char>(next() & 0xFF);
            break;
        default:
            // The run length is 0 to 19999; a zero run just sends the loop round again.
            s.append(next() % 20000, static_cast<char>(next() & 0xFF));
            break;
        }
    }
    // Segments are added whole, so the string usually overshoots. With 4096 requested, two noise
    // segments give 6000 bytes, and the surplus 1904 are cut here.
    s.resize(size);
    return s;
}

class CompressorTest : public testing::Test {
protected:
    // Writes bytes under name in the scratch folder and returns the full path. A failed write is
    // recorded with EXPECT, because the fatal ASSERT macros cannot be used in a function that
    // returns a value.
    std::string Put(const std::string& name, const std::string& bytes)
    {
        std::string path = scratch.File(name);
        EXPECT_TRUE(testsupport::WriteFile(path, bytes));
        return path;
    }
    std::string Get(const std::string& path)
    {
        std::string bytes;
        EXPECT_TRUE(testsupport::ReadFile(path, bytes)) << path;
        return bytes;
    }
    // googletest builds a new fixture object for each test, so files are shared between the cases
    // of one test but not between tests.
    testsupport::ScratchDir scratch;
};

TEST_F(CompressorTest, WholeFilesRoundTripToTheLastByte)
{
    struct Case {
        const char* name;
        std::string content;
    } cases[] = {
        { "mixed 3 MB", MixedContent(3 * 1024 * 1024 + 17, 1) },
        { "one byte", "x" },
        { "one buffer", MixedContent(4096, 2) },
        { "incompressible", MixedContent(100000, 3) },
    };
    for (const Case& c : cases) {
        RecordingCompressor z;
        std::string source = Put("source", c.content);
        std::string packed = scratch.File("packed");
        std::string back = scratch.File("back");
        ASSERT_EQ(z.CompressFile(source.c_str(), packed.c_str()), 0) << c.name;
        // Comparing whole vectors also pins the number of messages. This has to come before
        // DecompressFile, since the same object goes on recording.
        EXPECT_EQ(z.statuses, std::vector<std::string> { "Success" }) << c.name;
        ASSERT_FALSE(z.progress.empty());
        EXPECT_EQ(z.progress.back(), 100) << c.name;
        ASSERT_EQ(z.DecompressFile(packed.c_str(), back.c_str()), 0) << c.name;
        std::string result = Get(back);
        ASSERT_EQ(result.size(), c.content.size()) << c.name;
        // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of binary data;
        // the size check before it gives the more useful message.
        EXPECT_TRUE(result == c.content) << c.name;

        // The packed file is one complete zlib stream, readable by the buffer form too.
        std::string stream = Get(packed);
        // One byte more than needed, so output that is too long by a byte would show up in got
        // instead of being hidden by a full buffer.
        std::vector<char> out(c.content.size() + 1);
        int got = -1;
        EXPECT_EQ(z.DecompressBuffer(
                      stream.data(), static_cast<int>(stream.size()), out.data(), static_cast<int>(out.size()), &got),
            Z_STREAM_END)
            << c.name;
        EXPECT_EQ(got, static_cast<int>(c.content.size())) << c.name;
    }
}

TEST_F(CompressorTest, EmptyFileGivesAnEmptyStream)
{
    RecordingCompressor z;
    std::string source = Put("empty", "");
    std::string packed = scratch.File("packed");
    ASSERT_EQ(z.CompressFile(source.c_str(), packed.c_str()), 0);
    // With no data there is still a closing report, and exactly one.
    EXPECT_EQ(z.progress, std::vector<int> { 100 });
    std::string stream = Get(packed);
    char out[4];
    // Starts at -1 so that the expected 0 proves the call wrote the length.
    int got = -1;
    EXPECT_EQ(z.DecompressBuffer(stream.data(), static_cast<int>(stream.size()), out, sizeof(out), &got), Z_STREAM_END);
    EXPECT_EQ(got, 0);
    std::string back = scratch.File("back");
    EXPECT_EQ(z.DecompressFile(packed.c_str(), back.c_str()), 0);
    EXPECT_EQ(Get(back), "");
}

TEST_F(CompressorTest, HeaderVariantsKeepTheHeaderPlainAndTheTrailer)
{
    // Both formats run through the same checks by way of member pointers; they differ in the
    // number of leading bytes that stay uncompressed.
    struct Variant {
        const char* name;
        int header;
        int (Compressor::*compress)(const char*, const char*);
        int (Compressor::*decompress)(const char*, const char*);
    } variants[] = {
        { "saved game", 344, &Compressor::CompressSavedGame, &Compressor::DecompressSavedGame },
        { "campaign", 108, &Compressor::CompressCampaignFile, &Compressor::DecompressCampaignFile },
    };
    for (const Variant& v : variants) {
        Compressor z;
        // Header and body come from different seeds. For the saved game this makes 344 + 300000 =
        // 300344 bytes, with the compressed stream expected to start at offset 344.
        std::string plain = MixedContent(static_cast<size_t>(v.header), 7) + MixedContent(300000, 8);
        std::string source = Put("plain", plain);
        std::string packed = scratch.File("packed");
        ASSERT_EQ((z.*v.compress)(source.c_str(), packed.c_str()), 0) << v.name;
        std::string stored = Get(packed);
        ASSERT_GT(stored.size(), static_cast<size_t>(v.header));
        EXPECT_EQ(stored.substr(0, static_cast<size_t>(v.header)), plain.substr(0, static_cast<size_t>(v.header)));
        EXPECT_EQ(static_cast<unsigned char>(stored[static_cast<size_t>(v.header)]), 0x78) << "zlib header follows";

        // The caller appends the CRC of everything before it.
        uint32_t crc = UpdateCrc(static_cast<int>(stored.size()), 0, stored.data());
        // Low byte first: a CRC of 0x12345678 is appended as 78 56 34 12. In this order the CRC
        // over the whole file, trailer included, must come out as 0, which is checked next.
        for (int i = 0; i < 4; ++i)
            stored += static_cast<char>((crc >> (8 * i)) & 0xFF);
        Put("withcrc", stored);
        EXPECT_EQ(CalculateFileCRC(scratch.File("withcrc")), 0u);

        std::string back = scratch.File("back");
        ASSERT_EQ((z.*v.decompress)(scratch.File("withcrc").c_str(), back.c_str()), 0) << v.name;
        std::string result = Get(back);
        // Decompression carries the four trailer bytes over unchanged, so the result is four bytes
        // longer than the original plain file.
        EXPECT_TRUE(result == plain + stored.substr(stored.size() - 4)) << v.name;

        // Cut off inside the trailer: refused, not a file with a stray check value.
        Put("cut", stored.substr(0, stored.size() - 2));
        EXPECT_LT((z.*v.decompress)(scratch.File("cut").c_str(), back.c_str()), 0) << v.name;
        // Cut off inside the stream.
        Put("cut", stored.substr(0, stored.size() / 2));
        EXPECT_LT((z.*v.decompress)(scratch.File("cut").c_str(), back.c_str()), 0) << v.name;
        // Shorter than its plain header.
        Put("tiny", plain.substr(0, 20));
        // Twenty bytes is less than either header, 108 or 344, so compression must give a negative
        // code.
        EXPECT_LT((z.*v.compress)(scratch.File("tiny").c_str(), packed.c_str()), 0) << v.name;
    }
}

TEST_F(CompressorTest, FailuresReportTheirCodes)
{
    std::string source = Put("source", MixedContent(50000, 4));
    // Rows that cannot open a file expect a code and no status at all, while failures during
    // packing or unpacking also expect one "Zlib Error". The full disk row relies on the Linux
    // device /dev/full, which can be opened but fails writes for lack of space.
    struct Case {
        const char* name;
        std::string from;
        std::string to;
        bool compress;
        int code;
        std::vector<std::string> statuses;
    } cases[] = {
        { "missing source", scratch.File("none"), scratch.File("out"), true, -8, {} },
        { "missing folder", source, scratch.File("no/such/out"), true, -9, {} },
        { "not a stream", source, scratch.File("out"), false, Z_DATA_ERROR, { "Zlib Error" } },
        { "full disk", source, "/dev/full", true, -1, { "Zlib Error" } },
    };
    for (const Case& c : cases) {
        // A new recorder for each case keeps earlier messages out of the comparison.
        RecordingCompressor z;
        int code = c.compress ? z.CompressFile(c.from.c_str(), c.to.c_str())
                              : z.DecompressFile(c.from.c_str(), c.to.c_str());
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_EQ(z.statuses, c.statuses) << c.name;
    }

    RecordingCompressor aborting;
    aborting.abortAfter = 2;
    EXPECT_EQ(aborting.CompressFile(source.c_str(), scratch.File("out").c_str()), -7);
    EXPECT_EQ(aborting.statuses, std::vector<std::string> { "User Abort" });
    EXPECT_EQ(aborting.progress.size(), 3u); // two blocks, then the closing report
}

TEST_F(CompressorTest, ProgressOfLongInputsStaysInRange)
{
    RecordingCompressor z;
    std::string source = Put("big", std::string(12 * 1000 * 1000, '\0'));
    ASSERT_EQ(z.CompressFile(source.c_str(), scratch.File("out").c_str()), 0);
    // Starting from 0 makes the first comparison reject negative values too. Equal neighbours are
    // allowed, since there are more reports than percent steps.
    int last = 0;
    for (int p : z.progress) {
        ASSERT_GE(p, last);
        ASSERT_LE(p, 100);
        last = p;
    }
    EXPECT_EQ(last, 100);
    // More than 100 reports for 12,000,000 bytes shows that progress arrives about every 120,000
    // bytes or more often.
    EXPECT_GT(z.progress.size(), 100u);
}

TEST(CompressorBufferTest, BuffersRoundTripAndRefuseSmallDestinations)
{
    std::string plain = MixedContent(70000, 5);
    std::vector<char> packed(plain.size() + 1000);
    int packedLength = 0;
    ASSERT_EQ(compressor.CompressBuffer(plain.data(), static_cast<int>(plain.size()), packed.data(),
                  static_cast<int>(packed.size()), packedLength),
        Z_STREAM_END);
    ASSERT_GT(packedLength, 0);

    // Exactly the plain size, with no spare byte: an exact fit must reach the end of the stream,
    // while one byte less, tried below, must not.
    std::vector<char> out(plain.size());
    EXPECT_EQ(compressor.DecompressBuffer(packed.data(), packedLength, out.data(), static_cast<int>(out.size())),
        Z_STREAM_END);
    EXPECT_TRUE(std::string(out.data(), out.size()) == plain);
    EXPECT_NE(compressor.DecompressBuffer(packed.data(), packedLength, out.data(), static_cast<int>(out.size()) - 1),
        Z_STREAM_END);
    // Half of the input with ample room: running out of data must not look like a finished stream.
    EXPECT_NE(compressor.DecompressBuffer(packed.data(), packedLength / 2, out.data(), static_cast<int>(out.size())),
        Z_STREAM_END);
    std::vector<char> tiny(16);
    // Comes last because packedLength is handed over for writing again, and the checks above still
    // need the real length.
    EXPECT_NE(compressor.CompressBuffer(plain.data(), static_cast<int>(plain.size()), tiny.data(),
                  static_cast<int>(tiny.size()), packedLength),
        Z_STREAM_END);
}

TEST(CompressorBufferTest, ThePackedBoundHoldsEvenBytesThatDoNotPack)
{
    // Random bytes grow under deflate; the bound must still hold them, to the byte.
    std::string noise(48000, '\0');
    uint32_t x = 12345;
    for (char& c : noise) {
        // The top byte is used because the low bits of this generator have short periods, and
        // deflate could pack such a pattern.
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    const int bound = Compressor::PackedBound(static_cast<int>(noise.size()));
    ASSERT_GT(bound, static_cast<int>(noise.size()));
    // Sized to the bound exactly, so the bound itself is what has to suffice.
    std::vector<char> packed(static_cast<size_t>(bound));
    int packedLength = 0;
    EXPECT_EQ(
        compressor.CompressBuffer(noise.data(), static_cast<int>(noise.size()), packed.data(), bound, packedLength),
        Compressor::kStreamEnd);
    // Confirms that the noise really grew; if it had packed, staying within the bound would prove
    // little.
    EXPECT_GT(packedLength, static_cast<int>(noise.size()));
    EXPECT_LE(packedLength, bound);
}

} // namespace
