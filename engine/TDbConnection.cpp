/*
 * Opens one database, a SQLite file or a PostgreSQL database, and runs statements, cursors and a
 * chained transaction on it through a common driver. Open has to succeed first, since the other
 * calls use the driver and variables it creates. Execute chooses by statement kind; whatever
 * changes data passes through BeforeWrite, which starts the transaction that Commit or Rollback
 * ends. Cursors refer to statements and statements to the driver, so things are taken down in that
 * order. A lost file or server is noted once in dropped_, after which CheckAlive refuses further
 * work.
 */
#include "TDbConnection.h"
#include "core/Text.h"

#include "TDbCatalog.h"
#include "TDbClient.h"
#include "TDbConnectString.h"
#include "TDbDescriptor.h"
#include "TDbException.h"
#include "TDbPgCatalog.h"
#include "TDbSecret.h"
#include "sql/TDbSqlScript.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace dblib {

namespace {

// How long a request waits for another connection's lock before "database busy".
constexpr auto kBusyTimeout = std::chrono::seconds(10);

// Shared by the connections of the process, so both the lookup and the entry made after a login
// hold this lock.
std::mutex gDatabasesLock;
std::map<std::string, std::string> gDatabases; // dbn -> file

// File name without directory and last extension: "/data/shop.v2.db" gives "shop.v2". A leading
// dot does not start an extension, so ".db" stays ".db".
std::string Stem(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = file.rfind('.');
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

} // namespace

TDbConnection::TDbConnection(TDbClient& client, const std::string& name) : client_(client), name_(name) {}

TDbConnection::~TDbConnection() {
    cursors_.clear();
    statements_.clear();
    // Work that was never committed is rolled back, as on any lost connection.
    tx_.reset();
    // Built on *db_, so it has to go while the driver still exists.
    variables_.reset();
    // The driver calls back into this object; the link is cut before db_ closes so that closing
    // cannot reach a half-destroyed connection.
    if (file_) file_->SetHooks(nullptr);
    if (server_) server_->SetWaiter(nullptr);
    db_.reset();
}

std::string TDbConnection::FileOfDatabase(const std::string& dbn) {
    std::lock_guard lock(gDatabasesLock);
    auto it = gDatabases.find(dbn);
    return it == gDatabases.end() ? std::string() : it->second;
}

// The variables come last because they need the driver that either branch leaves in db_.
void TDbConnection::Open(const TDbConnectString& cs) {
    std::map<std::string, std::string> link;
    if (TDbConnectString::TcpipLink(cs.Get("links"), link)) OpenServer(cs, link);
    else OpenFile(cs);
    variables_ = std::make_unique<TDbVariables>(*db_);
}

void TDbConnection::OpenServer(const TDbConnectString& cs, const std::map<std::string, std::string>& link) {
    TDbPgLogin login;
    auto get = [&](const char* key) {
        auto it = link.find(key);
        return it == link.end() ? std::string() : it->second;
    };
    login.host = get("host");
    login.port = get("port");
    login.sslmode = get("sslmode");
    login.database = dbn_ = cs.Get("dbn");
    if (login.database.empty()) throw TDbException(SQLE_DATABASE_NOT_FOUND, "не указано имя базы данных (dbn=)");
    login.user = TDbPgCatalog::RoleOf(login.database, cs.Get("uid"));
    // The password passes through a plain string in login, which is why it is wiped on both ways
    // out of pg->Open, the failing one included.
    TDbSecret password(cs.Value("pwd"));
    login.password = password.Value();
    auto pg = std::make_unique<TDbPg>();
    // Both callbacks are set before Open, so they are already in place while it connects.
    pg->SetWaiter(this);
    pg->SetNoticeSink([this](bool warning, const std::string& text) {
        client_.Message(warning ? MESSAGE_TYPE_WARNING : MESSAGE_TYPE_INFO, 0, text);
    });
    try {
        pg->Open(login);
    } catch (...) {
        TDbSecret::Wipe(login.password);
        throw;
    }
    TDbSecret::Wipe(login.password);
    // The driver is still held by the local pointer here, so a refused database is closed by the
    // throw and db_ stays empty.
    if (!TDbPgCatalog::IsEngineDatabase(*pg)) throw TDbException(SQLE_CANNOT_OPEN_DATABASE, login.database);
    server_ = pg.get();
    db_ = std::move(pg);
}

// A file path (dbf) wins over a name; a name alone works only if this process has already opened
// that database and registered its file.
void TDbConnection::OpenFile(const TDbConnectString& cs) {
    path_ = cs.Get("dbf");
    dbn_ = cs.Get("dbn");
    if (path_.empty() && !dbn_.empty()) path_ = FileOfDatabase(dbn_);
    if (path_.empty()) throw TDbException(SQLE_DATABASE_NOT_FOUND, dbn_.empty() ? "не указан" : dbn_);
    struct stat st {};
    if (stat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) throw TDbException(SQLE_DATABASE_NOT_FOUND, path_);
    // Device and inode identify the file itself. CheckAlive compares them later, so another file
    // put in place under the same path counts as gone.
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    auto file = std::make_unique<TDbSqlite>();
    TDbSqlite& db = *file;
    db_ = std::move(file);
    file_ = &db;
    db.Open(path_);
    db.SetGuard(&guard_);
    db.SetHooks(this);
    if (!TDbCatalog::IsEngineDatabase(db)) throw TDbException(SQLE_CANNOT_OPEN_DATABASE, path_);
    {
        TDbSqlite::EngineScope engine(db);
        // In WAL mode readers go on while another connection writes; FULL syncs the log at each
        // commit. SQLite keeps foreign key checks off by default and per connection, so they are
        // switched on at every open.
        db.Exec("PRAGMA journal_mode = WAL");
        db.Exec("PRAGMA synchronous = FULL");
        db.Exec("PRAGMA foreign_keys = ON");
    }
    // ChangeUsers reads this id back to decide whether the user is a DBA.
    db.SetUserId(TDbCatalog::CheckLogin(db, cs.Get("uid"), cs.Value("pwd")));
    // Registered only after the login succeeded. Opening "/data/shop.db" without dbn registers
    // "shop"; a later file under the same name replaces the entry.
    if (dbn_.empty()) dbn_ = Stem(path_);
    std::lock_guard lock(gDatabasesLock);
    gDatabases[dbn_] = path_;
}

// Once dropped_ is set, each call throws without looking at the file or server again, even if the
// file has come back.
void TDbConnection::CheckAlive() {
    if (!dropped_) {
        if (server_) {
            if (!server_->Broken()) return;
        } else {
            struct stat st {};
            if (stat(path_.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_) return;
        }
        Dropped();
    }
    throw TDbException(SQLE_CONNECTION_TERMINATED);
}

// Does not throw, so the caller can still report the error that brought it here. file_ is tested
// because a failed open may have left neither back end.
void TDbConnection::AfterFailure() {
    bool lost = server_ ? server_->Broken() : file_ && TDbSqlite::IsFileFailure(file_->TakeFailure());
    if (lost && !dropped_) Dropped();
}

// The flag is set before the client is told, so a call back into this connection already finds it
// dropped.
void TDbConnection::Dropped() {
    dropped_ = true;
    client_.Dropped();
}

// The new text is compiled before the old statement is dropped, so a text that fails leaves the
// old one usable. On success *no receives a new number even when it replaced a statement.
void TDbConnection::Prepare(db_stmt_no* no, const std::string& text) {
    auto st = std::make_unique<TDbStatement>(*db_, text, variables_.get());
    if (*no != 0 && statements_.count(*no)) {
        DropStatement(no);
    }
    // Numbers are 1..32767, reused after a drop.
    for (int tries = 0; tries < 32767; ++tries) {
        // The counter runs on instead of filling gaps: with 1..9 given out and 5 dropped, the next
        // number is 10. A dropped number thus returns only after the counter wraps from 32767 to
        // 1.
        db_stmt_no candidate = nextNo_;
        nextNo_ = nextNo_ == 32767 ? 1 : (db_stmt_no)(nextNo_ + 1);
        if (!statements_.count(candidate)) {
            statements_[candidate] = std::move(st);
            *no = candidate;
            return;
        }
    }
    throw TDbException(SQLE_NO_MEMORY);
}

// A null pointer and an unknown number fail alike. The reference stays valid until that statement
// is dropped, because the map holds pointers.
TDbStatement& TDbConnection::Statement(const db_stmt_no* no) {
    auto it = no ? statements_.find(*no) : statements_.end();
    if (it == statements_.end()) throw TDbException(SQLE_INVALID_STATEMENT);
    return *it->second;
}

void TDbConnection::DropStatement(db_stmt_no* no) {
    auto it = no ? statements_.find(*no) : statements_.end();
    if (it == statements_.end()) throw TDbException(SQLE_INVALID_STATEMENT);
    // The remembered cursor may be among those erased below. Cursors of this statement must go
    // before it, as they keep a reference to it.
    lastCursor_ = nullptr;
    for (auto c = cursors_.begin(); c != cursors_.end();) {
        if (c->second->StmtNo() == *no) c = cursors_.erase(c);
        else ++c;
    }
    statements_.erase(it);
}

void TDbConnection::Declare(const std::string& cursor, const db_stmt_no* no, unsigned int options) {
    // Looked up first, so an unknown number leaves an existing cursor of this name alone. After
    // that the old cursor is gone even if building the new one throws.
    TDbStatement& st = Statement(no);
    lastCursor_ = nullptr;
    cursors_.erase(cursor);
    cursors_[cursor] = std::make_unique<TDbCursor>(*this, st, *no, cursor, options);
}

TDbCursor& TDbConnection::Cursor(const char* name) {
    // Repeated fetches on one cursor skip the map lookup; whoever erases cursors must clear
    // lastCursor_ first.
    if (lastCursor_ && lastCursorName_ == name) return *lastCursor_;
    auto it = cursors_.find(name);
    if (it == cursors_.end()) throw TDbException(SQLE_CURSOR_NOT_DECLARED, name);
    lastCursor_ = it->second.get();
    lastCursorName_ = name;
    return *lastCursor_;
}

void TDbConnection::BeforeWrite() {
    // With a transaction already open there is nothing to do, so callers may call this before
    // every change, and a repeated BEGIN is harmless.
    if (!db_->AutoCommit()) return;
    // Open cursors would keep the transaction on an older snapshot than another connection's
    // last commit, which SQLite refuses to write on; they let go and resume later. (The
    // server's cursors live in the transaction and come back by themselves.)
    if (file_)
        for (auto& [name, cursor] : cursors_) cursor->Suspend();
    // For a file, IMMEDIATE takes SQLite's write lock here, so a conflict with another writer
    // shows before anything is changed.
    tx_.emplace(*db_, "BEGIN IMMEDIATE");
}

void TDbConnection::Commit() {
    if (!tx_) return;
    // If the commit throws, tx_ is kept, and the caller can still retry or roll back.
    tx_->Commit();
    tx_.reset();
}

void TDbConnection::Rollback() {
    if (!tx_) return;
    // In SQLite a rollback can abort reads still running, so cursors let go first and run their
    // query again at the next step. No need when SQLite has already ended the transaction itself.
    if (file_ && !db_->AutoCommit())
        for (auto& [name, cursor] : cursors_) cursor->Suspend();
    tx_->Rollback();
    tx_.reset();
}

int TDbConnection::Execute(TDbStatement& st, const sqlda* params, sqlda* results, int32_t& rowCount) {
    rowCount = 0;
    switch (st.Sql().kind) {
    case TDbSql::Begin: BeforeWrite(); return 0;
    case TDbSql::Commit: Commit(); return 0;
    case TDbSql::Rollback: Rollback(); return 0;
    case TDbSql::NoOp: return 0;
    case TDbSql::SetOption: options_[UpperCaseAscii(st.Sql().name)] = st.Sql().text; return 0;
    case TDbSql::GrantConnect:
    case TDbSql::RevokeConnect:
    case TDbSql::GrantMembership: ChangeUsers(st.Sql()); return 0;
    case TDbSql::Message: client_.Message(st.Sql().type, 0, st.Sql().text); return 0;
    case TDbSql::Ddl: Commit(); break; // a schema change commits what came before and itself
    case TDbSql::CreateVariable: variables_->Create(st.Sql().name, st.Sql().type == TDbSql::BinaryVariable); return 0;
    case TDbSql::DropVariable: variables_->Drop(st.Sql().name); return 0;
    case TDbSql::SetVariable: // variables stand outside the transactions of the file
    case TDbSql::Plain: break;
    }
    TDbDriverStmt& stmt = *st.Stmt();
    // SQLite refuses to bind to a statement still in mid-run, and a run that threw did not get as
    // far as the Reset at the end.
    stmt.Reset();
    TDbStatement::Bind(stmt, params, stmt.ParamCount());
    // DDL stays out on purpose: its earlier work was just committed, and without a transaction it
    // commits by itself.
    if (st.Sql().kind == TDbSql::Plain && !stmt.ReadOnly()) BeforeWrite();
    int code = 0;
    if (!st.Columns().empty()) {
        if (stmt.Step()) {
            rowCount = 1;
            if (results) {
                TDbDescriptor::Check(results);
                // The smallest limit counts: sqld 4, sqln 3 and 5 result columns write 3 values.
                int n = std::min<int>({results->sqld, results->sqln, (int)st.Columns().size()});
                for (int i = 0; i < n; ++i) TDbDescriptor::Write(results->sqlvar[i], stmt.Column(i));
            }
        } else {
            code = SQLE_NOTFOUND;
        }
    } else {
        while (stmt.Step()) {}
        rowCount = (int32_t)db_->Changes();
    }
    stmt.Reset();
    return code;
}

void TDbConnection::ExecuteImmediate(const std::string& text, int32_t& rowCount) {
    // A script runs statement by statement; the row count is the last statement's.
    rowCount = 0;
    // A destructor does the wiping, so the pieces are cleared also when one of them throws.
    struct Pieces {
        std::vector<std::string> list;
        ~Pieces() {
            for (auto& p : list) TDbSecret::Wipe(p);
        } // a GRANT holds a password
    } pieces{TDbSqlScript::Split(text)};
    for (const std::string& piece : pieces.list) {
        // Each piece is compiled only when its turn comes, so it can use a table or variable that
        // an earlier piece created.
        TDbStatement st(*db_, piece, variables_.get());
        Execute(st, nullptr, nullptr, rowCount);
    }
}

std::string TDbConnection::Option(const std::string& name) const {
    auto it = options_.find(UpperCaseAscii(name));
    return it == options_.end() ? std::string() : it->second;
}

void TDbConnection::ChangeUsers(const TDbSql& sql) {
    // Only an account with DBA authority changes users; the change is part of the open
    // transaction.
    bool dba = server_ ? TDbPgCatalog::IsDba(*server_) : TDbCatalog::IsDba(*file_, file_->UserId());
    // Checked before BeforeWrite, so a refused request opens no transaction.
    if (!dba) throw TDbException(SQLE_PERMISSION_DENIED, "изменять пользователей может только DBA");
    BeforeWrite();
    if (server_) {
        if (sql.kind == TDbSql::GrantConnect) TDbPgCatalog::GrantConnect(*server_, sql.name, sql.secret);
        else if (sql.kind == TDbSql::RevokeConnect) TDbPgCatalog::RevokeConnect(*server_, sql.name);
        else TDbPgCatalog::GrantMembership(*server_, sql.name, sql.text);
        return;
    }
    if (sql.kind == TDbSql::GrantConnect) TDbCatalog::GrantConnect(*file_, sql.name, sql.secret);
    else if (sql.kind == TDbSql::RevokeConnect) TDbCatalog::RevokeConnect(*file_, sql.name);
    else TDbCatalog::GrantMembership(*file_, sql.name, sql.text);
}

bool TDbConnection::Waiting() { return client_.OnWait(); }

bool TDbConnection::Progress() { return client_.OnWait(); }

// Attempt 0 starts the clock; later attempts sleep 10 ms each until more than 10 s have passed.
// False gives up, so a true from OnWait, which Progress passes on unchanged, ends the wait here.
bool TDbConnection::Busy(int attempt) {
    auto now = std::chrono::steady_clock::now();
    if (attempt == 0) busySince_ = now;
    if (client_.OnWait() || now - busySince_ > kBusyTimeout) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return true;
}

} // namespace dblib
