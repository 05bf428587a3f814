#pragma once
// The (column, value) pairs with which the dataset compares records of its window when a search
// cannot run as SQL. Options are the search bits of TSaDs::ExLocate (TSaLocateOpt).

#include "db/TFieldType.h"
#include "db/TVariant.h"

#include <cstdint>
#include <vector>

class TField;

// The option bits of TSaDs::ExLocate; a search passes their combination.
enum TSaLocateOpt : unsigned {
    xlPrefix = 0x1,      // a text matches when it starts with the value
    xlContains = 0x2,    // a text matches when it contains the value (drops xlPrefix)
    xlBackward = 0x4,    // search backward from the current record
    xlForward = 0x8,     // search forward from the current record (dropped by xlBackward)
    xlEmptyIsNull = 0x10 // an empty text also matches NULL
};

// Comparison kind of a field type: 1 text, 2 binary, 3 integer, 4 float, 5 BCD, 6 boolean,
// 7 date-time, 0 not comparable.
int FieldKind(TFieldType type);
int FieldKind(const TField* field);

class TSaLocate {
public:
    void Add(int offset, TFieldType fieldType, const TVariant& value);
    int Count() const { return int(FItems.size()); }
    // True when every item matches the record's data area.
    bool Match(const uint8_t* record, bool caseSensitive, unsigned options) const;

private:
    struct TItem {
        int Offset;
        TFieldType FieldType;
        TVariant Value;
    };
    std::vector<TItem> FItems;
};
