// Splits a statement text into tokens without losing a byte: joining the tokens' texts gives
// the text back. Quoted literals ('...' with doubled quotes) and quoted identifiers ("...",
// [...], `...`) are single tokens, so passes over the tokens never look inside them. An
// unterminated quote runs to the end of the text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dblib {

struct TDbToken {
    enum Kind { Space, Word, QuotedName, Literal, Number, Param, Punct };
    Kind kind;
    std::string text;

    bool IsWord(const char* upper) const; // a word equal to upper, without regard to case
    bool IsPunct(const char* p) const { return kind == Punct && text == p; }
    // A quoted identifier without its quotes (doubled quotes made single), or a word as it is.
    std::string Name() const;
};

class TDbSqlLexer {
public:
    static std::vector<TDbToken> Tokens(std::string_view text);
    static std::string Join(const std::vector<TDbToken>& tokens);
    // The text of a quoted literal (without quotes, doubled quotes made single).
    static std::string LiteralValue(const std::string& quoted);
    // A name as a quoted identifier ("name", inner quotes doubled): the one way names are put
    // into statement texts.
    static std::string QuoteName(std::string_view name);
};

} // namespace dblib
