#include "TDbLike.h"

#include <vector>

namespace dblib {

uint32_t TDbLike::Fold(uint32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;  // Latin-1
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32; // Greek
    if (c >= 0x410 && c <= 0x42F) return c + 32;               // Cyrillic А..Я
    if (c >= 0x400 && c <= 0x40F) return c + 80;               // Ѐ..Џ, Ё
    if (((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F)) && c % 2 == 0)
        return c + 1; // paired Cyrillic letters
    if (c >= 0x4C1 && c <= 0x4CE && c % 2 == 1) return c + 1;
    if (c == 0x4C0) return 0x4CF;
    return c;
}

uint32_t TDbLike::Next(std::string_view s, size_t& k) {
    unsigned char b = (unsigned char)s[k];
    int n = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    if (b >= 0xF8 || b < 0xC0 || k + (size_t)n >= s.size()) n = 0;
    if (n == 0) {
        ++k;
        return b;
    }
    uint32_t c = b & (0x3F >> n);
    for (int i = 1; i <= n; ++i) {
        unsigned char x = (unsigned char)s[k + (size_t)i];
        if ((x & 0xC0) != 0x80) {
            ++k;
            return b;
        }
        c = (c << 6) | (x & 0x3F);
    }
    k += (size_t)n + 1;
    return c;
}

bool TDbLike::Match(std::string_view pattern, std::string_view text, uint32_t escape) {
    // Decode both once; then the usual two-pointer match with backtracking to the last "%".
    struct Item {
        uint32_t c;
        bool literal;
    };
    std::vector<Item> p;
    for (size_t k = 0; k < pattern.size();) {
        uint32_t c = Next(pattern, k);
        if (escape && c == escape && k < pattern.size()) p.push_back({Fold(Next(pattern, k)), true});
        else p.push_back({c == '%' || c == '_' ? c : Fold(c), !(c == '%' || c == '_')});
    }
    std::vector<uint32_t> t;
    for (size_t k = 0; k < text.size();) t.push_back(Fold(Next(text, k)));
    size_t i = 0, j = 0, star = SIZE_MAX, mark = 0;
    while (j < t.size()) {
        if (i < p.size() && !p[i].literal && p[i].c == '%') {
            star = i++;
            mark = j;
        } else if (i < p.size() && ((!p[i].literal && p[i].c == '_') || (p[i].literal && p[i].c == t[j]))) {
            ++i;
            ++j;
        } else if (star != SIZE_MAX) {
            i = star + 1;
            j = ++mark;
        } else {
            return false;
        }
    }
    while (i < p.size() && !p[i].literal && p[i].c == '%') ++i;
    return i == p.size();
}

} // namespace dblib
