/*
 * Runs a message box with up to three buttons on top of the general screen code, using one global
 * state and one global screen record. OpenGeneralPopup fills both, UpdateGeneralPopup runs a frame
 * and turns a pressed button into a result, and GeneralPopupHandler writes the texts over the
 * drawn pictures. The caller then fetches the result once with GetGeneralPopupResult. Since there
 * is only one state, a second open replaces the first.
 */
#include "engine/GeneralPopup.h"

#include "engine/BitMapFont.h"
#include "engine/TextDraw.h"
#include "engine/UiHost.h"
#include "platform/Log.h"

#include <cstdio>
#include <cstring>
#include <string>

GeneralPopupState generalPopup;

namespace {

// Widest message line in pixels.
constexpr int kLineWidth = 256;

// Element 0 is the background and button i is element 1 + i; the rest of the code relies on that
// order. The pictures of a button's two states lie one above the other in the same bitmap.
Screen MakePopupScreen()
{
    Screen s;
    std::snprintf(s.folder, sizeof(s.folder), "%s", "Campaign\\Strategy\\");
    s.handler = GeneralPopupHandler;
    ScreenElement& bg = s.elements[0];
    std::snprintf(bg.name, sizeof(bg.name), "%s", "General Popup BG");
    bg.kind = ElementPicture;
    bg.rects[0] = Rect { 0, 0, 264, 143 };
    std::snprintf(bg.bitmap, sizeof(bg.bitmap), "%s", "Strat_Popup.bmp");
    for (int i = 0; i < kPopupMaxButtons; ++i) {
        ScreenElement& b = s.elements[1 + i];
        std::snprintf(b.name, sizeof(b.name), "General Popup Choice%d", i);
        b.kind = ElementButton;
        b.stateCount = 2;
        b.clickSound = true;
        b.rects[0] = Rect { 1, 1, 62, 31 };
        b.rects[1] = Rect { 1, 32, 62, 62 };
        std::snprintf(b.bitmap, sizeof(b.bitmap), "%s", "Strat_YesNoOK.bmp");
    }
    return s;
}

// Cuts the text to size - 1 characters and always ends it with a zero; null becomes an empty text.
void Copy(char* out, size_t size, const char* text)
{
    std::snprintf(out, size, "%s", text ? text : "");
}

// The font object is shared, so the spacing is set before each measurement; otherwise the width
// would depend on whoever used the font last.
int TextWidth(const char* text)
{
    NewBlack12pt_2.SetSpacing(1);
    return NewBlack12pt_2.GetTextWidth(text);
}

} // namespace

Screen generalPopupScreen = MakePopupScreen();

void RegisterGeneralPopupScreen()
{
    RegisterScreenTable(&generalPopupScreen, "general popup");
}

void OpenGeneralPopup(int32_t count, const char* message, const char* const* labels, int32_t x, int32_t y)
{
    generalPopup.result = -1;
    if (generalPopup.open)
        platform::DebugOutput("WARNING: Tried to open a general popup when there was already one open!\n");
    // A count of 0 becomes 1 and a count of 5 becomes 3. When labels is given, it must hold at
    // least as many entries as the corrected count.
    if (count < 1 || count > kPopupMaxButtons) {
        platform::DebugPrintf("OpenGeneralPopup() - WARNING: %d buttons asked for, showing %d\n", count,
            count < 1 ? 1 : kPopupMaxButtons);
        count = count < 1 ? 1 : kPopupMaxButtons;
    }
    generalPopup.open = true;
    for (int i = 0; i < count; ++i) {
        Copy(generalPopup.texts[i], kPopupTextSize, labels ? labels[i] : "");
        generalPopupScreen.elements[1 + i].state = 0;
    }
    generalPopup.count = count;
    // The message sits right after the labels, so with two buttons it is texts[2]. The handler
    // finds it through count, which must not change while the popup is open.
    Copy(generalPopup.texts[count], kPopupTextSize, message);

    ScreenElement& bg = generalPopupScreen.elements[0];
    bg.points[0] = Point { x, y };
    // The row is chosen by the number of buttons. With two buttons and x = 100 they stand at 149
    // and 258; the zeros that fill the shorter rows are never read.
    static const int kOffsets[kPopupMaxButtons][kPopupMaxButtons] = { { 106 }, { 49, 158 }, { 31, 102, 172 } };
    for (int i = 0; i < kPopupMaxButtons; ++i) {
        ScreenElement& b = generalPopupScreen.elements[1 + i];
        b.shown = i < count;
        if (i < count) {
            const Point at { x + kOffsets[count - 1][i], y + 98 };
            b.points[0] = at;
            b.points[1] = at;
        }
    }
}

void UpdateGeneralPopup()
{
    if (!generalPopup.open)
        return;
    Screen::RunFrame(generalPopupScreen);
    // The first button in state 1 wins. Its state is cleared so that the same press is not found
    // again at the next opening.
    for (int i = 0; i < generalPopup.count; ++i) {
        ScreenElement& b = generalPopupScreen.elements[1 + i];
        if (b.state == 1) {
            b.state = 0;
            generalPopup.result = i;
            generalPopup.open = false;
            break;
        }
    }
}

// Reading the result also clears it: a choice is returned once, and after that -1 until another
// button is pressed.
int32_t GetGeneralPopupResult()
{
    const int32_t result = generalPopup.result;
    generalPopup.result = -1;
    return result;
}

void CloseGeneralPopup()
{
    generalPopup.open = false;
}

bool IsGeneralPopupOpen()
{
    return generalPopup.open;
}

int32_t GeneralPopupHandler(int32_t, int32_t, int32_t, int32_t event)
{
    if (event != ScreenEventAfterDraw)
        return ScreenGoOn;
    platform::Surface* back = engine::Ui().backBuffer;
    if (!back)
        return ScreenGoOn;
    const Point at = generalPopupScreen.elements[0].points[0];
    const Rect box { at.x, at.y, at.x + 268, at.y + 88 };
    const char* message = generalPopup.texts[generalPopup.count];
    if (TextWidth(message) <= kLineWidth) {
        DrawTextInBox(*back, NewBlack12pt_2, message, box.left, box.top, box.right, box.bottom, 1, '%');
    } else {
        WrapPopupText(message);
        DrawTextInBox(*back, NewBlack12pt_2, generalPopup.lines[0], box.left, box.top, box.right, box.bottom, 1, '%');
        DrawTextInBox(
            *back, NewBlack12pt_2, generalPopup.lines[1], box.left, box.top + 12, box.right, box.bottom + 12, 1, '%');
    }
    for (int i = 0; i < generalPopup.count; ++i) {
        const ScreenElement& b = generalPopupScreen.elements[1 + i];
        const Rect& up = b.rects[0];
        const Point& p = b.points[0];
        DrawTextInBox(*back, NewBlack12pt_2, generalPopup.texts[i], p.x, p.y, p.x + (up.right - up.left),
            p.y + (up.bottom - up.top), 1, '%');
    }
    return ScreenGoOn;
}

void WrapPopupText(const char* message)
{
    generalPopup.lines[0][0] = '\0';
    generalPopup.lines[1][0] = '\0';
    // The added space gives the last word a break of its own, so it is measured like the others.
    std::string text = std::string(message ? message : "") + " ";
    int line = 0;
    size_t lineStart = 0;
    size_t lastBreak = std::string::npos;
    for (size_t i = 0; i <= text.size() && line < 2; ++i) {
        if (i < text.size() && text[i] != ' ')
            continue;
        const std::string piece = text.substr(lineStart, i - lineStart);
        if (TextWidth(piece.c_str()) <= kLineWidth) {
            lastBreak = i;
            continue;
        }
        if (lastBreak == std::string::npos || lastBreak <= lineStart) {
            // One word wider than the line: it stands alone, cut to the line's storage.
            lastBreak = i;
        }
        Copy(generalPopup.lines[line], kPopupLineSize, text.substr(lineStart, lastBreak - lineStart).c_str());
        ++line;
        lineStart = lastBreak + 1;
        lastBreak = std::string::npos;
        // Re-measure the current word from the new line's start.
        if (line < 2 && i > lineStart) {
            const std::string rest = text.substr(lineStart, i - lineStart);
            if (TextWidth(rest.c_str()) <= kLineWidth)
                lastBreak = i;
        }
    }
    // Reached with text left when the last line never grew too wide. If the last word closed a
    // line, lineStart may already be at or past the end, and the test keeps substr within its
    // range.
    if (line < 2 && lineStart < text.size()) {
        std::string rest = text.substr(lineStart);
        while (!rest.empty() && rest.back() == ' ')
            rest.pop_back();
        Copy(generalPopup.lines[line], kPopupLineSize, rest.c_str());
    }
}
