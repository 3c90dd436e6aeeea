/*
 * Builds a small screen record, feeds it scripted pointer frames and checks which handlers ran,
 * which states changed and what was drawn. RunFrame loads bitmaps when needed, offers a new press
 * to the screen's handler and then to the buttons under the pointer, topmost first, and draws. The
 * handlers log into a shared list and return answers the tests set beforehand, so both are reset
 * before each ScreenRun test. The ScreenTable tests damage fresh records to prove that the
 * start-up check reports them.
 */
#include "engine/Screen.h"

#include "UiKitFixtures.h"
#include "engine/GeneralPopup.h"
#include "platform/Log.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using uikit::Frame;

std::vector<std::string> events;
// The handlers are free functions without access to the fixture, so tests choose their answers
// through these globals. They must be set before the frame that clicks.
int32_t lowerAnswer = 1;
int32_t upperAnswer = 1;
int32_t screenClickAnswer = 1;

// Logs "who:event" and passes the answer through, so a handler can record and reply in one
// expression. A click is event 0, hence "lower:0" in the expectations.
int32_t Record(const char* who, int32_t event, int32_t answer)
{
    events.push_back(std::string(who) + ":" + std::to_string(event));
    return answer;
}

int32_t ScreenHandler(int32_t, int32_t, int32_t, int32_t event)
{
    // Every event is logged, but only a click gets the adjustable answer; anything else lets the
    // screen carry on.
    return Record("screen", event, event == ScreenEventClick ? screenClickAnswer : ScreenGoOn);
}

int32_t LowerHandler(int32_t, int32_t, int32_t, int32_t event)
{
    return event == ScreenEventClick ? Record("lower", event, lowerAnswer) : ScreenGoOn;
}

int32_t UpperHandler(int32_t, int32_t, int32_t, int32_t event)
{
    return event == ScreenEventClick ? Record("upper", event, upperAnswer) : ScreenGoOn;
}

void Name(ScreenElement& e, const char* name, const char* bitmap)
{
    // snprintf cuts a long name to the array and still terminates it.
    std::snprintf(e.name, sizeof(e.name), "%s", name);
    std::snprintf(e.bitmap, sizeof(e.bitmap), "%s", bitmap);
}

// A small screen: a background, two overlapping two-state buttons, a three-way
// selector whose third choice is switched off, and a picture shown only while
// the lower button is down and the selector is visible.
Screen MakeTestScreen()
{
    Screen s;
    std::snprintf(s.folder, sizeof(s.folder), "Options\\");
    s.handler = ScreenHandler;
    Name(s.elements[0], "BG", "Back.bmp");
    s.elements[0].rects[0] = Rect { 0, 0, 100, 100 };

    ScreenElement& lower = s.elements[1];
    Name(lower, "Lower", "Buttons.bmp");
    lower.kind = ElementButton;
    lower.stateCount = 2;
    lower.clickSound = true;
    lower.rects[0] = Rect { 0, 0, 20, 10 };
    lower.rects[1] = Rect { 0, 10, 20, 20 };
    // Both states share one point, so the button changes its picture without moving. It covers x
    // 10 to 30 and the upper one x 20 to 40: (25, 15) hits both, (12, 12) this one alone.
    lower.points[0] = lower.points[1] = Point { 10, 10 };
    lower.handler = LowerHandler;

    ScreenElement& upper = s.elements[2];
    Name(upper, "Upper", "BUTTONS.BMP"); // same bitmap, other case: shared
    upper.kind = ElementButton;
    upper.stateCount = 2;
    upper.rects[0] = Rect { 0, 0, 20, 10 };
    upper.rects[1] = Rect { 0, 10, 20, 20 };
    upper.points[0] = upper.points[1] = Point { 20, 10 };
    upper.handler = UpperHandler;

    ScreenElement& selector = s.elements[3];
    Name(selector, "Selector", "Select.bmp");
    selector.kind = ElementSelector;
    selector.clickSound = true;
    for (int i = 0; i < 3; ++i) {
        // The source strips lie 10 pixels apart in the bitmap, the choices 20 apart on screen, at
        // y 10, 30 and 50.
        selector.rects[i] = Rect { 0, 10 * i, 10, 10 * i + 10 };
        selector.points[i] = Point { 60, 10 + 20 * i };
    }
    // A left edge of -1 marks a choice as absent, although its point at (60, 50) stays filled in.
    selector.rects[2].left = -1;
    selector.rects[3].left = -1;

    ScreenElement& lamp = s.elements[4];
    Name(lamp, "Lamp", "Lamp.bmp");
    lamp.rects[0] = Rect { 0, 0, 5, 5 };
    lamp.points[0] = Point { 90, 90 };
    lamp.conditionCount = 2;
    // A condition names an element, a state and whether that state is wanted. This one needs the
    // lower button in state 1.
    lamp.conditions[0] = ScreenCondition { 1, 1, true };
    // The selector has no state 99, so "not in 99" holds whenever it is visible. That ties the
    // lamp to the selector's visibility alone.
    lamp.conditions[1] = ScreenCondition { 3, 99, false };
    return s;
}

class ScreenRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        events.clear();
        lowerAnswer = upperAnswer = screenClickAnswer = ScreenGoOn;
        host.AddBitmap("Options\\Back.bmp", 100, 100, platform::Rgb565(40, 40, 40));
        host.AddBitmap("Options\\Buttons.bmp", 20, 20, platform::Rgb565(200, 0, 0));
        host.AddBitmap("Options\\Select.bmp", 10, 30, platform::Rgb565(0, 200, 0));
        host.AddBitmap("Options\\Lamp.bmp", 5, 5, platform::Rgb565(255, 255, 255));
        screen = MakeTestScreen();
        ASSERT_TRUE(Screen::CheckTable(screen, "test screen"));
    }

    void Run(std::vector<Frame> frames)
    {
        // The count is taken first because the vector is moved into the host on the next line.
        const size_t count = frames.size();
        host.Script(std::move(frames));
        for (size_t i = 0; i < count; ++i)
            Screen::RunFrame(screen);
    }

    // Declared before the screen, so it is destroyed after it.
    uikit::ScriptedHost host;
    Screen screen;
};

TEST_F(ScreenRun, ScriptedClicksReachTheTopmostButtonFirst)
{
    Run({
        { 25, 15, true }, // inside both buttons (edges included): upper first, then lower
        { 25, 15, true }, // still held: no second click
        { 25, 15, false }, { 12, 12, true }, // lower alone
    });
    const std::vector<std::string> clicks = [] {
        std::vector<std::string> out;
        // Other events of the screen's handler are filtered out; ":0" matches clicks alone.
        for (const std::string& e : events)
            if (e.find(":0") != std::string::npos)
                out.push_back(e);
        return out;
    }();
    // The first press toggles both buttons and the second only the lower one, which returns to 0
    // while the upper stays at 1.
    EXPECT_EQ(clicks, (std::vector<std::string> { "screen:0", "upper:0", "lower:0", "screen:0", "lower:0" }));
    EXPECT_EQ(screen.elements[1].state, 0); // toggled twice
    EXPECT_EQ(screen.elements[2].state, 1);
    EXPECT_EQ(host.clicks, 2); // only the lower button has the sound
    EXPECT_TRUE(screen.loaded);
    // Both buttons share one picture.
    EXPECT_EQ(screen.elements[1].surface, screen.elements[2].surface);
}

TEST_F(ScreenRun, AButtonHeldWhenTheScreenOpensClicksOnlyAfterItIsLetGo)
{
    const auto lowerClicks = [] {
        int n = 0;
        for (const std::string& e : events)
            n += e == "lower:0";
        return n;
    };
    // The press that closed the screen before is still down when this one opens.
    Run({ { 12, 12, true } });
    // Stands for a screen being opened: a button that is down at this moment must be released
    // before it can click.
    ResetTextInput(screen);
    Run({ { 12, 12, true }, { 12, 12, true } });
    // The one click comes from the first Run; the two held frames after the reset add none.
    EXPECT_EQ(lowerClicks(), 1);
    Run({ { 12, 12, false }, { 12, 12, true } });
    EXPECT_EQ(lowerClicks(), 2);
    // Opened with the button up, the first press clicks.
    Run({ { 12, 12, false } });
    // Here the reset happens with the button up, so no release is needed before the next press
    // counts.
    ResetTextInput(screen);
    Run({ { 12, 12, true } });
    EXPECT_EQ(lowerClicks(), 3);
}

TEST_F(ScreenRun, UpperHandlerClosingStopsTheWalk)
{
    // The upper button is asked first, so its closing answer must keep the lower one from
    // toggling.
    upperAnswer = ScreenClose;
    Run({ { 25, 15, true } });
    EXPECT_EQ(screen.elements[1].state, 0);
    EXPECT_FALSE(screen.loaded); // a closing screen lets go of its bitmaps
}

TEST_F(ScreenRun, RefusedClickChangesNothingAndScreenCanSwallowClicks)
{
    lowerAnswer = ScreenRefuse;
    Run({ { 12, 12, true } });
    EXPECT_EQ(screen.elements[1].state, 0);
    // The lower button has a click sound, so silence here shows that the refusal suppressed it.
    EXPECT_EQ(host.clicks, 0);

    lowerAnswer = ScreenGoOn;
    screenClickAnswer = ScreenRefuse;
    // The earlier press is still down, so a released frame is needed before the screen's refusal
    // can be tested with a new click.
    Run({ { 12, 12, false }, { 12, 12, true } });
    EXPECT_EQ(screen.elements[1].state, 0);
}

TEST_F(ScreenRun, SelectorOffersOnlyItsListedChoices)
{
    // (62, 32) lies in the second choice, which starts at (60, 30). (62, 52) is where the third
    // would be; it must neither change the state nor sound.
    Run({ { 62, 32, true }, { 0, 0, false }, { 62, 52, true } });
    // The second rectangle chose state 1; the third choice is switched off.
    EXPECT_EQ(screen.elements[3].state, 1);
    EXPECT_EQ(host.clicks, 1);
}

TEST_F(ScreenRun, ConditionsFollowOtherElementsAndDrawTheLamp)
{
    EXPECT_FALSE(Screen::IsElementVisible(screen, 4));
    // One frame is enough: the click sets the lower button to 1 before drawing, so the lamp
    // appears in the same picture.
    Run({ { 12, 12, true } });
    EXPECT_TRUE(Screen::IsElementVisible(screen, 4));
    EXPECT_EQ(host.back.GetPixel(92, 92), platform::Rgb565(255, 255, 255));
    // Hiding the selector hides the lamp too, whatever the states.
    screen.elements[3].shown = false;
    EXPECT_FALSE(Screen::IsElementVisible(screen, 4));
}

TEST_F(ScreenRun, RedrawKeepsALoadedScreenLoaded)
{
    // The number is how many times the picture is flipped. A screen that was not loaded is let go
    // again afterwards, while one loaded beforehand keeps its bitmaps.
    Screen::Redraw(screen, 3);
    EXPECT_FALSE(screen.loaded);
    EXPECT_EQ(host.flips, 3);
    Screen::LoadSurfaces(screen);
    Screen::Redraw(screen, 2);
    EXPECT_TRUE(screen.loaded);
}

TEST(ScreenTable, StartUpCheckFindsBrokenRecords)
{
    // Each case damages one thing in an otherwise valid record and names a piece of the expected
    // log line. For example, two states are numbered 0 and 1, so starting in state 2 is an error.
    const struct {
        const char* fault;
        void (*breakIt)(Screen&);
    } cases[] = {
        { "depend on themselves",
            [](Screen& s) {
                // Element 4 already depends on element 1, so this closes the circle 1, 4, 1.
                s.elements[1].conditionCount = 1;
                s.elements[1].conditions[0] = ScreenCondition { 4, 0, true };
            } },
        { "past the end of the list",
            [](Screen& s) {
                // The test screen fills elements 0 to 4, so 7 refers to nothing.
                s.elements[2].conditionCount = 1;
                s.elements[2].conditions[0] = ScreenCondition { 7, 0, true };
            } },
        { "condition count outside", [](Screen& s) { s.elements[4].conditionCount = 6; } },
        { "state count outside", [](Screen& s) { s.elements[1].stateCount = 11; } },
        { "starts in a state it does not have", [](Screen& s) { s.elements[2].state = 2; } },
        { "selector without choices", [](Screen& s) { s.elements[3].rects[0].left = -1; } },
        { "no terminated bitmap name", [](Screen& s) { s.elements[0].bitmap[0] = '\0'; } },
        { "parents form a loop", [](Screen& s) { s.parent = &s; } },
    };
    for (const auto& k : cases) {
        Screen s = MakeTestScreen();
        k.breakIt(s);
        // A new capture for each case keeps one fault's text from satisfying the next.
        platform::LogCapture log;
        EXPECT_FALSE(Screen::CheckTable(s, "broken")) << k.fault;
        EXPECT_TRUE(log.Contains(k.fault)) << log.Text();
    }
}

TEST(ScreenTable, RegisteredRecordsAreCheckedTogether)
{
    // The popup's record is registered by its owner; a broken one joins it here.
    RegisterGeneralPopupScreen();
    EXPECT_TRUE(CheckScreenTables());
    // Static because its address is registered and has to stay valid after this test returns.
    static Screen broken = MakeTestScreen();
    broken.elements[1].stateCount = 0;
    RegisterScreenTable(&broken, "broken test screen");
    // Registering the same record twice must not have it checked twice.
    RegisterScreenTable(&broken, "broken test screen");
    platform::LogCapture log;
    EXPECT_FALSE(CheckScreenTables());
    // Equal first and last positions mean the name occurs at most once; the next check rules out
    // that it is missing.
    EXPECT_EQ(log.Text().find("broken test screen"), log.Text().rfind("broken test screen")) << "checked once";
    EXPECT_TRUE(log.Contains("broken test screen"));
    // The record stays registered, so it is repaired for any later check of all tables.
    broken.elements[1].stateCount = 2;
}

TEST(ScreenTable, ConditionLoopNeverRecursesForever)
{
    // CheckTable is left out on purpose, so the loop between elements 1 and 4 reaches the
    // visibility test itself, which has to end and answer false.
    Screen s = MakeTestScreen();
    s.elements[1].conditionCount = 1;
    s.elements[1].conditions[0] = ScreenCondition { 4, 0, false };
    EXPECT_FALSE(Screen::IsElementVisible(s, 4));
}

} // namespace
