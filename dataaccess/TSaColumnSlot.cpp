/*
 * Works out how large a column's slot is and moves text and binary values in and out of it.
 * SlotSize and IsLong go by the variable's description, while Bytes goes by the ssLong bit in the
 * slot, so the setter used must match the slot that was laid out. Values start at offset 1, 3 or 5
 * and may be unaligned, which is why they are copied with memcpy.
 */
#include "dataaccess/TSaColumnSlot.h"

#include "dataaccess/SaException.h"
#include "dataaccess/SaMessages.h"

#include <dblib7.h>

#include <algorithm>
#include <cstdlib>

int TSaColumnSlot::CurrentType(const sqlvar& var) { return var.sqltype & DT_TYPES; }

int TSaColumnSlot::DescribedType(const sqlvar& var) { return var.sqlname.length & DT_TYPES; }

bool TSaColumnSlot::IsLong(const sqlvar& var) {
    int type = CurrentType(var), described = DescribedType(var);
    if (type == DT_LONGVARCHAR || type == DT_LONGBINARY || described == DT_LONGVARCHAR || described == DT_LONGBINARY)
        return true;
    // These types stay short up to a sqllen of 765 + 3 = 768, the two below up to 765.
    if (type == DT_VARCHAR || type == DT_BINARY) return var.sqllen > ShortMaxBytes + 3;
    if (type == DT_FIXCHAR || type == DT_STRING) return var.sqllen > ShortMaxBytes;
    return false;
}

int TSaColumnSlot::SlotSize(const sqlvar& var) {
    switch (CurrentType(var)) {
    case DT_VARCHAR:
    case DT_BINARY:
    case DT_FIXCHAR:
    case DT_STRING:
    case DT_LONGVARCHAR:
    // A short column with sqllen 20 takes 23 bytes; a long slot's size does not depend on the
    // value.
    case DT_LONGBINARY: return IsLong(var) ? LongSlotSize : std::max<int>(var.sqllen, 0) + ShortHeader;
    case DT_TIMESTAMP_STRUCT:
    case DT_DOUBLE:
    case DT_FLOAT:
    case DT_BIGINT:
    case DT_UNSBIGINT: return 9;
    case DT_DECIMAL: return 35;
    case DT_INT:
    case DT_UNSINT: return 5;
    case DT_SMALLINT:
    case DT_UNSSMALLINT:
    case DT_TINYINT: return 3;
    case DT_BIT: return 2;
    }
    RaiseSaError(SaException::ekGateway, 0,
                 SaFormat(SaMsg::UnsupportedType, "SQLType=" + std::to_string(CurrentType(var))));
}

// The view points into the slot or its heap copy, so it must not be used after the slot is
// rewritten or freed.
std::string_view TSaColumnSlot::Bytes(const uint8_t* slot) {
    if (IsNull(slot)) return {};
    if (slot[0] & ssLong) {
        uint32_t len = Get<uint32_t>(slot);
        const char* data = nullptr;
        std::memcpy(&data, slot + 5, sizeof data);
        return data ? std::string_view(data, len) : std::string_view();
    }
    uint16_t len;
    std::memcpy(&len, slot + 1, 2);
    return std::string_view(reinterpret_cast<const char*>(slot + ShortHeader), len);
}

void TSaColumnSlot::SetShort(uint8_t* slot, int room, std::string_view bytes) {
    size_t n = std::min<size_t>({bytes.size(), size_t(std::max(room, 0)), size_t(ShortMaxBytes)});
    slot[0] = 0;
    uint16_t len = uint16_t(n);
    std::memcpy(slot + 1, &len, 2);
    if (n) std::memcpy(slot + ShortHeader, bytes.data(), n);
}

void TSaColumnSlot::SetLong(uint8_t* slot, std::string_view bytes) {
    // malloc(0) may return null, so an empty value asks for one byte to stay distinct from a
    // failed allocation.
    char* copy = static_cast<char*>(std::malloc(std::max<size_t>(bytes.size(), 1)));
    if (!copy) throw std::bad_alloc();
    if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
    slot[0] = ssLong;
    Put<uint32_t>(slot, uint32_t(bytes.size()));
    std::memcpy(slot + 5, &copy, sizeof copy);
}

void TSaColumnSlot::FreeLong(uint8_t* slot) {
    if (!(slot[0] & ssLong)) return;
    char* data = nullptr;
    std::memcpy(&data, slot + 5, sizeof data);
    std::free(data);
    // With the stored pointer cleared, a second call passes null to free, which does nothing.
    data = nullptr;
    std::memcpy(slot + 5, &data, sizeof data);
    Put<uint32_t>(slot, 0);
    slot[0] = ssLong | ssNull;
}
