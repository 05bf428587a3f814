#pragma once
// What tells a record of a dataset apart from the others, as bytes that compare equal exactly for
// the same record: the values of the key columns when the dataset has all its keys among its
// result columns, else a 64-bit fingerprint of all the values (records with the same values in
// every column cannot be told apart, by the program or by the database). Long values count by
// their bytes, never by where their copies lie.

#include "dataaccess/TSaFieldDesc.h"

#include <string>
#include <vector>

class TSaRecIdent {
public:
    // The columns of the open result and the indices of its key columns (empty: no keys).
    void Setup(const std::vector<TSaFieldDesc>* columns, std::vector<int> keyColumns);
    bool ByKey() const { return !FKeys.empty(); }
    const std::vector<int>& KeyColumns() const { return FKeys; }

    std::string Of(const uint8_t* data) const;
    // Puts the key values an identity holds into the key slots of a record whose slots are NULL;
    // false when the identity is not one of key values for these columns.
    bool Fill(const std::string& ident, uint8_t* data) const;

private:
    void Put(const TSaFieldDesc& col, const uint8_t* data, std::string& out) const;

    const std::vector<TSaFieldDesc>* FCols = nullptr;
    std::vector<int> FKeys;
};
