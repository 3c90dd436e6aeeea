/*
 * Keeps a calendar date and its running day number in step. Setting, parsing and month steps
 * rebuild the number from day, month and year through ComputeDayNumber, while the day and week
 * steps add to it directly and so need it to be right beforehand. Comparisons look at the day
 * number alone, so code that changes a calendar field must also bring the number up to date.
 * FromBytes takes all four fields exactly as stored, without clamping or recounting.
 */
#include "base/GameDate.h"

#include "base/Utilities.h"
#include "platform/Log.h"

#include <cstdlib>
#include <cstring>

uint8_t recomputeOnNextMonth = 1;

namespace {

const int monthDays[2][13] = {
    { 0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 },
    { 0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 },
};
const char* const monthNames[13] = { "", "January", "February", "March", "April", "May", "June", "July", "August",
    "September", "October", "November", "December" };
const char* const monthAbbrevs[13]
    = { "", "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

bool IsLeap(int shortYear)
{
    // Within 1935..1999 every fourth year is a leap year, so no century rule is needed: 36 stands
    // for 1936, and 36 % 4 is 0.
    return shortYear % 4 == 0;
}

int MonthLength(int month, int shortYear)
{
    // A month outside 1..12 only comes from foreign bytes; 31 keeps the day loops finite.
    if (month < 1 || month > 12)
        return 31;
    return monthDays[IsLeap(shortYear) ? 1 : 0][month];
}

int32_t ReadLe32(const uint8_t* p)
{
    // Each byte is widened to unsigned before its shift, so a high top byte cannot shift into the
    // sign of an int.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8
        | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

void WriteLe32(uint8_t* p, int32_t v)
{
    uint32_t u = static_cast<uint32_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
    p[2] = static_cast<uint8_t>(u >> 16);
    p[3] = static_cast<uint8_t>(u >> 24);
}

// The leading decimal number of two characters, as the C library reads it.
int TwoDigitNumber(const char* p)
{
    char digits[3] = { p[0], p[1], '\0' };
    return std::atoi(digits);
}

} // namespace

// Clamps rather than refuses: Set(31, 2, 41) becomes 28 February 1941.
GAMEDATE& GAMEDATE::Set(int newDay, int newMonth, int shortYear)
{
    year = Clamp(shortYear, 35, 99); // first: the month length depends on it
    month = Clamp(newMonth, 1, 12);
    day = Clamp(newDay, 1, MonthLength(month, year));
    return ComputeDayNumber();
}

const char* GAMEDATE::MonthName() const
{
    return (month >= 1 && month <= 12) ? monthNames[month] : "";
}

const char* GAMEDATE::MonthAbbrev() const
{
    return (month >= 1 && month <= 12) ? monthAbbrevs[month] : "";
}

int GAMEDATE::DaysInMonth() const
{
    return MonthLength(month, year);
}

// For 7 December 1941, last is 40 and leaps is 10 - 8 = 2 (1936 and 1940), so the whole years give
// 6 * 365 + 2 = 2192. January to November add 334 and the day adds 7, making 2533.
GAMEDATE& GAMEDATE::ComputeDayNumber()
{
    // Closed form of the sum over the years 35..year-1, so a wild stored year cannot stall.
    int64_t n = 0;
    if (year > 35) {
        int64_t last = static_cast<int64_t>(year) - 1;
        int64_t leaps = last / 4 - 34 / 4; // years divisible by 4 in 35..last
        n = (last - 34) * 365 + leaps;
    }
    for (int m = 1; m < month && m <= 12; ++m)
        n += MonthLength(m, year);
    // Passing through uint32_t keeps the low 32 bits of a count too large for the field.
    dayNumber = static_cast<int32_t>(static_cast<uint32_t>(n + day));
    return *this;
}

void GAMEDATE::NextMonth()
{
    ++month;
    if (month > 12) {
        month = 1;
        ++year;
    }
    // A day the new month lacks is cut to its last day, and the cut stays: 31 January 1941 plus
    // two months is 28 March.
    day = Clamp(day, 1, MonthLength(month, year));
    if (recomputeOnNextMonth)
        ComputeDayNumber();
}

// The flag is one global shared by all dates, so it must be set again before returning. A count of
// zero or less only recomputes the day number.
void GAMEDATE::AddMonths(int n)
{
    recomputeOnNextMonth = 0;
    for (int i = 0; i < n; ++i)
        NextMonth();
    recomputeOnNextMonth = 1;
    ComputeDayNumber();
}

GAMEDATE& GAMEDATE::AddDaysUpTo31(int n)
{
    n = Clamp(n, 1, 31);
    day += n;
    // One step can cross two months: 31 January 1941 plus 31 gives day 62, then 31 after January,
    // then 3 March after February's 28.
    while (day > MonthLength(month, year)) {
        day -= MonthLength(month, year);
        ++month;
        if (month > 12) {
            month = 1;
            ++year;
        }
    }
    dayNumber += n;
    return *this;
}

void GAMEDATE::AddDays(int n)
{
    // Split because one step carries at most 31 days: 70 goes as 31, 31 and 8. Zero or less
    // changes nothing.
    while (n > 0) {
        int step = n < 31 ? n : 31;
        AddDaysUpTo31(step);
        n -= step;
    }
}

void GAMEDATE::AddWeeks(int n)
{
    for (int i = 0; i < n; ++i)
        AddDaysUpTo31(7);
}

void GAMEDATE::Parse(const char* text)
{
    if (!text || std::strlen(text) != 9)
        return;
    day = TwoDigitNumber(text);
    year = TwoDigitNumber(text + 7);
    // The month match is case-sensitive, and a text that matches no abbreviation leaves the month
    // as it was.
    for (int m = 1; m <= 12; ++m) {
        if (std::strncmp(text + 3, monthAbbrevs[m], 3) == 0) {
            month = m;
            break;
        }
    }
    ComputeDayNumber();
}

bool GAMEDATE::FromBytes(const void* bytes, size_t length)
{
    if (!bytes || length < 16) {
        platform::DebugPrintf("GAMEDATE::FromBytes() - record of %zu bytes is shorter than 16\n", length);
        return false;
    }
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    day = ReadLe32(p);
    month = ReadLe32(p + 4);
    year = ReadLe32(p + 8);
    dayNumber = ReadLe32(p + 12);
    return true;
}

void GAMEDATE::ToBytes(uint8_t out[16]) const
{
    WriteLe32(out, day);
    WriteLe32(out + 4, month);
    WriteLe32(out + 8, year);
    WriteLe32(out + 12, dayNumber);
}
