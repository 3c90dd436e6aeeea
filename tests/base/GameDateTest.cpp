/*
 * Checks a calendar date that is kept both as day, month and two-digit year and as a running day
 * number, where 1 January 1935 is day 1. Tables of cases feed the constructor, setter, parser and
 * day arithmetic, and ExpectDate compares the stored values after a call, so a number that has
 * drifted from its fields is caught. The month tests also switch the global recomputeOnNextMonth
 * and put it back, since tests in one process share it. Comparisons and the 16-byte form come
 * last.
 */
#include "base/GameDate.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

struct Ymd {
    int day, month, shortYear;
};

// EXPECT rather than ASSERT lets the remaining fields be reported after one is wrong. A failure
// points at these lines and not at the caller, so what has to name the case.
void ExpectDate(const GAMEDATE& d, Ymd want, int dayNumber, const char* what)
{
    EXPECT_EQ(d.GetDay(), want.day) << what;
    EXPECT_EQ(d.GetMonth(), want.month) << what;
    EXPECT_EQ(d.GetShortYear(), want.shortYear) << what;
    EXPECT_EQ(d.GetDayNumber(), dayNumber) << what;
}

TEST(GameDateTest, DayNumbersOfKnownDates)
{
    // 1935 has 365 days, so 1 January 1936 is 366. That leap year puts 1 March at 366 + 31 + 29 =
    // 426; without 29 February it would be 425.
    struct Case {
        Ymd date;
        int dayNumber;
    } cases[] = {
        { { 1, 1, 35 }, 1 },
        { { 31, 12, 35 }, 365 },
        { { 1, 1, 36 }, 366 },
        { { 1, 3, 36 }, 426 },
        { { 1, 1, 42 }, 2558 },
        { { 7, 12, 41 }, 2533 },
        { { 31, 12, 42 }, 2922 },
        { { 31, 12, 99 }, 23741 },
    };
    for (const Case& c : cases) {
        GAMEDATE d(c.date.day, c.date.month, c.date.shortYear);
        ExpectDate(d, c.date, c.dayNumber, "constructed");
    }
    // Later tests use this default date to show that a refused call left the object as it was.
    GAMEDATE first;
    ExpectDate(first, { 1, 1, 35 }, 1, "default");
    EXPECT_EQ(GAMEDATE(7, 12, 41).GetYear(), 1941);
}

TEST(GameDateTest, SetClampsYearThenMonthThenDay)
{
    struct Case {
        Ymd in;
        Ymd out;
    } cases[] = {
        { { 31, 2, 40 }, { 29, 2, 40 } }, { { 31, 2, 41 }, { 28, 2, 41 } }, { { 5, 14, 20 }, { 5, 12, 35 } },
        { { 0, 0, 120 }, { 1, 1, 99 } }, { { 31, 4, 50 }, { 30, 4, 50 } },
        { { 29, 2, 144 }, { 28, 2, 99 } }, // the year is clamped first: 99 has no 29 February
    };
    for (const Case& c : cases) {
        GAMEDATE d;
        d.Set(c.in.day, c.in.month, c.in.shortYear);
        // The expected number comes from a date already in range, so it does not depend on the
        // clamping under test.
        GAMEDATE check(c.out.day, c.out.month, c.out.shortYear);
        ExpectDate(d, c.out, check.GetDayNumber(), "set");
    }
}

TEST(GameDateTest, MonthStepsClampMonthByMonth)
{
    GAMEDATE d(31, 12, 42);
    d.NextMonth();
    ExpectDate(d, { 31, 1, 43 }, 2953, "next month over the year");

    // The steps pass through February: 31 January becomes 28 February and then 28 March. A single
    // jump of two months would have kept day 31.
    GAMEDATE jan(31, 1, 42);
    jan.AddMonths(2);
    ExpectDate(jan, { 28, 3, 42 }, GAMEDATE(28, 3, 42).GetDayNumber(), "two months");
    GAMEDATE leap(31, 1, 40);
    leap.AddMonths(1);
    ExpectDate(leap, { 29, 2, 40 }, GAMEDATE(29, 2, 40).GetDayNumber(), "leap February");
    EXPECT_EQ(recomputeOnNextMonth, 1);

    // Counts of zero or less do nothing, so AddMonths cannot be used to step back.
    GAMEDATE same(15, 6, 44);
    same.AddMonths(0);
    same.AddMonths(-3);
    ExpectDate(same, { 15, 6, 44 }, GAMEDATE(15, 6, 44).GetDayNumber(), "no months");

    // Without the recompute byte the day number is left for the caller.
    recomputeOnNextMonth = 0;
    // This ends as 10 February with the number of 10 January, 2558 + 9 = 2567.
    GAMEDATE held(10, 1, 42);
    held.NextMonth();
    recomputeOnNextMonth = 1;
    EXPECT_EQ(held.GetMonth(), 2);
    EXPECT_EQ(held.GetDayNumber(), GAMEDATE(10, 1, 42).GetDayNumber());
}

TEST(GameDateTest, AddingDaysAndWeeks)
{
    // 31 January 1942 is day 2588. Adding 31 gives 2619, and February ends at 2616, hence 3 March.
    struct Case {
        const char* what;
        Ymd start;
        int days;
        Ymd end;
    } cases[] = {
        { "31 Jan + 31", { 31, 1, 42 }, 31, { 3, 3, 42 } },
        { "31 Jan + 62", { 31, 1, 42 }, 62, { 3, 4, 42 } },
        { "zero", { 31, 1, 42 }, 0, { 31, 1, 42 } },
        { "negative", { 31, 1, 42 }, -5, { 31, 1, 42 } },
        { "leap day", { 28, 2, 44 }, 1, { 29, 2, 44 } },
        { "year end", { 31, 12, 42 }, 1, { 1, 1, 43 } },
        { "a thousand days", { 1, 1, 40 }, 1000, { 27, 9, 42 } },
    };
    for (const Case& c : cases) {
        GAMEDATE d(c.start.day, c.start.month, c.start.shortYear);
        int before = d.GetDayNumber();
        d.AddDays(c.days);
        int added = c.days > 0 ? c.days : 0;
        ExpectDate(d, c.end, before + added, c.what);
        // Building the end date afresh ties the calendar fields to the count: its own number must
        // equal the sum.
        EXPECT_EQ(GAMEDATE(c.end.day, c.end.month, c.end.shortYear).GetDayNumber(), before + added) << c.what;
    }

    GAMEDATE clamped(1, 1, 42);
    clamped.AddDaysUpTo31(100); // at most 31
    ExpectDate(clamped, { 1, 2, 42 }, 2558 + 31, "clamped to 31");
    GAMEDATE one(1, 1, 42);
    one.AddDaysUpTo31(-4); // at least 1
    ExpectDate(one, { 2, 1, 42 }, 2559, "clamped to 1");

    // Seven days reach 1 January and the other seven 8 January, so the year has to roll over
    // midway.
    GAMEDATE weeks(25, 12, 41);
    weeks.AddWeeks(2);
    ExpectDate(weeks, { 8, 1, 42 }, GAMEDATE(8, 1, 42).GetDayNumber(), "two weeks");

    // Past 1999 nothing clamps.
    GAMEDATE late(31, 12, 99);
    // The short year runs on to 100 here, where Set would have held it at 99.
    late.AddDays(1);
    EXPECT_EQ(late.GetYear(), 2000);
    EXPECT_EQ(late.GetDayNumber(), 23742);
    // Recomputing from the fields must agree with the number that AddDays kept by addition.
    late.ComputeDayNumber();
    EXPECT_EQ(late.GetDayNumber(), 23742);
}

TEST(GameDateTest, ParseNineCharacterTexts)
{
    struct Case {
        const char* text;
        Ymd want;
        int dayNumber;
    } cases[] = {
        { "07-Dec-41", { 7, 12, 41 }, 2533 }, { "07-dec-41", { 7, 1, 41 }, 2199 }, // case-sensitive: month kept
        { "7-Dec-41", { 1, 1, 35 }, 1 }, // eight characters: unchanged
        { "07-Dec-410", { 1, 1, 35 }, 1 }, { "31-Feb-42", { 31, 2, 42 }, 2557 + 31 + 31 }, // stored without clamping
        { "15/Mar/43", { 15, 3, 43 }, GAMEDATE(15, 3, 43).GetDayNumber() }, // separators not checked
    };
    for (const Case& c : cases) {
        GAMEDATE d;
        d.Parse(c.text);
        ExpectDate(d, c.want, c.dayNumber, c.text);
    }
    GAMEDATE none;
    none.Parse(nullptr);
    ExpectDate(none, { 1, 1, 35 }, 1, "null");
}

TEST(GameDateTest, NamesComparisonsAndStoredBytes)
{
    GAMEDATE d(7, 12, 41);
    EXPECT_STREQ(d.MonthName(), "December");
    EXPECT_STREQ(d.MonthAbbrev(), "Dec");
    EXPECT_EQ(d.DaysInMonth(), 31);
    EXPECT_EQ(GAMEDATE(1, 2, 40).DaysInMonth(), 29);
    EXPECT_EQ(GAMEDATE(1, 2, 41).DaysInMonth(), 28);

    // Comparisons use the day number alone.
    GAMEDATE odd;
    // The fields say 3 September 1960 while the number is that of 7 December 1941, so a comparison
    // that looked at the fields would tell the two apart.
    odd.day = 3;
    odd.month = 9;
    odd.year = 60;
    odd.dayNumber = d.GetDayNumber();
    EXPECT_FALSE(d.IsAfter(odd));
    EXPECT_FALSE(d.IsBefore(odd));
    EXPECT_TRUE(d.IsOnOrAfter(odd));
    EXPECT_TRUE(d.IsOnOrBefore(odd));
    GAMEDATE later(8, 12, 41);
    EXPECT_TRUE(later.IsAfter(d));
    EXPECT_TRUE(d.IsBefore(later));
    EXPECT_FALSE(d.IsOnOrAfter(later));

    uint8_t bytes[16];
    d.ToBytes(bytes);
    // Four little-endian 32-bit integers: day, month, short year and day number. The last is
    // 0x09E5, that is 9 * 256 + 229 = 2533.
    const uint8_t expected[16] = { 7, 0, 0, 0, 12, 0, 0, 0, 41, 0, 0, 0, 0xE5, 0x09, 0, 0 };
    EXPECT_EQ(std::memcmp(bytes, expected, 16), 0);
    GAMEDATE back;
    ASSERT_TRUE(back.FromBytes(bytes, sizeof(bytes)));
    ExpectDate(back, { 7, 12, 41 }, 2533, "from bytes");
    GAMEDATE untouched;
    // One byte less than the record needs is refused before any field changes.
    EXPECT_FALSE(untouched.FromBytes(bytes, 15));
    ExpectDate(untouched, { 1, 1, 35 }, 1, "short record");

    // Foreign bytes with a month out of range give empty names, not a stray read.
    GAMEDATE wild;
    wild.month = 40;
    EXPECT_STREQ(wild.MonthName(), "");
    EXPECT_STREQ(wild.MonthAbbrev(), "");
}

} // namespace
