#include "core/Number.h"

#include "core/DateTime.h"
#include "core/Text.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

std::string FloatToStr(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15G", value);
    std::string s = buf;
    // "1.5E+20" -> "1.5E20", "1E-07" -> "1E-7".
    size_t e = s.find('E');
    if (e != std::string::npos) {
        std::string mantissa = s.substr(0, e);
        std::string exponent = s.substr(e + 1);
        bool negative = !exponent.empty() && exponent[0] == '-';
        if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) exponent.erase(0, 1);
        while (exponent.size() > 1 && exponent[0] == '0') exponent.erase(0, 1);
        s = mantissa + "E" + (negative ? "-" : "") + exponent;
    }
    char sep = FormatSettings().DecimalSeparator;
    if (sep != '.')
        for (char& c : s)
            if (c == '.') c = sep;
    return s;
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
