/*
 * Pins down the results of shared helpers: random draws and dice, factorials, CRC and file length,
 * error logging, angles, clamps and vectors. The random tests share the global randomSeed, so they
 * call SeedRandom first and can then tell how many numbers a helper consumed. The CRC tests rest
 * on one property, that data followed by its own CRC yields 0, which the file tests use as the
 * mark of an intact file. The log hook and the diagnostics switch are global too and are reset
 * after use.
 */
#include "base/Utilities.h"

#include "platform/Log.h"
#include "support/TestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

TEST(RandomTest, StreamFromLoadSeedAndReseed)
{
    // The seed becomes seed * 22695477 + 1, and bits 16 to 30 of it are returned. From 1 this
    // gives 22695478, and 22695478 / 65536 is 346 in whole numbers.
    SeedRandom(1);
    EXPECT_EQ(RandomNumber(), 346);
    EXPECT_EQ(RandomNumber(), 130);
    EXPECT_EQ(RandomNumber(), 10982);
    EXPECT_EQ(RandomNumber(), 1090);

    // A seed with the top bit set must wrap the same way on every machine.
    SeedRandom(-123456789);
    // Unsigned multiplication wraps by definition, whereas signed overflow is undefined in C++, so
    // the expected value is worked out in uint32_t.
    int32_t expectedSeed = static_cast<int32_t>(static_cast<uint32_t>(-123456789) * 22695477u + 1u);
    int value = RandomNumber();
    EXPECT_EQ(randomSeed, expectedSeed);
    EXPECT_EQ(value, static_cast<int>((static_cast<uint32_t>(expectedSeed) >> 16) & 0x7FFF));
}

TEST(RandomTest, DiceAndRangesStayInBoundsAndCoverThem)
{
    struct Case {
        const char* name;
        // A plain function pointer suffices, as the two lambdas below capture nothing and convert
        // to it.
        int (*roll)();
        int lo, hi;
    } cases[] = {
        { "2d6", Roll2D6, 2, 12 },
        { "3d6", Roll3D6, 3, 18 },
        { "d20", RollD20, 1, 20 },
        { "d100", RollD100, 1, 100 },
        { "percent pick", PickByPercent, 0, 3 },
        { "range 9..2", [] { return RandomRange(9, 2); }, 2, 9 },
        { "range -3..3", [] { return RandomRange(-3, 3); }, -3, 3 },
    };
    // The fixed seed makes the coverage check repeatable. The rarest results are 3 and 18 on 3d6,
    // each 1 in 216, or about 93 of 20000 rolls.
    SeedRandom(777);
    for (const Case& c : cases) {
        std::vector<int> seen(static_cast<size_t>(c.hi - c.lo + 1), 0);
        for (int i = 0; i < 20000; ++i) {
            int v = c.roll();
            ASSERT_GE(v, c.lo) << c.name;
            ASSERT_LE(v, c.hi) << c.name;
            // The two ASSERTs must come first: a value out of range would index outside the
            // vector. For -3..3 the slots run from 0 to 6.
            ++seen[static_cast<size_t>(v - c.lo)];
        }
        for (size_t i = 0; i < seen.size(); ++i)
            EXPECT_GT(seen[i], 0) << c.name << " never gave " << c.lo + static_cast<int>(i);
    }
}

TEST(RandomTest, DrawOrderAndWeights)
{
    // Each die is its own draw, in order: 2d6 consumes exactly two numbers.
    SeedRandom(42);
    // Scales 0..32767 to 1..6: the largest draw gives 32767 * 6 / 32768 = 5, plus 1 is 6.
    int a = RandomNumber() * 6 / 32768 + 1;
    int b = RandomNumber() * 6 / 32768 + 1;
    // The third number of the stream. If Roll2D6 drew one number more or fewer, the draw after it
    // would not match this.
    int after = RandomNumber();
    SeedRandom(42);
    EXPECT_EQ(Roll2D6(), a + b);
    EXPECT_EQ(RandomNumber(), after);

    // Equal bounds draw nothing.
    SeedRandom(42);
    EXPECT_EQ(RandomRange(5, 5), 5);
    EXPECT_EQ(randomSeed, 42);
    // Without dice the sum is 0 and the seed stays as it was; a negative count is treated the same
    // way.
    EXPECT_EQ(RollDice(0), 0);
    EXPECT_EQ(RollDice(-3), 0);
    EXPECT_EQ(randomSeed, 42);

    // A range wider than the generator yields only its first 32768 values.
    SeedRandom(3);
    for (int i = 0; i < 2000; ++i)
        ASSERT_LT(RandomRange(0, 1000000), 32768);

    // The pick's thresholds: 55, 70, 75, 100 per cent.
    SeedRandom(99);
    int counts[4] = {};
    // With this many draws the standard deviation of a share near 0.55 is about 0.0011, so the
    // tolerance of 0.01 is wide but still tells 0.05 from 0.15.
    const int draws = 200000;
    for (int i = 0; i < draws; ++i)
        ++counts[PickByPercent()];
    // The shares are the gaps between the thresholds, for example 70 - 55 = 15 per cent for the
    // second pick.
    const double expected[4] = { 0.55, 0.15, 0.05, 0.25 };
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(counts[i] / double(draws), expected[i], 0.01) << i;
}

TEST(CombinatoricsTest, FactorialsAndBinomials)
{
    EXPECT_EQ(Factorial(0), 1u);
    EXPECT_EQ(Factorial(-4), 1u);
    EXPECT_EQ(Factorial(8), 40320u);
    // 13! is 6227020800, and taking away 2^32 = 4294967296 leaves 1932053504.
    EXPECT_EQ(Factorial(13), 1932053504u); // wraps in 32 bits
    EXPECT_EQ(FactorialDouble(0.5), 1.0);
    EXPECT_EQ(FactorialDouble(5.0), 120.0);
    // The fraction adds no factor: 5.9 counts as 5, and 0.5 above as 0.
    EXPECT_EQ(FactorialDouble(5.9), 120.0);

    // 50 is what Binomial returns when the result cannot be given. 20 over 10 must still be exact
    // although 20! is far beyond 32 bits. 40! contains 38 factors of two, so its low 32 bits are
    // zero, and dividing by that must be avoided.
    struct Case {
        int n, k, expected;
    } cases[] = {
        { 8, 3, 56 }, { 8, 0, 1 }, { 8, 8, 1 }, { 4, 2, 6 }, { 10, 5, 252 }, { 20, 10, 184756 },
        { 200, 100, 50 }, // overflowed factorials
        { 40, 20, 50 }, // beyond int
        { 8, 40, 0 }, // 40! wraps to 0 in 32 bits: no division by zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(Binomial(c.n, c.k), c.expected) << c.n << " over " << c.k;
}

// Puts the low byte first. The table-driven CRC takes in data at the low end of its register, so
// these bytes cancel the register and bring it to 0; high byte first would not.
std::string CrcBytes(uint32_t crc)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[static_cast<size_t>(i)] = static_cast<char>((crc >> (8 * i)) & 0xFF);
    return s;
}

TEST(CrcTest, KnownValuesAndSelfCheck)
{
    EXPECT_EQ(crcTable[0], 0u);
    EXPECT_EQ(crcTable[1], 0x77073096u);
    EXPECT_EQ(crcTable[255], 0x2D02EF8Du);
    EXPECT_EQ(UpdateCrc(3, 0, "abc"), 0xCA6598D0u);
    EXPECT_EQ(UpdateCrc(0, 0, ""), 0u);
    // Chained updates equal one pass.
    EXPECT_EQ(UpdateCrc(2, UpdateCrc(1, 0, "a"), "bc"), 0xCA6598D0u);

    // The second message is built with its length, 15 + 1 + 9 = 25, because the constructor
    // without a length would stop at the zero byte.
    for (std::string message :
        { std::string("abc"), std::string("Saved game body\0with zero", 25), std::string(1000, '\xA5') }) {
        std::string whole = message + CrcBytes(UpdateCrc(static_cast<int>(message.size()), 0, message.data()));
        EXPECT_EQ(UpdateCrc(static_cast<int>(whole.size()), 0, whole.data()), 0u);
    }
}

// The hook is a plain function pointer that carries no object, so the lines it collects have to be
// static.
struct LogErrorRecord {
    static std::vector<std::string> lines;
    static void Hook(const char* message, const char* function)
    {
        lines.push_back(std::string(function) + ": " + message);
    }
};
std::vector<std::string> LogErrorRecord::lines;

class FileCrcTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The static list outlives the fixture object, so lines from an earlier test must be
        // dropped here.
        LogErrorRecord::lines.clear();
        SetLogErrorHook(&LogErrorRecord::Hook);
    }
    void TearDown() override { SetLogErrorHook(nullptr); }
    testsupport::ScratchDir scratch;
};

TEST_F(FileCrcTest, WholeFileCrcAndLength)
{
    std::string body = "campaign body";
    // Ending the file with its own CRC is what makes an intact file come out as 0.
    std::string whole = body + CrcBytes(UpdateCrc(static_cast<int>(body.size()), 0, body.data()));
    ASSERT_TRUE(testsupport::WriteFile(scratch.File("Save.csv"), whole));
    ASSERT_TRUE(testsupport::WriteFile(scratch.File("empty"), ""));

    // Set to the opposite of the expected result, so a call that leaves the flag unwritten fails
    // the test.
    bool ok = false;
    EXPECT_EQ(CalculateFileCRC(scratch.File("SAVE.CSV"), &ok), 0u); // intact, found without regard to case
    EXPECT_TRUE(ok);
    // An empty file also gives 0, so the flag and not the CRC shows that it was read.
    EXPECT_EQ(CalculateFileCRC(scratch.File("empty"), &ok), 0u);
    EXPECT_TRUE(ok);
    EXPECT_EQ(GetFileLength(scratch.File("save.csv")), static_cast<int>(whole.size()));
    EXPECT_EQ(GetFileLength(scratch.File("empty")), 0);
    EXPECT_TRUE(LogErrorRecord::lines.empty());
}

TEST_F(FileCrcTest, UnreadableFileNeverPassesTheIntegrityCheck)
{
    bool ok = true;
    uint32_t crc = CalculateFileCRC(scratch.File("missing.sav"), &ok);
    // 0 is the mark of an intact file, so a failed read must return something else even for a
    // caller that ignores the flag.
    EXPECT_NE(crc, 0u);
    EXPECT_FALSE(ok);
    EXPECT_EQ(GetFileLength(scratch.File("missing.sav")), -1);
    // ASSERT, because the next line reads element 0 and needs the list to have one.
    ASSERT_FALSE(LogErrorRecord::lines.empty());
    EXPECT_NE(LogErrorRecord::lines[0].find("File not found - "), std::string::npos);

    // A folder opens but has no length as a file.
    LogErrorRecord::lines.clear();
    EXPECT_NE(CalculateFileCRC(scratch.Path(), &ok), 0u);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(LogErrorRecord::lines.empty());
}

TEST(LogErrorTest, SilentByDefault)
{
    platform::LogCapture capture;
    // The same call is made with diagnostics off and on, so the switch alone accounts for the
    // difference in output.
    LogError("Catalog File Version Number mismatch.", "OpenCatalog()");
    EXPECT_EQ(capture.Text(), "");
    SetLogErrorToDiagnostics(true);
    LogError("Catalog File Version Number mismatch.", "OpenCatalog()");
    SetLogErrorToDiagnostics(false);
    EXPECT_EQ(capture.Text(), "OpenCatalog() - Catalog File Version Number mismatch.\n");
}

TEST(AngleTest, NormaliseAndDifferenceTakeOneStep)
{
    // A full turn is added or taken away at most once: 725 gives 365 and -400 gives -40, both
    // still outside 0 to 359. For a result within that range the input must lie from -360 to 719.
    struct Norm {
        int in, out;
    } norms[] = { { -30, 330 }, { 360, 0 }, { 725, 365 }, { 0, 0 }, { 359, 359 }, { -360, 0 }, { -400, -40 } };
    for (const Norm& c : norms) {
        EXPECT_EQ(NormalizeAngle(c.in), c.out) << c.in;
        EXPECT_EQ(NormalizeAngleFloat(float(c.in)), float(c.out)) << c.in;
        EXPECT_EQ(NormalizeAngleDouble(double(c.in)), double(c.out)) << c.in;
    }
    EXPECT_FLOAT_EQ(NormalizeAngleFloat(-0.5f), 359.5f);

    // The result is to - from with at most one turn of correction: 350 to 10 is -340, plus 360 is
    // 20. An exact half turn keeps its sign, so both 180 and -180 occur.
    struct Diff {
        int from, to, out;
    } diffs[] = { { 350, 10, 20 }, { 10, 350, -20 }, { 0, 180, 180 }, { 180, 0, -180 }, { 90, 91, 1 }, { 0, 181, -179 },
        { 0, -181, 179 } };
    for (const Diff& c : diffs) {
        EXPECT_EQ(AngleDiff(c.from, c.to), c.out) << c.from << "->" << c.to;
        EXPECT_EQ(AngleDiffFloat(float(c.from), float(c.to)), float(c.out)) << c.from << "->" << c.to;
        EXPECT_EQ(AngleDiffDouble(double(c.from), double(c.to)), double(c.out)) << c.from << "->" << c.to;
    }
}

TEST(ClampTest, BoundsOrderAndNotANumber)
{
    // The bounds are crossed on purpose. 5 is above 1, so the upper bound decides; testing the
    // lower bound first would give 10.
    EXPECT_EQ(Clamp(5, 10, 1), 1); // upper bound first
    EXPECT_EQ(Clamp(-5, 0, 10), 0);
    EXPECT_EQ(Clamp(7, 0, 10), 7);
    float nanF = std::numeric_limits<float>::quiet_NaN();
    double nanD = std::numeric_limits<double>::quiet_NaN();
    // Ordered comparisons with NaN are false, so two simple tests would let it through. It must
    // come out as the lower bound instead.
    EXPECT_EQ(ClampFloat(nanF, 1.0f, 2.0f), 1.0f);
    EXPECT_EQ(ClampDouble(nanD, 1.0, 2.0), 1.0);
    EXPECT_EQ(ClampFloat(5.0f, 10.0f, 1.0f), 1.0f);
    EXPECT_EQ(ClampDouble(-5.0, 0.0, 10.0), 0.0);
    EXPECT_EQ(ClampFloat(1.5f, 1.0f, 2.0f), 1.5f);

    EXPECT_EQ(MaxInt(3, -4), 3);
    EXPECT_EQ(MinInt(3, -4), -4);
    EXPECT_EQ(MaxFloat(1.0f, 2.0f), 2.0f);
    EXPECT_EQ(MinFloat(1.0f, 2.0f), 1.0f);
    // On equal values both return the second argument: tell +0 and -0 apart.
    EXPECT_TRUE(std::signbit(MaxFloat(0.0f, -0.0f)));
    EXPECT_TRUE(std::signbit(MinFloat(0.0f, -0.0f)));
}

TEST(VectorTest, ArithmeticDistanceAndRectangles)
{
    Vec3 a;
    Vec3 b;
    VecSet(a, 1.0f, 2.0f, 3.0f);
    VecSet(b, 0.5f, -1.0f, 4.0f);
    Vec3 out;
    // The result is the output argument itself and not a copy, which lets calls be nested.
    Vec3& r = VecSub(out, a, b);
    EXPECT_EQ(&r, &out);
    EXPECT_EQ(out.x, 0.5f);
    EXPECT_EQ(out.y, 3.0f);
    EXPECT_EQ(out.z, -1.0f);
    VecAdd(out, a, b);
    EXPECT_EQ(out.z, 7.0f);
    VecScale(out, out, 2.0f); // the output may alias an input
    EXPECT_EQ(out.x, 3.0f);
    EXPECT_EQ(out.y, 2.0f);
    EXPECT_EQ(out.z, 14.0f);
    // 9 + 16 + 144 = 169, whose root is 13.
    EXPECT_FLOAT_EQ(Distance3D(0, 0, 0, 3, 4, 12), 13.0f);

    Rect rect { 10, 20, 110, 70 };
    // Both edges of an axis move by the same amount, so the rectangle stays 100 wide and 50 high.
    OffsetRectByPoint(rect, Point { -5, 7 });
    EXPECT_EQ(rect.left, 5);
    EXPECT_EQ(rect.top, 27);
    EXPECT_EQ(rect.right, 105);
    EXPECT_EQ(rect.bottom, 77);
}

} // namespace
