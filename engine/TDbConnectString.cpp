/*
 * Splits a connection string of the form "key=value;key=value" into a map from short lower-case
 * keys to values. The constructor does all the parsing and throws on broken quotes or a repeated
 * key; Value and Get then only look up. The value of "links" is kept whole, brackets included, and
 * TcpipLink takes it apart in a second step. Since a value may be a password, each way out of the
 * parser and the destructor wipe what they hold.
 */
#include "TDbConnectString.h"
#include "core/Text.h"

#include "TDbException.h"
#include "TDbSecret.h"
#include "dblib7.h"

#include <algorithm>
#include <cctype>

namespace dblib {

namespace {

// Folds case first, then maps long names to short ones: "UserID" becomes "userid", then "uid". An
// unknown key comes back in lower case. "enginename" and "servername" share "eng", so a string
// that gives both is refused as a duplicate.
std::string ShortName(std::string key) {
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return (char)std::tolower(c); });
    static const std::pair<const char*, const char*> longNames[] = {
        {"userid", "uid"},     {"password", "pwd"},       {"databasefile", "dbf"}, {"databasename", "dbn"},
        {"enginename", "eng"}, {"connectionname", "con"}, {"autostop", "astop"},   {"databaseswitches", "dbs"},
        {"servername", "eng"}, {"commlinks", "links"},
    };
    for (auto& [from, to] : longNames)
        if (key == from) return to;
    return key;
}

bool IsBlank(char c) { return std::isspace((unsigned char)c) != 0; }

// The ";" that ends the part starting at from (outside brackets: "links=tcpip{host=h;port=p}" is one
// part), or npos.
size_t PartEnd(const std::string& text, size_t from) {
    // A closing bracket without an opening one is ignored, while an unclosed opening one hides
    // every later ";". For "tcpip{host=h;port=p};uid=x" from 0 the result is 20, not the 12 inside
    // the brackets.
    int depth = 0;
    for (size_t k = from; k < text.size(); ++k) {
        char c = text[k];
        if (c == '{' || c == '(') ++depth;
        else if ((c == '}' || c == ')') && depth > 0) --depth;
        else if (c == ';' && depth == 0) return k;
    }
    return std::string::npos;
}

} // namespace

bool TDbConnectString::TcpipLink(const std::string& links, std::map<std::string, std::string>& params) {
    // "tcpip", "tcpip{host=h;port=p}" or "tcpip(...)", perhaps among other links: "shmem,tcpip{...}".
    size_t at = 0;
    while (at < links.size()) {
        // Finds the comma that ends this link; commas inside brackets belong to the link's own
        // parameters.
        size_t end = at;
        int depth = 0;
        for (; end < links.size(); ++end) {
            char c = links[end];
            if (c == '{' || c == '(') ++depth;
            else if ((c == '}' || c == ')') && depth > 0) --depth;
            else if (c == ',' && depth == 0) break;
        }
        std::string link = Trim(links.substr(at, end - at));
        at = end + 1;
        size_t open = link.find_first_of("{(");
        std::string name = ShortName(Trim(link.substr(0, open)));
        if (name != "tcpip") continue;
        // Emptied only once a tcpip link is found; without one the caller's map stays as it was.
        // The first such link decides, later ones are not looked at.
        params.clear();
        if (open == std::string::npos) return true;
        // In "tcpip{host=h;port=p}" open is 5 and close 19, so inside is the 13 characters between
        // them. Without a closing bracket it runs to the end of the link.
        size_t close = link.find_last_of("})");
        std::string inside =
            link.substr(open + 1, close == std::string::npos || close < open ? std::string::npos : close - open - 1);
        size_t k = 0;
        while (k <= inside.size()) {
            size_t semi = inside.find(';', k);
            if (semi == std::string::npos) semi = inside.size();
            std::string part = inside.substr(k, semi - k);
            size_t eq = part.find('=');
            if (eq != std::string::npos) {
                std::string key = ShortName(Trim(part.substr(0, eq)));
                if (key == "ip") key = "host";
                if (key == "serverport") key = "port";
                // A key repeated inside the brackets keeps its last value, unlike one repeated in
                // the connection string itself.
                params[key] = Trim(part.substr(eq + 1));
            }
            k = semi + 1;
        }
        return true;
    }
    return false;
}

TDbConnectString::TDbConnectString(const std::string& text) {
    try {
        Parse(text);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the values parsed
        // so far are wiped here.
        for (auto& [key, value] : values_) TDbSecret::Wipe(value);
        throw;
    }
}

void TDbConnectString::Parse(const std::string& text) {
    // Values are built in buffers that never grow, then moved into place: no stray copies of a
    // password.
    const size_t n = text.size();
    size_t at = 0;
    while (at < n) {
        size_t eq = text.find_first_of("=;", at);
        if (eq == std::string::npos || text[eq] == ';') {
            // A part without "=" says nothing.
            at = eq == std::string::npos ? n : eq + 1;
            continue;
        }
        std::string key = ShortName(Trim(text.substr(at, eq - at)));
        size_t b = eq + 1;
        while (b < n && text[b] != ';' && IsBlank(text[b])) ++b;
        std::string value;
        // No value is longer than the rest of the text, so neither the appending nor the assign
        // below has to reallocate.
        value.reserve(n - b);
        size_t end;
        if (b < n && text[b] == '"') {
            size_t k = b + 1;
            bool closed = false;
            while (k < n) {
                if (text[k] == '"') {
                    // A doubled quote stands for one quote and does not end the value: "a;b""c" in
                    // quotes gives a;b"c, and the ";" is plain text there.
                    if (k + 1 < n && text[k + 1] == '"') {
                        value += '"';
                        k += 2;
                        continue;
                    }
                    closed = true;
                    ++k;
                    break;
                }
                value += text[k++];
            }
            while (k < n && IsBlank(text[k])) ++k;
            // Only blanks may stand between the closing quote and the ";" or the end of the text.
            if (!closed || (k < n && text[k] != ';')) {
                TDbSecret::Wipe(value);
                throw TDbException(SQLE_INVALID_PARAMETER, "кавычки значения параметра соединения " + key);
            }
            end = k;
        } else {
            // Brackets of a link hold its own parameters, ";" included.
            end = key == "links" ? PartEnd(text, b) : text.find(';', b);
            if (end == std::string::npos) end = n;
            size_t e = end;
            while (e > b && IsBlank(text[e - 1])) --e;
            value.assign(text, b, e - b);
        }
        if (!key.empty()) {
            // Keys are compared in their short form, so "uid=a;UserID=b" fails too. The message
            // names the key but not the value.
            if (values_.count(key)) {
                TDbSecret::Wipe(value);
                throw TDbException(SQLE_INVALID_PARAMETER, "параметр соединения " + key + " задан дважды");
            }
            // Swapping hands the buffer over to the map instead of making a second one.
            values_[key].swap(value);
        }
        // Matters for a part without a key, such as "=x", whose value was not handed over.
        TDbSecret::Wipe(value);
        at = end + 1;
    }
}

TDbConnectString::~TDbConnectString() {
    for (auto& [key, value] : values_) TDbSecret::Wipe(value);
}

// Gives a reference into the map, valid while this object lives, or to a shared empty string when
// the key is missing; no copy is made.
const std::string& TDbConnectString::Value(const std::string& key) const {
    static const std::string none;
    auto it = values_.find(key);
    return it == values_.end() ? none : it->second;
}

// Returns a copy that outlives this object and is not wiped by its destructor. A missing key and
// an empty value look the same.
std::string TDbConnectString::Get(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
}

} // namespace dblib
