/*
 * Scans SQL text once from left to right, choosing each token's kind from its first byte and,
 * where that is not enough, the byte after it. Comments come out as Space tokens, so callers that
 * skip Space skip them too. Tokens keep their quotes and doubled quotes; Name and LiteralValue
 * strip them on request, and QuoteName goes the other way.
 */
#include "TDbSqlLexer.h"

#include <cctype>

namespace dblib {

namespace {

// Bytes from 0x80 up count as letters, which keeps a multi-byte UTF-8 character inside one word.
bool IsNameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool IsNameChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; }

} // namespace

// Only the token's text is folded, so the argument must already be in upper case.
bool TDbToken::IsWord(const char* upper) const {
    if (kind != Word) return false;
    size_t k = 0;
    for (; upper[k]; ++k)
        if (k >= text.size() || std::toupper((unsigned char)text[k]) != upper[k]) return false;
    // Rejects a longer word: ENDING matches all of END, but k is 3 and the size 6.
    return k == text.size();
}

std::string TDbToken::Name() const {
    if (kind != QuotedName || text.size() < 2) return text;
    char close = text[0] == '[' ? ']' : text[0];
    std::string out;
    for (size_t k = 1; k + 1 < text.size(); ++k) {
        out += text[k];
        // Skips the second quote of a pair: "a""b" yields a"b.
        if (text[k] == close && text[k + 1] == close) ++k;
    }
    return out;
}

std::string TDbSqlLexer::LiteralValue(const std::string& quoted) {
    std::string out;
    for (size_t k = 1; k + 1 < quoted.size(); ++k) {
        out += quoted[k];
        if (quoted[k] == '\'' && quoted[k + 1] == '\'') ++k;
    }
    return out;
}

std::string TDbSqlLexer::QuoteName(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::vector<TDbToken> TDbSqlLexer::Tokens(std::string_view s) {
    std::vector<TDbToken> out;
    size_t k = 0, n = s.size();
    // Takes the bytes from k up to end and moves k there, so tokens adjoin without gaps; end must
    // lie beyond k or the loop would not advance.
    auto push = [&](TDbToken::Kind kind, size_t end) {
        out.push_back({kind, std::string(s.substr(k, end - k))});
        k = end;
    };
    while (k < n) {
        unsigned char c = (unsigned char)s[k];
        size_t e = k + 1;
        if (std::isspace(c)) {
            while (e < n && std::isspace((unsigned char)s[e])) ++e;
            push(TDbToken::Space, e);
        } else if (c == '-' && e < n && s[e] == '-') {
            while (e < n && s[e] != '\n') ++e;
            push(TDbToken::Space, e);
        } else if (c == '/' && e < n && s[e] == '*') {
            size_t close = s.find("*/", e + 1);
            push(TDbToken::Space, close == std::string_view::npos ? n : close + 2);
        } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
            char close = c == '[' ? ']' : (char)c;
            while (e < n) {
                if (s[e] == close) {
                    // A doubled quote stays inside the token, but a bracketed name ends at its
                    // first ].
                    if (close != ']' && e + 1 < n && s[e + 1] == close) {
                        e += 2;
                        continue;
                    }
                    ++e;
                    break;
                }
                ++e;
            }
            push(c == '\'' ? TDbToken::Literal : TDbToken::QuotedName, e);
        } else if (IsNameStart(c)) {
            while (e < n && IsNameChar((unsigned char)s[e])) ++e;
            push(TDbToken::Word, e);
        } else if (std::isdigit(c) || (c == '.' && e < n && std::isdigit((unsigned char)s[e]))) {
            // A sign belongs to the number only right after an e: 1e-5 is one token, 1-5 is three.
            while (e < n && (std::isalnum((unsigned char)s[e]) || s[e] == '.' ||
                             ((s[e] == '+' || s[e] == '-') && (s[e - 1] == 'e' || s[e - 1] == 'E'))))
                ++e;
            push(TDbToken::Number, e);
        } else if (c == '?') {
            while (e < n && std::isdigit((unsigned char)s[e])) ++e;
            push(TDbToken::Param, e);
        } else if ((c == ':' || c == '@' || c == '$') && e < n && IsNameChar((unsigned char)s[e])) {
            while (e < n && IsNameChar((unsigned char)s[e])) ++e;
            push(TDbToken::Param, e);
        } else {
            // Pairs are tried first, so <= is one token; any other byte stands alone.
            static const char* two[] = {"<=", ">=", "<>", "!=", "==", "||", "<<", ">>"};
            for (const char* t : two)
                if (c == (unsigned char)t[0] && e < n && s[e] == t[1]) {
                    ++e;
                    break;
                }
            push(TDbToken::Punct, e);
        }
    }
    return out;
}

std::string TDbSqlLexer::Join(const std::vector<TDbToken>& tokens) {
    std::string out;
    for (auto& t : tokens) out += t.text;
    return out;
}

} // namespace dblib
