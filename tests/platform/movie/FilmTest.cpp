// Films made here with FFmpeg's command-line tool: two colours side by side
// and a 440 Hz tone, played onto a 640x480 surface with the sound going to
// OpenAL Soft's loopback device, rendered as each frame is shown.

#include "platform/movie/Film.h"

#include "platform/Log.h"
#include "platform/sound/SoundSystem.h"
#include "support/TestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace platform::movie;

namespace {

// A film of w x h at 10 frames a second: red on the left half, blue on the right, a 440 Hz tone.
std::string MakeFilm(const testsupport::ScratchDir& dir, int w, int h, double seconds = 1.0)
{
    // Every call writes the same name in the scratch directory and ffmpeg's -y overwrites it, so a
    // test holds one film at a time.
    std::string path = dir.File("film.avi");
    char command[1024];
    // The blue box starts at w / 2 and takes w - w / 2 columns, so an odd width is still covered:
    // 321 gives 160 red columns and 161 blue. Uncompressed bgr24 keeps the two colours exact,
    // which the pixel checks rely on.
    snprintf(command, sizeof command,
        "ffmpeg -y -loglevel error -f lavfi -i "
        "'color=c=red:s=%dx%d:r=10:d=%g,drawbox=x=%d:y=0:w=%d:h=%d:color=blue:t=fill' "
        "-f lavfi -i 'sine=frequency=440:sample_rate=44100:duration=%g' -c:v rawvideo -pix_fmt bgr24 -c:a pcm_s16le "
        "'%s' 2>&1",
        w, h, seconds, w / 2, w - w / 2, h, seconds, path.c_str());
    // Starts as a failure, so a command that never reports a status is not taken for a success.
    int status = -1;
    std::string out = testsupport::RunCommand(command, &status);
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value. The 2>&1 above puts ffmpeg's complaint into the message.
    EXPECT_EQ(status, 0) << out;
    return path;
}

class FilmTest : public testing::Test {
protected:
    void SetUp() override { target.Create(640, 480); }

    // Time here moves only when the player sleeps, so pacing can be measured without real waiting.
    // The lambdas capture the fixture, so the hooks must not outlive it.
    FilmHooks Hooks()
    {
        FilmHooks hooks;
        hooks.clockMs = [this] { return now; };
        hooks.sleepMs = [this](uint32_t ms) { now += ms; };
        hooks.present = [this](const platform::Surface& s) {
            ++presented;
            lastCentre = s.GetPixel(320, 240);
            // Tests that never start the sound system skip this and play the film silently.
            if (sound.Ready()) {
                platform::sound::RenderedFrames r;
                // 2205 sample frames are a tenth of a second at 22050 Hz, the length of one
                // picture at 10 a second, so sound and picture advance together.
                sound.RenderLoopback(2205, r);
                heard.insert(heard.end(), r.samples.begin(), r.samples.end());
            }
        };
        // A close and a key are both timed by the number of pictures presented, not by the clock,
        // so the exact frame where the film must stop is known.
        hooks.pumpEvents = [this] { return presented >= closeAfter; };
        hooks.keyPressed = [this] { return presented >= keyAfter; };
        return hooks;
    }

    testsupport::ScratchDir dir;
    platform::Surface target;
    platform::sound::SoundSystem sound;
    uint32_t now = 0;
    // Runs on across films, so a test that plays more than one has to zero it before each.
    int presented = 0;
    // Far beyond the ten frames of the longest film here, so neither event happens unless a test
    // lowers its limit.
    int closeAfter = 1 << 30;
    int keyAfter = 1 << 30;
    uint16_t lastCentre = 0;
    // Interleaved left and right samples, appended at each presented frame.
    std::vector<int16_t> heard;
};

TEST_F(FilmTest, ShowsEveryFrameCentredOnBlackAndItsToneIsHeard)
{
    platform::sound::SoundConfig config;
    config.device = platform::sound::SoundDevice::Loopback;
    // No upkeep thread, so the device is rendered only from the present hook.
    config.startThread = false;
    ASSERT_TRUE(sound.Init({}, config));
    std::string film = MakeFilm(dir, 320, 240);
    FilmReport report;
    ASSERT_EQ(PlayFilm(film, target, true, Hooks(), &report), 0);
    EXPECT_EQ(report.framesShown, 10);
    EXPECT_EQ(presented, 10);
    // The spare 320 columns would halve to 160, but the odd-pixel rule gives 159. Right and bottom
    // are one past the picture: 159 + 320 = 479.
    EXPECT_EQ(report.placed.left, 159);
    EXPECT_EQ(report.placed.top, 119);
    EXPECT_EQ(report.placed.right, 479);
    EXPECT_EQ(report.placed.bottom, 359);
    // Paced by the time stamps: the last frame is due at 0.9 s.
    EXPECT_GE(now, 890u);
    EXPECT_LE(now, 1000u);
    // The surface must still hold the last picture after the film ends. The colours meet at x =
    // 159 + 160 = 319, so 200 is red and 420 blue; the next three points lie left of, above and
    // below the picture.
    EXPECT_EQ(target.GetPixel(200, 240), platform::Rgb565(255, 0, 0));
    EXPECT_EQ(target.GetPixel(420, 240), platform::Rgb565(0, 0, 255));
    EXPECT_EQ(target.GetPixel(100, 240), 0);
    EXPECT_EQ(target.GetPixel(320, 50), 0);
    EXPECT_EQ(target.GetPixel(320, 400), 0);
    // One second counted at the output rate of 22050, although the film's tone is stored at 44100.
    EXPECT_NEAR(static_cast<double>(report.audioFrames), 22050.0, 600.0);
    // The tone: about 880 zero crossings a second on the left channel once it sounds.
    ASSERT_GT(heard.size(), 2u * 22050u * 8u / 10u);
    int crossings = 0;
    double energy = 0.0;
    // Measures from 0.1 s to 0.8 s, 15435 frames, leaving out the start and the end. The size
    // check above, 35280 samples, covers the highest index read, 35278.
    size_t from = 2205, to = 2205 * 8;
    for (size_t i = from + 1; i < to; ++i) {
        if ((heard[i * 2] >= 0) != (heard[(i - 1) * 2] >= 0))
            ++crossings;
        energy += static_cast<double>(heard[i * 2]) * heard[i * 2];
    }
    // A level well above noise, so the crossings counted are those of a real tone.
    EXPECT_GT(std::sqrt(energy / static_cast<double>(to - from)), 500.0);
    double seconds = static_cast<double>(to - from) / 22050.0;
    EXPECT_NEAR(crossings / seconds, 880.0, 40.0);
    sound.Shutdown();
}

TEST_F(FilmTest, ALargeFilmIsScaledToFit)
{
    // 800x600 has the surface's shape, so a scale of 0.8 fills it exactly with no black border.
    std::string film = MakeFilm(dir, 800, 600, 0.3);
    FilmReport report;
    ASSERT_EQ(PlayFilm(film, target, true, Hooks(), &report), 0);
    EXPECT_EQ(report.placed.left, 0);
    EXPECT_EQ(report.placed.top, 0);
    EXPECT_EQ(report.placed.right, 640);
    EXPECT_EQ(report.placed.bottom, 480);
    EXPECT_EQ(target.GetPixel(100, 240), platform::Rgb565(255, 0, 0));
    EXPECT_EQ(target.GetPixel(600, 240), platform::Rgb565(0, 0, 255));
}

TEST(FilmPlacement, CentredWithTheOddPixelToTheLeft)
{
    struct Case {
        int w, h;
        Rect placed;
    };
    // The results agree with (spare - 1) / 2 rounded towards zero: 320 wide leaves 320 and gives
    // 159, 321 leaves 319 and also gives 159, a full fit gives 0. The last two are halved first:
    // 1280x480 becomes 640x240, and 400x960 becomes 200x480 at left 219.
    const Case cases[] = { { 320, 240, { 159, 119, 479, 359 } }, { 321, 240, { 159, 119, 480, 359 } },
        { 640, 480, { 0, 0, 640, 480 } }, { 1280, 480, { 0, 119, 640, 359 } }, { 400, 960, { 219, 0, 419, 480 } } };
    for (const Case& c : cases) {
        Rect r = PlaceFilm(c.w, c.h, 640, 480);
        EXPECT_EQ(r.left, c.placed.left) << c.w << "x" << c.h;
        EXPECT_EQ(r.top, c.placed.top) << c.w << "x" << c.h;
        EXPECT_EQ(r.right, c.placed.right) << c.w << "x" << c.h;
        EXPECT_EQ(r.bottom, c.placed.bottom) << c.w << "x" << c.h;
    }
}

TEST_F(FilmTest, AKeyEndsItWhenAllowedAndACloseAlways)
{
    std::string film = MakeFilm(dir, 320, 240);
    keyAfter = 3;
    FilmReport report;
    ASSERT_EQ(PlayFilm(film, target, true, Hooks(), &report), 0);
    EXPECT_TRUE(report.skipped);
    EXPECT_EQ(report.framesShown, 3);

    // keyAfter stays at 3, so this second showing proves that the key is ignored when skipping is
    // not allowed. Reusing the report also shows that skipped is cleared by each playing.
    presented = 0;
    ASSERT_EQ(PlayFilm(film, target, false, Hooks(), &report), 0);
    EXPECT_FALSE(report.skipped);
    EXPECT_EQ(report.framesShown, 10);

    presented = 0;
    closeAfter = 2;
    ASSERT_EQ(PlayFilm(film, target, false, Hooks(), &report), 0);
    EXPECT_TRUE(report.closed);
    EXPECT_EQ(report.framesShown, 2);
}

TEST_F(FilmTest, FilesThatAreNotFilmsCannotStart)
{
    std::string film = MakeFilm(dir, 320, 240);
    std::string bytes;
    ASSERT_TRUE(testsupport::ReadFile(film, bytes));
    // Nothing at all, a bare RIFF tag, plain junk, and a real film cut off after 64 bytes, whose
    // beginning is right but whose pictures are gone.
    const std::string spoiled[] = { "", "RIFF", std::string(4000, 'x'), bytes.substr(0, 64) };
    for (const std::string& s : spoiled) {
        ASSERT_TRUE(testsupport::WriteFile(dir.File("bad.avi"), s));
        EXPECT_EQ(PlayFilm(dir.File("bad.avi"), target, true, Hooks()), 1) << s.size();
    }
    EXPECT_EQ(PlayFilm(dir.File("none.avi"), target, true, Hooks()), 1);
    // Only sound, no pictures.
    std::string status = testsupport::RunCommand(
        "ffmpeg -y -loglevel error -f lavfi -i 'sine=duration=0.2' '" + dir.File("tone.avi") + "' 2>&1");
    EXPECT_EQ(PlayFilm(dir.File("tone.avi"), target, true, Hooks()), 1) << status;
}

} // namespace
