/*
 * Turns catalogue entries and query text into the names and types the engine reports.
 * ColumnComment writes a column's declaration as text and Column reads it back, so the two must
 * agree on the format. Where a comment is missing or does not fit its column, Column falls back on
 * the catalogue's name and on EngineType. ResultNames works from the query text alone, through the
 * tokens of TDbSqlLexer. The functions keep no state between calls.
 */
#include "TDbPgNames.h"

#include "core/Text.h"
#include "sql/TDbSqlLexer.h"

#include <cctype>

namespace dblib {

namespace {

bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// "(20)" or "(12,2)" at the end of a server type, as written.
std::string Args(const std::string& type) {
    // Both brackets are included: in "numeric(12,2)" they stand at 7 and 12, so 6 characters are
    // taken. A type without brackets gives "", and plain "numeric" becomes "NUMERIC".
    size_t open = type.find('(');
    return open == std::string::npos ? std::string() : type.substr(open, type.find(')', open) - open + 1);
}

bool IsName(const TDbToken& t) { return t.kind == TDbToken::Word || t.kind == TDbToken::QuotedName; }

// Words that look like names to IsName but are part of an expression. Without this test
// ResultNames would take "x IS NULL" for a column with the alias NULL, and "NOT done" for one with
// the alias done.
bool IsKeyword(const TDbToken& t) {
    for (const char* w : {"END", "NULL", "ASC", "DESC", "TRUE", "FALSE", "AND", "OR", "NOT", "ELSE", "THEN"})
        if (t.IsWord(w)) return true;
    return false;
}

} // namespace

std::string TDbPgNames::Folded(const std::string& name) {
    std::string out = name;
    // Bytes outside A to Z stay as they are, so the length never changes and UTF-8 letters are
    // kept.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return out;
}

// Column takes this text apart again: first token the name, a trailing " NOT NULL" the flag, the
// rest the type. A change of format has to be made in both, and tables made earlier still carry
// the old one.
std::string TDbPgNames::ColumnComment(const std::string& spelling, const std::string& type, bool notNull) {
    return spelling + " " + type + (notNull ? " NOT NULL" : "");
}

std::string TDbPgNames::EngineType(const std::string& t) {
    if (t == "integer" || t == "oid") return "INTEGER";
    if (t == "bigint") return "BIGINT";
    if (t == "smallint") return "SMALLINT";
    if (t == "double precision") return "DOUBLE";
    if (t == "real") return "REAL";
    if (StartsWith(t, "numeric")) return "NUMERIC" + Args(t);
    if (t == "boolean") return "BIT";
    if (t == "date") return "DATE";
    // The blank or bracket after "time" keeps "timestamp without time zone" out of this branch;
    // the next line catches it.
    if (StartsWith(t, "time ") || StartsWith(t, "time(")) return "TIME";
    if (StartsWith(t, "timestamp")) return "TIMESTAMP";
    // The bracket belongs to the prefix, so that a varchar without a length falls through to LONG
    // VARCHAR.
    if (StartsWith(t, "character varying(")) return "VARCHAR" + Args(t);
    if (StartsWith(t, "character(")) return "CHAR" + Args(t);
    if (t == "bytea") return "LONG BINARY";
    // text, unbounded character varying and whatever the engine has no words for: long text.
    return "LONG VARCHAR";
}

TDbPgColumn TDbPgNames::Column(const std::string& name, const std::string& serverType, bool notNull,
                               const std::optional<std::string>& comment) {
    // The answer from the catalogue alone. Each early return below leaves it untouched, so a
    // comment is used as a whole or not at all.
    TDbPgColumn c{name, name, EngineType(serverType), notNull};
    if (!comment) return c;
    auto tokens = TDbSqlLexer::Tokens(*comment);
    size_t k = 0;
    while (k < tokens.size() && tokens[k].kind == TDbToken::Space) ++k;
    if (k == tokens.size() || !IsName(tokens[k])) return c;
    std::string spelling = tokens[k].Name();
    // The comment counts only if it still names this column, either exactly (a quoted name) or
    // once folded. A column renamed on the server, or one with a free-text comment, keeps the
    // catalogue's values.
    if (spelling != name && Folded(spelling) != name) return c;
    std::string decl;
    for (size_t j = k + 1; j < tokens.size(); ++j) decl += tokens[j].text;
    decl = Trim(decl);
    bool declaredNotNull = false;
    std::string upper = UpperCaseAscii(decl);
    // " NOT NULL" is 9 characters with its leading blank, so a declaration of just "NOT NULL" does
    // not match. "VARCHAR(20) NOT NULL" leaves "VARCHAR(20)".
    if (upper.size() >= 9 && upper.compare(upper.size() - 9, 9, " NOT NULL") == 0) {
        declaredNotNull = true;
        decl = Trim(decl.substr(0, decl.size() - 9));
    }
    if (decl.empty()) return c;
    c.spelling = spelling;
    c.decl = decl;
    // The declared flag wins over the catalogue's: the server marks every primary key column NOT
    // NULL, even where the table did not say so.
    c.notNull = declaredNotNull;
    return c;
}

std::string TDbPgNames::TableSpelling(const std::string& name, const std::optional<std::string>& comment) {
    // The second comparison is for quoted names with capitals, which the server stores unfolded. A
    // comment that no longer matches the table's name is ignored.
    if (comment && !comment->empty() && (Folded(*comment) == name || *comment == name)) return *comment;
    return name;
}

std::vector<std::string> TDbPgNames::ResultNames(const std::string& sql, int n) {
    std::vector<std::string> names((size_t)std::max(n, 0));
    auto tokens = TDbSqlLexer::Tokens(sql);
    // The first select list at the top level.
    size_t k = 0;
    int depth = 0;
    for (; k < tokens.size(); ++k) {
        // Counting brackets skips the bodies of a WITH clause, so the SELECT found is the outer
        // one.
        if (tokens[k].IsPunct("(")) ++depth;
        else if (tokens[k].IsPunct(")")) --depth;
        else if (depth == 0 && tokens[k].IsWord("SELECT")) break;
    }
    if (k == tokens.size()) return names;
    ++k;
    // Without DISTINCT [ON (...)] or ALL.
    auto skipBlank = [&] {
        while (k < tokens.size() && tokens[k].kind == TDbToken::Space) ++k;
    };
    skipBlank();
    if (k < tokens.size() && (tokens[k].IsWord("DISTINCT") || tokens[k].IsWord("ALL"))) {
        bool distinct = tokens[k].IsWord("DISTINCT");
        ++k;
        skipBlank();
        if (distinct && k < tokens.size() && tokens[k].IsWord("ON")) {
            ++k;
            skipBlank();
            int d = 0;
            for (; k < tokens.size(); ++k) {
                if (tokens[k].IsPunct("(")) ++d;
                else if (tokens[k].IsPunct(")") && --d == 0) {
                    ++k;
                    break;
                }
            }
        }
    }
    // Items up to FROM (or whatever ends the list) at the top level.
    std::vector<std::vector<TDbToken>> items(1);
    // For "SELECT a.b, count(*) AS n, x + 1 FROM t" the three items give "b", "n" and "x + 1".
    // Commas and ending words inside brackets belong to their item, so a subquery's FROM does not
    // end the list.
    depth = 0;
    for (; k < tokens.size(); ++k) {
        const TDbToken& t = tokens[k];
        if (t.IsPunct("(")) ++depth;
        else if (t.IsPunct(")")) {
            if (--depth < 0) break;
        } else if (depth == 0) {
            bool end = false;
            for (const char* w : {"FROM", "INTO", "WHERE", "GROUP", "HAVING", "ORDER", "UNION", "EXCEPT", "INTERSECT",
                                  "LIMIT", "OFFSET", "FOR", "WINDOW"})
                if (t.IsWord(w)) end = true;
            if (end || t.IsPunct(";")) break;
            if (t.IsPunct(",")) {
                items.emplace_back();
                continue;
            }
        }
        items.back().push_back(t);
    }
    size_t at = 0;
    for (auto& item : items) {
        std::vector<const TDbToken*> sig;
        for (auto& t : item)
            if (t.kind != TDbToken::Space) sig.push_back(&t);
        // An empty item means the list was not understood. All names are then given up, since a
        // name at the wrong position would be worse than none.
        if (sig.empty()) return std::vector<std::string>((size_t)std::max(n, 0));
        // A "*" or "t.*": the positions after it are not known from the text.
        if (sig.back()->IsPunct("*") && (sig.size() == 1 || sig[sig.size() - 2]->IsPunct("."))) return names;
        if (at >= names.size()) return std::vector<std::string>((size_t)std::max(n, 0));
        std::string name;
        const TDbToken* last = sig.back();
        if (sig.size() >= 2 && IsName(*last) && !IsKeyword(*last)) {
            const TDbToken* before = sig[sig.size() - 2];
            // An alias without AS must follow something that can end an expression: a name, a
            // literal, a number or a closing bracket. In "x + y" the token before y is an
            // operator, so y is no alias.
            bool alias = before->IsWord("AS") || (sig.size() >= 2 && !before->IsPunct(".") &&
                                                  (IsName(*before) || before->kind == TDbToken::Literal ||
                                                   before->kind == TDbToken::Number || before->IsPunct(")")) &&
                                                  !(before->kind == TDbToken::Word && IsKeyword(*before)));
            // "a.b" is a column reference, not an alias; "x y" with x a bare name is "x AS y".
            if (alias) name = last->Name();
        }
        if (name.empty()) {
            bool reference = true;
            // A reference has names at even places and dots at odd ones, so "s.t.c" gives "c".
            // Anything else is reported by its text.
            for (size_t j = 0; j < sig.size(); ++j)
                if (j % 2 == 0 ? !IsName(*sig[j]) : !sig[j]->IsPunct(".")) reference = false;
            if (reference && sig.size() % 2 == 1) name = last->Name();
            else name = Trim(TDbSqlLexer::Join(item));
        }
        names[at++] = name;
    }
    // Fewer items than result columns: the names found cannot be matched to positions and are
    // dropped.
    if (at != names.size()) return std::vector<std::string>((size_t)std::max(n, 0));
    return names;
}

} // namespace dblib
