/*
 * Drives the input object with injected key, mouse and joystick events and checks the key array,
 * typed text, cursor and joystick values that come out. Injected events show there after Update,
 * so a test injects, updates and then reads. The cursor tests draw on the engine's back buffer:
 * DrawCursor saves the picture under the cursor and RestoreCursorBackground puts it back. Others
 * cover what Flip adds, the cursor and the Ctrl+X screenshots, and the loading of the standard
 * cursors.
 */
#include "EngineFixture.h"
#include "engine/Bitmap.h"
#include "engine/Cursors.h"
#include "platform/InputDevices.h"
#include "platform/Log.h"
#include "platform/VideoBackend.h"

#include <filesystem>

namespace {

using namespace platform;

class InputTest : public EngineTest {
protected:
    void SetUp() override
    {
        // The base SetUp comes first, since StartEngine writes its ini file into the folder made
        // there. input is borrowed from the engine and ends with it in TearDown.
        EngineTest::SetUp();
        StartEngine();
        input = engine->input.get();
    }

    // A cursor image of the given size: a frame of colour 0x1111 around black.
    std::unique_ptr<Surface> CursorImage(int w, int h)
    {
        auto s = std::make_unique<Surface>(w, h);
        s->Fill(0x1111);
        // An image of 2 pixels or less in a direction has no inside and stays solid.
        if (w > 2 && h > 2) {
            Rect inner { 1, 1, w - 1, h - 1 };
            s->Fill(0, &inner);
        }
        return s;
    }

    void PaintBackBuffer()
    {
        // The sum reaches 639 x 13 + 479 x 7 = 11660 at most, below 0x8000, so the top bit is set
        // in all background pixels and none can equal 0, the see-through colour, or the frame's
        // 0x1111.
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                engine->backBuffer.SetPixel(x, y, static_cast<uint16_t>(0x8000 | (x * 13 + y * 7)));
    }

    INPUT* input = nullptr;
};

TEST_F(InputTest, TypedTextFollowsTheFixedTable)
{
    struct TextCase {
        const char* name;
        std::vector<std::pair<uint8_t, bool>> events; // key code, down
        const char* expect;
    };
    // Shift keys are not released in their cases; they hold until the focus change that starts the
    // next one. In the enter case K is typed but not returned, since the line feed ends that read.
    const TextCase cases[] = {
        { "letters and digits",
            { { DIK_H, true }, { DIK_H, false }, { DIK_I, true }, { DIK_I, false }, { DIK_2, true },
                { DIK_SPACE, true } },
            "hi2 " },
        { "shift and 6", { { DIK_LSHIFT, true }, { DIK_6, true } }, "^" },
        { "shift and backslash is a small L", { { DIK_RSHIFT, true }, { DIK_BACKSLASH, true } }, "l" },
        { "shift and comma", { { DIK_LSHIFT, true }, { DIK_COMMA, true } }, "(" },
        { "brackets are parentheses", { { DIK_LBRACKET, true }, { DIK_RBRACKET, true } }, "()" },
        { "number pad", { { DIK_NUMPAD7, true }, { DIK_SUBTRACT, true }, { DIK_DECIMAL, true } }, "7-." },
        { "backspace is character 8", { { DIK_A, true }, { DIK_BACK, true } }, "a\b" },
        { "keys without a character are skipped", { { DIK_F1, true }, { DIK_UP, true }, { DIK_B, true } }, "b" },
        { "enter ends the text with a line feed", { { DIK_O, true }, { DIK_RETURN, true }, { DIK_K, true } }, "o\n" },
    };
    for (const TextCase& c : cases) {
        InjectFocus(false); // drops every key and the buffer between cases
        InjectFocus(true);
        PumpEvents();
        for (auto [code, down] : c.events)
            InjectKey(code, down);
        input->Update();
        char buffer[30];
        bool any = input->ReadText(buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.expect) << c.name;
        EXPECT_EQ(any, c.expect[0] != 0) << c.name;
    }
}

TEST_F(InputTest, ReadTextStopsAtItsSizeAndLeavesTheRest)
{
    // Presses only: with their releases 40 characters would not fit the 64-event buffer.
    for (int i = 0; i < 20; ++i) {
        InjectKey(DIK_A, true);
        InjectKey(DIK_B, true);
    }
    input->Update();
    char buffer[30];
    // A size of 30 holds 29 characters and the closing zero. 29 is odd, so the first read ends on
    // a and the second begins with b.
    ASSERT_TRUE(input->ReadText(buffer, 30));
    EXPECT_STREQ(buffer, "abababababababababababababababa" + 2); // 29 characters
    ASSERT_TRUE(input->ReadText(buffer, 30));
    EXPECT_STREQ(buffer, "bababababab"); // the 11 left of the 40 typed
    EXPECT_FALSE(input->ReadText(buffer, 30));
    EXPECT_STREQ(buffer, "");
    char one[1] = { 'x' };
    EXPECT_FALSE(input->ReadText(one, 1));
    EXPECT_EQ(one[0], 0);
}

// The folded entries follow the main keys both ways: DIK_ADD goes off again once DIK_EQUALS is
// released, so nothing sticks from one Update to the next.
TEST_F(InputTest, KeyArrayFoldsEqualsAndMinusIntoTheNumberPad)
{
    InjectKey(DIK_EQUALS, true);
    input->Update();
    EXPECT_TRUE(input->keys[DIK_ADD]);
    EXPECT_FALSE(input->keys[DIK_SUBTRACT]);
    EXPECT_TRUE(input->AnyKeyDown());
    InjectKey(DIK_EQUALS, false);
    InjectKey(DIK_MINUS, true);
    input->Update();
    EXPECT_FALSE(input->keys[DIK_ADD]);
    EXPECT_TRUE(input->keys[DIK_SUBTRACT]);
    InjectKey(DIK_MINUS, false);
    input->Update();
    EXPECT_FALSE(input->AnyKeyDown());
}

TEST_F(InputTest, CursorIsClampedTo633By473AndThePointerFollows)
{
    struct ClampCase {
        Point in, expect;
    } cases[] = {
        { { 700, 500 }, { 633, 473 } },
        { { 634, 100 }, { 633, 100 } },
        { { 100, 474 }, { 100, 473 } },
        { { 633, 473 }, { 633, 473 } },
        { { 0, 0 }, { 0, 0 } },
    };
    // The axes are clamped independently: (634, 100) loses one column and keeps its row. The
    // platform's own pointer has to move along with cursorX and cursorY, so both are compared.
    for (const ClampCase& c : cases) {
        InjectMouseMove(c.in.x, c.in.y);
        input->Update();
        EXPECT_EQ(input->cursorX, c.expect.x) << c.in.x << "," << c.in.y;
        EXPECT_EQ(input->cursorY, c.expect.y) << c.in.x << "," << c.in.y;
        EXPECT_EQ(CursorPosition().x, c.expect.x);
        EXPECT_EQ(CursorPosition().y, c.expect.y);
    }
}

TEST_F(InputTest, MouseButtonsReadAsTheFirstTwoButtonBytes)
{
    InjectMouseButton(0, true);
    input->Update();
    EXPECT_TRUE(input->mouseState.buttons[0]);
    EXPECT_FALSE(input->mouseState.buttons[1]);
    InjectMouseButton(0, false);
    InjectMouseButton(1, true);
    input->Update();
    EXPECT_FALSE(input->mouseState.buttons[0]);
    EXPECT_TRUE(input->mouseState.buttons[1]);
}

TEST_F(InputTest, SoftwareCursorSavesAndRestoresThePicturePixelForPixel)
{
    auto image = CursorImage(12, 19);
    CursorRecord table[3] = { { 12, 19, image.get(), 0 } };
    input->SetCursorTable(3, table);
    input->SetCursorShape(0);
    PaintBackBuffer();
    Surface before(640, 480);
    before.BltFast(0, 0, engine->backBuffer, nullptr);

    InjectMouseMove(100, 50);
    input->Update();
    input->DrawCursor(0);
    // The frame of the cursor is drawn; its black inside lets the picture through.
    EXPECT_EQ(engine->backBuffer.GetPixel(100, 50), 0x1111);
    // At (100, 50) a 12 x 19 cursor covers columns 100 to 111 and rows 50 to 68, so (111, 68) is
    // its last pixel and (112, 50) lies just outside.
    EXPECT_EQ(engine->backBuffer.GetPixel(111, 68), 0x1111);
    EXPECT_EQ(engine->backBuffer.GetPixel(105, 60), before.GetPixel(105, 60));
    EXPECT_EQ(engine->backBuffer.GetPixel(112, 50), before.GetPixel(112, 50));
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(input->saveBuffer.GetPixel(x, y), before.GetPixel(100 + x, 50 + y)) << x << "," << y;

    input->RestoreCursorBackground(0);
    int differences = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            differences += engine->backBuffer.GetPixel(x, y) != before.GetPixel(x, y);
    EXPECT_EQ(differences, 0);
}

TEST_F(InputTest, CursorAtTheRightEdgeIsCut)
{
    auto image = CursorImage(25, 25);
    CursorRecord table[1] = { { 25, 25, image.get(), 0 } };
    input->SetCursorTable(1, table);
    input->SetCursorShape(0);
    PaintBackBuffer();
    Surface before(640, 480);
    before.BltFast(0, 0, engine->backBuffer, nullptr);
    // The pointer is clamped to 633, so place the cursor as the game would see x = 630 and 633.
    for (int x : { 630, 633 }) {
        InjectMouseMove(x, 460);
        input->Update();
        input->DrawCursor(0);
        // At 630 there is room for 10 of the 25 columns, at 633 for 7. Rows are cut too, since 460
        // + 25 = 485 is past 480. Column 639 at row 460 shows the frame's top edge.
        EXPECT_EQ(input->lastCursorRect.left, x);
        EXPECT_EQ(input->lastCursorRect.right, 640) << "cut to " << 640 - x << " pixels";
        EXPECT_EQ(input->lastCursorRect.bottom, 480);
        EXPECT_EQ(engine->backBuffer.GetPixel(639, 460), 0x1111);
        input->RestoreCursorBackground(0);
        EXPECT_EQ(engine->backBuffer.GetPixel(639, 460), before.GetPixel(639, 460));
    }
}

TEST_F(InputTest, ShapeSelectionRules)
{
    auto arrow = CursorImage(10, 10);
    auto busy = CursorImage(8, 12);
    // Records past the second are zero-filled, so shape 5 is a valid index without an image.
    CursorRecord table[kCursorTableSize] = { { 10, 10, arrow.get(), 0 }, { 8, 12, busy.get(), 1 } };
    input->SetCursorTable(kCursorTableSize, table);
    input->SetCursorShape(1);
    EXPECT_EQ(input->cursorShape, 1);
    EXPECT_EQ(input->cursorWidth, 8);
    EXPECT_EQ(input->cursorImage, busy.get());
    // Shape 1 drawn at once onto the shown picture.
    EXPECT_EQ(engine->primary.GetPixel(0, 0), 0x1111);
    EXPECT_TRUE(input->cursorOnPrimary);

    // The same shape again does nothing, even after the fields were changed behind its back.
    input->cursorShape = 7;
    // SetCursorShape has to compare with the shape last asked for, not with the cursorShape field:
    // that says 7 here, and asking for 1 still changes nothing.
    input->SetCursorShape(1);
    EXPECT_EQ(input->cursorShape, 7);
    input->cursorShape = 1;

    // An empty record is selected, and nothing is drawn for it.
    input->SetCursorShape(5);
    EXPECT_EQ(input->cursorShape, 5);
    EXPECT_EQ(input->cursorImage, nullptr);
    engine->backBuffer.Fill(0x2222);
    input->DrawCursor(0);
    EXPECT_EQ(engine->backBuffer.GetPixel(0, 0), 0x2222);

    // An index outside the table keeps the last shape.
    input->SetCursorShape(10);
    EXPECT_EQ(input->cursorShape, 5);
}

TEST_F(InputTest, CursorLargerThanTheSaveBufferIsRefused)
{
    auto big = CursorImage(26, 10);
    auto small = CursorImage(4, 4);
    // A 25 x 25 cursor is accepted elsewhere, so 26 columns are one too many. Record 2 claims 8 x
    // 8 for a 4 x 4 image, more than the image holds. Refused records lose their image pointer and
    // then act like empty ones, while the valid one between them is kept.
    CursorRecord table[3] = { { 26, 10, big.get(), 0 }, { 4, 4, small.get(), 0 }, { 8, 8, small.get(), 0 } };
    LogCapture log;
    input->SetCursorTable(3, table);
    EXPECT_EQ(input->cursorTable[0].image, nullptr);
    EXPECT_EQ(input->cursorTable[1].image, small.get());
    EXPECT_EQ(input->cursorTable[2].image, nullptr) << "a shape larger than its own image";
    EXPECT_TRUE(log.Contains("INPUT::SetCursorTable() - cursor 0 of 26x10"));
    input->SetCursorShape(0);
    engine->backBuffer.Fill(0x2222);
    input->DrawCursor(0);
    EXPECT_EQ(engine->backBuffer.GetPixel(0, 0), 0x2222);
}

TEST_F(InputTest, FlipDrawsTheCursorUnlessTheBattleRunsToItsEnd)
{
    auto image = CursorImage(5, 5);
    CursorRecord table[1] = { { 5, 5, image.get(), 0 } };
    input->SetCursorTable(1, table);
    input->SetCursorShape(0);
    InjectMouseMove(20, 30);
    input->Update();
    input->RestoreCursorBackground(0);
    engine->backBuffer.Fill(0x2222);
    engine->Flip();
    Surface shown;
    ASSERT_TRUE(ReadWindowPicture(shown));
    EXPECT_EQ(shown.GetPixel(20, 30), 0x1111);
    EXPECT_EQ(shown.GetPixel(19, 30), 0x2222);

    // Static, so the hook below can read it without a capture.
    static bool runningToEnd;
    runningToEnd = true;
    FlipHooks hooks;
    hooks.runningToEnd = [] { return runningToEnd; };
    engine->SetFlipHooks(hooks);
    // The first cursor is taken off the back buffer, so one seen after the next Flip would have to
    // be drawn by that Flip.
    input->RestoreCursorBackground(0);
    engine->Flip();
    ASSERT_TRUE(ReadWindowPicture(shown));
    EXPECT_EQ(shown.GetPixel(20, 30), 0x2222);
}

TEST_F(InputTest, CtrlXWritesOneScreenshotPerFrame)
{
    // The counter and writer are shared beyond this test, so they are reset here to start file
    // names at 0 and again at the end.
    GameScreenShots().counter = 0;
    GameScreenShots().writer.reset();
    engine->backBuffer.Fill(0xFFFF);
    engine->Flip();
    EXPECT_FALSE(std::filesystem::exists("ScreenShot0.bmp"));
    for (int press = 0; press < 2; ++press) {
        InjectKey(DIK_LCONTROL, true);
        InjectKey(DIK_X, true);
        input->Update();
        engine->Flip();
        InjectKey(DIK_X, false);
        InjectKey(DIK_LCONTROL, false);
        input->Update();
        engine->Flip();
    }
    EXPECT_TRUE(std::filesystem::exists("ScreenShot0.bmp"));
    EXPECT_TRUE(std::filesystem::exists("ScreenShot1.bmp"));
    EXPECT_FALSE(std::filesystem::exists("ScreenShot2.bmp"));
    EXPECT_EQ(std::filesystem::file_size("ScreenShot1.bmp"), 921654u);
    // Held keys write one file on every frame.
    InjectKey(DIK_RCONTROL, true);
    InjectKey(DIK_X, true);
    // A Flip does not wait for a new press: three frames with the keys held add files 2, 3 and 4,
    // which leaves the counter at 5. The right Ctrl key counts as well as the left.
    for (int frame = 0; frame < 3; ++frame) {
        input->Update();
        engine->Flip();
    }
    EXPECT_TRUE(std::filesystem::exists("ScreenShot4.bmp"));
    EXPECT_EQ(GameScreenShots().counter, 5);
    GameScreenShots().writer.reset();
    GameScreenShots().counter = 0;
}

TEST_F(InputTest, StandardCursorsLoadFromBitmaps)
{
    std::vector<uint8_t> rgb(12 * 19 * 3, 0);
    rgb[0] = 255;
    WriteBmp24("Bitmaps/MouseCursor.BMP", 12, 19, rgb);
    WriteBmp24("Bitmaps/MouseCursorLoading.BMP", 15, 22, std::vector<uint8_t>(15 * 22 * 3, 0));
    CursorImages cursors;
    LogCapture log;
    // A file that cannot be loaded turns the result false, but the other cursors are still loaded
    // and their records can be used; the failed one keeps a null image.
    EXPECT_FALSE(LoadCursorImages(*engine, cursors)) << "the upside-down arrow is missing";
    EXPECT_TRUE(log.Contains("MouseCursorUpsideDown.BMP"));
    EXPECT_EQ(cursors.table[0].width, 12);
    EXPECT_EQ(cursors.table[0].height, 19);
    EXPECT_EQ(cursors.table[1].systemCursor, 1);
    EXPECT_EQ(cursors.table[2].image, nullptr);
    EXPECT_EQ(cursors.table[0].image->GetPixel(0, 0), 0xF800);
    input->SetCursorTable(kCursorTableSize, cursors.table);
    input->SetCursorShape(0);
    EXPECT_EQ(input->cursorImage, cursors.images[0].get());
}

} // namespace

namespace {

TEST_F(InputTest, JoystickAxesAreRescaledAroundTheirCentre)
{
    platform::detail::OnJoystickPresent(true);
    platform::detail::OnJoystickAxis(0, 32767); // full right
    platform::detail::OnJoystickAxis(1, 3000); // inside the dead zone
    platform::detail::OnJoystickAxis(2, -32768); // full back
    // A second input object is made after the joystick is reported present, because
    // joystickPresent is already expected before the first Update.
    INPUT stick(engine.get());
    ASSERT_TRUE(stick.joystickPresent);
    EXPECT_EQ(stick.joystickRange[0], platform::kJoystickRange);
    stick.Update();
    // No scale set: every axis reads 0 x value / range - 0.
    EXPECT_EQ(stick.joystickState.x, 0);
    stick.SetJoystickScale(100, 100, 200);
    stick.Update();
    // An axis reads value x scale / range - scale / 2. Full right is the whole range, so 100 - 50
    // = 50; full back is 0, so z gives 0 - 100 = -100.
    EXPECT_EQ(stick.joystickState.x, 50);
    // Inside the dead zone the axis sits at range / 2; the formula is spelled out because integer
    // division rounds when the range is odd.
    EXPECT_EQ(stick.joystickState.y, 100 * (platform::kJoystickRange / 2) / platform::kJoystickRange - 50);
    EXPECT_EQ(stick.joystickState.z, -100);
    platform::detail::OnJoystickPresent(false);
    stick.Update();
    EXPECT_FALSE(stick.joystickPresent);
}

} // namespace
