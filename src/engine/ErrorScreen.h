#pragma once
// A small box in the middle of the screen that shows a fatal or serious
// message for five seconds, during which nothing else runs.

#include "engine/DXErrorText.h"
#include "platform/Surface.h"

class ErrorScreen {
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 200;

    ErrorScreen();
    ErrorScreen(const ErrorScreen&) = delete;
    ErrorScreen& operator=(const ErrorScreen&) = delete;

    void SetTarget(platform::Surface* surface) { target = surface; }
    void ClearTarget() { target = nullptr; }
    // Logs the text; with a target, draws the box onto it and waits five seconds.
    void ShowMessage(const char* text);
    // True for 0; any other code ends the program through platform::FatalError with its text.
    bool CheckResult(HRESULT code);
    bool CheckResultWithContext(const char* context, HRESULT code);

    const platform::Surface& GetWorkSurface() const { return work; }

private:
    int state = 1;
    platform::Surface* target = nullptr;
    platform::Surface work;
};
