#include "TDbLikeBound.h"

#include "TDbCollation.h"
#include "TDbDialect.h"
#include "TDbLike.h"
#include "sql/TDbSqlLexer.h"

#include "core/Text.h"

#include <array>
#include <map>
#include <set>
#include <vector>

namespace dblib {

namespace {

using Tokens = std::vector<TDbToken>;

// Case forms exist only below this code point (TDbLike::Fold).
constexpr uint32_t FoldLimit = 0x530;

// The lowest and highest code point of each case class below FoldLimit, by folded form.
struct TCaseRange {
    std::array<uint32_t, FoldLimit> Low, High;
    TCaseRange() {
        for (uint32_t c = 0; c < FoldLimit; ++c) Low[c] = High[c] = c;
        for (uint32_t c = 0; c < FoldLimit; ++c) {
            const uint32_t f = TDbLike::Fold(c);
            if (f >= FoldLimit) continue;
            Low[f] = std::min(Low[f], c);
            High[f] = std::max(High[f], c);
        }
    }
};

const TCaseRange& Cases() {
    static const TCaseRange ranges;
    return ranges;
}

// The case classes as the collation sees them (by folded form, below FoldLimit): their members,
// whether it tells any two apart, and whether any of them ends open (TDbCollation::EndsOpen).
struct TTextCases {
    std::array<std::vector<uint32_t>, FoldLimit> Members;
    std::array<bool, FoldLimit> Apart{}, Open{};
    TTextCases();
};

const TTextCases& TextCases() {
    static const TTextCases cases;
    return cases;
}

// The case forms of a code point: itself and those of its class.
std::vector<uint32_t> Forms(uint32_t c) {
    const uint32_t f = TDbLike::Fold(c);
    return f < FoldLimit ? TextCases().Members[f] : std::vector<uint32_t>{c};
}

void Append(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

TTextCases::TTextCases() {
    for (uint32_t c = 0; c < FoldLimit; ++c) {
        const uint32_t f = TDbLike::Fold(c);
        if (f < FoldLimit) Members[f].push_back(c);
    }
    for (uint32_t f = 0; f < FoldLimit; ++f) {
        std::string folded;
        Append(folded, f);
        for (uint32_t c : Members[f]) {
            std::string form;
            Append(form, c);
            Apart[f] = Apart[f] || TDbCollation::Compare(form, folded) != 0;
            Open[f] = Open[f] || TDbCollation::EndsOpen(c);
        }
    }
}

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

bool IsName(const TDbToken& t) {
    static const char* keywords[] = {"AND",  "OR",   "NOT", "WHERE", "ON",    "SELECT",
                                     "FROM", "NULL", "IS",  "LIKE",  "ESCAPE"};
    if (t.kind == TDbToken::QuotedName) return true;
    if (t.kind != TDbToken::Word) return false;
    for (const char* w : keywords)
        if (t.IsWord(w)) return false;
    return true;
}

// A parameter that stands for the same value wherever it is written: "?1", ":name".
bool IsReusableParam(const TDbToken& t) {
    if (t.kind != TDbToken::Param || t.text.size() < 2) return false;
    return t.text[0] != '?' || t.text.find_first_not_of("0123456789", 1) == std::string::npos;
}

// What may stand before and after a condition for it to be a whole operand of AND, OR or NOT.
bool OpensCondition(const TDbToken& t) {
    return t.IsPunct("(") || t.IsWord("AND") || t.IsWord("OR") || t.IsWord("NOT") || t.IsWord("WHERE") ||
           t.IsWord("ON") || t.IsWord("HAVING");
}

bool ClosesCondition(const TDbToken& t) {
    static const char* words[] = {"AND",    "OR",    "ORDER",  "GROUP",     "LIMIT",
                                  "HAVING", "UNION", "EXCEPT", "INTERSECT", "FOR"};
    if (t.IsPunct(")") || t.IsPunct(";")) return true;
    for (const char* w : words)
        if (t.IsWord(w)) return true;
    return false;
}

// The table a name qualifies, compared without regard to case.
bool SameName(const std::string& a, const std::string& b) { return SameTextAscii(a, b); }

// "coalesce( column, 'text' )" (also ifnull, isnull) from the function's token: the column, and
// the position of the closing parenthesis; false for anything else.
bool IsSubstitute(const Tokens& t, size_t function, std::string& column, size_t& closer) {
    if (!(t[function].IsWord("COALESCE") || t[function].IsWord("IFNULL") || t[function].IsWord("ISNULL"))) return false;
    const size_t open = Next(t, function);
    const size_t name = Next(t, open);
    const size_t comma = Next(t, name);
    const size_t literal = Next(t, comma);
    closer = Next(t, literal);
    if (closer >= t.size() || !t[open].IsPunct("(") || !IsName(t[name]) || !t[comma].IsPunct(",") ||
        t[literal].kind != TDbToken::Literal || t[literal].text[0] != '\'' || !t[closer].IsPunct(")"))
        return false;
    column = t[name].Name();
    return true;
}

std::string Text(const Tokens& t, size_t from, size_t to) {
    std::string text;
    for (size_t i = from; i < to; ++i) text += t[i].text;
    return Trim(text);
}

} // namespace

namespace {

// The range in the collation: the prefix as written, up to Top.
bool TextBounds(std::string_view pattern, uint32_t escape, std::string& low, std::string& high) {
    std::vector<uint32_t> prefix;
    const TCaseRange& cases = Cases();
    for (size_t k = 0; k < pattern.size();) {
        size_t at = k;
        uint32_t c = TDbLike::Next(pattern, k);
        if (escape && c == escape) {
            if (k >= pattern.size()) break;
            at = k;
            c = TDbLike::Next(pattern, k);
        } else if (c == '%' || c == '_') {
            break;
        }
        // Malformed, overlong or no character: the collation reads such bytes otherwise.
        std::string written;
        Append(written, c);
        if (pattern.substr(at, k - at) != written || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) break;
        const uint32_t f = TDbLike::Fold(c);
        const uint32_t lo = f < FoldLimit ? cases.Low[f] : c;
        const uint32_t hi = f < FoldLimit ? cases.High[f] : c;
        if (lo <= 0xFF && hi >= 0x80) break; // as in byte order
        if (f < FoldLimit && TextCases().Apart[f]) break;
        if (!prefix.empty()) {
            bool joins = false;
            for (uint32_t a : Forms(prefix.back()))
                for (uint32_t b : Forms(c)) joins = joins || TDbCollation::Joins(a, b);
            if (joins) {
                prefix.pop_back();
                break;
            }
        }
        prefix.push_back(c);
    }
    auto open = [](uint32_t c) {
        const uint32_t f = TDbLike::Fold(c);
        return f < FoldLimit ? TextCases().Open[f] : TDbCollation::EndsOpen(c);
    };
    while (!prefix.empty() && open(prefix.back())) prefix.pop_back();
    if (prefix.empty()) return false;
    for (uint32_t c : prefix) Append(low, c);
    high = low;
    high += TDbCollation::Top;
    return true;
}

} // namespace

bool TDbLikeBound::Bounds(std::string_view pattern, uint32_t escape, std::string& low, std::string& high, Order order) {
    low.clear();
    high.clear();
    if (order == Order::Text) return TextBounds(pattern, escape, low, high);
    std::vector<uint32_t> highs;
    const TCaseRange& cases = Cases();
    for (size_t k = 0; k < pattern.size();) {
        uint32_t c = TDbLike::Next(pattern, k);
        if (escape && c == escape) {
            if (k >= pattern.size()) break;
            c = TDbLike::Next(pattern, k);
        } else if (c == '%' || c == '_') {
            break;
        }
        const uint32_t f = TDbLike::Fold(c);
        const uint32_t lo = f < FoldLimit ? cases.Low[f] : c;
        const uint32_t hi = f < FoldLimit ? cases.High[f] : c;
        // A byte of a text that is not UTF-8 reads as a code point in U+0080..U+00FF.
        if (lo <= 0xFF && hi >= 0x80) break;
        Append(low, lo);
        highs.push_back(hi);
    }
    // Above every text with the prefix in its highest case forms: the last character stepped up.
    while (!highs.empty()) {
        uint32_t& last = highs.back();
        ++last;
        if (last >= 0xD800 && last <= 0xDFFF) last = 0xE000;
        if (last <= 0x10FFFF) break;
        highs.pop_back();
    }
    for (uint32_t c : highs) Append(high, c);
    if (highs.empty()) low.clear();
    return !highs.empty();
}

std::string TDbLikeBound::Rewrite(std::string_view text, const TColumnOrder& orderOf) {
    Tokens t = TDbSqlLexer::Tokens(text);
    size_t likes = 0, selects = 0, froms = 0;
    for (const TDbToken& token : t) {
        likes += token.IsWord("LIKE");
        selects += token.IsWord("SELECT");
        froms += token.IsWord("FROM");
    }
    // One query over one table: every column name then belongs to that table.
    if (likes == 0 || selects != 1 || froms != 1) return {};
    const std::vector<std::string> tables = TDbDialect::FromTables(std::string(text));
    if (tables.size() != 1) return {};
    const std::string& table = tables.front();

    std::vector<size_t> open(t.size(), t.size());
    {
        std::vector<size_t> stack;
        for (size_t k = 0; k < t.size(); ++k) {
            if (t[k].IsPunct("(")) stack.push_back(k);
            else if (t[k].IsPunct(")") && !stack.empty()) {
                open[k] = stack.back();
                stack.pop_back();
            }
        }
    }

    // "coalesce( column, 'text' )" ending at closer followed by "COLLATE RU_CI": where the
    // collation's name is, or t.size().
    auto collatedEnd = [&](size_t closer) {
        const size_t word = Next(t, closer);
        const size_t name = word < t.size() ? Next(t, word) : t.size();
        if (name >= t.size() || !t[word].IsWord("COLLATE") || !t[name].IsWord(TDbCollation::Name)) return t.size();
        return name;
    };

    // The null-substitute forms of the columns elsewhere in the statement (the list's order), each
    // with the order it compares in: an index of such a form serves a LIKE on the plain column
    // too, since a text the LIKE matches is never NULL and so equals its substitute form.
    std::map<std::string, std::map<std::string, Order>> substitutes;
    for (size_t k = 0; k < t.size(); ++k) {
        std::string column;
        size_t closer = 0;
        if (!IsSubstitute(t, k, column, closer)) continue;
        if (const size_t name = collatedEnd(closer); name < t.size())
            substitutes[UpperCaseAscii(column)]["(" + Text(t, k, name + 1) + ")"] = Order::Text;
        else if (Next(t, closer) >= t.size() || !t[Next(t, closer)].IsWord("COLLATE"))
            substitutes[UpperCaseAscii(column)][Text(t, k, closer + 1)] = Order::Bytes;
    }

    std::map<size_t, std::string> before, after;
    for (size_t k = 0; k < t.size(); ++k) {
        if (!t[k].IsWord("LIKE")) continue;
        const size_t p = Prev(t, k);
        if (p >= t.size() || t[p].IsWord("NOT")) continue;
        // The left side: a column of the table, coalesce( column, 'text' ) (whose result has no
        // collation: byte order), or that in the engine's collation, "(coalesce( column, 'text' )
        // COLLATE RU_CI)" (with or without the brackets).
        size_t start = p;
        std::string column;
        Order order = Order::None;
        const size_t prior = Prev(t, p);
        const bool plain = IsName(t[p]) && !(prior < t.size() && t[prior].IsWord("COLLATE"));
        size_t closer = 0;
        if (t[p].IsWord(TDbCollation::Name) && prior < t.size() && t[prior].IsWord("COLLATE")) {
            const size_t end = Prev(t, prior);
            const size_t function = end < t.size() && open[end] < t.size() ? Prev(t, open[end]) : t.size();
            if (function >= t.size() || !IsSubstitute(t, function, column, closer) || closer != end) continue;
            start = function;
            order = Order::Text;
        } else if (t[p].IsPunct(")") && open[p] < t.size()) {
            const size_t function = Prev(t, open[p]);
            const size_t inner = Next(t, open[p]);
            if (function < t.size() && IsSubstitute(t, function, column, closer) && closer == p) {
                start = function;
                order = Order::Bytes;
            } else if (IsSubstitute(t, inner, column, closer) && collatedEnd(closer) == Prev(t, p)) {
                start = open[p];
                order = Order::Text;
            } else {
                continue;
            }
        } else if (plain) {
            column = t[p].Name();
            const size_t dot = prior;
            if (dot < t.size() && t[dot].IsPunct(".")) {
                const size_t qualifier = Prev(t, dot);
                if (qualifier >= t.size() || !IsName(t[qualifier]) || !SameName(t[qualifier].Name(), table)) continue;
                start = qualifier;
            }
        } else {
            continue;
        }
        const size_t param = Next(t, k);
        if (param >= t.size() || !IsReusableParam(t[param])) continue;
        size_t end = param;
        std::string escape;
        const size_t word = Next(t, param);
        if (word < t.size() && t[word].IsWord("ESCAPE")) {
            const size_t literal = Next(t, word);
            if (literal >= t.size() || t[literal].kind != TDbToken::Literal || t[literal].text[0] != '\'') continue;
            escape = ", " + t[literal].text;
            end = literal;
        }
        const size_t opener = Prev(t, start);
        const size_t follower = Next(t, end);
        if ((opener < t.size() && !OpensCondition(t[opener])) || (follower < t.size() && !ClosesCondition(t[follower])))
            continue;
        const Order columnOrder = orderOf(table, column);
        if (columnOrder == Order::None) continue;
        if (order == Order::None) order = columnOrder; // a plain column compares in its own
        const std::string args = "(" + t[param].text + escape + ")";
        auto range = [&](const std::string& lhs, Order in) {
            const bool collated = in == Order::Text;
            return std::string(" and ") + lhs + " >= " + (collated ? TextLowFunction : LowFunction) + args + " and " +
                   lhs + " < " + (collated ? TextHighFunction : HighFunction) + args;
        };
        before[start] += "(";
        after[end] += range(Text(t, start, k), order);
        if (plain)
            if (auto it = substitutes.find(UpperCaseAscii(column)); it != substitutes.end())
                for (const auto& [form, in] : it->second) after[end] += range(form, in);
        after[end] += ")";
    }
    if (before.empty()) return {};
    std::string out;
    out.reserve(text.size() + 128 * before.size());
    for (size_t k = 0; k < t.size(); ++k) {
        if (auto it = before.find(k); it != before.end()) out += it->second;
        out += t[k].text;
        if (auto it = after.find(k); it != after.end()) out += it->second;
    }
    return out;
}

} // namespace dblib
