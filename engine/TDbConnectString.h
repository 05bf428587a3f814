// A connection string: "keyword=value" parts separated by ";" (outside brackets, so that
// "links=tcpip{host=h;port=p}" is one part). Keywords are case-insensitive and
// short and long forms are the same key. A value is taken without its surrounding blanks, or
// written between double quotes (a double quote inside doubled), which keeps ";", blanks and
// quotes as they are: pwd=" a;b" is the password " a;b". A key given twice, an unclosed quote or
// text after a closing quote is an error (SQLE_INVALID_PARAMETER naming the key, never a value).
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

    // True when a "links" value names the network link "tcpip", which reaches a database server;
    // params receives its keys ("host", "port", "sslmode"; "ip" and "serverport" are the same as
    // "host" and "port").
    static bool TcpipLink(const std::string& links, std::map<std::string, std::string>& params);

private:
    void Parse(const std::string& text);

    std::map<std::string, std::string> values_;
};

} // namespace dblib
