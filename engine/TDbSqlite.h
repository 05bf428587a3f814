// The engine's SQLite back end: thin owners of a SQLite database handle and its prepared
// statements behind the driver interface. This pair is the only place that sees SQLite's own
// API; everything above it works with TDbDriver, TDbValue and TDbException.
#pragma once

#include "TDbDriver.h"
#include "TDbLikeBound.h"
#include "TDbValue.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace dblib {

class TDbSqliteStmt;

// One access a statement asks for while SQLite compiles it, as the guard of a connection sees
// it. The texts are valid only during the guard's call.
struct TDbAccess {
    enum Kind { Read, Insert, Update, Delete, Create, Drop, Alter, Attach, Detach, Pragma, Function, Other };
    Kind kind = Other;
    std::string_view object;   // table, view, index, trigger, pragma or function; Attach: the file
    std::string_view detail;   // Read/Update: the column; index or trigger: its table; Pragma: the value
    std::string_view database; // "main", "temp"... (empty when SQLite names none)
    bool hasDetail = false;    // Pragma: a value was given
    // Asked by one of the engine's own statements (inside an EngineScope), not by a trigger or
    // view that a caller's object adds to it.
    bool engine = false;
};

// One open database file. Errors are raised as TDbException with the engine's codes.
class TDbSqlite : public TDbDriver {
public:
    // Decides which accesses the statements of a connection may make; consulted while SQLite
    // compiles each statement. Refusal gives the reason for the engine's message, or nothing
    // when the access is allowed.
    class Guard {
    public:
        virtual ~Guard() = default;
        virtual std::string Refusal(const TDbAccess& access) = 0;
    };

    // While one lives, statements prepared on the database are the engine's own: the guard
    // sees them with TDbAccess::engine set.
    class EngineScope {
    public:
        explicit EngineScope(TDbSqlite& db) : db_(db) { ++db_.engineDepth_; }
        ~EngineScope() { --db_.engineDepth_; }
        EngineScope(const EngineScope&) = delete;
        EngineScope& operator=(const EngineScope&) = delete;

    private:
        TDbSqlite& db_;
    };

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
    ~TDbSqlite() override;
    TDbSqlite(const TDbSqlite&) = delete;
    TDbSqlite& operator=(const TDbSqlite&) = delete;

    // Opens an existing file; never creates one (an empty file becomes a new database).
    void Open(const std::string& path);
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    void SetHooks(Hooks* hooks);
    // The guard of the statements prepared from now on (none: everything is allowed).
    void SetGuard(Guard* guard) { guard_ = guard; }
    // The id user_id() gives in SQL (-1 until a user logged in).
    void SetUserId(int64_t id) { userId_ = id; }
    int64_t UserId() const { return userId_; }

    void Exec(std::string_view sql) override;
    std::unique_ptr<TDbDriverStmt> Prepare(std::string_view sql, size_t* tail = nullptr) override;
    int64_t Changes() const override;
    int64_t LastRowid() const;
    bool AutoCommit() const override;
    bool ColumnDecl(const std::string& table, const std::string& column, std::string& decl,
                    bool* notNull = nullptr) const override;
    // The order a column of TEXT affinity compares in, for the LIKE ranges: Bytes (BINARY), Text
    // (the engine's collation) or None (not text, another collation).
    TDbLikeBound::Order ColumnOrder(const std::string& table, const std::string& column) const;
    std::string RowIdOf(const std::string&) const override { return "rowid"; }
    TDbFlavour Flavour() const override { return TDbFlavour::Embedded; }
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

    // Raises the failure behind a SQLite result code (a hook's own failure first).
    [[noreturn]] void Raise(int rc);

    // For SQLite's callbacks: the hooks, and a failure of theirs kept until the step that ran
    // them returns (nothing may unwind through SQLite).
    Hooks* HooksOf() const { return hooks_; }
    void KeepFailure(std::exception_ptr failure) { hookFailure_ = std::move(failure); }
    // Throws the kept failure of a hook, if any (then forgotten).
    void RethrowHookFailure();

    // SQLite's virtual machine steps between two calls of the progress hook.
    static constexpr int kProgressSteps = 2000;

private:
    friend class TDbSqliteStmt;
    static int Authorize(void* self, int action, const char* a, const char* b, const char* database,
                         const char* source);

    sqlite3* db_ = nullptr;
    Hooks* hooks_ = nullptr;
    Guard* guard_ = nullptr;
    int engineDepth_ = 0;
    std::string refusal_; // why the guard refused the last statement
    int lastFailure_ = 0;
    std::exception_ptr hookFailure_;
    int64_t userId_ = -1;
};

// One prepared statement, owned; finalized in the destructor.
class TDbSqliteStmt : public TDbDriverStmt {
public:
    TDbSqliteStmt(TDbSqlite& db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    ~TDbSqliteStmt() override;
    TDbSqliteStmt(const TDbSqliteStmt&) = delete;
    TDbSqliteStmt& operator=(const TDbSqliteStmt&) = delete;

    bool Step() override;
    void Reset() override;
    void ClearBindings();

    int ColumnCount() const override;
    TDbValue Column(int i) const override;
    void Row(int from, int n, TDbValue* out) const override;
    std::string DeclType(int i) const override;
    std::string Name(int i) const override;
    std::string TableName(int i) const override;
    std::string OriginName(int i) const override;

    int ParamCount() const override;
    void Bind(int i, const TDbValue& v) override;
    bool ReadOnly() const override;
    std::string Sql() const;

private:
    TDbSqlite& db_;
    sqlite3_stmt* stmt_;
};

} // namespace dblib
