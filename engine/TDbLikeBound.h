// Index ranges for LIKE patterns with a constant prefix. The engine's LIKE is a function of its
// own (TDbLike: case-insensitive for Latin, Latin-1, Greek and Cyrillic), so SQLite never turns
// "sCarNum LIKE ?1" into an index range and scans the whole table for a number prefix. The back
// end rewrites such a condition on a text column of the statement's one table as
//
//   (sCarNum LIKE ?1 and sCarNum >= dblib_like_low(?1) and sCarNum < dblib_like_high(?1))
//
// (also with "coalesce(column, 'text')" on the left, the dataset's null substitute, and with an
// ESCAPE character). The two functions give the range of every text the pattern's leading
// literal characters can match in any case form: the lowest case form of each character from
// below, the highest with the last one stepped up from above. A row the LIKE matches always lies
// in the range, so the result does not change; SQLite uses the range to seek in an index of the
// left side. A plain column that the statement also names as "coalesce(column, 'text')" (a list
// ordered by its null substitute) gets the range on that form too: a text the LIKE matches is
// never NULL and so equals that form, and the list's order index then seeks instead of being
// walked from its start until the first match (each form's range in the order that form
// compares in).
//
// Where no range can be given, the functions give one that holds every text (low "" and a blob
// above every text): a pattern that starts with "%" or "_", and the characters from the first one
// whose case forms lie in U+0080..U+00FF on (Latin-1 letters), because the LIKE reads a byte of a
// text that is not UTF-8 as that code point. Texts with overlong UTF-8 forms, which nothing of the
// program writes, are outside that promise.
//
// The range follows the order the left side compares in. In byte order (a BINARY column, a bare
// coalesce) it is the one above, from dblib_like_low/high. In the engine's collation (a text
// column of the schema, a null substitute "(coalesce(column, 'text') COLLATE RU_CI)") it comes
// from dblib_like_low_ci/high_ci: low is the prefix as written (its case forms compare equal),
// high the prefix followed by TDbCollation::Top, above every text that starts with the prefix.
// The prefix stops in front of a character whose case forms the collation tells apart, and
// loses the characters at its end that what follows them could join (TDbCollation::EndsOpen,
// Joins): "и" (a combining breve after it makes "й") and "ё" (marks after it are reordered).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace dblib {

class TDbLikeBound {
public:
    // The order of texts a range is made for.
    enum class Order {
        None,  // no text column, or one in another collation: no range
        Bytes, // SQLite's BINARY
        Text,  // the engine's collation (TDbCollation)
    };
    // The order a column of a table compares in, when it holds texts (TEXT affinity).
    using TColumnOrder = std::function<Order(const std::string& table, const std::string& column)>;

    // The statement text with its LIKE conditions bounded, or empty when nothing was changed.
    static std::string Rewrite(std::string_view text, const TColumnOrder& orderOf);

    // The range of the pattern's literal prefix in the order; false when there is none (see above).
    static bool Bounds(std::string_view pattern, uint32_t escape, std::string& low, std::string& high,
                       Order order = Order::Bytes);

    // The names of the bound functions in statement texts, in byte order and in the collation.
    static constexpr const char* LowFunction = "dblib_like_low";
    static constexpr const char* HighFunction = "dblib_like_high";
    static constexpr const char* TextLowFunction = "dblib_like_low_ci";
    static constexpr const char* TextHighFunction = "dblib_like_high_ci";
};

} // namespace dblib
