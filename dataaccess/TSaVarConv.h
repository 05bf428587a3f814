#pragma once
// Conversion of values between the engine's descriptor variables and the program's values: a
// TVariant or a column slot (TSaColumnSlot). Text passes through the translator on its way. Long
// data is not read here: the statement wrapper reads it in pieces and hands the whole value to
// ReadLong. Also the typing of a parameter variable from its value.
//
// Unsupported types raise SaException kind 2 "Тип поля не поддерживается: SQLType=n" (variables)
// or "...: VarType=XXXXXXXX" (values); a value that cannot be converted to the variable's type
// raises kind 1 with the conversion's message.

#include "core/DateTime.h"
#include "dataaccess/SaTypes.h"
#include "dataaccess/TSaParam.h"
#include "db/TBcd.h"
#include "db/TVariant.h"

#include <cstdint>
#include <string>
#include <string_view>

struct sqlvar;

class TSaVarConv {
public:
    // A missing or negative indicator.
    static bool IsNull(const sqlvar& var);
    // The value is read with SaGetData: a long type, or a variable typed short whose described
    // type is long.
    static bool IsLongData(const sqlvar& var);

    static void Read(const sqlvar& var, TSaTranslator translator, TVariant& value);
    static void Read(const sqlvar& var, TSaTranslator translator, uint8_t* slot);
    // A long value assembled from its pieces (engine bytes); `isNull` when the engine said NULL.
    static void ReadLong(std::string_view bytes, bool isNull, bool isText, TSaTranslator translator, TVariant& value);
    static void ReadLong(std::string_view bytes, bool isNull, bool isText, TSaTranslator translator, uint8_t* slot);

    // A Null or empty value (or a missing or NULL slot) sets the indicator to -1 and nothing else.
    static void Write(sqlvar& var, TSaTranslator translator, const TVariant& value);
    static void Write(sqlvar& var, TSaTranslator translator, const uint8_t* slot);

    // The 14-byte date-time structure.
    static TDateTime ReadDateTime(const void* data);
    static void WriteDateTime(void* data, TDateTime value);
    // Packed decimal of the variable's precision and scale (low and high byte of `len`).
    static TBcd UnpackDecimal(const void* data, int16_t len);
    static void PackDecimal(void* data, int16_t len, const TBcd& value);

    // Direction from the indicator word a parameter describe left.
    static TSaParamDirection Direction(const sqlvar& var);
    // Types a parameter variable the engine left untyped (described input, length 0) from the
    // parameter's column, or else from its value's kind. Strings are measured as the engine will
    // receive them (after the translator).
    static void DeriveParamType(sqlvar& var, const TSaParam& param, bool blankPaddingOff, TSaTranslator translator);
    // Strings that do not fit a 16-bit length word (DT_FIXCHAR: 32768 engine bytes or more;
    // DT_STRING, which also needs room for its terminating zero: 32767 or more) are bound as
    // DT_LONGVARCHAR with length word 32767.

    // The longest start of a UTF-8 text that has at most `max` bytes and ends on a character.
    static std::string_view CutText(std::string_view text, size_t max);
};
