// A connection string: "keyword=value" pairs separated by ";". Keywords are case-insensitive,
// short and long forms are the same key, and the last repeat wins.
#pragma once

#include <map>
#include <string>

namespace dblib {

class TDbConnectString {
public:
    explicit TDbConnectString(const std::string& text);
    ~TDbConnectString();
    TDbConnectString(const TDbConnectString&) = delete;
    TDbConnectString& operator=(const TDbConnectString&) = delete;

    // Value of a key by its short name ("uid", "pwd", "dbf", "dbn", "eng", "con", "start",
    // "astop", "dbs", "links"); empty when absent.
    std::string Get(const std::string& key) const;
    bool Has(const std::string& key) const { return values_.count(key) != 0; }
    // The value itself, without a copy (for the password).
    const std::string& Value(const std::string& key) const;

private:
    std::map<std::string, std::string> values_;
};

} // namespace dblib
