// The engine's storage: thin owners of a SQLite database handle and its prepared
// statements. This pair is the only place that sees SQLite's own API; everything above it
// works with TDbValue and TDbException.
#pragma once

#include "TDbValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace dblib {

class TDbSqliteStmt;

// One open database file. Errors are raised as TDbException with the engine's codes.
class TDbSqlite {
public:
    // Called by SQLite while a request runs: Progress every few thousand steps (true stops the
    // request with the interrupted code), Busy while another connection holds a lock (true
    // retries after a short sleep).
    class Hooks {
    public:
        virtual ~Hooks() = default;
        virtual bool Progress() = 0;
        virtual bool Busy(int attempt) = 0;
    };

    TDbSqlite() = default;
    ~TDbSqlite();
    TDbSqlite(const TDbSqlite&) = delete;
    TDbSqlite& operator=(const TDbSqlite&) = delete;

    // Opens an existing file; never creates one (an empty file becomes a new database).
    void Open(const std::string& path);
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    void SetHooks(Hooks* hooks);
    // The id user_id() gives in SQL (-1 until a user logged in).
    void SetUserId(int64_t id) { userId_ = id; }
    int64_t UserId() const { return userId_; }

    // Runs every statement of the text, discarding rows.
    void Exec(std::string_view sql);
    // Prepares the first statement of sql; *tail receives the offset after it. Null when the
    // text holds only blanks or comments.
    std::unique_ptr<TDbSqliteStmt> Prepare(std::string_view sql, size_t* tail = nullptr);

    int64_t Changes() const;
    int64_t LastRowid() const;
    bool AutoCommit() const;
    // Declared type of a table's column; false when there is no such column.
    bool ColumnDecl(const std::string& table, const std::string& column, std::string& decl,
                    bool* notNull = nullptr) const;
    // "ok" or the first problem integrity_check reports.
    std::string IntegrityCheck();
    // The primary SQLite result code of the last failure that was raised (0 when none),
    // forgotten once taken.
    int TakeFailure() {
        int f = lastFailure_;
        lastFailure_ = 0;
        return f;
    }
    // True for failures that mean the file itself can no longer be used.
    static bool IsFileFailure(int primaryCode);

    [[noreturn]] void Raise(int rc);

private:
    friend class TDbSqliteStmt;
    sqlite3* db_ = nullptr;
    Hooks* hooks_ = nullptr;
    int lastFailure_ = 0;
    int64_t userId_ = -1;
};

// One prepared statement, owned; finalized in the destructor.
class TDbSqliteStmt {
public:
    TDbSqliteStmt(TDbSqlite& db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    ~TDbSqliteStmt();
    TDbSqliteStmt(const TDbSqliteStmt&) = delete;
    TDbSqliteStmt& operator=(const TDbSqliteStmt&) = delete;

    // True when a row is ready, false when done.
    bool Step();
    void Reset();
    void ClearBindings();

    int ColumnCount() const;
    // Valid until the next Step, Reset or destruction.
    TDbValue Column(int i) const;
    // Columns from..from+n-1 into out, faster than one Column call each.
    void Row(int from, int n, TDbValue* out) const;
    std::string DeclType(int i) const;
    std::string Name(int i) const;
    std::string TableName(int i) const;
    std::string OriginName(int i) const;

    int ParamCount() const;
    // i counts from 1; text and blobs are copied.
    void Bind(int i, const TDbValue& v);
    bool ReadOnly() const;
    std::string Sql() const;

private:
    TDbSqlite& db_;
    sqlite3_stmt* stmt_;
};

} // namespace dblib
