#include "dataaccess/SaMonitorText.h"

#include "core/Text.h"

namespace {

constexpr const char* Stars = "********";

bool IsWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// End of the quoted run that starts at `start` (a doubled quote stays inside it).
size_t QuotedEnd(std::string_view s, size_t start) {
    char q = s[start];
    size_t i = start + 1;
    while (i < s.size()) {
        if (s[i] == q) {
            if (i + 1 < s.size() && s[i + 1] == q) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return s.size();
}

} // namespace

std::string SaMonitorText(std::string_view sql, const std::function<std::string(int)>& value) {
    std::string out;
    int marker = 0;
    std::string prevWord;  // the last word, when only blanks followed it
    bool maskNext = false; // the next token is a password literal
    size_t i = 0;
    while (i < sql.size()) {
        char c = sql[i];
        if (IsBlank(c)) {
            out += c;
            ++i;
            continue;
        }
        size_t end = i + 1;
        std::string word;
        if (c == '\'' || c == '"') {
            end = QuotedEnd(sql, i);
            if (maskNext) {
                out += c;
                out += Stars;
                out += c;
            } else {
                out.append(sql.substr(i, end - i));
            }
        } else if (c == '?') {
            if (maskNext) {
                out += std::string("'") + Stars + "'";
            } else if (value) {
                out += value(marker);
            } else {
                out += c;
            }
            ++marker;
        } else if (IsWordChar(c)) {
            while (end < sql.size() && IsWordChar(sql[end])) ++end;
            word = UpperCaseAscii(sql.substr(i, end - i));
            out += maskNext ? std::string(Stars) : std::string(sql.substr(i, end - i));
        } else {
            out += c;
        }
        bool wasMask = maskNext;
        maskNext = !wasMask && word == "BY" && prevWord == "IDENTIFIED";
        prevWord = wasMask ? std::string() : word;
        i = end;
    }
    return out;
}
