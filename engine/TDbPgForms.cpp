#include "TDbPgForms.h"

#include "TDbPgSchema.h"
#include "sql/TDbSqlLexer.h"

#include <map>
#include <vector>

namespace dblib {

namespace {

using Tokens = std::vector<TDbToken>;

size_t Next(const Tokens& t, size_t k) {
    for (++k; k < t.size(); ++k)
        if (t[k].kind != TDbToken::Space) return k;
    return t.size();
}

size_t Closing(const Tokens& t, size_t open) {
    int depth = 0;
    for (size_t k = open; k < t.size(); ++k) {
        if (t[k].IsPunct("(")) ++depth;
        else if (t[k].IsPunct(")") && --depth == 0) return k;
    }
    return t.size();
}

// Number of top-level arguments of the call whose bracket opens at open.
int Arguments(const Tokens& t, size_t open) {
    size_t close = Closing(t, open);
    int depth = 0, args = 1;
    bool any = false;
    for (size_t k = open + 1; k < close; ++k) {
        if (t[k].IsPunct("(")) ++depth;
        else if (t[k].IsPunct(")")) --depth;
        else if (depth == 0 && t[k].IsPunct(",")) ++args;
        if (t[k].kind != TDbToken::Space) any = true;
    }
    return any ? args : 0;
}

bool IsName(const TDbToken& t) { return t.kind == TDbToken::Word || t.kind == TDbToken::QuotedName; }

// The last token of the operand that starts at k: a bracket, a call, a qualified name or one token.
size_t OperandEnd(const Tokens& t, size_t k) {
    if (k >= t.size()) return k;
    if (t[k].IsPunct("(")) return Closing(t, k);
    if (IsName(t[k])) {
        size_t n = Next(t, k);
        if (n < t.size() && t[n].IsPunct("(")) return Closing(t, n);
        while (n + 1 < t.size() && t[n].IsPunct(".") && IsName(t[n + 1])) {
            k = n + 1;
            n = Next(t, k);
        }
    }
    return k;
}

bool EndsOrderList(const TDbToken& t) {
    for (const char* w : {"LIMIT", "OFFSET", "FOR", "FETCH", "UNION", "EXCEPT", "INTERSECT", "WINDOW"})
        if (t.IsWord(w)) return true;
    return t.IsPunct(";");
}

// NULL is the smallest value in the callers' order (as in SQLite); PostgreSQL puts it last unless
// told. Each item of the ORDER BY list starting at k gets its NULLS clause (unless it has one).
void NullsSmallest(const Tokens& t, size_t k, std::map<size_t, std::string>& after) {
    int depth = 0;
    size_t last = t.size();
    bool desc = false, hasNulls = false;
    auto endItem = [&] {
        if (last < t.size() && !hasNulls) after[last] += desc ? " NULLS LAST" : " NULLS FIRST";
        last = t.size();
        desc = hasNulls = false;
    };
    for (; k < t.size(); ++k) {
        const TDbToken& tok = t[k];
        if (tok.kind == TDbToken::Space) continue;
        if (tok.IsPunct("(")) ++depth;
        else if (tok.IsPunct(")") && --depth < 0) break;
        else if (depth == 0 && tok.IsPunct(",")) {
            endItem();
            continue;
        } else if (depth == 0 && EndsOrderList(tok)) break;
        if (depth == 0 && tok.IsWord("NULLS")) hasNulls = true;
        if (depth == 0) desc = tok.IsWord("DESC");
        last = k;
    }
    endItem();
}

} // namespace

std::string TDbPgForms::Rewrite(const std::string& text) {
    Tokens t = TDbSqlLexer::Tokens(text);
    std::map<size_t, std::string> after;
    for (size_t k = 0; k < t.size(); ++k) {
        TDbToken& tok = t[k];
        if (tok.kind != TDbToken::Word) continue;
        size_t n = Next(t, k);
        bool call = n < t.size() && t[n].IsPunct("(");
        bool qualified = k > 0 && t[k - 1].IsPunct(".");
        if (tok.IsWord("ORDER") && n < t.size() && t[n].IsWord("BY")) {
            NullsSmallest(t, n + 1, after);
            continue;
        }
        if (call && !qualified) {
            if ((tok.IsWord("MIN") || tok.IsWord("MAX")) && Arguments(t, n) >= 2)
                tok.text = tok.IsWord("MIN") ? "least" : "greatest";
            else if (tok.IsWord("IFNULL")) tok.text = "coalesce";
            else if (tok.IsWord("SUBSTR")) tok.text = "dblib_substr";
            continue;
        }
        if (tok.IsWord("LIKE")) {
            tok.text = "ILIKE";
            size_t end = OperandEnd(t, n);
            if (end < t.size()) after[end] += std::string(" COLLATE ") + TDbPgSchema::FoldCollation;
            continue;
        }
        if ((tok.text == "x" || tok.text == "X") && k + 1 < t.size() && t[k + 1].kind == TDbToken::Literal) {
            // x'0A0B' -> CAST('\x0A0B' AS bytea) (no "::", which the engine's pass would take for a
            // host variable)
            std::string hex = t[k + 1].text.substr(1, t[k + 1].text.size() - 2);
            tok.text.clear();
            t[k + 1].text = "CAST('\\x" + hex + "' AS bytea)";
        }
    }
    if (after.empty()) return TDbSqlLexer::Join(t);
    std::string out;
    for (size_t k = 0; k < t.size(); ++k) {
        out += t[k].text;
        if (auto it = after.find(k); it != after.end()) out += it->second;
    }
    return out;
}

} // namespace dblib
