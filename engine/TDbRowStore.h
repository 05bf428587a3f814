// The rows a cursor has read, kept compactly in large byte chunks that never move: each row
// is its base-table row id (0 when unknown) and its values. Rows are numbered from 1.
#pragma once

#include "TDbValue.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace dblib {

class TDbRowStore {
public:
    TDbRowStore() = default;
    ~TDbRowStore();
    TDbRowStore(TDbRowStore&&) noexcept = default;
    TDbRowStore& operator=(TDbRowStore&& other) noexcept;

    void Clear();
    // Appends a row and returns its number.
    int64_t Append(int64_t rowid, const std::vector<TDbValue>& values);
    // Replaces row k (the old bytes stay until Clear).
    void Replace(int64_t k, int64_t rowid, const std::vector<TDbValue>& values);
    // Decodes row k; the views point into the store and stay valid until Clear.
    void Get(int64_t k, int64_t& rowid, std::vector<TDbValue>& values) const;
    int64_t Count() const { return (int64_t)rows_.size(); }

private:
    const char* Encode(int64_t rowid, const std::vector<TDbValue>& values);
    char* Space(size_t size);

    static constexpr size_t kChunk = 1 << 20;
    // Chunks of the standard size go back to a process-wide spare list (at most kSpareChunks of
    // them) when a store is cleared or goes, and new stores take them from there: a cursor read
    // again does not fault in fresh memory for every row it keeps.
    static constexpr size_t kSpareChunks = 64;
    static std::unique_ptr<char[]> TakeChunk();
    void GiveBackChunks();

    std::vector<std::unique_ptr<char[]>> chunks_; // kChunk bytes each
    std::vector<std::unique_ptr<char[]>> big_;    // one oversized row each
    size_t used_ = 0, capacity_ = 0;              // within the last chunk
    std::vector<const char*> rows_;
};

} // namespace dblib
