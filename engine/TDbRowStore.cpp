/*
 * Packs rows into one contiguous run of bytes each and hands them back as views on those bytes.
 * Append and Replace go through Encode, which asks Space for room; rows_ holds the start of each
 * row, and Get decodes from there. Encode and Get must agree on the layout byte for byte. The list
 * of spare chunks is shared by all stores and guarded by a mutex; a store itself has no lock.
 */
#include "TDbRowStore.h"

#include <cstring>
#include <mutex>

namespace dblib {

namespace {

std::mutex gSpareLock;
std::vector<std::unique_ptr<char[]>> gSpare;

} // namespace

TDbRowStore::~TDbRowStore() { GiveBackChunks(); }

TDbRowStore& TDbRowStore::operator=(TDbRowStore&& other) noexcept {
    if (this != &other) {
        // This store's own chunks go to the spare list first; a plain move of the vectors would
        // free them instead.
        GiveBackChunks();
        chunks_ = std::move(other.chunks_);
        big_ = std::move(other.big_);
        used_ = other.used_;
        capacity_ = other.capacity_;
        rows_ = std::move(other.rows_);
        other.chunks_.clear();
        other.big_.clear();
        other.used_ = other.capacity_ = 0;
        other.rows_.clear();
    }
    return *this;
}

std::unique_ptr<char[]> TDbRowStore::TakeChunk() {
    {
        std::lock_guard lock(gSpareLock);
        if (!gSpare.empty()) {
            auto chunk = std::move(gSpare.back());
            gSpare.pop_back();
            return chunk;
        }
    }
    // Allocated outside the lock, and left uninitialised because Encode writes each byte before it
    // is read.
    return std::make_unique_for_overwrite<char[]>(kChunk);
}

void TDbRowStore::GiveBackChunks() {
    big_.clear();
    if (chunks_.empty()) return;
    // The destructor and the noexcept move assignment come through here, so an exception from the
    // lock or from push_back must not get out.
    try {
        std::lock_guard lock(gSpareLock);
        for (auto& chunk : chunks_)
            if (gSpare.size() < kSpareChunks) gSpare.push_back(std::move(chunk));
    } catch (...) {
        // No room in the spare list: the chunks are simply freed.
    }
    chunks_.clear();
}

void TDbRowStore::Clear() {
    GiveBackChunks();
    // With both at 0, the next call of Space takes a chunk before it looks at chunks_.back(),
    // which is not there while the list is empty.
    used_ = capacity_ = 0;
    rows_.clear();
}

char* TDbRowStore::Space(size_t size) {
    if (size > kChunk) {
        // An oversized row gets a chunk of its own; the next rows go on in the current one.
        big_.push_back(std::make_unique_for_overwrite<char[]>(size));
        return big_.back().get();
    }
    // A row is never split. With 1048500 bytes used, a row of 100 would pass 1048576, so it starts
    // a new chunk and the last 76 bytes stay unused.
    if (used_ + size > capacity_) {
        chunks_.push_back(TakeChunk());
        used_ = 0;
        capacity_ = kChunk;
    }
    char* p = chunks_.back().get() + used_;
    used_ += size;
    return p;
}

const char* TDbRowStore::Encode(int64_t rowid, const std::vector<TDbValue>& values) {
    // The size is worked out first so that the row gets one piece of memory: 8 for the row id,
    // then 1 for each kind plus its data. An integer, a NULL and a text of 5 bytes make 8 + 9 + 1
    // + 10 = 28.
    size_t size = 8;
    for (const TDbValue& v : values)
        size += 1 + (v.kind == TDbValue::Null                              ? 0
                     : v.kind == TDbValue::Int || v.kind == TDbValue::Real ? 8
                                                                           : 4 + v.s.size());
    char *start = Space(size), *p = start;
    // memcpy is used throughout because fields follow each other without padding, so numbers may
    // lie at unaligned addresses.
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
    // Row numbers start at 1, the vector at 0. Since the old bytes stay, views from an earlier Get
    // of this row keep their old contents.
    rows_[(size_t)(k - 1)] = Encode(rowid, values);
}

void TDbRowStore::Get(int64_t k, int64_t& rowid, std::vector<TDbValue>& values) const {
    const char* p = rows_[(size_t)(k - 1)];
    std::memcpy(&rowid, p, 8);
    p += 8;
    // The row does not record how many values it has. The caller must pass a vector with no more
    // entries than were stored, or the loop reads past the row.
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
            // No copy is made. After Clear the chunk may be handed to another store and
            // overwritten, so a text needed for longer must be copied first.
            v.s = std::string_view(p, n);
            p += n;
        }
        }
    }
}

} // namespace dblib
