#pragma once
// A decimal number of up to 64 digits, laid out as the record slots of the data access layer keep
// it (34 bytes): the number of digits, a byte whose bit 7 is the sign and whose low 6 bits are the
// digits after the decimal point, then the digits as nibbles, most significant first, two a byte.
// Texts use the decimal separator of the process formats.

#include <cstdint>
#include <string>

struct TBcd {
    static constexpr int MaxDigits = 64;

    uint8_t Precision = 1;
    uint8_t SignSpecialPlaces = 0;
    uint8_t Fraction[32] = {};

    bool IsNegative() const { return (SignSpecialPlaces & 0x80) != 0; }
    int Scale() const { return SignSpecialPlaces & 0x3F; }
    // Digit i (0 = most significant) of the Precision digits.
    int Digit(int i) const;
    void SetDigit(int i, int value);
};
static_assert(sizeof(TBcd) == 34);

bool TryStrToBcd(const std::string& text, TBcd& result);
// Plain decimal text: no leading zeros before the integer digits, no trailing zeros after the point.
std::string BcdToStr(const TBcd& value);
double BcdToDouble(const TBcd& value);
// The value with 15 significant digits (false for infinities and NaN).
bool TryDoubleToBcd(double value, TBcd& result);
TBcd Int64ToBcd(int64_t value);
// <0, 0, >0 as a is less than, equal to or greater than b, by value (scale does not matter).
int BcdCompare(const TBcd& a, const TBcd& b);
// The value cut to `precision` digits of which `scale` follow the point: extra fraction digits and
// the integer digits beyond precision - scale are dropped (123.456 into 4,2 gives 23.45).
TBcd BcdRescale(const TBcd& value, int precision, int scale);
