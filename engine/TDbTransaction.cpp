#include "TDbTransaction.h"

#include "TDbDriver.h"

namespace dblib {

TDbTransaction::TDbTransaction(TDbDriver& db, const char* begin) : db_(db) { db_.BeginTransaction(begin); }

TDbTransaction::~TDbTransaction() {
    try {
        Rollback();
    } catch (...) {
        // Nothing to report to: the file keeps its last committed state either way.
    }
}

void TDbTransaction::Commit() { End(true); }
void TDbTransaction::Rollback() { End(false); }

void TDbTransaction::End(bool commit) {
    if (!open_) return;
    // A failed COMMIT (another connection still reading) leaves the transaction open.
    if (!db_.AutoCommit()) db_.EndTransaction(commit);
    open_ = false;
}

} // namespace dblib
