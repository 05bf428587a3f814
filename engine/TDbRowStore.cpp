#include "TDbRowStore.h"

#include <algorithm>
#include <cstring>

namespace dblib {

void TDbRowStore::Clear() {
    // Keep the first chunk for the next rows.
    if (chunks_.size() > 1) chunks_.resize(1);
    used_ = 0;
    capacity_ = chunks_.empty() ? 0 : kChunk;
    rows_.clear();
}

char* TDbRowStore::Space(size_t size) {
    if (used_ + size > capacity_) {
        size_t chunk = std::max(kChunk, size);
        chunks_.push_back(std::make_unique_for_overwrite<char[]>(chunk));
        used_ = 0;
        capacity_ = chunk;
        if (chunk > kChunk) {
            // An oversized row gets a chunk of its own; the next rows start a fresh one.
            used_ = capacity_;
            return chunks_.back().get();
        }
    }
    char* p = chunks_.back().get() + used_;
    used_ += size;
    return p;
}

const char* TDbRowStore::Encode(int64_t rowid, const std::vector<TDbValue>& values) {
    size_t size = 8;
    for (const TDbValue& v : values)
        size += 1 + (v.kind == TDbValue::Null                              ? 0
                     : v.kind == TDbValue::Int || v.kind == TDbValue::Real ? 8
                                                                           : 4 + v.s.size());
    char *start = Space(size), *p = start;
    std::memcpy(p, &rowid, 8);
    p += 8;
    for (const TDbValue& v : values) {
        *p++ = (char)v.kind;
        switch (v.kind) {
        case TDbValue::Null: break;
        case TDbValue::Int:
            std::memcpy(p, &v.i, 8);
            p += 8;
            break;
        case TDbValue::Real:
            std::memcpy(p, &v.d, 8);
            p += 8;
            break;
        default: {
            uint32_t n = (uint32_t)v.s.size();
            std::memcpy(p, &n, 4);
            if (n) std::memcpy(p + 4, v.s.data(), n);
            p += 4 + n;
        }
        }
    }
    return start;
}

int64_t TDbRowStore::Append(int64_t rowid, const std::vector<TDbValue>& values) {
    rows_.push_back(Encode(rowid, values));
    return Count();
}

void TDbRowStore::Replace(int64_t k, int64_t rowid, const std::vector<TDbValue>& values) {
    rows_[(size_t)(k - 1)] = Encode(rowid, values);
}

void TDbRowStore::Get(int64_t k, int64_t& rowid, std::vector<TDbValue>& values) const {
    const char* p = rows_[(size_t)(k - 1)];
    std::memcpy(&rowid, p, 8);
    p += 8;
    for (TDbValue& v : values) {
        v.kind = (TDbValue::Kind)*p++;
        switch (v.kind) {
        case TDbValue::Null: break;
        case TDbValue::Int:
            std::memcpy(&v.i, p, 8);
            p += 8;
            break;
        case TDbValue::Real:
            std::memcpy(&v.d, p, 8);
            p += 8;
            break;
        default: {
            uint32_t n;
            std::memcpy(&n, p, 4);
            p += 4;
            v.s = std::string_view(p, n);
            p += n;
        }
        }
    }
}

} // namespace dblib
