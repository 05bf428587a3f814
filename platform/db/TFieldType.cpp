/*
 * Classifies field types by name, native variant kind and blob nature. TField::SetAsString relies
 * on the native kind to decide which types take text unparsed, so moving a type into or out of the
 * varString group also changes how its input is handled.
 */
#include "db/TFieldType.h"

const char* FieldTypeName(TFieldType type) {
    switch (type) {
    case ftUnknown: return "Unknown";
    case ftString: return "String";
    case ftSmallint: return "SmallInt";
    case ftInteger: return "Integer";
    case ftWord: return "Word";
    case ftBoolean: return "Boolean";
    case ftFloat: return "Float";
    case ftCurrency: return "Currency";
    case ftBCD: return "BCD";
    case ftDate: return "Date";
    case ftTime: return "Time";
    case ftDateTime: return "DateTime";
    case ftVarBytes: return "VarBytes";
    case ftAutoInc: return "AutoInc";
    case ftBlob: return "Blob";
    case ftMemo: return "Memo";
    case ftLargeint: return "LargeInt";
    case ftFMTBcd: return "FMTBcd";
    }
    // Reached only by a value outside the enumeration, as every enumerator has a case.
    return "Unknown";
}

TVarType FieldNativeVarType(TFieldType type) {
    switch (type) {
    case ftString:
    case ftMemo:
    case ftVarBytes:
    case ftBlob: return varString;
    case ftSmallint: return varSmallint;
    case ftInteger:
    case ftAutoInc: return varInteger;
    case ftWord: return varWord;
    case ftLargeint: return varInt64;
    case ftBoolean: return varBoolean;
    case ftFloat:
    case ftCurrency: return varDouble;
    case ftBCD:
    case ftFMTBcd: return varBcd;
    case ftDate:
    case ftTime:
    case ftDateTime: return varDate;
    case ftUnknown: break;
    }
    return varEmpty;
}

// Narrower than the varString group: ftVarBytes and ftString share that native kind but are not
// blobs.
bool IsBlobFieldType(TFieldType type) { return type == ftBlob || type == ftMemo; }
