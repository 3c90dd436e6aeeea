/*
 * Turns three hand pictures to match a time and blits them, hour first and second last, so the
 * second hand lies on top. Draw is the entry point: it loads on demand and passes the world's
 * clock to SetTime, which calls Turn only for the hands that are due. The file-level variables
 * carry the loaded state and the last time shown from one call to the next.
 */
#include "battleview/Clock.h"

#include "battle/GameWorld.h"
#include "engine/MapRaster.h"
#include "engine/UiHost.h"
#include "platform/Log.h"

#include <cmath>

namespace {

struct Hand {
    const char* file;
    const char* name;
    // The upright picture. Each turn starts from these pixels and writes to the surface, so
    // rotation losses do not add up.
    uint16_t pixels[CLOCK::kSize * CLOCK::kSize] = {};
    std::unique_ptr<platform::Surface> surface;
    int angle = -1;
};

Hand hands[3] = { { "Bitmaps\\clock\\hourhand.bmp", "hour", {}, nullptr, -1 },
    { "Bitmaps\\clock\\minutehand.bmp", "minute", {}, nullptr, -1 },
    { "Bitmaps\\clock\\secondhand.bmp", "second", {}, nullptr, -1 } };
enum { kHour = 0, kMinute = 1, kSecond = 2 };
bool loaded = false;
int lastSecond = -1;
int lastMinute = -1;

// A 58 x 58 surface with the hand's picture; made even when the file cannot be read.
bool MakeSurface(std::unique_ptr<platform::Surface>& out, const char* file)
{
    out = std::make_unique<platform::Surface>(CLOCK::kSize, CLOCK::kSize);
    // Zero is the keyed-out black, so a hand whose file is missing draws as nothing.
    out->Fill(0);
    platform::Surface picture;
    if (!engine::UiLoadBitmap(file, picture))
        return false;
    out->BltFast(0, 0, picture, nullptr, 0);
    return true;
}

void Turn(Hand& hand, int degrees)
{
    hand.angle = degrees;
    if (hand.surface)
        engine::RotScale(
            hand.pixels, CLOCK::kSize, CLOCK::kSize, hand.surface.get(), static_cast<float>(degrees), 1.0f);
}

} // namespace

void CLOCK::LoadHands()
{
    for (Hand& hand : hands) {
        std::unique_ptr<platform::Surface> scratch;
        if (!MakeSurface(scratch, hand.file))
            platform::DebugPrintf("TMCLOCK: Could not find %s hand!\n", hand.name);
        uint16_t* pixels = scratch ? scratch->Lock() : nullptr;
        if (!pixels) {
            platform::DebugPrintf("TMCLOCK: Could not lock %s hand surface!\n", hand.name);
            // Leaving here keeps loaded false, so the next Draw tries again.
            return;
        }
        const int pitch = scratch->PitchPixels();
        // A surface row may be wider than 58 pixels, so reading steps by the pitch and writing by
        // kSize.
        for (int row = 0; row < kSize; ++row)
            for (int column = 0; column < kSize; ++column)
                hand.pixels[row * kSize + column] = pixels[row * pitch + column];
        scratch->Unlock();
    }
    for (int i = kSecond; i >= kHour; --i) {
        if (!MakeSurface(hands[i].surface, hands[i].file))
            platform::DebugPrintf("TMCLOCK: Could not find %s hand!\n", hands[i].name);
    }
    // No clock value equals -1, so the next SetTime turns all three hands.
    lastSecond = lastMinute = -1;
    loaded = true;
}

void CLOCK::SetTime(int hour, int minute, float seconds)
{
    // Rounds to the nearest second: 12.5 gives 13, and 59.6 gives 60, which turns the hand to 360
    // degrees.
    const int s = static_cast<int>(std::trunc(seconds + 0.5f));
    if (s != lastSecond) {
        Turn(hands[kSecond], s * 6);
        // Every ten seconds the minute hand creeps one degree: minute 30 at second 20 gives 182.
        if (s % 10 == 0)
            Turn(hands[kMinute], minute * 6 + s / 10);
    }
    if (minute != lastMinute) {
        Turn(hands[kMinute], minute * 6);
        // The hour hand moves one degree per two minutes: 10:30 gives 300 + 15 = 315.
        Turn(hands[kHour], hour * 30 + minute / 2);
    }
    lastMinute = minute;
    lastSecond = s;
}

void CLOCK::Draw(int x, int y, platform::Surface& dest)
{
    if (!loaded)
        LoadHands();
    const GameWorld& w = World();
    SetTime(w.hours, w.minutes, w.seconds);
    Rect source { 0, 0, kSize, kSize };
    Rect target { x, y, x + kSize, y + kSize };
    for (Hand& hand : hands) {
        // Until loading gets through, the hands that exist are drawn.
        if (hand.surface && hand.surface->IsValid())
            dest.Blt(&target, *hand.surface, &source, platform::BltKeySrc);
    }
}

void CLOCK::Release()
{
    // The upright pixels and the angles stay; clearing loaded makes the next Draw build the
    // surfaces again.
    if (loaded) {
        for (Hand& hand : hands)
            hand.surface.reset();
    }
    loaded = false;
}

const platform::Surface* CLOCK::HourSurface()
{
    return hands[kHour].surface.get();
}
const platform::Surface* CLOCK::MinuteSurface()
{
    return hands[kMinute].surface.get();
}
const platform::Surface* CLOCK::SecondSurface()
{
    return hands[kSecond].surface.get();
}
bool CLOCK::IsLoaded()
{
    return loaded;
}
int CLOCK::LastSecond()
{
    return lastSecond;
}
int CLOCK::LastMinute()
{
    return lastMinute;
}
int CLOCK::HourAngle()
{
    return hands[kHour].angle;
}
int CLOCK::MinuteAngle()
{
    return hands[kMinute].angle;
}
int CLOCK::SecondAngle()
{
    return hands[kSecond].angle;
}
