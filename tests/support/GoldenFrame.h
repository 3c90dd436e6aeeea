#pragma once
// A whole 640x480 frame compared pixel for pixel with a golden file under
// tests/golden (a zlib-packed 24-bit BMP; --update-golden or TM_UPDATE_GOLDEN=1
// rewrites it); a frame with a 3D picture in it, within a stated tolerance.

#include "base/Compressor.h"
#include "engine/Bitmap.h"
#include "platform/Surface.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <string>

namespace goldenframe {

inline std::string ReadWhole(const std::string& path)
{
    std::string bytes;
    testsupport::ReadFile(path, bytes);
    return bytes;
}

// At most `share` of the pixels may differ by more than `channel` in a channel; 0 and 0 is exact.
inline ::testing::AssertionResult MatchesGoldenFrameWithin(
    const platform::Surface& screen, const std::string& name, int channel, double share)
{
    testsupport::ScratchDir scratch;
    ScreenShotWriter writer;
    writer.SetSurface(&screen);
    const std::string file = scratch.File("frame.bmp");
    if (!writer.Save(file.c_str()))
        return ::testing::AssertionFailure() << "cannot write the frame";
    const std::string bmp = ReadWhole(file);
    const std::string path = testsupport::GoldenPath(name + ".bmp.z");
    Compressor zip;
    if (testsupport::UpdateGolden()) {
        std::string packed(static_cast<size_t>(Compressor::PackedBound(static_cast<int>(bmp.size()))), '\0');
        int length = 0;
        zip.CompressBuffer(
            bmp.data(), static_cast<int>(bmp.size()), packed.data(), static_cast<int>(packed.size()), length);
        packed.resize(static_cast<size_t>(length));
        return testsupport::WriteFile(path, packed) ? ::testing::AssertionSuccess()
                                                    : ::testing::AssertionFailure() << "cannot write " << path;
    }
    const std::string packed = ReadWhole(path);
    if (packed.empty())
        return ::testing::AssertionFailure() << "no golden file " << path << " (run with --update-golden)";
    std::string expected(bmp.size() + 1, '\0');
    int length = 0;
    zip.DecompressBuffer(
        packed.data(), static_cast<int>(packed.size()), expected.data(), static_cast<int>(expected.size()), &length);
    expected.resize(static_cast<size_t>(length));
    if (expected.size() == bmp.size() && expected != bmp && (channel > 0 || share > 0.0) && bmp.size() > 54) {
        // Both are the writer's BMP of one size: the same header, then rows of three-byte pixels.
        const size_t start = static_cast<uint8_t>(bmp[10]) | static_cast<size_t>(static_cast<uint8_t>(bmp[11])) << 8;
        size_t pixels = 0, off = 0;
        for (size_t i = start; i + 2 < bmp.size(); i += 3) {
            ++pixels;
            for (size_t c = 0; c < 3; ++c) {
                const int a = static_cast<uint8_t>(bmp[i + c]), b = static_cast<uint8_t>(expected[i + c]);
                if (a - b > channel || b - a > channel) {
                    ++off;
                    break;
                }
            }
        }
        if (bmp.compare(0, start, expected, 0, start) == 0 && static_cast<double>(off) <= share * pixels)
            return ::testing::AssertionSuccess();
    }
    if (expected != bmp) {
        const std::string actual = name.substr(name.rfind('/') + 1) + ".actual.bmp";
        testsupport::WriteFile(actual, bmp);
        return ::testing::AssertionFailure()
            << name << " differs from " << path << "; the frame is written to " << actual;
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult MatchesGoldenFrame(const platform::Surface& screen, const std::string& name)
{
    return MatchesGoldenFrameWithin(screen, name, 0, 0.0);
}

} // namespace goldenframe

using goldenframe::MatchesGoldenFrame;
