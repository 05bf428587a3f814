// The engine's server back end: one connection to a PostgreSQL server through libpq behind the
// driver interface, and its statements. This pair is the only place that sees libpq's API.
//
// Transactions. The engine's chained transaction (BeginTransaction .. EndTransaction) is a
// transaction block on the server. A cursor's rows are read through a server-side cursor, which
// lives in a transaction block too: while cursors are open outside the engine's transaction, a
// read-only block stays open for them; a change outside the engine's transaction (a schema
// statement, a variable) first ends it. When a block ends, its cursors are gone; each statement
// notices by the block's number and declares its cursor again, moving past the rows it has
// delivered.
// A failing command must not take the rest of the block with it, as it would on the server:
// once the block holds changes, every command runs inside a savepoint (sent together with it in
// one round trip) and only the command is undone. A failure in a block without changes ends the
// block.
//
// Waiting. Every command is sent asynchronously; while the server works (or waits for another
// connection's lock) the waiter is asked every few milliseconds, and when it wants the request
// stopped the server is asked to cancel it (the request then fails as interrupted). Locks are
// waited for at most kLockTimeout, as the embedded back end waits for a busy file.
#pragma once

#include "TDbDriver.h"
#include "TDbValue.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;
struct pg_result;

namespace dblib {

class TDbPgStmt;

// Where a server lies and who logs in; the server's own names, as libpq takes them.
struct TDbPgLogin {
    std::string host, port, database, user, password, sslmode;
};

// A base column as the engine describes it: the server's name, the name as the table declared
// it, the declared type in the engine's words and whether it was declared NOT NULL.
struct TDbPgColumn {
    std::string name, spelling, decl;
    bool notNull = false;
};

class TDbPg : public TDbDriver {
public:
    // Asked while a request runs; true stops it.
    class Waiter {
    public:
        virtual ~Waiter() = default;
        virtual bool Waiting() = 0;
    };
    // Notices of the server (warnings and information) for the message callback.
    using NoticeSink = std::function<void(bool warning, const std::string& text)>;

    static constexpr const char* kLockTimeout = "10s";

    TDbPg();
    ~TDbPg() override;
    TDbPg(const TDbPg&) = delete;
    TDbPg& operator=(const TDbPg&) = delete;

    // Connects; a failure is raised with the engine's code (invalid logon, database not found,
    // server not found or not answering).
    void Open(const TDbPgLogin& login);
    void Close();
    bool IsOpen() const { return conn_ != nullptr; }
    // True once the connection to the server is lost.
    bool Broken() const;
    void SetWaiter(Waiter* waiter) { waiter_ = waiter; }
    void SetNoticeSink(NoticeSink sink) { notices_ = std::move(sink); }
    void Notice(bool warning, const std::string& text);
    const std::string& User() const { return user_; }
    const std::string& Database() const { return database_; }
    // The server's major version (15 for 15.4).
    int ServerVersion() const;

    TDbFlavour Flavour() const override { return TDbFlavour::Server; }
    // Runs a text of one or more statements without parameters.
    void Exec(std::string_view sql) override;
    // Without tail, a text of several statements becomes one script.
    std::unique_ptr<TDbDriverStmt> Prepare(std::string_view sql, size_t* tail = nullptr) override;
    int64_t Changes() const override { return changes_; }
    bool AutoCommit() const override { return !writeTx_; }
    bool ColumnDecl(const std::string& table, const std::string& column, std::string& decl,
                    bool* notNull = nullptr) const override;
    std::string RowIdOf(const std::string& table) const override;
    void BeginTransaction(const char* begin) override;
    void EndTransaction(bool commit) override;

    // Runs one statement with text parameters (none for NULL) and returns its rows as text (a NULL
    // as none); for the engine's own catalogue work. write: it changes something.
    using Row = std::vector<std::optional<std::string>>;
    std::vector<Row> Query(const std::string& sql, const std::vector<std::optional<std::string>>& params = {},
                           bool write = false);
    // The form of a password the server keeps (a SCRAM verifier), made here so that the password
    // itself never travels in a statement.
    std::string PasswordVerifier(const std::string& user, const std::string& password);
    // COPY ... FROM STDIN inside the current block (begun when none is open): next fills chunks of
    // the text format until it returns false.
    void CopyIn(const std::string& copyStatement, const std::function<bool(std::string& chunk)>& next);

    // A table's columns by attribute number (none when there is no such table); cached until a
    // schema change through this connection.
    const std::map<int, TDbPgColumn>* Columns(uint32_t tableOid, std::string* tableName = nullptr) const;
    // The name a table was declared with (its own name when unknown).
    std::string TableSpelling(const std::string& table) const;
    void ForgetTables() const;

private:
    friend class TDbPgStmt;

    // One command: either libpq send calls of the extended protocol (each one statement, sent
    // together in one pipeline), or a text of statements for the simple protocol.
    struct Command {
        std::vector<std::function<int(pg_conn*)>> sends;
        std::string simple;
        bool write = false;      // may change data or take row locks
        bool needsBlock = false; // a cursor's DECLARE, MOVE or FETCH
    };
    struct TableInfo {
        std::string name, spelling;
        std::map<int, TDbPgColumn> columns;
        std::string rowid;
    };

    // Runs a command under the block and savepoint rules above; the results of its statements,
    // owned by the caller. A failure is raised after the block is made usable again.
    std::vector<pg_result*> Run(const Command& cmd);
    // Reads the results of what was sent, waiting with the waiter (and cancelling for it): the
    // last result of each of `commands` commands; syncs: the pipeline syncs sent (0 outside a
    // pipeline).
    std::vector<pg_result*> Collect(int commands, int syncs, std::exception_ptr& failure);
    void WaitReadable(std::exception_ptr& failure, bool& cancelled);
    void SimpleCommand(const char* sql);
    void EnsureBlock();
    void EndBlock(bool commit);
    // After a statement that may have changed the schema.
    void ForgetTablesAfter(const std::string& sql);
    [[noreturn]] void RaiseResult(pg_result* res);
    [[noreturn]] void RaiseConnection();
    uint32_t TableOid(const std::string& table) const;
    const TableInfo* Table(const std::string& table) const;
    // "Table.column" (or the table alone) as they were declared, for messages.
    std::string Spelled(const std::string& table, const std::string& column) const;

    pg_conn* conn_ = nullptr;
    void* cancel_ = nullptr; // PGcancel
    Waiter* waiter_ = nullptr;
    NoticeSink notices_;
    std::string user_, database_;
    int64_t changes_ = 0;
    bool writeTx_ = false;    // the engine's transaction is open
    bool blockOpen_ = false;  // a transaction block is open on the server
    bool dirty_ = false;      // the block holds changes
    uint64_t generation_ = 1; // bumped whenever a block ends (its cursors go with it)
    int openCursors_ = 0;
    uint64_t nextName_ = 1;
    std::vector<std::string> unprepared_; // prepared statements to forget with the next command
    mutable std::map<uint32_t, TableInfo> tables_;
    mutable std::map<std::string, uint32_t> oids_;
};

// One statement on the server. It is parsed and described there when its description is first
// needed; executed directly (all rows at once), or, once FetchInBatches was asked, through a
// server-side cursor read in growing batches. A script (several statements) runs at once.
class TDbPgStmt : public TDbDriverStmt {
public:
    TDbPgStmt(TDbPg& db, std::string sql, bool readOnly, bool script);
    ~TDbPgStmt() override;
    TDbPgStmt(const TDbPgStmt&) = delete;
    TDbPgStmt& operator=(const TDbPgStmt&) = delete;

    bool Step() override;
    void Reset() override;
    void FetchInBatches() override { batched_ = true; }

    int ColumnCount() const override;
    TDbValue Column(int i) const override;
    void Row(int from, int n, TDbValue* out) const override;
    std::string DeclType(int i) const override;
    std::string Name(int i) const override;
    std::string TableName(int i) const override;
    std::string OriginName(int i) const override;

    int ParamCount() const override;
    void Bind(int i, const TDbValue& v) override;
    bool ReadOnly() const override { return readOnly_; }

private:
    struct Field {
        std::string name;   // as the server names the result column
        uint32_t type = 0;  // type oid
        uint32_t table = 0; // base table oid (0: an expression)
        int column = 0;     // attribute number in the base table
    };
    void Describe() const;
    void Execute();
    void Declare();
    void Fetch();
    void CloseCursor();
    std::vector<const char*> ParamValues(std::vector<int>& lengths, std::vector<int>& formats) const;
    TDbValue Value(int col) const;
    const TDbPgColumn* BaseColumn(int i) const;

    TDbPg& db_;
    std::string sql_;
    bool readOnly_ = false, script_ = false, batched_ = false;

    // The description, made on first need.
    mutable bool described_ = false;
    mutable std::string name_; // the server's prepared statement
    mutable std::vector<Field> fields_;
    mutable std::vector<std::string> names_; // result names as the text writes them ("" unknown)
    mutable std::vector<uint32_t> paramTypes_;
    mutable int paramCount_ = 0;

    // Bound values (none: NULL), as text or (binary_) raw bytes.
    std::vector<std::optional<std::string>> params_;
    std::vector<bool> binary_;

    // Execution: the current result and the row in it.
    pg_result* result_ = nullptr;
    int row_ = -1, rows_ = 0;
    bool executed_ = false, done_ = false, lastBatch_ = false;
    // A cursor: its name, the block it lives in, the rows delivered and the last batch size.
    std::string cursor_;
    uint64_t cursorGeneration_ = 0;
    int64_t delivered_ = 0;
    int batch_ = 0;
    mutable std::vector<std::string> scratch_; // decoded values of the current row
};

} // namespace dblib
