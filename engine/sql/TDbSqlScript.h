// Splits SQL scripts into statements over the lexer's tokens, so that a separator inside a
// quote or a comment never ends a statement. A statement ends at a semicolon outside a block
// (BEGIN ... END of a trigger or procedure body, CASE ... END) and, where asked, at a line that
// holds only "go". BEGIN on its own, or followed by TRAN, TRANSACTION or WORK, starts a
// transaction, not a block. Statements come back without their separator and surrounding
// blanks; pieces with nothing but blanks and comments are dropped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dblib {

class TDbSqlScript {
public:
    enum Separators { Semicolons = 1, GoLines = 2 };

    // The statements of a whole script; the last one needs no separator.
    static std::vector<std::string> Split(std::string_view text, int separators = Semicolons);
    // The statements of text typed so far that a separator has ended; used receives how much of
    // the text they take (the rest waits for more input: an open quote, comment or block, or a
    // statement still without its separator).
    static std::vector<std::string> Complete(std::string_view text, size_t& used, int separators = Semicolons);
    // True when the text holds more than blanks and comments.
    static bool HasCode(std::string_view text);
};

} // namespace dblib
