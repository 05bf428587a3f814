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
    // The pattern is decoded once, into a buffer each thread keeps (the function runs for every
    // row a query reads); the text is decoded as the match walks it, so nothing is allocated per
    // row. The usual two-pointer match, backtracking to the last "%".
    struct Item {
        uint32_t c;
        bool literal;
    };
    thread_local std::vector<Item> p;
    p.clear();
    for (size_t k = 0; k < pattern.size();) {
        uint32_t c = Next(pattern, k);
        if (escape && c == escape && k < pattern.size()) p.push_back({Fold(Next(pattern, k)), true});
        else p.push_back({c == '%' || c == '_' ? c : Fold(c), !(c == '%' || c == '_')});
    }
    auto anyRun = [&](size_t i) { return i < p.size() && !p[i].literal && p[i].c == '%'; };
    // i: pattern item; j: byte offset in the text; star, mark: the last "%" and where its run ends.
    size_t i = 0, j = 0, star = SIZE_MAX, mark = 0;
    while (j < text.size()) {
        if (anyRun(i)) {
            star = i++;
            mark = j;
            if (i == p.size()) return true; // a "%" at the end takes the rest of the text
            continue;
        }
        size_t next = j;
        const uint32_t c = Fold(Next(text, next));
        if (i < p.size() && (p[i].literal ? p[i].c == c : p[i].c == '_')) {
            ++i;
            j = next;
        } else if (star != SIZE_MAX) {
            i = star + 1;
            Next(text, mark);
            j = mark;
        } else {
            return false;
        }
    }
    while (anyRun(i)) ++i;
    return i == p.size();
}

} // namespace dblib
