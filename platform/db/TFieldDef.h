#pragma once
// The description of one column of a dataset's result, from which the dataset makes its field:
// name, type, size (characters of a string, bytes of var-bytes, digits after the point of a BCD),
// precision (digits of a BCD), whether a value is required, and the 1-based field number.

#include "db/TFieldType.h"

#include <string>

class TFieldDef {
public:
    TFieldDef(std::string name, TFieldType dataType, int size, bool required, int fieldNo)
        : Name(std::move(name)), DataType(dataType), Size(size), Required(required), FieldNo(fieldNo) {}

    std::string Name;
    TFieldType DataType;
    int Size;
    bool Required;
    int FieldNo;
    int Precision = 0;
};
