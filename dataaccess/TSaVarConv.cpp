/*
 * Moves values between the engine's sqlvar variables and the program's two forms of them, a
 * TVariant and a record's column slot. The paired Read and Write overloads switch on the
 * variable's current type and share the helpers for text, dates and packed decimals, so a change
 * for one type often concerns several switches. Text passes through the translator, binary data
 * does not. Read raises for long data, which comes in through ReadLong. Direction and
 * DeriveParamType take describe flags from the indicator, which Write overwrites, so they have to
 * run before it.
 */
#include "dataaccess/TSaVarConv.h"

#include "dataaccess/SaException.h"
#include "dataaccess/SaMessages.h"
#include "dataaccess/SaTranslate.h"
#include "dataaccess/TSaColumnSlot.h"
#include "dataaccess/TSaFieldDesc.h"

#include <dblib7.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

using Slot = TSaColumnSlot;

[[noreturn]] void Unsupported(const sqlvar& var) {
    RaiseSaError(SaException::ekGateway, 0,
                 SaFormat(SaMsg::UnsupportedType, "SQLType=" + std::to_string(Slot::CurrentType(var))));
}

[[noreturn]] void UnsupportedKind(TVarType kind) {
    char code[16];
    // Eight hex digits and the terminating zero fit the 16 bytes.
    std::snprintf(code, sizeof code, "%08X", unsigned(kind));
    RaiseSaError(SaException::ekGateway, 0, SaFormat(SaMsg::UnsupportedType, std::string("VarType=") + code));
}

template <typename T> T Load(const void* data) {
    T value;
    // Copying bytes works at any alignment, which a cast pointer would not.
    std::memcpy(&value, data, sizeof(T));
    return value;
}

template <typename T> void Store(void* data, T value) { std::memcpy(data, &value, sizeof(T)); }

bool IsTextType(int type) { return type == DT_VARCHAR || type == DT_FIXCHAR || type == DT_STRING; }

// The bytes a short text or binary variable holds, as the engine left them.
std::string_view VarBytes(const sqlvar& var) {
    const char* p = static_cast<const char*>(var.sqldata);
    // A negative length counts as no room.
    size_t len = size_t(std::max<int>(var.sqllen, 0));
    switch (Slot::CurrentType(var)) {
    case DT_VARCHAR:
    case DT_BINARY: {
        size_t n = Load<uint16_t>(p);
        // The two leading bytes hold the count, but it is capped by the buffer: with sqllen 12 and
        // a count of 50, 10 bytes are taken.
        return std::string_view(p + 2, std::min(n, len >= 2 ? len - 2 : 0));
    }
    case DT_FIXCHAR: {
        // Trailing blanks and zero bytes are padding here, so a value of blanks alone reads as an
        // empty text.
        size_t n = len;
        while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\0')) --n;
        return std::string_view(p, n);
    }
    // Ends at the first zero byte, or at the buffer's length if there is none.
    case DT_STRING: return std::string_view(p, strnlen(p, len));
    }
    return {};
}

// A numeric value read from a variable, for both targets.
struct TNumber {
    enum { Int, UInt, Real, Bcd, Bit } Kind;
    int64_t I = 0;
    double D = 0;
    TBcd B;
};

// Converts a value for a variable; conversion failures become SaException.
template <typename F> auto Converted(F f) -> decltype(f()) {
    try {
        // The conversion has to run inside this try, which is why callers pass a lambda and not a
        // converted value.
        return f();
    } catch (const EVariantError& e) {
        RaiseSaError(SaException::ekCheck, 0, e.what());
    }
}

void SetIndicator(sqlvar& var, int16_t value) {
    // The indicator is optional; without one there is nowhere to note NULL.
    if (var.sqlind) *var.sqlind = value;
}

// Writes program text or bytes into a character or binary variable.
void WriteBytes(sqlvar& var, TSaTranslator translator, std::string_view source) {
    int type = Slot::CurrentType(var);
    bool text = IsTextType(type);
    // Translated before cutting, because the room is counted in the engine's bytes and translation
    // may change the length.
    std::string engine = text ? SaToEngineText(source, translator) : std::string(source);
    auto fit = [&](int room) {
        size_t max = size_t(std::max(room, 0));
        return text ? TSaVarConv::CutText(engine, max) : std::string_view(engine).substr(0, max);
    };
    char* p = static_cast<char*>(var.sqldata);
    switch (type) {
    case DT_VARCHAR:
    case DT_BINARY: {
        // Leaves out the two count bytes and one more: sqllen 13 takes at most 10 bytes of data.
        std::string_view s = fit(var.sqllen - 3);
        Store<uint16_t>(p, uint16_t(s.size()));
        std::memcpy(p + 2, s.data(), s.size());
        break;
    }
    case DT_FIXCHAR: {
        // The clearing and the fit below both need the full length, so they come before sqllen is
        // reduced to the bytes written. "ABC" in a variable of 10 leaves sqllen at 3.
        std::memset(p, 0, size_t(std::max<int>(var.sqllen, 0)));
        std::string_view s = fit(var.sqllen);
        var.sqllen = int16_t(s.size());
        std::memcpy(p, s.data(), s.size());
        break;
    }
    case DT_STRING: {
        std::memset(p, 0, size_t(std::max<int>(var.sqllen, 0)));
        // The byte held back stays zero from the memset and terminates the string.
        std::string_view s = fit(var.sqllen - 1);
        std::memcpy(p, s.data(), s.size());
        break;
    }
    }
}

// Writes a number into a numeric variable of any width.
void WriteNumber(sqlvar& var, int64_t i, double d, bool isReal) {
    void* p = var.sqldata;
    int64_t whole = isReal ? int64_t(d) : i;
    switch (Slot::CurrentType(var)) {
    case DT_DOUBLE: Store<double>(p, isReal ? d : double(i)); break;
    case DT_FLOAT: Store<float>(p, float(isReal ? d : double(i))); break;
    case DT_INT:
    // Signed and unsigned variables of one width share a branch since their bit patterns agree: -1
    // is stored as four FF bytes either way.
    case DT_UNSINT: Store<uint32_t>(p, uint32_t(whole)); break;
    case DT_SMALLINT:
    case DT_UNSSMALLINT: Store<uint16_t>(p, uint16_t(whole)); break;
    case DT_TINYINT: Store<uint8_t>(p, uint8_t(whole)); break;
    case DT_BIGINT:
    case DT_UNSBIGINT: Store<int64_t>(p, whole); break;
    case DT_BIT: Store<uint8_t>(p, whole != 0); break;
    }
}

} // namespace

std::string_view TSaVarConv::CutText(std::string_view text, size_t max) {
    if (text.size() <= max) return text;
    // text[max] exists because the text is longer than max. For the bytes 61 D0 B6 and max 2, B6
    // is a continuation byte, so n goes back to 1 and just 61 is kept.
    size_t n = max;
    // Step back over continuation bytes to the start of the character that did not fit.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

// A variable without an indicator reads as NULL.
bool TSaVarConv::IsNull(const sqlvar& var) { return !var.sqlind || *var.sqlind < 0; }

bool TSaVarConv::IsLongData(const sqlvar& var) {
    int type = Slot::CurrentType(var), described = Slot::DescribedType(var);
    if (type == DT_LONGVARCHAR || type == DT_LONGBINARY) return true;
    // A long column may be fetched through a short variable; the described type still tells that
    // it is long.
    return (type == DT_VARCHAR || type == DT_BINARY) && (described == DT_LONGVARCHAR || described == DT_LONGBINARY);
}

TDateTime TSaVarConv::ReadDateTime(const void* data) {
    sqldatetime st;
    std::memcpy(&st, data, sizeof st);
    // The structure counts months from 0, so January is 0 there and 1 for EncodeDate.
    TDateTime date = EncodeDate(st.year, st.month + 1, st.day);
    TDateTime time = EncodeTime(st.hour, st.minute, st.second, 0);
    // In a negative TDateTime the fraction still counts forward within the day, so it is
    // subtracted: day -1 at 06:00 is -1.25.
    return date >= 0 ? date + time : date - time;
}

void TSaVarConv::WriteDateTime(void* data, TDateTime value) {
    int year, month, day, hour, minute, second, msec;
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, minute, second, msec);
    sqldatetime st;
    // Clears the fields not set below too; the milliseconds are not passed on.
    std::memset(&st, 0, sizeof st);
    st.year = int16_t(year);
    st.month = uint8_t(month - 1);
    st.day = uint8_t(day);
    st.hour = uint8_t(hour);
    st.minute = uint8_t(minute);
    st.second = uint8_t(second);
    std::memcpy(data, &st, sizeof st);
}

TBcd TSaVarConv::UnpackDecimal(const void* data, int16_t len) {
    // Packed decimal holds two digits per byte with the sign in the last nibble. With scale 2,
    // 123.45 at precision 5 is 12 34 5C, and 12.34 at precision 4 is 01 23 4C.
    int precision = std::clamp<int>(DECIMAL_PRECISION(len), 1, TBcd::MaxDigits);
    int scale = std::min<int>(DECIMAL_SCALE(len), precision);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // Nibble k of the packed value; an even precision starts with a zero nibble.
    auto nibble = [&](int k) { return k % 2 == 0 ? p[k / 2] >> 4 : p[k / 2] & 0x0F; };
    int lead = precision % 2 == 0 ? 1 : 0;
    TBcd bcd;
    bcd.Precision = uint8_t(precision);
    for (int i = 0; i < precision; ++i) bcd.SetDigit(i, nibble(lead + i));
    // Just the nibble D means minus; other sign nibbles read as plus.
    bool negative = nibble(lead + precision) == 0xD;
    // The scale sits in the low bits and the sign in 0x80, so a negative value with two decimals
    // gives 0x82.
    bcd.SignSpecialPlaces = uint8_t(scale | (negative ? 0x80 : 0));
    return bcd;
}

void TSaVarConv::PackDecimal(void* data, int16_t len, const TBcd& value) {
    int precision = std::clamp<int>(DECIMAL_PRECISION(len), 1, TBcd::MaxDigits);
    int scale = std::min<int>(DECIMAL_SCALE(len), precision);
    // Brings the digits to the variable's own precision and scale, so that digit i belongs at
    // nibble lead + i.
    TBcd fitted = BcdRescale(value, precision, scale);
    uint8_t* p = static_cast<uint8_t*>(data);
    // Needed because put only ORs nibbles in.
    std::memset(p, 0, size_t(DECIMAL_BYTES(precision)));
    auto put = [&](int k, int v) { p[k / 2] |= uint8_t(k % 2 == 0 ? v << 4 : v); };
    int lead = precision % 2 == 0 ? 1 : 0;
    bool zero = true;
    for (int i = 0; i < precision; ++i) {
        int digit = fitted.Digit(i);
        zero = zero && digit == 0;
        put(lead + i, digit);
    }
    // Zero is always written with a plus sign, including a small negative value whose remaining
    // digits are all 0 after rescaling.
    put(lead + precision, fitted.IsNegative() && !zero ? 0xD : 0xC);
}

void TSaVarConv::Read(const sqlvar& var, TSaTranslator translator, TVariant& value) {
    // Must precede the long check, so that a NULL long column gives Null instead of raising.
    if (IsNull(var)) {
        value = TVariant::Null();
        return;
    }
    if (IsLongData(var)) Unsupported(var);
    const void* p = var.sqldata;
    switch (Slot::CurrentType(var)) {
    case DT_TIMESTAMP_STRUCT: value = TVariant::FromDateTime(ReadDateTime(p)); return;
    case DT_VARCHAR:
    case DT_FIXCHAR:
    case DT_STRING: value = TVariant(SaFromEngineText(VarBytes(var), translator)); return;
    case DT_BINARY: value = TVariant(std::string(VarBytes(var))); return;
    case DT_DOUBLE: value = TVariant(Load<double>(p)); return;
    case DT_FLOAT: value = TVariant(Load<float>(p)); return;
    case DT_DECIMAL: value = TVariant(UnpackDecimal(p, var.sqllen)); return;
    case DT_INT: value = TVariant(Load<int32_t>(p)); return;
    case DT_SMALLINT: value = TVariant(Load<int16_t>(p)); return;
    case DT_TINYINT: value = TVariant(Load<int8_t>(p)); return;
    case DT_BIGINT:
    case DT_UNSBIGINT: value = TVariant(Load<int64_t>(p)); return;
    case DT_UNSINT: value = TVariant(Load<uint32_t>(p)); return;
    case DT_UNSSMALLINT: value = TVariant(Load<uint16_t>(p)); return;
    case DT_BIT: value = TVariant(Load<uint8_t>(p) != 0); return;
    }
    Unsupported(var);
}

void TSaVarConv::Read(const sqlvar& var, TSaTranslator translator, uint8_t* slot) {
    bool isLong = Slot::IsLong(var);
    int size = Slot::SlotSize(var);
    if (IsNull(var)) {
        // Overwrites the slot without looking at it, so a heap copy it still owns must be freed
        // beforehand. Zeroing the value bytes also leaves nothing of the previous record behind.
        std::memset(slot, 0, size_t(size));
        slot[0] = Slot::ssNull | (isLong ? Slot::ssLong : 0);
        return;
    }
    if (IsLongData(var)) Unsupported(var);
    const void* p = var.sqldata;
    int type = Slot::CurrentType(var);
    slot[0] = 0;
    switch (type) {
    case DT_TIMESTAMP_STRUCT: Slot::Put<double>(slot, ReadDateTime(p)); return;
    case DT_VARCHAR:
    case DT_FIXCHAR:
    case DT_STRING:
    case DT_BINARY: {
        std::string bytes =
            type == DT_BINARY ? std::string(VarBytes(var)) : SaFromEngineText(VarBytes(var), translator);
        // The type of the slot, not of the variable, decides between a heap copy and bytes stored
        // in place.
        if (isLong) {
            Slot::SetLong(slot, bytes);
        } else {
            // Text is cut here at a character boundary after translation, since the translated
            // length is what has to fit.
            size_t room = size_t(std::min(size - Slot::ShortHeader, Slot::ShortMaxBytes));
            Slot::SetShort(slot, size - Slot::ShortHeader,
                           type == DT_BINARY ? std::string_view(bytes) : CutText(bytes, room));
        }
        return;
    }
    case DT_DOUBLE: Slot::Put<double>(slot, Load<double>(p)); return;
    // Widened to double, the form TSaSlotValue reads for float fields.
    case DT_FLOAT: Slot::Put<double>(slot, Load<float>(p)); return;
    case DT_DECIMAL: Slot::Put<TBcd>(slot, UnpackDecimal(p, var.sqllen)); return;
    case DT_INT:
    case DT_UNSINT: Slot::Put<uint32_t>(slot, Load<uint32_t>(p)); return;
    case DT_SMALLINT:
    case DT_UNSSMALLINT: Slot::Put<uint16_t>(slot, Load<uint16_t>(p)); return;
    // Stored as 16 bits with the sign kept; the slot overload of Write narrows it back.
    case DT_TINYINT: Slot::Put<int16_t>(slot, Load<int8_t>(p)); return;
    case DT_BIGINT:
    case DT_UNSBIGINT: Slot::Put<int64_t>(slot, Load<int64_t>(p)); return;
    case DT_BIT: Slot::Put<uint8_t>(slot, Load<uint8_t>(p) != 0); return;
    }
    Unsupported(var);
}

void TSaVarConv::ReadLong(std::string_view bytes, bool isNull, bool isText, TSaTranslator translator, TVariant& value) {
    // An empty long value becomes Null in a variant, while the slot overload below keeps it as an
    // empty value that is not NULL.
    if (isNull || bytes.empty()) {
        value = TVariant::Null();
        return;
    }
    value = TVariant(isText ? SaFromEngineText(bytes, translator) : std::string(bytes));
}

void TSaVarConv::ReadLong(std::string_view bytes, bool isNull, bool isText, TSaTranslator translator, uint8_t* slot) {
    if (isNull) {
        // Clears the pointer as well, so no stale address stays in a NULL slot.
        std::memset(slot, 0, size_t(Slot::LongSlotSize));
        slot[0] = Slot::ssNull | Slot::ssLong;
        return;
    }
    Slot::SetLong(slot, isText ? SaFromEngineText(bytes, translator) : std::string(bytes));
}

void TSaVarConv::Write(sqlvar& var, TSaTranslator translator, const TVariant& value) {
    if (value.IsNull()) {
        // NULL travels in the indicator alone; the data and its length stay untouched.
        SetIndicator(var, -1);
        return;
    }
    SetIndicator(var, 0);
    void* p = var.sqldata;
    int type = Slot::CurrentType(var);
    switch (type) {
    case DT_TIMESTAMP_STRUCT: WriteDateTime(p, Converted([&] { return value.AsDateTime(); })); return;
    case DT_VARCHAR:
    case DT_BINARY:
    case DT_FIXCHAR:
    case DT_STRING: WriteBytes(var, translator, Converted([&] { return value.AsString(); })); return;
    case DT_DECIMAL: PackDecimal(p, var.sqllen, Converted([&] { return value.AsBcd(); })); return;
    case DT_DOUBLE:
    case DT_FLOAT: WriteNumber(var, 0, Converted([&] { return value.AsDouble(); }), true); return;
    // Compared with True instead of converted: whatever does not compare equal is stored as 0.
    case DT_BIT: WriteNumber(var, value == TVariant(true) ? 1 : 0, 0, false); return;
    case DT_INT:
    case DT_UNSINT:
    case DT_SMALLINT:
    case DT_UNSSMALLINT:
    case DT_TINYINT:
    case DT_BIGINT:
    case DT_UNSBIGINT: WriteNumber(var, Converted([&] { return value.AsInt64(); }), 0, false); return;
    }
    Unsupported(var);
}

void TSaVarConv::Write(sqlvar& var, TSaTranslator translator, const uint8_t* slot) {
    if (Slot::IsNull(slot)) {
        SetIndicator(var, -1);
        return;
    }
    SetIndicator(var, 0);
    void* p = var.sqldata;
    // The variable's type also fixes how many bytes are read from the slot, so it must match the
    // column type the slot was laid out for.
    switch (Slot::CurrentType(var)) {
    case DT_TIMESTAMP_STRUCT: WriteDateTime(p, Slot::Get<double>(slot)); return;
    case DT_VARCHAR:
    case DT_BINARY:
    case DT_FIXCHAR:
    case DT_STRING: WriteBytes(var, translator, Slot::Bytes(slot)); return;
    case DT_DECIMAL: PackDecimal(p, var.sqllen, Slot::Get<TBcd>(slot)); return;
    case DT_DOUBLE:
    case DT_FLOAT: WriteNumber(var, 0, Slot::Get<double>(slot), true); return;
    case DT_INT:
    case DT_UNSINT: Store<uint32_t>(p, Slot::Get<uint32_t>(slot)); return;
    case DT_SMALLINT:
    case DT_UNSSMALLINT: Store<uint16_t>(p, Slot::Get<uint16_t>(slot)); return;
    // Slots hold this type as 16 bits, see Read.
    case DT_TINYINT: Store<uint8_t>(p, uint8_t(Slot::Get<int16_t>(slot))); return;
    case DT_BIGINT:
    case DT_UNSBIGINT: Store<int64_t>(p, Slot::Get<int64_t>(slot)); return;
    case DT_BIT: Store<uint8_t>(p, Slot::Get<uint8_t>(slot)); return;
    }
    Unsupported(var);
}

TSaParamDirection TSaVarConv::Direction(const sqlvar& var) {
    if (!var.sqlind) return pdUnknown;
    // After a describe the indicator carries flag bits instead of a NULL mark; unsigned keeps the
    // top bit from acting as a sign.
    uint16_t flags = uint16_t(*var.sqlind);
    bool in = (flags & (DT_DESCRIBE_INPUT | DT_PROCEDURE_IN)) != 0;
    bool out = (flags & DT_PROCEDURE_OUT) != 0;
    return in && out ? pdInputOutput : in ? pdInput : out ? pdOutput : pdUnknown;
}

void TSaVarConv::DeriveParamType(sqlvar& var, const TSaParam& param, bool blankPaddingOff, TSaTranslator translator) {
    // Applies just to described inputs for which the engine gave no length; a variable with a
    // length keeps its type.
    if (!var.sqlind || !(uint16_t(*var.sqlind) & DT_DESCRIBE_INPUT) || var.sqllen != 0) return;
    int type = -1, len = 0;
    if (param.FromColumn()) {
        // The mask strips the extra bits from the type; the nullable bit is put back at the end.
        type = param.Column()->SqlType & DT_TYPES;
        len = param.Column()->SqlLen;
    } else {
        const TVariant& v = param.Value();
        switch (v.VarType()) {
        case varEmpty:
        // NULL says nothing about the type, so the variable stays as described.
        case varNull: return;
        case varShortInt:
        case varSmallint:
        case varInteger: type = DT_INT, len = 4; break;
        case varSingle:
        case varDouble:
        case varCurrency: type = DT_DOUBLE, len = 8; break;
        case varDate: type = DT_TIMESTAMP_STRUCT, len = sizeof(sqldatetime); break;
        case varString: {
            // Measured after translation, as WriteBytes measures its room.
            size_t bytes = SaToEngineText(v.AsString(), translator).size();
            if (blankPaddingOff) {
                // Room for the terminating zero the writer keeps.
                type = DT_STRING, len = int(bytes) + 1;
                // 32767 bytes plus the zero would be 32768, more than the 16-bit sqllen can hold,
                // so the type becomes long. Five bytes give length 6, and the writer uses 5 of
                // them.
                if (bytes >= 32767) type = DT_LONGVARCHAR, len = 32767;
            } else {
                // No byte is held back for this type, so 32767 bytes still fit. An empty text gets
                // length 1 rather than 0.
                type = DT_FIXCHAR, len = std::max<int>(int(std::min<size_t>(bytes, 32768)), 1);
                if (bytes >= 32768) type = DT_LONGVARCHAR, len = 32767;
            }
            break;
        }
        case varBoolean: type = DT_BIT, len = 1; break;
        case varByte:
        case varWord:
        case varLongWord: type = DT_UNSINT, len = 4; break;
        case varInt64: type = DT_BIGINT, len = 8; break;
        case varBcd: {
            TBcd b = v.AsBcd();
            // The length of a decimal packs the precision in the low byte and the scale in the
            // high one: precision 3 with scale 1 gives 3 + 256 = 259.
            type = DT_DECIMAL, len = b.Precision | (b.Scale() << 8);
            break;
        }
        default: UnsupportedKind(v.VarType());
        }
    }
    var.sqltype = int16_t(type | DT_NULLS_ALLOWED);
    var.sqllen = int16_t(len);
}
