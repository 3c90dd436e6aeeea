/*
 * Checks the bitmap readers, the file name rule, the channel record and the screenshot writer with
 * real files in a scratch folder. A reader test writes a BMP, opens it through the engine under a
 * backslashed name and compares the 16-bit pixels with hand-worked values. The screenshot tests go
 * the other way: a known surface is saved and its bytes on disk are checked. Several tests share
 * the 3 x 2 picture in kRgb, whose expected pixels stand in kExpect565.
 */
#include "engine/Bitmap.h"

#include "EngineFixture.h"
#include "platform/Log.h"

#include <cstring>

namespace {

using platform::Rgb565;

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::string s;
    EXPECT_TRUE(testsupport::ReadFile(path, s)) << path;
    return std::vector<uint8_t>(s.begin(), s.end());
}

// ASSERT leaves just this helper on failure, so the calling test carries on with the failure on
// record.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    ASSERT_TRUE(testsupport::WriteFile(path, std::string(bytes.begin(), bytes.end())));
}

// 3 x 2, top row red, green, blue; bottom row white, grey, a colour whose low bits must drop.
const std::vector<uint8_t> kRgb = { 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 128, 128, 128, 0x1F, 0x67, 0xF9 };

// Indexed [y][x], top row first. In the last entry 0x1F gives 3, 0x67 gives 25 and 0xF9 gives 31,
// packed as 0x1800 + 0x320 + 0x1F = 0x1B3F.
const uint16_t kExpect565[2][3] = {
    { 0xF800, 0x07E0, 0x001F },
    { 0xFFFF, Rgb565(128, 128, 128), static_cast<uint16_t>((0x1F >> 3) << 11 | (0x67 >> 2) << 5 | (0xF9 >> 3)) },
};

using BitmapTest = EngineTest;

// BMP rows lie bottom first in the file, so copying them in file order would put white at (0, 0)
// instead of red. The name is asked for in capitals with a backslash, unlike the one written, so
// the lookup has to bridge both differences.
TEST_F(BitmapTest, TwentyFourBitFileStandsUprightInRgb565)
{
    WriteBmp24("Bitmaps/Colours.bmp", 3, 2, kRgb);
    std::unique_ptr<platform::Surface> s;
    int w = 0, h = 0;
    ASSERT_TRUE(BMPToDirectDrawSurface2(s, "BITMAPS\\COLOURS.BMP", w, h));
    ASSERT_EQ(w, 3);
    ASSERT_EQ(h, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(s->GetPixel(x, y), kExpect565[y][x]) << x << "," << y;
}

TEST_F(BitmapTest, EightBitFileGoesThroughItsColourTable)
{
    std::vector<bmp::Rgb> palette(256);
    palette[7] = { 255, 0, 0 };
    palette[200] = { 0x1F, 0x67, 0xF9 };
    palette[255] = { 255, 255, 255 };
    std::vector<uint8_t> idx = { 7, 200, 255, 255, 0, 7 };
    std::string error;
    ASSERT_TRUE(bmp::Write8("Bitmaps/Paletted.bmp", 3, 2, idx, palette, &error)) << error;
    for (int reader = 0; reader < 2; ++reader) {
        std::unique_ptr<platform::Surface> s;
        int w = 0, h = 0;
        if (reader == 0)
            ASSERT_TRUE(Load8BitBMPToSurface(s, "Bitmaps\\Paletted.bmp"));
        else
            ASSERT_TRUE(BMPToDirectDrawSurface2(s, "Bitmaps\\Paletted.bmp", w, h));
        EXPECT_EQ(s->GetPixel(0, 0), 0xF800) << reader;
        EXPECT_EQ(s->GetPixel(1, 0), kExpect565[1][2]) << reader;
        EXPECT_EQ(s->GetPixel(2, 0), 0xFFFF) << reader;
        EXPECT_EQ(s->GetPixel(1, 1), 0) << reader;
        EXPECT_EQ(s->GetPixel(2, 1), 0xF800) << reader;
    }
}

// The copied area is the smaller width by the smaller height, from the top-left corner. A 5 x 4
// target takes the whole 3 x 2 picture and keeps its old 0x1234 from column 3 and from row 2 on.
TEST_F(BitmapTest, OnlyThePartThatFitsBothIsCopied)
{
    WriteBmp24("Bitmaps/Colours.bmp", 3, 2, kRgb);
    platform::Surface small(2, 1);
    ASSERT_TRUE(BMPToDirectDrawSurface(&small, "Bitmaps\\Colours.bmp"));
    EXPECT_EQ(small.GetPixel(0, 0), 0xF800);
    EXPECT_EQ(small.GetPixel(1, 0), 0x07E0);

    platform::Surface large(5, 4);
    large.Fill(0x1234);
    ASSERT_TRUE(BMPToDirectDrawSurface(&large, "Bitmaps\\Colours.bmp"));
    EXPECT_EQ(large.GetPixel(2, 1), kExpect565[1][2]);
    EXPECT_EQ(large.GetPixel(3, 0), 0x1234);
    EXPECT_EQ(large.GetPixel(0, 2), 0x1234);
}

// Writes v low byte first, the order of BMP header fields: 100000 is 0x000186A0 and goes in as A0
// 86 01 00. Nothing checks the range, so at + 3 must lie inside b.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// spoil is a plain function pointer, so the lambdas in the table cannot capture anything. message
// is looked for right after the reader's name and dash in the log.
struct BadCase {
    const char* name;
    void (*spoil)(std::vector<uint8_t>&);
    const char* message;
};

TEST_F(BitmapTest, BadFilesAreRefusedWithAClearLine)
{
    // The offsets are those of the BMP headers: width at 18, height at 22, bits per pixel at 28,
    // compression at 30. The headers take 14 and 40 bytes, so a cut at 10 ends in the first and a
    // cut at 40 in the second.
    const BadCase cases[] = {
        { "zero width", [](std::vector<uint8_t>& b) { Put32(b, 18, 0); }, "Impossible size 0x2" },
        { "negative height", [](std::vector<uint8_t>& b) { Put32(b, 22, static_cast<uint32_t>(-2)); },
            "Impossible size 3x-2" },
        { "huge width", [](std::vector<uint8_t>& b) { Put32(b, 18, 0x40000000); }, "Impossible size" },
        { "huge height", [](std::vector<uint8_t>& b) { Put32(b, 22, 100000); }, "Impossible size" },
        { "16 bits", [](std::vector<uint8_t>& b) { b[28] = 16; }, "File is not 8 or 24 bits (16)" },
        { "32 bits", [](std::vector<uint8_t>& b) { b[28] = 32; }, "File is not 8 or 24 bits (32)" },
        { "compressed", [](std::vector<uint8_t>& b) { Put32(b, 30, 1); }, "File is compressed (1)" },
        { "cut in the file header", [](std::vector<uint8_t>& b) { b.resize(10); }, "Failed to read header" },
        { "cut in the info header", [](std::vector<uint8_t>& b) { b.resize(40); }, "Failed to read info" },
        { "one pixel byte short", [](std::vector<uint8_t>& b) { b.pop_back(); }, "Could not read pixels" },
        { "8 bit without its colour table",
            [](std::vector<uint8_t>& b) {
                b[28] = 8;
                // A full 8-bit colour table has 256 entries of 4 bytes, 1024 in all; 500 bytes
                // hold 125 of them.
                b.resize(54 + 500);
            },
            "Could not read palette" },
        { "empty file", [](std::vector<uint8_t>& b) { b.clear(); }, "Failed to read header" },
    };
    // Two rows of 12 bytes after 54 bytes of headers make 78, so dropping one byte leaves the
    // pixels incomplete.
    std::vector<uint8_t> good = bmp::Encode24(3, 2, kRgb.data(), kRgb.size());
    for (const BadCase& c : cases) {
        std::vector<uint8_t> file = good;
        c.spoil(file);
        WriteBytes("Bitmaps/Bad.bmp", file);
        // A capture of its own for each case keeps an earlier case's message from satisfying this
        // one's check.
        platform::LogCapture log;
        std::unique_ptr<platform::Surface> s;
        int w = -1, h = -1;
        EXPECT_FALSE(BMPToDirectDrawSurface2(s, "Bitmaps\\Bad.bmp", w, h)) << c.name;
        EXPECT_EQ(s, nullptr) << c.name;
        EXPECT_TRUE(log.Contains(std::string("BMPToDirectDrawSurface2() - ") + c.message))
            << c.name << ": " << log.Text();
        EXPECT_TRUE(log.Contains("\"Bitmaps\\Bad.bmp\"")) << c.name;
        platform::Surface target(3, 2);
        EXPECT_FALSE(BMPToDirectDrawSurface(&target, "Bitmaps\\Bad.bmp")) << c.name;
        std::unique_ptr<platform::Surface> t;
        EXPECT_FALSE(Load8BitBMPToSurface(t, "Bitmaps\\Bad.bmp")) << c.name;
    }
    platform::LogCapture log;
    std::unique_ptr<platform::Surface> s;
    int w, h;
    EXPECT_FALSE(BMPToDirectDrawSurface2(s, "Bitmaps\\Missing.bmp", w, h));
    EXPECT_TRUE(log.Contains("BMPToDirectDrawSurface2() - Failed to open file \"Bitmaps\\Missing.bmp\""));
}

TEST_F(BitmapTest, RowPaddingFollowsTheDepth)
{
    // Width 3: 24-bit rows are 12 bytes, 8-bit rows 4; a reader that ignores the padding shifts the second row.
    BmpImage image;
    std::vector<uint8_t> file24 = bmp::Encode24(3, 2, kRgb.data(), kRgb.size());
    ASSERT_TRUE(ParseBmp(file24.data(), file24.size(), "x", "Test", image));
    EXPECT_EQ(image.rowSize, 12u);
    std::vector<uint8_t> idx(6, 1);
    std::vector<uint8_t> file8 = bmp::Encode8(3, 2, idx.data(), idx.size(), { { 0, 0, 0 }, { 1, 2, 3 } });
    ASSERT_TRUE(ParseBmp(file8.data(), file8.size(), "x", "Test", image));
    EXPECT_EQ(image.rowSize, 4u);
}

struct NameCase {
    std::string name;
    bool accepted;
};

TEST_F(BitmapTest, NameRuleTakesTheFirst127CharactersUpperCased)
{
    WriteBmp24("Bitmaps/Colours.bmp", 3, 2, kRgb);
    std::string stem(115, 'x');
    WriteBmp24("Bitmaps/" + stem + ".bmp", 3, 2, kRgb);
    std::string longName = "Bitmaps\\" + stem + ".bmp"; // 127 characters in all
    ASSERT_EQ(longName.size(), 127u);
    // The name is cut before the file is looked up: longName plus trailing text shrinks to the 127
    // characters of an existing file and is found.
    const NameCase cases[] = {
        { "Bitmaps\\colours.bmp", true },
        { "BITMAPS\\COLOURS.BMP", true },
        { "Bitmaps\\Colours.bmp2", false },
        { "Bitmaps\\Colours", false },
        { longName, true },
        { longName + "trailing text past the limit", true },
        { "Bitmaps\\" + std::string(200, 'y') + ".bmp", false },
    };
    for (const NameCase& c : cases) {
        std::unique_ptr<platform::Surface> s;
        int w = 0, h = 0;
        VKTLIB engine;
        EXPECT_EQ(engine.LoadBMPSurface(s, c.name.c_str(), w, h), c.accepted) << c.name;
    }
    EXPECT_EQ(BmpNameRule((longName + "zz").c_str()), "BITMAPS\\" + std::string(115, 'X') + ".BMP");
}

TEST_F(BitmapTest, CreateSurfaceFromBmpWithoutANameGivesTheAskedSize)
{
    VKTLIB engine;
    std::unique_ptr<platform::Surface> s;
    ASSERT_TRUE(engine.CreateSurfaceFromBMP(s, 40, 30, nullptr));
    EXPECT_EQ(s->Width(), 40);
    EXPECT_EQ(s->Height(), 30);
    EXPECT_FALSE(engine.CreateSurfaceFromBMP(s, 0, 30, nullptr));
    WriteBmp24("Bitmaps/Colours.bmp", 3, 2, kRgb);
    std::unique_ptr<platform::Surface> t;
    ASSERT_TRUE(engine.CreateSurfaceFromBMP(t, 2, 2, "Bitmaps\\colours.bmp"));
    EXPECT_EQ(t->GetPixel(0, 1), 0xFFFF);
}

// An 8-bit channel is packed as (value >> reduce) << pos, and max is the largest value that
// leaves: green 128 gives 32, stored as 32 << 5 = 0x400.
TEST_F(BitmapTest, ChannelRecordOfRgb565)
{
    platform::Surface s(1, 1);
    SurfaceChannelInfo c {};
    ASSERT_TRUE(GetSurfaceChannelInfo(&s, c));
    EXPECT_EQ(c.maxB, 31);
    EXPECT_EQ(c.maxG, 63);
    EXPECT_EQ(c.maxR, 31);
    EXPECT_EQ(c.reduceB, 3);
    EXPECT_EQ(c.reduceG, 2);
    EXPECT_EQ(c.reduceR, 3);
    EXPECT_EQ(c.posB, 0);
    EXPECT_EQ(c.posG, 5);
    EXPECT_EQ(c.posR, 11);
    platform::Surface none;
    EXPECT_FALSE(GetSurfaceChannelInfo(&none, c));
}

TEST_F(BitmapTest, ScreenshotOfAKnownBackBuffer)
{
    platform::Surface back(640, 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            back.SetPixel(x, y, static_cast<uint16_t>(x * 31 + y * 977));
    back.SetPixel(0, 0, 0xFFFF);
    back.SetPixel(639, 479, 0x0000);
    back.SetPixel(1, 0, 0xF800);
    ScreenShotWriter writer;
    writer.request = 1;
    writer.SetSurface(&back);
    ASSERT_TRUE(writer.Save("ScreenShot0.bmp"));
    EXPECT_EQ(writer.request, 0);
    std::vector<uint8_t> file = ReadBytes("ScreenShot0.bmp");
    // 54 header bytes plus 480 rows of 1920; 640 x 3 is already a multiple of 4, so there is no
    // padding.
    ASSERT_EQ(file.size(), 921654u);
    std::string why;
    ASSERT_TRUE(bmp::Validate(file.data(), file.size(), &why)) << why;
    // Top-left pixel is in the last stored row: white becomes 248, 252, 248 (B, G, R).
    size_t topLeft = 54 + 479 * 1920;
    // Channels are widened by a plain shift, 31 << 3 = 248 and 63 << 2 = 252, so full white does
    // not reach 255.
    EXPECT_EQ(file[topLeft + 0], 248);
    EXPECT_EQ(file[topLeft + 1], 252);
    EXPECT_EQ(file[topLeft + 2], 248);
    EXPECT_EQ(file[topLeft + 3], 0); // red pixel: B
    EXPECT_EQ(file[topLeft + 4], 0); // G
    EXPECT_EQ(file[topLeft + 5], 248); // R
    // Every pixel reads back through our own decoder as the 565 value it came from.
    int w, h;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(bmp::Decode(file.data(), file.size(), w, h, rgb));
    int differences = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const uint8_t* p = &rgb[(static_cast<size_t>(y) * 640 + x) * 3];
            // Shifting 248 right by 3 gives back 31, so the round trip loses nothing. Mismatches
            // are counted, which gives one failure instead of up to 307200.
            differences += Rgb565(p[0], p[1], p[2]) != back.GetPixel(x, y);
        }
    EXPECT_EQ(differences, 0);
}

TEST_F(BitmapTest, ScreenshotOfAnOddWidthPadsItsRows)
{
    platform::Surface back(3, 1);
    back.Fill(0xFFFF);
    ScreenShotWriter writer;
    writer.SetSurface(&back);
    ASSERT_TRUE(writer.Save("Odd.bmp"));
    std::vector<uint8_t> file = ReadBytes("Odd.bmp");
    ASSERT_EQ(file.size(), 54u + 12u);
    // Three pixels take 9 bytes and the row is filled to 12; bytes 9 and 11 are the first and last
    // of the padding.
    EXPECT_EQ(file[54 + 9], 0);
    EXPECT_EQ(file[54 + 11], 0);
    ASSERT_TRUE(bmp::Validate(file.data(), file.size()));
    EXPECT_FALSE(writer.Save("No/Such/Folder/x.bmp"));
}

} // namespace
