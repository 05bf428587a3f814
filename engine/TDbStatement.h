// One prepared statement of a connection: its text after the dialect pass, the back end's
// statement behind it, and the description of its result columns and parameters.
#pragma once

#include "TDbDialect.h"
#include "TDbDriver.h"
#include "TDbTypes.h"
#include "TDbVariables.h"
#include "dblib7.h"

#include <memory>
#include <string>
#include <vector>

namespace dblib {

struct TDbColumnDesc {
    std::string name;   // as the result names it
    std::string table;  // base table, empty for an expression
    std::string origin; // base column name, empty for an expression
    TDbType type;
    bool nullable = true;
};

class TDbStatement {
public:
    // variables: the connection's, for statements that name them (none: no variables).
    TDbStatement(TDbDriver& db, const std::string& text, const TDbVariables* variables = nullptr);

    const TDbSql& Sql() const { return sql_; }
    // Null for statements the engine runs itself (transactions, ignored options).
    TDbDriverStmt* Stmt() { return stmt_.get(); }
    const std::vector<TDbColumnDesc>& Columns() const { return columns_; }
    int ParamCount() const { return stmt_ ? stmt_->ParamCount() : 0; }
    // The single table all result columns come from, or "" when they do not.
    std::string SingleTable() const;

    // kind SQL_DESCRIBE_INPUT: parameters (length 0, marked as described input);
    // otherwise the result columns.
    void Describe(sqlda* da, unsigned int kind) const;
    // Binds the values of a parameter descriptor (none: every parameter NULL).
    static void Bind(TDbDriverStmt& stmt, const sqlda* params, int count);

private:
    void DescribeColumns(TDbDriver& db);

    TDbSql sql_;
    std::unique_ptr<TDbDriverStmt> stmt_;
    std::vector<TDbColumnDesc> columns_;
};

} // namespace dblib
