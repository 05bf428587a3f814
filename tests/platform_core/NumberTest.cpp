/*
 * Checks the two number writers: FloatToStr, which keeps at most 15 significant digits and turns
 * to an exponent for very large and very small values, and FloatToStrFixed, which writes a given
 * number of decimals and no exponent. Tables hold the edge cases, and a random run compares
 * FloatToStr with snprintf. The decimal separator is shared state in FormatSettings, so the tests
 * that change it put the point back before they check the result.
 */
#include "core/Number.h"
#include "core/DateTime.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

TEST(FloatToStr, FifteenSignificantDigitsWithAnExponentOnlyAtTheExtremes) {
    // The notation is chosen after rounding to 15 digits: 999999999999999.9 rounds up to 1E15 and
    // gets an exponent, while 123456789012345 has exactly 15 digits and stays plain.
    struct Case {
        double Value;
        const char* Text;
    } cases[] = {
        {0, "0"},
        {100, "100"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {1.0 / 3, "0.333333333333333"},
        {3333.3333333333335, "3333.33333333333"},
        {123456789012345, "123456789012345"},
        {1234567890123456, "1.23456789012346E15"},
        {1e20, "1E20"},
        {1.5e-7, "1.5E-7"},
        {0.0001, "0.0001"},
        {-1e-300, "-1E-300"},
        {1e15, "1E15"},
        {999999999999999.9, "1E15"},
        {0.00001, "1E-5"},
        {-0.0, "-0"},
        {5e-324, "4.94065645841247E-324"},
    };
    for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.Value), c.Text) << c.Text;
}

// The same text as printf's "%.15G" (with the exponent written without "+" and leading zeros) for
// values of every size and digit count.
TEST(FloatToStr, WritesWhatPrintfWritesWithFifteenDigits) {
    auto printf15 = [](double v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.15G", v);
        std::string s = buf;
        const size_t e = s.find('E');
        if (e == std::string::npos) return s;
        // Reading the exponent as a number drops the plus sign and leading zeros: 1E+20 becomes
        // 1E20 and 1.5E-07 becomes 1.5E-7.
        const int exponent = std::atoi(s.c_str() + e + 1);
        return s.substr(0, e) + "E" + std::to_string(exponent);
    };
    std::mt19937_64 rng(20261217);
    std::uniform_int_distribution<int> power(-30, 30), digits(1, 17);
    for (int i = 0; i < 20000; ++i) {
        // Decimal values of 1 to 17 digits (prices, sums, thirds) and raw bit patterns.
        double v;
        if (i % 4 == 3) {
            const uint64_t bits = rng();
            std::memcpy(&v, &bits, sizeof v);
            if (!std::isfinite(v)) continue;
        } else {
            const int n = digits(rng);
            // The remainder has up to n digits and is then scaled: 123 with a power of -2 gives
            // about 1.23. When i % 4 is 2 the value is also divided by 3, which fills all its
            // digits.
            v = double(rng() % uint64_t(std::pow(10.0, n))) * std::pow(10.0, power(rng)) / (i % 4 == 2 ? 3 : 1);
            if (i % 2) v = -v;
        }
        ASSERT_EQ(FloatToStr(v), printf15(v)) << std::hexfloat << v;
    }
}

TEST(FloatToStr, TheSeparatorComesFromTheFormatsNotFromTheProcessLocale) {
    FormatSettings().DecimalSeparator = ',';
    std::string comma = FloatToStr(2.25);
    FormatSettings().DecimalSeparator = '.';
    EXPECT_EQ(comma, "2,25");
    // A locale whose numbers use a comma (when the machine has one) changes nothing.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    // setlocale returns null for a locale that is not installed, and the checks for it are then
    // skipped.
    for (const char* name : {"ru_RU.UTF-8", "de_DE.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) {
            EXPECT_EQ(FloatToStr(2.25), "2.25") << name;
            EXPECT_EQ(FloatToStr(1.5e20), "1.5E20") << name;
        }
    std::setlocale(LC_NUMERIC, before.c_str());
}

TEST(FloatToStrFixed, WritesFixedNotationWithoutExponentForAnySize) {
    struct Case {
        long double Value;
        int Digits;
        const char* Text;
    } cases[] = {
        {0, 2, "0.00"},
        {1234.5L, 2, "1234.50"},
        {30, 2, "30.00"},
        {0.125L, 2, "0.12"}, // an exact half goes to even
        {0.375L, 2, "0.38"},
        {-0.001L, 2, "0.00"}, // no negative zero
        {-12.5L, 1, "-12.5"},
        {123456789012.34L, 2, "123456789012.34"},
        {1e20L, 2, "100000000000000000000.00"},
        {2.5L, 0, "2"},
    };
    for (const Case& c : cases) EXPECT_EQ(FloatToStrFixed(c.Value, c.Digits), c.Text) << double(c.Value);
    // The product is about 1e1500, which needs a long double with a wider range than double.
    // Written out it has some 1500 digits before the point, and ".00" takes it over the limit.
    EXPECT_GT(FloatToStrFixed(1e300L * 1e300L * 1e300L * 1e300L * 1e300L, 2).size(), 1500u);
}

TEST(FloatToStrFixed, UsesTheDecimalSeparatorOfTheFormats) {
    FormatSettings().DecimalSeparator = ',';
    std::string text = FloatToStrFixed(2.25L, 2);
    FormatSettings().DecimalSeparator = '.';
    EXPECT_EQ(text, "2,25");
}
