// Films through the engine: the movie folder of the settings, the engine's
// picture and input, and the lines a film that cannot play leaves.

#include "engine/Movie.h"

#include "EngineFixture.h"
#include "platform/InputDevices.h"
#include "platform/Log.h"

namespace {

// Gives each test a started engine and helpers to make a film and read the window. StartWithFolder
// has to run before PlayMovie, since it hands the movie code its engine.
class MovieTest : public EngineTest {
protected:
    void StartWithFolder(const std::string& folder)
    {
        WriteIni("[VKTLIB]\nSCREENX = 640\nSCREENY = 480\nVIEWPORTRIGHT = 640\nVIEWPORTBOTTOM = 320\n"
                 "VIEWDISTANCE = 20000\nFOV = 60\nMovies = "
            + folder + "\n");
        engine = std::make_unique<VKTLIB>();
        // The backend is chosen before Init, which starts the engine from the settings just
        // written.
        engine->renderBackend = rm::BackendKind::Null;
        ASSERT_TRUE(engine->Init("Ini\\VktLib.ini"));
        engine->CreateInput();
        SetMovieEngine(engine.get());
    }
    void TearDown() override
    {
        // The movie code was given a raw pointer, so it is taken back before the base class cleans
        // up.
        SetMovieEngine(nullptr);
        EngineTest::TearDown();
    }
    // A 320x240 film, green on the left and blue on the right, with a tone.
    void MakeFilm(const std::string& path)
    {
        // ffmpeg does not create missing folders for its output.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // Starts as a failure, so a command that never reports a status cannot pass.
        int status = -1;
        std::string out = testsupport::RunCommand(
            "ffmpeg -y -loglevel error -f lavfi -i "
            "'color=c=lime:s=320x240:r=10:d=0.5,drawbox=x=160:y=0:w=160:h=240:color=blue:t=fill' "
            "-f lavfi -i 'sine=frequency=440:duration=0.5' -c:v rawvideo -pix_fmt bgr24 -c:a pcm_s16le '"
                + path + "' 2>&1",
            &status);
        ASSERT_EQ(status, 0) << out;
    }
    // Uses EXPECT because gtest's fatal ASSERT macros cannot be used in a function that returns a
    // value.
    uint16_t Shown(int x, int y)
    {
        platform::Surface shown;
        EXPECT_TRUE(platform::ReadWindowPicture(shown));
        return shown.GetPixel(x, y);
    }
};

TEST_F(MovieTest, PlaysFromTheMovieFolderAndAClickDoesNotSkip)
{
    StartWithFolder("Films");
    MakeFilm("Films/1.avi");
    // White makes leftovers visible: black at (10, 10) shows that the area around the film does
    // not keep the old back buffer.
    engine->backBuffer.Fill(0xFFFF);
    // The button stays down for the whole call. The film's colours at the end show that it was not
    // skipped.
    platform::InjectMouseButton(0, true);
    EXPECT_EQ(PlayMovie("\\1.avi", 1), 0);
    platform::InjectMouseButton(0, false);
    EXPECT_EQ(Shown(200, 240), platform::Rgb565(0, 255, 0));
    EXPECT_EQ(Shown(420, 240), platform::Rgb565(0, 0, 255));
    EXPECT_EQ(Shown(10, 10), 0);
}

TEST_F(MovieTest, AKeyHeldAtTheStartSkipsIt)
{
    StartWithFolder("Films");
    MakeFilm("Films/2.avi");
    engine->backBuffer.Fill(0xFFFF);
    // Brings the white picture to the window before the film starts. PlayMovie answers 0 for a
    // skipped film as well as a played one, so only the picture tells them apart.
    engine->Flip();
    platform::InjectKey(0x39, true);
    EXPECT_EQ(PlayMovie("\\2.avi", 1), 0);
    platform::InjectKey(0x39, false);
    // Skipped before its first frame: the screen still shows what was there.
    EXPECT_EQ(Shown(200, 240), 0xFFFF);
}

TEST_F(MovieTest, WhatCannotPlayReturnsOneWithItsLine)
{
    StartWithFolder("Films");
    platform::LogCapture log;
    EXPECT_EQ(PlayMovie("\\4.avi", 1), 1);
    EXPECT_TRUE(log.Contains("PlayMovie(): Could not open movie \"Films\\4.avi\"!\n")) << log.Text();
    std::filesystem::create_directories("Films");
    // This file exists but holds no playable film, so failure must come from its content rather
    // than from a missing name.
    ASSERT_TRUE(testsupport::WriteFile("Films/3.avi", "RIFF\x10\0\0\0AVI garbage"));
    EXPECT_EQ(PlayMovie("\\3.avi", 1), 1);
    // 305 characters in all, to show that an overlong name is refused like a missing file.
    std::string longName = "\\" + std::string(300, 'a') + ".avi";
    // The first failure logged the same words; without clearing, it would satisfy the last check.
    log.Clear();
    EXPECT_EQ(PlayMovie(longName.c_str(), 1), 1);
    EXPECT_TRUE(log.Contains("Could not open movie"));
}

TEST_F(MovieTest, WithoutAMovieFolderNothingIsLookedForAtTheRoot)
{
    StartWithFolder("");
    platform::LogCapture log;
    EXPECT_EQ(PlayMovie("\\1.avi", 1), 1);
    EXPECT_TRUE(log.Contains("PlayMovie(): Could not open movie \"\\1.avi\"!\n")) << log.Text();
}

} // namespace
