/*
 * Converts between the bytes of a column slot and a TVariant, choosing the representation by field
 * type. The first byte of a slot holds the NULL and long bits and the value follows it. Get and
 * Set mirror each other case by case, so a type added to one needs its counterpart in the other.
 * Set also reports whether the slot really changed.
 */
#include "dataaccess/TSaSlotValue.h"

#include "dataaccess/SaException.h"
#include "dataaccess/SaMessages.h"
#include "dataaccess/TSaColumnSlot.h"
#include "dataaccess/TSaFieldDesc.h"
#include "dataaccess/TSaVarConv.h"

#include <algorithm>
#include <cstring>
#include <vector>

using Slot = TSaColumnSlot;

namespace {

[[noreturn]] void Unsupported(TFieldType type) {
    RaiseSaError(SaException::ekGateway, 0, SaFormat(SaMsg::UnsupportedType, FieldTypeName(type)));
}

bool IsBytesType(TFieldType type) { return type == ftString || type == ftMemo || type == ftVarBytes || type == ftBlob; }

} // namespace

TVariant TSaSlotValue::Get(const uint8_t* slot, TFieldType type) {
    // Tested before the type, so a NULL slot gives Null even for a type that would raise below.
    if (Slot::IsNull(slot)) return TVariant::Null();
    switch (type) {
    case ftString:
    case ftMemo:
    case ftVarBytes:
    case ftBlob: return TVariant(std::string(Slot::Bytes(slot)));
    case ftSmallint: return TVariant(Slot::Get<int16_t>(slot));
    case ftInteger:
    case ftAutoInc: return TVariant(Slot::Get<int32_t>(slot));
    case ftWord: return TVariant(Slot::Get<uint16_t>(slot));
    case ftLargeint: return TVariant(Slot::Get<int64_t>(slot));
    case ftBoolean: return TVariant(slot[1] != 0);
    case ftFloat:
    case ftCurrency: return TVariant(Slot::Get<double>(slot));
    case ftBCD:
    case ftFMTBcd: return TVariant(Slot::Get<TBcd>(slot));
    case ftDate: return TVariant::FromDateTime(DateOf(Slot::Get<double>(slot)));
    case ftTime: {
        double v = Slot::Get<double>(slot);
        // Keeps the time part by taking off the date part, as Set does when storing a time.
        return TVariant::FromDateTime(v - DateOf(v));
    }
    case ftDateTime: return TVariant::FromDateTime(Slot::Get<double>(slot));
    default: Unsupported(type);
    }
}

bool TSaSlotValue::Set(uint8_t* slot, const TSaFieldDesc& column, const TVariant& value) {
    const TFieldType type = column.FieldType;
    if (value.IsNull()) {
        // Putting NULL over NULL is not a change.
        if (Slot::IsNull(slot)) return false;
        // A long slot owns a heap copy, so it is released rather than just marked.
        if (slot[0] & Slot::ssLong) Slot::FreeLong(slot);
        else slot[0] |= Slot::ssNull;
        return true;
    }
    if (IsBytesType(type)) {
        std::string bytes = value.AsString();
        if (slot[0] & Slot::ssLong) {
            // Compared before the old copy is freed, so an equal value costs no new allocation and
            // reports no change.
            if (!Slot::IsNull(slot) && Slot::Bytes(slot) == bytes) return false;
            Slot::FreeLong(slot);
            Slot::SetLong(slot, bytes);
            return true;
        }
        size_t room = size_t(std::min(column.SlotSize - Slot::ShortHeader, Slot::ShortMaxBytes));
        // Strings are cut at a character boundary; the other types are cut at the exact byte.
        std::string_view cut = type == ftString ? TSaVarConv::CutText(bytes, room)
                                                : std::string_view(bytes).substr(0, std::min(room, bytes.size()));
        // Compares with the cut value: assigning the same overlong text twice reports a change the
        // first time but not the second.
        if (!Slot::IsNull(slot) && Slot::Bytes(slot) == cut) return false;
        Slot::SetShort(slot, int(room), cut);
        slot[0] &= uint8_t(~Slot::ssNull);
        return true;
    }
    // Fixed-size values: compare the bytes after the status byte.
    std::vector<uint8_t> before(slot, slot + column.SlotSize);
    switch (type) {
    case ftSmallint: Slot::Put<int16_t>(slot, int16_t(value.AsInteger())); break;
    case ftInteger:
    case ftAutoInc: Slot::Put<int32_t>(slot, value.AsInteger()); break;
    case ftWord: Slot::Put<uint16_t>(slot, uint16_t(value.AsInteger())); break;
    case ftLargeint: Slot::Put<int64_t>(slot, value.AsInt64()); break;
    case ftBoolean: slot[1] = value.AsBoolean() ? 1 : 0; break;
    case ftFloat:
    case ftCurrency: Slot::Put<double>(slot, value.AsDouble()); break;
    case ftBCD:
    case ftFMTBcd: Slot::Put<TBcd>(slot, value.AsBcd()); break;
    case ftDate: Slot::Put<double>(slot, DateOf(value.AsDateTime())); break;
    case ftTime: {
        double v = value.AsDateTime();
        Slot::Put<double>(slot, v - DateOf(v));
        break;
    }
    case ftDateTime: Slot::Put<double>(slot, value.AsDateTime()); break;
    default: Unsupported(type);
    }
    // Cleared after the switch, so a conversion that throws leaves a NULL slot NULL.
    slot[0] &= uint8_t(~Slot::ssNull);
    // The status byte takes part too: storing 0 into a NULL slot counts as a change even if its
    // value bytes were already zero.
    return std::memcmp(before.data(), slot, size_t(column.SlotSize)) != 0;
}
