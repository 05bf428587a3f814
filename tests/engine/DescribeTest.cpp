// How result columns and parameters are described.
#include "EngineFixture.h"

#include <cstring>

// Checks what a descriptor says about a prepared statement: name, type and length for result
// columns, and untyped input slots for parameters. A statement is prepared first, and its number
// then ties the describe, execute and drop calls to it. Types and lengths have to be final before
// fill_sqlda, because that call allocates the buffers from them; values are written only
// afterwards. The lowest bit of sqltype says that NULL is allowed, and the rest is the type
// itself.
TEST_F(EngineTest, DescribesColumnsFromTheirDeclaredTypes) {
    Client c;
    Connect(c);
    Exec(c, "CREATE TABLE t (i INTEGER NOT NULL, i2 INT, si SMALLINT, ti TINYINT, bi BIGINT, d DOUBLE, f FLOAT, "
            "r REAL, n NUMERIC(12,2), de DECIMAL(5), c CHAR(10), v VARCHAR(20), lv LONG VARCHAR, tx TEXT, "
            "lb LONG BINARY, bl BLOB, b BINARY(8), dt DATE, tm TIME, ts TIMESTAMP, dtm DATETIME, bt BIT)");
    struct Expect {
        const char* name;
        int type;
        // Character lengths allow three bytes per character: CHAR(10) gives 10 * 3 + 1 = 31 and
        // VARCHAR(20) gives 20 * 3 + 3 = 63, while BINARY(8) gives 8 + 3 = 11. A decimal packs
        // precision into the low byte and scale above it, so NUMERIC(12,2) is 12 + 2 * 256 = 524.
        int len;
    } expect[] = {
        {"i", DT_INT, 4},
        {"i2", DT_INT | 1, 4},
        {"si", DT_SMALLINT | 1, 2},
        {"ti", DT_TINYINT | 1, 1},
        {"bi", DT_BIGINT | 1, 8},
        {"d", DT_DOUBLE | 1, 8},
        {"f", DT_DOUBLE | 1, 8},
        {"r", DT_DOUBLE | 1, 8},
        {"n", DT_DECIMAL | 1, 12 | 2 << 8},
        {"de", DT_DECIMAL | 1, 5},
        {"c", DT_FIXCHAR | 1, 31},
        {"v", DT_VARCHAR | 1, 63},
        {"lv", DT_LONGVARCHAR | 1, 32767},
        {"tx", DT_LONGVARCHAR | 1, 32767},
        {"lb", DT_LONGBINARY | 1, 32767},
        {"bl", DT_LONGBINARY | 1, 32767},
        {"b", DT_BINARY | 1, 11},
        {"dt", DT_DATE | 1, 11},
        {"tm", DT_TIME | 1, 16},
        {"ts", DT_TIMESTAMP | 1, 27},
        {"dtm", DT_TIMESTAMP | 1, 27},
        {"bt", DT_BIT | 1, 1},
    };
    const int n = sizeof expect / sizeof expect[0];
    db_stmt_no no = 0;
    dbpp_prepare_describe(&c.ca, nullptr, "esqlgate", &no, "SELECT * FROM t", nullptr, nullptr, 3, 0);
    ASSERT_OK(c);
    // Ten slots for 22 columns: sqld must still report 22, so a caller can learn the size it
    // needs.
    Descriptor small(10);
    dbpp_describe(&c.ca, nullptr, "esqlgate", &no, small.da, 9);
    EXPECT_EQ(small.da->sqld, n); // more than allocated: the caller allocates again
    Descriptor da((unsigned)n);
    dbpp_describe(&c.ca, nullptr, "esqlgate", &no, da.da, 9);
    ASSERT_EQ(da.da->sqld, n);
    for (int i = 0; i < n; ++i) {
        // The name comes with a length, so the string is built from that and not from a
        // terminating zero.
        EXPECT_EQ(std::string(da[i].sqlname.data, (size_t)da[i].sqlname.length), expect[i].name);
        EXPECT_EQ(da[i].sqltype, expect[i].type) << expect[i].name;
        EXPECT_EQ(da[i].sqllen, expect[i].len) << expect[i].name;
    }
    // fill_sqlda allocates by type and length, nothing for long types of length 0.
    da[12].sqllen = 0;
    ASSERT_EQ(fill_sqlda(da.da), da.da);
    EXPECT_EQ(da[12].sqldata, nullptr);
    EXPECT_NE(da[0].sqldata, nullptr);
    // Column 14, lb, is a long type as well but kept its length of 32767, so it gets a buffer;
    // column 12, lv, was set to 0.
    EXPECT_NE(da[14].sqldata, nullptr);
}

TEST_F(EngineTest, ExpressionsKeepNumbersNumbers) {
    Client c;
    Connect(c);
    Exec(c, "CREATE TABLE t (n NUMERIC(10,2), s VARCHAR(10), d DATE, i INTEGER)");
    db_stmt_no no = 0;
    dbpp_prepare_describe(
        &c.ca, nullptr, "esqlgate", &no,
        "SELECT count(*), COUNT(s) AS cnt, sum(n) total, avg(i), n * 2, i + 1, upper(s), "
        "s || 'x', max(d) AS last, min(i), 'text', 42, 1.5, (i), cast(i AS VARCHAR(5)) FROM t GROUP BY n, s, i",
        nullptr, nullptr, 3, 0);
    ASSERT_OK(c);
    Descriptor da(20);
    dbpp_describe(&c.ca, nullptr, "esqlgate", &no, da.da, 9);
    // Arithmetic gives DOUBLE even for i + 1, while a column in parentheses keeps its own type.
    // max and min take the type of their argument, and a cast takes the type it names.
    int expect[] = {DT_INT,  DT_INT, DT_DOUBLE,  DT_DOUBLE, DT_DOUBLE, DT_DOUBLE, DT_FIXCHAR, DT_FIXCHAR,
                    DT_DATE, DT_INT, DT_FIXCHAR, DT_INT,    DT_DOUBLE, DT_INT,    DT_VARCHAR};
    ASSERT_EQ(da.da->sqld, (int)(sizeof expect / sizeof expect[0]));
    // The mask drops the NULL bit, so only the type is compared.
    for (int i = 0; i < da.da->sqld; ++i) EXPECT_EQ(da[i].sqltype & DT_TYPES, expect[i]) << "column " << i;
    EXPECT_EQ(std::string(da[1].sqlname.data, (size_t)da[1].sqlname.length), "cnt");
}

TEST_F(EngineTest, ParametersAreDescribedAsInputOfLengthZero) {
    Client c;
    Connect(c);
    Exec(c, "CREATE TABLE t (a INTEGER, b VARCHAR(5))");
    db_stmt_no no = 0;
    dbpp_prepare_describe(&c.ca, nullptr, "esqlgate", &no, "INSERT INTO t (a, b) VALUES (?, ?)", nullptr, nullptr, 3,
                          0);
    Descriptor da(10);
    dbpp_describe(&c.ca, nullptr, "esqlgate", &no, da.da, SQL_DESCRIBE_INPUT);
    ASSERT_EQ(da.da->sqld, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(da[i].sqllen, 0);
        EXPECT_EQ(da[i].sqltype & DT_NULLS_ALLOWED, 1);
        // The mask covers both flag bits, so both have to be set.
        EXPECT_EQ(*da[i].sqlind & 0x5000, DT_DESCRIBE_INPUT | DT_PROCEDURE_IN);
        // A negative indicator means NULL, so the flags must not make it negative.
        EXPECT_GE(*da[i].sqlind, 0);
    }
    // Typed by the caller from its values, then filled and executed.
    da[0].sqltype = DT_INT | 1;
    da[0].sqllen = 4;
    da[1].sqltype = DT_STRING | 1;
    // Room for the five characters of b and a terminating zero.
    da[1].sqllen = 6;
    fill_sqlda(da.da);
    *static_cast<int32_t*>(da[0].sqldata) = 5;
    *da[0].sqlind = 0;
    *da[1].sqlind = -1;
    // The indicator of b is -1, so NULL is stored and its buffer is not used.
    dbpp_execute_into(&c.ca, nullptr, "esqlgate", &no, da.da, nullptr);
    ASSERT_OK(c);
    EXPECT_EQ(SQLCOUNT(&c.ca), 1);
    EXPECT_EQ(Column(c, "SELECT a FROM t WHERE b IS NULL"), std::vector<std::string>{"5"});
    dbpp_dropstmt(&c.ca, nullptr, "esqlgate", &no);
    ASSERT_OK(c);
    // The first drop ended the statement, so dropping it again is an error.
    dbpp_dropstmt(&c.ca, nullptr, "esqlgate", &no);
    EXPECT_EQ(c.ca.sqlcode, SQLE_INVALID_STATEMENT);
}
