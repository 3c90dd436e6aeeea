// The lighting of a scene by the clock, the scenario's sunrise and sunset and the weather class.
#include "scene/LIGHT.h"
#include "scene/OCEAN.h"
#include "scene/SCENE.h"
#include "scene/SKY.h"
#include "scene/SceneServices.h"

#include <algorithm>
#include <cmath>

namespace {
float Unit(float value)
{
    // std::clamp hands NaN straight back, so it is caught before.
    return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
}
} // namespace

void SCENE::SetSunTimes(int riseHour, int riseMinute, int setHour, int setMinute)
{
    if (riseHour == sunriseHour && riseMinute == sunriseMinute && setHour == sunsetHour && setMinute == sunsetMinute)
        return;
    sunriseHour = riseHour;
    sunriseMinute = riseMinute;
    sunsetHour = setHour;
    sunsetMinute = setMinute;
    // Other sun times light the same hour differently.
    lastHour = lastMinute = -1;
}

// Picks a phase of the day, works out light, sun angles and fog from it and passes them to the
// objects given, any of which may be null. A call with the same time, weather class and object
// addresses returns early. Addresses are what is compared, so an object that goes must be cleared
// through ForgetTimeOfDayObject.
void SCENE::SetTimeOfDay(
    int hour, int minute, OCEAN* ocean, SKY* sky, LIGHT* sun, LIGHT* ambient, MOON* moon, int newClass)
{
    ambientLight = ambient;
    const void* objects[5] = { ocean, sky, sun, ambient, moon };
    if (hour == lastHour && minute == lastMinute && newClass == weatherClass
        && std::equal(objects, objects + 5, lastApplied))
        return;
    lastHour = hour;
    lastMinute = minute;
    weatherClass = newClass;
    std::copy(objects, objects + 5, lastApplied);

    static const float kMoonlight[4] = { 0.12f, 0.09f, 0.05f, 0.0f };
    // A missing moon or a phase outside 0 to 3 adds no light.
    const float m = moon && moon->moonPhase >= 0 && moon->moonPhase <= 3 ? kMoonlight[moon->moonPhase] : 0.0f;
    // Times are in hundredths of an hour: 6:30 is 650.
    const int s = sunriseHour * 100 + sunriseMinute * 100 / 60;
    const int e = sunsetHour * 100 + sunsetMinute * 100 / 60;
    const int t = hour * 100 + minute * 100 / 60;
    // Sunrise at 6:00 and sunset at 20:00 give 600 + 700 - 1 = 1299, so 13:00 is already
    // afternoon.
    const int noon = s + (e - s) / 2 - 1;
    auto fraction = [&](int fromHour, float minutes) {
        // The phases' hours are fixed whatever the scenario's sun times; a scenario far from them
        // (the Arctic winter) would run the fraction far outside its phase.
        return Unit(((hour - fromHour) * 60 + minute) / minutes);
    };
    bool moonShown = false;
    float light = 0.0f, extra = 0.0f, pitch = 0.0f;
    if (s <= t && t < s + 100) {
        // At 6:30 f is 30 / 180, about 0.17; without moonlight, light is about 0.31 and pitch -10.
        const float f = fraction(6, 180.0f);
        moonShown = true;
        light = (0.25f + m) + (0.6f - (0.25f + m)) * f;
        extra = 0.15f;
        pitch = -60.0f * f;
    } else if (s + 100 <= t && t <= noon) {
        const float f = fraction(8, 240.0f);
        light = 0.6f + (0.8f - 0.6f) * f;
        extra = 0.3f;
        pitch = -60.0f - 30.0f * f;
    } else if (noon <= t && t < e - 200) {
        // 15:00 gives f = 0.5, light 0.75 and pitch -65.
        const float f = fraction(12, 360.0f);
        light = 0.8f + (0.7f - 0.8f) * f;
        extra = 0.3f;
        pitch = -90.0f + 50.0f * f;
    } else if (e - 200 <= t && t < e) {
        const float f = fraction(18, 120.0f);
        light = 0.7f + ((0.3f + m) - 0.7f) * f;
        extra = 0.3f;
        pitch = -40.0f + 40.0f * f;
    } else if (t >= e) {
        const float f = fraction(20, 240.0f);
        moonShown = true;
        light = (0.3f + m) + ((0.15f + m) - (0.3f + m)) * f;
        extra = 0.15f;
    } else {
        // What is left here is the time before sunrise; 3:00 gives f = 0.5.
        const float f = fraction(0, 360.0f);
        moonShown = true;
        light = (0.15f + m) + ((0.25f + m) - (0.15f + m)) * f;
        extra = 0.1f;
    }
    if (moon)
        moon->Show(moonShown);
    const float yaw = t < noon ? 90.0f : -90.0f;
    const bool dark = t < s || t > e;
    // The offset is subtracted, so -0.05 brightens the dark hours while classes 2 and 3 dim the
    // day. Darkness overrides the class.
    const float offset = dark ? -0.05f : newClass == 2 ? 0.3f : newClass == 3 ? 0.4f : 0.0f;
    lightLevel = Unit(light);
    if (ambient) {
        const float grey = Unit(light - offset);
        ambient->SetColor(grey, grey, grey);
    }
    if (sun) {
        // At night light already holds m; taking it off leaves the moonlight to the ambient light.
        const float grey = Unit(light + extra - m - offset);
        sun->SetColor(grey, grey, grey);
        sun->lightYaw = yaw;
        sun->lightPitch = pitch;
        sun->Update();
    }
    if (sky)
        sky->SetTimeOfDay(hour, minute, light, newClass, sunriseHour, sunsetHour);
    if (ocean)
        ocean->SetStormy(newClass == 3 ? 1 : 0);
    // Objects fog as the sea does (the frame sets the sea's fog): black at night, haze by day.
    const bool night = t < s || t >= e;
    // The default of 10000 gives about 7692 and 9900 for the first two fog values.
    const float v = Services().viewDistance;
    if (night)
        SetFog(v / 1.3f, v - 100.0f, 0.00015f, 0, 0, 0);
    else
        SetFog(v / 1.3f, v - 100.0f, 0.00015f, 192, 224, 240);
}
