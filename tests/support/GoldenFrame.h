#pragma once
// A whole 640x480 frame compared pixel for pixel with a golden file under
// tests/golden (a zlib-packed 24-bit BMP; --update-golden or TM_UPDATE_GOLDEN=1
// rewrites it).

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

inline ::testing::AssertionResult MatchesGoldenFrame(const platform::Surface& screen, const std::string& name)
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
    if (expected != bmp) {
        const std::string actual = name.substr(name.rfind('/') + 1) + ".actual.bmp";
        testsupport::WriteFile(actual, bmp);
        return ::testing::AssertionFailure()
            << name << " differs from " << path << "; the frame is written to " << actual;
    }
    return ::testing::AssertionSuccess();
}

} // namespace goldenframe

using goldenframe::MatchesGoldenFrame;
