/*
 * Trims, case-converts and counts UTF-8 text held in byte strings. Case conversion beyond ASCII
 * decodes one code point at a time, maps it and encodes it again, while the ASCII helpers and the
 * trimming work on single bytes. Bytes that don't form a valid sequence pass through unchanged.
 * The functions share no state and return new strings.
 */
#include "core/Text.h"

namespace {

// Without the unsigned cast, bytes from 0x80 up would be negative where char is signed, and Trim
// would eat Cyrillic letters.
bool IsSpace(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Decodes one code point at text[i], advancing i; invalid bytes come back as themselves.
char32_t NextCodePoint(std::string_view text, size_t& i) {
    // The caller must ensure i < text.size(). A sequence cut off by the end of the text counts as
    // invalid and advances i by one byte.
    unsigned char c = static_cast<unsigned char>(text[i]);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra == 0 || i + extra >= text.size()) {
        ++i;
        return c;
    }
    // The mask keeps the payload bits of the lead byte. For D0 B0, extra is 1, the mask 0x1F
    // leaves 0x10, and the next byte adds 0x30, giving 0x430.
    char32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char cc = static_cast<unsigned char>(text[i + k]);
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return c;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += extra + 1;
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char32_t Upper(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20; // а..я
    if (c == 0x451) return 0x401;                  // ё
    return c;
}

char32_t Lower(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20; // А..Я
    if (c == 0x401) return 0x451;                  // Ё
    return c;
}

template <typename F> std::string MapCodePoints(std::string_view text, F f) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        size_t start = i;
        char32_t cp = NextCodePoint(text, i);
        // A code of 0x80 or more that consumed a single byte was invalid; encoding it would turn
        // one byte into two.
        if (cp < 0x80 || i - start > 1) AppendUtf8(out, f(cp));
        else out += text[start]; // a stray byte stays as it was
    }
    return out;
}

} // namespace

std::string Trim(std::string_view text) { return TrimLeft(TrimRight(text)); }

std::string TrimLeft(std::string_view text) {
    size_t b = 0;
    while (b < text.size() && IsSpace(text[b])) ++b;
    return std::string(text.substr(b));
}

std::string TrimRight(std::string_view text) {
    size_t e = text.size();
    while (e > 0 && IsSpace(text[e - 1])) --e;
    return std::string(text.substr(0, e));
}

std::string UpperCaseAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

// Bytes outside ASCII must match exactly, so Cyrillic letters differing in case compare as
// different.
bool SameTextAscii(std::string_view a, std::string_view b) {
    return a.size() == b.size() && UpperCaseAscii(a) == UpperCaseAscii(b);
}

std::string AnsiUpperCase(std::string_view text) { return MapCodePoints(text, Upper); }
std::string AnsiLowerCase(std::string_view text) { return MapCodePoints(text, Lower); }

// Counts the bytes that aren't continuation bytes (10xxxxxx), without checking that sequences are
// valid.
size_t Utf8Length(std::string_view text) {
    size_t n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}
