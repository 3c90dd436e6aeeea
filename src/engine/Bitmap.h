#pragma once
// BMP files into RGB565 surfaces, the channel layout of a surface, colour
// fill, and the screenshot writer.
//
// The BMP layout read here: a 14-byte file header, a 40-byte information
// header, for 8-bit files a 256-entry colour table right after it, then the
// rows right after that (the header's pixel offset is not used), bottom row
// first, each padded to 4 bytes. Only uncompressed 8- and 24-bit files with a
// positive height are taken.

#include "platform/Surface.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct BmpFileHeader {
    uint8_t type[2];
    uint32_t size;
    uint16_t reserved1;
    uint16_t reserved2;
    uint32_t offset;
} __attribute__((packed));
static_assert(sizeof(BmpFileHeader) == 14);

struct BmpInfoHeader {
    uint32_t headerSize;
    int32_t width;
    int32_t height;
    uint16_t planes;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t imageSize;
    int32_t xPixelsPerMetre;
    int32_t yPixelsPerMetre;
    uint32_t coloursUsed;
    uint32_t coloursImportant;
};
static_assert(sizeof(BmpInfoHeader) == 40);

// Largest picture taken from a file; nothing of the game is near it.
constexpr int kMaxBmpDimension = platform::Surface::kMaxDimension;

// A BMP file as read: the headers, the colour table (B, G, R, 0 per entry) of
// an 8-bit file, and the stored rows as they are in the file.
struct BmpImage {
    BmpFileHeader fileHeader {};
    BmpInfoHeader info {};
    uint8_t colourTable[256 * 4] = {};
    size_t rowSize = 0;
    std::vector<uint8_t> rows; // bottom row first, rowSize bytes each

    int Width() const { return info.width; }
    int Height() const { return info.height; }
    int Bits() const { return info.bitCount; }
    // The stored row that is picture row y counted from the top.
    const uint8_t* RowFromTop(int y) const { return rows.data() + static_cast<size_t>(Height() - 1 - y) * rowSize; }
};

// Parses a whole file image. who names the calling function in the one
// diagnostic line written on failure; name is the file name for that line.
bool ParseBmp(const uint8_t* data, size_t size, const char* name, const char* who, BmpImage& out);
// Copies the part of a parsed picture that fits the surface, upright, in the surface's channel layout.
bool BmpImageToSurface(const BmpImage& image, platform::Surface* surface);
// Reads a game file (the catalog, falling back to the disk) and parses it.
bool ReadBmpFile(const char* name, const char* who, BmpImage& out);

// The channel record of a surface, each group in the order B, G, R with a spare byte.
struct SurfaceChannelInfo {
    uint8_t maxB, maxG, maxR, spare0; // the channel's maximum value
    uint8_t reduceB, reduceG, reduceR, spare1; // right shift from 8 bits to the channel
    uint8_t posB, posG, posR, spare2; // the channel's lowest bit
};
static_assert(sizeof(SurfaceChannelInfo) == 12);

bool GetSurfaceChannelInfo(const platform::Surface* surface, SurfaceChannelInfo& info);

// Fills an existing surface from a file: 24-bit files pixel by pixel, 8-bit
// files through their colour table. Only the part that fits both is copied.
bool BMPToDirectDrawSurface(platform::Surface* surface, const char* fileName);
// Makes a surface of the file's size and fills it; the surface made before a
// later failure stays with the caller.
bool BMPToDirectDrawSurface2(std::unique_ptr<platform::Surface>& out, const char* fileName, int& width, int& height);
// The 8-bit reader of the widget kit: a surface of the file's size filled through the colour table.
bool Load8BitBMPToSurface(std::unique_ptr<platform::Surface>& out, const char* fileName);

// The upper-cased name when its first 127 characters end in ".BMP"; empty otherwise.
std::string BmpNameRule(const char* fileName);

// Writes a surface as a 24-bit bottom-up BMP; one exists, made at the first Ctrl+X.
class ScreenShotWriter {
public:
    virtual ~ScreenShotWriter() = default;
    void SetSurface(const platform::Surface* surface) { source = surface; }
    // Writes the file and clears the request; false when nothing could be written.
    bool Save(const char* fileName);

    const platform::Surface* source = nullptr;
    uint8_t request = 0;
};

// The game's screenshot members: the one writer (none until the first Ctrl+X) and the file counter.
struct ScreenShots {
    std::unique_ptr<ScreenShotWriter> writer;
    int counter = 0;
};
ScreenShots& GameScreenShots();
