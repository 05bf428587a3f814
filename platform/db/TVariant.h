#pragma once
// One value of any kind a column or a statement parameter can hold: empty, Null, signed integers
// of 8, 16, 32 and 64 bits, unsigned integers of 8, 16 and 32 bits, single and double floats,
// currency (a 64-bit count of 1/10000), date-time, UTF-8 text (also raw bytes), boolean and a
// decimal (TBcd). The data access layer binds parameters by the kind and reads columns into it;
// fields hand their values out as it.
//
// Kind codes are those of the class library's variants (varBcd takes the code of its decimal).
// Conversions between kinds follow the process formats; a conversion that cannot be made raises
// EVariantError.

#include "core/DateTime.h"
#include "db/TBcd.h"

#include <cstdint>
#include <stdexcept>
#include <string>

enum TVarType : uint16_t {
    varEmpty = 0x0000,
    varNull = 0x0001,
    varSmallint = 0x0002,
    varInteger = 0x0003,
    varSingle = 0x0004,
    varDouble = 0x0005,
    varCurrency = 0x0006,
    varDate = 0x0007,
    varBoolean = 0x000B,
    varBcd = 0x000E,
    varShortInt = 0x0010,
    varByte = 0x0011,
    varWord = 0x0012,
    varLongWord = 0x0013,
    varInt64 = 0x0014,
    varString = 0x0100,
};

class EVariantError : public std::runtime_error {
public:
    explicit EVariantError(const std::string& message) : std::runtime_error(message) {}
};

class TVariant {
public:
    TVariant() = default;
    TVariant(bool value) : Kind(varBoolean), Int(value ? 1 : 0) {}
    TVariant(int8_t value) : Kind(varShortInt), Int(value) {}
    TVariant(uint8_t value) : Kind(varByte), Int(value) {}
    TVariant(int16_t value) : Kind(varSmallint), Int(value) {}
    TVariant(uint16_t value) : Kind(varWord), Int(value) {}
    TVariant(int32_t value) : Kind(varInteger), Int(value) {}
    TVariant(uint32_t value) : Kind(varLongWord), Int(value) {}
    TVariant(int64_t value) : Kind(varInt64), Int(value) {}
    TVariant(float value) : Kind(varSingle), Dbl(value) {}
    TVariant(double value) : Kind(varDouble), Dbl(value) {}
    TVariant(const char* value) : Kind(varString), Str(value) {}
    TVariant(std::string value) : Kind(varString), Str(std::move(value)) {}
    TVariant(const TBcd& value) : Kind(varBcd), Bcd(value) {}

    static TVariant Null();
    static TVariant FromDateTime(TDateTime value);
    // Currency from its count of 1/10000 (12.5 is 125000).
    static TVariant FromCurrency(int64_t units);

    TVarType VarType() const { return Kind; }
    bool IsEmpty() const { return Kind == varEmpty; }
    // Null or empty: no value.
    bool IsNull() const { return Kind == varNull || Kind == varEmpty; }
    bool IsInteger() const;
    bool IsNumeric() const;

    // Empty gives 0, "" or false; Null raises, except for AsString, which gives "".
    int32_t AsInteger() const;
    int64_t AsInt64() const;
    double AsDouble() const;
    bool AsBoolean() const;
    std::string AsString() const;
    TDateTime AsDateTime() const;
    TBcd AsBcd() const;
    int64_t AsCurrencyUnits() const;

    // Same value: both without a value, equal texts, equal numbers whatever their kinds (decimals
    // compared exactly), equal booleans; a text and another kind compare as texts.
    bool operator==(const TVariant& other) const;

    // The kind's name for messages ("Integer", "String"...).
    static const char* KindName(TVarType kind);

private:
    [[noreturn]] void Fail(TVarType target) const;

    TVarType Kind = varEmpty;
    // The part the kind uses: integers, booleans and currency in Int; floats and dates in Dbl.
    int64_t Int = 0;
    double Dbl = 0;
    std::string Str;
    TBcd Bcd;
};
