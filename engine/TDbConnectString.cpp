#include "TDbConnectString.h"

#include <algorithm>
#include <cctype>

namespace dblib {

namespace {

std::string Trim(const std::string &s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace((unsigned char)s[b])) ++b;
    while (e > b && std::isspace((unsigned char)s[e - 1])) --e;
    return s.substr(b, e - b);
}

std::string ShortName(std::string key)
{
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return (char)std::tolower(c); });
    static const std::pair<const char *, const char *> longNames[] = {
        {"userid", "uid"},       {"password", "pwd"},       {"databasefile", "dbf"},
        {"databasename", "dbn"}, {"enginename", "eng"},     {"connectionname", "con"},
        {"autostop", "astop"},   {"databaseswitches", "dbs"}, {"servername", "eng"},
    };
    for (auto &[from, to] : longNames)
        if (key == from) return to;
    return key;
}

} // namespace

TDbConnectString::TDbConnectString(const std::string &text)
{
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find(';', at);
        if (end == std::string::npos) end = text.size();
        std::string pair = text.substr(at, end - at);
        size_t eq = pair.find('=');
        if (eq != std::string::npos) {
            std::string key = ShortName(Trim(pair.substr(0, eq)));
            if (!key.empty()) values_[key] = Trim(pair.substr(eq + 1));
        }
        at = end + 1;
    }
}

std::string TDbConnectString::Get(const std::string &key) const
{
    auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
}

} // namespace dblib
