/*
 * Derives the descriptor type and length of a result column from text alone. FromDecl maps a
 * declared type by searching for keywords in it; FromExpression handles columns without a
 * declaration by looking at the shape of the expression, and goes back to FromDecl for casts and
 * for column names resolved through the caller's callback. The helpers above them take the text
 * apart and keep no state. Whatever is not recognised ends up as the general text type.
 */
#include "TDbTypes.h"
#include "core/Text.h"

#include "dblib7.h"
#include "sql/TDbSqlLexer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace dblib {

namespace {

bool Has(const std::string& s, const char* word) { return s.find(word) != std::string::npos; }

// The numbers inside "(p, s)" of a declaration.
void Args(const std::string& decl, int& a, int& b) {
    // -1 marks a number that is absent: "DECIMAL(10, 2)" gives 10 and 2, "VARCHAR(20)" gives 20
    // and -1, and "DATE" gives -1 twice.
    a = b = -1;
    auto open = decl.find('(');
    if (open == std::string::npos) return;
    const char* p = decl.c_str() + open + 1;
    char* end = nullptr;
    a = (int)std::strtol(p, &end, 10);
    // No digits follow the bracket, so the 0 that strtol returned must not pass for a length.
    if (end == p) {
        a = -1;
        return;
    }
    while (*end == ' ') ++end;
    if (*end == ',') b = (int)std::strtol(end + 1, nullptr, 10);
}

TDbType TextOf(int chars, bool varying) {
    // Lengths are declared in characters but described in bytes, with 3 extra bytes for varying
    // text and 1 for fixed. A total above MaxShortLen becomes a long type, which also keeps the
    // cast to int16_t in range.
    long bytes = (long)std::max(chars, 1) * TDbTypes::BytesPerChar;
    long len = varying ? bytes + 3 : bytes + 1;
    if (len > TDbTypes::MaxShortLen) return {DT_LONGVARCHAR, (int16_t)TDbTypes::MaxShortLen};
    return {(int16_t)(varying ? DT_VARCHAR : DT_FIXCHAR), (int16_t)len};
}

// Splits "f(args)" into the upper-cased function name and its argument text.
bool Call(const std::string& e, std::string& name, std::string& arg) {
    // "max( price )" gives MAX and price. A name part with blanks or operators is refused, so "a +
    // f(b)" does not count as a call.
    auto open = e.find('(');
    if (open == std::string::npos || e.back() != ')') return false;
    name = UpperCaseAscii(Trim(e.substr(0, open)));
    for (char c : name)
        if (!(std::isalnum((unsigned char)c) || c == '_')) return false;
    arg = Trim(e.substr(open + 1, e.size() - open - 2));
    return !name.empty();
}

bool IsName(const std::string& e) {
    if (e.empty()) return false;
    // Bytes from 0x80 up are accepted so that UTF-8 column names pass.
    for (char c : e)
        if (!(std::isalnum((unsigned char)c) || c == '_' || c == '.' || c == '"' || (unsigned char)c >= 0x80))
            return false;
    return !std::isdigit((unsigned char)e[0]);
}

// True when the text has an arithmetic operator outside quotes and brackets and no "||".
bool IsArithmetic(const std::string& e) {
    // A sign on the first token is not an operator: "-x" gives false, "a - b" gives true.
    // Operators inside brackets are skipped, but "||" at any depth makes the answer false.
    int depth = 0;
    bool op = false, first = true;
    for (const TDbToken& t : TDbSqlLexer::Tokens(e)) {
        if (t.kind == TDbToken::Space) continue;
        if (t.IsPunct("(")) ++depth;
        else if (t.IsPunct(")")) --depth;
        else if (t.IsPunct("||")) return false;
        else if (depth == 0 && !first && (t.IsPunct("+") || t.IsPunct("-") || t.IsPunct("*") || t.IsPunct("/")))
            op = true;
        first = false;
    }
    return op;
}

} // namespace

// False is returned only for a blank declaration. The tests look for substrings, so longer words
// must come before the words they contain: BIGINT before INT, LONG BINARY before BINARY, DATETIME
// before DATE and TIME, VARCHAR before CHAR. Moving a branch can silently change the type of
// existing columns.
bool TDbTypes::FromDecl(const std::string& declIn, TDbType& out) {
    std::string d = UpperCaseAscii(Trim(declIn));
    if (d.empty()) return false;
    int a, b;
    Args(d, a, b);
    if (Has(d, "LONG VARCHAR") || Has(d, "TEXT") || Has(d, "CLOB") || Has(d, "LONG NVARCHAR"))
        out = {DT_LONGVARCHAR, MaxShortLen};
    else if (Has(d, "LONG BINARY") || Has(d, "BLOB") || Has(d, "LONG VARBINARY") || Has(d, "IMAGE"))
        out = {DT_LONGBINARY, MaxShortLen};
    else if (Has(d, "BIGINT")) out = {DT_BIGINT, 8};
    else if (Has(d, "TINYINT")) out = {DT_TINYINT, 1};
    else if (Has(d, "SMALLINT")) out = {DT_SMALLINT, 2};
    else if (Has(d, "INT")) out = {DT_INT, 4};
    else if (Has(d, "DOUBLE") || Has(d, "FLOAT") || Has(d, "REAL")) out = {DT_DOUBLE, 8};
    else if (Has(d, "NUMERIC") || Has(d, "DECIMAL") || Has(d, "MONEY")) {
        // "DECIMAL(10,2)" gives 10 and 2, "DECIMAL(10)" gives 10 and 0, and a bare "DECIMAL" gives
        // 30 and 6. The scale never exceeds the precision, so "DECIMAL(5,9)" becomes 5 and 5.
        int p = a > 0 ? std::min(a, 127) : 30, s = b >= 0 ? std::min(b, p) : (a > 0 ? 0 : 6);
        out = {DT_DECIMAL, DECIMAL_LEN(p, s)};
    } else if (Has(d, "TIMESTAMP") || Has(d, "DATETIME")) out = {DT_TIMESTAMP, 27};
    else if (Has(d, "DATE")) out = {DT_DATE, 11};
    else if (Has(d, "TIME")) out = {DT_TIME, 16};
    else if (Has(d, "BINARY")) {
        // A missing or zero length counts as 1 byte, described as 4.
        int n = a > 0 ? a : 1;
        if (n + 3 > MaxShortLen) out = {DT_LONGBINARY, MaxShortLen};
        else out = {DT_BINARY, (int16_t)(n + 3)};
    } else if (Has(d, "VARCHAR") || Has(d, "VARYING")) out = TextOf(a > 0 ? a : 1, true);
    else if (Has(d, "CHAR")) out = TextOf(a > 0 ? a : 1, false);
    else if (Has(d, "BIT") || Has(d, "BOOL")) out = {DT_BIT, 1};
    else out = Text();
    return true;
}

TDbType TDbTypes::FromExpression(const std::string& exprIn,
                                 const std::function<std::string(const std::string&)>& columnDecl) {
    std::string e = Trim(exprIn);
    while (e.size() > 2 && e.front() == '(' && e.back() == ')') e = Trim(e.substr(1, e.size() - 2));
    if (e.empty()) return Text();
    TDbType t;
    std::string name, arg;
    if (Call(e, name, arg)) {
        if (name == "COUNT") return {DT_INT, 4};
        // These are described as DOUBLE whatever their argument is, even for integer columns.
        if (name == "SUM" || name == "AVG" || name == "ABS" || name == "ROUND" || name == "TRUNCNUM" ||
            name == "TOTAL" || name == "POWER" || name == "SQRT")
            return {DT_DOUBLE, 8};
        if (name == "LENGTH" || name == "CHAR_LENGTH" || name == "LOCATE" || name == "YEAR" || name == "MONTH" ||
            name == "DAY" || name == "DAYS" || name == "DATEDIFF")
            return {DT_INT, 4};
        // The result has the type of the argument, so MAX over a DATE column stays a DATE.
        if (name == "MIN" || name == "MAX") return FromExpression(arg, columnDecl);
        if (name == "DATE") return {DT_DATE, 11};
        if (name == "CAST") {
            // The last " AS " belongs to the outer cast: "CAST(a AS INT) AS CHAR(5)" yields
            // CHAR(5). Upper-casing ASCII keeps positions, so the offset also fits the original
            // text.
            auto as = UpperCaseAscii(arg).rfind(" AS ");
            if (as != std::string::npos && FromDecl(arg.substr(as + 4), t)) return t;
        }
        if (name == "IFNULL" || name == "COALESCE" || name == "ISNULL") {
            auto comma = arg.find(',');
            // The text before the first comma decides: IFNULL(qty, 0) is typed as qty.
            return FromExpression(comma == std::string::npos ? arg : arg.substr(0, comma), columnDecl);
        }
        return Text();
    }
    if (e[0] == '\'') return Text();
    char* end = nullptr;
    std::strtod(e.c_str(), &end);
    // It is a number only if strtod consumed the whole text: "42" is INT, "1.5" and "1e3" are
    // DOUBLE, while "1+2" stops at the plus and is left to the arithmetic test.
    if (end && *end == 0) {
        bool integral = e.find_first_of(".eE") == std::string::npos;
        return integral ? TDbType{DT_INT, 4} : TDbType{DT_DOUBLE, 8};
    }
    if (IsArithmetic(e)) return {DT_DOUBLE, 8};
    if (IsName(e)) {
        // An unknown column comes back with an empty declaration, which FromDecl refuses, leaving
        // the text type below.
        std::string decl = columnDecl(e);
        if (FromDecl(decl, t)) return t;
    }
    return Text();
}

} // namespace dblib
