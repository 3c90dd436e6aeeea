/*
 * Holds RGB565 pictures in a padded word buffer and draws between them. Create sets size, pitch
 * and zeroed pixels together and Release clears them together, so a width of 0 means there is no
 * picture. Fill and Blt test their rectangles with Contains before touching memory; BltFast works
 * out a same-size destination and hands over to Blt. Blt reads its source through a SourceView,
 * which is a private copy when a surface is blitted onto itself.
 */
#include "platform/Surface.h"

#include <cstring>

namespace platform {

bool Surface::Create(int w, int h)
{
    // Released first, so a refused size leaves no picture instead of the old one. Addresses from
    // an earlier Lock are invalid after this.
    Release();
    if (w < 1 || h < 1 || w > kMaxDimension || h > kMaxDimension)
        return false;
    width = w;
    height = h;
    // Rows padded to 4 pixels, so code that ignores the pitch shows up on odd sizes.
    pitchPixels = (w + 3) & ~3;
    // Width 5 gives a pitch of 8 pixels, so 5 x 3 takes 24 words and Pitch() reports 16 bytes.
    pixels.assign(static_cast<size_t>(pitchPixels) * h, 0);
    return true;
}

Surface& Surface::operator=(Surface&& other) noexcept
{
    // Without this test the clear below would empty the picture being kept.
    if (this == &other)
        return *this;
    width = std::exchange(other.width, 0);
    height = std::exchange(other.height, 0);
    pitchPixels = std::exchange(other.pitchPixels, 0);
    // The lock count travels with the buffer: moving the vector keeps its address, so a locked
    // pointer now belongs to this surface.
    lockCount = std::exchange(other.lockCount, 0);
    pixels = std::move(other.pixels);
    other.pixels.clear();
    return *this;
}

void Surface::Release()
{
    width = height = pitchPixels = lockCount = 0;
    pixels.clear();
    // clear() alone keeps the capacity; this asks for the memory back as well.
    pixels.shrink_to_fit();
}

uint16_t* Surface::Lock()
{
    if (!IsValid())
        return nullptr;
    // Locks nest and only feed IsLocked; drawing is not held up by them. A null result is not
    // counted.
    ++lockCount;
    return pixels.data();
}

void Surface::Unlock()
{
    if (lockCount > 0)
        --lockCount;
}

uint16_t Surface::GetPixel(int x, int y) const
{
    // With no picture width is 0, so the empty vector is never indexed.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    return pixels[static_cast<size_t>(y) * pitchPixels + x];
}

void Surface::SetPixel(int x, int y, uint16_t colour)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    pixels[static_cast<size_t>(y) * pitchPixels + x] = colour;
}

bool Surface::Contains(const Rect& r) const
{
    return IsValid() && r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= width
        && r.bottom <= height;
}

bool Surface::Fill(uint16_t colour, const Rect* rect)
{
    // On a surface without a picture the default rectangle is empty, so Contains refuses it.
    Rect r = rect ? *rect : Rect { 0, 0, width, height };
    if (!Contains(r))
        return false;
    for (int y = r.top; y < r.bottom; ++y) {
        uint16_t* row = &pixels[static_cast<size_t>(y) * pitchPixels];
        for (int x = r.left; x < r.right; ++x)
            row[x] = colour;
    }
    return true;
}

namespace {

// Source rows and columns as a plain copy of the rectangle (made first when
// source and destination share memory, so an overlapping blit reads the old picture).
struct SourceView {
    // Points into the source surface or into copy below. Moving the view keeps it valid, but a
    // duplicated view would still point into the first one's copy.
    const uint16_t* first = nullptr;
    int pitch = 0;
    std::vector<uint16_t> copy;
};

SourceView ViewOf(const Surface& src, const Rect& s, bool sameSurface)
{
    SourceView v;
    const uint16_t* base = src.Pixels() + static_cast<size_t>(s.top) * src.PitchPixels() + s.left;
    if (!sameSurface) {
        v.first = base;
        v.pitch = src.PitchPixels();
        return v;
    }
    int w = s.right - s.left;
    int h = s.bottom - s.top;
    v.copy.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        std::memcpy(&v.copy[static_cast<size_t>(y) * w], base + static_cast<size_t>(y) * src.PitchPixels(),
            static_cast<size_t>(w) * 2);
    v.first = v.copy.data();
    // The copy is packed without padding, so its pitch is the rectangle's width, not the
    // surface's.
    v.pitch = w;
    return v;
}

} // namespace

bool Surface::Blt(const Rect* dstRect, const Surface& src, const Rect* srcRect, uint32_t flags)
{
    Rect d = dstRect ? *dstRect : Rect { 0, 0, width, height };
    Rect s = srcRect ? *srcRect : Rect { 0, 0, src.width, src.height };
    if (!Contains(d) || !src.Contains(s))
        return false;
    const int dw = d.right - d.left;
    const int dh = d.bottom - d.top;
    const int sw = s.right - s.left;
    const int sh = s.bottom - s.top;
    SourceView view = ViewOf(src, s, &src == this);
    const bool keyed = flags & BltKeySrc;
    const bool mirrorX = flags & BltMirrorLeftRight;
    const bool mirrorY = flags & BltMirrorUpDown;

    // Equal sizes need no sampling, and an upside-down picture only changes which row is read. A
    // left-right mirror reorders pixels within a row, so it takes the general path even at equal
    // size.
    if (dw == sw && dh == sh && !mirrorX) {
        for (int y = 0; y < dh; ++y) {
            int sy = mirrorY ? dh - 1 - y : y;
            const uint16_t* in = view.first + static_cast<size_t>(sy) * view.pitch;
            uint16_t* out = &pixels[static_cast<size_t>(d.top + y) * pitchPixels + d.left];
            if (!keyed) {
                std::memcpy(out, in, static_cast<size_t>(dw) * 2);
                continue;
            }
            for (int x = 0; x < dw; ++x)
                if (in[x] != 0)
                    out[x] = in[x];
        }
        return true;
    }

    // Stretch by the nearest sample to each destination pixel's centre.
    std::vector<int> columns(dw);
    for (int x = 0; x < dw; ++x) {
        int i = mirrorX ? dw - 1 - x : x;
        // Two source columns onto four give 0, 0, 1, 1, or 1, 1, 0, 0 mirrored; four onto two give
        // 1, 3. The result stays below sw because 2 * i + 1 is less than 2 * dw.
        columns[x] = static_cast<int>((2 * static_cast<int64_t>(i) + 1) * sw / (2 * dw));
    }
    for (int y = 0; y < dh; ++y) {
        int i = mirrorY ? dh - 1 - y : y;
        int sy = static_cast<int>((2 * static_cast<int64_t>(i) + 1) * sh / (2 * dh));
        const uint16_t* in = view.first + static_cast<size_t>(sy) * view.pitch;
        uint16_t* out = &pixels[static_cast<size_t>(d.top + y) * pitchPixels + d.left];
        for (int x = 0; x < dw; ++x) {
            uint16_t p = in[columns[x]];
            if (!keyed || p != 0)
                out[x] = p;
        }
    }
    return true;
}

bool Surface::BltFast(int x, int y, const Surface& src, const Rect* srcRect, uint32_t flags)
{
    Rect s = srcRect ? *srcRect : Rect { 0, 0, src.width, src.height };
    if (!src.Contains(s) || x < 0 || y < 0 || x >= width || y >= height)
        return false;
    // x and y are already known to be inside the surface, so these sums cannot overflow. A picture
    // that runs past the right or bottom edge is refused by Blt, and the mirror flags are masked
    // off.
    Rect d { x, y, x + (s.right - s.left), y + (s.bottom - s.top) };
    return Blt(&d, src, &s, flags & BltKeySrc);
}

} // namespace platform
