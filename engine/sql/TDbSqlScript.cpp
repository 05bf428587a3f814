#include "TDbSqlScript.h"

#include "TDbSqlLexer.h"
#include "core/Text.h"

namespace dblib {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Index of the next significant token after k (tokens.size() when none).
size_t NextSignificant(const std::vector<TDbToken>& t, size_t k) {
    for (++k; k < t.size(); ++k)
        if (t[k].kind != TDbToken::Space) return k;
    return t.size();
}

// A "go" that stands alone on its line: only blanks between it and the line ends around it.
// The end of the text ends the line only for a whole script.
bool GoLine(std::string_view text, size_t at, size_t len, bool wholeText) {
    for (size_t k = at; k > 0 && text[k - 1] != '\n'; --k)
        if (!IsBlank(text[k - 1])) return false;
    size_t k = at + len;
    while (k < text.size() && IsBlank(text[k])) ++k;
    return k < text.size() ? text[k] == '\n' : wholeText;
}

struct Piece {
    size_t begin, end, next; // the statement's bytes, and where the next one starts
};

// The pieces of text that a separator ends, in order; rest receives where the unended part
// starts.
std::vector<Piece> Pieces(std::string_view text, int separators, bool wholeText, size_t& rest) {
    std::vector<Piece> out;
    std::vector<TDbToken> t = TDbSqlLexer::Tokens(text);
    size_t start = 0, offset = 0;
    int depth = 0;
    for (size_t k = 0; k < t.size(); offset += t[k].text.size(), ++k) {
        const TDbToken& tok = t[k];
        if (tok.kind == TDbToken::Word) {
            if (tok.IsWord("CASE")) {
                ++depth;
            } else if (tok.IsWord("BEGIN")) {
                size_t n = NextSignificant(t, k);
                bool transaction = n == t.size() || t[n].IsPunct(";") || t[n].IsWord("TRAN") ||
                                   t[n].IsWord("TRANSACTION") || t[n].IsWord("WORK");
                if (!transaction) ++depth;
            } else if (tok.IsWord("END") && depth > 0) {
                size_t n = NextSignificant(t, k);
                bool other = n < t.size() && (t[n].IsWord("IF") || t[n].IsWord("LOOP") || t[n].IsWord("FOR") ||
                                              t[n].IsWord("WHILE") || t[n].IsWord("REPEAT"));
                if (!other) --depth;
            } else if ((separators & TDbSqlScript::GoLines) && depth == 0 && tok.IsWord("GO") &&
                       GoLine(text, offset, tok.text.size(), wholeText)) {
                size_t next = offset + tok.text.size();
                while (next < text.size() && text[next] != '\n') ++next;
                // Only blanks follow on the line, so no token after it can hold a separator.
                out.push_back({start, offset, std::min(next + 1, text.size())});
                start = out.back().next;
            }
        } else if ((separators & TDbSqlScript::Semicolons) && depth == 0 && tok.IsPunct(";")) {
            out.push_back({start, offset, offset + 1});
            start = offset + 1;
        }
    }
    rest = start;
    return out;
}

void Add(std::vector<std::string>& out, std::string_view piece) {
    if (TDbSqlScript::HasCode(piece)) out.push_back(Trim(piece));
}

} // namespace

std::vector<std::string> TDbSqlScript::Split(std::string_view text, int separators) {
    size_t rest = 0;
    std::vector<std::string> out;
    for (const Piece& p : Pieces(text, separators, true, rest)) Add(out, text.substr(p.begin, p.end - p.begin));
    Add(out, text.substr(rest));
    return out;
}

std::vector<std::string> TDbSqlScript::Complete(std::string_view text, size_t& used, int separators) {
    std::vector<std::string> out;
    used = 0;
    for (const Piece& p : Pieces(text, separators, false, used)) Add(out, text.substr(p.begin, p.end - p.begin));
    return out;
}

bool TDbSqlScript::HasCode(std::string_view text) {
    for (const TDbToken& t : TDbSqlLexer::Tokens(text))
        if (t.kind != TDbToken::Space) return true;
    return false;
}

} // namespace dblib
