// A named cursor over a prepared statement. Positions run from 0 (before the first row) to
// N+1 (after the last). Rows are read from the back end only as far as a move needs; a scroll
// cursor keeps what it has read so that it can move back, a no-scroll cursor keeps only the
// current row. A dynamic cursor over a single table reads a row again by its row id when it
// comes back to it, and so reports rows deleted (-197) or changed (104) since they were read.
// States: declared -> open -> closed (reopenable) -> dropped with its statement.
#pragma once

#include "TDbDriver.h"
#include "TDbRowStore.h"
#include "dblib7.h"

#include <memory>
#include <string>
#include <vector>

namespace dblib {

class TDbConnection;
class TDbStatement;

class TDbCursor {
public:
    TDbCursor(TDbConnection& conn, TDbStatement& stmt, db_stmt_no stmtNo, const std::string& name,
              unsigned int options);

    db_stmt_no StmtNo() const { return stmtNo_; }
    bool IsOpen() const { return open_; }

    void Open(const sqlda* params);
    void Close();
    // Returns 0, SQLE_NOTFOUND, SQLE_NO_CURRENT_ROW or SQLE_ROW_UPDATED_WARNING.
    int Fetch(unsigned int kind, int32_t offset, sqlda* da, int32_t& rowCount);
    void Put(const sqlda* values, sqlda* into, int32_t& rowCount);
    void Update(const sqlda* values, int32_t& rowCount);
    void Delete(int32_t& rowCount);
    void GetData(unsigned int column, uint32_t offset, sqlda* da, int32_t& rowCount);
    // Lets go of the back end's statement (and with it the snapshot of the data it reads), so
    // that the connection can write on the latest data or roll back; the cursor runs its
    // statement again and steps to its row on next use.
    void Suspend();

private:
    void Step();
    void ReadCurrent();
    void ReplaceCurrent(int64_t t, const std::vector<TDbValue>& now);
    void Restart();
    bool Reach(int64_t t);
    void ReadAll();
    int Deliver(int64_t t, bool fresh, sqlda* da);
    bool Reread(int64_t rowid, std::vector<TDbValue>& values);
    void CurrentRow(int64_t& rowid);
    std::string Table() const;
    int ColumnCount() const;

    TDbConnection& conn_;
    TDbStatement& stmt_;
    db_stmt_no stmtNo_;
    std::string name_;
    unsigned int options_;
    bool scroll_;

    std::string runText_; // the statement as the cursor runs it
    std::unique_ptr<TDbDriverStmt> run_;
    std::unique_ptr<TDbDriverStmt> reread_;
    int base_ = 0;                        // 1 when column 0 is the row id
    std::vector<std::string> paramStore_; // parameter values of the last open
    std::vector<TDbValue> params_;

    bool open_ = false, exhausted_ = false, restart_ = false;
    int64_t pos_ = 0, count_ = 0;
    int64_t rowid_ = 0; // row id of the current row
    TDbRowStore store_;
    std::vector<TDbValue> values_; // the current row (a no-scroll cursor's only copy)
};

} // namespace dblib
