#pragma once
// An 8-bit RGB picture held top row first, and 24-bit BMP reading and
// writing for the data tools.

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    bool operator==(const Rgb&) const = default;
};

class Image {
public:
    Image() = default;
    Image(int width, int height, Rgb fill = {});

    int Width() const { return width; }
    int Height() const { return height; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // Out-of-range reads answer black and writes are dropped, so drawing code need not clip.
    Rgb Get(int x, int y) const;
    void Set(int x, int y, Rgb colour);
    void FillRect(int left, int top, int right, int bottom, Rgb colour); // right and bottom exclusive
    const std::vector<Rgb>& Pixels() const { return pixels; }

private:
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
};

// 24-bit BMP in the one layout the game reads (through the data set's BMP writer).
std::string EncodeBmp24(const Image& image);
bool WriteBmp24(const std::string& path, const Image& image);
// Reads a BMP the game's reader takes; false with a message on anything else.
bool ReadBmp24(const std::string& path, Image& image, std::string& error);
bool DecodeBmp24(const std::string& bytes, Image& image, std::string& error);

// Makes every folder of the path's parent; backslashes count as separators.
bool MakeParentFolders(const std::string& path);
// Turns a game path ("Fonts\\X.bmp") into a host path below root.
std::string HostPathBelow(const std::string& root, const std::string& gamePath);

} // namespace tools
