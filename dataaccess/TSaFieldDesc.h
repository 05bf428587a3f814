#pragma once
// One result column as the dataset sees it: where its slot lies in a record's data area, how big
// the slot is, and the field definition it gives (type, size, precision). Built by
// TSaDsBase::DescribeColumns.

#include "db/TFieldType.h"

#include <cstdint>
#include <string>

struct TSaFieldDesc {
    int Index = 0; // 0-based column number
    std::string Name;
    int Offset = 0;   // of the column's slot in a record's data area
    int SlotSize = 0; // status byte included
    TFieldType FieldType = ftUnknown;
    int DataSize = 0;
    int Precision = 0; // BCD kinds only
    bool IsLong = false;
    bool Nullable = false;
    int16_t SqlType = 0; // current type code, nullable bit kept
    int16_t SqlLen = 0;  // length word
};
