#include "TDbConnectString.h"
#include "core/Text.h"

#include "TDbException.h"
#include "TDbSecret.h"
#include "dblib7.h"

#include <algorithm>
#include <cctype>

namespace dblib {

namespace {

std::string ShortName(std::string key) {
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return (char)std::tolower(c); });
    static const std::pair<const char*, const char*> longNames[] = {
        {"userid", "uid"},       {"password", "pwd"},         {"databasefile", "dbf"},
        {"databasename", "dbn"}, {"enginename", "eng"},       {"connectionname", "con"},
        {"autostop", "astop"},   {"databaseswitches", "dbs"}, {"servername", "eng"},
    };
    for (auto& [from, to] : longNames)
        if (key == from) return to;
    return key;
}

bool IsBlank(char c) { return std::isspace((unsigned char)c) != 0; }

} // namespace

TDbConnectString::TDbConnectString(const std::string& text) {
    try {
        Parse(text);
    } catch (...) {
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
        value.reserve(n - b);
        size_t end;
        if (b < n && text[b] == '"') {
            size_t k = b + 1;
            bool closed = false;
            while (k < n) {
                if (text[k] == '"') {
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
            if (!closed || (k < n && text[k] != ';')) {
                TDbSecret::Wipe(value);
                throw TDbException(SQLE_INVALID_PARAMETER, "кавычки значения параметра соединения " + key);
            }
            end = k;
        } else {
            end = text.find(';', b);
            if (end == std::string::npos) end = n;
            size_t e = end;
            while (e > b && IsBlank(text[e - 1])) --e;
            value.assign(text, b, e - b);
        }
        if (!key.empty()) {
            if (values_.count(key)) {
                TDbSecret::Wipe(value);
                throw TDbException(SQLE_INVALID_PARAMETER, "параметр соединения " + key + " задан дважды");
            }
            values_[key].swap(value);
        }
        TDbSecret::Wipe(value);
        at = end + 1;
    }
}

TDbConnectString::~TDbConnectString() {
    for (auto& [key, value] : values_) TDbSecret::Wipe(value);
}

const std::string& TDbConnectString::Value(const std::string& key) const {
    static const std::string none;
    auto it = values_.find(key);
    return it == values_.end() ? none : it->second;
}

std::string TDbConnectString::Get(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
}

} // namespace dblib
