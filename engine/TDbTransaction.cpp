#include "TDbTransaction.h"

#include "TDbDriver.h"

namespace dblib {

TDbTransaction::TDbTransaction(TDbDriver& db, const char* begin) : db_(db) { db_.Exec(begin); }

TDbTransaction::~TDbTransaction() {
    try {
        Rollback();
    } catch (...) {
        // Nothing to report to: the file keeps its last committed state either way.
    }
}

void TDbTransaction::Commit() { End("COMMIT"); }
void TDbTransaction::Rollback() { End("ROLLBACK"); }

void TDbTransaction::End(const char* statement) {
    if (!open_) return;
    // A failed COMMIT (another connection still reading) leaves the transaction open.
    if (!db_.AutoCommit()) db_.Exec(statement);
    open_ = false;
}

} // namespace dblib
