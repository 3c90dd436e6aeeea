/*
 * Encodes, writes, checks and decodes uncompressed BMP pictures of 8 or 24 bits per pixel. Callers
 * deal in top-down rows, while the file holds padded rows from the bottom up, so both encoding and
 * decoding flip the order. The encoders signal refusal with an empty vector, which Write24 and
 * Write8 turn into an error text before anything reaches WriteBytes. Decode runs Validate first,
 * and its unchecked reads rely on that.
 */
#include "BmpWrite.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace bmp {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
constexpr size_t kColourTableSize = 256 * 4;

// Low byte first whatever the machine's own order: 0x1234 goes out as 34 12.
void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Assembles single bytes, so the pointer needs no alignment and the host's byte order does not
// matter.
uint32_t Get16(const uint8_t* p)
{
    return p[0] | (p[1] << 8);
}
uint32_t Get32(const uint8_t* p)
{
    // Get16 returns an unsigned value, so shifting it into the top half cannot overflow a signed
    // int.
    return Get16(p) | (Get16(p + 2) << 16);
}

bool SizeOk(int width, int height)
{
    return width >= 1 && height >= 1 && width <= kMaxDimension && height <= kMaxDimension;
}

void PutHeaders(std::vector<uint8_t>& out, int width, int height, int bits)
{
    // Pixels start at 14 + 40 = 54 for 24 bits, and at 54 + 1024 = 1078 for 8 bits. Validate
    // repeats this sum and must stay in step with it.
    size_t offset = kFileHeaderSize + kInfoHeaderSize + (bits == 8 ? kColourTableSize : 0);
    size_t fileSize = offset + RowSize(width, bits) * static_cast<size_t>(height);
    out.reserve(fileSize);
    out.push_back('B');
    out.push_back('M');
    Put32(out, static_cast<uint32_t>(fileSize));
    Put32(out, 0);
    Put32(out, static_cast<uint32_t>(offset));
    Put32(out, kInfoHeaderSize);
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(height)); // positive: bottom row first
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(bits));
    Put32(out, 0); // no compression
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0); // colours used: 0 means the full table, which is what the reader reads
    Put32(out, 0);
}

void Fail(std::string* why, const std::string& text)
{
    if (why)
        *why = text;
}

} // namespace

size_t RowSize(int width, int bitsPerPixel)
{
    size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(bitsPerPixel / 8);
    // Rounds up to a multiple of four, as BMP rows require: a width of 5 takes 15 bytes at 24 bits
    // and becomes 16, or 5 bytes at 8 bits and becomes 8.
    return (bytes + 3) & ~static_cast<size_t>(3);
}

std::vector<uint8_t> Encode24(int width, int height, const uint8_t* rgbTopDown, size_t rgbBytes)
{
    std::vector<uint8_t> out;
    // SizeOk comes first so that the byte count is computed from positive, bounded dimensions.
    // Surplus input bytes are accepted and ignored.
    if (!SizeOk(width, height) || !rgbTopDown || rgbBytes < static_cast<size_t>(width) * height * 3)
        return out;
    PutHeaders(out, width, height, 24);
    size_t pad = RowSize(width, 24) - static_cast<size_t>(width) * 3;
    // Runs from the last row to the first because the positive height in the header promises the
    // bottom row first.
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* row = rgbTopDown + static_cast<size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            // BMP stores blue first, so the RGB input is swapped here.
            out.push_back(row[x * 3 + 2]);
            out.push_back(row[x * 3 + 1]);
            out.push_back(row[x * 3 + 0]);
        }
        out.insert(out.end(), pad, 0);
    }
    return out;
}

std::vector<uint8_t> Encode8(
    int width, int height, const uint8_t* indicesTopDown, size_t indexBytes, const std::vector<Rgb>& palette)
{
    std::vector<uint8_t> out;
    if (!SizeOk(width, height) || !indicesTopDown || indexBytes < static_cast<size_t>(width) * height
        || palette.size() > 256)
        return out;
    PutHeaders(out, width, height, 8);
    for (size_t i = 0; i < 256; ++i) {
        // Missing entries are filled with a default Rgb. The table must have all 256 entries,
        // since the pixel offset in the header counts on its full 1024 bytes.
        Rgb c = i < palette.size() ? palette[i] : Rgb {};
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
    size_t pad = RowSize(width, 8) - static_cast<size_t>(width);
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* row = indicesTopDown + static_cast<size_t>(y) * width;
        out.insert(out.end(), row, row + width);
        out.insert(out.end(), pad, 0);
    }
    return out;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error)
{
    // Everything goes to a temporary name beside the target and is renamed at the end, so a failed
    // write leaves an existing file at path as it was.
    std::string temp = path + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        Fail(error, "cannot create " + temp);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // because buffered data may only reach the disk, and fail, at this point.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        Fail(error, "cannot write " + path);
        return false;
    }
    return true;
}

bool Write24(const std::string& path, int width, int height, const std::vector<uint8_t>& rgbTopDown, std::string* error)
{
    std::vector<uint8_t> bytes = Encode24(width, height, rgbTopDown.data(), rgbTopDown.size());
    // A successful encoding contains at least the headers, so empty can only mean refusal.
    if (bytes.empty()) {
        Fail(error, path + ": bad size or too few pixels for a 24-bit picture");
        return false;
    }
    return WriteBytes(path, bytes, error);
}

bool Write8(const std::string& path, int width, int height, const std::vector<uint8_t>& indicesTopDown,
    const std::vector<Rgb>& palette, std::string* error)
{
    std::vector<uint8_t> bytes = Encode8(width, height, indicesTopDown.data(), indicesTopDown.size(), palette);
    if (bytes.empty()) {
        Fail(error, path + ": bad size, too few pixels or more than 256 colours for an 8-bit picture");
        return false;
    }
    return WriteBytes(path, bytes, error);
}

bool Validate(const uint8_t* data, size_t size, std::string* why)
{
    // Has to precede the other tests, which read fixed offsets within these 54 bytes.
    if (!data || size < kFileHeaderSize + kInfoHeaderSize) {
        Fail(why, "shorter than the two headers");
        return false;
    }
    if (data[0] != 'B' || data[1] != 'M') {
        Fail(why, "does not start with BM");
        return false;
    }
    const uint8_t* info = data + kFileHeaderSize;
    if (Get32(info) != kInfoHeaderSize) {
        Fail(why, "information header is not 40 bytes");
        return false;
    }
    // Read as signed, because BMP marks top-down rows with a negative height, which the next test
    // can then recognise.
    int32_t width = static_cast<int32_t>(Get32(info + 4));
    int32_t height = static_cast<int32_t>(Get32(info + 8));
    uint32_t bits = Get16(info + 14);
    uint32_t compression = Get32(info + 16);
    if (height <= 0) {
        Fail(why, "height is not positive (top-down rows are read upside down)");
        return false;
    }
    if (!SizeOk(width, height)) {
        Fail(why, "width or height out of range");
        return false;
    }
    if (bits != 8 && bits != 24) {
        Fail(why, "not 8 or 24 bits per pixel");
        return false;
    }
    if (compression != 0) {
        Fail(why, "compressed");
        return false;
    }
    size_t offset = kFileHeaderSize + kInfoHeaderSize + (bits == 8 ? kColourTableSize : 0);
    if (Get32(data + 10) != offset) {
        Fail(why, "pixels do not follow the headers and a full colour table directly");
        return false;
    }
    // A 5 by 2 picture at 24 bits needs 54 + 16 * 2 = 86 bytes. The padding of the last row is
    // included, and extra bytes after the rows are allowed.
    size_t need = offset + RowSize(width, static_cast<int>(bits)) * static_cast<size_t>(height);
    if (size < need) {
        Fail(why, "rows missing");
        return false;
    }
    return true;
}

bool Decode(
    const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgbTopDown, std::string* why)
{
    // On failure width, height and rgbTopDown keep their former values.
    if (!Validate(data, size, why))
        return false;
    const uint8_t* info = data + kFileHeaderSize;
    width = static_cast<int>(Get32(info + 4));
    height = static_cast<int>(Get32(info + 8));
    int bits = static_cast<int>(Get16(info + 14));
    const uint8_t* table = data + kFileHeaderSize + kInfoHeaderSize;
    const uint8_t* pixels = table + (bits == 8 ? kColourTableSize : 0);
    size_t rowSize = RowSize(width, bits);
    rgbTopDown.assign(static_cast<size_t>(width) * height * 3, 0);
    for (int y = 0; y < height; ++y) {
        // Undoes the bottom-up order: with a height of 3, output row 0 comes from file row 2.
        const uint8_t* row = pixels + static_cast<size_t>(height - 1 - y) * rowSize;
        uint8_t* out = rgbTopDown.data() + static_cast<size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            // An 8-bit pixel is an index into four-byte table entries, so index 2 starts at byte
            // 8. Table entries and 24-bit pixels both begin with blue, so one swap serves both.
            const uint8_t* bgr = bits == 8 ? table + row[x] * 4 : row + x * 3;
            out[x * 3 + 0] = bgr[2];
            out[x * 3 + 1] = bgr[1];
            out[x * 3 + 2] = bgr[0];
        }
    }
    return true;
}

} // namespace bmp
