#include "TDbConnectString.h"
#include "core/Text.h"

#include "TDbSecret.h"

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

} // namespace

TDbConnectString::TDbConnectString(const std::string& text) {
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find(';', at);
        if (end == std::string::npos) end = text.size();
        size_t eq = text.find('=', at);
        if (eq != std::string::npos && eq < end) {
            std::string key = ShortName(Trim(text.substr(at, eq - at)));
            // The value is taken in place: no stray copies of a password.
            size_t b = eq + 1, e = end;
            while (b < e && std::isspace((unsigned char)text[b])) ++b;
            while (e > b && std::isspace((unsigned char)text[e - 1])) --e;
            if (!key.empty()) {
                std::string& v = values_[key];
                TDbSecret::Wipe(v);
                v.assign(text, b, e - b);
            }
        }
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
