// The storage back end under the engine's statements and cursors. Everything a back end does is
// here: preparing and stepping statements, reading their columns and binding their parameters,
// running transaction statements, and the few facts about a result that only the back end knows.
// Everything the engine builds on top of it stays above: the dialect pass, describing results in
// descriptor areas, cursor positions and windows, row statuses and the chained transaction
// (TDbStatement, TDbCursor, TDbConnection). SQLite is the embedded back end (TDbSqlite),
// PostgreSQL the server one (TDbPg).
//
// The SQL the engine composes itself (cursors, variables) marks its parameters "?" or "?N" and
// may give a sub-select a name ("FROM (...) AS q"); every back end takes that form.
#pragma once

#include "TDbValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace dblib {

// Which SQL a back end speaks: the dialect pass writes for it (TDbDialect).
enum class TDbFlavour { Embedded, Server };

// One prepared statement of a back end, owned by whoever prepared it. Failures are raised as
// TDbException with the engine's codes.
class TDbDriverStmt {
public:
    virtual ~TDbDriverStmt() = default;

    // True when a row is ready, false when done.
    virtual bool Step() = 0;
    virtual void Reset() = 0;

    virtual int ColumnCount() const = 0;
    // Valid until the next Step, Reset or destruction.
    virtual TDbValue Column(int i) const = 0;
    // Columns from..from+n-1 into out, as Column would give them.
    virtual void Row(int from, int n, TDbValue* out) const = 0;
    // The declared type, result name, base table and base column of a result column ("" when
    // the back end does not know).
    virtual std::string DeclType(int i) const = 0;
    virtual std::string Name(int i) const = 0;
    virtual std::string TableName(int i) const = 0;
    virtual std::string OriginName(int i) const = 0;

    virtual int ParamCount() const = 0;
    // i counts from 1; text and blobs are copied.
    virtual void Bind(int i, const TDbValue& v) = 0;
    // True when running the statement changes nothing.
    virtual bool ReadOnly() const = 0;
    // A hint that the statement's rows will be read one by one as far as needed and perhaps not
    // to the end (a cursor's), so that a back end that would otherwise take them all at once
    // reads them in batches.
    virtual void FetchInBatches() {}
};

// One open database of a back end.
class TDbDriver {
public:
    virtual ~TDbDriver() = default;

    // Prepares the first statement of sql; *tail receives the offset after it. Null when the
    // text holds only blanks or comments.
    virtual std::unique_ptr<TDbDriverStmt> Prepare(std::string_view sql, size_t* tail = nullptr) = 0;
    // Runs every statement of the text, discarding rows.
    virtual void Exec(std::string_view sql) = 0;

    // Rows the last change touched.
    virtual int64_t Changes() const = 0;
    // True outside a transaction.
    virtual bool AutoCommit() const = 0;
    // Declared type of a table's column; false when there is no such column.
    virtual bool ColumnDecl(const std::string& table, const std::string& column, std::string& decl,
                            bool* notNull = nullptr) const = 0;
    // The expression under which a query reads the identity of a base table's row, an integer
    // ("rowid"); empty when the table's rows have none.
    virtual std::string RowIdOf(const std::string& table) const = 0;
    virtual TDbFlavour Flavour() const = 0;

    // Transactions: begin is the statement that opens one on SQLite ("BEGIN", "BEGIN IMMEDIATE").
    virtual void BeginTransaction(const char* begin) { Exec(begin); }
    virtual void EndTransaction(bool commit) { Exec(commit ? "COMMIT" : "ROLLBACK"); }
};

} // namespace dblib
