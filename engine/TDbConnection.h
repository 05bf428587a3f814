// One connection: its database (a file opened through SQLite, or a database on a PostgreSQL
// server when the connection string names the network link "tcpip"), its prepared statements
// and its cursors. Transactions are chained: the first change opens a transaction which stays
// open until COMMIT or ROLLBACK. Reads outside a transaction see the latest committed data.
#pragma once

#include "TDbCatalogGuard.h"
#include "TDbCursor.h"
#include "TDbPg.h"
#include "TDbSqlite.h"
#include "TDbStatement.h"
#include "TDbTransaction.h"
#include "dblib7.h"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <unordered_map>

namespace dblib {

class TDbClient;
class TDbConnectString;

class TDbConnection : private TDbSqlite::Hooks, private TDbPg::Waiter {
public:
    TDbConnection(TDbClient& client, const std::string& name);
    ~TDbConnection() override;

    // Opens the database the connection string names and checks the user.
    void Open(const TDbConnectString& cs);
    const std::string& Name() const { return name_; }
    // The back end the connection's statements and cursors run on.
    TDbDriver& Driver() { return *db_; }

    // Throws SQLE_CONNECTION_TERMINATED (once telling the client) when the file or the server is
    // gone.
    void CheckAlive();
    // After a failed request: a failure of the file itself, or a lost server, drops the connection.
    void AfterFailure();

    void Prepare(db_stmt_no* no, const std::string& text);
    TDbStatement& Statement(const db_stmt_no* no);
    void DropStatement(db_stmt_no* no);
    void Declare(const std::string& cursor, const db_stmt_no* no, unsigned int options);
    TDbCursor& Cursor(const char* name);

    // Runs a prepared statement; a statement with results writes its first row. Returns 0 or
    // SQLE_NOTFOUND.
    int Execute(TDbStatement& st, const sqlda* params, sqlda* results, int32_t& rowCount);
    void ExecuteImmediate(const std::string& text, int32_t& rowCount);
    void Commit();
    void Rollback();
    // Opens the chained transaction before a change.
    void BeforeWrite();

    // The value a SET OPTION gave a name on this connection ("" when none).
    std::string Option(const std::string& name) const;

    // Process-wide: the file of an open database by its name (dbn), for connections that name
    // the database only.
    static std::string FileOfDatabase(const std::string& dbn);

private:
    void OpenFile(const TDbConnectString& cs);
    void OpenServer(const TDbConnectString& cs, const std::map<std::string, std::string>& link);
    void Dropped();
    bool Progress() override;
    bool Busy(int attempt) override;
    bool Waiting() override;
    void ChangeUsers(const TDbSql& sql);

    TDbClient& client_;
    std::string name_;
    std::string path_, dbn_;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    bool dropped_ = false;
    TDbCatalogGuard guard_;            // outlives db_, which consults it
    std::unique_ptr<TDbDriver> db_;    // outlives everything below, which uses it
    TDbSqlite* file_ = nullptr;        // db_, when it is a database file
    TDbPg* server_ = nullptr;          // db_, when it is a server's database
    std::optional<TDbTransaction> tx_; // the chained transaction, from the first change on
    std::map<db_stmt_no, std::unique_ptr<TDbStatement>> statements_;
    std::unordered_map<std::string, std::unique_ptr<TDbCursor>> cursors_;
    TDbCursor* lastCursor_ = nullptr; // the last one looked up, with its name
    std::string lastCursorName_;
    db_stmt_no nextNo_ = 1;
    std::chrono::steady_clock::time_point busySince_;
    std::unique_ptr<TDbVariables> variables_;
    std::map<std::string, std::string> options_; // SET OPTION, by upper-cased name
};

} // namespace dblib
