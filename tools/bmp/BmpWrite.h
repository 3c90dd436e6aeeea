#pragma once
// Writes the BMP files of our own art in the one layout the game's reader
// takes: a 14-byte file header, a 40-byte information header, for 8-bit files
// a full 256-entry colour table right after it, then the pixel rows right after
// that, bottom row first, each row padded to a multiple of 4 bytes, with a
// positive height and no compression. Ordinary image tools often write other
// header sizes, shorter colour tables or top-down rows, which the game reader
// takes for a different picture; everything in the data set goes through here.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bmp {

struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
};

// Largest width or height written or accepted; the game's pictures are at most the 640x480 screen.
constexpr int kMaxDimension = 8192;

// Bytes per stored row: width x bytes per pixel made up to a multiple of 4.
size_t RowSize(int width, int bitsPerPixel);

// A 24-bit picture: width x height pixels given top row first, 3 bytes each (r, g, b).
// Empty result when the size is outside 1..kMaxDimension or the pixels are too few.
std::vector<uint8_t> Encode24(int width, int height, const uint8_t* rgbTopDown, size_t rgbBytes);

// An 8-bit picture: one palette index per pixel, top row first; the palette has
// up to 256 entries and the rest of the stored table is black.
std::vector<uint8_t> Encode8(
    int width, int height, const uint8_t* indicesTopDown, size_t indexBytes, const std::vector<Rgb>& palette);

// Encode and write to a host path; false (and why in error, when given) on failure.
bool Write24(const std::string& path, int width, int height, const std::vector<uint8_t>& rgbTopDown,
    std::string* error = nullptr);
bool Write8(const std::string& path, int width, int height, const std::vector<uint8_t>& indicesTopDown,
    const std::vector<Rgb>& palette, std::string* error = nullptr);

// Writes bytes to a host path through a temporary file and a rename.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error = nullptr);

// Checks that a file image is one the game's reader takes and reads as meant:
// "BM", a 40-byte information header, width and height in 1..kMaxDimension,
// 8 or 24 bits, no compression, a full colour table for 8 bits, the pixel
// offset where the reader assumes it, and every row present.
bool Validate(const uint8_t* data, size_t size, std::string* why = nullptr);

// The picture of a valid file, decoded the way the game reads it, top row first, r, g, b per pixel.
bool Decode(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgbTopDown,
    std::string* why = nullptr);

} // namespace bmp
