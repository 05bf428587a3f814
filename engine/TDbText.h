#pragma once
// Small text helpers of the engine (ASCII case and blanks: keywords, option names, type names).

#include <cctype>
#include <string>

namespace dblib {

inline std::string Upper(std::string s) {
    for (char& c : s) c = (char)std::toupper((unsigned char)c);
    return s;
}

inline std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace((unsigned char)s[b])) ++b;
    while (e > b && std::isspace((unsigned char)s[e - 1])) --e;
    return s.substr(b, e - b);
}

} // namespace dblib
