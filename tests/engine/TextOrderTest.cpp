// The order and equality of the journal's texts, the same on a database file and on a server:
// without regard to case, in Russian dictionary order, NULL first; LIKE agrees with "=".
#include "EngineFixture.h"
#include "TestServer.h"

#include <sys/wait.h>
#include <unistd.h>

namespace {

class TextOrderTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Connect(c_);
        // The journal's tables as the schema declares them: the engine gives their text columns
        // its text collation on either back end.
        Exec(c_, "CREATE TABLE tblCars (idRec INTEGER PRIMARY KEY, IdDate INTEGER, sCarNum VARCHAR(20), "
                 "sCarFirm VARCHAR(100))");
        Exec(c_, "CREATE INDEX ixCarsNum ON tblCars (ISNULL(sCarNum, ' '))");
        Exec(c_, "CREATE INDEX ixCarsFirm ON tblCars (sCarFirm)");
        Exec(c_, "CREATE TABLE tblSprCarFirms (IdRec INTEGER PRIMARY KEY, sCarFirm VARCHAR(100))");
        Exec(c_, "CREATE TABLE tblDates (idRec INTEGER PRIMARY KEY, dDate DATE)");
        dbpp_commit(&c_.ca, 0);
    }

    Client c_;
};

} // namespace

TEST_F(TextOrderTest, EveryComparisonOfTextIgnoresCaseInDictionaryOrder) {
    for (const char* make : {"ВАЗ", "Audi", "ёлка", "Елка", "audi", "Газ", "10", "9", "ель"})
        Exec(c_, std::string("INSERT INTO tblCars (IdDate, sCarFirm) VALUES (1, '") + make + "')");
    Exec(c_, "INSERT INTO tblCars (IdDate, sCarFirm) VALUES (1, NULL)");
    Exec(c_, "INSERT INTO tblSprCarFirms (sCarFirm) VALUES ('ВАЗ')");
    Exec(c_, "INSERT INTO tblDates (dDate) VALUES ('2005-03-05')");
    dbpp_commit(&c_.ca, 0);
    using V = std::vector<std::string>;
    struct Case {
        const char* sql;
        V rows;
    } cases[] = {
        // The book check after a post: "ваз" is the make the book has.
        {"SELECT COUNT(*) FROM tblSprCarFirms WHERE sCarFirm = 'ваз'", {"1"}},
        {"SELECT COUNT(*) FROM tblSprCarFirms WHERE sCarFirm <> 'Ваз'", {"0"}},
        // The duplicate-day check compares dates, as before.
        {"SELECT COUNT(*) FROM tblDates WHERE dDate = '2005-03-05'", {"1"}},
        {"SELECT COUNT(*) FROM tblDates WHERE dDate = '2005-03-06'", {"0"}},
        // Digits before Cyrillic ("ё" with "е", its own letter there), Cyrillic before Latin.
        {"SELECT sCarFirm FROM tblCars WHERE sCarFirm IS NOT NULL ORDER BY sCarFirm, idRec",
         {"10", "9", "ВАЗ", "Газ", "Елка", "ёлка", "ель", "Audi", "audi"}},
        // NULL is the smallest value; its substitute sorts first among the texts.
        {"SELECT sCarFirm FROM tblCars ORDER BY sCarFirm DESC, idRec DESC",
         {"audi", "Audi", "ель", "ёлка", "Елка", "Газ", "ВАЗ", "9", "10", "NULL"}},
        {"SELECT ISNULL(sCarFirm, ' ') FROM tblCars ORDER BY ISNULL(sCarFirm, ' '), idRec",
         {" ", "10", "9", "ВАЗ", "Газ", "Елка", "ёлка", "ель", "Audi", "audi"}},
        {"SELECT COUNT(DISTINCT sCarFirm) FROM tblCars", {"8"}},
        {"SELECT COUNT(*) FROM (SELECT sCarFirm FROM tblCars GROUP BY sCarFirm) g", {"9"}},
        {"SELECT MIN(sCarFirm) FROM tblCars", {"10"}},
        {"SELECT COUNT(*) FROM tblCars WHERE sCarFirm = (SELECT MAX(sCarFirm) FROM tblCars)", {"2"}},
        {"SELECT COUNT(*) FROM tblCars WHERE sCarFirm IN ('AUDI', 'газ')", {"3"}},
        {"SELECT COUNT(*) FROM tblCars WHERE sCarFirm BETWEEN 'а' AND 'Е'", {"2"}},
        {"SELECT COUNT(*) FROM tblCars WHERE sCarFirm > 'ЯЯЯ'", {"2"}},
        {"SELECT COUNT(*) FROM tblCars WHERE ISNULL(sCarFirm, ' ') < 'ВАЗ'", {"3"}},
        // "ё" and "е" are two letters for "=".
        {"SELECT COUNT(*) FROM tblCars WHERE sCarFirm = 'елка'", {"1"}},
        {"SELECT COUNT(*) FROM tblCars WHERE sCarFirm = 'ЁЛКА'", {"1"}},
        // LIKE without wildcards finds what "=" finds; with them, a start and a part.
        {"SELECT COUNT(*) FROM tblCars WHERE sCarFirm LIKE 'ВаЗ'", {"1"}},
        {"SELECT COUNT(*) FROM tblCars WHERE sCarFirm LIKE 'елка'", {"1"}},
        {"SELECT COUNT(*) FROM tblCars WHERE sCarFirm LIKE 'AU%'", {"2"}},
        {"SELECT COUNT(*) FROM tblCars WHERE sCarFirm LIKE 'е%'", {"2"}},
        {"SELECT COUNT(*) FROM tblCars WHERE sCarFirm LIKE '%ЛК%'", {"2"}},
        {"SELECT COUNT(*) FROM tblCars WHERE ISNULL(sCarFirm, ' ') LIKE '%з'", {"2"}},
    };
    for (const Case& k : cases) EXPECT_EQ(Column(c_, k.sql), k.rows) << k.sql;
    EXPECT_EQ(Column(c_, "select case_sensitivity from sysinfo"), V{"N"});
}

// Equality and ranges of text are served by the column's index under the collation (the keyed
// cursor's seeks, the book checks); on a database file the LIKE-range plans are the dialect
// tests' own.
TEST_F(TextOrderTest, TheServersIndexesServeTextUnderTheCollation) {
    if (!OnServer()) GTEST_SKIP() << "database server only";
    testserver::AdminSession admin(database_);
    // An empty table: whether the index can serve the read, not whether the planner would choose it.
    admin.Run("SET enable_seqscan = off");
    admin.Run("SET enable_bitmapscan = off");
    for (const char* query :
         {"SELECT * FROM tblCars WHERE sCarFirm = 'ваз'",
          "SELECT * FROM tblCars WHERE sCarFirm > 'ВАЗ' ORDER BY sCarFirm NULLS FIRST",
          "SELECT * FROM tblCars WHERE coalesce(sCarNum, ' ') >= 'а12' ORDER BY coalesce(sCarNum, ' ') NULLS FIRST"}) {
        std::string plan;
        for (const std::string& line : admin.Run(std::string("EXPLAIN ") + query)) plan += line + "\n";
        EXPECT_NE(plan.find("Index"), std::string::npos) << query << "\n" << plan;
        EXPECT_EQ(plan.find("Sort"), std::string::npos) << query << "\n" << plan;
    }
}

namespace {

// garagio-dbinit --server CONNECTION --upgrade on database; its exit code.
int UpgradeJournal(const std::string& database) {
    const testserver::Address& a = testserver::Address::Get();
    std::vector<std::string> args = {std::string(GARAGIO_TEST_BIN_DIR) + "/garagio-dbinit", "--server",
                                     "uid=" + a.user + ";pwd=" + a.password + ";dbn=" + database + ";" + a.Links(),
                                     "--upgrade"};
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// A journal made when the server compared its texts byte by byte is brought to the collation by
// the install tool, every row and index kept; a second run finds nothing to do.
TEST_F(TextOrderTest, TheServersUpgradeBringsAnOlderJournalToTheCollation) {
    if (!OnServer()) GTEST_SKIP() << "database server only";
    for (const char* make : {"ВАЗ", "ваз", "Audi"})
        Exec(c_, std::string("INSERT INTO tblCars (IdDate, sCarFirm) VALUES (1, '") + make + "')");
    dbpp_commit(&c_.ca, 0);
    using V = std::vector<std::string>;
    const std::string count = "SELECT COUNT(*) FROM tblCars WHERE sCarFirm = 'ваз'";
    testserver::AdminSession admin(database_);
    // The journal as the server made it before: its texts in the collation of the bytes.
    for (const char* sql : {"BEGIN", "CREATE COLLATION dblib_text_old FROM \"C\"",
                            "ALTER TABLE tblcars ALTER COLUMN scarnum TYPE varchar COLLATE dblib_text_old",
                            "ALTER TABLE tblcars ALTER COLUMN scarfirm TYPE varchar COLLATE dblib_text_old",
                            "ALTER TABLE tblsprcarfirms ALTER COLUMN scarfirm TYPE varchar COLLATE dblib_text_old",
                            "DROP COLLATION dblib_text", "ALTER COLLATION dblib_text_old RENAME TO dblib_text",
                            "UPDATE sysinfo SET case_sensitivity = 'Y'", "COMMIT"})
        admin.Run(sql);
    EXPECT_EQ(Column(c_, count), V{"1"});
    dbpp_commit(&c_.ca, 0);

    ASSERT_EQ(UpgradeJournal(database_), 0);
    EXPECT_EQ(Column(c_, count), V{"2"});
    EXPECT_EQ(Column(c_, "SELECT COUNT(*) FROM tblCars"), V{"3"});
    EXPECT_EQ(Column(c_, "SELECT case_sensitivity FROM sysinfo"), V{"N"});
    EXPECT_EQ(Column(c_, "SELECT sCarFirm FROM tblCars ORDER BY sCarFirm DESC, idRec"), (V{"Audi", "ВАЗ", "ваз"}));
    dbpp_commit(&c_.ca, 0);
    admin.Run("SET enable_seqscan = off");
    std::string plan;
    for (const std::string& line : admin.Run("EXPLAIN SELECT * FROM tblCars WHERE sCarFirm = 'ваз'")) plan += line;
    EXPECT_NE(plan.find("ixcarsfirm"), std::string::npos) << plan;
    const std::string oid = admin.Run("SELECT oid FROM pg_collation WHERE collname = 'dblib_text'").at(0);
    EXPECT_EQ(UpgradeJournal(database_), 0);
    EXPECT_EQ(admin.Run("SELECT oid FROM pg_collation WHERE collname = 'dblib_text'").at(0), oid);
}
