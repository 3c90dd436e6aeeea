// The battle screen as a player meets it: the first tutorial on the generated
// data set, the engine on the null video and 3D back ends, input injected as
// window events frame by frame, a fixed frame time. Golden frames are
// compared pixel for pixel with tests/golden/battlescreen (zlib-packed 24-bit
// BMPs; rewrite them with --update-golden or TM_UPDATE_GOLDEN=1).
#include "../battle/BattleTestWorld.h"
#include "BattleHarness.h"
#include "DataFolder.h"
#include "base/Compressor.h"
#include "battle/BattleHost.h"
#include "battleview/Ticker.h"
#include "campaign/Campaign.h"
#include "engine/BitMapFont.h"
#include "engine/Bitmap.h"
#include "engine/Input.h"
#include "engine/UiHost.h"
#include "game/GameMapHost.h"
#include "panels/HoverHelp.h"
#include "panels/PanelFrame.h"
#include "platform/InputDevices.h"
#include "platform/Log.h"
#include "platform/Video.h"
#include "ships/MessageQueue.h"
#include "support/GoldenFrame.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

using namespace platform;

namespace {

constexpr const char* kScenario = "Scenarios\\Tutorial I.sch";
constexpr long kSeed = 1942;
constexpr float kFrameTime = 0.05f;

class BattleScreen : public ::testing::Test {
protected:
    static void TearDownTestSuite()
    {
        if (folder && chdir(testsupport::GamedataPath("").c_str()) == 0)
            delete folder;
        folder = nullptr;
    }

    static void SetUpTestSuite()
    {
        folder = new DataFolder;
        if (!folder->ok || !battletest::UseGamedataWorld())
            return;
        ready = chdir(folder->path.c_str()) == 0 && StartVideo(VideoDriver::Null);
        game.engine.renderBackend = rm::BackendKind::Null;
        ready = ready && game.engine.Init("Ini\\VktLib.ini");
        if (!ready)
            return;
        ConnectUiHost(game.engine);
        game.engine.CreateInput();
        LoadFirstFont();
        LoadOtherFonts();
        game.InitInterface();
        SetBattleHost(&game);
        InstallGameMapHost();
    }

    void SetUp() override
    {
        if (!ready)
            GTEST_SKIP() << "the generated data set is not built";
        ASSERT_EQ(chdir(folder->path.c_str()), 0);
        SeedRandom(static_cast<int>(kSeed));
        ASSERT_TRUE(game.world.LoadScenario(kScenario));
        Panels().ResetForBattle();
        game.redirect = 0;
        game.quitRequested = 0;
        game.updateFrameCount = 0;
        SetUpBattle();
        game.world.autosaveInterval = 0;
        game.fixedFrameTime = kFrameTime;
        game.RestartFrameTimer();
        // Input starts with nothing held and the cursor in the middle of the view.
        for (int k = 0; k < kKeyCount; ++k) {
            if (KeyboardState()[k])
                InjectKey(static_cast<uint8_t>(k), false);
        }
        InjectMouseButton(0, false);
        InjectMouseButton(1, false);
        Move(320, 200);
        Frame();
    }

    void TearDown() override
    {
        if (!ready)
            return;
        game.world.accelerating = 0;
        FinishBattle(true);
        ClearTickerMessages();
        MessageQueue::Reset();
    }

    static void Move(int x, int y) { InjectMouseMove(x, y); }
    static void Frame(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            game.BattleFrame();
    }
    // One frame with the key down, one with it up.
    static void Tap(uint8_t key)
    {
        InjectKey(key, true);
        Frame();
        InjectKey(key, false);
        Frame();
    }
    static void Click(int x, int y)
    {
        Move(x, y);
        InjectMouseButton(0, true);
        Frame();
        InjectMouseButton(0, false);
        Frame();
    }
    // The bar slides out in two frames while the cursor rests on its top edge.
    static void BarOut()
    {
        Move(300, 1);
        Frame(2);
    }

    GameWorld& w = game.world;
    static inline DataFolder* folder = nullptr;
    static inline bool ready = false;
};

::testing::AssertionResult MatchesGolden(const Surface& screen, const std::string& name)
{
    return MatchesGoldenFrame(screen, "battlescreen/" + name);
}

// A part of the picture: the parts the battle screen itself draws, without the ship tags,
// which compose their pictures on the wall clock.
Surface Part(const Surface& screen, Rect part)
{
    Surface out(part.right - part.left, part.bottom - part.top);
    out.BltFast(0, 0, screen, &part, 0);
    return out;
}

TEST_F(BattleScreen, OpensPausedOnThePropulsionPage)
{
    EXPECT_EQ(w.paused, 1);
    EXPECT_EQ(Panels().openPanelId, kPagePropulsion);
    EXPECT_EQ(game.helpContext, 37);
    EXPECT_EQ(game.engine.viewportRect.bottom, 320);
    EXPECT_TRUE(MatchesGolden(game.engine.backBuffer, "data_page_with_tabs"));
}

TEST_F(BattleScreen, KeysActOncePerPress)
{
    // P held over three frames pauses or resumes once.
    InjectKey(DIK_P, true);
    Frame(3);
    EXPECT_EQ(w.paused, 0);
    InjectKey(DIK_P, false);
    Frame();
    Tap(DIK_P);
    EXPECT_EQ(w.paused, 1);

    struct Case {
        const char* name;
        uint8_t key;
        int expectPanel;
    };
    const Case cases[] = {
        { "N navigation", DIK_N, 1 },
        { "M division main guns", DIK_M, 2 },
        { "U crew and damage", DIK_U, 5 },
        { "G main-gun page", DIK_G, 7 },
        { "D single status", DIK_D, 11 },
        { "V propulsion", DIK_V, 6 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tap(c.key);
        EXPECT_EQ(Panels().openPanelId, c.expectPanel);
    }

    // T only for a class fitted with torpedoes; its latch is not advanced otherwise.
    Ship* s = PanelFrame::SelectedShip();
    ASSERT_NE(s, nullptr);
    InjectKey(DIK_T, true);
    Frame();
    if (s->ClassData().hasTorpedoes == 1) {
        EXPECT_TRUE(Panels().openPanelId == 14 || Panels().openPanelId == 8);
        EXPECT_GT(game.keyRepeatTimers[DIK_T], 0.0f);
    } else {
        EXPECT_EQ(Panels().openPanelId, 6);
        EXPECT_EQ(game.keyRepeatTimers[DIK_T], 0.0f);
    }
    InjectKey(DIK_T, false);
    Frame();
    EXPECT_EQ(game.keyRepeatTimers[DIK_T], 0.0f);
}

TEST_F(BattleScreen, FunctionKeysOpenPopOutsAndMoveTheCursor)
{
    InjectKey(DIK_F9, true);
    Frame();
    EXPECT_TRUE(Panels().functionBar->IsSubMenuOpen(8));
    EXPECT_EQ(CursorPosition().x, 452);
    EXPECT_EQ(CursorPosition().y, 26);
    InjectKey(DIK_F9, false);
    Frame();
    // The cursor rests on the pop-out: it stays out, with the overlay of the speed.
    EXPECT_TRUE(MatchesGolden(Part(game.engine.backBuffer, Rect { 0, 0, 640, 60 }), "speed_pop_out"));
    Click(481, 35);
    EXPECT_EQ(w.gameSpeed, 2);
    InjectKey(DIK_F12, true);
    Frame();
    EXPECT_EQ(CursorPosition().x, 608);
    EXPECT_EQ(CursorPosition().y, 25);
    EXPECT_TRUE(Panels().functionBar->IsSubMenuOpen(11));
    EXPECT_FALSE(Panels().functionBar->IsSubMenuOpen(8));
    InjectKey(DIK_F12, false);
    Frame();
}

TEST_F(BattleScreen, QuickSaveExceptWhileRunningToTheEnd)
{
    w.accelerating = 1;
    w.autosaveInterval = 0;
    InjectKey(DIK_Q, true);
    game.HandleBattleKeys();
    InjectKey(DIK_Q, false);
    w.accelerating = 0;
    EXPECT_FALSE(std::filesystem::exists("SavedGames/autosave.tm"));
    game.keyRepeatTimers[DIK_Q] = 0.0f;
    Tap(DIK_Q);
    EXPECT_TRUE(std::filesystem::exists("SavedGames/autosave.tm"));
    std::filesystem::remove("SavedGames/autosave.tm");

    // In a campaign's battle Q saves the campaign, and the battle with it.
    w.campaignBattle = 1;
    Campaign().battleInProgress = 1;
    Tap(DIK_Q);
    EXPECT_TRUE(std::filesystem::exists("SavedGames/autosave.csv"));
    EXPECT_TRUE(std::filesystem::exists("SavedGames/autosave.ctm"));
    EXPECT_FALSE(std::filesystem::exists("SavedGames/autosave.tm"));
    Campaign().battleInProgress = 0;
    w.campaignBattle = 0;
    std::filesystem::remove("SavedGames/autosave.csv");
    std::filesystem::remove("SavedGames/autosave.ctm");
}

TEST_F(BattleScreen, FunctionBarClicks)
{
    SlidingMenu& bar = *Panels().functionBar;
    BarOut();
    ASSERT_FLOAT_EQ(bar.GetProgress(), 1.0f);
    struct Step {
        const char* name;
        int x, y;
        int speedOpen, endOpen, exitOpen;
    };
    const Step steps[] = {
        { "GAME SPEED opens its pop-out", 450, 10, 1, 0, 0 },
        { "and closes it again", 450, 10, 0, 0, 0 },
        { "GAME SPEED", 450, 10, 1, 0, 0 },
        { "END GAME closes the speed pop-out", 550, 10, 0, 1, 0 },
        { "CANCEL closes END GAME's", 574, 65, 0, 0, 0 },
        { "below the buttons nothing", 450, 18, 0, 0, 0 },
        { "EXIT", 600, 10, 0, 0, 1 },
        { "its CANCEL", 619, 30, 0, 0, 0 },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // The player reaches for the bar from its top edge.
        Move(s.x, 1);
        Frame(2);
        Click(s.x, s.y);
        EXPECT_EQ(bar.IsSubMenuOpen(8), s.speedOpen != 0);
        EXPECT_EQ(bar.IsSubMenuOpen(10), s.endOpen != 0);
        EXPECT_EQ(bar.IsSubMenuOpen(11), s.exitOpen != 0);
    }
    EXPECT_EQ(game.quitRequested, 0);
    // Off the bar it slides in within two frames and closes the pop-out as it goes.
    Click(450, 10);
    Move(300, 200);
    Frame(2);
    EXPECT_FLOAT_EQ(bar.GetProgress(), 0.0f);
    EXPECT_FALSE(bar.IsSubMenuOpen(8));
    // PAUSE of the pop-out, then EXIT.
    BarOut();
    Click(450, 10);
    Click(390, 35);
    EXPECT_EQ(w.paused, 0);
    Click(600, 10);
    Click(595, 30);
    EXPECT_EQ(game.quitRequested, 1);
}

TEST_F(BattleScreen, AccelerateEndAndEndGame)
{
    BarOut();
    Click(550, 10);
    Click(540, 38);
    EXPECT_EQ(w.accelerating, 1);
    EXPECT_EQ(w.paused, 0);
    EXPECT_TRUE(MatchesGolden(Part(game.engine.backBuffer, Rect { 150, 100, 414, 188 }), "accelerate_end"));
    w.accelerating = 0;
    for (DIVISION_C& d : divisions[w.playerSide])
        d.SetAIControlled(false);
    BarOut();
    Click(550, 10);
    Click(570, 38);
    EXPECT_EQ(w.battleOver, 1);
    EXPECT_EQ(w.userEndedGame, 1);
}

TEST_F(BattleScreen, SidebuttonsTabsAndNumberKeys)
{
    Click(590, 380); // NAVIGATION in data mode: the propulsion page
    EXPECT_EQ(Panels().openPanelId, 6);
    Click(590, 335); // DIVISION ORDERS
    EXPECT_EQ(Panels().openPanelId, 1);
    Click(620, 460); // TORPEDOES in orders mode: the torpedo page
    EXPECT_EQ(Panels().openPanelId, 8);
    Click(620, 335); // DIVISION SUMMARY on a page: nothing
    EXPECT_EQ(Panels().openPanelId, 8);
    Tap(DIK_D);
    ASSERT_EQ(Panels().openPanelId, 11);
    Ship* members[kShipsPerSide];
    const int count = DivisionMembers(*PanelFrame::SelectedShip(), members, kShipsPerSide);
    if (count >= 2) {
        Click(150 + 95, 335); // tab 2
        EXPECT_EQ(PanelFrame::SelectedShip(), members[1]);
        Tap(DIK_1);
        EXPECT_EQ(PanelFrame::SelectedShip(), members[0]);
    }
}

// The right button over a gun panel's target box shows that target's tag; the right button or
// shift over a ship tab shows the tab's ship's tag above the panel.
TEST_F(BattleScreen, HeldButtonOrShiftShowsTheTagOfATargetOrATab)
{
    Tap(DIK_W);
    ASSERT_EQ(Panels().openPanelId, 12);
    Click(30, 385); // LOCAL CONTROL: the battery keeps the target given it
    PanelFrame::SelectedShip()->mainTargets[0] = w.ships[w.enemySide][0];
    auto area = [&](Rect r) {
        Frame();
        const Surface part = Part(game.engine.backBuffer, r);
        return std::vector<uint16_t>(part.Pixels(), part.Pixels() + part.PitchPixels() * part.Height());
    };
    const Rect targetTag { 192, 371, 192 + 174, 371 + 70 };
    Move(420, 400);
    const auto plain = area(targetTag);
    InjectMouseButton(1, true);
    const auto held = area(targetTag);
    EXPECT_NE(plain, held);
    Move(420, 440); // the second box: no second target
    EXPECT_EQ(area(targetTag), plain);
    InjectMouseButton(1, false);
    Frame();

    const Rect tabTag { 70, 247, 70 + 174, 247 + 70 };
    Move(140, 335); // the first tab
    const auto noTag = area(tabTag);
    InjectKey(DIK_LSHIFT, true);
    const auto shifted = area(tabTag);
    InjectKey(DIK_LSHIFT, false);
    Frame();
    EXPECT_NE(noTag, shifted);
}

TEST_F(BattleScreen, PanelHiddenAndShown)
{
    Tap(DIK_F2);
    EXPECT_EQ(game.interfaceHidden, 1);
    EXPECT_EQ(game.engine.viewportRect.bottom, 480);
    EXPECT_EQ(game.helpContext, 0);
    EXPECT_TRUE(MatchesGolden(game.engine.backBuffer, "panel_hidden"));
    // Opening a panel brings it back.
    Tap(DIK_N);
    EXPECT_EQ(game.interfaceHidden, 0);
    EXPECT_EQ(Panels().openPanelId, 1);
    EXPECT_EQ(game.engine.viewportRect.bottom, 320);
    // The map with the panel hidden brings the panel back too.
    Tap(DIK_F2);
    Tap(DIK_F1);
    EXPECT_EQ(w.mapShown, 1);
    EXPECT_EQ(game.interfaceHidden, 0);
    Tap(DIK_F1);
    EXPECT_EQ(w.mapShown, 0);
}

TEST_F(BattleScreen, HelpBoxAtTheRightEdge)
{
    BarOut();
    Move(630, 8);
    Frame();
    EXPECT_TRUE(MatchesGolden(Part(game.engine.backBuffer, Rect { 0, 0, 640, 60 }), "help_box_right_edge"));
}

TEST_F(BattleScreen, MessageLinesAndTicker)
{
    Ship* s = PanelFrame::SelectedShip();
    ASSERT_NE(s, nullptr);
    MessageQueue::Add(0, s, 0);
    MessageQueue::Add(1, s, 3);
    PostTickerMessage("Hipper fires at the Sheffield", 1, 6.0f);
    Frame();
    // The message lines top left, and the ticker's line over the view's bottom.
    EXPECT_TRUE(MatchesGolden(Part(game.engine.backBuffer, Rect { 0, 0, 320, 80 }), "message_lines"));
    EXPECT_TRUE(MatchesGolden(Part(game.engine.backBuffer, Rect { 0, 300, 640, 317 }), "ticker"));
    // Paused, the message lines do not age; the ticker does.
    const float before = MessageQueue::Entry(0).timeLeft;
    Frame();
    EXPECT_EQ(MessageQueue::Entry(0).timeLeft, before);
    EXPECT_LT(TickerHead()->life, 6.0f - kFrameTime);
}

TEST_F(BattleScreen, RedirectPages)
{
    // All Ships: a key held when it opened does not close it; the next press does.
    InjectKey(DIK_F5, true);
    Frame(3);
    EXPECT_EQ(game.redirect, 1);
    EXPECT_EQ(game.helpContext, 1);
    InjectKey(DIK_F5, false);
    Frame();
    EXPECT_EQ(game.redirect, 1);
    Tap(DIK_SPACE);
    EXPECT_EQ(game.redirect, 0);
    EXPECT_EQ(game.helpContext, 37);
    // Its Continue box closes it too.
    Tap(DIK_F5);
    Click(600, 440);
    EXPECT_EQ(game.redirect, 0);

    LogCapture log;
    game.redirect = 7;
    const int flips = game.updateFrameCount;
    Frame();
    EXPECT_TRUE(log.Contains("WARNING: Invalid redirect")) << log.Text();
    EXPECT_EQ(game.updateFrameCount, flips + 1);
    game.redirect = 0;
}

TEST_F(BattleScreen, FrameTimeIsMeasuredWhilePaused)
{
    game.fixedFrameTime = 0.0f;
    game.RestartFrameTimer();
    ASSERT_EQ(w.paused, 1);
    // Each frame finds 30 ms passed since the last.
    auto frame = [] {
        game.lastFrameStamp -= 30.0;
        Frame();
    };
    frame();
    EXPECT_GE(game.GetFrameTime(), 0.03f);
    // A held key's latch grows by the frame, so it acts once and not on every paused frame.
    InjectKey(DIK_P, true);
    frame();
    EXPECT_EQ(w.paused, 0);
    frame();
    frame();
    EXPECT_EQ(w.paused, 0);
    EXPECT_GT(game.keyRepeatTimers[DIK_P], 0.0f);
    InjectKey(DIK_P, false);
    frame();
    // The first step after the pause is one frame's, not the whole pause.
    EXPECT_GE(game.GetFrameTime(), 0.03f);
    EXPECT_LT(game.GetFrameTime(), 0.5f);
    game.fixedFrameTime = kFrameTime;
}

// The screen draws no random numbers and changes no battle state: the battle played through the
// screen, with panels, help, All Ships and the hidden panel, ends where the harness's does.
TEST_F(BattleScreen, ScriptedPlayEndsWithTheHarnessChecksum)
{
    int paused = 1, unpaused = 0;
    auto frame = [&](int count) {
        for (int i = 0; i < count; ++i) {
            Frame();
            (w.paused ? paused : unpaused) += 1;
        }
    };
    InjectKey(DIK_P, true);
    frame(1);
    InjectKey(DIK_P, false);
    frame(20);
    for (uint8_t key : { DIK_N, DIK_M, DIK_G, DIK_D }) {
        InjectKey(key, true);
        frame(1);
        InjectKey(key, false);
        frame(5);
    }
    Move(590, 380);
    InjectMouseButton(1, true);
    frame(10);
    InjectMouseButton(1, false);
    InjectKey(DIK_F5, true);
    frame(3);
    InjectKey(DIK_F5, false);
    frame(10);
    InjectKey(DIK_A, true);
    frame(1);
    InjectKey(DIK_A, false);
    frame(2);
    InjectKey(DIK_F2, true);
    frame(1);
    InjectKey(DIK_F2, false);
    frame(40);
    ASSERT_EQ(w.paused, 0);
    const uint32_t screen = BattleChecksum();
    const int total = paused + unpaused;

    FinishBattle(true);
    ASSERT_TRUE(StartHarnessBattle(kScenario, kSeed));
    // The screen's battle started paused for its first frames, as the player left it.
    w.paused = 1;
    for (int i = 0; i < paused; ++i)
        StepBattleFrame(kFrameTime);
    w.paused = 0;
    for (int i = 0; i < unpaused; ++i)
        StepBattleFrame(kFrameTime);
    EXPECT_EQ(BattleChecksum(), screen) << total << " frames";
    SetUpBattle();
}

} // namespace
