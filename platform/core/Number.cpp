#include "core/Number.h"

#include "core/DateTime.h"
#include "core/Text.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace {

// The significant digits of a value (no trailing zeros, "0" for zero) and the power of ten of
// the first one, as to_chars writes them in scientific form: "-d.ddde+XX".
struct TDecimal {
    bool Negative = false;
    char Digits[24];
    int Count = 0;
    int Exponent = 0;
};

TDecimal Decimal(double value, int precision) {
    char buf[64];
    const auto [end, ec] = precision < 0
                               ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific)
                               : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, precision);
    TDecimal d;
    if (ec != std::errc()) return d;
    const char* p = buf;
    if (*p == '-') {
        d.Negative = true;
        ++p;
    }
    for (; p < end && *p != 'e' && d.Count < int(sizeof d.Digits); ++p)
        if (*p != '.') d.Digits[d.Count++] = *p;
    if (p < end && *p == 'e') std::from_chars(p + 1 + (p[1] == '+'), end, d.Exponent);
    while (d.Count > 1 && d.Digits[d.Count - 1] == '0') --d.Count;
    return d;
}

} // namespace

std::string FloatToStr(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    // As printf's "%.15G" in the C locale, whatever the process's locale, and without printf's
    // cost (the grids format every number they show this way). The shortest digits that read back
    // as a normal value lie within half its unit of precision, closer than any other 15-digit
    // number: when there are at most 15 of them they are what rounding to 15 gives, so only longer
    // ones (and the imprecise values below the normal range) are rounded to 15.
    constexpr int Precision = 15;
    const bool normal = value == 0 || std::fabs(value) >= std::numeric_limits<double>::min();
    TDecimal d = Decimal(value, normal ? -1 : Precision - 1);
    if (d.Count > Precision) d = Decimal(value, Precision - 1);
    if (d.Count == 0) return "0";
    const char sep = FormatSettings().DecimalSeparator;
    const std::string_view digits(d.Digits, size_t(d.Count));
    char out[48];
    size_t n = 0;
    auto put = [&](std::string_view text) {
        text.copy(out + n, text.size());
        n += text.size();
    };
    if (d.Negative) out[n++] = '-';
    const int x = d.Exponent;
    if (x < -4 || x >= Precision) {
        // "1.5E20", "1E-7"
        out[n++] = digits[0];
        if (digits.size() > 1) {
            out[n++] = sep;
            put(digits.substr(1));
        }
        out[n++] = 'E';
        n = size_t(std::to_chars(out + n, out + sizeof out, x).ptr - out);
    } else if (x < 0) {
        out[n++] = '0';
        out[n++] = sep;
        for (int i = -1; i > x; --i) out[n++] = '0';
        put(digits);
    } else {
        const size_t whole = size_t(x) + 1;
        put(digits.substr(0, whole));
        for (size_t i = digits.size(); i < whole; ++i) out[n++] = '0';
        if (digits.size() > whole) {
            out[n++] = sep;
            put(digits.substr(whole));
        }
    }
    return std::string(out, n);
}

bool TryStrToFloat(const std::string& text, double& result) {
    std::string s = Trim(text);
    if (s.empty()) return false;
    char sep = FormatSettings().DecimalSeparator;
    for (char& c : s) {
        if (c == sep) c = '.';
        else if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '+' || c == '-' || c == 'e' ||
                   c == 'E'))
            return false;
    }
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || errno == ERANGE) return false;
    result = v;
    return true;
}

bool TryStrToInt64(const std::string& text, int64_t& result) {
    std::string s = Trim(text);
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i >= s.size()) return false;
    uint64_t v = 0;
    const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        unsigned d = s[i] - '0';
        if (v > (limit - d) / 10) return false;
        v = v * 10 + d;
    }
    result = negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
    return true;
}

bool TryStrToInt(const std::string& text, int32_t& result) {
    int64_t v;
    if (!TryStrToInt64(text, v) || v < INT32_MIN || v > INT32_MAX) return false;
    result = static_cast<int32_t>(v);
    return true;
}

std::string FloatToStrFixed(long double value, int digits) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    // Locale-free, unlike printf, whose separator follows LC_NUMERIC.
    std::string s(64, '\0');
    for (;;) {
        auto [end, ec] = std::to_chars(s.data(), s.data() + s.size(), value, std::chars_format::fixed, digits);
        if (ec == std::errc()) {
            s.resize(size_t(end - s.data()));
            break;
        }
        s.resize(s.size() * 4);
    }
    if (s.size() > 1 && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1); // "-0.00"
    char sep = FormatSettings().DecimalSeparator;
    if (sep != '.')
        for (char& c : s)
            if (c == '.') c = sep;
    return s;
}
