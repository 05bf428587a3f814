#include "TDbSqlRewriter.h"

#include "core/Text.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace dblib {

namespace {

using Tokens = std::vector<TDbToken>;

// Index of the next token after k that is not blank (tokens.size() when none).
size_t Next(const Tokens& t, size_t k) {
    for (++k; k < t.size(); ++k)
        if (t[k].kind != TDbToken::Space) return k;
    return t.size();
}

size_t Prev(const Tokens& t, size_t k) {
    while (k > 0) {
        --k;
        if (t[k].kind != TDbToken::Space) return k;
    }
    return t.size();
}

// A range of significant tokens [b, e) of a token list.
struct Span {
    size_t b, e;
};

// The span without surrounding blanks and without a pair of brackets enclosing all of it.
Span Strip(const Tokens& t, Span s, const std::vector<size_t>& match) {
    for (;;) {
        while (s.b < s.e && t[s.b].kind == TDbToken::Space) ++s.b;
        while (s.e > s.b && t[s.e - 1].kind == TDbToken::Space) --s.e;
        if (s.e - s.b >= 2 && t[s.b].IsPunct("(") && match[s.b] == s.e - 1) {
            ++s.b;
            --s.e;
            continue;
        }
        return s;
    }
}

// Splits a span at the depth-0 occurrences of a word (AND, OR).
std::vector<Span> SplitAt(const Tokens& t, Span s, const char* word, const std::vector<size_t>& match) {
    std::vector<Span> out;
    size_t start = s.b;
    for (size_t k = s.b; k < s.e; ++k) {
        if (t[k].IsPunct("(")) {
            k = match[k];
            continue;
        }
        if (t[k].IsWord(word)) {
            out.push_back({start, k});
            start = k + 1;
        }
    }
    out.push_back({start, s.e});
    return out;
}

std::string Key(const Tokens& t, Span s) {
    std::string key;
    for (size_t k = s.b; k < s.e; ++k) {
        if (t[k].kind == TDbToken::Space) continue;
        key += t[k].kind == TDbToken::Word ? UpperCaseAscii(t[k].text) : t[k].text;
        key += ' ';
    }
    return key;
}

std::string Text(const Tokens& t, Span s) {
    std::string out;
    for (size_t k = s.b; k < s.e; ++k) out += t[k].text;
    return out;
}

// One comparison "lhs op value": its leading expression, direction (+1 for > and >=, -1 for <
// and <=, 0 for =) and value token. False when the span is not of that shape.
bool Comparison(const Tokens& t, Span s, const std::vector<size_t>& match, Span& lhs, int& dir, size_t& value) {
    size_t op = s.e;
    for (size_t k = s.b; k < s.e; ++k) {
        if (t[k].IsPunct("(")) {
            k = match[k];
            continue;
        }
        if (t[k].kind == TDbToken::Word) {
            static const char* words[] = {"AND", "OR", "NOT", "IS", "LIKE", "BETWEEN", "IN", "COLLATE", "ESCAPE"};
            for (const char* w : words)
                if (t[k].IsWord(w)) return false;
        }
        if (t[k].kind != TDbToken::Punct) continue;
        const std::string& p = t[k].text;
        if (p == "<" || p == "<=" || p == ">" || p == ">=" || p == "=" || p == "==" || p == "<>" || p == "!=") {
            if (op != s.e) return false;
            op = k;
        }
    }
    if (op == s.e) return false;
    const std::string& p = t[op].text;
    if (p == "<>" || p == "!=") return false;
    dir = p[0] == '>' ? 1 : p[0] == '<' ? -1 : 0;
    lhs = Strip(t, {s.b, op}, match);
    Span rhs = Strip(t, {op + 1, s.e}, match);
    if (lhs.b >= lhs.e || rhs.e - rhs.b != 1) return false;
    const TDbToken& v = t[rhs.b];
    // An anonymous "?" cannot be repeated; parameters are numbered before this pass.
    if (!(v.kind == TDbToken::Literal || v.kind == TDbToken::Number || (v.kind == TDbToken::Param && v.text != "?")))
        return false;
    value = rhs.b;
    return true;
}

// For each bracket its partner; t.size() for one without (left alone).
std::vector<size_t> MatchBrackets(const Tokens& t) {
    std::vector<size_t> match(t.size(), t.size());
    std::vector<size_t> open;
    for (size_t k = 0; k < t.size(); ++k) {
        if (t[k].IsPunct("(")) open.push_back(k);
        else if (t[k].IsPunct(")") && !open.empty()) {
            match[open.back()] = k;
            match[k] = open.back();
            open.pop_back();
        }
    }
    for (size_t b : open) match[b] = t.size();
    return match;
}

// The bracket at k opens a condition: it stands where a condition may begin.
bool IsConditionStart(const Tokens& t, size_t k) {
    size_t p = Prev(t, k);
    return p == t.size() || t[p].IsPunct("(") || t[p].IsWord("WHERE") || t[p].IsWord("AND") || t[p].IsWord("OR") ||
           t[p].IsWord("NOT") || t[p].IsWord("ON") || t[p].IsWord("HAVING");
}

} // namespace

std::string TDbSqlRewriter::Rewrite(const std::string& text, const std::string& substituteCollation) {
    Tokens tokens = TDbSqlLexer::Tokens(text);
    if (!substituteCollation.empty()) CollateSubstitutes(tokens, substituteCollation);
    RenameFunctions(tokens);
    NumberParams(tokens);
    BalanceOrs(tokens);
    BoundSeeks(tokens);
    return TDbSqlLexer::Join(tokens);
}

void TDbSqlRewriter::CollateSubstitutes(Tokens& t, const std::string& collation) {
    const std::vector<size_t> match = MatchBrackets(t);
    std::vector<int> opens(t.size(), 0), closes(t.size(), 0);
    bool any = false;
    for (size_t k = 0; k < t.size(); ++k) {
        if (!t[k].IsWord("ISNULL")) continue;
        size_t n = Next(t, k);
        if (n == t.size() || !t[n].IsPunct("(") || match[n] == t.size()) continue;
        ++opens[k];
        ++closes[match[n]];
        any = true;
    }
    if (!any) return;
    Tokens out;
    out.reserve(t.size() + 8);
    for (size_t k = 0; k < t.size(); ++k) {
        for (int i = 0; i < opens[k]; ++i) out.push_back({TDbToken::Punct, "("});
        out.push_back(std::move(t[k]));
        for (int i = 0; i < closes[k]; ++i) {
            out.push_back({TDbToken::Space, " "});
            out.push_back({TDbToken::Word, "COLLATE"});
            out.push_back({TDbToken::Space, " "});
            out.push_back({TDbToken::Word, collation});
            out.push_back({TDbToken::Punct, ")"});
        }
    }
    t = std::move(out);
}

void TDbSqlRewriter::RenameFunctions(Tokens& t) {
    for (size_t k = 0; k < t.size(); ++k) {
        if (t[k].kind != TDbToken::Word) continue;
        size_t n = Next(t, k);
        bool call = n < t.size() && t[n].IsPunct("(");
        if (call && t[k].IsWord("ISNULL")) {
            // ISNULL(a, b) is SQLite's COALESCE; SQLite keeps the word for "x ISNULL".
            t[k].text = "coalesce";
        } else if (call && t[k].IsWord("USER_ID")) {
            // user_id( * ): the current user, like user_id().
            size_t star = Next(t, n);
            if (star < t.size() && t[star].IsPunct("*")) {
                size_t close = Next(t, star);
                if (close < t.size() && t[close].IsPunct(")")) t[star].text.clear();
            }
        } else if (t[k].IsWord("SYS") && k + 2 < t.size() && t[k + 1].IsPunct(".")) {
            // SYS.DUMMY, SYS.SYSUSERPERMS...: the catalogue's tables and views.
            const TDbToken& name = t[k + 2];
            static const char* catalogue[] = {"DUMMY", "SYSUSERPERMS", "SYSGROUP", "SYSINFO"};
            std::string upper = UpperCaseAscii(name.Name());
            if (name.kind != TDbToken::Word && name.kind != TDbToken::QuotedName) continue;
            bool prevDot = k > 0 && t[k - 1].IsPunct(".");
            for (const char* c : catalogue)
                if (!prevDot && upper == c) {
                    t[k].text.clear();
                    t[k + 1].text.clear();
                }
        }
    }
}

void TDbSqlRewriter::NumberParams(Tokens& t) {
    // Only where all parameters are anonymous: mixed forms keep SQLite's own numbering.
    for (auto& tok : t)
        if (tok.kind == TDbToken::Param && tok.text != "?") return;
    int n = 0;
    for (auto& tok : t)
        if (tok.kind == TDbToken::Param) tok.text = "?" + std::to_string(++n);
}

void TDbSqlRewriter::BalanceOrs(Tokens& t) {
    const std::vector<size_t> match = MatchBrackets(t);
    std::vector<int> opens(t.size(), 0), closes(t.size(), 0);
    bool any = false;
    auto balance = [&](Span s) {
        // Only a plain condition: no list, subquery or CASE, whose ORs are not this span's.
        for (size_t k = s.b; k < s.e; ++k) {
            if (t[k].IsPunct("(")) {
                k = std::min(match[k], s.e);
                continue;
            }
            if (t[k].IsPunct(",") || t[k].IsWord("SELECT") || t[k].IsWord("CASE") || t[k].IsWord("VALUES")) return;
        }
        auto terms = SplitAt(t, s, "OR", match);
        if (terms.size() <= MaxOrChain) return;
        std::vector<Span> level;
        for (Span term : terms) {
            while (term.b < term.e && t[term.b].kind == TDbToken::Space) ++term.b;
            while (term.e > term.b && t[term.e - 1].kind == TDbToken::Space) --term.e;
            if (term.b >= term.e) return; // an empty term: not ours to mend
            level.push_back(term);
        }
        // Groups of OrGroup terms, then groups of groups, until one level is short enough.
        while (level.size() > OrGroup) {
            std::vector<Span> next;
            for (size_t i = 0; i < level.size(); i += OrGroup) {
                Span group{level[i].b, level[std::min(i + OrGroup, level.size()) - 1].e};
                ++opens[group.b];
                ++closes[group.e - 1];
                next.push_back(group);
            }
            level = std::move(next);
        }
        any = true;
    };
    for (size_t k = 0; k < t.size(); ++k) {
        if (t[k].IsPunct("(") && match[k] < t.size() && IsConditionStart(t, k)) {
            balance({k + 1, match[k]});
        } else if (t[k].IsWord("WHERE") || t[k].IsWord("ON") || t[k].IsWord("HAVING")) {
            // The clause runs to the next clause of its level.
            static const char* ends[] = {"GROUP",     "ORDER",     "LIMIT", "HAVING", "WINDOW", "UNION", "EXCEPT",
                                         "INTERSECT", "RETURNING", "JOIN",  "INNER",  "LEFT",   "RIGHT", "CROSS",
                                         "NATURAL",   "FULL",      "WHERE", "ON",     "USING",  "BEGIN", "END",
                                         "THEN",      "WHEN",      "ELSE",  "SET",    "DO",     "FROM"};
            size_t e = k + 1;
            for (; e < t.size(); ++e) {
                if (t[e].IsPunct("(") && match[e] < t.size()) {
                    e = match[e];
                    continue;
                }
                if (t[e].IsPunct(")") || t[e].IsPunct(";")) break;
                bool stop = false;
                for (const char* w : ends) stop = stop || t[e].IsWord(w);
                if (stop) break;
            }
            balance({k + 1, e});
        }
    }
    if (!any) return;
    Tokens out;
    out.reserve(t.size() * 2);
    for (size_t k = 0; k < t.size(); ++k) {
        for (int i = 0; i < opens[k]; ++i) out.push_back({TDbToken::Punct, "("});
        out.push_back(std::move(t[k]));
        for (int i = 0; i < closes[k]; ++i) out.push_back({TDbToken::Punct, ")"});
    }
    t = std::move(out);
}

void TDbSqlRewriter::BoundSeeks(Tokens& t) {
    const std::vector<size_t> match = MatchBrackets(t);
    std::map<size_t, std::string> before, after;
    for (size_t k = 0; k < t.size(); ++k) {
        if (!t[k].IsPunct("(") || match[k] >= t.size()) continue;
        if (!IsConditionStart(t, k)) continue;
        auto terms = SplitAt(t, {k + 1, match[k]}, "OR", match);
        if (terms.size() < 2) continue;
        std::string key, lhsText;
        std::vector<std::string> values;
        int direction = 0;
        bool ok = true;
        for (auto& term : terms) {
            Span s = Strip(t, term, match);
            Span first = Strip(t, SplitAt(t, s, "AND", match).front(), match);
            Span lhs;
            int dir = 0;
            size_t value = 0;
            if (!Comparison(t, first, match, lhs, dir, value)) {
                ok = false;
                break;
            }
            std::string k2 = Key(t, lhs);
            if (key.empty()) {
                key = k2;
                lhsText = Text(t, lhs);
            } else if (k2 != key) {
                ok = false;
                break;
            }
            if (dir != 0) {
                if (direction != 0 && dir != direction) {
                    ok = false;
                    break;
                }
                direction = dir;
            }
            values.push_back(t[value].text);
        }
        // The bound has a call of n arguments and n calls of n arguments each: past a few terms
        // (seeks have one per order column) a plain OR stays as it is, well within SQLite's
        // argument limit (127 at least) and without text that grows with the square.
        if (!ok || direction == 0 || values.size() > MaxSeekTerms) continue;
        std::string bound = lhsText + (direction > 0 ? " >= min(" : " <= max(");
        for (size_t i = 0; i < values.size(); ++i) {
            // A NULL value makes its term false; the others then give the bound.
            bound += i ? ", coalesce(" : "coalesce(";
            bound += values[i];
            for (size_t j = 0; j < values.size(); ++j)
                if (j != i) bound += ", " + values[j];
            bound += ")";
        }
        bound += ")";
        before[k] += "(";
        after[match[k]] += " and " + bound + ")";
    }
    if (before.empty()) return;
    Tokens out;
    out.reserve(t.size() + 2 * before.size());
    for (size_t k = 0; k < t.size(); ++k) {
        if (auto it = before.find(k); it != before.end()) out.push_back({TDbToken::Punct, it->second});
        out.push_back(t[k]);
        if (auto it = after.find(k); it != after.end()) out.push_back({TDbToken::Punct, it->second});
    }
    t = std::move(out);
}

} // namespace dblib
