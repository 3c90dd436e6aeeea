// The 3D view of a battle as the running program draws it on GL (SDL's offscreen
// driver, Mesa's llvmpipe): the own-ship, overhead, behind and event views with
// every ship's tag shown, compared with golden pictures of the view's 640x320
// within a tolerance: at most 1 % of the pixels may differ by more than 24 in a
// channel (rasterisers round edges and blends differently; the tags, the
// ticker and the camera panel are drawn on the CPU over it). Rewrite them with
// --update-golden or TM_UPDATE_GOLDEN=1.
#include "BmpWrite.h"
#include "PlayFixture.h"
#include "base/Compressor.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <string>
#include <vector>

using namespace battleplay;

namespace {

constexpr int kWidth = 640, kHeight = 320;

::testing::AssertionResult ViewMatchesGolden(const Surface& back, const std::string& name)
{
    std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint16_t p = back.Pixels()[y * back.PitchPixels() + x];
            const size_t i = (static_cast<size_t>(y) * kWidth + x) * 3;
            rgb[i] = static_cast<uint8_t>((p >> 11) << 3);
            rgb[i + 1] = static_cast<uint8_t>(((p >> 5) & 63) << 2);
            rgb[i + 2] = static_cast<uint8_t>((p & 31) << 3);
        }
    }
    const std::vector<uint8_t> bmp = bmp::Encode24(kWidth, kHeight, rgb.data(), rgb.size());
    const std::string path = testsupport::GoldenPath("battleviews/" + name + ".bmp.z");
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
    std::string packed;
    if (!testsupport::ReadFile(path, packed) || packed.empty())
        return ::testing::AssertionFailure() << "no golden picture " << path << " (run with --update-golden)";
    std::string stored(bmp.size() + 1, '\0');
    int length = 0;
    zip.DecompressBuffer(
        packed.data(), static_cast<int>(packed.size()), stored.data(), static_cast<int>(stored.size()), &length);
    int gw = 0, gh = 0;
    std::vector<uint8_t> golden;
    if (!bmp::Decode(reinterpret_cast<const uint8_t*>(stored.data()), static_cast<size_t>(length), gw, gh, golden)
        || gw != kWidth || gh != kHeight)
        return ::testing::AssertionFailure() << path << " is not a " << kWidth << "x" << kHeight << " picture";
    int bad = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) {
        for (int c = 0; c < 3; ++c) {
            if (std::abs(rgb[i + c] - golden[i + c]) > 24) {
                ++bad;
                break;
            }
        }
    }
    if (bad > kWidth * kHeight / 100) {
        bmp::Write24(name + "_actual.bmp", kWidth, kHeight, rgb);
        return ::testing::AssertionFailure()
            << name << ": " << bad << " pixels differ; the view is written to " << name << "_actual.bmp";
    }
    return ::testing::AssertionSuccess();
}

class BattleViews : public BattlePlay {
protected:
    static void SetUpTestSuite() { StartProgram(true); }
    void SetUp() override
    {
        BattlePlay::SetUp();
        if (IsSkipped())
            return;
        ASSERT_NE(CameraListHead(), nullptr);
        // Every tag shown.
        Click(kPanelX, kTagY);
        Click(kTagRowX[1], kTagY);
        ASSERT_EQ(w.dataTagMode, 1);
    }
    void Choose(int choice)
    {
        Click(kPanelX, kCameraY);
        Click(kRowX[choice], kCameraY);
        // The glide there, and a steady picture.
        Frame(60);
    }
    const Surface& View() const { return game.engine.backBuffer; }
};

TEST_F(BattleViews, OwnShip)
{
    Choose(4);
    ASSERT_EQ(Camera().type, CAM_OWNSHIP);
    EXPECT_TRUE(ViewMatchesGolden(View(), "own_ship"));
}

TEST_F(BattleViews, Overhead)
{
    Choose(2);
    ASSERT_EQ(Camera().type, CAM_OVERHEAD);
    EXPECT_TRUE(ViewMatchesGolden(View(), "overhead"));
}

TEST_F(BattleViews, Behind)
{
    Choose(3);
    ASSERT_EQ(Camera().type, CAM_SHIPVIEW);
    EXPECT_TRUE(ViewMatchesGolden(View(), "behind"));
}

TEST_F(BattleViews, EventCut)
{
    Click(kPanelX, kSpeedY);
    Click(kRowX[4], kSpeedY);
    for (int i = 0; i < 4000 && Camera().type != CAM_EVENT && !w.battleOver; ++i)
        Frame();
    ASSERT_EQ(Camera().type, CAM_EVENT);
    // A second into the cut, with its line on the ticker.
    Frame(20);
    ASSERT_EQ(Camera().type, CAM_EVENT);
    EXPECT_TRUE(ViewMatchesGolden(View(), "event_cut"));
}

} // namespace
