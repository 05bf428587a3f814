// The rows a cursor has read, kept compactly in one growing byte buffer: each row is its
// base-table row id (0 when unknown) and its values. Rows are numbered from 1.
#pragma once

#include "TDbValue.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dblib {

class TDbRowStore {
public:
    void Clear();
    // Appends a row and returns its number.
    int64_t Append(int64_t rowid, const std::vector<TDbValue> &values);
    // Replaces row k (the old bytes stay until Clear).
    void Replace(int64_t k, int64_t rowid, const std::vector<TDbValue> &values);
    // Decodes row k; the views point into the store and stay valid until the next Append,
    // Replace or Clear.
    void Get(int64_t k, int64_t &rowid, std::vector<TDbValue> &values) const;
    int64_t Count() const { return (int64_t)offsets_.size(); }

private:
    size_t Encode(int64_t rowid, const std::vector<TDbValue> &values);

    std::string bytes_;
    std::vector<size_t> offsets_;
};

} // namespace dblib
