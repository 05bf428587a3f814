// The engine's order and equality of text: without regard to case, in Russian dictionary order
// (blanks first, then digits, the Cyrillic alphabet with "ё" sorting with "е", then the Latin
// alphabet). ICU's collator for the "ru" locale at secondary strength: case is a tertiary
// difference and so ignored, while "е" and "ё" stay two letters. Every comparison of text in
// the engine uses it: the schema gives text columns this collation and the dialect gives it to
// ISNULL results (the null substitutes of the orders), so that indexes, ORDER BY, DISTINCT,
// GROUP BY, MIN/MAX and the seek conditions of the keyed cursors agree. LIKE (TDbLike) ignores
// case the same way.
//
// A server back end declares the same collation on its side (ICU locale "ru", secondary
// strength: "und-u-ks-level2" style); the name below is the one SQL texts use.
#pragma once

#include <string>
#include <string_view>

struct sqlite3;

namespace dblib {

class TDbCollation {
public:
    // The collation's name in SQL texts (COLLATE RU_CI).
    static constexpr const char* Name = "RU_CI";
    // The ICU locale and what it is compared at.
    static constexpr const char* Locale = "ru";

    // <0, 0 or >0 as a sorts before, with or after b (UTF-8; malformed bytes compare as U+FFFD).
    static int Compare(std::string_view a, std::string_view b);
    static bool Equal(std::string_view a, std::string_view b) { return Compare(a, b) == 0; }
    // Registers the collation on a SQLite connection (a collator of its own, freed with it);
    // SQLite's result code.
    static int Register(sqlite3* db);
    // The collator's version ("153.120.42.0"): indexes built under another version are rebuilt.
    static std::string Version();
};

} // namespace dblib
