/*
 * Keeps the battle reports on a singly linked list: the constructor links a message in at the
 * head, the destructor unlinks it, and both keep the count in step. Ageing deletes the expired
 * reports, and drawing walks from the head to the first one not in parentheses.
 */
#include "battleview/Ticker.h"

#include "engine/BitMapFont.h"

#include <cstdio>
#include <cstring>

namespace {
TickerMessage* head = nullptr;
int count = 0;
constexpr int kMostLiving = 6;
} // namespace

TickerMessage::TickerMessage(const char* words, int shown, float lifeSeconds)
{
    if (!words)
        words = "";
    size_t length = std::strlen(words);
    if (shown == 1) {
        text = new char[length + 1];
        std::memcpy(text, words, length + 1);
    } else {
        // Two parentheses and the terminator: "abc" needs 6 bytes.
        text = new char[length + 3];
        std::snprintf(text, length + 3, "(%s)", words);
    }
    next = head;
    head = this;
    ++count;
    // The count already includes this report, so the seventh tests 7 > 6 and gets -1.
    life = count > kMostLiving ? -1.0f : lifeSeconds;
}

TickerMessage::~TickerMessage()
{
    if (head == this) {
        head = next;
    } else {
        for (TickerMessage* m = head; m; m = m->next) {
            if (m->next == this) {
                m->next = next;
                break;
            }
        }
    }
    delete[] text;
    --count;
}

void PostTickerMessage(const char* text, int shown, float life)
{
    new TickerMessage(text, shown, life);
}

void ClearTickerMessages()
{
    while (head)
        delete head;
}

void AgeTickerMessages(float dt)
{
    TickerMessage* m = head;
    while (m) {
        // Read before the delete, which frees m and its link.
        TickerMessage* following = m->next;
        m->life -= dt;
        if (m->life < 0.0f)
            delete m;
        m = following;
    }
}

void DrawTickerMessage(platform::Surface& dest, const Rect& viewport)
{
    DrawTickerMessage(dest, viewport, ArielAlph12pt_2);
}

void DrawTickerMessage(platform::Surface& dest, const Rect& viewport, const BitMapFont& font)
{
    const int centre = viewport.left + (viewport.right - viewport.left) / 2;
    const int y = viewport.bottom - 16;
    for (const TickerMessage* m = head; m; m = m->next) {
        // The first character is the only mark of a hidden report, so a shown text that itself
        // begins with "(" is skipped too.
        if (m->text[0] == '(')
            continue;
        const int width = font.GetTextWidth(m->text);
        font.DrawText(centre - width / 2, y, m->text, dest, 0);
        return;
    }
}

TickerMessage* TickerHead()
{
    return head;
}

int TickerCount()
{
    return count;
}
