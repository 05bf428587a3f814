#include "TDbRowStore.h"

#include <cstring>

namespace dblib {

void TDbRowStore::Clear()
{
    bytes_.clear();
    offsets_.clear();
}

size_t TDbRowStore::Encode(int64_t rowid, const std::vector<TDbValue> &values)
{
    size_t at = bytes_.size();
    auto put = [&](const void *p, size_t n) { bytes_.append(static_cast<const char *>(p), n); };
    put(&rowid, 8);
    for (const TDbValue &v : values) {
        char kind = (char)v.kind;
        put(&kind, 1);
        switch (v.kind) {
        case TDbValue::Null: break;
        case TDbValue::Int: put(&v.i, 8); break;
        case TDbValue::Real: put(&v.d, 8); break;
        default: {
            uint32_t n = (uint32_t)v.s.size();
            put(&n, 4);
            put(v.s.data(), n);
        }
        }
    }
    return at;
}

int64_t TDbRowStore::Append(int64_t rowid, const std::vector<TDbValue> &values)
{
    offsets_.push_back(Encode(rowid, values));
    return Count();
}

void TDbRowStore::Replace(int64_t k, int64_t rowid, const std::vector<TDbValue> &values)
{
    offsets_[(size_t)(k - 1)] = Encode(rowid, values);
}

void TDbRowStore::Get(int64_t k, int64_t &rowid, std::vector<TDbValue> &values) const
{
    const char *p = bytes_.data() + offsets_[(size_t)(k - 1)];
    std::memcpy(&rowid, p, 8);
    p += 8;
    for (TDbValue &v : values) {
        v.kind = (TDbValue::Kind)*p++;
        switch (v.kind) {
        case TDbValue::Null: break;
        case TDbValue::Int: std::memcpy(&v.i, p, 8); p += 8; break;
        case TDbValue::Real: std::memcpy(&v.d, p, 8); p += 8; break;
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
