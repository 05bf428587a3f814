// TSaDs: field data and the blob stream.
#include "dataaccess/TSaDs.h"

#include "dataaccess/TSABlobStream.h"
#include "dataaccess/TSaColumnSlot.h"
#include "dataaccess/TSaSlotValue.h"

#include <cstring>

// A result that is not a table can be edited only in cached mode, since ApplyImmediate raises an
// error for any type but dsTable.
bool TSaDs::GetCanModify() { return Active() && (FDsType == dsTable || FCached); }

std::unique_ptr<TStream> TSaDs::CreateBlobStream(TField& field, TBlobStreamMode mode) {
    return std::make_unique<TSABlobStream>(field, mode);
}

// The record field data refers to: the record being filtered, the new or old version of the
// change being applied, else the active buffer.
const uint8_t* TSaDs::FieldRecord() const {
    switch (State()) {
    case dsFilter: return FilterBuffer() ? static_cast<const TSaRecBuf*>(FilterBuffer())->Data() : nullptr;
    case dsNewValue:
    case dsOldValue:
        // FApplyIndex counts from 1 and is 0 while no change is being applied: with three changes,
        // 1 to 3 select FChanges[0] to [2], and 0 falls through to the active buffer.
        if (FApplyIndex > 0 && FApplyIndex <= int(FChanges.size())) {
            const TSaRecord* change = FChanges[size_t(FApplyIndex - 1)].get();
            if (State() == dsNewValue) return change->Data();
            // The linked window record still holds the values as read; for an insert these are all
            // null.
            return change->Link ? change->Link->Data() : nullptr;
        }
        break;
    default: break;
    }
    TRecordBuffer* active = ActiveBuffer();
    return active ? static_cast<TSaRecBuf*>(active)->Data() : nullptr;
}

// In dsNewValue a write lands in the change itself, so a value set from OnUpdateRecord is in place
// before ApplyImmediate builds its statement.
uint8_t* TSaDs::FieldRecordForWrite() { return const_cast<uint8_t*>(FieldRecord()); }

bool TSaDs::GetFieldData(const TField& field, TVariant& value) {
    value = TVariant::Null();
    const uint8_t* record = FieldRecord();
    // Field number 1 is FCols[0]; number 0 gives -1 and is rejected below.
    int index = field.FieldNo() - 1;
    if (!record || index < 0 || index >= int(FCols.size())) return false;
    const uint8_t* slot = record + FCols[size_t(index)].Offset;
    // A null column and a missing record give the same answer: false, with value left Null.
    if (TSaColumnSlot::IsNull(slot)) return false;
    value = TSaSlotValue::Get(slot, field.DataType());
    return true;
}

void TSaDs::SetFieldData(TField& field, const TVariant& value) {
    uint8_t* record = FieldRecordForWrite();
    int index = field.FieldNo() - 1;
    if (!record || index < 0 || index >= int(FCols.size())) return;
    const TSaFieldDesc& col = FCols[size_t(index)];
    if (TSaSlotValue::Set(record + col.Offset, col, value)) DataEvent(deFieldChange, &field);
}
