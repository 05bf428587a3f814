/*
 * Wraps one SQLite connection and its prepared statements. Open sets up the authorizer, the
 * collation and the SQL functions; Prepare compiles a statement, adding an index range to a LIKE
 * where it can, and the statement object binds, steps and reads columns. SQLite's callbacks cannot
 * throw, so they leave what went wrong in the connection: the guard's text in refusal_, a hook's
 * exception in hookFailure_. A failing SQLite call then reaches Raise, which looks at both before
 * it turns the result code into a TDbException.
 */
#include "TDbSqlite.h"

#include "TDbCollation.h"
#include "TDbException.h"
#include "TDbLike.h"
#include "TDbLikeBound.h"
#include "dblib7.h"

#include <sqlite3.h>

#include <cctype>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace dblib {

namespace {

// Called from inside SQLite: nothing may unwind through it. A failing hook stops the request;
// the step that ran it raises the hook's failure once SQLite has returned.
int ProgressTrampoline(void* p) {
    auto* db = static_cast<TDbSqlite*>(p);
    try {
        return db->HooksOf()->Progress() ? 1 : 0;
    } catch (...) {
        // Returning 1 makes the running step fail with SQLITE_INTERRUPT, which leads to Raise, and
        // Raise throws the kept exception in place of the interrupt.
        db->KeepFailure(std::current_exception());
        return 1;
    }
}

// SQLite calls this while another connection holds a lock it needs; attempt counts the earlier
// calls for the same lock. A nonzero result means try again.
int BusyTrampoline(void* p, int attempt) {
    auto* db = static_cast<TDbSqlite*>(p);
    try {
        return db->HooksOf()->Busy(attempt) ? 1 : 0;
    } catch (...) {
        db->KeepFailure(std::current_exception());
        // Zero ends the waiting, so the call fails with SQLITE_BUSY and Raise throws the kept
        // exception instead of a busy error.
        return 0;
    }
}

// The part of a constraint message after "failed: ", e.g. "tblCars.sCarNum".
std::string AfterColon(const char* msg) {
    // "UNIQUE constraint failed: tblCars.sCarNum" gives "tblCars.sCarNum": 8 is the length of
    // "failed: ". A message without that marker is returned whole.
    const char* p = std::strstr(msg, "failed: ");
    return p ? std::string(p + 8) : std::string(msg);
}

bool StartsWith(const char* msg, const char* prefix) { return std::strncmp(msg, prefix, std::strlen(prefix)) == 0; }

// like(pattern, text [, escape]): the engine's case-insensitive LIKE (TDbLike).
void Like(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // A NULL among the arguments makes the result NULL, neither true nor false, as SQL expects of
    // LIKE.
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    // The text is fetched before its length, because fetching may convert the value and change its
    // byte count.
    auto text = [&](int i) {
        const char* s = (const char*)sqlite3_value_text(argv[i]);
        return std::string_view(s ? s : "", (size_t)sqlite3_value_bytes(argv[i]));
    };
    // Zero stands for no escape character.
    uint32_t escape = 0;
    if (argc == 3) {
        std::string_view e = text(2);
        // Next moves k past one character. A two-byte Cyrillic letter leaves k at 2, equal to the
        // size, and is accepted; "ab" leaves k at 1 and is an error.
        size_t k = 0;
        if (!e.empty()) escape = TDbLike::Next(e, k);
        if (e.empty() || k != e.size())
            return sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
    }
    std::string_view pattern = text(0);
    std::string pat(pattern); // the text() of the second value may move the first
    sqlite3_result_int(ctx, TDbLike::Match(pat, text(1), escape) ? 1 : 0);
}

// Called from inside SQLite: a failure becomes the function's error.
void LikeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    try {
        Like(ctx, argc, argv);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    } catch (...) {
        sqlite3_result_error(ctx, "LIKE", -1);
    }
}

// dblib_like_low(pattern [, escape]) and dblib_like_high(...): the index range of a LIKE pattern
// (TDbLikeBound), in byte order or (the "_ci" pair) in the engine's collation; without one, ""
// and a blob above every text.
struct TBoundFunction {
    const char* Name;
    bool High;
    TDbLikeBound::Order Order;
};
// Open passes SQLite pointers to these entries as user data, so the array has to live as long as
// any connection; at namespace scope it does.
const TBoundFunction kBoundFunctions[] = {
    {TDbLikeBound::LowFunction, false, TDbLikeBound::Order::Bytes},
    {TDbLikeBound::HighFunction, true, TDbLikeBound::Order::Bytes},
    {TDbLikeBound::TextLowFunction, false, TDbLikeBound::Order::Text},
    {TDbLikeBound::TextHighFunction, true, TDbLikeBound::Order::Text},
};

void LikeBoundFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // A NULL pattern gives a NULL bound, and a comparison with NULL selects no row, just as LIKE
    // NULL does.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    // One C function serves all the entries of the table; the user data tells which bound and
    // which order this call is for.
    const auto* function = static_cast<const TBoundFunction*>(sqlite3_user_data(ctx));
    uint32_t escape = 0;
    if (argc == 2 && sqlite3_value_type(argv[1]) != SQLITE_NULL) {
        const char* e = (const char*)sqlite3_value_text(argv[1]);
        std::string_view es(e ? e : "", (size_t)sqlite3_value_bytes(argv[1]));
        size_t k = 0;
        if (!es.empty()) escape = TDbLike::Next(es, k);
    }
    const char* p = (const char*)sqlite3_value_text(argv[0]);
    std::string_view pattern(p ? p : "", (size_t)sqlite3_value_bytes(argv[0]));
    // A statement asks for the low and then the high bound of the same pattern: both come from
    // one computation, kept for the next call of the thread.
    struct TLast {
        TDbLikeBound::Order Order;
        uint32_t Escape = 0;
        std::string Pattern, Low, Upper;
        bool Valid = false, Bounded = false;
    };
    // One entry per thread needs no lock, even when several connections use the function at once.
    thread_local TLast last;
    try {
        // The order and the escape belong to the key along with the pattern, since the same
        // pattern has other bounds when either changes.
        if (!last.Valid || last.Order != function->Order || last.Escape != escape || last.Pattern != pattern) {
            // Cleared before the work starts: if Bounds throws, a half-filled entry must not match
            // the next call.
            last.Valid = false;
            last.Pattern.assign(pattern);
            last.Bounded = TDbLikeBound::Bounds(last.Pattern, escape, last.Low, last.Upper, function->Order);
            last.Order = function->Order;
            last.Escape = escape;
            last.Valid = true;
        }
        // SQLite sorts every blob after every text, so even an empty blob works as an upper limit,
        // and "" is the lowest text. The range then lets all text values through.
        if (!last.Bounded) {
            if (function->High) sqlite3_result_zeroblob(ctx, 0);
            else sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
            return;
        }
        const std::string& bound = function->High ? last.Upper : last.Low;
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because the next call on this thread may
        // overwrite the entry.
        sqlite3_result_text(ctx, bound.data(), (int)bound.size(), SQLITE_TRANSIENT);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void UserIdFunction(sqlite3_context* ctx, int, sqlite3_value**) {
    // Reads the connection's userId_ through the pointer given at registration, so a changed id
    // shows without registering the function again.
    sqlite3_result_int64(ctx, *static_cast<int64_t*>(sqlite3_user_data(ctx)));
}

} // namespace

TDbSqlite::~TDbSqlite() { Close(); }

// SQLite calls this while it compiles a statement, once for each action the statement needs. The
// action is translated into a TDbAccess and put to the guard; without a guard everything is
// allowed. The views in it point at SQLite's own strings and hold for this call alone.
int TDbSqlite::Authorize(void* self, int action, const char* a, const char* b, const char* database,
                         const char* source) {
    auto* db = static_cast<TDbSqlite*>(self);
    if (!db->guard_) return SQLITE_OK;
    auto text = [](const char* s) { return std::string_view(s ? s : ""); };
    TDbAccess access;
    access.database = text(database);
    // source names the trigger or view the access comes from and is null for the statement's own
    // text. What a trigger or view does therefore does not count as the engine's, even inside an
    // engine scope.
    access.engine = db->engineDepth_ > 0 && !source;
    switch (action) {
    // For these two codes a is the table and b the column.
    case SQLITE_READ:
    case SQLITE_UPDATE:
        access.kind = action == SQLITE_READ ? TDbAccess::Read : TDbAccess::Update;
        access.object = text(a);
        access.detail = text(b);
        break;
    case SQLITE_INSERT:
        access.kind = TDbAccess::Insert;
        access.object = text(a);
        break;
    case SQLITE_DELETE:
        access.kind = TDbAccess::Delete;
        access.object = text(a);
        break;
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_VTABLE:
        access.kind = TDbAccess::Create;
        access.object = text(a);
        // For indexes and triggers b is the table they belong to, but for a virtual table it is
        // the module name, which is not passed on as a detail.
        access.detail = action == SQLITE_CREATE_VTABLE ? std::string_view() : text(b);
        break;
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_VTABLE:
        access.kind = TDbAccess::Drop;
        access.object = text(a);
        access.detail = action == SQLITE_DROP_VTABLE ? std::string_view() : text(b);
        break;
    // Here SQLite gives the database name first and the table second, so the database set above is
    // replaced.
    case SQLITE_ALTER_TABLE:
        access.kind = TDbAccess::Alter;
        access.object = text(b);
        access.database = text(a);
        break;
    case SQLITE_ATTACH:
        access.kind = TDbAccess::Attach;
        access.object = text(a);
        break;
    case SQLITE_DETACH:
        access.kind = TDbAccess::Detach;
        access.object = text(a);
        break;
    case SQLITE_PRAGMA:
        access.kind = TDbAccess::Pragma;
        access.object = text(a);
        access.detail = text(b);
        access.hasDetail = b != nullptr;
        break;
    // The function's name comes in the second string; the first is null.
    case SQLITE_FUNCTION:
        access.kind = TDbAccess::Function;
        access.object = text(b);
        break;
    // Codes not listed, such as SQLITE_SELECT and SQLITE_TRANSACTION, go through without asking
    // the guard.
    default: return SQLITE_OK;
    }
    // Called from inside SQLite: nothing may be thrown through it.
    try {
        // An empty string means the guard agrees. Any other text is kept for Raise, which makes it
        // the message of the permission error.
        std::string refusal = db->guard_->Refusal(access);
        if (refusal.empty()) return SQLITE_OK;
        db->refusal_ = std::move(refusal);
    } catch (...) {
        // A guard that throws counts as a refusal without a text.
        db->refusal_.clear();
    }
    return SQLITE_DENY;
}

void TDbSqlite::Open(const std::string& path) {
    Close();
    // Without SQLITE_OPEN_CREATE a missing file is an error and no empty database is made. NOMUTEX
    // means that the caller must keep the connection to one thread at a time.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it has to be closed;
        // closing a null one does nothing.
        sqlite3_close(db_);
        db_ = nullptr;
        throw TDbException(SQLE_CANNOT_OPEN_DATABASE, path);
    }
    sqlite3_extended_result_codes(db_, 1);
    // No extension code is ever loaded, SQL cannot deliberately corrupt the file
    // (writable_schema, journal_mode=OFF, writes to the raw pages), and the guard sees every
    // statement: a connection that cannot have these is refused.
    if (sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr) != SQLITE_OK ||
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) != SQLITE_OK ||
        sqlite3_set_authorizer(db_, &TDbSqlite::Authorize, this) != SQLITE_OK) {
        Close();
        throw TDbException(SQLE_CANNOT_OPEN_DATABASE, path);
    }
    // Without them LIKE would silently be SQLite's own (case-sensitive for Cyrillic), user_id()
    // unknown and no text column usable: a connection that cannot have them is refused.
    int fl = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    // All registrations run first and their codes are checked together below. user_id is not
    // marked deterministic, because its result can change during the connection's life.
    std::vector<int> results = {
        TDbCollation::Register(db_),
        sqlite3_create_function(db_, "like", 2, fl, nullptr, LikeFunction, nullptr, nullptr),
        sqlite3_create_function(db_, "like", 3, fl, nullptr, LikeFunction, nullptr, nullptr),
        sqlite3_create_function(db_, "user_id", 0, SQLITE_UTF8, &userId_, UserIdFunction, nullptr, nullptr)};
    // Each function is registered twice, for the pattern alone and for the pattern with an escape.
    for (const TBoundFunction& f : kBoundFunctions)
        for (int args : {1, 2})
            results.push_back(sqlite3_create_function(db_, f.Name, args, fl, const_cast<TBoundFunction*>(&f),
                                                      LikeBoundFunction, nullptr, nullptr));
    for (int rc : results)
        if (rc != SQLITE_OK) {
            Close();
            throw TDbException(rc == SQLITE_NOMEM ? SQLE_NO_MEMORY : SQLE_CANNOT_OPEN_DATABASE, path);
        }
}

void TDbSqlite::Close() {
    // With close_v2 a connection that still has unfinalized statements is released when the last
    // of them is finalized, so a statement object may be destroyed after Close.
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

// The handlers get this object and look up the hooks at each call. They belong to the open handle
// and Open does not install them, so hooks have to be set after opening.
void TDbSqlite::SetHooks(Hooks* hooks) {
    hooks_ = hooks;
    if (!db_) return;
    if (hooks) {
        sqlite3_progress_handler(db_, kProgressSteps, ProgressTrampoline, this);
        sqlite3_busy_handler(db_, BusyTrampoline, this);
    } else {
        sqlite3_progress_handler(db_, 0, nullptr, nullptr);
        sqlite3_busy_handler(db_, nullptr, nullptr);
    }
}

void TDbSqlite::Exec(std::string_view sql) {
    size_t at = 0;
    while (at < sql.size()) {
        // tail counts from the start of the remaining text, so it is added to at. Each statement
        // is compiled after the one before has run, which lets an INSERT use a table created
        // earlier in the same text.
        size_t tail = 0;
        auto stmt = Prepare(sql.substr(at), &tail);
        // Null means that only blanks or comments are left.
        if (!stmt) break;
        while (stmt->Step()) {}
        at += tail;
    }
}

std::unique_ptr<TDbDriverStmt> TDbSqlite::Prepare(std::string_view sql, size_t* tail) {
    if (!db_) throw TDbException(SQLE_NOT_CONNECTED);
    // A refusal left by an earlier statement must not be taken for the reason this one fails.
    refusal_.clear();
    sqlite3_stmt* stmt = nullptr;
    const char* end = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.data(), (int)sql.size(), &stmt, &end);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        Raise(rc);
    }
    const size_t used = end ? (size_t)(end - sql.data()) : sql.size();
    if (tail) *tail = used;
    // tail is already set here, so a caller can step over text that holds no statement.
    if (!stmt) return nullptr;
    // A LIKE with a prefix gets its index range; should the bounded text not prepare, the
    // statement stays as it was written.
    std::string bounded =
        TDbLikeBound::Rewrite(sql.substr(0, used), [this](const std::string& table, const std::string& column) {
            return ColumnOrder(table, column);
        });
    if (!bounded.empty()) {
        sqlite3_stmt* better = nullptr;
        if (sqlite3_prepare_v2(db_, bounded.data(), (int)bounded.size(), &better, nullptr) == SQLITE_OK && better) {
            // The plain statement is given up only once the bounded one exists.
            sqlite3_finalize(stmt);
            stmt = better;
        } else {
            sqlite3_finalize(better);
        }
        // The guard is asked about the bounded text too, and a refusal of that text must not show
        // up in a later error.
        refusal_.clear();
    }
    return std::make_unique<TDbSqliteStmt>(*this, stmt);
}

// Tells how an index on the column sorts its text, which decides the kind of LIKE bounds that fit.
// None, for a column that is unknown, not text or in another collation, means no order to rely on.
TDbLikeBound::Order TDbSqlite::ColumnOrder(const std::string& table, const std::string& column) const {
    const char* type = nullptr;
    const char* collation = nullptr;
    if (!db_ || sqlite3_table_column_metadata(db_, nullptr, table.c_str(), column.c_str(), &type, &collation, nullptr,
                                              nullptr, nullptr) != SQLITE_OK)
        return TDbLikeBound::Order::None;
    // SQLite's affinity rules: INT first, then CHAR, CLOB or TEXT.
    std::string decl = type ? type : "";
    // "varchar(20)" contains CHAR and counts as text; "POINT" contains INT, so SQLite treats it as
    // an integer column whatever else the name holds.
    for (char& c : decl) c = (char)std::toupper((unsigned char)c);
    const bool text = decl.find("INT") == std::string::npos &&
                      (decl.find("CHAR") != std::string::npos || decl.find("CLOB") != std::string::npos ||
                       decl.find("TEXT") != std::string::npos);
    if (!text || !collation) return TDbLikeBound::Order::None;
    if (sqlite3_stricmp(collation, "BINARY") == 0) return TDbLikeBound::Order::Bytes;
    if (sqlite3_stricmp(collation, TDbCollation::Name) == 0) return TDbLikeBound::Order::Text;
    return TDbLikeBound::Order::None;
}

int64_t TDbSqlite::Changes() const { return db_ ? sqlite3_changes64(db_) : 0; }
int64_t TDbSqlite::LastRowid() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }
// A closed connection has no open transaction and so reports true.
bool TDbSqlite::AutoCommit() const { return !db_ || sqlite3_get_autocommit(db_) != 0; }

bool TDbSqlite::ColumnDecl(const std::string& table, const std::string& column, std::string& decl,
                           bool* notNull) const {
    if (!db_) return false;
    const char* type = nullptr;
    int nn = 0, pk = 0;
    // When the column is not found, decl and notNull keep what the caller had in them. A column
    // declared without a type succeeds with an empty decl.
    if (sqlite3_table_column_metadata(db_, nullptr, table.c_str(), column.c_str(), &type, nullptr, &nn, &pk, nullptr) !=
        SQLITE_OK)
        return false;
    decl = type ? type : "";
    if (notNull) *notNull = nn != 0;
    return true;
}

std::string TDbSqlite::IntegrityCheck() {
    auto stmt = Prepare("PRAGMA integrity_check");
    std::string result;
    // SQLite answers with one row "ok" or with a row for each problem; the first row is enough to
    // tell them apart.
    if (stmt && stmt->Step()) result = std::string(stmt->Column(0).s);
    return result;
}

// Expects the low byte that Raise keeps in lastFailure_. An extended code such as
// SQLITE_IOERR_READ, 266, would not match, while 266 & 0xFF is 10, SQLITE_IOERR.
bool TDbSqlite::IsFileFailure(int primaryCode) {
    return primaryCode == SQLITE_IOERR || primaryCode == SQLITE_CORRUPT || primaryCode == SQLITE_NOTADB ||
           primaryCode == SQLITE_CANTOPEN || primaryCode == SQLITE_READONLY;
}

void TDbSqlite::RethrowHookFailure() {
    if (!hookFailure_) return;
    // Taken out before it is thrown, so the same failure is not raised again by a later error.
    std::exception_ptr failure = std::exchange(hookFailure_, nullptr);
    std::rethrow_exception(failure);
}

// Never returns: every path ends in a throw, and Step relies on that. A hook's exception goes
// first, since the interrupt or busy code is merely its consequence.
void TDbSqlite::Raise(int rc) {
    RethrowHookFailure();
    lastFailure_ = rc & 0xFF;
    const char* msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    if (!msg) msg = "";
    // The full extended code is needed here, because the low byte is SQLITE_CONSTRAINT for all of
    // these.
    switch (rc) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_ROWID: throw TDbException(SQLE_PRIMARY_KEY_NOT_UNIQUE, AfterColon(msg));
    case SQLITE_CONSTRAINT_NOTNULL: throw TDbException(SQLE_COLUMN_CANNOT_BE_NULL, AfterColon(msg));
    case SQLITE_CONSTRAINT_FOREIGNKEY: throw TDbException(SQLE_NO_PRIMARY_KEY_VALUE, AfterColon(msg));
    case SQLITE_CONSTRAINT_CHECK: {
        // Length limits of text columns are named checks "len_<column>".
        std::string name = AfterColon(msg);
        // "CHECK constraint failed: len_sName" becomes a value-too-long error for "sName".
        if (name.rfind("len_", 0) == 0) throw TDbException(SQLE_VALUE_TOO_LONG, name.substr(4));
        throw TDbException(SQLE_CHECK_CONSTRAINT, name);
    }
    default: break;
    }
    // A refusal of the guard: SQLITE_AUTH, or an error naming the function it refused.
    if ((rc & 0xFF) == SQLITE_AUTH || (!refusal_.empty() && StartsWith(msg, "not authorized"))) {
        // Moved out before the throw so that the next error starts without a refusal.
        std::string why = std::move(refusal_);
        refusal_.clear();
        throw TDbException(SQLE_PERMISSION_DENIED, why);
    }
    switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: throw TDbException(SQLE_DATABASE_BUSY);
    case SQLITE_INTERRUPT: throw TDbException(SQLE_INTERRUPTED);
    case SQLITE_NOMEM: throw TDbException(SQLE_NO_MEMORY);
    case SQLITE_TOOBIG: throw TDbException(SQLE_VALUE_TOO_LONG, msg);
    // Constraint kinds not handled above end here, such as a trigger's RAISE(ABORT), whose message
    // has no "failed: " and is passed on whole.
    case SQLITE_CONSTRAINT: throw TDbException(SQLE_CHECK_CONSTRAINT, AfterColon(msg));
    case SQLITE_MISMATCH: throw TDbException(SQLE_CONVERSION_ERROR, msg);
    case SQLITE_ERROR:
        // 15 and 16 are the lengths of the two prefixes, so what is passed on is the bare name.
        if (StartsWith(msg, "no such table: ")) throw TDbException(SQLE_TABLE_NOT_FOUND, msg + 15);
        if (StartsWith(msg, "no such column: ")) throw TDbException(SQLE_COLUMN_NOT_FOUND, msg + 16);
        if (std::strstr(msg, "syntax error") || StartsWith(msg, "incomplete input") ||
            StartsWith(msg, "unrecognized token"))
            throw TDbException(SQLE_SYNTAX_ERROR, msg);
        throw TDbException(SQLE_ERROR, msg);
    default: throw TDbException(SQLE_ERROR, msg);
    }
}

TDbSqliteStmt::~TDbSqliteStmt() { sqlite3_finalize(stmt_); }

bool TDbSqliteStmt::Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Ends the failed run and lets go of its locks; the error message stays available for Raise.
    sqlite3_reset(stmt_);
    db_.Raise(rc);
}

// Reset keeps the bound values for another run; ClearBindings is what turns them back into NULL.
void TDbSqliteStmt::Reset() { sqlite3_reset(stmt_); }
void TDbSqliteStmt::ClearBindings() { sqlite3_clear_bindings(stmt_); }
int TDbSqliteStmt::ColumnCount() const { return sqlite3_column_count(stmt_); }

// SQLite owns the bytes behind text and blob columns and keeps them until the next Step, Reset or
// the end of the statement.
TDbValue TDbSqliteStmt::Column(int i) const {
    switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER: return TDbValue::OfInt(sqlite3_column_int64(stmt_, i));
    case SQLITE_FLOAT: return TDbValue::OfReal(sqlite3_column_double(stmt_, i));
    case SQLITE_TEXT: {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        return TDbValue::OfText(std::string_view(p ? p : "", (size_t)sqlite3_column_bytes(stmt_, i)));
    }
    case SQLITE_BLOB: {
        // SQLite returns a null pointer for a blob of length zero, hence the "".
        auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
        return TDbValue::OfBlob(std::string_view(p ? p : "", (size_t)sqlite3_column_bytes(stmt_, i)));
    }
    default: return TDbValue::OfNull();
    }
}

// Fills out[0] to out[n - 1] from the columns starting at from: with from 2 and n 3 these are
// columns 2, 3 and 4. Just the kind and its matching field are set, so the other fields of a
// reused value may be left from an earlier row.
void TDbSqliteStmt::Row(int from, int n, TDbValue* out) const {
    // The connection is opened without SQLite's mutex and used by one thread at a time, so
    // the column's value object can be read directly.
    for (int k = 0; k < n; ++k) {
        sqlite3_value* v = sqlite3_column_value(stmt_, from + k);
        TDbValue& o = out[k];
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            o.kind = TDbValue::Int;
            o.i = sqlite3_value_int64(v);
            break;
        case SQLITE_FLOAT:
            o.kind = TDbValue::Real;
            o.d = sqlite3_value_double(v);
            break;
        case SQLITE_TEXT: {
            auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
            o.kind = TDbValue::Text;
            o.s = std::string_view(p ? p : "", (size_t)sqlite3_value_bytes(v));
            break;
        }
        case SQLITE_BLOB: {
            auto* p = static_cast<const char*>(sqlite3_value_blob(v));
            o.kind = TDbValue::Blob;
            o.s = std::string_view(p ? p : "", (size_t)sqlite3_value_bytes(v));
            break;
        }
        default: o.kind = TDbValue::Null; break;
        }
    }
}

// SQLite gives null where there is nothing to name, for example the declared type of an
// expression; that becomes "".
static std::string Str(const char* p) { return p ? std::string(p) : std::string(); }

std::string TDbSqliteStmt::DeclType(int i) const { return Str(sqlite3_column_decltype(stmt_, i)); }
std::string TDbSqliteStmt::Name(int i) const { return Str(sqlite3_column_name(stmt_, i)); }
std::string TDbSqliteStmt::TableName(int i) const { return Str(sqlite3_column_table_name(stmt_, i)); }
// For "SELECT sCarNum AS n" Name gives "n" and OriginName "sCarNum".
std::string TDbSqliteStmt::OriginName(int i) const { return Str(sqlite3_column_origin_name(stmt_, i)); }
// This is the highest parameter number, not the count of places: "?1, ?3" gives 3.
int TDbSqliteStmt::ParamCount() const { return sqlite3_bind_parameter_count(stmt_); }
bool TDbSqliteStmt::ReadOnly() const { return sqlite3_stmt_readonly(stmt_) != 0; }
// For a LIKE that got an index range this is the bounded text, not the one the caller passed to
// Prepare.
std::string TDbSqliteStmt::Sql() const { return Str(sqlite3_sql(stmt_)); }

// Parameters count from 1. Text and blobs are copied by SQLite, so the caller's buffer may go
// right after the call. A statement that has been stepped needs Reset first, otherwise SQLite
// refuses the binding and Raise throws.
void TDbSqliteStmt::Bind(int i, const TDbValue& v) {
    int rc = SQLITE_OK;
    const char* data = v.s.data() ? v.s.data() : ""; // an empty value is not NULL
    switch (v.kind) {
    case TDbValue::Null: rc = sqlite3_bind_null(stmt_, i); break;
    case TDbValue::Int: rc = sqlite3_bind_int64(stmt_, i, v.i); break;
    case TDbValue::Real: rc = sqlite3_bind_double(stmt_, i, v.d); break;
    case TDbValue::Text: rc = sqlite3_bind_text64(stmt_, i, data, v.s.size(), SQLITE_TRANSIENT, SQLITE_UTF8); break;
    case TDbValue::Blob: rc = sqlite3_bind_blob64(stmt_, i, data, v.s.size(), SQLITE_TRANSIENT); break;
    }
    if (rc != SQLITE_OK) db_.Raise(rc);
}

} // namespace dblib
