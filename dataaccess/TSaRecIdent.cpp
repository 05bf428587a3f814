/*
 * Turns a record's values into a byte string that identifies it, and turns a key identity back
 * into slot values. Put writes one column and Of strings the columns together; without keys Of
 * reduces the result to an 8-byte hash. Fill reads back exactly what Put wrote, so the two must
 * change together. Setup has to come first, and the column vector it is given must outlive its use
 * here, since just its address is kept.
 */
#include "dataaccess/TSaRecIdent.h"

#include "dataaccess/TSaColumnSlot.h"

#include <cstring>

namespace {

// Text and bytes are kept by their length and bytes, short or long alike; other values are the
// fixed bytes of their slot.
bool HoldsBytes(const TSaFieldDesc& col) {
    return col.IsLong || col.FieldType == ftString || col.FieldType == ftMemo || col.FieldType == ftVarBytes ||
           col.FieldType == ftBlob;
}

// The 64-bit FNV-1a hash: xor the byte in first, then multiply, wrapping modulo 2^64.
uint64_t Fnv1a(const std::string& bytes) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

} // namespace

void TSaRecIdent::Setup(const std::vector<TSaFieldDesc>* columns, std::vector<int> keyColumns) {
    FCols = columns;
    FKeys = std::move(keyColumns);
}

void TSaRecIdent::Put(const TSaFieldDesc& col, const uint8_t* data, std::string& out) const {
    const uint8_t* slot = data + col.Offset;
    if (TSaColumnSlot::IsNull(slot)) {
        // The flag byte keeps NULL apart from an empty text, which is written as flag 1 and length
        // 0.
        out += '\0';
        return;
    }
    out += '\1';
    if (HoldsBytes(col)) {
        std::string_view bytes = TSaColumnSlot::Bytes(slot);
        // The length in front keeps neighbours apart: "ab", "c" and "a", "bc" would otherwise give
        // the same bytes. "AB" takes 7 bytes: flag, four of length, two of text.
        uint32_t len = uint32_t(bytes.size());
        out.append(reinterpret_cast<const char*>(&len), 4);
        out.append(bytes.data(), bytes.size());
    } else {
        out.append(reinterpret_cast<const char*>(slot + 1), size_t(col.SlotSize - 1));
    }
}

std::string TSaRecIdent::Of(const uint8_t* data) const {
    std::string out;
    if (!FCols || !data) return out;
    if (ByKey()) {
        for (int c : FKeys) Put((*FCols)[size_t(c)], data, out);
        return out;
    }
    for (const TSaFieldDesc& col : *FCols) Put(col, data, out);
    uint64_t h = Fnv1a(out);
    return std::string(reinterpret_cast<const char*>(&h), sizeof h);
}

bool TSaRecIdent::Fill(const std::string& ident, uint8_t* data) const {
    // A hash cannot be turned back into values, so this works for key identities alone.
    if (!ByKey() || !FCols) return false;
    size_t at = 0;
    auto take = [&](size_t n) -> const char* {
        if (at + n > ident.size()) return nullptr;
        const char* p = ident.data() + at;
        at += n;
        return p;
    };
    for (int c : FKeys) {
        const TSaFieldDesc& col = (*FCols)[size_t(c)];
        uint8_t* slot = data + col.Offset;
        const char* flag = take(1);
        if (!flag) return false;
        // Nothing is written for a NULL key, which is why the slots must be NULL on entry.
        if (*flag == '\0') continue;
        if (HoldsBytes(col)) {
            const char* lenBytes = take(4);
            if (!lenBytes) return false;
            uint32_t len;
            std::memcpy(&len, lenBytes, 4);
            const char* bytes = take(len);
            if (!bytes) return false;
            if (col.IsLong) TSaColumnSlot::SetLong(slot, std::string_view(bytes, len));
            else TSaColumnSlot::SetShort(slot, col.SlotSize - TSaColumnSlot::ShortHeader, std::string_view(bytes, len));
        } else {
            const char* bytes = take(size_t(col.SlotSize - 1));
            if (!bytes) return false;
            // Clears the NULL bit the slot came with.
            slot[0] = 0;
            std::memcpy(slot + 1, bytes, size_t(col.SlotSize - 1));
        }
    }
    // Bytes left over mean the identity was made for other columns. On false, some slots may
    // already be filled.
    return at == ident.size();
}
