#pragma once
// The (column, value) pairs with which the dataset compares records of its window when a search
// cannot run as SQL. Options are the search bits of TSaDs::ExLocate: 1 prefix, 2 substring,
// 0x10 an empty text also matches NULL.

#include "db/TFieldType.h"
#include "db/TVariant.h"

#include <cstdint>
#include <vector>

class TField;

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
