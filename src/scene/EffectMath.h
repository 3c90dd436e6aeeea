#pragma once
// Small helpers the effects share: directions from compass angles and the
// purge of an effect list.

#include "platform/Types.h"
#include "platform/rm/RmMath.h"

#include <cmath>

using rm::operator+;
using rm::operator-;
using rm::operator*;

namespace effects {

// (0, 0, 1) raised by elevation, then turned to the bearing: bearing 0 is +z, 90 is +x, elevation up.
inline Vec3 Direction(float bearingDegrees, float elevationDegrees)
{
    const double k = 3.14159265358979323846 / 180.0;
    double b = bearingDegrees * k, e = elevationDegrees * k;
    return Vec3 { static_cast<float>(std::sin(b) * std::cos(e)), static_cast<float>(std::sin(e)),
        static_cast<float>(std::cos(b) * std::cos(e)) };
}

// Calls that bring a purge counter to period purge and reset it; others only count.
inline bool PurgeDue(int& counter, int period)
{
    if (++counter < period)
        return false;
    counter = 0;
    return true;
}

// Deletes the finished objects of a singly linked list; the survivors end up in reverse order.
template <class T> void PurgeFinished(T*& head)
{
    T* survivors = nullptr;
    T* o = head;
    head = nullptr;
    while (o) {
        T* next = o->next;
        o->next = nullptr;
        if (o->finished) {
            delete o;
        } else {
            o->next = survivors;
            survivors = o;
        }
        o = next;
    }
    head = survivors;
}

} // namespace effects
