#include "core/Number.h"
#include "core/DateTime.h"

#include <gtest/gtest.h>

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
    EXPECT_GT(FloatToStrFixed(1e300L * 1e300L * 1e300L * 1e300L * 1e300L, 2).size(), 1500u);
}

TEST(FloatToStrFixed, UsesTheDecimalSeparatorOfTheFormats) {
    FormatSettings().DecimalSeparator = ',';
    std::string text = FloatToStrFixed(2.25L, 2);
    FormatSettings().DecimalSeparator = '.';
    EXPECT_EQ(text, "2,25");
}
