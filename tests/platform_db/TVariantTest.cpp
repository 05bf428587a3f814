/*
 * Pins down how variants report their kind, turn into text, convert and compare, and how packed
 * decimals parse, print, rescale and compare. Decimals are built from text by a small helper and
 * mostly checked by printing them again, so parsing and printing underlie the other decimal tests.
 * The cases are independent and share no state.
 */
#include "db/TVariant.h"

#include <gtest/gtest.h>

namespace {

// Uses EXPECT because ASSERT needs a function returning void; after a failed parse the test goes
// on and the message shows the text.
TBcd Bcd(const std::string& text) {
    TBcd b;
    EXPECT_TRUE(TryStrToBcd(text, b)) << text;
    return b;
}

// The C++ argument type picks the kind, hence the explicit casts. Currency is given in
// ten-thousandths: 125000 prints as 12.5 and -1 as -0.0001. Empty and null both print as an empty
// string but keep separate kinds.
TEST(TVariantTest, KindsFollowTheConstructedType) {
    struct Case {
        TVariant Value;
        TVarType Kind;
        std::string Text;
    } cases[] = {
        {TVariant(), varEmpty, ""},
        {TVariant::Null(), varNull, ""},
        {TVariant(int8_t(-5)), varShortInt, "-5"},
        {TVariant(uint8_t(200)), varByte, "200"},
        {TVariant(int16_t(-300)), varSmallint, "-300"},
        {TVariant(uint16_t(60000)), varWord, "60000"},
        {TVariant(int32_t(-70000)), varInteger, "-70000"},
        {TVariant(uint32_t(4000000000u)), varLongWord, "4000000000"},
        {TVariant(int64_t(-9000000000)), varInt64, "-9000000000"},
        {TVariant(1.5f), varSingle, "1.5"},
        {TVariant(0.1), varDouble, "0.1"},
        {TVariant(1e20), varDouble, "1E20"},
        {TVariant(-2.5e-7), varDouble, "-2.5E-7"},
        {TVariant::FromCurrency(125000), varCurrency, "12.5"},
        {TVariant::FromCurrency(-1), varCurrency, "-0.0001"},
        {TVariant::FromDateTime(EncodeDate(2026, 12, 16)), varDate, "16.12.2026"},
        {TVariant(true), varBoolean, "True"},
        {TVariant("текст"), varString, "текст"},
        {TVariant(Bcd("-123.4500")), varBcd, "-123.45"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.Value.VarType(), c.Kind) << c.Text;
        EXPECT_EQ(c.Value.AsString(), c.Text);
    }
}

TEST(TVariantTest, ConvertsBetweenKinds) {
    EXPECT_EQ(TVariant("42").AsInteger(), 42);
    EXPECT_EQ(TVariant(" 2.5 ").AsDouble(), 2.5);
    // Conversion to integer rounds: 2.6 gives 3, where a C++ cast would give 2.
    EXPECT_EQ(TVariant(2.6).AsInteger(), 3);
    EXPECT_EQ(TVariant(int64_t(7)).AsDouble(), 7.0);
    EXPECT_TRUE(TVariant("true").AsBoolean());
    EXPECT_FALSE(TVariant(int32_t(0)).AsBoolean());
    // The result is in ten-thousandths, so 1.5 becomes 15000.
    EXPECT_EQ(TVariant("1.5").AsCurrencyUnits(), 15000);
    EXPECT_EQ(BcdToStr(TVariant(int32_t(-17)).AsBcd()), "-17");
    EXPECT_EQ(BcdToStr(TVariant(0.1).AsBcd()), "0.1");
    EXPECT_EQ(BcdToStr(TVariant::FromCurrency(123456).AsBcd()), "12.3456");
    EXPECT_EQ(TVariant("16.12.2026").AsDateTime(), EncodeDate(2026, 12, 16));
    // An empty variant reads as 0, whereas the null one in the next test throws when read as a
    // double.
    EXPECT_EQ(TVariant().AsInteger(), 0);
}

TEST(TVariantTest, FailedConversionSaysWhichKinds) {
    try {
        TVariant("abc").AsInteger();
        FAIL();
    } catch (const EVariantError& e) {
        // The message names Int64 as the target although AsInteger was called.
        EXPECT_STREQ(e.what(), "Не удается преобразовать значение типа String к типу Int64");
    }
    try {
        TVariant::Null().AsDouble();
        FAIL();
    } catch (const EVariantError& e) {
        EXPECT_STREQ(e.what(), "Не удается преобразовать значение типа Null к типу Double");
    }
    // 5000000000 is beyond the int32 range and must throw instead of losing its high bits.
    EXPECT_THROW(TVariant(int64_t(5000000000)).AsInteger(), EVariantError);
}

// Numbers compare by value whatever their kind, and numeric text equals its number. Null equals
// empty, but neither 0 nor an empty string, and true does not equal 1.
TEST(TVariantTest, EqualityComparesValuesAcrossKinds) {
    EXPECT_TRUE(TVariant(int16_t(5)) == TVariant(int64_t(5)));
    EXPECT_TRUE(TVariant(int32_t(5)) == TVariant(5.0));
    EXPECT_TRUE(TVariant(Bcd("12.50")) == TVariant(12.5));
    EXPECT_TRUE(TVariant::FromCurrency(125000) == TVariant(Bcd("12.5")));
    EXPECT_TRUE(TVariant::Null() == TVariant());
    EXPECT_FALSE(TVariant::Null() == TVariant(int32_t(0)));
    EXPECT_FALSE(TVariant("") == TVariant::Null());
    EXPECT_FALSE(TVariant(true) == TVariant(int32_t(1)));
    EXPECT_TRUE(TVariant("5") == TVariant(int32_t(5)));
}

TEST(TBcdTest, TextRoundTripKeepsEveryDigit) {
    // These texts are already in the printed form, so they must return unchanged; the 30-digit
    // ones exceed what an int64 or a double can hold exactly.
    for (const char* text : {"0", "1", "-1", "0.5", "-0.001", "123456789012345678901234567890",
                             "12345678901234567890.123456789", "99999999999999999999999999999.9"}) {
        EXPECT_EQ(BcdToStr(Bcd(text)), text);
    }
    EXPECT_EQ(BcdToStr(Bcd("+007.2500")), "7.25");
    // Zero loses its minus sign, so there is one printed zero.
    EXPECT_EQ(BcdToStr(Bcd("-0.000")), "0");
    TBcd b;
    EXPECT_FALSE(TryStrToBcd("1.2.3", b));
    EXPECT_FALSE(TryStrToBcd("", b));
    EXPECT_FALSE(TryStrToBcd("12a", b));
    EXPECT_FALSE(TryStrToBcd(std::string(65, '9'), b));
}

TEST(TBcdTest, LayoutIsPrecisionScaleAndNibbles) {
    TBcd b = Bcd("-12.345");
    EXPECT_EQ(b.Precision, 5);
    // The top bit is the sign and the low bits count the decimals: a negative number with three
    // gives 0x83.
    EXPECT_EQ(b.SignSpecialPlaces, 0x80 | 3);
    EXPECT_EQ(b.Fraction[0], 0x12);
    EXPECT_EQ(b.Fraction[1], 0x34);
    // Digits fill the high nibble first, so the fifth digit, 5, is followed by a zero nibble.
    EXPECT_EQ(b.Fraction[2], 0x50);
}

TEST(TBcdTest, RescaleDropsDigitsOnBothSides) {
    EXPECT_EQ(BcdToStr(BcdRescale(Bcd("123.456"), 5, 2)), "123.45");
    // Precision 4 with scale 2 leaves two integer digits, so the leading 1 is lost without an
    // error. Decimals are cut, not rounded: .456 becomes .45.
    EXPECT_EQ(BcdToStr(BcdRescale(Bcd("123.456"), 4, 2)), "23.45");
    EXPECT_EQ(BcdToStr(BcdRescale(Bcd("-0.5"), 3, 0)), "0");
    TBcd r = BcdRescale(Bcd("1.5"), 6, 3);
    EXPECT_EQ(r.Precision, 6);
    EXPECT_EQ(r.Scale(), 3);
    EXPECT_EQ(BcdToStr(r), "1.5");
}

TEST(TBcdTest, CompareAndDoubleConversion) {
    EXPECT_EQ(BcdCompare(Bcd("1.50"), Bcd("1.5")), 0);
    // For negatives the larger magnitude is the smaller number.
    EXPECT_LT(BcdCompare(Bcd("-2"), Bcd("-1.99")), 0);
    EXPECT_GT(BcdCompare(Bcd("10"), Bcd("9.999")), 0);
    EXPECT_LT(BcdCompare(Bcd("0.001"), Bcd("0.01")), 0);
    EXPECT_EQ(BcdToDouble(Bcd("1234.5678")), 1234.5678);
    TBcd b;
    ASSERT_TRUE(TryDoubleToBcd(1e20, b));
    EXPECT_EQ(BcdToStr(b), "100000000000000000000");
    ASSERT_TRUE(TryDoubleToBcd(1.25e-7, b));
    // Decimals print without an exponent, unlike doubles held in a variant.
    EXPECT_EQ(BcdToStr(b), "0.000000125");
    // The magnitude of INT64_MIN does not fit an int64, so plain negation would overflow.
    EXPECT_EQ(BcdToStr(Int64ToBcd(INT64_MIN)), "-9223372036854775808");
}

} // namespace
