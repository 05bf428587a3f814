// The dialect pass: every statement text the callers send goes through Translate before
// the back end sees it. It recognises the transaction statements the engine runs itself, the
// options it accepts and ignores, turns the callers' forms into SQLite's ("DELETE ALL FROM")
// and gives text columns of new tables their length checks and the engine's collation. Further
// translation of the callers' dialect belongs here.
#pragma once

#include "TDbDriver.h"

#include <string>
#include <vector>

namespace dblib {

struct TDbSql {
    enum Kind {
        Plain,
        Begin,
        Commit,
        Rollback,
        NoOp,
        Ddl,
        Message,
        CreateVariable,
        DropVariable,
        SetVariable,
        SetOption,
        GrantConnect,
        RevokeConnect,
        GrantMembership
    };
    Kind kind = Plain;
    // Message: the message text; SetVariable: the expression; SetOption: the value;
    // GrantConnect: the statement with its password masked; GrantMembership: the member
    std::string text;
    enum { BinaryVariable = 1 };
    unsigned short type = 0; // for Message: MESSAGE_TYPE_*; for CreateVariable: BinaryVariable or 0
    std::string name;        // variable, option, user or group name
    std::string secret;      // GrantConnect: the password (wiped when the statement goes)
    bool script = false;     // the text is several statements run as one (a schema change on the server)

    TDbSql() = default;
    TDbSql(const TDbSql&) = delete;
    TDbSql& operator=(const TDbSql&) = delete;
    TDbSql(TDbSql&&) = default;
    TDbSql& operator=(TDbSql&&) = default;
    ~TDbSql();
};

class TDbDialect {
public:
    // For the SQL of a back end: the embedded one's (SQLite) or the server's (PostgreSQL).
    static TDbSql Translate(const std::string& text, TDbFlavour flavour = TDbFlavour::Embedded);
    // The expressions of the first select list, split at top-level commas ("*" included).
    static std::vector<std::string> SelectList(const std::string& text);
    // Names of the tables after the first FROM (before WHERE, GROUP, ORDER...).
    static std::vector<std::string> FromTables(const std::string& text);
    // Gives each text column of a CREATE TABLE the engine's collation (TDbCollation), unless
    // it names a collation of its own.
    static std::string AddTextCollation(const std::string& createTable);
    // Adds a named length check for each CHAR/VARCHAR/BINARY(n) column of a CREATE TABLE.
    static std::string AddLengthChecks(const std::string& createTable);
    // The constraint name of a column's length check ("len_" + column).
    static std::string LengthCheckName(const std::string& column) { return "len_" + column; }
};

} // namespace dblib
