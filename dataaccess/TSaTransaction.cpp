#include "dataaccess/TSaTransaction.h"

#include "dataaccess/TSaDbBase.h"
#include "dataaccess/TSaDsBase.h"

TSaTransaction::TSaTransaction(TSaDbBase& base) : FBase(base) {
    if (FBase.InTransaction()) return;
    FBase.StartTransaction();
    FOpen = true;
    // Without the program's transaction mode the start above is only a mark; the engine commits
    // each statement unless a transaction is begun.
    if (!FBase.Options.Contains(doSaTransactions)) {
        try {
            TSaDsBase(&FBase).ExecImmediate("BEGIN TRANSACTION");
        } catch (...) {
            FOpen = false;
            try {
                FBase.Rollback(); // takes back the mark
            } catch (...) {}
            throw;
        }
    }
}

TSaTransaction::~TSaTransaction() {
    if (!FOpen) return;
    try {
        FBase.Rollback();
    } catch (...) {
        // The engine rolls back what was never committed when the connection goes.
    }
}

void TSaTransaction::Commit() {
    if (!FOpen) return;
    FBase.Commit();
    FOpen = false;
}
