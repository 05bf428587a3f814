// LIKE of the engine: "%" any run of characters, "_" one character (a whole UTF-8 character,
// not a byte), an optional escape character, letters compared without regard to case in
// Latin, Latin-1, Greek and Cyrillic (so "ёлка" LIKE 'Ё%' and "А123ВС" LIKE '%вс'), as the
// database's case_sensitivity 'N' promises for the texts users type.
#pragma once

#include <cstdint>
#include <string_view>

namespace dblib {

class TDbLike {
public:
    // escape: 0 for none, else the escape character's code point.
    static bool Match(std::string_view pattern, std::string_view text, uint32_t escape = 0);
    // The lower-case form of a code point for the scripts above; others unchanged.
    static uint32_t Fold(uint32_t c);
    // Decodes the UTF-8 character at s[k] and advances k; malformed bytes stand for themselves.
    static uint32_t Next(std::string_view s, size_t& k);
};

} // namespace dblib
