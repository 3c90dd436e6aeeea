#pragma once
// The battle's one-line reports, centred just above the bottom of the 3D view.
// One list for the program, newest first; each report ages by the frame time
// and goes when its life runs out. Only the newest shown report is drawn;
// reports logged without a camera cut are kept in parentheses and never drawn.

#include "platform/Surface.h"
#include "platform/Types.h"

class BitMapFont;

class TickerMessage {
public:
    // Puts the report at the head of the list, which owns it from then on.
    // shown 1 keeps the text; any other value stores "(text)". Beyond six
    // living reports the new one is given life -1 and goes at the next ageing.
    TickerMessage(const char* text, int shown, float life);
    ~TickerMessage();
    TickerMessage(const TickerMessage&) = delete;
    TickerMessage& operator=(const TickerMessage&) = delete;

    char* text = nullptr;
    float life = 0.0f;
    TickerMessage* next = nullptr;
};

// Posts a report (the list owns it).
void PostTickerMessage(const char* text, int shown, float life);
void ClearTickerMessages();
void AgeTickerMessages(float dt);
// The newest shown report, centred on the viewport, 16 pixels above its bottom.
void DrawTickerMessage(platform::Surface& dest, const Rect& viewport);
// Same, with the font given (tests); the game uses ArielAlph12pt_2.
void DrawTickerMessage(platform::Surface& dest, const Rect& viewport, const BitMapFont& font);

TickerMessage* TickerHead();
int TickerCount();
