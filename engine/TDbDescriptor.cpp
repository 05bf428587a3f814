/*
 * Allocates descriptor areas and moves values between their variables and TDbValue. A descriptor
 * from Alloc is one block: the variables, then the indicators, then a table of the buffers that
 * Fill made, found again through sqln. The mark in sqldaid tells such blocks from a caller's own,
 * which Fill and the two freeing functions leave alone. Read turns a variable into a value, with
 * dates brought to the canonical text, and Write converts a value to the variable's type,
 * reporting cut text through its result and the indicator.
 */
#include "TDbDescriptor.h"

#include "TDbDate.h"
#include "TDbException.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace dblib {

namespace {

// Behind the variables: sqln indicators, then (aligned) sqln pointers to the buffers that
// Fill allocated.
size_t IndicatorsAt(unsigned n) { return (size_t)SQLDA_SIZE(n); }
// Rounds up to pointer alignment, since the indicators before the table take two bytes apiece and
// may end between two pointer positions.
size_t OwnedAt(unsigned n) {
    size_t at = IndicatorsAt(n) + n * sizeof(int16_t);
    return (at + alignof(void*) - 1) / alignof(void*) * alignof(void*);
}
size_t BlockSize(unsigned n) { return OwnedAt(n) + n * sizeof(void*); }

// Descriptors made by Alloc carry this mark after "SQLDA"; static ones made by a caller do not.
constexpr char kOwnMark[] = "SQLDA  \x01";

// The place depends on sqln, so sqln must keep the value Alloc gave it; sqld may change freely.
void** Owned(sqlda* da) { return reinterpret_cast<void**>(reinterpret_cast<char*>(da) + OwnedAt(da->sqln)); }
// Compares all eight bytes, while Check compares only the first five and so accepts a caller's
// descriptor too.
bool IsOwn(const sqlda* da) { return std::memcmp(da->sqldaid, kOwnMark, 8) == 0; }

// Frees the recorded pointers rather than sqldata, which a caller may have pointed at memory of
// its own. Clearing the entries lets Fill run again on the same descriptor.
void FreeBuffers(sqlda* da) {
    if (!IsOwn(da)) return;
    void** owned = Owned(da);
    for (int i = 0; i < da->sqln; ++i) {
        std::free(owned[i]);
        owned[i] = nullptr;
    }
}

std::string NumberText(const TDbValue& v) {
    char buf[64];
    if (v.kind == TDbValue::Int) std::snprintf(buf, sizeof buf, "%lld", (long long)v.i);
    else std::snprintf(buf, sizeof buf, "%.15g", v.d);
    return buf;
}

// The bytes of a value as text or binary.
std::string_view Bytes(const TDbValue& v, std::string& tmp) {
    if (v.kind == TDbValue::Text || v.kind == TDbValue::Blob) return v.s;
    tmp = NumberText(v);
    return tmp;
}

// Text must be a number as a whole, with trailing blanks allowed: '12 ' gives 12, while '12a' and
// an empty text fail. The text is copied first because strtod needs a terminating zero.
bool ToDouble(const TDbValue& v, double& out) {
    switch (v.kind) {
    case TDbValue::Int: out = (double)v.i; return true;
    case TDbValue::Real: out = v.d; return true;
    case TDbValue::Text: {
        std::string s(v.s);
        char* end = nullptr;
        out = std::strtod(s.c_str(), &end);
        while (end && *end == ' ') ++end;
        return end && end != s.c_str() && *end == 0;
    }
    default: return false;
    }
}

// Integers pass straight through, as a double would lose digits above 2^53. Other values are
// rounded with halves away from zero, so 2.5 gives 3 and -2.5 gives -3. The limit of 9.2e18 lies
// just inside the int64_t range, which keeps llround within what it can return.
bool ToInt(const TDbValue& v, int64_t& out) {
    if (v.kind == TDbValue::Int) {
        out = v.i;
        return true;
    }
    double d;
    if (!ToDouble(v, d) || std::isnan(d) || d > 9.2e18 || d < -9.2e18) return false;
    out = (int64_t)std::llround(d);
    return true;
}

// Builds the unscaled digits as text, then packs two to a byte with the sign in the last
// half-byte. Too many digits for the precision throw SQLE_VALUE_TOO_LONG before anything is
// written to data.
void PackDecimal(void* data, int len, const TDbValue& v) {
    int p = DECIMAL_PRECISION(len), s = DECIMAL_SCALE(len);
    if (p <= 0) p = 1;
    double d;
    std::string digits;
    bool negative = false;
    if (v.kind == TDbValue::Int) {
        negative = v.i < 0;
        char buf[32];
        // Adding 1 before the negation and again after it avoids overflow for the smallest
        // int64_t, whose magnitude does not fit in a signed value.
        std::snprintf(buf, sizeof buf, "%llu", (unsigned long long)(negative ? -(v.i + 1) + 1ULL : (uint64_t)v.i));
        // Scaling an integer means appending zeros: 12 at scale 2 becomes 1200.
        digits = buf + std::string((size_t)s, '0');
    } else {
        if (!ToDouble(v, d) || std::isnan(d) || std::isinf(d)) throw TDbException(SQLE_CONVERSION_ERROR, NumberText(v));
        negative = d < 0;
        std::vector<char> buf(400);
        // The printing rounds to the scale, and dropping the point leaves the unscaled number:
        // 12.345 at scale 1 prints as 12.3 and gives 123.
        std::snprintf(buf.data(), buf.size(), "%.*f", s, std::fabs(d));
        for (char c : std::string(buf.data()))
            if (c != '.') digits += c;
    }
    // For a zero nothing but '0' is found, npos is cut down to the size and the digits become
    // empty. Leading zeros therefore do not count against the precision.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    if ((int)digits.size() > p) throw TDbException(SQLE_VALUE_TOO_LONG, NumberText(v));
    // A small negative that rounds to zero, such as -0.001 at scale 2, is stored with the plus
    // sign.
    if (digits.empty()) negative = false;
    int bytes = DECIMAL_BYTES(p), nibbles = bytes * 2;
    auto* out = static_cast<unsigned char*>(data);
    std::memset(out, 0, (size_t)bytes);
    // Digits right-aligned before the sign nibble.
    for (size_t k = 0; k < digits.size(); ++k) {
        // n counts half-bytes from the left; an even n is the high half of its byte. In two bytes
        // the digits 123 go to n = 0, 1 and 2, so -123 is stored as 12 3D.
        int n = nibbles - 2 - (int)(digits.size() - 1 - k);
        int val = digits[k] - '0';
        out[n / 2] |= (unsigned char)(n % 2 ? val : val << 4);
    }
    out[bytes - 1] |= negative ? 0x0D : 0x0C;
}

TDbValue UnpackDecimal(const void* data, int len, std::string& storage) {
    int p = DECIMAL_PRECISION(len), s = DECIMAL_SCALE(len);
    if (p <= 0) p = 1;
    int bytes = DECIMAL_BYTES(p), nibbles = bytes * 2;
    auto* in = static_cast<const unsigned char*>(data);
    std::string digits;
    for (int n = 0; n < nibbles - 1; ++n) {
        int val = n % 2 ? in[n / 2] & 0x0F : in[n / 2] >> 4;
        // A half-byte above 9 is not a digit and is taken as 9, so that the text stays numeric.
        digits += (char)('0' + std::min(val, 9));
    }
    // Both 0x0D and 0x0B are read as minus, though PackDecimal writes 0x0D; other sign values read
    // as plus.
    bool negative = (in[bytes - 1] & 0x0F) == 0x0D || (in[bytes - 1] & 0x0F) == 0x0B;
    if (s > 0 && s < (int)digits.size()) digits.insert(digits.size() - (size_t)s, ".");
    storage = (negative ? "-" : "") + digits;
    if (s == 0) {
        char* end = nullptr;
        long long i = std::strtoll(storage.c_str(), &end, 10);
        // Eighteen digits fit int64_t whatever they are. The count includes leading zeros from the
        // padding, so it follows the field's width and not the number; wider fields become a
        // double.
        if (end && *end == 0 && digits.size() <= 18) return TDbValue::OfInt(i);
    }
    return TDbValue::OfReal(std::strtod(storage.c_str(), nullptr));
}

// Text given by a DATE/TIME/TIMESTAMP input: stored in the canonical form when it parses.
TDbValue DateValue(std::string_view text, std::string& storage) {
    // Text that does not parse is passed on as it came, without an error. When it does parse, the
    // value refers to storage, which must outlive it.
    TDbDateTime dt;
    if (TDbDate::Parse(text, dt)) {
        storage = TDbDate::Canonical(dt);
        return TDbValue::OfText(storage);
    }
    return TDbValue::OfText(text);
}

// With a positive length the text may fill its buffer without a terminating zero; otherwise the
// zero is required.
size_t TextLength(const char* p, int len) { return len > 0 ? strnlen(p, (size_t)len) : std::strlen(p); }

} // namespace

sqlda* TDbDescriptor::Alloc(unsigned int count) {
    // The count is kept in sqln, which has 16 bits with a sign.
    if (count > 32767) return nullptr;
    // The zeroed block matters: FreeBuffers may run before Fill and then finds null pointers,
    // which free accepts.
    void* block = std::calloc(1, BlockSize(count));
    if (!block) return nullptr;
    auto* da = static_cast<sqlda*>(block);
    std::memcpy(da->sqldaid, kOwnMark, 8);
    da->sqldabc = SQLDA_SIZE(count);
    da->sqln = (int16_t)count;
    da->sqld = 0;
    auto* ind = reinterpret_cast<int16_t*>(static_cast<char*>(block) + IndicatorsAt(count));
    for (unsigned i = 0; i < count; ++i) da->sqlvar[i].sqlind = &ind[i];
    return da;
}

// Must agree with what Write stores: two length bytes before VARCHAR and BINARY, four before the
// long types, and at least one byte for the terminating zero of texts.
size_t TDbDescriptor::BufferSize(int type, int len) {
    switch (type & DT_TYPES) {
    case DT_DATE:
    case DT_TIME:
    case DT_TIMESTAMP:
    case DT_FIXCHAR:
    case DT_STRING: return (size_t)std::max(len, 1);
    case DT_TIMESTAMP_STRUCT: return sizeof(sqldatetime);
    case DT_VARCHAR:
    case DT_BINARY: return (size_t)std::max(len, 0) + 2;
    case DT_LONGVARCHAR:
    case DT_LONGBINARY: return len > 0 ? (size_t)len + 4 : 0;
    case DT_DOUBLE:
    case DT_BIGINT:
    case DT_UNSBIGINT: return 8;
    case DT_FLOAT:
    case DT_INT:
    case DT_UNSINT: return 4;
    case DT_SMALLINT:
    case DT_UNSSMALLINT: return 2;
    case DT_TINYINT:
    case DT_BIT: return 1;
    case DT_DECIMAL: return (size_t)DECIMAL_BYTES(std::max(DECIMAL_PRECISION(len), 1));
    default: return len > 0 ? (size_t)len : 0;
    }
}

bool TDbDescriptor::Fill(sqlda* da) {
    if (!IsOwn(da)) return true;
    // Buffers of an earlier Fill go first, so a descriptor can be described and filled again for
    // another statement. Pointers taken from its sqldata are then no longer valid.
    FreeBuffers(da);
    void** owned = Owned(da);
    int n = std::min(da->sqld, da->sqln);
    for (int i = 0; i < n; ++i) {
        sqlvar& v = da->sqlvar[i];
        size_t size = BufferSize(v.sqltype, v.sqllen);
        v.sqldata = nullptr;
        if (size == 0) continue;
        // The record is made before the size of the next variable is looked at, so after a failure
        // FreeFilled still finds the buffers made so far.
        owned[i] = std::calloc(1, size);
        if (!owned[i]) return false;
        v.sqldata = owned[i];
    }
    return true;
}

void TDbDescriptor::Free(sqlda* da) {
    // Releases the block alone, and with it the record of buffers; after Fill, FreeFilled is the
    // call that releases those too.
    if (da && IsOwn(da)) std::free(da);
}

void TDbDescriptor::FreeFilled(sqlda* da) {
    if (!da || !IsOwn(da)) return;
    FreeBuffers(da);
    std::free(da);
}

void TDbDescriptor::Check(const sqlda* da) {
    if (!da || std::memcmp(da->sqldaid, "SQLDA", 5) != 0 || da->sqln < 0 || da->sqld < 0)
        throw TDbException(SQLE_INVALID_DESCRIPTOR);
}

TDbValue TDbDescriptor::Read(const sqlvar& var, std::string& storage) {
    // The indicator counts only when the type has the nulls-allowed bit; without that bit a
    // negative indicator is ignored and the data is read.
    if ((var.sqltype & DT_NULLS_ALLOWED) && var.sqlind && *var.sqlind < 0) return TDbValue::OfNull();
    if (!var.sqldata) return TDbValue::OfNull();
    const char* p = static_cast<const char*>(var.sqldata);
    int len = var.sqllen;
    switch (var.sqltype & DT_TYPES) {
    case DT_TIMESTAMP_STRUCT: {
        sqldatetime st;
        // Copied with memcpy, here and for the numbers below, because sqldata need not be aligned
        // for the type.
        std::memcpy(&st, p, sizeof st);
        TDbDateTime dt;
        if (!TDbDate::FromStruct(st, dt)) throw TDbException(SQLE_CONVERSION_ERROR, "дата");
        storage = TDbDate::Canonical(dt);
        return TDbValue::OfText(storage);
    }
    case DT_DATE:
    case DT_TIME:
    case DT_TIMESTAMP: return DateValue(std::string_view(p, TextLength(p, len)), storage);
    case DT_VARCHAR:
    case DT_BINARY: {
        uint16_t n;
        std::memcpy(&n, p, 2);
        // The length prefix is limited to the declared length: a prefix of 50 in a VARCHAR of 20
        // reads 20 bytes.
        size_t size = std::min<size_t>(n, (size_t)std::max(len, 0));
        std::string_view s(p + 2, size);
        return (var.sqltype & DT_TYPES) == DT_BINARY ? TDbValue::OfBlob(s) : TDbValue::OfText(s);
    }
    // Stops at a zero byte if there is one; blanks that pad the field stay part of the value.
    case DT_FIXCHAR: return TDbValue::OfText(std::string_view(p, strnlen(p, (size_t)std::max(len, 0))));
    case DT_STRING: return TDbValue::OfText(std::string_view(p, TextLength(p, len)));
    case DT_LONGVARCHAR:
    case DT_LONGBINARY: {
        uint32_t n;
        std::memcpy(&n, p, 4);
        std::string_view s(p + 4, len > 0 ? std::min<size_t>(n, (size_t)len) : n);
        return (var.sqltype & DT_TYPES) == DT_LONGBINARY ? TDbValue::OfBlob(s) : TDbValue::OfText(s);
    }
    case DT_DOUBLE: {
        double d;
        std::memcpy(&d, p, 8);
        return TDbValue::OfReal(d);
    }
    case DT_FLOAT: {
        float f;
        std::memcpy(&f, p, 4);
        return TDbValue::OfReal(f);
    }
    case DT_DECIMAL: return UnpackDecimal(p, len, storage);
    case DT_INT: {
        int32_t x;
        std::memcpy(&x, p, 4);
        return TDbValue::OfInt(x);
    }
    case DT_UNSINT: {
        uint32_t x;
        std::memcpy(&x, p, 4);
        return TDbValue::OfInt(x);
    }
    case DT_SMALLINT: {
        int16_t x;
        std::memcpy(&x, p, 2);
        return TDbValue::OfInt(x);
    }
    case DT_UNSSMALLINT: {
        uint16_t x;
        std::memcpy(&x, p, 2);
        return TDbValue::OfInt(x);
    }
    case DT_TINYINT: return TDbValue::OfInt((int8_t)p[0]);
    case DT_BIGINT: {
        int64_t x;
        std::memcpy(&x, p, 8);
        return TDbValue::OfInt(x);
    }
    case DT_UNSBIGINT: {
        uint64_t x;
        std::memcpy(&x, p, 8);
        // Values above INT64_MAX do not fit the integer kind and become doubles, which keeps their
        // size but not their last digits.
        return x > (uint64_t)INT64_MAX ? TDbValue::OfReal((double)x) : TDbValue::OfInt((int64_t)x);
    }
    case DT_BIT: return TDbValue::OfInt(p[0] != 0);
    default: throw TDbException(SQLE_INVALID_DESCRIPTOR);
    }
}

bool TDbDescriptor::Write(sqlvar& var, const TDbValue& v) {
    int type = var.sqltype & DT_TYPES;
    int len = var.sqllen;
    if (v.IsNull()) {
        // The data buffer is left as it was, so a caller has to look at the indicator before the
        // data.
        if (var.sqlind) *var.sqlind = -1;
        return false;
    }
    if (var.sqlind) *var.sqlind = 0;
    if (!var.sqldata) return false;
    char* p = static_cast<char*>(var.sqldata);
    std::string tmp;
    bool cut = false;
    // Shortens to the room and records the full length in the indicator, capped at what 16 bits
    // hold. 'abcdef' in a DT_STRING of length 4 leaves 'abc', indicator 6 and a result of true.
    auto cutTo = [&](std::string_view s, size_t room) {
        if (s.size() <= room) return s;
        cut = true;
        if (var.sqlind) *var.sqlind = (int16_t)std::min<size_t>(s.size(), 32767);
        return s.substr(0, room);
    };
    switch (type) {
    case DT_TIMESTAMP_STRUCT:
    case DT_DATE:
    case DT_TIME:
    case DT_TIMESTAMP: {
        TDbDateTime dt;
        std::string_view text = Bytes(v, tmp);
        if (!TDbDate::Parse(text, dt)) throw TDbException(SQLE_CONVERSION_ERROR, std::string(text));
        if (type == DT_TIMESTAMP_STRUCT) {
            sqldatetime st;
            TDbDate::ToStruct(dt, st);
            std::memcpy(p, &st, sizeof st);
            break;
        }
        // The variable's type sets the form, not the stored text: the bare date '2024-03-05' is
        // written to a DT_TIMESTAMP as '2024-03-05 00:00:00'.
        std::string out = type == DT_DATE   ? TDbDate::DateText(dt)
                          : type == DT_TIME ? TDbDate::TimeText(dt)
                                            : TDbDate::TimestampText(dt);
        std::string_view s = cutTo(out, (size_t)std::max(len - 1, 0));
        std::memcpy(p, s.data(), s.size());
        p[s.size()] = 0;
        break;
    }
    case DT_VARCHAR:
    case DT_BINARY: {
        std::string_view s = cutTo(Bytes(v, tmp), (size_t)std::max(len, 0));
        uint16_t n = (uint16_t)s.size();
        std::memcpy(p, &n, 2);
        std::memcpy(p + 2, s.data(), s.size());
        break;
    }
    case DT_FIXCHAR: {
        std::string_view s = cutTo(Bytes(v, tmp), (size_t)std::max(len, 0));
        std::memcpy(p, s.data(), s.size());
        // Padded with blanks to the full length and without a terminating zero.
        std::memset(p + s.size(), ' ', (size_t)std::max(len, 0) - s.size());
        break;
    }
    case DT_STRING: {
        std::string_view s = cutTo(Bytes(v, tmp), (size_t)std::max(len - 1, 0));
        std::memcpy(p, s.data(), s.size());
        p[s.size()] = 0;
        break;
    }
    case DT_LONGVARCHAR:
    case DT_LONGBINARY: {
        // Without a length BufferSize gives no buffer either, so there is no room to write even
        // the prefix.
        if (len <= 0) break;
        std::string_view s = cutTo(Bytes(v, tmp), (size_t)len);
        uint32_t n = (uint32_t)s.size();
        std::memcpy(p, &n, 4);
        std::memcpy(p + 4, s.data(), s.size());
        break;
    }
    case DT_DOUBLE:
    case DT_FLOAT: {
        double d;
        if (!ToDouble(v, d)) throw TDbException(SQLE_CONVERSION_ERROR, std::string(Bytes(v, tmp)));
        if (type == DT_DOUBLE) std::memcpy(p, &d, 8);
        else {
            float f = (float)d;
            std::memcpy(p, &f, 4);
        }
        break;
    }
    case DT_DECIMAL: PackDecimal(p, len, v); break;
    case DT_INT:
    case DT_UNSINT:
    case DT_SMALLINT:
    case DT_UNSSMALLINT:
    case DT_TINYINT:
    case DT_BIGINT:
    case DT_UNSBIGINT:
    case DT_BIT: {
        int64_t i;
        if (!ToInt(v, i)) throw TDbException(SQLE_CONVERSION_ERROR, std::string(Bytes(v, tmp)));
        if (type == DT_INT || type == DT_UNSINT) {
            int32_t x = (int32_t)i;
            std::memcpy(p, &x, 4);
        } else if (type == DT_SMALLINT || type == DT_UNSSMALLINT) {
            int16_t x = (int16_t)i;
            std::memcpy(p, &x, 2);
        } else if (type == DT_TINYINT) p[0] = (char)(int8_t)i;
        else if (type == DT_BIT) p[0] = i != 0;
        else std::memcpy(p, &i, 8);
        break;
    }
    default: throw TDbException(SQLE_INVALID_DESCRIPTOR);
    }
    return cut;
}

} // namespace dblib
