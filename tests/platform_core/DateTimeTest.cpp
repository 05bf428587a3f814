/*
 * Checks TDateTime as a count of days with the time of day as its fraction, where day 0 is 30
 * December 1899. The cases go from encoding and decoding dates, through times of day and format
 * strings, to parsing typed text. Whole days are compared exactly, while parsed times are allowed
 * a few units of rounding.
 */
#include "core/DateTime.h"

#include <gtest/gtest.h>

namespace {

TEST(DateTimeTest, EncodesDaysSinceTheEpochAndBack) {
    struct Case {
        int y, m, d;
        double serial;
        int dayOfWeek; // 1 Sunday .. 7 Saturday
    } cases[] = {
        {1899, 12, 30, 0, 7},   {1900, 1, 1, 2, 2},       {2000, 1, 1, 36526, 7}, {2000, 2, 29, 36585, 3},
        {2005, 3, 5, 38416, 7}, {2026, 12, 16, 46372, 4}, {1, 1, 1, -693593, 2},  {9999, 12, 31, 2958465, 6},
    };
    for (const auto& c : cases) {
        TDateTime t = 0;
        ASSERT_TRUE(TryEncodeDate(c.y, c.m, c.d, t));
        EXPECT_EQ(t, c.serial) << c.y << "-" << c.m << "-" << c.d;
        int y, m, d;
        // 0.75 is 18:00. It is added away from zero because the fraction of a negative date counts
        // by its size: -693593.75 is still day -693593, while -693592.25 would belong to the next
        // day.
        DecodeDate(t >= 0 ? t + 0.75 : t - 0.75, y, m, d);
        EXPECT_EQ((std::array<int, 3>{y, m, d}), (std::array<int, 3>{c.y, c.m, c.d}));
        EXPECT_EQ(DayOfWeek(t), c.dayOfWeek) << c.y << "-" << c.m << "-" << c.d;
    }
    TDateTime t;
    // 1900 divides by 100 but not by 400, so it has no 29 February, unlike 2000 in the table
    // above.
    EXPECT_FALSE(TryEncodeDate(1900, 2, 29, t));
    EXPECT_FALSE(TryEncodeDate(2001, 13, 1, t));
    EXPECT_FALSE(TryEncodeDate(2001, 4, 31, t));
    EXPECT_EQ(DaysInMonth(2024, 2), 29);
}

TEST(DateTimeTest, TimesOfDayRoundTripToTheMillisecond) {
    TDateTime t = EncodeDate(2005, 3, 5) + EncodeTime(23, 59, 59, 999);
    int h, n, s, ms;
    DecodeTime(t, h, n, s, ms);
    EXPECT_EQ((std::array<int, 4>{h, n, s, ms}), (std::array<int, 4>{23, 59, 59, 999}));
    EXPECT_EQ(DateOf(t), EncodeDate(2005, 3, 5));
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy hh:nn:ss.zzz", t), "05.03.2005 23:59:59.999");
    EXPECT_EQ(FormatDateTime("d.m.yy h:n", EncodeDate(2009, 1, 2) + EncodeTime(3, 4, 0, 0)), "2.1.09 3:4");
    EXPECT_EQ(DateToStr(t), "05.03.2005");
    // A value at exact midnight is written without its time.
    EXPECT_EQ(DateTimeToStr(EncodeDate(2005, 3, 5)), "05.03.2005");
    EXPECT_EQ(DateTimeToStr(EncodeDate(2005, 3, 5) + EncodeTime(8, 30, 0, 0)), "05.03.2005 08:30:00");
}

TEST(DateTimeTest, ReadsDatesAndTimesInTheProgramFormats) {
    int year, month, day;
    DecodeDate(Date(), year, month, day);
    struct Case {
        const char* text;
        bool ok;
        TDateTime expected;
    } cases[] = {
        {"05.03.2005", true, EncodeDate(2005, 3, 5)},
        {" 5.3.2005 ", true, EncodeDate(2005, 3, 5)},
        {"05.03.05", true, EncodeDate(2005, 3, 5)},
        {"05.03.99", true, EncodeDate(1999, 3, 5)},
        {"05.03", true, EncodeDate(year, 3, 5)},
        {"29.02.2023", false, 0},
        {"05/03/2005", false, 0},
        {"", false, 0},
        {"..", false, 0},
        {"5.3.2005x", false, 0},
        {"123456.1.1", false, 0},
    };
    for (const auto& c : cases) {
        // No case expects -1, so a parser that returned true without setting t would fail the
        // comparison below.
        TDateTime t = -1;
        EXPECT_EQ(TryStrToDate(c.text, t), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(t, c.expected) << c.text;
        }
    }
    TDateTime t;
    ASSERT_TRUE(TryStrToTime("08:30", t));
    EXPECT_DOUBLE_EQ(t, EncodeTime(8, 30, 0, 0));
    EXPECT_FALSE(TryStrToTime("24:00", t));
    ASSERT_TRUE(TryStrToDateTime("05.03.2005 08:30", t));
    EXPECT_DOUBLE_EQ(t, EncodeDate(2005, 3, 5) + EncodeTime(8, 30, 0, 0));
    // A time needs its minutes, so a lone hour fails the entire text.
    EXPECT_FALSE(TryStrToDateTime("05.03.2005 8", t));
}

} // namespace
