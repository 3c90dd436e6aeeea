#pragma once
// The calendar date of the strategic layer: campaigns, ship histories and the
// battle generator. Years run 1935..1999 and dates compare by their day
// number counted from 1 January 1935 (day 1). Campaign saves and the master
// ship list store a date as its raw 16 bytes, so the layout is a file format.

#include <cstddef>
#include <cstdint>

// Whether NextMonth recomputes the day number; AddMonths clears it while it
// steps and recomputes once at the end.
extern uint8_t recomputeOnNextMonth;

struct GAMEDATE {
    int32_t day = 1;
    int32_t month = 1;
    int32_t year = 35; // years since 1900
    int32_t dayNumber = 1;

    GAMEDATE() = default;
    GAMEDATE(int day, int month, int shortYear) { Set(day, month, shortYear); }

    GAMEDATE& Set(int day, int month, int shortYear);
    int GetDay() const { return day; }
    int GetMonth() const { return month; }
    int GetYear() const { return year + 1900; }
    int GetShortYear() const { return year; }
    int GetDayNumber() const { return dayNumber; }
    const char* MonthName() const;
    const char* MonthAbbrev() const;
    int DaysInMonth() const;

    void NextMonth();
    void AddMonths(int n);
    void AddWeeks(int n);
    void AddDays(int n);
    GAMEDATE& AddDaysUpTo31(int n);
    GAMEDATE& ComputeDayNumber();
    // Reads "07-Dec-41"; any text that is not exactly 9 characters long is ignored.
    void Parse(const char* text);

    bool IsAfter(GAMEDATE other) const { return dayNumber > other.dayNumber; }
    bool IsOnOrAfter(GAMEDATE other) const { return dayNumber >= other.dayNumber; }
    bool IsBefore(GAMEDATE other) const { return dayNumber < other.dayNumber; }
    bool IsOnOrBefore(GAMEDATE other) const { return dayNumber <= other.dayNumber; }

    // The stored 16 bytes, little-endian; FromBytes refuses a short record.
    bool FromBytes(const void* bytes, size_t length);
    void ToBytes(uint8_t out[16]) const;
};
static_assert(sizeof(GAMEDATE) == 16);
