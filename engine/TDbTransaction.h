// A transaction of a back end, owned: begun by the constructor, rolled back by the
// destructor unless it was committed or rolled back before. Commit and Rollback report their
// failures; the destructor never throws. When SQLite has already ended the transaction itself
// (after some failures it rolls back on its own), ending it again is a no-op.
#pragma once

namespace dblib {

class TDbDriver;

class TDbTransaction {
public:
    // begin: the statement that opens it on SQLite ("BEGIN", "BEGIN IMMEDIATE").
    explicit TDbTransaction(TDbDriver& db, const char* begin = "BEGIN");
    ~TDbTransaction();
    TDbTransaction(const TDbTransaction&) = delete;
    TDbTransaction& operator=(const TDbTransaction&) = delete;

    void Commit();
    void Rollback();

private:
    void End(bool commit);

    TDbDriver& db_;
    bool open_ = true;
};

} // namespace dblib
