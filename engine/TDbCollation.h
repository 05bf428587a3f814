// The engine's order and equality of text: without regard to case, in Russian dictionary order
// (blanks first, then digits, the Cyrillic alphabet with "ё" sorting with "е", then the Latin
// alphabet). ICU's collator for the "ru" locale at secondary strength: case is a tertiary
// difference and so ignored, while "е" and "ё" stay two letters. Every comparison of text in
// the engine uses it: the schema gives text columns this collation and the dialect gives it to
// ISNULL results (the null substitutes of the orders), so that indexes, ORDER BY, DISTINCT,
// GROUP BY, MIN/MAX and the seek conditions of the keyed cursors agree. LIKE (TDbLike) ignores
// case the same way.
//
// Ranges of texts that start with a prefix (the index ranges of LIKE, TDbLikeBound): a text
// that ends in Top compares as if Top were U+FFFF, to which ICU gives the highest primary
// weight, so that prefix + Top lies above every text that starts with prefix, whatever follows.
// For that to hold, a U+FFFF within a text compares as U+FFFD, as malformed bytes do. What
// follows the prefix must not change how the prefix itself compares (EndsOpen, Joins): "и"
// followed by a combining breve is "й", a letter of its own that sorts after every "и...", and
// marks after "ё" are put in canonical order with its diaeresis.
//
// The server back end orders its texts by a collation of its own (TDbPgSchema); the name below
// is the one SQL texts on the embedded back end use.
#pragma once

#include <cstdint>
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

    // Bytes that no UTF-8 text holds (what would be U+110000): the highest character at the end
    // of a text.
    static constexpr std::string_view Top = "\xF4\x90\x80\x80";

    // <0, 0 or >0 as a sorts before, with or after b (UTF-8; malformed bytes and U+FFFF compare
    // as U+FFFD; Top at the end as U+FFFF).
    static int Compare(std::string_view a, std::string_view b);
    static bool Equal(std::string_view a, std::string_view b) { return Compare(a, b) == 0; }
    // Registers the collation on a SQLite connection (a collator of its own, freed with it);
    // SQLite's result code.
    static int Register(sqlite3* db);
    // The collator's version ("153.120.42.0"): indexes built under another version are rebuilt.
    static std::string Version();
    // Whether characters after the code point may change how it compares: it is in a
    // contraction before the contraction's last character, or its canonical decomposition ends
    // in a combining mark (marks after it are reordered with that one). A prefix ending in it is
    // no prefix in the order.
    static bool EndsOpen(uint32_t c);
    // Whether a followed by b may compare as something else than a's and b's own weights: a
    // contraction holds them one after the other, or b is a mark after a contraction's start.
    static bool Joins(uint32_t a, uint32_t b);
};

} // namespace dblib
