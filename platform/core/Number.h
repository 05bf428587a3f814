#pragma once
// Numbers as text in the process-wide formats (FormatSettings): the decimal separator is the one
// the program sets at start ("."), integers are plain decimal.

#include <cstdint>
#include <string>

// Up to 15 significant digits, no trailing zeros; an exponent ("1E20") only for very large or small
// values.
std::string FloatToStr(double value);
// Blanks at both ends are ignored; the decimal separator of the formats (a point is also accepted),
// an optional exponent. Nothing else may follow.
bool TryStrToFloat(const std::string& text, double& result);
// An optional sign and decimal digits, blanks at both ends ignored; false on overflow.
bool TryStrToInt64(const std::string& text, int64_t& result);
bool TryStrToInt(const std::string& text, int32_t& result);
// Fixed notation with `digits` decimals and never an exponent, whatever the size of the value; the
// value is rounded as written in binary, an exact half to even ("0.125" gives "0.12").
std::string FloatToStrFixed(long double value, int digits);
