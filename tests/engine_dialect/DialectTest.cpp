// The dialect through the client library: the statements the program sends beyond plain data
// statements, with the results it reads back.
#include "../engine/EngineFixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Adds a reader for a single row to the fixture; Column, from the base, covers queries where one
// column over several rows is wanted.
class DialectTest : public EngineTest {
protected:
    // The first row of a query, each value as text (doubles with %g, NULL as "NULL").
    std::vector<std::string> Row(Client& c, const std::string& sql) {
        sqlda* da = nullptr;
        // One forward fetch is enough, so the cursor is opened without scrolling. OpenCursor also
        // supplies the descriptor that the fetch fills.
        db_stmt_no no = OpenCursor(c, "row", sql, &da, CUR_NOSCROLL);
        std::vector<std::string> out;
        dbpp_fetch(&c.ca, "row", CUR_RELATIVE, 1, da, 0, 0);
        // A failed or empty fetch is recorded here without leaving the method, so the cleanup
        // below still runs. The loop is then skipped and the caller gets an empty vector.
        EXPECT_EQ(c.ca.sqlcode, 0) << sql << " -> " << c.Error();
        for (int i = 0; c.ca.sqlcode == 0 && i < da->sqld; ++i) {
            const sqlvar& v = da->sqlvar[i];
            // DT_TYPES masks off the flag bits kept beside the type. The indicator pointer may be
            // null, so it is checked before it is read; a negative indicator means NULL, which is
            // left to Str.
            if ((v.sqltype & DT_TYPES) == DT_DOUBLE && !(v.sqlind && *v.sqlind < 0)) {
                char buf[40];
                std::snprintf(buf, sizeof buf, "%g", *static_cast<const double*>(v.sqldata));
                out.push_back(buf);
            } else {
                out.push_back(Str(v));
            }
        }
        // The cursor is closed before its statement is dropped. The descriptor can be freed last
        // because the values were already copied into out.
        dbpp_close(&c.ca, "row");
        dbpp_dropstmt(&c.ca, nullptr, "esqlgate", &no);
        free_filled_sqlda(da);
        return out;
    }
};

} // namespace

TEST_F(DialectTest, StatisticsWithIsNullAndQuotedAliases) {
    Client c;
    Connect(c);
    Exec(c, "CREATE TABLE tblDetails (IdRec INTEGER PRIMARY KEY, IdCar INTEGER, sDetailName VARCHAR(100), "
            "iDetailCount INTEGER, fDetailRubleCostOne DOUBLE, fDetailDollarCostOne DOUBLE)");
    Exec(c, "INSERT INTO tblDetails VALUES (1, 1, 'Фильтр', 2, 100, 3)");
    Exec(c, "INSERT INTO tblDetails VALUES (2, 1, NULL, NULL, 50, NULL)");
    Exec(c, "INSERT INTO tblDetails VALUES (3, 2, 'ISNULL(', 3, NULL, 1)");
    Exec(c, "COMMIT");
    // Row 2 has no count and is taken as 1: 2 + 1 + 3 = 6.
    EXPECT_EQ(Row(c, "SELECT SUM( ISNULL( iDetailCount, 1 ) ) FROM tblDetails"), std::vector<std::string>{"6"});
    const char* parts = "SELECT SUM( ISNULL( fDetailRubleCostOne, 0 ) * ISNULL( iDetailCount, 1 ) ) AS '1', "
                        "SUM( ISNULL( fDetailDollarCostOne, 0 ) * ISNULL( iDetailCount, 1 ) ) AS '2'  FROM tblDetails";
    // Roubles: 100 * 2 + 50 * 1 + 0 * 3 = 250. Dollars: 3 * 2 + 0 * 1 + 1 * 3 = 9. Without ISNULL,
    // a row with a NULL in either factor would drop out of its sum.
    EXPECT_EQ(Row(c, parts), (std::vector<std::string>{"250", "9"}));
    // The quoted aliases name the columns.
    db_stmt_no no = 0;
    dbpp_prepare_describe(&c.ca, nullptr, "esqlgate", &no, parts, nullptr, nullptr, 3, 0);
    // Room for two columns; sqld, checked below, tells how many the statement really has.
    Descriptor da(2);
    dbpp_describe(&c.ca, nullptr, "esqlgate", &no, da.da, SQL_DESCRIBE_OUTPUT);
    ASSERT_EQ(da.da->sqld, 2);
    // The name is read by its length, not up to a terminating zero.
    EXPECT_EQ(std::string(da[0].sqlname.data, da[0].sqlname.length), "1");
    EXPECT_EQ(std::string(da[1].sqlname.data, da[1].sqlname.length), "2");
    EXPECT_EQ(da[0].sqltype & DT_TYPES, DT_DOUBLE);
    dbpp_dropstmt(&c.ca, nullptr, "esqlgate", &no);
    // COUNT( DISTINCT ) skips NULLs, so ISNULL is what makes row 2 count: three values instead of
    // two.
    EXPECT_EQ(Row(c, "SELECT COUNT( DISTINCT ISNULL( sDetailName, '' ) ) FROM tblDetails"),
              std::vector<std::string>{"3"});
    // A literal that looks like the dialect is a value like any other.
    EXPECT_EQ(Column(c, "SELECT IdRec FROM tblDetails WHERE sDetailName = 'ISNULL('"), std::vector<std::string>{"3"});
}

TEST_F(DialectTest, CatalogueTablesOptionsAndTransactions) {
    Client c;
    Connect(c);
    EXPECT_EQ(Column(c, "SELECT 7 FROM DUMMY"), std::vector<std::string>{"7"});
    EXPECT_EQ(Column(c, "SELECT dummy_col FROM SYS.DUMMY"), std::vector<std::string>{"0"});
    EXPECT_EQ(Row(c, "select case_sensitivity, blank_padding from sysinfo"), (std::vector<std::string>{"N", "N"}));

    dbpp_execute_imm(&c.ca, "SET OPTION ANSI_UPDATE_CONSTRAINTS = 'OFF'", 1);
    EXPECT_EQ(c.ca.sqlcode, 0) << c.Error();

    Exec(c, "CREATE TABLE tblSprCarFirms (IdRec INTEGER PRIMARY KEY, sCarFirm VARCHAR(100))");
    Exec(c, "INSERT INTO tblSprCarFirms (sCarFirm) VALUES ('ВАЗ')");
    Exec(c, "COMMIT");
    // The first row was committed before this, so the rollback takes back just the second one.
    Exec(c, "BEGIN TRANSACTION");
    Exec(c, "INSERT INTO tblSprCarFirms (sCarFirm) VALUES ('ГАЗ')");
    Exec(c, "ROLLBACK");
    EXPECT_EQ(Column(c, "SELECT sCarFirm FROM tblSprCarFirms"), std::vector<std::string>{"ВАЗ"});

    // The literal holds the text of a dialect statement, which must be stored as data. The row
    // also makes the count below two.
    Exec(c, "INSERT INTO tblSprCarFirms (sCarFirm) VALUES ('DELETE ALL FROM tblSprCarFirms')");
    dbpp_execute_imm(&c.ca, "DELETE ALL FROM tblSprCarFirms", 1);
    EXPECT_EQ(c.ca.sqlcode, 0) << c.Error();
    // sqlerrd[2] is the number of rows the statement changed: the committed 'ВАЗ' and the literal.
    EXPECT_EQ(c.ca.sqlerrd[2], 2);
    Exec(c, "COMMIT");
    EXPECT_TRUE(Column(c, "SELECT sCarFirm FROM tblSprCarFirms").empty());
}

TEST_F(DialectTest, VariablesLiveOnTheirConnection) {
    Client c;
    Connect(c);
    Exec(c, "CREATE VARIABLE sText LONG VARCHAR");
    Exec(c, "SET sText = ''");
    // The variable stands on both sides: its old value is read before the new one is stored, so
    // the two statements build up the text piece by piece. The trailing space of the first piece
    // must be kept.
    Exec(c, "SET sText = sText || 'Замена '");
    Exec(c, "SET sText = sText || 'масла'");
    EXPECT_EQ(Column(c, "SELECT sText FROM DUMMY"), std::vector<std::string>{"Замена масла"});
    // In quotes the same word is a literal and must not be replaced by the variable's value.
    EXPECT_EQ(Column(c, "SELECT 'sText' FROM DUMMY"), std::vector<std::string>{"sText"});
    Exec(c, "DROP VARIABLE sText");
    // After DROP the name is unknown again, and the error names it.
    dbpp_execute_imm(&c.ca, "SET sText = 'x'", 1);
    EXPECT_EQ(c.Error(), "-260: Переменная не найдена: sText");
}

TEST_F(DialectTest, LikeIgnoresCaseOfCyrillicText) {
    Client c;
    Connect(c);
    Exec(c, "CREATE TABLE tblWorks (IdRec INTEGER PRIMARY KEY, sWorkName VARCHAR(100))");
    for (const char* name : {"Замена масла", "ЗАМЕНА ФИЛЬТРА", "Ёлочка", "ремонт", "Oil change"})
        Exec(c, std::string("INSERT INTO tblWorks (sWorkName) VALUES ('") + name + "')");
    Exec(c, "COMMIT");
    EXPECT_EQ(Column(c, "SELECT IdRec FROM tblWorks WHERE sWorkName LIKE '%замена%' ORDER BY IdRec"),
              (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Column(c, "SELECT IdRec FROM tblWorks WHERE sWorkName LIKE 'ё%'"), std::vector<std::string>{"3"});
    // The underscore stands for one character, not one byte: Е takes two bytes in UTF-8.
    EXPECT_EQ(Column(c, "SELECT IdRec FROM tblWorks WHERE sWorkName LIKE 'Р_МОНТ'"), std::vector<std::string>{"4"});
    // The pattern holds a Latin a, which is a different letter from the Cyrillic а. So just "Oil
    // change" contains it, and the four Russian names remain.
    EXPECT_EQ(Column(c, "SELECT IdRec FROM tblWorks WHERE sWorkName NOT LIKE '%a%' ORDER BY IdRec"),
              (std::vector<std::string>{"1", "2", "3", "4"}));
}

// A healthy file is checked first, then one whose table and index disagree. The index is what
// makes the damage detectable, since it keeps its own copy of the text.
TEST_F(DialectTest, ValidateReportsCleanAndDamagedDatabases) {
    {
        Client c;
        Connect(c);
        EXPECT_EQ(Column(c, "call sa_validate( NULL, NULL, 'full' )"),
                  std::vector<std::string>{"Ошибок не обнаружено"});
        Exec(c, "CREATE TABLE t (id INTEGER PRIMARY KEY, s VARCHAR(40))");
        Exec(c, "CREATE INDEX ix_t ON t (s)");
        Exec(c, "INSERT INTO t (s) VALUES ('MARKER-AAAAAAAA')");
        Exec(c, "COMMIT");
    }
    // Closing the last connection moved everything into the file; change the row's bytes in
    // the table's page (the first copy of the marker) so that the index no longer agrees.
    std::string damaged = dir_ + "/damaged.data";
    {
        std::ifstream in(file_, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t at = bytes.find("MARKER-AAAAAAAA");
        ASSERT_NE(at, std::string::npos);
        // The replacement has the same 15 bytes as the original, so record lengths and page layout
        // stay valid and the mismatch with the index is the sole damage.
        bytes.replace(at, 15, "MARKER-BBBBBBBB");
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before it is renamed.
        std::ofstream(damaged, std::ios::binary) << bytes;
    }
    std::filesystem::remove(file_);
    std::filesystem::rename(damaged, file_);
    Client c;
    Connect(c);
    auto report = Column(c, "call sa_validate( NULL, NULL, 'full' )");
    ASSERT_EQ(report.size(), 1u);
    EXPECT_NE(report[0], "Ошибок не обнаружено");
    // The report must name the index, so a message about some other trouble would not satisfy the
    // test.
    EXPECT_NE(report[0].find("ix_t"), std::string::npos) << report[0];
}

TEST_F(DialectTest, OrderByColumnNumberOnAScrollCursor) {
    // The cursor reads a hidden row id in front of the columns; a column number in ORDER BY
    // must still name the caller's column.
    Client c;
    Connect(c);
    Exec(c, "CREATE TABLE t (id INTEGER PRIMARY KEY, n INTEGER)");
    Exec(c, "INSERT INTO t (n) VALUES (2)");
    Exec(c, "INSERT INTO t (n) VALUES (3)");
    Exec(c, "INSERT INTO t (n) VALUES (1)");
    Exec(c, "COMMIT");
    sqlda* da = nullptr;
    // No cursor type is passed, unlike in Row, so this is the scrolling kind that reads the hidden
    // row id.
    db_stmt_no no = OpenCursor(c, "pos", "SELECT n FROM t ORDER BY 1 DESC", &da);
    std::vector<std::string> rows;
    for (int i = 0; i < 3; ++i) {
        dbpp_fetch(&c.ca, "pos", CUR_RELATIVE, 1, da, 0, 0);
        ASSERT_EQ(c.ca.sqlcode, 0) << c.Error();
        rows.push_back(Str(da->sqlvar[0]));
    }
    // The ids 1, 2, 3 hold 2, 3, 1. If the column number meant the hidden id, descending order
    // would give 1, 3, 2 instead.
    EXPECT_EQ(rows, (std::vector<std::string>{"3", "2", "1"}));
    dbpp_close(&c.ca, "pos");
    dbpp_dropstmt(&c.ca, nullptr, "esqlgate", &no);
    free_filled_sqlda(da);
}

// SQLite limits the depth of an expression, by default to 1000, and a plain chain of ORs nests one
// level deeper with each term. The longest lists would go past that if they were passed on as
// written.
TEST_F(DialectTest, LongOrListsOfComparisonsRun) {
    Client c;
    Connect(c);
    Exec(c, "CREATE TABLE tblNums (n INTEGER PRIMARY KEY)");
    // The recursive query starts at 1 and adds rows while x is below 2000, which fills the table
    // with 1 to 2000.
    Exec(c, "INSERT INTO tblNums (n) WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r WHERE x < 2000) "
            "SELECT x FROM r");
    Exec(c, "COMMIT");
    // Terms of the shape a seek has (one leading expression, one direction), far more of them.
    for (int terms : {2, 32, 33, 64, 65, 127, 128, 1000, 1999}) {
        std::string where;
        // The last term is the widest, so the count equals the number of terms: two terms give n >
        // 1999 or n > 1998, which holds for 1999 and 2000. At 1999 terms the last one is n > 1.
        for (int i = 1; i <= terms; ++i) where += (i > 1 ? " or (n > " : "(n > ") + std::to_string(2000 - i) + ")";
        EXPECT_EQ(Column(c, "SELECT count(*) FROM tblNums WHERE (" + where + ")"),
                  std::vector<std::string>{std::to_string(terms)})
            << terms;
        // Unbracketed, after another condition, and as equalities mixed with ANDs.
        EXPECT_EQ(Column(c, "SELECT count(*) FROM tblNums WHERE " + where + " ORDER BY 1"),
                  std::vector<std::string>{std::to_string(terms)})
            << terms;
        std::string mixed;
        // AND binds tighter than OR, so a term such as u.n = t.n AND t.n = 2 must stay together
        // however the list is regrouped.
        for (int i = 1; i <= terms; ++i)
            mixed += (i > 1 ? " OR u.n = t.n AND t.n = " : "u.n = t.n AND t.n = ") + std::to_string(i);
        // Each term admits one pair of equal numbers, so two terms give (1, 1) and (2, 2). A term
        // split at its AND would let in other pairs and change the count. The WHERE after the list
        // must not be drawn into it.
        EXPECT_EQ(Column(c, "SELECT count(*) FROM tblNums t JOIN tblNums u ON " + mixed + " WHERE t.n > 0"),
                  std::vector<std::string>{std::to_string(terms)})
            << terms;
    }
    // An OR inside a CASE or a list keeps its place.
    EXPECT_EQ(Column(c, "SELECT CASE WHEN n = 1 OR n = 2 THEN 'a' ELSE 'b' END FROM tblNums WHERE n IN (1, 3) "
                        "ORDER BY n"),
              (std::vector<std::string>{"a", "b"}));
}
