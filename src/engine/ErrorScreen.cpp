/*
 * Reports errors: ShowMessage logs a text and draws it in a box on the target surface, while the
 * two check methods turn a failed result code into a fatal error. Without a target or a valid work
 * surface the text is only logged.
 */
#include "engine/ErrorScreen.h"

#include "engine/BitMapFont.h"
#include "platform/Fatal.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/Video.h"

#include <cstdio>
#include <string>

ErrorScreen::ErrorScreen()
{
    work.Create(kWidth, kHeight);
}

void ErrorScreen::ShowMessage(const char* text)
{
    if (!text)
        text = "";
    platform::DebugOutput(text);
    if (!work.IsValid() || !target)
        return;

    // Colour 4 is a very dark blue in 16 bits.
    work.Fill(4);
    if (work.Lock()) {
        ArielAlph12pt_2.DrawTextLocked(Rect { 0, 0, kWidth - 1, kHeight - 1 }, text, work, 0.8f, 0.8f, 1.0f,
            BitMapFont::CentreX | BitMapFont::CentreY);
        work.Unlock();
    }
    const Rect source { 0, 0, kWidth - 1, kHeight - 1 };
    // The corner centres the 320 by 200 box on a 640 by 480 picture: (640 - 320) / 2 = 160 and
    // (480 - 200) / 2 = 140.
    target->BltFast(160, 140, work, &source);
    // The target is the picture on the screen; it is shown before the wait.
    platform::Present(*target);
    platform::Sleep(5000);
}

bool ErrorScreen::CheckResult(HRESULT code)
{
    if (code == 0)
        return true;
    // FatalError ends the program, so no return value follows it.
    platform::FatalError(GetDXErrorText(code));
}

bool ErrorScreen::CheckResultWithContext(const char* context, HRESULT code)
{
    if (code == 0)
        return true;
    const std::string text = std::string(context ? context : "") + "  Error:" + GetDXErrorText(code);
    platform::FatalError(text.c_str());
}
