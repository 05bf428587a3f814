/*
 * Checks the conversion between variants, descriptor variables of the database client and column
 * slots, the byte layout a record buffer uses. TestVar supplies a variable with memory of its own,
 * so no connection is needed. Write moves a value into the variable and sets its indicator, Read
 * brings it back as a variant or into a slot, and TSaColumnSlot tells a slot's size and contents.
 * For parameters DeriveParamType must run before Write, because it chooses the type that Write
 * converts to.
 */
#include "dataaccess/TSaVarConv.h"
#include "dataaccess/SaException.h"
#include "dataaccess/TSaColumnSlot.h"
#include "dataaccess/TSaFieldDesc.h"

#include <dblib7.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// One descriptor variable with buffers of its own, as fill_sqlda would give it.
struct TestVar {
    // The variable points into this object, so a TestVar must not be copied or moved. The buffer
    // holds at least 16 bytes filled with 0xEE, which lets a test see bytes that were left alone.
    // The length of sqlname carries the described type, equal to the real one unless given.
    TestVar(int type, int len, int bufferSize = -1, int described = -1) {
        std::memset(&Var, 0, sizeof Var);
        Var.sqltype = int16_t(type | DT_NULLS_ALLOWED);
        Var.sqllen = int16_t(len);
        Var.sqlname.length = int16_t((described < 0 ? type : described) | DT_NULLS_ALLOWED);
        Buffer.assign(size_t(bufferSize >= 0 ? bufferSize : std::max(len, 16)), 0xEE);
        Var.sqldata = Buffer.data();
        Var.sqlind = &Indicator;
    }
    sqlvar Var;
    std::vector<uint8_t> Buffer;
    int16_t Indicator = 0;
};

TBcd Bcd(const char* text) {
    TBcd b;
    // A mistyped literal fails the test here instead of turning into a wrong value further on.
    EXPECT_TRUE(TryStrToBcd(text, b));
    return b;
}

// The kind is checked apart from the value because reading follows the variable's type: an int32_t
// written to a smallint comes back as varSmallint.
struct RoundTrip {
    const char* what;
    int type;
    int len;
    TVariant in;
    TVariant out; // what reading gives back
    TVarType kind;
};

} // namespace

// Sends each value on two trips: into a variable and back, then from that variable through a slot
// into a second variable and back. Both must give the same result.
TEST(TSaVarConv, RoundTripThroughVariableAndSlot) {
    const TDateTime when = EncodeDate(2005, 3, 14) + EncodeTime(9, 5, 7, 0);
    // Day 0 is 1899-12-30, and before it the time of day is subtracted: -1 less 0.25 gives -1.25,
    // which means 06:00 on 29 December.
    const TDateTime old = EncodeDate(1899, 12, 29) - EncodeTime(6, 0, 0, 0);
    const std::string cyr = "Ремонт ходовой части";
    // A varchar's length word leaves three bytes less for text. With 3 + 5 there is room for 5
    // bytes, but Cyrillic letters take two each, so the cut falls back to 4 bytes, "Жи", and no
    // half letter is stored. The binary case needs its explicit length 3 because of the zero
    // inside.
    const RoundTrip cases[] = {
        {"int", DT_INT, 4, TVariant(int32_t(-123456)), TVariant(int32_t(-123456)), varInteger},
        {"smallint", DT_SMALLINT, 2, TVariant(int32_t(-300)), TVariant(int16_t(-300)), varSmallint},
        {"tinyint", DT_TINYINT, 1, TVariant(int32_t(-5)), TVariant(int8_t(-5)), varShortInt},
        {"bigint", DT_BIGINT, 8, TVariant(int64_t(1) << 40), TVariant(int64_t(1) << 40), varInt64},
        {"unsigned int", DT_UNSINT, 4, TVariant(uint32_t(4000000000u)), TVariant(uint32_t(4000000000u)), varLongWord},
        {"unsigned smallint", DT_UNSSMALLINT, 2, TVariant(int32_t(65000)), TVariant(uint16_t(65000)), varWord},
        {"double", DT_DOUBLE, 8, TVariant(1234.5678), TVariant(1234.5678), varDouble},
        {"float", DT_FLOAT, 4, TVariant(2.5), TVariant(2.5f), varSingle},
        {"bit true", DT_BIT, 1, TVariant(true), TVariant(true), varBoolean},
        {"bit false", DT_BIT, 1, TVariant(false), TVariant(false), varBoolean},
        {"date-time", DT_TIMESTAMP_STRUCT, 14, TVariant::FromDateTime(when), TVariant::FromDateTime(when), varDate},
        {"date before 1899-12-30", DT_TIMESTAMP_STRUCT, 14, TVariant::FromDateTime(old), TVariant::FromDateTime(old),
         varDate},
        {"decimal", DT_DECIMAL, DECIMAL_LEN(10, 2), TVariant(Bcd("-12345.67")), TVariant(Bcd("-12345.67")), varBcd},
        {"decimal rescaled (5,2)", DT_DECIMAL, DECIMAL_LEN(5, 2), TVariant(Bcd("123.456")), TVariant(Bcd("123.45")),
         varBcd},
        {"decimal rescaled (4,2)", DT_DECIMAL, DECIMAL_LEN(4, 2), TVariant(Bcd("123.456")), TVariant(Bcd("23.45")),
         varBcd},
        {"varchar, Cyrillic of the full length", DT_VARCHAR, int(cyr.size()) + 3, TVariant(cyr), TVariant(cyr),
         varString},
        {"varchar cut to the length word on a character", DT_VARCHAR, 3 + 5, TVariant("Жигули"), TVariant("Жи"),
         varString},
        {"fixchar", DT_FIXCHAR, 10, TVariant("Ваз"), TVariant("Ваз"), varString},
        {"string", DT_STRING, 10, TVariant("abc"), TVariant("abc"), varString},
        {"binary", DT_BINARY, 8, TVariant(std::string("a\0b", 3)), TVariant(std::string("a\0b", 3)), varString},
        {"null", DT_INT, 4, TVariant::Null(), TVariant::Null(), varNull},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.what);
        TestVar v(c.type, c.len);
        TSaVarConv::Write(v.Var, stNone, c.in);
        // The indicator is the only mark of NULL: -1 for NULL, 0 for a value.
        EXPECT_EQ(v.Indicator, c.in.IsNull() ? -1 : 0);
        if (c.type == DT_FIXCHAR) v.Var.sqllen = int16_t(c.len); // as RestoreCharLengths does

        TVariant read;
        TSaVarConv::Read(v.Var, stNone, read);
        EXPECT_EQ(read.VarType(), c.kind);
        EXPECT_TRUE(read == c.out) << read.AsString() << " / " << c.out.AsString();

        // Through a column slot and back into a fresh variable.
        std::vector<uint8_t> slot(size_t(TSaColumnSlot::SlotSize(v.Var)), 0xAA);
        // No case here is long enough for a slot that owns memory, so nothing has to be freed.
        TSaVarConv::Read(v.Var, stNone, slot.data());
        EXPECT_EQ(TSaColumnSlot::IsNull(slot.data()), c.in.IsNull());
        TestVar copy(c.type, c.len);
        // A wrong starting value that Write must replace. If it stayed at 5 in the null case,
        // reading would give a number instead of Null.
        copy.Indicator = 5;
        TSaVarConv::Write(copy.Var, stNone, slot.data());
        if (c.type == DT_FIXCHAR) copy.Var.sqllen = int16_t(c.len);
        TVariant again;
        TSaVarConv::Read(copy.Var, stNone, again);
        EXPECT_TRUE(again == c.out) << again.AsString();
    }
}

// Packed decimals hold one digit in each half byte and the sign in the last one: C for plus, D for
// minus. At (5,2), 123.456 is cut to the digits 12345 and stored as 12 34 5C. At (4,2) the digits
// 2345 and the sign fill five halves, so a zero goes in front.
TEST(TSaVarConv, PackedDecimalLayout) {
    struct {
        const char* value;
        int precision, scale;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"123.456", 5, 2, {0x12, 0x34, 0x5C}},
        {"123.456", 4, 2, {0x02, 0x34, 0x5C}}, // even precision: a leading zero nibble
        {"-7.5", 3, 1, {0x07, 0x5D}},
        {"0", 1, 0, {0x0C}},
    };
    for (const auto& c : cases) {
        TestVar v(DT_DECIMAL, DECIMAL_LEN(c.precision, c.scale));
        TSaVarConv::Write(v.Var, stNone, TVariant(Bcd(c.value)));
        // Compares only the bytes of the number; the buffer is longer and still holds its filling
        // behind them.
        EXPECT_EQ(std::vector<uint8_t>(v.Buffer.begin(), v.Buffer.begin() + long(c.bytes.size())), c.bytes)
            << c.value << " (" << c.precision << "," << c.scale << ")";
    }
}

TEST(TSaVarConv, DateTimeStructure) {
    TestVar v(DT_TIMESTAMP_STRUCT, 14);
    TSaVarConv::Write(v.Var, stNone, TVariant::FromDateTime(EncodeDate(2024, 1, 31) + EncodeTime(23, 59, 58, 999)));
    sqldatetime st;
    // Copied out rather than cast, since a byte buffer promises no alignment for the structure.
    std::memcpy(&st, v.Buffer.data(), sizeof st);
    EXPECT_EQ(int(st.year), 2024);
    // Months count from zero, so January is 0, while days count from one.
    EXPECT_EQ(int(st.month), 0);
    EXPECT_EQ(int(st.day), 31);
    EXPECT_EQ(int(st.hour), 23);
    EXPECT_EQ(int(st.minute), 59);
    EXPECT_EQ(int(st.second), 58);
    EXPECT_EQ(int(st.microsecond), 0); // milliseconds are dropped
    // The weekday is not worked out: it is 0 although this date was a Wednesday.
    EXPECT_EQ(int(st.day_of_week), 0);
}

TEST(TSaVarConv, FixedTextIsTrimmedAndItsLengthWordFollowsTheValue) {
    TestVar v(DT_FIXCHAR, 10);
    std::memcpy(v.Buffer.data(), "ab        ", 10);
    TVariant read;
    TSaVarConv::Read(v.Var, stNone, read);
    EXPECT_EQ(read.AsString(), "ab");

    TSaVarConv::Write(v.Var, stNone, TVariant("xyz"));
    // Writing shortens the length word to the value, from 10 to 3. It has to be set back before
    // the variable is used for a longer text, which is what RestoreCharLengths is for.
    EXPECT_EQ(v.Var.sqllen, 3);
    // The rest of the field is filled with zeros, so nothing of the earlier "ab" and its blanks
    // remains.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(v.Buffer.data()), 10), std::string("xyz\0\0\0\0\0\0\0", 10));
}

TEST(TSaVarConv, TranslatorConvertsTextButNotBinary) {
    TestVar text(DT_VARCHAR, 13);
    TSaVarConv::Write(text.Var, stCp866, TVariant("Лада"));
    // A varchar starts with its length in two bytes, low byte first. In code page 866 the four
    // letters take one byte each, hence 4 and then four bytes of text.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text.Buffer.data()), 6), std::string("\x04\0\x8B\xA0\xA4\xA0", 6));
    TVariant read;
    TSaVarConv::Read(text.Var, stCp866, read);
    EXPECT_EQ(read.AsString(), "Лада");

    TestVar bin(DT_BINARY, 13);
    TSaVarConv::Write(bin.Var, stCp866, TVariant("Лада"));
    // Binary data keeps its UTF-8 bytes, two for each of the four letters, so the length is 8.
    EXPECT_EQ(bin.Buffer[0], 8);
}

TEST(TSaVarConv, ShortSlotKeepsWhatFitsAndLongSlotOwnsACopy) {
    // Length 12 leaves 9 bytes for text. "Волга" needs 10, so the last letter is dropped whole and
    // 8 bytes are kept. The slot takes 15 bytes, three more than the variable's length.
    TestVar shortVar(DT_VARCHAR, 12);
    TSaVarConv::Write(shortVar.Var, stNone, TVariant("Волга"));
    std::vector<uint8_t> slot(size_t(TSaColumnSlot::SlotSize(shortVar.Var)));
    EXPECT_EQ(slot.size(), 15u);
    TSaVarConv::Read(shortVar.Var, stNone, slot.data());
    EXPECT_EQ(TSaColumnSlot::Bytes(slot.data()), "Волг");

    // A hundred Cyrillic letters (a journal name at its full length) fit a short slot whole.
    std::string name;
    for (int i = 0; i < 100; ++i) name += "Ж";
    // The 100 letters take 200 bytes, well within the 300 this variable has for text.
    TestVar nameVar(DT_VARCHAR, 303);
    TSaVarConv::Write(nameVar.Var, stNone, TVariant(name));
    EXPECT_FALSE(TSaColumnSlot::IsLong(nameVar.Var));
    std::vector<uint8_t> nameSlot(size_t(TSaColumnSlot::SlotSize(nameVar.Var)));
    TSaVarConv::Read(nameVar.Var, stNone, nameSlot.data());
    EXPECT_EQ(TSaColumnSlot::Bytes(nameSlot.data()), name);

    // With 766 bytes of text the variable's length is 769, one more than a short slot can hold.
    std::string big(766, 'z');
    TestVar longVar(DT_VARCHAR, 769);
    TSaVarConv::Write(longVar.Var, stNone, TVariant(big));
    EXPECT_TRUE(TSaColumnSlot::IsLong(longVar.Var));
    std::vector<uint8_t> longSlot(size_t(TSaColumnSlot::SlotSize(longVar.Var)));
    EXPECT_EQ(int(longSlot.size()), TSaColumnSlot::LongSlotSize);
    TSaVarConv::Read(longVar.Var, stNone, longSlot.data());
    EXPECT_EQ(TSaColumnSlot::Bytes(longSlot.data()), big);
    // The long slot has its own copy of the text, which must be released by this call; afterwards
    // the slot reads as null.
    TSaColumnSlot::FreeLong(longSlot.data());
    EXPECT_TRUE(TSaColumnSlot::IsNull(longSlot.data()));
}

// A number's slot is one byte larger than the value kept in it. A tinyint is kept in two bytes and
// a float in eight, hence 3 and 9. Text is short up to 765 bytes, which for a varchar means a
// length of 768 with its three extra bytes, and longer text gets the fixed LongSlotSize.
TEST(TSaVarConv, SlotSizes) {
    struct {
        int type, len, size;
        bool isLong;
    } cases[] = {
        {DT_TIMESTAMP_STRUCT, 14, 9, false},
        {DT_VARCHAR, 768, 771, false},
        {DT_VARCHAR, 769, TSaColumnSlot::LongSlotSize, true},
        {DT_FIXCHAR, 765, 768, false},
        {DT_STRING, 766, TSaColumnSlot::LongSlotSize, true},
        {DT_DOUBLE, 8, 9, false},
        {DT_FLOAT, 4, 9, false},
        {DT_DECIMAL, DECIMAL_LEN(10, 2), 35, false},
        {DT_INT, 4, 5, false},
        {DT_UNSINT, 4, 5, false},
        {DT_SMALLINT, 2, 3, false},
        {DT_UNSSMALLINT, 2, 3, false},
        {DT_TINYINT, 1, 3, false},
        {DT_BIGINT, 8, 9, false},
        {DT_UNSBIGINT, 8, 9, false},
        {DT_BIT, 1, 2, false},
        {DT_LONGVARCHAR, 0, TSaColumnSlot::LongSlotSize, true},
    };
    for (const auto& c : cases) {
        TestVar v(c.type, c.len);
        EXPECT_EQ(TSaColumnSlot::SlotSize(v.Var), c.size) << c.type << "/" << c.len;
        EXPECT_EQ(TSaColumnSlot::IsLong(v.Var), c.isLong) << c.type << "/" << c.len;
    }
    // The variable itself is a short varchar, but it was described as a long one, and the
    // description decides.
    TestVar shortWithLongDescription(DT_VARCHAR, 0, 16, DT_LONGVARCHAR);
    EXPECT_TRUE(TSaColumnSlot::IsLong(shortWithLongDescription.Var));
    EXPECT_TRUE(TSaVarConv::IsLongData(shortWithLongDescription.Var));

    // A plain DT_DATE has no slot form: asking for its size raises an error that names the type
    // number.
    TestVar date(DT_DATE, 10);
    try {
        TSaColumnSlot::SlotSize(date.Var);
        FAIL();
    } catch (const SaException& e) {
        EXPECT_STREQ(e.what(), "Тип поля не поддерживается: SQLType=384");
        EXPECT_EQ(e.ErrorKind, 2);
    }
}

TEST(TSaVarConv, NullComesFromAMissingOrNegativeIndicator) {
    TestVar v(DT_INT, 4);
    v.Indicator = -1;
    std::vector<uint8_t> slot(5, 0);
    TSaVarConv::Read(v.Var, stNone, slot.data());
    EXPECT_TRUE(TSaColumnSlot::IsNull(slot.data()));
    // A missing indicator pointer means NULL as well, whatever the buffer holds. The variant
    // starts at 1, so Null has to be assigned and cannot be left over.
    v.Var.sqlind = nullptr;
    TVariant read(int32_t(1));
    TSaVarConv::Read(v.Var, stNone, read);
    EXPECT_TRUE(read.IsNull());
    // Writing NULL without an indicator leaves the buffer alone.
    TSaVarConv::Write(v.Var, stNone, TVariant::Null());
    EXPECT_EQ(v.Buffer[0], 0xEE);
}

// Shows which type an untyped parameter takes from its value. Small signed integers widen to
// DT_INT and small unsigned ones to DT_UNSINT, and currency goes as a double. Text length counts
// bytes: "Ока" is 6 as DT_FIXCHAR and 7 as DT_STRING, which adds a terminating zero, while empty
// text still gets length 1. At 32767 bytes that extra zero no longer fits the 16-bit length, so
// the text becomes DT_LONGVARCHAR with its length held at 32767.
TEST(TSaVarConv, ParameterTypeFollowsTheValue) {
    struct {
        TVariant value;
        bool blankPaddingOff;
        int type, len;
    } cases[] = {
        {TVariant(int8_t(1)), false, DT_INT, 4},
        {TVariant(int16_t(1)), false, DT_INT, 4},
        {TVariant(int32_t(1)), false, DT_INT, 4},
        {TVariant(1.5f), false, DT_DOUBLE, 8},
        {TVariant(1.5), false, DT_DOUBLE, 8},
        {TVariant::FromCurrency(125000), false, DT_DOUBLE, 8},
        {TVariant::FromDateTime(1.5), false, DT_TIMESTAMP_STRUCT, 14},
        {TVariant("Ока"), false, DT_FIXCHAR, 6},
        {TVariant(""), false, DT_FIXCHAR, 1},
        {TVariant("Ока"), true, DT_STRING, 7},
        {TVariant(std::string(40000, 'x')), false, DT_LONGVARCHAR, 32767},
        {TVariant(std::string(32767, 'x')), false, DT_FIXCHAR, 32767},
        {TVariant(std::string(32767, 'x')), true, DT_LONGVARCHAR, 32767},
        {TVariant(true), false, DT_BIT, 1},
        {TVariant(uint8_t(1)), false, DT_UNSINT, 4},
        {TVariant(uint16_t(1)), false, DT_UNSINT, 4},
        {TVariant(uint32_t(1)), false, DT_UNSINT, 4},
        {TVariant(int64_t(1)), false, DT_BIGINT, 8},
        {TVariant(Bcd("123.45")), false, DT_DECIMAL, DECIMAL_LEN(5, 2)},
    };
    for (const auto& c : cases) {
        TestVar v(0, 0);
        v.Var.sqltype = DT_NULLS_ALLOWED;
        // Before a value is written, the indicator word holds the flags that describe the
        // parameter, and DeriveParamType is called while they are still there.
        v.Indicator = DT_DESCRIBE_INPUT | DT_PROCEDURE_IN;
        TSaParam p("P");
        p.SetValue(c.value);
        TSaVarConv::DeriveParamType(v.Var, p, c.blankPaddingOff, stNone);
        // The bit that allows nulls stays set next to the derived type, so compare with both.
        EXPECT_EQ(v.Var.sqltype, c.type | DT_NULLS_ALLOWED) << TVariant::KindName(c.value.VarType());
        EXPECT_EQ(v.Var.sqllen, c.len) << TVariant::KindName(c.value.VarType());
    }

    // A Null leaves the variable untyped; a typed variable is left alone.
    TestVar untouched(0, 0);
    untouched.Var.sqltype = DT_NULLS_ALLOWED;
    untouched.Indicator = DT_DESCRIBE_INPUT;
    TSaParam nullParam("N");
    TSaVarConv::DeriveParamType(untouched.Var, nullParam, false, stNone);
    EXPECT_EQ(untouched.Var.sqltype, DT_NULLS_ALLOWED);
    // This variable already has a type, so the text value must not change it to a character type.
    TestVar typed(DT_INT, 4);
    typed.Indicator = DT_DESCRIBE_INPUT;
    nullParam.SetValue(TVariant("x"));
    TSaVarConv::DeriveParamType(typed.Var, nullParam, false, stNone);
    EXPECT_EQ(typed.Var.sqltype, DT_INT | DT_NULLS_ALLOWED);

    // From a column slot: the column's type.
    TSaFieldDesc column;
    // A bound parameter takes type and length from the column's description; the zeroed slot is
    // given no value of its own here.
    column.SqlType = DT_DECIMAL;
    column.SqlLen = DECIMAL_LEN(12, 2);
    uint8_t slot[35] = {};
    TSaParam fromColumn("C");
    fromColumn.BindColumn(&column, slot);
    TestVar c(0, 0);
    c.Indicator = DT_DESCRIBE_INPUT;
    TSaVarConv::DeriveParamType(c.Var, fromColumn, false, stNone);
    EXPECT_EQ(c.Var.sqltype, DT_DECIMAL | DT_NULLS_ALLOWED);
    EXPECT_EQ(c.Var.sqllen, DECIMAL_LEN(12, 2));
}

TEST(TSaVarConv, LongTextParameterIsRefusedOnWriting) {
    TestVar v(0, 0);
    v.Indicator = DT_DESCRIBE_INPUT;
    TSaParam p("P");
    p.SetValue(TVariant(std::string(40000, 'x')));
    // Deriving the type succeeds and gives DT_LONGVARCHAR; the refusal comes only from Write, so a
    // caller has to expect the exception there.
    TSaVarConv::DeriveParamType(v.Var, p, false, stNone);
    try {
        TSaVarConv::Write(v.Var, stNone, p.Value());
        FAIL();
    } catch (const SaException& e) {
        EXPECT_STREQ(e.what(), "Тип поля не поддерживается: SQLType=456");
        EXPECT_EQ(e.ErrorKind, 2);
    }
}

// Either input flag alone means input. Input together with DT_PROCEDURE_OUT means both ways, the
// output flag alone means output, and no flag leaves the direction unknown. The flags share the
// word that later serves as the null indicator, so the direction has to be read before a value is
// written.
TEST(TSaVarConv, DirectionFromTheIndicatorWord) {
    struct {
        uint16_t flags;
        TSaParamDirection dir;
    } cases[] = {
        {DT_DESCRIBE_INPUT, pdInput},
        {DT_PROCEDURE_IN, pdInput},
        {DT_DESCRIBE_INPUT | DT_PROCEDURE_OUT, pdInputOutput},
        {DT_PROCEDURE_OUT, pdOutput},
        {0, pdUnknown},
    };
    for (const auto& c : cases) {
        TestVar v(DT_INT, 4);
        v.Indicator = int16_t(c.flags);
        EXPECT_EQ(TSaVarConv::Direction(v.Var), c.dir) << c.flags;
    }
}

TEST(TSaVarConv, ValueThatCannotBeConvertedRaisesSaException) {
    TestVar v(DT_INT, 4);
    // Text that is no number cannot go into an integer variable, and the failure must surface as
    // SaException, the same type the other conversion errors use.
    EXPECT_THROW(TSaVarConv::Write(v.Var, stNone, TVariant("не число")), SaException);
}
