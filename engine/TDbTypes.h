// How the engine describes a value: the type code and length word a descriptor variable
// gets for a declared column type, and for a result expression that has none.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace dblib {

struct TDbType {
    int16_t type = 0; // even DT_* code
    int16_t len = 0;  // length word as described
};

class TDbTypes {
public:
    // Longest text or binary described with its own length; longer ones are long types.
    static constexpr int MaxShortLen = 32767;
    // Bytes a character of text may take (UTF-8 within the Basic Multilingual Plane).
    static constexpr int BytesPerChar = 3;

    // From a declared type such as "VARCHAR(20)", "NUMERIC(12,2)", "DATE". False when the
    // declaration is empty (an expression).
    static bool FromDecl(const std::string& decl, TDbType& out);
    // For a result expression: numbers stay numbers (COUNT an integer, SUM, AVG and arithmetic
    // a double), MIN/MAX and bare names take the type of the column they name (through
    // columnDecl, which gives a name's declared type or ""), anything else is text.
    static TDbType FromExpression(const std::string& expr,
                                  const std::function<std::string(const std::string&)>& columnDecl);
    // The text type used for values of unknown kind.
    static TDbType Text() { return {452, (int16_t)MaxShortLen}; }
};

} // namespace dblib
