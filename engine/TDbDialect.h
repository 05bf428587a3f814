// The dialect pass: every statement text the callers send goes through Translate before
// SQLite sees it. It recognises the transaction statements the engine runs itself, the
// options it accepts and ignores, turns the callers' forms into SQLite's ("DELETE ALL FROM")
// and gives text columns of new tables their length checks. Further translation of the
// callers' dialect belongs here.
#pragma once

#include <string>
#include <vector>

namespace dblib {

struct TDbSql {
    enum Kind { Plain, Begin, Commit, Rollback, NoOp, Ddl, Message, CreateVariable, DropVariable, SetVariable };
    Kind kind = Plain;
    std::string text;        // for Message: the message text; for SetVariable: the expression
    unsigned short type = 0; // for Message: MESSAGE_TYPE_*; for CreateVariable: 1 when binary
    std::string name;        // for the variable statements
};

class TDbDialect {
public:
    static TDbSql Translate(const std::string &text);
    // Splits a script at the semicolons that end statements (not inside quotes, comments or
    // the body of a trigger); blank pieces are dropped.
    static std::vector<std::string> SplitStatements(const std::string &text);
    // The expressions of the first select list, split at top-level commas ("*" included).
    static std::vector<std::string> SelectList(const std::string &text);
    // Names of the tables after the first FROM (before WHERE, GROUP, ORDER...).
    static std::vector<std::string> FromTables(const std::string &text);
    // Adds a named length check for each CHAR/VARCHAR/BINARY(n) column of a CREATE TABLE.
    static std::string AddLengthChecks(const std::string &createTable);
    // The constraint name of a column's length check ("len_" + column).
    static std::string LengthCheckName(const std::string &column) { return "len_" + column; }
};

} // namespace dblib
