#include "Image.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace tools {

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
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            Set(x, y, colour);
}

namespace {

void Put16(std::string& out, uint32_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void Put32(std::string& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

uint32_t Get32(const std::string& in, size_t at)
{
    return static_cast<uint8_t>(in[at]) | static_cast<uint8_t>(in[at + 1]) << 8
        | static_cast<uint8_t>(in[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(in[at + 3])) << 24;
}

uint32_t Get16(const std::string& in, size_t at)
{
    return static_cast<uint8_t>(in[at]) | static_cast<uint8_t>(in[at + 1]) << 8;
}

} // namespace

std::string EncodeBmp24(const Image& image)
{
    const uint32_t rowSize = (static_cast<uint32_t>(image.Width()) * 3 + 3) & ~3u;
    const uint32_t pixelBytes = rowSize * image.Height();
    std::string out;
    out.reserve(54 + pixelBytes);
    out += "BM";
    Put32(out, 54 + pixelBytes);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, image.Width());
    Put32(out, image.Height());
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, pixelBytes);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    for (int y = image.Height() - 1; y >= 0; --y) {
        size_t start = out.size();
        for (int x = 0; x < image.Width(); ++x) {
            Rgb p = image.Get(x, y);
            out.push_back(static_cast<char>(p.b));
            out.push_back(static_cast<char>(p.g));
            out.push_back(static_cast<char>(p.r));
        }
        out.append(rowSize - (out.size() - start), '\0');
    }
    return out;
}

bool MakeParentFolders(const std::string& path)
{
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (parent.empty())
        return true;
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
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
    // Written beside and renamed, so a failed run never leaves half a bitmap in the data folder.
    const std::string temporary = path + ".part";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file)
            return false;
        const std::string bytes = EncodeBmp24(image);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!file)
            return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    return !ec;
}

bool DecodeBmp24(const std::string& bytes, Image& image, std::string& error)
{
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') {
        error = "not a BMP file";
        return false;
    }
    const uint32_t offset = Get32(bytes, 10);
    const int32_t width = static_cast<int32_t>(Get32(bytes, 18));
    int32_t height = static_cast<int32_t>(Get32(bytes, 22));
    const uint32_t bits = Get16(bytes, 28);
    const uint32_t compression = Get32(bytes, 30);
    if (bits != 24 || compression != 0) {
        error = "not an uncompressed 24-bit BMP";
        return false;
    }
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        error = "bad picture size";
        return false;
    }
    const size_t rowSize = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
    if (offset < 54 || offset > bytes.size() || bytes.size() - offset < rowSize * height) {
        error = "pixel rows are cut short";
        return false;
    }
    image = Image(width, height);
    for (int row = 0; row < height; ++row) {
        const int y = topDown ? row : height - 1 - row;
        const size_t start = offset + rowSize * row;
        for (int x = 0; x < width; ++x) {
            const size_t at = start + static_cast<size_t>(x) * 3;
            image.Set(x, y,
                Rgb { static_cast<uint8_t>(bytes[at + 2]), static_cast<uint8_t>(bytes[at + 1]),
                    static_cast<uint8_t>(bytes[at]) });
        }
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
