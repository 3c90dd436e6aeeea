// The ship viewer over the generated data set: keys, commands, class stepping
// with the navy filters, the names of a class, and the profile page drawn.

#include "frontend/ShipViewer.h"

#include "../battle/BattleTestWorld.h"
#include "engine/BitMapFont.h"
#include "frontend/FrontEnd.h"
#include "platform/KeyCodes.h"
#include "support/GoldenFrame.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace battletest;
using namespace shipviewer;

// Gives the index of the first class whose key matches exactly, or -1 when none does; BeginViewer
// refuses -1, so a missing key fails at a test's ASSERT_TRUE.
int Row(const char* classKey)
{
    const GameWorld& w = game.world;
    for (int i = 0; i < w.shipClassCount; ++i)
        if (std::strcmp(w.shipClasses[i].classKey, classKey) == 0)
            return i;
    return -1;
}

class ShipViewerTest : public ::testing::Test {
protected:
    // googletest calls TearDown even after a skip here, so the clean-up below must also work when
    // no viewer was ever begun.
    void SetUp() override
    {
        if (!UseGamedataWorld()) {
            RestoreFixtureWorld();
            GTEST_SKIP() << "the generated data set is not built";
        }
        in = std::make_unique<InDataFolder>(testsupport::GamedataPath(""));
        LoadFirstFont();
        LoadOtherFonts();
        // The latch belongs to the front end and outlives a test, so a value left by an earlier
        // one is cleared.
        FrontHost().ClickLatch() = 0.0f;
    }
    void TearDown() override
    {
        // The viewer holds an index into the class table, so it ends before that table is swapped
        // back.
        EndViewer();
        RestoreFixtureWorld();
    }
    // Runs the viewer with the same keys and mouse for each frame; the fixed step of 1/60 s keeps
    // the results independent of the machine's speed.
    void Frames(int count, const uint8_t* keys, bool down = false, Point at = { 0, 0 })
    {
        for (int i = 0; i < count; ++i)
            ViewerFrame(1.0f / 60.0f, at, down, keys, screen);
    }
    std::unique_ptr<InDataFolder> in;
    platform::Surface screen { 640, 480 };
    uint8_t keys[256] = {};
};

// One code comes back however many keys are down, and the priority does not follow the code
// numbers: Escape alone gives 13, yet with Page Up it gives 19, while Page Up with F9 gives 14.
TEST(ShipViewerKeys, TheLowestListedKeyWins)
{
    struct Case {
        std::vector<int> down;
        int code;
    } cases[] = {
        { {}, kNoCommand },
        { { platform::DIK_ESCAPE }, 13 },
        { { platform::DIK_ESCAPE, platform::DIK_PRIOR }, 19 },
        { { platform::DIK_PRIOR, platform::DIK_F9 }, 14 },
        { { platform::DIK_1 }, 24 },
        { { platform::DIK_8 }, 31 },
        { { platform::DIK_W, platform::DIK_LEFT }, 55 },
        { { platform::DIK_SYSRQ }, 58 },
        { { platform::DIK_Q }, kNoCommand },
    };
    for (const Case& c : cases) {
        uint8_t keys[256] = {};
        for (int k : c.down)
            keys[k] = 0x80;
        EXPECT_EQ(ReadKeys(keys), c.code) << c.down.size();
    }
}

TEST_F(ShipViewerTest, OpensOnTheClassInProfileModeWithEverythingOn)
{
    ASSERT_TRUE(BeginViewer(Row("Bismarck")));
    const State& s = ViewerState();
    EXPECT_TRUE(s.profileMode);
    EXPECT_EQ(s.camouflage, 1);
    EXPECT_EQ(s.hour, 11);
    EXPECT_EQ(s.weatherType, 1);
    for (bool on : s.navyEnabled)
        EXPECT_TRUE(on);
    EXPECT_EQ(s.nameCount, 2);
    EXPECT_EQ(FrontHost().HelpContext(), kHelpContext);
    EXPECT_FALSE(BeginViewer(-1));
    EXPECT_FALSE(BeginViewer(game.world.shipClassCount));
}

TEST_F(ShipViewerTest, SteppingFollowsTheFiltersAndWraps)
{
    const int last = game.world.shipClassCount - 1;
    // Starting on the last row makes the first step wrap; all navies are still enabled, so no
    // class is skipped.
    ASSERT_TRUE(BeginViewer(last));
    State& s = ViewerState();
    NextClass();
    EXPECT_EQ(s.classIndex, 0);
    PreviousClass();
    EXPECT_EQ(s.classIndex, last);

    // Only the Kriegsmarine: every step lands on a KM class.
    s.navyEnabled[0] = s.navyEnabled[1] = s.navyEnabled[3] = false;
    for (int i = 0; i < 30; ++i) {
        NextClass();
        EXPECT_STREQ(game.world.shipClasses[s.classIndex].navy, "KM");
    }
    // No navy at all: the class stays.
    s.navyEnabled[2] = false;
    const int before = s.classIndex;
    // With no class to land on, the search must still end and leave the index alone, in both
    // directions.
    DoCommand(19, 0.0f);
    DoCommand(20, 0.0f);
    EXPECT_EQ(s.classIndex, before);
}

TEST_F(ShipViewerTest, HeldKeysRepeatEveryNinthFrameAndAClickOncePerPress)
{
    ASSERT_TRUE(BeginViewer(0));
    State& s = ViewerState();
    keys[platform::DIK_PRIOR] = 0x80;
    const int start = s.classIndex;
    // The next repeat would fall on frame 19, so 18 frames give exactly two steps.
    Frames(18, keys); // frames 1 and 10 step
    EXPECT_EQ(s.classIndex, (start + 2) % game.world.shipClassCount);
    keys[platform::DIK_PRIOR] = 0;
    Frames(10, keys);

    const int before = s.classIndex;
    // A key held for 20 frames would step on frames 1, 10 and 19; the button steps once.
    Frames(20, keys, true, Point { 500, 275 }); // NEXT SHIP held
    EXPECT_EQ(s.classIndex, (before + 1) % game.world.shipClassCount);
    // The button has to be seen up for a frame before another press counts.
    Frames(1, keys, false);
    Frames(1, keys, true, Point { 500, 275 });
    EXPECT_EQ(s.classIndex, (before + 2) % game.world.shipClassCount);
}

TEST_F(ShipViewerTest, NamesPageByFiveAndStopAtTheLastPage)
{
    ASSERT_TRUE(BeginViewer(Row("Hipper_I")));
    State& s = ViewerState();
    char name[64];
    // Names are numbered from 0, so index 2 is the third and last of this class and index 3 yields
    // null.
    ASSERT_NE(NameOf("Hipper_I", 2, name, sizeof name), nullptr);
    EXPECT_STREQ(name, "Prinz Eugen");
    EXPECT_EQ(NameOf("Hipper_I", 3, name, sizeof name), nullptr);
    EXPECT_EQ(CountNames("Benson"), 81);

    ASSERT_TRUE(BeginViewer(Row("Benson")));
    DoCommand(17, 0.0f);
    EXPECT_EQ(s.nameListTop, 0);
    // The 81 names have indices 0 to 80, so pages start at 0, 5 and so on up to 80; sixteen steps
    // get there and the other fourteen must change nothing.
    for (int i = 0; i < 30; ++i)
        DoCommand(18, 0.0f);
    EXPECT_EQ(s.nameListTop, 80); // the page that holds the 81st name
    DoCommand(17, 0.0f);
    EXPECT_EQ(s.nameListTop, 75);
}

TEST_F(ShipViewerTest, InProfileModeOnlyTheCommandsOfBothModesAct)
{
    ASSERT_TRUE(BeginViewer(0));
    State& s = ViewerState();
    for (int code : { 3, 4, 5, 6, 7, 8, 14, 15, 16, 24, 31, 33, 38, 39, 55 }) {
        const State before = s;
        DoCommand(code, 0.1f);
        EXPECT_EQ(s.camouflage, before.camouflage) << code;
        EXPECT_EQ(s.hour, before.hour) << code;
        EXPECT_EQ(s.weatherType, before.weatherType) << code;
        EXPECT_EQ(s.classIndex, before.classIndex) << code;
    }
    DoCommand(9, 0.0f);
    EXPECT_FALSE(s.navyEnabled[0]);
    DoCommand(13, 0.0f);
    EXPECT_FALSE(s.running);
}

TEST_F(ShipViewerTest, ProfilePageMatchesItsGolden)
{
    ASSERT_TRUE(BeginViewer(Row("Hipper_I")));
    uint8_t none[256] = {};
    Frames(1, none);
    EXPECT_TRUE(MatchesGoldenFrame(screen, "viewer/profile_hipper"));
}

TEST_F(ShipViewerTest, AClassWithoutAPictureShowsTheFallback)
{
    // The view band left of the dimensions, which differ from class to class.
    auto band = [&] {
        // Copied row by row because the pitch may exceed the 590 pixels wanted, and kept apart
        // because the next frame draws over the same surface.
        std::vector<uint16_t> pixels;
        const uint16_t* p = screen.Pixels();
        for (int y = 28; y < 240; ++y)
            pixels.insert(pixels.end(), p + y * screen.PitchPixels(), p + y * screen.PitchPixels() + 590);
        return pixels;
    };
    uint8_t none[256] = {};
    ASSERT_TRUE(BeginViewer(Row("Bismarck")));
    Frames(1, none);
    const std::vector<uint16_t> bismarck = band();

    ShipClassData& c = game.world.shipClasses[Row("Fletcher")];
    char key[sizeof c.classKey];
    std::memcpy(key, c.classKey, sizeof key);
    std::strcpy(c.classKey, "NoSuchClass");
    const bool begun = BeginViewer(Row("NoSuchClass"));
    if (begun)
        Frames(1, none);
    // Put back before the assertion, which leaves the test on failure and would let the made-up
    // key stay in the shared table.
    std::memcpy(c.classKey, key, sizeof key);
    ASSERT_TRUE(begun);
    // The fallback is the picture Bismarck shows, so the 212 rows of 590 pixels must agree
    // exactly.
    EXPECT_TRUE(band() == bismarck);
}

} // namespace
