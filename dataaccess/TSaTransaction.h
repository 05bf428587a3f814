#pragma once
// A transaction of the program's own around a piece of work that must land whole or not at all:
// begun by the constructor (in the engine too, also when the program does not run transactions
// itself, where a start is otherwise only a mark), rolled back by the destructor unless committed.
// Inside a transaction that is already open the guard joins it and neither commits nor rolls back:
// the owner of the outer one decides.

class TSaDbBase;

class TSaTransaction {
public:
    explicit TSaTransaction(TSaDbBase& base);
    ~TSaTransaction();
    TSaTransaction(const TSaTransaction&) = delete;
    TSaTransaction& operator=(const TSaTransaction&) = delete;

    // True when this guard opened the transaction (false when it joined an outer one).
    bool Own() const { return FOpen; }
    void Commit();

private:
    TSaDbBase& FBase;
    bool FOpen = false;
};
