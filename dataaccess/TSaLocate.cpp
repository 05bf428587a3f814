/*
 * Compares a record's column slots with the wanted values, for searches that run over the window.
 * Add collects the pairs, and Match reads each slot at its offset and stops at the first pair that
 * differs. The field type selects the comparison, and the option bits affect text columns only.
 */
#include "dataaccess/TSaLocate.h"

#include "core/Text.h"
#include "dataaccess/SaException.h"
#include "dataaccess/SaMessages.h"
#include "dataaccess/TSaColumnSlot.h"
#include "dataaccess/TSaSlotValue.h"
#include "db/TBcd.h"
#include "db/TField.h"

int FieldKind(TFieldType type) {
    switch (type) {
    case ftString:
    case ftMemo: return 1;
    case ftVarBytes:
    case ftBlob: return 2;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint: return 3;
    case ftFloat: return 4;
    case ftBCD:
    case ftFMTBcd: return 5;
    case ftBoolean: return 6;
    case ftDate:
    case ftTime:
    case ftDateTime: return 7;
    default: return 0;
    }
}

int FieldKind(const TField* field) { return field ? FieldKind(field->DataType()) : 0; }

void TSaLocate::Add(int offset, TFieldType fieldType, const TVariant& value) {
    FItems.push_back({offset, fieldType, value});
}

namespace {

bool MatchItem(const uint8_t* slot, TFieldType type, const TVariant& value, bool caseSensitive, unsigned options) {
    int kind = FieldKind(type);
    // NULL is settled before any value is read: it matches NULL, and with xlEmptyIsNull a text
    // column also matches "".
    if (TSaColumnSlot::IsNull(slot)) {
        if (kind == 1 && (options & xlEmptyIsNull)) return value.IsNull() || value.AsString().empty();
        return value.IsNull();
    }
    if (value.IsNull()) return false;
    switch (kind) {
    case 1: {
        std::string text(TSaColumnSlot::Bytes(slot));
        std::string wanted = value.AsString();
        if (options & xlContains) {
            if (!caseSensitive) {
                text = AnsiUpperCase(text);
                wanted = AnsiUpperCase(wanted);
            }
            return text.find(wanted) != std::string::npos;
        }
        // Cutting the text to the length of the value turns the prefix test into equality: "Smith"
        // against "Smi" compares "Smi".
        if (options & xlPrefix) text = text.substr(0, wanted.size());
        return caseSensitive ? text == wanted : SameTextAscii(text, wanted);
    }
    case 2: return TSaColumnSlot::Bytes(slot) == value.AsString();
    case 5: {
        TBcd own = TSaColumnSlot::Get<TBcd>(slot);
        // Two BCD values are compared exactly; another kind of value is compared as a double.
        if (value.VarType() == varBcd) return BcdCompare(own, value.AsBcd()) == 0;
        return BcdToDouble(own) == value.AsDouble();
    }
    case 3:
    case 4:
    case 6:
    case 7: return TSaSlotValue::Get(slot, type) == value;
    default: RaiseSaError(SaException::ekGateway, 0, SaFormat(SaMsg::UnsupportedType, FieldTypeName(type)));
    }
}

} // namespace

bool TSaLocate::Match(const uint8_t* record, bool caseSensitive, unsigned options) const {
    // All pairs must match, so an empty list accepts every record.
    for (const TItem& item : FItems)
        if (!MatchItem(record + item.Offset, item.FieldType, item.Value, caseSensitive, options)) return false;
    return true;
}
