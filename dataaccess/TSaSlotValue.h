#pragma once
// A column slot's value as the platform's field of the column sees it: the native value kind of
// the field type (strings and memo text as text, long values from their heap copy). Used for
// field data, record matching and the blob stream.

#include "db/TFieldType.h"
#include "db/TVariant.h"

#include <cstdint>

struct TSaFieldDesc;

class TSaSlotValue {
public:
    // Null for a NULL slot. Raises "Тип поля не поддерживается: %s" for a type without a value.
    static TVariant Get(const uint8_t* slot, TFieldType type);
    // Stores a value (Null sets the NULL bit and frees a long value); true when the NULL state or
    // the stored bytes changed. Short text and bytes are cut to the slot (at most 255 bytes).
    static bool Set(uint8_t* slot, const TSaFieldDesc& column, const TVariant& value);
};
