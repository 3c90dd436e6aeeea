/*
 * Runs table-driven screens: each frame reads the input, passes typed text and clicks to handlers,
 * then draws the parents and the screen itself. RunModal keeps the loop until a handler closes the
 * screen, while RunFrame does one frame for a caller with its own loop. An element's state picks
 * its rectangle and point and also decides, through conditions, whether other elements are
 * visible. Clicks change states, so a click can alter what the same frame draws. Records
 * registered at start-up can be checked together before use.
 */
#include "engine/Screen.h"

#include "engine/UiHost.h"
#include "platform/Log.h"
#include "platform/Time.h"

#include <cstring>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

namespace {

// One buffer serves all screens, and every read overwrites it. The extra byte holds the terminator
// of a full 48-character text.
char screenTypedText[kTypedTextSize + 1] = {};

using engine::Ui;

// Deeper than any real chain of conditions or parents; stops a bad record from recursing without end.
constexpr int kMaxDepth = Screen::kMaxElements + 1;

// The state indexes both rects and points, so this must hold before either is read with it.
bool StateInRange(const ScreenElement& e)
{
    return e.state >= 0 && e.state < ScreenElement::kMaxStates;
}

// Walks the conditions recursively: an element is visible when it is shown, each condition holds
// and each element it depends on is itself visible. Conditions that depend on each other run into
// the depth limit and come out as hidden.
bool VisibleAt(const Screen& screen, int index, int depth)
{
    if (depth > kMaxDepth || index < 0 || index >= Screen::kMaxElements)
        return false;
    const ScreenElement& e = screen.elements[index];
    if (!e.shown)
        return false;
    // Clamped to 0..5 so that a bad count cannot read past the conditions array.
    const int conditions = e.conditionCount < 0            ? 0
        : e.conditionCount > ScreenElement::kMaxConditions ? ScreenElement::kMaxConditions
                                                           : e.conditionCount;
    for (int c = 0; c < conditions; ++c) {
        const ScreenCondition& cond = e.conditions[c];
        // An unused slot counts as met.
        if (cond.element < 0)
            continue;
        if (cond.element >= Screen::kMaxElements || !VisibleAt(screen, cond.element, depth + 1))
            return false;
        // With value 2 and mustEqual set, the element shows only while the other one is in state
        // 2; with mustEqual clear it shows in every state but 2.
        const bool equal = screen.elements[cond.element].state == cond.value;
        if (equal != cond.mustEqual)
            return false;
    }
    return true;
}

// Draws the parent chain first, so this screen lies on top of it. The parents' answers are
// dropped; only the result of the screen asked for reaches the caller.
int32_t DrawAt(Screen& screen, int x, int y, int depth)
{
    if (screen.parent && depth < kMaxDepth)
        DrawAt(*screen.parent, x, y, depth + 1);
    if (screen.handler) {
        // Any answer but go on skips this screen's elements and its after-draw event, though the
        // parents are already on the picture.
        int32_t result = screen.handler(x, y, -1, ScreenEventBeforeDraw);
        if (result != ScreenGoOn)
            return result;
    }
    const int count = screen.ElementCount();
    // Three separate passes: all before-draw handlers run before the first element is painted, and
    // all after-draw handlers follow the last. Visibility is asked again in each pass because a
    // handler may have changed a state or a shown flag.
    for (int i = 0; i < count; ++i)
        if (Screen::IsElementVisible(screen, i) && screen.elements[i].handler)
            screen.elements[i].handler(x, y, i, ScreenEventBeforeDraw);
    for (int i = 0; i < count; ++i)
        if (Screen::IsElementVisible(screen, i))
            Screen::DrawElement(screen, screen.elements[i], x, y, i);
    for (int i = 0; i < count; ++i)
        if (Screen::IsElementVisible(screen, i) && screen.elements[i].handler)
            screen.elements[i].handler(x, y, i, ScreenEventAfterDraw);
    if (screen.handler)
        return screen.handler(x, y, -1, ScreenEventAfterDraw);
    return ScreenGoOn;
}

void PlayClick(const ScreenElement& e)
{
    if (e.clickSound && Ui().playClickSound)
        Ui().playClickSound();
}

// The frame's input: cursor, hover count, the pressed edge of the left button, messages.
bool ReadInput(Screen& screen, Point& cursor)
{
    cursor = engine::UiCursor();
    // Counts the frames in a row with the cursor at rest; any movement starts again from 0.
    if (cursor.x == screen.lastCursorX && cursor.y == screen.lastCursorY)
        ++screen.hoverFrames;
    else
        screen.hoverFrames = 0;
    screen.lastCursorX = cursor.x;
    screen.lastCursorY = cursor.y;

    if (Ui().updateInput)
        Ui().updateInput();
    bool pressed = false;
    const bool down = Ui().leftButtonDown && Ui().leftButtonDown();
    // The latch turns a held button into a single press: held for three frames, it gives true,
    // false, false. Only a frame with the button up arms it again.
    if (down && !screen.buttonLatch) {
        screen.buttonLatch = true;
        pressed = true;
    } else if (!down) {
        screen.buttonLatch = false;
    }
    if (Ui().pumpMessages)
        Ui().pumpMessages();
    return pressed;
}

// Returns the number of characters, 0 when there is no text source. The buffer is cleared first,
// so old text never outlives a read.
int ReadTypedText()
{
    std::memset(screenTypedText, 0, sizeof(screenTypedText));
    if (!Ui().readTypedText)
        return 0;
    int count = Ui().readTypedText(screenTypedText, kTypedTextSize);
    // The count is forced into 0..48 because it indexes the terminator; 48 is the last byte of the
    // buffer.
    if (count < 0)
        count = 0;
    if (count > kTypedTextSize)
        count = kTypedTextSize;
    screenTypedText[count] = '\0';
    return count;
}

// Depth-first walk along the conditions; meeting an element that is still on the path means a
// cycle, as when 1 depends on 2 and 2 on 1. Marks must be zeroed before the first call and kept
// between calls, so that finished elements are not walked again.
bool HasCycle(const Screen& screen, int index, int count, int* marks)
{
    // 1: on the current path, 2: done.
    if (marks[index] == 1)
        return true;
    if (marks[index] == 2)
        return false;
    marks[index] = 1;
    const ScreenElement& e = screen.elements[index];
    for (int c = 0; c < e.conditionCount && c < ScreenElement::kMaxConditions; ++c) {
        const int target = e.conditions[c].element;
        if (target >= 0 && target < count && HasCycle(screen, target, count, marks))
            return true;
    }
    marks[index] = 2;
    return false;
}

} // namespace

const char* ScreenTypedText()
{
    return screenTypedText;
}

// A gap in the list cuts off everything behind it: those elements are neither drawn, clicked nor
// loaded.
int Screen::ElementCount() const
{
    int count = 0;
    while (count < kMaxElements && elements[count].name[0] != '\0')
        ++count;
    return count;
}

bool Screen::IsElementVisible(const Screen& screen, int element)
{
    return VisibleAt(screen, element, 0);
}

// A refusal from the before-element event drops the picture and the after-element event as well.
// Without a surface or a valid state only the picture is left out, and the handler still gets both
// events.
void Screen::DrawElement(Screen& screen, ScreenElement& element, int x, int y, int index)
{
    if (element.handler && element.handler(x, y, index, ScreenEventBeforeElement) == ScreenRefuse)
        return;
    platform::Surface* back = Ui().backBuffer;
    if (back && element.surface && StateInRange(element)) {
        const Point& at = element.points[element.state];
        const Rect& src = element.rects[element.state];
        // The target takes its size from the source, so nothing is scaled: a source of 20..60 by
        // 0..30 at point (100, 50) fills 100..140 by 50..80.
        Rect dst { at.x, at.y, at.x + (src.right - src.left), at.y + (src.bottom - src.top) };
        back->Blt(&dst, *element.surface, &src, platform::BltKeySrc);
    }
    if (element.handler)
        element.handler(x, y, index, ScreenEventAfterElement);
}

int32_t Screen::Draw(Screen& screen, int x, int y)
{
    return DrawAt(screen, x, y, 0);
}

// Gives each element with a bitmap name its surface. Loading a screen that is already loaded
// releases the old surfaces first.
void Screen::LoadSurfaces(Screen& screen)
{
    if (Ui().busyCursor)
        Ui().busyCursor(true);
    if (screen.loaded)
        ReleaseSurfaces(screen);
    const int count = screen.ElementCount();
    for (int i = 0; i < count; ++i) {
        ScreenElement& e = screen.elements[i];
        e.surface.reset();
        if (e.bitmap[0] == '\0')
            continue;
        // Elements that name the same bitmap, ignoring case, share one surface, so the file is
        // loaded once and changes to its pixels show in all of them.
        for (int j = 0; j < i; ++j) {
            if (screen.elements[j].surface && strcasecmp(screen.elements[j].bitmap, e.bitmap) == 0) {
                e.surface = screen.elements[j].surface;
                break;
            }
        }
        if (e.surface)
            continue;
        auto picture = std::make_shared<platform::Surface>();
        // A failed load leaves the surface empty; DrawElement then skips the picture.
        if (engine::UiLoadBitmap(std::string(screen.folder) + e.bitmap, *picture))
            e.surface = std::move(picture);
    }
    // Set even when some bitmaps failed, so RunFrame does not try to load them again every frame.
    screen.loaded = true;
    if (Ui().busyCursor)
        Ui().busyCursor(false);
}

void Screen::ReleaseSurfaces(Screen& screen)
{
    if (!screen.loaded)
        return;
    // Drops only this screen's references; a surface goes away with its last holder.
    for (ScreenElement& e : screen.elements)
        e.surface.reset();
    screen.loaded = false;
}

// Offers the press to the screen handler first, whose refuse or close ends the click there. Then
// it walks the elements from last to first, because later ones are drawn on top. A hit does not
// end the walk, so overlapping elements can each receive the click.
int32_t Screen::HandleClick(Screen& screen, int x, int y, bool pressed, bool latch)
{
    int32_t result = ScreenGoOn;
    if (screen.handler && pressed) {
        result = screen.handler(x, y, -1, ScreenEventClick);
        if (result == ScreenRefuse || result == ScreenClose)
            return result;
    }
    if (!(pressed && latch))
        return result;
    for (int i = screen.ElementCount() - 1; i >= 0; --i) {
        if (!IsElementVisible(screen, i))
            continue;
        ScreenElement& e = screen.elements[i];
        if (e.kind == ElementButton) {
            if (!StateInRange(e))
                continue;
            const Rect& r = e.rects[e.state];
            const Point& at = e.points[e.state];
            // Both edges count as inside: at x 10 with a width of 40, x from 10 to 50 hits.
            const bool inside
                = x >= at.x && x <= at.x + (r.right - r.left) && y >= at.y && y <= at.y + (r.bottom - r.top);
            if (!inside)
                continue;
            const int32_t answer = e.handler ? e.handler(x, y, i, ScreenEventClick) : ScreenGoOn;
            if (answer == ScreenClose)
                return ScreenClose;
            // A refusing handler keeps the state and the sound as they were; a button without a
            // handler goes on by itself.
            if (answer == ScreenGoOn) {
                // Steps through the states in a ring: with three, 0, 1, 2, then 0 again. A count
                // below 1 is taken as 1 to avoid dividing by zero.
                const int32_t states = e.stateCount > 0 ? e.stateCount : 1;
                e.state = (e.state + 1) % states;
                PlayClick(e);
            }
        } else if (e.kind == ElementSelector) {
            // All choices can be hit at any time, not just the current one. A left edge of -1 ends
            // the list, and the first choice under the mouse wins.
            for (int s = 0; s < ScreenElement::kMaxStates && e.rects[s].left != -1; ++s) {
                const Rect& r = e.rects[s];
                const Point& at = e.points[s];
                if (x < at.x || x > at.x + (r.right - r.left) || y < at.y || y > at.y + (r.bottom - r.top))
                    continue;
                const int32_t answer = e.handler ? e.handler(x, y, i, ScreenEventClick) : ScreenGoOn;
                if (answer == ScreenGoOn) {
                    e.state = s;
                    PlayClick(e);
                }
                break;
            }
        }
    }
    return result;
}

// The first call loads the surfaces and sends the start event. Closing releases them, so a later
// call starts the screen afresh.
bool Screen::RunFrame(Screen& screen)
{
    bool closing = false;
    if (!screen.loaded) {
        LoadSurfaces(screen);
        if (screen.handler && screen.handler(-1, -1, -1, ScreenEventStart) == ScreenClose)
            closing = true;
    }
    Point cursor;
    const bool pressed = ReadInput(screen, cursor);
    if (screen.textInput && ReadTypedText() > 0 && screen.handler
        && screen.handler(cursor.x, cursor.y, -1, ScreenEventTyped) == ScreenClose)
        closing = true;
    // Once closing is set the click is skipped, but the screen is still drawn, which is why the
    // release waits until the end.
    if (!closing && HandleClick(screen, cursor.x, cursor.y, pressed, screen.buttonLatch) == ScreenClose)
        closing = true;
    if (Draw(screen, cursor.x, cursor.y) == ScreenClose)
        closing = true;
    if (closing)
        ReleaseSurfaces(screen);
    return true;
}

// Blocks until a click, the start event or drawing answers with close. The start event is sent
// even if the surfaces were loaded before.
bool Screen::RunModal(Screen& screen)
{
    // Throws away text typed before the screen opened.
    if (screen.textInput)
        ReadTypedText();
    if (Ui().stopFade)
        Ui().stopFade();
    if (!screen.loaded)
        LoadSurfaces(screen);
    bool closed = screen.handler && screen.handler(-1, -1, -1, ScreenEventStart) == ScreenClose;
    while (!closed) {
        Point cursor;
        const bool pressed = ReadInput(screen, cursor);
        if (screen.textInput && ReadTypedText() > 0 && screen.handler)
            screen.handler(cursor.x, cursor.y, -1, ScreenEventTyped);
        if (HandleClick(screen, cursor.x, cursor.y, pressed, screen.buttonLatch) == ScreenClose)
            closed = true;
        if (Draw(screen, cursor.x, cursor.y) == ScreenClose)
            closed = true;
        // Drawn after the screen and before the flip, so the help lies on top of the finished
        // picture.
        if (Ui().drawHoverHelp)
            Ui().drawHoverHelp();
        if (Ui().flip)
            Ui().flip();
    }
    // The end event comes before the release, so the handler still finds the surfaces loaded.
    if (screen.handler)
        screen.handler(-1, -1, -1, ScreenEventEnd);
    ReleaseSurfaces(screen);
    platform::Sleep(250);
    return true;
}

// Draws without reading input; handlers get -1, -1 as the cursor. Surfaces are released only if
// they were loaded here, so a screen in use keeps its own.
void Screen::Redraw(Screen& screen, int frames)
{
    const bool loadedHere = !screen.loaded;
    if (loadedHere)
        LoadSurfaces(screen);
    for (int i = 0; i < frames; ++i) {
        Draw(screen, -1, -1);
        if (Ui().drawHoverHelp)
            Ui().drawHoverHelp();
        if (Ui().flip)
            Ui().flip();
    }
    if (loadedHere)
        ReleaseSurfaces(screen);
}

// Resets the button latch, hover count and last cursor position too, not just the text. The text
// read here discards pending typing.
void ResetTextInput(Screen& screen)
{
    // A button still held from the screen before must be let go first, or its press clicks here too.
    screen.buttonLatch = Ui().leftButtonDown && Ui().leftButtonDown();
    screen.hoverFrames = 0;
    screen.lastCursorX = -1;
    screen.lastCursorY = -1;
    if (screen.textInput)
        ReadTypedText();
}

bool Screen::CheckTable(const Screen& screen, const char* name)
{
    bool good = true;
    // Logs and carries on, so one run reports many faults of a record.
    auto fault = [&](const std::string& text) {
        platform::DebugPrintf("Screen::CheckTable() - %s: %s\n", name ? name : "?", text.c_str());
        good = false;
    };
    // A length equal to the array size means no terminator was found within it.
    if (strnlen(screen.folder, sizeof(screen.folder)) == sizeof(screen.folder))
        fault("folder name is not terminated");
    const int count = screen.ElementCount();
    for (int i = 0; i < count; ++i) {
        const ScreenElement& e = screen.elements[i];
        const std::string label = "element " + std::to_string(i);
        if (strnlen(e.name, sizeof(e.name)) == sizeof(e.name))
            fault(label + " name is not terminated");
        if (strnlen(e.bitmap, sizeof(e.bitmap)) == sizeof(e.bitmap) || e.bitmap[0] == '\0')
            fault(label + " has no terminated bitmap name");
        if (e.kind == ElementButton) {
            if (e.stateCount < 1 || e.stateCount > ScreenElement::kMaxStates)
                fault(label + " has a state count outside 1.." + std::to_string(ScreenElement::kMaxStates));
            else if (e.state < 0 || e.state >= e.stateCount)
                fault(label + " starts in a state it does not have");
        } else if (e.kind == ElementSelector) {
            int choices = 0;
            // Counts choices the way HandleClick does, up to the first left edge of -1.
            while (choices < ScreenElement::kMaxStates && e.rects[choices].left != -1)
                ++choices;
            if (choices == 0)
                fault(label + " is a selector without choices");
            else if (e.state < 0 || e.state >= choices)
                fault(label + " starts on a choice it does not have");
        } else if (!StateInRange(e)) {
            fault(label + " starts in a state outside its rectangles");
        }
        for (int s = 0; s < ScreenElement::kMaxStates; ++s) {
            const Rect& r = e.rects[s];
            if (r.left != -1 && (r.right < r.left || r.bottom < r.top))
                fault(label + " state " + std::to_string(s) + " has an inverted rectangle");
        }
        if (e.conditionCount < 0 || e.conditionCount > ScreenElement::kMaxConditions) {
            fault(label + " has a condition count outside 0.." + std::to_string(ScreenElement::kMaxConditions));
            // The loop below trusts the count as an array bound, so a bad one must skip it.
            continue;
        }
        for (int c = 0; c < e.conditionCount; ++c)
            if (e.conditions[c].element >= count)
                fault(label + " has a condition on element " + std::to_string(e.conditions[c].element)
                    + ", past the end of the list");
    }
    int marks[kMaxElements] = {};
    for (int i = 0; i < count; ++i)
        if (HasCycle(screen, i, count, marks)) {
            fault("the conditions of element " + std::to_string(i) + " depend on themselves");
            break;
        }
    // Catches a chain that leads back to this screen, and by its length a loop further up that
    // never does.
    int depth = 0;
    for (const Screen* p = screen.parent; p; p = p->parent)
        if (++depth > kMaxDepth || p == &screen) {
            fault("its parents form a loop");
            break;
        }
    return good;
}

namespace {

// Built on first use, so registering works whatever order static objects are set up in. It stores
// plain pointers: screen and name must outlive the list.
std::vector<std::pair<Screen*, const char*>>& ScreenTables()
{
    static std::vector<std::pair<Screen*, const char*>> tables;
    return tables;
}

} // namespace

void RegisterScreenTable(Screen* screen, const char* name)
{
    if (!screen)
        return;
    for (const auto& entry : ScreenTables()) {
        if (entry.first == screen)
            return;
    }
    ScreenTables().emplace_back(screen, name);
}

bool CheckScreenTables()
{
    bool good = true;
    // CheckTable stands left of the && so that every record is checked even after one has failed.
    for (const auto& [screen, name] : ScreenTables())
        good = Screen::CheckTable(*screen, name) && good;
    return good;
}
