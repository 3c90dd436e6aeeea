#pragma once
// The battle clock as three hands rotated on the CPU and blitted with black as
// the key onto whatever dial the caller drew: the tactical map, the camera
// panel and the accelerated-run box share one set of hands and one memory of
// the time last drawn, so hands are turned only when their time changed.

#include "platform/Surface.h"

#include <cstdint>
#include <memory>

class CLOCK {
public:
    static constexpr int kSize = 58;

    // The three hands at the battle clock's time, top-left corner at (x, y).
    static void Draw(int x, int y, platform::Surface& dest);
    static void LoadHands();
    static void SetTime(int hour, int minute, float seconds);
    static void Release();

    // What tests look at: the turned hands and the cached time.
    static const platform::Surface* HourSurface();
    static const platform::Surface* MinuteSurface();
    static const platform::Surface* SecondSurface();
    static bool IsLoaded();
    static int LastSecond();
    static int LastMinute();
    // The angles, in whole degrees, each hand was last turned to (-1: never).
    static int HourAngle();
    static int MinuteAngle();
    static int SecondAngle();
};
