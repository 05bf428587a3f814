/*
 * Reads and writes a long column value through its slot, which is looked up anew on each call. The
 * write-mode constructor empties the value with FreeLong, which keeps the ssLong bit, so Write
 * still accepts the slot. Write builds the complete new value and replaces the heap copy.
 */
#include "dataaccess/TSABlobStream.h"

#include "dataaccess/TSaColumnSlot.h"
#include "dataaccess/TSaDs.h"

#include <algorithm>
#include <cstring>
#include <string>

TSABlobStream::TSABlobStream(TField& field, TBlobStreamMode mode)
    : FField(field), FDataSet(static_cast<TSaDs&>(field.DataSet())), FMode(mode) {
    uint8_t* slot = Slot();
    if (FMode == bmWrite) {
        FSize = 0;
        if (slot) {
            if (slot[0] & TSaColumnSlot::ssLong) TSaColumnSlot::FreeLong(slot);
            else slot[0] |= TSaColumnSlot::ssNull;
        }
    } else if (FMode == bmRead) {
        FSize = slot ? int64_t(TSaColumnSlot::Bytes(slot).size()) : 0;
    }
}

uint8_t* TSABlobStream::Slot() const {
    uint8_t* record = FDataSet.FieldRecordForWrite();
    int index = FField.FieldNo() - 1;
    // FieldNo counts from 1, so a field numbered 0 gives index -1 and has no slot.
    if (!record || index < 0 || index >= int(FDataSet.FCols.size())) return nullptr;
    return record + FDataSet.FCols[size_t(index)].Offset;
}

int64_t TSABlobStream::Read(void* buffer, int64_t count) {
    uint8_t* slot = Slot();
    if (!slot || TSaColumnSlot::IsNull(slot) || !(slot[0] & TSaColumnSlot::ssLong)) return 0;
    std::string_view value = TSaColumnSlot::Bytes(slot);
    // A count of 0 or less asks for the full length, and the position does not move.
    if (count <= 0) return int64_t(value.size());
    if (FPosition >= int64_t(value.size())) return 0;
    int64_t n = std::min<int64_t>(count, int64_t(value.size()) - FPosition);
    std::memcpy(buffer, value.data() + FPosition, size_t(n));
    FPosition += n;
    return n;
}

int64_t TSABlobStream::Write(const void* buffer, int64_t count) {
    uint8_t* slot = Slot();
    if (!slot || !(slot[0] & TSaColumnSlot::ssLong)) return 0;
    // With field size 100, position 90 and count 20, n is 10; at or past the size it is 0.
    int64_t n = std::max<int64_t>(0, std::min<int64_t>(count, int64_t(FField.Size()) - FPosition));
    std::string value;
    // A write at position 0 replaces the whole value; a later one keeps the bytes around its
    // range.
    if (FPosition == 0) {
        value.assign(static_cast<const char*>(buffer), size_t(n));
    } else {
        value = std::string(TSaColumnSlot::Bytes(slot));
        if (int64_t(value.size()) < FPosition + n) value.resize(size_t(FPosition + n), '\0');
        if (n > 0) std::memcpy(value.data() + FPosition, buffer, size_t(n));
    }
    // value is a separate copy by now, so the old heap block can go; SetLong alone would leak it.
    TSaColumnSlot::FreeLong(slot);
    TSaColumnSlot::SetLong(slot, value);
    FPosition += n;
    if (count > 0) FDataSet.DataEvent(deFieldChange, &FField);
    return count;
}

int64_t TSABlobStream::Seek(int64_t offset, TSeekOrigin origin) {
    switch (origin) {
    case soBeginning: FPosition = offset; break;
    case soCurrent: FPosition += offset; break;
    case soEnd: FPosition = FSize + offset; break;
    }
    return FPosition;
}
