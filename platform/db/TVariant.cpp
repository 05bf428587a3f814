/*
 * Builds tagged values and converts them from one kind to another. Each conversion branches on
 * Kind, which decides whether Int, Dbl, Str or Bcd holds the value; reading another part gives
 * only its default. A conversion that cannot be made ends in Fail, which throws and never returns,
 * so the case labels after it are not reached by falling through. Equality is built on the same
 * conversions and treats a failed decimal conversion as a difference.
 */
#include "db/TVariant.h"

#include "core/Number.h"
#include "core/Text.h"
#include "db/DbConsts.h"

#include <cmath>
#include <limits>

namespace {

// Splits the count into whole units and four decimals, then drops trailing zeros: -125000 gives
// "12" and "5000", hence "-12.5" with a point as separator. A zero fraction leaves no separator at
// all.
std::string CurrencyText(int64_t units) {
    bool negative = units < 0;
    // Negating in unsigned arithmetic keeps the lowest int64_t, whose positive counterpart does
    // not fit the signed type.
    uint64_t m = negative ? 0 - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
    std::string s = std::to_string(m / 10000);
    std::string frac = std::to_string(m % 10000);
    // Restores leading zeros lost by to_string: for 120500 the remainder 500 becomes "0500", so
    // the text reads 12.05 and not 12.5.
    frac = std::string(4 - frac.size(), '0') + frac;
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    if (!frac.empty()) s += FormatSettings().DecimalSeparator + frac;
    return negative ? "-" + s : s;
}

} // namespace

TVariant TVariant::Null() {
    TVariant v;
    v.Kind = varNull;
    return v;
}

TVariant TVariant::FromDateTime(TDateTime value) {
    // The constructor tags the value as a plain number; the tag is replaced afterwards so that
    // AsString formats it as a date.
    TVariant v(value);
    v.Kind = varDate;
    return v;
}

TVariant TVariant::FromCurrency(int64_t units) {
    // Without the new tag the count would read as an ordinary integer, 10000 times too large.
    TVariant v(units);
    v.Kind = varCurrency;
    return v;
}

bool TVariant::IsInteger() const {
    switch (Kind) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64: return true;
    default: return false;
    }
}

bool TVariant::IsNumeric() const {
    return IsInteger() || Kind == varSingle || Kind == varDouble || Kind == varCurrency || Kind == varBcd;
}

const char* TVariant::KindName(TVarType kind) {
    switch (kind) {
    case varEmpty: return "Empty";
    case varNull: return "Null";
    case varSmallint: return "Smallint";
    case varInteger: return "Integer";
    case varSingle: return "Single";
    case varDouble: return "Double";
    case varCurrency: return "Currency";
    case varDate: return "Date";
    case varBoolean: return "Boolean";
    case varBcd: return "FMTBcd";
    case varShortInt: return "ShortInt";
    case varByte: return "Byte";
    case varWord: return "Word";
    case varLongWord: return "LongWord";
    case varInt64: return "Int64";
    case varString: return "String";
    }
    return "Unknown";
}

void TVariant::Fail(TVarType target) const {
    throw EVariantError(DbFormat(DbConsts::SVariantConvert, {KindName(Kind), KindName(target)}));
}

int64_t TVariant::AsInt64() const {
    switch (Kind) {
    case varEmpty: return 0;
    case varNull: Fail(varInt64);
    case varSingle:
    case varDouble:
    case varDate: {
        double d = Dbl;
        // Written as a negated "less than" so that NaN fails too; the bound lies just under 2^63,
        // keeping llround within range.
        if (!(std::fabs(d) < 9.2e18)) Fail(varInt64);
        return std::llround(d);
    }
    case varCurrency: {
        int64_t u = Int;
        // Halves go away from zero: 125000 (12.5) becomes 13 and -125000 becomes -13.
        return (u >= 0 ? u + 5000 : u - 5000) / 10000;
    }
    case varBcd: {
        double d = BcdToDouble(Bcd);
        if (!(std::fabs(d) < 9.2e18)) Fail(varInt64);
        return std::llround(d);
    }
    case varString: {
        const std::string& s = Str;
        int64_t i;
        // The integer reading comes first because a double cannot hold every integer above 2^53;
        // only other texts, such as a fraction, are rounded through a double.
        if (TryStrToInt64(s, i)) return i;
        double d;
        if (TryStrToFloat(s, d) && std::fabs(d) < 9.2e18) return std::llround(d);
        Fail(varInt64);
    }
    // Booleans and every integer kind keep their value in Int.
    default: return Int;
    }
}

int32_t TVariant::AsInteger() const {
    int64_t v = AsInt64();
    // A value outside 32 bits raises with Integer as the target, while a failure inside AsInt64
    // names Int64.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) Fail(varInteger);
    return static_cast<int32_t>(v);
}

double TVariant::AsDouble() const {
    switch (Kind) {
    case varEmpty: return 0;
    case varNull: Fail(varDouble);
    case varSingle:
    case varDouble:
    case varDate: return Dbl;
    case varCurrency: return static_cast<double>(Int) / 10000.0;
    case varBcd: return BcdToDouble(Bcd);
    case varString: {
        double d;
        if (!TryStrToFloat(Str, d)) Fail(varDouble);
        return d;
    }
    default: return static_cast<double>(Int);
    }
}

bool TVariant::AsBoolean() const {
    switch (Kind) {
    case varEmpty: return false;
    case varString: {
        // Accepts the two words in any ASCII case, then any number, where nonzero is true; other
        // text raises.
        const std::string s = Trim(Str);
        if (SameTextAscii(s, "True")) return true;
        if (SameTextAscii(s, "False")) return false;
        double d;
        if (TryStrToFloat(s, d)) return d != 0;
        Fail(varBoolean);
    }
    case varBcd: return BcdCompare(Bcd, Int64ToBcd(0)) != 0;
    case varNull: Fail(varBoolean);
    case varSingle:
    case varDouble:
    case varDate: return Dbl != 0;
    default: return Int != 0;
    }
}

std::string TVariant::AsString() const {
    switch (Kind) {
    case varEmpty:
    case varNull: return "";
    case varString: return Str;
    case varBoolean: return Int ? "True" : "False";
    case varSingle:
    case varDouble: return FloatToStr(Dbl);
    case varDate: return DateTimeToStr(Dbl);
    case varCurrency: return CurrencyText(Int);
    case varBcd: return BcdToStr(Bcd);
    default: return std::to_string(Int);
    }
}

TDateTime TVariant::AsDateTime() const {
    if (Kind == varString) {
        TDateTime d;
        if (!TryStrToDateTime(Str, d)) Fail(varDate);
        return d;
    }
    // The remaining kinds are taken as a date number through AsDouble, so a Null raises there with
    // Double named as the target.
    if (Kind == varBoolean) Fail(varDate);
    return AsDouble();
}

TBcd TVariant::AsBcd() const {
    TBcd r;
    switch (Kind) {
    case varEmpty: return Int64ToBcd(0);
    // Dates and booleans have no decimal form here; operator== relies on this exception to call
    // them unequal to a decimal or currency.
    case varNull:
    case varBoolean:
    case varDate: Fail(varBcd);
    case varBcd: return Bcd;
    case varString:
        if (!TryStrToBcd(Str, r)) Fail(varBcd);
        return r;
    case varCurrency:
        // Going through the text keeps all four decimals exact, which a double could not promise
        // for large amounts.
        if (!TryStrToBcd(CurrencyText(Int), r)) Fail(varBcd);
        return r;
    case varSingle:
    case varDouble:
        if (!TryDoubleToBcd(Dbl, r)) Fail(varBcd);
        return r;
    default: return Int64ToBcd(Int);
    }
}

int64_t TVariant::AsCurrencyUnits() const {
    if (Kind == varCurrency) return Int;
    if (IsInteger()) return Int * 10000;
    // Floats, decimals, texts and the rest are scaled as a double and rounded to the nearest
    // 1/10000: 12.34567 gives 123457.
    double d = AsDouble() * 10000.0;
    if (!(std::fabs(d) < 9.2e18)) Fail(varCurrency);
    return std::llround(d);
}

// The order of the tests matters: each one settles a kind that the later ones would convert
// wrongly or refuse.
bool TVariant::operator==(const TVariant& other) const {
    if (IsNull() || other.IsNull()) return IsNull() && other.IsNull();
    // Texts are compared literally, so the integer 5 equals "5" but not "5.0".
    if (Kind == varString || other.Kind == varString) return AsString() == other.AsString();
    // A boolean equals only another boolean; true and the integer 1 differ.
    if (Kind == varBoolean || other.Kind == varBoolean) return Kind == other.Kind && Int == other.Int;
    if (Kind == varBcd || other.Kind == varBcd || Kind == varCurrency || other.Kind == varCurrency) {
        // A side with no decimal form, such as a date against a currency, means "not equal"
        // instead of an error for the caller.
        try {
            return BcdCompare(AsBcd(), other.AsBcd()) == 0;
        } catch (const EVariantError&) {
            return false;
        }
    }
    // Comparing the integers directly avoids rounding: above 2^53 two different values can become
    // the same double.
    if (IsInteger() && other.IsInteger()) return Int == other.Int;
    return AsDouble() == other.AsDouble();
}
