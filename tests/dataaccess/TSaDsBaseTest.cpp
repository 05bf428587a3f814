/*
 * Exercises the statement and cursor class against a live connection: storing and reading values
 * of many column types, long text, cursor names and movement, parameters and column descriptions.
 * Work follows one path: Prepare or OpenCursor with a text and flags, Fetch to reach a row, then
 * ReadColumn into a variant or a raw slot. Rows are written either by ExecSql with parsed
 * parameters or by WriteColumn and PutRow on an open cursor. The last test uses an object without
 * a connection, where the calls have no effect.
 */
#include "SaDbFixture.h"

#include "dataaccess/TSaColumnSlot.h"

#include <dblib7.h>

#include <vector>

namespace {

// The conversion's result is not looked at, so pass only well-formed decimal text.
TBcd Bcd(const char* text) {
    TBcd b;
    TryStrToBcd(text, b);
    return b;
}

class TSaDsBaseTest : public SaDbFixture {
protected:
    // The fixture's own SetUp must run first, because it prepares the Db that is connected here.
    void SetUp() override {
        SaDbFixture::SetUp();
        Db.SetActive(true);
    }

    // Every value of column v of table `table`, in insertion order.
    std::vector<TVariant> Column(const std::string& table) {
        std::vector<TVariant> values;
        TSaDsBase ds(&Db.DbBase());
        ds.OpenCursor("select v from " + table + " order by id", TSaDsBase::cfNoScroll, nullptr);
        // Steps one row forward at a time; the first call reaches row one, as an opened cursor
        // stands before its first row.
        while (ds.Fetch(true, false, 1) == TSaDsBase::fsOk) {
            TVariant v;
            ds.ReadColumn(true, 0, stNone, v);
            values.push_back(v);
        }
        return values;
    }

    void InsertByParameter(const std::string& table, const TVariant& value) {
        TSaParams params;
        // Replaces :v by a positional marker and creates params[0], so it has to come before
        // SetValue.
        std::string sql = params.ParseParams("insert into " + table + " (v) values (:v)");
        params[0].SetValue(value);
        TSaDsBase ds(&Db.DbBase());
        ds.ExecSql(sql, &params);
        EXPECT_EQ(ds.RowCount(), 1);
    }

    // Adds a row without an insert statement: the value goes into the cursor's variable and PutRow
    // sends that variable as a new row. RestoreCharLengths then puts back the length words that
    // writing fixed-length text may have shortened. No fetch is needed first.
    void InsertThroughCursor(const std::string& table, const TVariant& value) {
        TSaDsBase ds(&Db.DbBase());
        ds.OpenCursor("select v from " + table, TSaDsBase::cfDynamicScroll, nullptr);
        ds.WriteColumn(true, 0, stNone, value);
        ds.PutRow();
        ds.RestoreCharLengths();
        EXPECT_EQ(ds.RowCount(), 1);
    }
};

// One column type with the value written and the value expected back. The two differ only where a
// numeric column is too narrow for its input.
struct TypeCase {
    const char* what;
    const char* decl;
    TVariant in;
    TVariant out;
    bool byParameter; // also inserted as a parameter (the engine then types the value itself)
};

} // namespace

TEST_F(TSaDsBaseTest, RoundTripOfEveryTypeWithNulls) {
    const TDateTime day = EncodeDate(2006, 11, 30);
    const TDateTime moment = EncodeDate(2006, 11, 30) + EncodeTime(17, 45, 12, 0);
    // The column length counts characters: these 20, three of them blanks, fill varchar(20)
    // although they take 37 bytes in UTF-8.
    const std::string cyr20 = "Замена масла и фильт"; // 20 letters
    // Rescaling cuts and does not round: 123.456 becomes 123.45 in numeric(5,2). In numeric(4,2)
    // only two digits are left before the point, so the leading 1 goes too and 23.45 remains.
    // Those two cases skip the parameter route.
    const TypeCase cases[] = {
        {"integer", "integer", TVariant(int32_t(-2000000000)), TVariant(int32_t(-2000000000)), true},
        {"smallint", "smallint", TVariant(int16_t(-32000)), TVariant(int16_t(-32000)), true},
        {"bigint", "bigint", TVariant(int64_t(1) << 50), TVariant(int64_t(1) << 50), true},
        {"double", "double", TVariant(1234.125), TVariant(1234.125), true},
        {"bit", "bit", TVariant(true), TVariant(true), true},
        {"varchar, Cyrillic of full length", "varchar(20)", TVariant(cyr20), TVariant(cyr20), true},
        {"char, trimmed", "char(10)", TVariant("ab"), TVariant("ab"), true},
        {"date", "date", TVariant::FromDateTime(day), TVariant::FromDateTime(day), true},
        {"timestamp", "timestamp", TVariant::FromDateTime(moment), TVariant::FromDateTime(moment), true},
        {"numeric", "numeric(12,2)", TVariant(Bcd("-1234567.89")), TVariant(Bcd("-1234567.89")), true},
        {"numeric (5,2) rescaled", "numeric(5,2)", TVariant(Bcd("123.456")), TVariant(Bcd("123.45")), false},
        {"numeric (4,2) rescaled", "numeric(4,2)", TVariant(Bcd("123.456")), TVariant(Bcd("23.45")), false},
    };
    int n = 0;
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string table = "t" + std::to_string(++n);
        Exec("create table " + table + " (id integer primary key, v " + c.decl + ")");
        InsertThroughCursor(table, c.in);
        InsertThroughCursor(table, TVariant::Null());
        if (c.byParameter) {
            InsertByParameter(table, c.in);
            InsertByParameter(table, TVariant::Null());
        }
        std::vector<TVariant> values = Column(table);
        // Both routes insert the value and then a NULL, so even positions hold values and odd ones
        // NULLs. The parameter route adds the second pair.
        ASSERT_EQ(values.size(), c.byParameter ? 4u : 2u);
        for (size_t i = 0; i < values.size(); ++i) {
            if (i % 2 == 0) {
                EXPECT_TRUE(values[i] == c.out) << i << ": " << values[i].AsString() << " / " << c.out.AsString();
            } else {
                EXPECT_TRUE(values[i].IsNull()) << i;
            }
        }
    }
}

TEST_F(TSaDsBaseTest, LongTextIsReadInPieces) {
    Exec("create table tl (id integer primary key, v long varchar)");
    std::string part;
    // Alternates one-byte and two-byte characters, so a piece can end inside a letter and must
    // still be joined correctly. The 5000 characters take 7500 bytes.
    for (int i = 0; i < 5000; ++i) part += i % 2 ? "Ж" : "z";
    InsertByParameter("tl", TVariant(part));
    InsertByParameter("tl", TVariant::Null());
    // The text is grown in the database because a parameter of the full size would be refused.
    // Three doublings take 7500 bytes to 60000; the NULL row stays NULL, as NULL joined to NULL is
    // NULL.
    for (int i = 0; i < 3; ++i) Exec("update tl set v = v || v");
    std::string whole;
    for (int i = 0; i < 8; ++i) whole += part;

    TSaDsBase ds(&Db.DbBase());
    ds.OpenCursor("select v from tl order by id", TSaDsBase::cfNoScroll, nullptr);
    ASSERT_EQ(ds.Fetch(true, false, 1), TSaDsBase::fsOk);
    TVariant v;
    ds.ReadColumn(true, 0, stNone, v);
    EXPECT_EQ(v.AsString().size(), whole.size());
    EXPECT_TRUE(v.AsString() == whole);

    std::vector<TSaFieldDesc> descs;
    ASSERT_EQ(ds.DescribeColumns(descs), 1);
    EXPECT_TRUE(descs[0].IsLong);
    EXPECT_EQ(descs[0].FieldType, ftMemo);
    // SlotSize is the room the column needs in a record buffer; for long text the slot refers to a
    // separately allocated copy.
    std::vector<uint8_t> slot(size_t(descs[0].SlotSize));
    ds.ReadColumn(true, 0, stNone, slot.data());
    EXPECT_EQ(TSaColumnSlot::Bytes(slot.data()), whole);
    // The slot owns that copy. It has to be released before the slot is filled again for the next
    // row, or the memory is lost.
    TSaColumnSlot::FreeLong(slot.data());

    ASSERT_EQ(ds.Fetch(true, false, 1), TSaDsBase::fsOk);
    ds.ReadColumn(true, 0, stNone, v);
    EXPECT_TRUE(v.IsNull());
    ds.ReadColumn(true, 0, stNone, slot.data());
    EXPECT_TRUE(TSaColumnSlot::IsNull(slot.data()));
    EXPECT_EQ(ds.Fetch(true, false, 1), TSaDsBase::fsNotFound);
}

// The refusal is raised on the client while the parameter is being written, hence kind 2 rather
// than an engine code, and the table stays empty.
TEST_F(TSaDsBaseTest, LongStringParameterIsRefused) {
    Exec("create table tl (id integer primary key, v long varchar)");
    try {
        InsertByParameter("tl", TVariant(std::string(40000, 'x')));
        FAIL();
    } catch (const SaException& e) {
        EXPECT_STREQ(e.what(), "Тип поля не поддерживается: SQLType=456");
        EXPECT_EQ(e.ErrorKind, 2);
    }
    EXPECT_EQ(Value("select count(*) from tl").AsInteger(), 0);
}

// Objects on one connection draw their numbers from a common sequence. Same text and flags keep
// the number, while other flags or a Prepare after UnPrepare take the next one. If a starts at 5,
// b gets 6, a gets 7 for the new flags and 8 after UnPrepare.
TEST_F(TSaDsBaseTest, CursorNamesNeverRepeat) {
    TSaDsBase a(&Db.DbBase()), b(&Db.DbBase());
    auto number = [](const TSaDsBase& ds) {
        EXPECT_EQ(ds.CursorName().rfind("st", 0), 0u);
        return std::stoi(ds.CursorName().substr(2));
    };
    a.Prepare("select 1 from sysinfo", 0, nullptr);
    int first = number(a);
    EXPECT_GE(first, 1);
    b.Prepare("select 2 from sysinfo", 0, nullptr);
    EXPECT_EQ(number(b), first + 1);
    a.Prepare("select 1 from sysinfo", 0, nullptr); // same text: same statement and cursor
    EXPECT_EQ(number(a), first);
    a.Prepare("select 1 from sysinfo", TSaDsBase::cfNoScroll, nullptr);
    EXPECT_EQ(number(a), first + 2);
    a.UnPrepare();
    EXPECT_EQ(a.CursorName(), "");
    EXPECT_EQ(a.StmtNo(), 0);
    a.Prepare("select 1 from sysinfo", 0, nullptr);
    EXPECT_EQ(number(a), first + 3);
}

// Counts requests to compare the cost of opening the same cursor again. Only differences from the
// no-scroll cursor are checked, so the cost common to all three kinds does not matter: a dynamic
// cursor takes one more request, an insensitive one two more.
TEST_F(TSaDsBaseTest, ReopeningMovesScrollingCursorsBackToTheStart) {
    Exec("create table t (id integer primary key, v integer)");
    Exec("insert into t (v) values (1)");
    Exec("insert into t (v) values (2)");
    int requests = 0;
    Db.OnStartRequest = [&](TSaDb*) { ++requests; };
    auto reopenRequests = [&](int flags) {
        TSaDsBase ds(&Db.DbBase());
        ds.OpenCursor("select v from t order by id", flags, nullptr);
        EXPECT_EQ(ds.Fetch(true, false, 1), TSaDsBase::fsOk);
        int before = requests;
        ds.OpenCursor("select v from t order by id", flags, nullptr);
        // Taken before the next Fetch, so that the requests of that fetch are not counted.
        int used = requests - before;
        // The reopened cursor starts before its first row.
        EXPECT_EQ(ds.Fetch(true, false, 1), TSaDsBase::fsOk);
        TVariant v;
        ds.ReadColumn(true, 0, stNone, v);
        EXPECT_EQ(v.AsInteger(), 1);
        return used;
    };
    int noScroll = reopenRequests(TSaDsBase::cfNoScroll);
    EXPECT_EQ(reopenRequests(TSaDsBase::cfDynamicScroll) - noScroll, 1);
    EXPECT_EQ(reopenRequests(TSaDsBase::cfInsensitive) - noScroll, 2);
}

TEST_F(TSaDsBaseTest, FetchStatusesAndPositions) {
    Exec("create table t (id integer primary key, v integer)");
    for (int i = 1; i <= 3; ++i) Exec("insert into t (v) values (" + std::to_string(i * 10) + ")");
    TSaDsBase ds(&Db.DbBase());
    // A cursor that is not open reports that no row was found instead of raising; the same holds
    // after CloseCursor.
    EXPECT_EQ(ds.Fetch(true, false, 1), TSaDsBase::fsNotFound); // not open
    ds.OpenCursor("select v from t order by id", TSaDsBase::cfDynamicScroll, nullptr);
    TVariant v;
    // With true as second argument the number is a position, counted from the end when negative,
    // so -1 reaches the last row, 30. With false it is a step from the current row.
    ASSERT_EQ(ds.Fetch(true, true, -1), TSaDsBase::fsOk);
    ds.ReadColumn(true, 0, stNone, v);
    EXPECT_EQ(v.AsInteger(), 30);
    EXPECT_EQ(ds.Fetch(true, false, 1), TSaDsBase::fsNotFound);
    // An absolute position still works after the cursor has run past the end.
    ASSERT_EQ(ds.Fetch(true, true, 2), TSaDsBase::fsOk);
    ds.ReadColumn(true, 0, stNone, v);
    EXPECT_EQ(v.AsInteger(), 20);
    ds.CloseCursor();
    EXPECT_FALSE(ds.CursorOpen());
    EXPECT_EQ(ds.Fetch(true, false, 1), TSaDsBase::fsNotFound);
}

TEST_F(TSaDsBaseTest, ParametersKeepTheirValuesWhenTheTextReordersThem) {
    Exec("create table t (id integer primary key, a integer, b varchar(10))");
    TSaParams params;
    TSaDsBase ds(&Db.DbBase());
    // The text is parsed before ExecSql starts, so ExecSql already sees the new parameter list
    // through the pointer. Parameters without a value are sent as NULL.
    ds.ExecSql(params.ParseParams("insert into t (a, b) values (:a, :b)"), &params); // two NULLs
    params[0].SetValue(TVariant(int32_t(5)));
    params[1].SetValue(TVariant("пять"));
    // The markers now come in the order b, a. Values stay with their names, so 5 still lands in a
    // and the text in b.
    ds.ExecSql(params.ParseParams("insert into t (b, a) values (:b, :a)"), &params);
    EXPECT_EQ(ds.RowCount(), 1);
    EXPECT_EQ(Value("select b from t where a = 5").AsString(), "пять");
    ds.ExecSql(params.ParseParams("update t set b = :b where a is null"), &params);
    EXPECT_EQ(ds.RowCount(), 1);
    // Two rows match: the one inserted with the text and the NULL row that the update has just
    // filled.
    EXPECT_EQ(Value("select count(*) from t where b = 'пять'").AsInteger(), 2);
}

TEST_F(TSaDsBaseTest, DescribeColumnsGivesFieldDefinitions) {
    Exec("create table t (i integer, s smallint, n numeric(10,2), w numeric(20,6), c varchar(30), f char(5), "
         "d date, ts timestamp, x double, b bit, l long varchar, g bigint, name varchar(100), v varchar(300))");
    TSaDsBase ds(&Db.DbBase());
    ds.Prepare("select i, s, n, w, c, f, d, ts, x, b, l, g, name, v from t", 0, nullptr);
    std::vector<TSaFieldDesc> d;
    ASSERT_EQ(ds.DescribeColumns(d), 14);
    // A journal name of 100 characters is a string field; past 255 characters text is long.
    const TFieldType types[] = {ftInteger,  ftSmallint, ftBCD,     ftFMTBcd, ftString,   ftString, ftDate,
                                ftDateTime, ftFloat,    ftBoolean, ftMemo,   ftLargeint, ftString, ftBlob};
    // Slots lie one after another without gaps, so each offset is the sum of the sizes before it:
    // i takes 5 bytes, s starts at 5 and takes 3, and n starts at 8.
    int offset = 0;
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(d[size_t(i)].FieldType, types[i]) << d[size_t(i)].Name;
        EXPECT_EQ(d[size_t(i)].Index, i);
        EXPECT_EQ(d[size_t(i)].Offset, offset);
        offset += d[size_t(i)].SlotSize;
    }
    EXPECT_EQ(d[0].Name, "i");
    // For a numeric column DataSize holds the digits after the point, here 2, and Precision the
    // total.
    EXPECT_EQ(d[2].DataSize, 2);
    EXPECT_EQ(d[2].Precision, 10);
    EXPECT_EQ(d[3].Precision, 20);
    EXPECT_EQ(d[0].SlotSize, 5);
    EXPECT_EQ(d[6].SlotSize, 9);
    EXPECT_TRUE(d[10].IsLong);

    TSaDsBase none(&Db.DbBase());
    none.Prepare("insert into t (i) values (1)", 0, nullptr);
    // A statement without a result set has no columns; the 14 descriptions left from the call
    // above must be cleared.
    EXPECT_EQ(none.DescribeColumns(d), 0);
    EXPECT_TRUE(d.empty());
}

// Needs no fixture because the object has no connection. The calls return quietly, and OpenCursor
// does not even keep the text.
TEST(TSaDsBaseWithoutBinding, EveryOperationDoesNothing) {
    TSaDsBase ds;
    ds.OpenCursor("select 1", 0, nullptr);
    ds.ExecImmediate("drop table x");
    EXPECT_EQ(ds.SqlText(), "");
    EXPECT_EQ(ds.Fetch(true, false, 1), TSaDsBase::fsNotFound);
    std::vector<TSaFieldDesc> d;
    EXPECT_EQ(ds.DescribeColumns(d), 0);
}
