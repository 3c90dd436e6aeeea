/*
 * Holds RGB pixels in one row-major array and carries them to and from BMP files. The bmp
 * functions do the actual encoding and decoding on a flat byte array, so RgbBytes flattens an
 * image on the way out and DecodeBmp24 rebuilds one on the way in. ReadBmp24 adds file access to
 * DecodeBmp24, and WriteBmp24 creates the parent folders before it writes.
 */
#include "Image.h"

#include "BmpWrite.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace tools {

// Negative sizes become 0. The array size needs this->width and this->height, because the bare
// names mean the unclamped parameters; the members must stay declared before pixels to be set by
// then.
Image::Image(int width, int height, Rgb fill)
    : width(width > 0 ? width : 0)
    , height(height > 0 ? height : 0)
    , pixels(static_cast<size_t>(this->width) * this->height, fill)
{
}

Rgb Image::Get(int x, int y) const
{
    if (!Inside(x, y))
        return {};
    return pixels[static_cast<size_t>(y) * width + x];
}

void Image::Set(int x, int y, Rgb colour)
{
    if (Inside(x, y))
        pixels[static_cast<size_t>(y) * width + x] = colour;
}

void Image::FillRect(int left, int top, int right, int bottom, Rgb colour)
{
    // Set drops the points outside, so the rectangle may overlap the edges; it paints nothing when
    // right <= left or bottom <= top.
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            Set(x, y, colour);
}

namespace {

std::vector<uint8_t> RgbBytes(const Image& image)
{
    std::vector<uint8_t> rgb;
    rgb.reserve(image.Pixels().size() * 3);
    for (const Rgb& p : image.Pixels()) {
        rgb.push_back(p.r);
        rgb.push_back(p.g);
        rgb.push_back(p.b);
    }
    return rgb;
}

} // namespace

std::string EncodeBmp24(const Image& image)
{
    const std::vector<uint8_t> rgb = RgbBytes(image);
    const std::vector<uint8_t> bytes = bmp::Encode24(image.Width(), image.Height(), rgb.data(), rgb.size());
    return std::string(bytes.begin(), bytes.end());
}

bool MakeParentFolders(const std::string& path)
{
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (parent.empty())
        return true;
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    // The return value of create_directories is also false when the folders already exist, so only
    // the error code tells a failure.
    return !ec;
}

std::string HostPathBelow(const std::string& root, const std::string& gamePath)
{
    std::string relative = gamePath;
    for (char& c : relative)
        if (c == '\\')
            c = '/';
    return root.empty() ? relative : root + "/" + relative;
}

bool WriteBmp24(const std::string& path, const Image& image)
{
    if (!MakeParentFolders(path))
        return false;
    return bmp::Write24(path, image.Width(), image.Height(), RgbBytes(image));
}

bool DecodeBmp24(const std::string& bytes, Image& image, std::string& error)
{
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    if (!bmp::Decode(data, bytes.size(), width, height, rgb, &error))
        return false;
    // The image is replaced only after decoding succeeded; on failure the caller's picture stays
    // as it was.
    image = Image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Three bytes a pixel, top row first: in a picture 4 wide, x = 1, y = 2 starts at byte
            // (2 * 4 + 1) * 3 = 27.
            const size_t at = (static_cast<size_t>(y) * width + x) * 3;
            image.Set(x, y, Rgb { rgb[at], rgb[at + 1], rgb[at + 2] });
        }
    return true;
}

bool ReadBmp24(const std::string& path, Image& image, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!DecodeBmp24(bytes, image, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

} // namespace tools
