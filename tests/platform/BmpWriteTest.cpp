/*
 * Pins the BMP code in three ways: single bytes of encoded pictures are read back at fixed
 * offsets, pictures are decoded again and compared, and good files are spoiled so that the
 * validator must refuse them. Gradient supplies the 24-bit pictures, while Le16, Le32 and Put32
 * read and patch header fields without using the code under test. The last test goes through a
 * real file in a scratch folder.
 */
#include "BmpWrite.h"

#include "support/TestSupport.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// Puts the lowest byte first, so 36 00 00 00 in hex gives 54. There is no bounds check: at + 3
// must lie inside b, which is why the tests assert the file size before they read fields.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24;
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

// Builds top-down rows of three-byte pixels whose channels differ, so a swapped channel or row
// shows up. Pixel (0, 1) is 1, 52, 10. In the sizes used here no channel is ever 0, so picture
// bytes can't pass for row padding.
std::vector<uint8_t> Gradient(int w, int h)
{
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            p[0] = static_cast<uint8_t>(x * 40 + 1);
            p[1] = static_cast<uint8_t>(y * 50 + 2);
            p[2] = static_cast<uint8_t>(x + y * 7 + 3);
        }
    return rgb;
}

TEST(BmpWrite, TwentyFourBitLayoutIsBottomUpPaddedWithFixedOffsets)
{
    // Width 3: 9 bytes of pixels padded to 12 per row.
    std::vector<uint8_t> rgb = Gradient(3, 2);
    std::vector<uint8_t> file = bmp::Encode24(3, 2, rgb.data(), rgb.size());
    // 14 bytes of file header, 40 of info header and two rows of 12 make 78. This is an ASSERT
    // because the indexed reads below would run past a shorter vector.
    ASSERT_EQ(file.size(), 54u + 12u * 2u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(Le32(file, 2), file.size());
    EXPECT_EQ(Le32(file, 10), 54u);
    EXPECT_EQ(Le32(file, 14), 40u);
    // Read as signed because in a BMP the sign of the height gives the row order; a negative one
    // means top-down.
    EXPECT_EQ(static_cast<int32_t>(Le32(file, 22)), 2); // positive height
    EXPECT_EQ(Le16(file, 26), 1);
    EXPECT_EQ(Le16(file, 28), 24);
    EXPECT_EQ(Le32(file, 30), 0u);
    // First stored row is the bottom row (y = 1), pixels stored b, g, r.
    const uint8_t* bottomLeft = &rgb[3 * 3];
    // Pixel (0, 1) is 1, 52, 10 in the source, so the file must hold 10, 52, 1 here.
    EXPECT_EQ(file[54], bottomLeft[2]);
    EXPECT_EQ(file[55], bottomLeft[1]);
    EXPECT_EQ(file[56], bottomLeft[0]);
    // The padding must be written as zeros, not left with stray bytes.
    EXPECT_EQ(file[54 + 9], 0);
    EXPECT_EQ(file[54 + 10], 0);
    EXPECT_EQ(file[54 + 11], 0);
    const uint8_t* topLeft = &rgb[0];
    // The second stored row starts after the padded 12 bytes, not after 9; it is the top row,
    // whose first blue byte is 3.
    EXPECT_EQ(file[54 + 12], topLeft[2]);
}

TEST(BmpWrite, EightBitWritesFullColourTableAndPaddedRows)
{
    std::vector<bmp::Rgb> palette = { { 10, 20, 30 }, { 200, 100, 50 } };
    std::vector<uint8_t> indices = { 0, 1, 1, 1, 0, 0 };
    std::vector<uint8_t> file = bmp::Encode8(3, 2, indices.data(), indices.size(), palette);
    // The table takes 256 * 4 = 1024 bytes although the palette has two entries, so the size and
    // the pixel offset don't depend on the palette's length.
    ASSERT_EQ(file.size(), 54u + 1024u + 4u * 2u);
    EXPECT_EQ(Le32(file, 10), 54u + 1024u);
    EXPECT_EQ(Le16(file, 28), 8);
    EXPECT_EQ(Le32(file, 46), 0u); // colours used 0: the whole table counts
    // Table entries are b, g, r, 0; unused entries black.
    EXPECT_EQ(file[54 + 4], 50);
    // Entry 1 begins 4 bytes into the table, and { 200, 100, 50 } is stored there as 50, 100, 200.
    EXPECT_EQ(file[54 + 5], 100);
    EXPECT_EQ(file[54 + 6], 200);
    EXPECT_EQ(file[54 + 255 * 4], 0);
    // Bottom row (1, 0, 0) first, padded to 4 bytes.
    const size_t px = 54 + 1024;
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + px, file.end()), (std::vector<uint8_t> { 1, 0, 0, 0, 0, 1, 1, 0 }));
}

TEST(BmpWrite, DecodeReturnsThePictureThatWasWritten)
{
    // Rows of 3, 6, 9, 12, 15 and 51 bytes need 1, 2, 3, 0, 1 and 1 bytes of padding, so every
    // possible padding occurs.
    for (int w : { 1, 2, 3, 4, 5, 17 }) {
        std::vector<uint8_t> rgb = Gradient(w, 3);
        std::vector<uint8_t> file = bmp::Encode24(w, 3, rgb.data(), rgb.size());
        int dw = 0, dh = 0;
        std::vector<uint8_t> back;
        ASSERT_TRUE(bmp::Decode(file.data(), file.size(), dw, dh, back)) << w;
        EXPECT_EQ(dw, w);
        EXPECT_EQ(dh, 3);
        // Equal only if decoding undoes the row order and the channel order and drops the padding.
        EXPECT_EQ(back, rgb) << w;
    }
}

TEST(BmpWrite, RefusesSizesAndShortPixelData)
{
    std::vector<uint8_t> rgb(30, 0);
    // An empty vector is the encoder's only sign of refusal here; there is no error text.
    EXPECT_TRUE(bmp::Encode24(0, 1, rgb.data(), rgb.size()).empty());
    EXPECT_TRUE(bmp::Encode24(1, -1, rgb.data(), rgb.size()).empty());
    EXPECT_TRUE(bmp::Encode24(bmp::kMaxDimension + 1, 1, rgb.data(), rgb.size()).empty());
    EXPECT_TRUE(bmp::Encode24(4, 3, rgb.data(), rgb.size()).empty()); // needs 36 bytes
    // One entry more than an 8-bit index can reach. A 1 x 1 picture needs a single index, so the
    // pixel data is long enough and the palette alone is at fault.
    std::vector<bmp::Rgb> tooMany(257);
    EXPECT_TRUE(bmp::Encode8(1, 1, rgb.data(), rgb.size(), tooMany).empty());
}

// One way to break a good file: spoil edits a copy in place, and why is a piece of text the
// refusal must contain. As spoil is a plain function pointer, its lambdas can't capture anything.
struct ValidateCase {
    const char* name;
    void (*spoil)(std::vector<uint8_t>&);
    const char* why;
};

// Overwrites four bytes, lowest first, without growing b. A height of -2 goes in as FE FF FF FF.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(BmpWrite, ValidatorRefusesWhatTheGameReaderMisreads)
{
    const ValidateCase cases[] = {
        { "top-down rows", [](std::vector<uint8_t>& b) { Put32(b, 22, static_cast<uint32_t>(-2)); }, "height" },
        { "not BM", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, "BM" },
        { "larger info header", [](std::vector<uint8_t>& b) { Put32(b, 14, 124); }, "40" },
        { "32 bits", [](std::vector<uint8_t>& b) { b[28] = 32; }, "bits" },
        { "compressed", [](std::vector<uint8_t>& b) { Put32(b, 30, 3); }, "compressed" },
        { "pixel offset moved", [](std::vector<uint8_t>& b) { Put32(b, 10, 54 + 64); }, "directly" },
        { "rows missing", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }, "rows" },
        { "huge width", [](std::vector<uint8_t>& b) { Put32(b, 18, 0x7FFFFFFF); }, "range" },
        { "headers cut", [](std::vector<uint8_t>& b) { b.resize(40); }, "shorter" },
    };
    std::vector<uint8_t> rgb = Gradient(3, 2);
    std::vector<uint8_t> good = bmp::Encode24(3, 2, rgb.data(), rgb.size());
    std::string why;
    // The unspoiled file has to pass first, or the refusals below would prove nothing about the
    // spoiling.
    ASSERT_TRUE(bmp::Validate(good.data(), good.size(), &why)) << why;
    for (const ValidateCase& c : cases) {
        std::vector<uint8_t> file = good;
        c.spoil(file);
        // Cleared so that a reason left by the case before can't satisfy the search.
        why.clear();
        EXPECT_FALSE(bmp::Validate(file.data(), file.size(), &why)) << c.name;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
    }
}

TEST(BmpWrite, WriteGoesToDiskWhole)
{
    testsupport::ScratchDir dir;
    std::vector<uint8_t> idx = { 3, 2, 1, 0 };
    std::string error;
    ASSERT_TRUE(
        bmp::Write8(dir.File("a.bmp"), 2, 2, idx, { { 1, 2, 3 }, { 4, 5, 6 }, { 7, 8, 9 }, { 10, 11, 12 } }, &error))
        << error;
    std::string bytes;
    ASSERT_TRUE(testsupport::ReadFile(dir.File("a.bmp"), bytes));
    // Checks the bytes read back from disk, not the encoder's result in memory.
    EXPECT_TRUE(bmp::Validate(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    // The parent folders don't exist, and failure must show both in the return value and in the
    // error text.
    EXPECT_FALSE(bmp::Write8(dir.File("no/such/folder.bmp"), 2, 2, idx, {}, &error));
    EXPECT_FALSE(error.empty());
}

} // namespace
