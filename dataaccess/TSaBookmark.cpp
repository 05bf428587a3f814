/*
 * Packs a bookmark as 4 bytes of record number, 4 of generation and then the identity, and unpacks
 * and orders it; the numbers keep the machine's byte order.
 */
#include "dataaccess/TSaBookmark.h"

#include <cstring>

namespace {
constexpr size_t HeadSize = 8;
} // namespace

TBookmark TSaBookmark::Encode() const {
    TBookmark bytes(HeadSize + Ident.size());
    std::memcpy(bytes.data(), &RecNo, 4);
    std::memcpy(bytes.data() + 4, &Generation, 4);
    if (!Ident.empty()) std::memcpy(bytes.data() + HeadSize, Ident.data(), Ident.size());
    return bytes;
}

bool TSaBookmark::Decode(const TBookmark& bytes, TSaBookmark& out) {
    // Exactly 8 bytes are accepted and give an empty identity; on false, out is left untouched.
    if (bytes.size() < HeadSize) return false;
    std::memcpy(&out.RecNo, bytes.data(), 4);
    std::memcpy(&out.Generation, bytes.data() + 4, 4);
    out.Ident.assign(reinterpret_cast<const char*>(bytes.data()) + HeadSize, bytes.size() - HeadSize);
    return true;
}

int TSaBookmark::Compare(const TSaBookmark& a, const TSaBookmark& b) {
    if (a.Generation != b.Generation) return a.Generation < b.Generation ? -1 : 1;
    if (a.RecNo != b.RecNo) return a.RecNo < b.RecNo ? -1 : 1;
    return a.Ident.compare(b.Ident);
}
