/*
 * Converts packed decimals to and from text, doubles and integers, and compares and rescales them.
 * Most operations go through digit strings: Split unpacks a value into sign, integer and fraction
 * digits, and Join packs such strings back. Split strips padding zeros and the sign of zero, so
 * equal values give equal parts whatever their stored precision and scale. The conversions that
 * can fail check the digit limits before calling Join, which doesn't check them itself.
 */
#include "db/TBcd.h"

#include "core/DateTime.h"
#include "core/Text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Sign and digit strings of a value, integer part without leading zeros and fraction part without
// trailing zeros.
struct Parts {
    bool Negative = false;
    std::string Int;
    std::string Frac;
};

Parts Split(const TBcd& v) {
    Parts p;
    // Precision and scale are clamped so that a damaged header can't make the loop read beyond the
    // 32 digit bytes or take more fraction digits than there are.
    int prec = v.Precision > TBcd::MaxDigits ? TBcd::MaxDigits : v.Precision;
    int scale = v.Scale() > prec ? prec : v.Scale();
    for (int i = 0; i < prec; ++i) {
        char c = static_cast<char>('0' + v.Digit(i));
        if (i < prec - scale) p.Int += c;
        else p.Frac += c;
    }
    size_t nz = p.Int.find_first_not_of('0');
    p.Int = nz == std::string::npos ? "" : p.Int.substr(nz);
    size_t last = p.Frac.find_last_not_of('0');
    p.Frac = last == std::string::npos ? "" : p.Frac.substr(0, last + 1);
    // A zero is never reported as negative, so BcdCompare treats it as equal to a plain zero and
    // BcdToStr writes no "-0".
    p.Negative = v.IsNegative() && !(p.Int.empty() && p.Frac.empty());
    return p;
}

// Requires at most 64 digits in total, not counting leading integer zeros, and at most 63 of them
// in the fraction. For example, negative with "12" and "5" gives Precision 3, SignSpecialPlaces
// 0x81 and the digit bytes 12 50.
TBcd Join(bool negative, std::string intDigits, std::string fracDigits) {
    size_t nz = intDigits.find_first_not_of('0');
    intDigits = nz == std::string::npos ? "" : intDigits.substr(nz);
    TBcd r;
    int prec = static_cast<int>(intDigits.size() + fracDigits.size());
    if (prec == 0) {
        intDigits = "0";
        prec = 1;
    }
    r.Precision = static_cast<uint8_t>(prec);
    // The assignment overwrites the whole byte, so the sign bit has to be added after it.
    r.SignSpecialPlaces = static_cast<uint8_t>(fracDigits.size());
    std::string all = intDigits + fracDigits;
    bool zero = all.find_first_not_of('0') == std::string::npos;
    if (negative && !zero) r.SignSpecialPlaces |= 0x80;
    for (int i = 0; i < prec; ++i) r.SetDigit(i, all[i] - '0');
    return r;
}

} // namespace

int TBcd::Digit(int i) const {
    uint8_t b = Fraction[i / 2];
    return (i % 2 == 0) ? (b >> 4) : (b & 0x0F);
}

// Replaces one nibble and keeps its neighbour, so digits can be set in any order.
void TBcd::SetDigit(int i, int value) {
    uint8_t& b = Fraction[i / 2];
    if (i % 2 == 0) b = static_cast<uint8_t>((b & 0x0F) | (value << 4));
    else b = static_cast<uint8_t>((b & 0xF0) | (value & 0x0F));
}

// Accepts ".5" and "5." but not a lone point, an exponent or a group separator. On failure result
// keeps its old value.
bool TryStrToBcd(const std::string& text, TBcd& result) {
    std::string s = Trim(text);
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    std::string intDigits, fracDigits;
    bool point = false, any = false;
    char sep = FormatSettings().DecimalSeparator;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c >= '0' && c <= '9') {
            (point ? fracDigits : intDigits) += c;
            any = true;
        } else if ((c == sep || c == '.') && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (!any) return false;
    // Padding zeros go before the limits are checked, so they don't use up digits. A fraction that
    // is still too long is refused rather than rounded; 63 is the largest scale that 6 bits hold.
    size_t nz = intDigits.find_first_not_of('0');
    intDigits = nz == std::string::npos ? "" : intDigits.substr(nz);
    size_t last = fracDigits.find_last_not_of('0');
    fracDigits = last == std::string::npos ? "" : fracDigits.substr(0, last + 1);
    if (intDigits.size() + fracDigits.size() > TBcd::MaxDigits || fracDigits.size() > 63) return false;
    result = Join(negative, intDigits, fracDigits);
    return true;
}

std::string BcdToStr(const TBcd& value) {
    Parts p = Split(value);
    std::string s = p.Negative ? "-" : "";
    s += p.Int.empty() ? "0" : p.Int;
    if (!p.Frac.empty()) s += FormatSettings().DecimalSeparator + p.Frac;
    return s;
}

double BcdToDouble(const TBcd& value) {
    Parts p = Split(value);
    std::string s = (p.Negative ? "-" : "") + (p.Int.empty() ? "0" : p.Int) + "." + p.Frac + "0";
    return std::strtod(s.c_str(), nullptr);
}

// Prints the value with 15 significant digits and parses that text, which turns 0.1 into exactly
// 0.1 instead of its long binary expansion.
bool TryDoubleToBcd(double value, TBcd& result) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    std::string s = buf;
    size_t e = s.find('e');
    if (e == std::string::npos) {
        // Infinities and NaN print as letters without an "e" and are refused here.
        if (s.find_first_not_of("+-.0123456789") != std::string::npos) return false;
        for (char& c : s)
            if (c == '.') c = FormatSettings().DecimalSeparator;
        return TryStrToBcd(s, result);
    }
    // Spell out the exponent form as plain digits.
    int exponent = std::atoi(s.c_str() + e + 1);
    std::string mantissa = s.substr(0, e);
    bool negative = !mantissa.empty() && mantissa[0] == '-';
    if (negative) mantissa.erase(0, 1);
    size_t point = mantissa.find('.');
    std::string digits = mantissa;
    int intLen = static_cast<int>(point == std::string::npos ? mantissa.size() : point);
    if (point != std::string::npos) digits.erase(point, 1);
    // intLen is now the position of the decimal point counted from the first digit. 1.5e+20 gives
    // digits "15" and intLen 21, so 19 zeros follow; 1.5e-07 gives intLen -6, so six zeros precede
    // them in the fraction.
    intLen += exponent;
    std::string intDigits, fracDigits;
    if (intLen <= 0) {
        fracDigits = std::string(-intLen, '0') + digits;
    } else if (intLen >= static_cast<int>(digits.size())) {
        intDigits = digits + std::string(intLen - digits.size(), '0');
    } else {
        intDigits = digits.substr(0, intLen);
        fracDigits = digits.substr(intLen);
    }
    size_t last = fracDigits.find_last_not_of('0');
    fracDigits = last == std::string::npos ? "" : fracDigits.substr(0, last + 1);
    size_t nz = intDigits.find_first_not_of('0');
    intDigits = nz == std::string::npos ? "" : intDigits.substr(nz);
    if (intDigits.size() + fracDigits.size() > TBcd::MaxDigits || fracDigits.size() > 63) return false;
    result = Join(negative, intDigits, fracDigits);
    return true;
}

TBcd Int64ToBcd(int64_t value) {
    // Negating as unsigned also works for the smallest int64_t, whose magnitude doesn't fit the
    // signed type.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    return Join(value < 0, std::to_string(magnitude), "");
}

int BcdCompare(const TBcd& a, const TBcd& b) {
    Parts pa = Split(a), pb = Split(b);
    if (pa.Negative != pb.Negative) return pa.Negative ? -1 : 1;
    int sign = pa.Negative ? -1 : 1;
    // Without leading zeros, the longer integer part is the larger one, and at equal length text
    // order is numeric order. Fractions compare from the point on, so "25" sorts below "3". For
    // two negative values sign turns the result round.
    if (pa.Int.size() != pb.Int.size()) return pa.Int.size() < pb.Int.size() ? -sign : sign;
    if (int c = pa.Int.compare(pb.Int); c != 0) return c < 0 ? -sign : sign;
    if (int c = pa.Frac.compare(pb.Frac); c != 0) return c < 0 ? -sign : sign;
    return 0;
}

TBcd BcdRescale(const TBcd& value, int precision, int scale) {
    Parts p = Split(value);
    if (precision > TBcd::MaxDigits) precision = TBcd::MaxDigits;
    if (scale < 0) scale = 0;
    if (scale > 63) scale = 63;
    // Runs after both limits, so the integer room computed below can't become negative.
    if (precision < scale) precision = scale;
    std::string frac = p.Frac.substr(0, std::min<size_t>(p.Frac.size(), scale));
    frac += std::string(scale - frac.size(), '0');
    size_t intRoom = static_cast<size_t>(precision - scale);
    std::string intDigits = p.Int.size() > intRoom ? p.Int.substr(p.Int.size() - intRoom) : p.Int;
    // Unlike Join, this keeps leading zeros so that the result has exactly the requested
    // precision: 5.7 into 5,2 is stored as 00570.
    intDigits = std::string(intRoom - intDigits.size(), '0') + intDigits;
    TBcd r;
    int prec = precision == 0 ? 1 : precision;
    std::string all = intDigits + frac;
    if (precision == 0) all = "0";
    r.Precision = static_cast<uint8_t>(prec);
    r.SignSpecialPlaces = static_cast<uint8_t>(scale);
    // The sign is decided after cutting: -0.004 into 4,2 becomes a plain zero.
    if (p.Negative && all.find_first_not_of('0') != std::string::npos) r.SignSpecialPlaces |= 0x80;
    for (int i = 0; i < prec; ++i) r.SetDigit(i, all[i] - '0');
    return r;
}
