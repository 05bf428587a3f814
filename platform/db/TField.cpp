/*
 * Converts between the native values a dataset stores and the types and texts callers use. Reads
 * go through GetData, and the As* accessors convert its result. Typed setters, Clear and
 * SetAsString end in SetAsVariant, which checks the dataset's state, has ToNative convert the
 * value and hands it to the dataset. Conversion failures surface as EDatabaseError carrying the
 * value and the field's display name.
 */
#include "db/TField.h"

#include "core/Number.h"
#include "core/Text.h"
#include "db/DbConsts.h"
#include "db/TDataSet.h"
#include "db/TFieldDef.h"

#include <cmath>

namespace {

// The longest prefix of text of at most size bytes that does not split a UTF-8 character.
std::string CutUtf8(const std::string& text, size_t size) {
    if (text.size() <= size) return text;
    // Steps back while the first byte left out is a continuation byte. For the three bytes 61 C3
    // A9 and size 2, byte 2 is A9, so n drops to 1 and only 61 is kept.
    size_t n = size;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

// The types whose text SetAsString parses as a 64-bit whole number; the narrower limits are left
// to ToNative.
bool IsIntegerType(TFieldType type) {
    return type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc || type == ftLargeint;
}

} // namespace

// Copies what it needs from def, but keeps the dataset by reference, so the dataset must outlive
// the field.
TField::TField(TDataSet& dataSet, const TFieldDef& def, int index)
    : Owner(dataSet), Name(def.Name), No(def.FieldNo), Position(index), Type(def.DataType), FieldSize(def.Size),
      FieldPrecision(def.Precision), IsRequired(def.Required) {}

void TField::LayoutChanged() {
    if (Owner.Active()) Owner.DataEvent(deLayoutChange);
}

void TField::SetDisplayLabel(const std::string& value) {
    if (value == Label) return;
    Label = value;
    LayoutChanged();
}

int TField::DisplayWidth() const {
    // A width of zero or less counts as not set and falls back to the type's default.
    if (Width > 0) return Width;
    switch (Type) {
    case ftString:
    case ftVarBytes: return FieldSize > 0 ? FieldSize : 1;
    case ftSmallint: return 6;
    case ftInteger:
    case ftAutoInc: return 11;
    case ftWord: return 5;
    case ftLargeint: return 15;
    case ftBoolean: return 5;
    case ftDateTime: return 18;
    default: return 10;
    }
}

void TField::SetDisplayWidth(int value) {
    if (value == Width) return;
    Width = value;
    LayoutChanged();
}

void TField::SetVisible(bool value) {
    if (value == IsVisible) return;
    IsVisible = value;
    LayoutChanged();
}

bool TField::CanModify() const { return !IsReadOnly && Owner.CanModify(); }

TVariant TField::GetData() const {
    TVariant value;
    // A false result from GetFieldData means the field has no value; IsNull rests on the same
    // result.
    if (!Owner.GetFieldData(*this, value)) return TVariant::Null();
    return value;
}

bool TField::IsNull() const {
    TVariant value;
    return !Owner.GetFieldData(*this, value);
}

TVariant TField::AsVariant() const { return GetData(); }

std::string TField::AsString() const { return ValueText(false); }

std::string TField::ValueText(bool) const {
    TVariant v = GetData();
    if (v.IsNull()) return "";
    switch (Type) {
    case ftDate: return DateToStr(v.AsDateTime());
    case ftTime: return TimeToStr(v.AsDateTime());
    case ftDateTime: return DateTimeToStr(v.AsDateTime());
    case ftFloat:
    case ftCurrency: return FloatToStr(v.AsDouble());
    case ftBoolean: return v.AsBoolean() ? "True" : "False";
    default: return v.AsString();
    }
}

namespace {

// A value converted for one of the As* accessors; a value of the wrong kind names the field.
template <typename Convert>
auto Converted(const TField& field, const TVariant& v, const char* message, Convert convert) {
    try {
        return convert(v);
    } catch (const EVariantError&) {
        throw EDatabaseError(DbFormat(message, {v.AsString(), field.DisplayName()}));
    }
}

} // namespace

int32_t TField::AsInteger() const {
    TVariant v = GetData();
    // Null reads as 0 here, and as zero or false in the other typed accessors, so callers that
    // must tell the two apart need IsNull.
    return v.IsNull()
               ? 0
               : Converted(*this, v, DbConsts::SInvalidIntegerValue, [](const TVariant& x) { return x.AsInteger(); });
}

int64_t TField::AsLargeInt() const {
    TVariant v = GetData();
    return v.IsNull()
               ? 0
               : Converted(*this, v, DbConsts::SInvalidIntegerValue, [](const TVariant& x) { return x.AsInt64(); });
}

double TField::AsFloat() const {
    TVariant v = GetData();
    return v.IsNull()
               ? 0
               : Converted(*this, v, DbConsts::SInvalidFloatValue, [](const TVariant& x) { return x.AsDouble(); });
}

TDateTime TField::AsDateTime() const {
    TVariant v = GetData();
    return v.IsNull()
               ? 0
               : Converted(*this, v, DbConsts::SInvalidDateValue, [](const TVariant& x) { return x.AsDateTime(); });
}

bool TField::AsBoolean() const {
    TVariant v = GetData();
    return v.IsNull()
               ? false
               : Converted(*this, v, DbConsts::SInvalidBoolValue, [](const TVariant& x) { return x.AsBoolean(); });
}

TBcd TField::AsBCD() const {
    TVariant v = GetData();
    return v.IsNull() ? Int64ToBcd(0)
                      : Converted(*this, v, DbConsts::SInvalidFloatValue, [](const TVariant& x) { return x.AsBcd(); });
}

// Compares in 64 bits before ToNative narrows the value. For ftSmallint, 40000 is refused here;
// the cast alone would turn it into -25536.
void TField::CheckRange(const TVariant& value, int64_t min, int64_t max) const {
    int64_t v = value.AsInt64();
    if (v < min || v > max)
        throw EDatabaseError(DbFormat(DbConsts::SFieldRangeError,
                                      {std::to_string(v), DisplayName(), std::to_string(min), std::to_string(max)}));
}

// Brings a value to the native kind of the field type. Each case sets invalid before it converts,
// because the catch below uses it to choose the message; a case that leaves it alone reports a
// float error.
TVariant TField::ToNative(const TVariant& value) const {
    if (value.IsNull()) return TVariant::Null();
    const char* invalid = DbConsts::SInvalidFloatValue;
    try {
        switch (Type) {
        case ftString:
        // The limit counts bytes, not characters, and a size of 0 or less means no limit. Longer
        // text is shortened silently rather than refused.
        case ftVarBytes: return FieldSize > 0 ? CutUtf8(value.AsString(), FieldSize) : value.AsString();
        case ftMemo:
        case ftBlob: return value.AsString();
        case ftSmallint:
            invalid = DbConsts::SInvalidIntegerValue;
            CheckRange(value, -32768, 32767);
            return TVariant(static_cast<int16_t>(value.AsInt64()));
        case ftWord:
            invalid = DbConsts::SInvalidIntegerValue;
            CheckRange(value, 0, 65535);
            return TVariant(static_cast<uint16_t>(value.AsInt64()));
        case ftInteger:
        case ftAutoInc:
            invalid = DbConsts::SInvalidIntegerValue;
            CheckRange(value, INT32_MIN, INT32_MAX);
            return TVariant(static_cast<int32_t>(value.AsInt64()));
        case ftLargeint: invalid = DbConsts::SInvalidIntegerValue; return TVariant(value.AsInt64());
        case ftBoolean: invalid = DbConsts::SInvalidBoolValue; return TVariant(value.AsBoolean());
        case ftFloat:
        case ftCurrency: return TVariant(value.AsDouble());
        case ftBCD:
        case ftFMTBcd: return TVariant(value.AsBcd());
        case ftDate:
            invalid = DbConsts::SInvalidDateValue;
            // Drops the time of day: 45000.75 becomes 45000.
            return TVariant::FromDateTime(std::trunc(value.AsDateTime()));
        case ftTime: {
            invalid = DbConsts::SInvalidTimeValue;
            double d = value.AsDateTime();
            // Keeps only the time of day, without sign: both 45000.75 and -1.75 give 0.75.
            return TVariant::FromDateTime(std::fabs(d - std::trunc(d)));
        }
        case ftDateTime: invalid = DbConsts::SInvalidDateValue; return TVariant::FromDateTime(value.AsDateTime());
        case ftUnknown: break;
        }
    } catch (const EVariantError&) {
        throw EDatabaseError(DbFormat(invalid, {value.AsString(), DisplayName()}));
    }
    // Reached for ftUnknown, which has no native kind to convert to. Null never gets this far,
    // since it returned at the top.
    throw EDatabaseError(DbFormat(DbConsts::SFieldTypeMismatch,
                                  {TVariant::KindName(value.VarType()), DisplayName(), FieldTypeName(Type)}));
}

void TField::SetAsVariant(const TVariant& value) {
    TDataSetState state = Owner.State();
    // dsNewValue is accepted besides the two editing states, so a value can also be written while
    // the dataset is switched to that state.
    if (state != dsEdit && state != dsInsert && state != dsNewValue) throw EDatabaseError(DbConsts::SNotEditing);
    // ToNative runs before SetFieldData is entered, so a value that fails to convert leaves the
    // record untouched.
    Owner.SetFieldData(*this, ToNative(value));
}

void TField::SetAsString(const std::string& value) {
    // Text kinds are stored untrimmed, and an empty text stays an empty string instead of becoming
    // Null.
    if (FieldNativeVarType(Type) == varString) {
        SetAsVariant(value);
        return;
    }
    std::string text = Trim(value);
    // The text is already trimmed, so input of spaces alone also sets Null.
    if (text.empty()) {
        Clear();
        return;
    }
    TVariant parsed;
    // Parsing comes before the state check in SetAsVariant, so malformed text is reported as such
    // even when the dataset is not being edited. Text such as 70000 parses for an ftSmallint field
    // and is refused later by CheckRange.
    if (IsIntegerType(Type)) {
        int64_t i;
        if (!TryStrToInt64(text, i))
            throw EDatabaseError(DbFormat(DbConsts::SInvalidIntegerValue, {value, DisplayName()}));
        parsed = TVariant(i);
    } else if (Type == ftFloat || Type == ftCurrency) {
        double d;
        if (!TryStrToFloat(text, d))
            throw EDatabaseError(DbFormat(DbConsts::SInvalidFloatValue, {value, DisplayName()}));
        parsed = TVariant(d);
    } else if (Type == ftBCD || Type == ftFMTBcd) {
        TBcd b;
        if (!TryStrToBcd(text, b)) throw EDatabaseError(DbFormat(DbConsts::SInvalidFloatValue, {value, DisplayName()}));
        parsed = TVariant(b);
    } else if (Type == ftDate || Type == ftTime || Type == ftDateTime) {
        TDateTime d;
        bool ok = Type == ftDate   ? TryStrToDate(text, d)
                  : Type == ftTime ? TryStrToTime(text, d)
                                   : TryStrToDateTime(text, d);
        if (!ok)
            throw EDatabaseError(DbFormat(Type == ftTime ? DbConsts::SInvalidTimeValue : DbConsts::SInvalidDateValue,
                                          {value, DisplayName()}));
        parsed = TVariant::FromDateTime(d);
    } else if (Type == ftBoolean) {
        // Accepts the words that ValueText produces, in any ASCII case, as well as 1 and 0; other
        // text is an error.
        if (SameTextAscii(text, "True") || text == "1") parsed = TVariant(true);
        else if (SameTextAscii(text, "False") || text == "0") parsed = TVariant(false);
        else throw EDatabaseError(DbFormat(DbConsts::SInvalidBoolValue, {value, DisplayName()}));
    } else {
        // Only ftUnknown is left at this point; ToNative then raises the type mismatch error.
        parsed = TVariant(value);
    }
    SetAsVariant(parsed);
}

std::string TField::GetText(bool displayText) const {
    std::string text;
    // The handler starts with an empty text, and whatever it leaves there is the result; the
    // stored value is not filled in for it. The cast is needed because the handler takes a
    // non-const field.
    if (OnGetText) OnGetText(const_cast<TField&>(*this), text, displayText);
    else text = ValueText(displayText);
    return text;
}

void TField::SetText(const std::string& value) {
    // A handler replaces the default write entirely, so it must set the field itself if the value
    // is to change.
    if (OnSetText) OnSetText(*this, value);
    else SetAsString(value);
}

TVariant TField::OldValue() const {
    // GetData reads whichever record the dataset's state selects, so the state is switched just
    // for this read. It must be restored on the exception path too, or later reads would keep
    // returning old values.
    TDataSetState saved = Owner.SetTempState(dsOldValue);
    try {
        TVariant v = GetData();
        Owner.RestoreState(saved);
        return v;
    } catch (...) {
        Owner.RestoreState(saved);
        throw;
    }
}

TVariant TField::NewValue() const {
    // Works as OldValue does, with the same need to restore the state on both paths.
    TDataSetState saved = Owner.SetTempState(dsNewValue);
    try {
        TVariant v = GetData();
        Owner.RestoreState(saved);
        return v;
    } catch (...) {
        Owner.RestoreState(saved);
        throw;
    }
}
