#pragma once
// One named parameter of a statement: the marker name without its colon, upper-cased, and the
// value to bind. A parameter may instead be bound to a column slot of a record buffer, in which
// case the value comes from the slot (Column and Data both set, Value Null). Names beginning with
// "_" are internal (Hidden) and left out of positional access.

#include "db/TVariant.h"

#include <cstdint>
#include <string>

struct TSaFieldDesc;

enum TSaParamDirection : uint8_t { pdInput, pdOutput, pdInputOutput, pdUnknown };

class TSaParam {
public:
    explicit TSaParam(std::string name);

    const std::string& Name() const { return FName; }
    bool Hidden() const { return FHidden; }

    const TVariant& Value() const { return FValue; }
    // Assigning a value forgets a column binding.
    void SetValue(const TVariant& value);
    // Takes the value from a column slot; Value becomes Null.
    void BindColumn(const TSaFieldDesc* column, const uint8_t* data);
    const TSaFieldDesc* Column() const { return FColumn; }
    const uint8_t* Data() const { return FData; }
    bool FromColumn() const { return FColumn && FData; }

    // Set when the statement's parameters are described.
    TSaParamDirection Direction = pdUnknown;

private:
    std::string FName;
    bool FHidden;
    TVariant FValue;
    const TSaFieldDesc* FColumn = nullptr;
    const uint8_t* FData = nullptr;
};
