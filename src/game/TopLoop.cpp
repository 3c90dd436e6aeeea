// The program's road after start-up: the engine, the title, the front end
// and the game modes it picks, the credits, and the shutdown.

#include "base/Catalog.h"
#include "base/MasterShipList.h"
#include "base/Utilities.h"
#include "battle/BattleRunner.h"
#include "battleview/Camera.h"
#include "campaign/Campaign.h"
#include "divisions/TurnPlots.h"
#include "engine/BitMapFont.h"
#include "engine/Cursors.h"
#include "engine/GeneralPopup.h"
#include "engine/Input.h"
#include "engine/Menu.h"
#include "engine/Sounds.h"
#include "engine/TextDraw.h"
#include "engine/UiHost.h"
#include "frontend/FrontEnd.h"
#include "game/Game.h"
#include "game/GameCampaign.h"
#include "game/GameFrontEndHost.h"
#include "multiplayer/BattlePanels.h"
#include "multiplayer/LobbyScreens.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/Video.h"
#include "ships/MessageQueue.h"

#include <cstdio>

namespace {

CursorImages cursorImages;

// Writes up to 2000 blocks of 1000 bytes; a short write asks whether to go on. False when the player says no.
bool DiskSpaceProbe()
{
    FILE* probe = platform::OpenFile("TFTM", "wb");
    bool goOn = true;
    if (probe) {
        static const char block[1000] = {};
        for (int i = 0; i < 2000; ++i) {
            if (fwrite(block, 1, sizeof block, probe) < sizeof block) {
                int answer = platform::MessageBox("Thalassomachia",
                    "Your hard drive space is extremely limited and the game functionality may be impaired. "
                    "Proceed anyway?",
                    platform::MessageButtons::YesNo, platform::kAnswerYes);
                goOn = answer != platform::kAnswerNo;
                break;
            }
        }
        fclose(probe);
    }
    platform::RemoveFile("TFTM");
    return goOn;
}

} // namespace

bool Game::StartEngine()
{
    SeedRandom(static_cast<int>(platform::WallClockSeconds()));
    if (!DiskSpaceProbe())
        return false;
    catalogHandle = OpenCatalog("DemoThalassomachia.cat");
    if (!engine.Init("Ini\\VktLib.ini"))
        return false;
    ConnectUiHost(engine);
    LoadCursorImages(engine, cursorImages);
    engine.CreateInput();
    if (engine.input) {
        engine.input->SetCursorTable(kCursorTableSize, cursorImages.table);
        engine.input->SetCursorShape(0);
    }
    LoadFirstFont();
    if (showTitleSwitch)
        ShowTitle();
    SetBusyCursor(true);
    world.Create3DWorld();
    LoadOtherFonts();
    MessageQueue::Reset();
    if (!platform::DirectoryExists("SavedGames"))
        platform::MakeDirectory("SavedGames");
    if (balancingLogSwitch && !StartBalancingLog("\n\n----new start Campaign-------\n\n", "Game::StartEngine()"))
        balancingLogSwitch = 0;
    if (ReadOptionsFile())
        ApplyOptions();
    InstallGameFrontEndHost();
    InstallGameCampaign();
    InstallLobbyScreens();
    SetBusyCursor(false);
    return true;
}

void Game::ShowTitle()
{
    MenuItem title;
    title.Load("WrapperScreens", "StartBase.bmp", 0, 0, 640, 480, kMenuBltWait, true);
    auto draw = [&] {
        if (title.HasSurface()) {
            Rect src { 0, 0, 640, 480 };
            Rect dst { 0, 0, 640, 480 };
            title.Blt(engine.backBuffer, dst, src, kMenuBltWait);
        }
        if (ArielAlph12pt_2.IsLoaded()) {
            DrawTextInBox(engine.backBuffer, ArielAlph12pt_2, "DEMO", 20, 440, 620, 456, 1, ' ');
            DrawTextInBox(engine.backBuffer, ArielAlph12pt_2,
                "Thalassomachia is free software built from its own data. No warranty.", 20, 460, 620, 476, 1, ' ');
        }
        engine.Flip();
    };
    frameTime = 0.0f;
    lastFrameStamp = platform::TimeMs();
    float elapsed = 0.0f;
    while (elapsed < 1.0f) {
        platform::PumpEvents();
        draw();
        // The splash waits for the player only: tests make the wait instant.
        platform::Sleep(16);
        UpdateFrameTime();
        elapsed += frameTime > 0.0f ? frameTime : 0.016f;
    }
    draw();
    title.Release();
}

void Game::ShowBriefingScreen()
{
    Wrapper().briefingInfoShown = 0;
    const int previous = Wrapper().wrapperScreen;
    Wrapper().wrapperScreen = 14;
    RunWrapper();
    Wrapper().wrapperScreen = previous;
    RestartFrameTimer();
}

void Game::ShowVictoryScreen()
{
    const int previous = Wrapper().wrapperScreen;
    if (world.battleOver) {
        if (MULTIPLAYER* session = NetworkSession()) {
            // Every machine ends with the same last state of every ship before its scores are shown.
            session->SendScenarioEnd();
            RunEndGameWait(*session, session->settings.endWaitMs);
        }
        Wrapper().wrapperScreen = 17;
        world.accelerating = 0;
    } else {
        Wrapper().wrapperScreen = 16;
    }
    RunWrapper();
    Wrapper().wrapperScreen = previous;
    RestartFrameTimer();
}

void Game::RestartFrameTimer()
{
    lastFrameStamp = platform::TimeMs();
    frameTime = 0.0f;
}

void Game::RunTopLoop()
{
    InitWrapper();
    bool looping = true;
    runEditorAtExit = 0;
    world.initialSpotting = 0;
    FrontEndValues& fe = Wrapper();
    while (looping && !fe.quitProgram) {
        fe.wrapperScreen = 0;
        RunWrapper();
        if (fe.quitProgram || platform::QuitRequested())
            break;
        if (world.freshlyLoaded)
            FreeTurnPlots();
        switch (fe.gameMode) {
        case kModeSingleBattle:
            RunBattle();
            break;
        case kModeMultiplayerBattle:
            // The session object serves this one battle and is deleted after it.
            if (MULTIPLAYER* session = SessionObject()) {
                session->StartBattle();
                RunBattle();
                session->EndBattle();
            }
            DeleteSessionObject();
            break;
        case 5:
            if (platform::FileExists("ScenarioEditor.exe")) {
                runEditorAtExit = 1;
                looping = false;
            } else {
                static const char* const ok[1] = { "OK" };
                OpenGeneralPopup(
                    1, "The Scenario Editor needs to be installed before it can be accessed.", ok, 200, 150);
                platform::DebugOutput("WARNING: There is no ScenarioEditor.exe to open!\n");
            }
            break;
        case kModeCampaign:
            RunCampaign();
            break;
        default:
            // Mode 4 and others go back to the main screen.
            break;
        }
        // Closing the window ends the program at once.
        if (platform::QuitRequested())
            break;
        if (quitRequested) {
            fe.wrapperScreen = 19;
            RunWrapper();
            looping = false;
        }
    }
}

void Game::ShutDown()
{
    StopSound(musicSerial);
    musicSerial = -1;
    EndBattle();
    DeleteSessionObject();
    ReleasePanels();
    // The scene's camera is a static of its own: let it go while the battle's
    // eyeless camera and the scene's frames it touches still exist.
    DeleteEngineCamera();
    world.Release3DWorld();
    SetFrontEndHost(nullptr);
    SetMultiplayerScreens(nullptr);
    if (engine.input)
        engine.input->Release();
    for (auto& image : cursorImages.images)
        image.reset();
    if (catalogHandle >= 0)
        CloseCatalog(catalogHandle);
    catalogHandle = -1;
    ShutdownSound();
    // The 3D device goes while the GL driver still runs; at exit it would free
    // into the driver's statics, already destroyed.
    engine.Release();
    platform::CloseWindow();
    platform::StopVideo();
}

int RunGame()
{
    if (!platform::FileExists("Ini\\VktLib.ini")) {
        std::fprintf(stderr, "Thalassomachia must be started in its data folder: \"Ini\\VktLib.ini\" is missing.\n");
        platform::MessageBox("Thalassomachia",
            "Thalassomachia must be started in its data folder: \"Ini\\VktLib.ini\" is missing.",
            platform::MessageButtons::Ok, platform::kAnswerOk);
        return -2;
    }
    if (!game.StartUp())
        return -1;
    if (!game.StartEngine())
        return -2;
    game.StartAudio();
    game.InitInterface();
    game.RunTopLoop();
    game.ShutDown();
    return 0;
}
