#pragma once
// RGB565 pictures in main memory, in place of the off-screen and back-buffer
// surfaces the game draws into. Red is in bits 15 to 11, green 10 to 5, blue
// 4 to 0. Pixel (x, y) is the 16-bit word y * Pitch() / 2 + x from the locked
// address: the pitch is in bytes, as the game's own drawing code counts it.
//
// Blits keep the rules the game relies on: a destination or source rectangle
// that is empty or reaches outside its surface is refused as a whole (false,
// nothing drawn) rather than clipped; keyed blits leave black source pixels out.

#include "platform/Types.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace platform {

constexpr uint16_t kRedMask565 = 0xF800;
constexpr uint16_t kGreenMask565 = 0x07E0;
constexpr uint16_t kBlueMask565 = 0x001F;

// 8-bit components to one RGB565 pixel (the low bits are dropped).
constexpr uint16_t Rgb565(uint8_t r, uint8_t g, uint8_t b)
{
    return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// Fractions 0..1 to one pixel: trunc(r x 31) << 11 | trunc(g x 63) << 5 | trunc(b x 31).
constexpr uint16_t PackColour(float r, float g, float b)
{
    return static_cast<uint16_t>(
        static_cast<int>(r * 31.0f) << 11 | static_cast<int>(g * 63.0f) << 5 | static_cast<int>(b * 31.0f));
}

enum BltFlags : uint32_t {
    BltKeySrc = 1u << 0, // black source pixels are transparent
    BltMirrorLeftRight = 1u << 1, // Blt only
    BltMirrorUpDown = 1u << 2, // Blt only
};

class Surface {
public:
    Surface() = default;
    Surface(int width, int height) { Create(width, height); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    // A moved-from surface is empty (no picture), never half of one.
    Surface(Surface&& other) noexcept { *this = std::move(other); }
    Surface& operator=(Surface&& other) noexcept;

    // Makes a black picture of width x height (1 to kMaxDimension each); false
    // and no picture for any other size.
    bool Create(int width, int height);
    void Release();
    bool IsValid() const { return width > 0; }

    static constexpr int kMaxDimension = 8192;

    int Width() const { return width; }
    int Height() const { return height; }
    // Bytes from one row to the next (rows may be padded beyond Width() * 2).
    int Pitch() const { return pitchPixels * 2; }
    int PitchPixels() const { return pitchPixels; }

    // The whole picture for reading and writing; null when there is none.
    // Every Lock is paired with an Unlock.
    uint16_t* Lock();
    void Unlock();
    bool IsLocked() const { return lockCount > 0; }

    // Direct access for platform code and tests; null when there is no picture.
    uint16_t* Pixels() { return pixels.empty() ? nullptr : pixels.data(); }
    const uint16_t* Pixels() const { return pixels.empty() ? nullptr : pixels.data(); }
    // Bounds-checked single pixels; outside reads give 0, outside writes do nothing.
    uint16_t GetPixel(int x, int y) const;
    void SetPixel(int x, int y, uint16_t colour);

    // Fills the rectangle (the whole picture when null) with one colour.
    bool Fill(uint16_t colour, const Rect* rect = nullptr);

    // Copies srcRect of src (all of src when null) onto dst of this surface (all
    // of it when null), stretching or shrinking when the sizes differ and
    // mirroring on request. Source and destination may be the same surface.
    bool Blt(const Rect* dst, const Surface& src, const Rect* srcRect, uint32_t flags = 0);

    // Copies srcRect of src (all of it when null) unscaled with its top left at (x, y).
    bool BltFast(int x, int y, const Surface& src, const Rect* srcRect, uint32_t flags = 0);

    // True when r is non-empty and lies inside this surface.
    bool Contains(const Rect& r) const;

private:
    int width = 0;
    int height = 0;
    int pitchPixels = 0;
    int lockCount = 0;
    std::vector<uint16_t> pixels;
};

} // namespace platform
