/*
 * Surrounds an engine test: SetUp moves into a fresh scratch folder and starts the video layer,
 * StartEngine builds the 640x480 engine for tests that need it, and TearDown undoes this in
 * reverse. Without a call to StartEngine the engine pointer stays null. Relative paths in the
 * tests and the engine meet in the scratch folder.
 */
#pragma once
// An engine on the null video back end, run in a scratch folder as the game runs in its data folder.

#include "BmpWrite.h"
#include "engine/Input.h"
#include "engine/VKTLIB.h"
#include "platform/Video.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

class EngineTest : public testing::Test {
protected:
    void SetUp() override
    {
        oldCwd = std::filesystem::current_path();
        std::filesystem::current_path(scratch.Path());
        std::filesystem::create_directories("Ini");
        std::filesystem::create_directories("Bitmaps");
        ASSERT_TRUE(platform::StartVideo(platform::VideoDriver::Null));
    }
    void TearDown() override
    {
        // The engine goes before the video layer it was started on, and the old folder is restored
        // before scratch is destroyed with the fixture.
        engine.reset();
        platform::StopVideo();
        std::filesystem::current_path(oldCwd);
    }

    void WriteIni(const std::string& text) { ASSERT_TRUE(testsupport::WriteFile("Ini/VktLib.ini", text)); }

    // A 640x480 engine with its input object.
    void StartEngine()
    {
        WriteIni("[VKTLIB]\nSCREENX = 640\nSCREENY = 480\nVIEWPORTRIGHT = 640\nVIEWPORTBOTTOM = 320\n"
                 "VIEWDISTANCE = 20000\nFOV = 60\n");
        engine = std::make_unique<VKTLIB>();
        engine->renderBackend = rm::BackendKind::Null;
        ASSERT_TRUE(engine->Init("Ini\\VktLib.ini"));
        engine->CreateInput();
    }

    static void WriteBmp24(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb)
    {
        std::string error;
        ASSERT_TRUE(bmp::Write24(path, w, h, rgb, &error)) << error;
    }

    testsupport::ScratchDir scratch;
    std::filesystem::path oldCwd;
    std::unique_ptr<VKTLIB> engine;
};
