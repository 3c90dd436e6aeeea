/*
 * Turns uncompressed BMP files into 16-bit surfaces and writes surfaces back out as 24-bit BMPs.
 * BmpSource hides whether bytes come from memory or a catalog slot; Parse checks the headers and
 * fills a BmpImage, and Convert copies that picture into a surface. The loaders differ mainly in
 * who supplies the surface and what is logged. Both directions get their shifts from
 * GetSurfaceChannelInfo, so reading and saving agree on the pixel layout.
 */
#include "engine/Bitmap.h"

#include "base/Catalog.h"
#include "platform/Files.h"
#include "platform/Log.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

static_assert(std::endian::native == std::endian::little, "file records are read as little-endian");

namespace {

// Reads a file image in order, from memory or from a catalog slot, and never past its end.
class BmpSource {
public:
    BmpSource(const uint8_t* data, size_t size)
        : data(data)
        , left(size)
    {
    }
    // A slot of 0 or more selects catalog reading in Read. The slot is borrowed: ReadBmpFile opens
    // and closes it.
    explicit BmpSource(int slot)
        : slot(slot)
    {
    }

    // True when all n bytes were read.
    bool Read(void* out, size_t n)
    {
        if (slot >= 0) {
            uint8_t* p = static_cast<uint8_t*>(out);
            while (n > 0) {
                // ReadCatFile takes its count as an int, so large reads go in pieces of at most
                // 16,777,216 bytes. A short piece is accepted and the loop asks for the remainder.
                int chunk = static_cast<int>(std::min<size_t>(n, 1u << 24));
                int got = ReadCatFile(p, 1, chunk, slot);
                if (got <= 0)
                    return false;
                p += got;
                n -= static_cast<size_t>(got);
            }
            return true;
        }
        // A memory read is all or nothing: when too few bytes are left, neither out nor the
        // position changes.
        if (n > left)
            return false;
        std::memcpy(out, data, n);
        data += n;
        left -= n;
        return true;
    }

    // Copies raw bytes over the record, so T must have exactly the file's layout; the size
    // assertions in the header guard the two types used.
    template <typename T> bool ReadRecord(T& record) { return Read(&record, sizeof record); }

private:
    int slot = -1;
    const uint8_t* data = nullptr;
    size_t left = 0;
};

// Reads the parts strictly in file order, since BmpSource cannot go back. On failure out may
// already hold headers or a colour table, so callers must go by the result.
bool Parse(BmpSource& source, const char* name, const char* who, BmpImage& out)
{
    if (!source.ReadRecord(out.fileHeader)) {
        platform::DebugPrintf("%s() - Failed to read header for file \"%s\"\n", who, name);
        return false;
    }
    if (!source.ReadRecord(out.info)) {
        platform::DebugPrintf("%s() - Failed to read info for file \"%s\"\n", who, name);
        return false;
    }
    const BmpInfoHeader& info = out.info;
    if (info.bitCount != 8 && info.bitCount != 24) {
        platform::DebugPrintf("%s() - File is not 8 or 24 bits (%d) \"%s\"\n", who, info.bitCount, name);
        return false;
    }
    if (info.compression != 0) {
        platform::DebugPrintf("%s() - File is compressed (%u) \"%s\"\n", who, info.compression, name);
        return false;
    }
    // A height of 0 or below (top-down rows) and absurd widths would make the
    // row arithmetic meaningless; refuse before any size is used.
    if (info.width < 1 || info.height < 1 || info.width > kMaxBmpDimension || info.height > kMaxBmpDimension) {
        platform::DebugPrintf("%s() - Impossible size %dx%d in file \"%s\"\n", who, info.width, info.height, name);
        return false;
    }
    if (info.bitCount == 8 && !source.Read(out.colourTable, sizeof out.colourTable)) {
        platform::DebugPrintf("%s() - Could not read palette for 8 bit file \"%s\"\n", who, name);
        return false;
    }
    // Rounds the row up to a multiple of 4 bytes: a 24-bit row 5 pixels wide has 15 bytes and
    // takes (15 + 3) & ~3 = 16.
    out.rowSize = (static_cast<size_t>(info.width) * (info.bitCount / 8) + 3) & ~static_cast<size_t>(3);
    out.rows.assign(out.rowSize * static_cast<size_t>(info.height), 0);
    if (!source.Read(out.rows.data(), out.rows.size())) {
        platform::DebugPrintf("%s() - Could not read pixels for file \"%s\"\n", who, name);
        // Empty rows make Convert refuse the image should it be used despite the failure.
        out.rows.clear();
        return false;
    }
    return true;
}

// Drops the low bits of each 8-bit value and moves it to its place. In RGB565, r 255, g 128, b 8
// become 31 << 11 | 32 << 5 | 1 = 0xFC01.
uint16_t PackPixel(const SurfaceChannelInfo& c, uint8_t r, uint8_t g, uint8_t b)
{
    return static_cast<uint16_t>((r >> c.reduceR) << c.posR | (g >> c.reduceG) << c.posG | (b >> c.reduceB) << c.posB);
}

bool Convert(const BmpImage& image, platform::Surface* surface)
{
    const int bits = image.Bits();
    // Checked again because BmpImageToSurface accepts an image that need not come from Parse; the
    // loops below rely on these sizes.
    if ((bits != 8 && bits != 24) || image.Width() < 1 || image.Height() < 1
        || image.rowSize < static_cast<size_t>(image.Width()) * (bits / 8)
        || image.rows.size() < image.rowSize * static_cast<size_t>(image.Height()))
        return false;
    SurfaceChannelInfo channels;
    // Also turns away a null or invalid surface before it is locked.
    if (!GetSurfaceChannelInfo(surface, channels))
        return false;
    uint16_t* pixels = surface->Lock();
    if (!pixels)
        return false;
    // A larger picture loses its right and bottom parts; a larger surface keeps its old pixels
    // there.
    const int w = std::min(surface->Width(), image.Width());
    const int h = std::min(surface->Height(), image.Height());
    const size_t pitch = static_cast<size_t>(surface->PitchPixels());
    for (int y = 0; y < h; ++y) {
        const uint8_t* in = image.RowFromTop(y);
        uint16_t* row = pixels + static_cast<size_t>(y) * pitch;
        for (int x = 0; x < w; ++x) {
            // Both cases yield a pointer to blue, green, red in that order: index 200 of an 8-bit
            // file points at byte 800 of the table.
            const uint8_t* bgr = image.Bits() == 8 ? &image.colourTable[in[x] * 4] : &in[x * 3];
            row[x] = PackPixel(channels, bgr[2], bgr[1], bgr[0]);
        }
    }
    surface->Unlock();
    return true;
}

void Put16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v)
{
    Put16(p, v & 0xFFFF);
    Put16(p + 2, v >> 16);
}

} // namespace

bool BmpImageToSurface(const BmpImage& image, platform::Surface* surface)
{
    return Convert(image, surface);
}

bool ParseBmp(const uint8_t* data, size_t size, const char* name, const char* who, BmpImage& out)
{
    BmpSource source(data, size);
    return Parse(source, name, who, out);
}

bool ReadBmpFile(const char* name, const char* who, BmpImage& out)
{
    int slot = OpenCatFile(name, catalogHandle);
    if (slot < 0) {
        platform::DebugPrintf("%s() - Failed to open file \"%s\"\n", who, name);
        return false;
    }
    // Parse's result is kept until the slot is closed, so a rejected file does not leave it open.
    BmpSource source(slot);
    bool ok = Parse(source, name, who, out);
    CloseCatFile(slot);
    return ok;
}

bool GetSurfaceChannelInfo(const platform::Surface* surface, SurfaceChannelInfo& info)
{
    if (!surface || !surface->IsValid())
        return false;
    // Our surfaces are RGB565 throughout; the record is derived from the masks
    // so the readers and the screenshot follow the layout, not a constant.
    struct Mask {
        uint16_t mask;
        uint8_t* max;
        uint8_t* reduce;
        uint8_t* pos;
    } masks[] = { { platform::kBlueMask565, &info.maxB, &info.reduceB, &info.posB },
        { platform::kGreenMask565, &info.maxG, &info.reduceG, &info.posG },
        { platform::kRedMask565, &info.maxR, &info.reduceR, &info.posR } };
    info = SurfaceChannelInfo {};
    // The lowest set bit gives the position and the shifted mask the maximum. Green's 0x07E0 gives
    // position 5, maximum 63 and reduction 2; red's 0xF800 gives 11, 31 and 3. The reduction rule
    // holds for channels of 5 or 6 bits.
    for (Mask& m : masks) {
        if (m.mask == 0)
            return false;
        int pos = std::countr_zero(m.mask);
        *m.pos = static_cast<uint8_t>(pos);
        *m.max = static_cast<uint8_t>(m.mask >> pos);
        *m.reduce = *m.max == 31 ? 3 : 2;
    }
    return true;
}

std::string BmpNameRule(const char* fileName)
{
    if (!fileName)
        return {};
    // Looks at no more than 127 characters, so an extension beyond that point is cut off and the
    // name is refused.
    std::string name(fileName, strnlen(fileName, 127));
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The length test comes first, as size() - 4 would wrap round for a shorter name. "title.bmp"
    // passes and returns "TITLE.BMP".
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".BMP") != 0)
        return {};
    return name;
}

bool BMPToDirectDrawSurface(platform::Surface* surface, const char* fileName)
{
    if (!surface || !surface->IsValid() || !fileName)
        return false;
    BmpImage image;
    if (!ReadBmpFile(fileName, "BMPToDirectDrawSurface", image))
        return false;
    if (!Convert(image, surface)) {
        platform::DebugPrintf("bool BMPToDirectDrawSurface (LPDIRECTDRAWSURFACE4 surface, char *bmp) - Could not "
                              "lock surface!!\n");
        return false;
    }
    return true;
}

// Leaves out, width and height untouched until a surface has been created; from then on they
// describe the new one, even if filling it fails.
bool BMPToDirectDrawSurface2(std::unique_ptr<platform::Surface>& out, const char* fileName, int& width, int& height)
{
    if (!fileName)
        return false;
    BmpImage image;
    if (!ReadBmpFile(fileName, "BMPToDirectDrawSurface2", image))
        return false;
    auto surface = std::make_unique<platform::Surface>();
    if (!surface->Create(image.Width(), image.Height())) {
        platform::DebugPrintf("BMPToDirectDrawSurface2() - Failed to create a surface for file \"%s\"\n", fileName);
        platform::DebugPrintf("Error was: %s\n", "no memory for the surface");
        return false;
    }
    width = image.Width();
    height = image.Height();
    out = std::move(surface);
    // Convert reads the channels itself; asking here gives this failure its own message.
    SurfaceChannelInfo channels;
    if (!GetSurfaceChannelInfo(out.get(), channels)) {
        platform::DebugPrintf("BMPToDirectDrawSurface2() - GETRGB16 failed for file \"%s\"\n", fileName);
        return false;
    }
    if (!Convert(image, out.get())) {
        platform::DebugPrintf("BMPToDirectDrawSurface2() - Failed to lock surface for file \"%s\"\n", fileName);
        return false;
    }
    return true;
}

// Takes 24-bit files too, since Parse accepts both depths.
bool Load8BitBMPToSurface(std::unique_ptr<platform::Surface>& out, const char* fileName)
{
    if (!fileName)
        return false;
    BmpImage image;
    if (!ReadBmpFile(fileName, "Load8BitBMPToSurface", image))
        return false;
    auto surface = std::make_unique<platform::Surface>();
    if (!surface->Create(image.Width(), image.Height()))
        return false;
    out = std::move(surface);
    return Convert(image, out.get());
}

bool ScreenShotWriter::Save(const char* fileName)
{
    if (!source || !source->IsValid() || !fileName)
        return false;
    const int w = source->Width();
    const int h = source->Height();
    // Cleared before the file is opened, so a failed attempt also uses up the request.
    request = 0;
    FILE* file = platform::OpenFile(fileName, "wb");
    if (!file) {
        platform::DebugPrintf("ScreenShotWriter::Save() - Could not create \"%s\"\n", fileName);
        return false;
    }
    const size_t rowSize = (static_cast<size_t>(w) * 3 + 3) & ~static_cast<size_t>(3);
    // The bytes not set below stay 0, among them the compression field. For 640 x 480 the size
    // field is 54 + 1920 * 480 = 921654.
    uint8_t headers[54] = { 'B', 'M' };
    Put32(headers + 2, static_cast<uint32_t>(54 + rowSize * h));
    Put32(headers + 10, 54);
    Put32(headers + 14, 40);
    Put32(headers + 18, static_cast<uint32_t>(w));
    Put32(headers + 22, static_cast<uint32_t>(h));
    Put16(headers + 26, 1);
    Put16(headers + 28, 24);
    bool ok = std::fwrite(headers, 1, sizeof headers, file) == sizeof headers;

    SurfaceChannelInfo c;
    ok = ok && GetSurfaceChannelInfo(source, c);
    // The loop fills the first w * 3 bytes, so the padding at the end of the row stays 0.
    std::vector<uint8_t> row(rowSize, 0);
    for (int y = h - 1; ok && y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            uint16_t v = source->GetPixel(x, y);
            // The cast to 8 bits strips the channels above the wanted one. The low bits are not
            // filled in, so white, 0xFFFF, is saved as blue 248, green 252, red 248.
            row[x * 3 + 0] = static_cast<uint8_t>((v >> c.posB) << c.reduceB);
            row[x * 3 + 1] = static_cast<uint8_t>((v >> c.posG) << c.reduceG);
            row[x * 3 + 2] = static_cast<uint8_t>((v >> c.posR) << c.reduceR);
        }
        ok = std::fwrite(row.data(), 1, rowSize, file) == rowSize;
    }
    // fclose stands first so that it runs even after an earlier failure; an error while flushing
    // also makes the save fail.
    ok = (std::fclose(file) == 0) && ok;
    if (!ok)
        platform::DebugPrintf("ScreenShotWriter::Save() - Could not write \"%s\"\n", fileName);
    return ok;
}

ScreenShots& GameScreenShots()
{
    static ScreenShots shots;
    return shots;
}
