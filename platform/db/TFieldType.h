#pragma once
// The data types of fields, the name of each, and the kind of TVariant a field of the type keeps
// as its native value (what a dataset's GetFieldData hands out and SetFieldData receives):
//   ftString, ftMemo, ftVarBytes, ftBlob  varString (bytes as they are)
//   ftSmallint varSmallint, ftInteger and ftAutoInc varInteger, ftWord varWord,
//   ftLargeint varInt64, ftBoolean varBoolean, ftFloat and ftCurrency varDouble,
//   ftBCD and ftFMTBcd varBcd, ftDate/ftTime/ftDateTime varDate.

#include "db/TVariant.h"

enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftLargeint,
    ftFMTBcd,
};
inline constexpr int FieldTypeCount = ftFMTBcd + 1;

// "String", "SmallInt", "Integer"... as the class library names the types.
const char* FieldTypeName(TFieldType type);
TVarType FieldNativeVarType(TFieldType type);
// Blob and memo fields: values of any length, read and written through a blob stream when the
// dataset offers one.
bool IsBlobFieldType(TFieldType type);
