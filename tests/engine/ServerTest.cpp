// What only the server back end has: its init tool, a server that goes away, and the locks of
// several desks working on one journal.
#include "EngineFixture.h"
#include "TestServer.h"

namespace {

class ServerTest : public EngineTest {
protected:
    void SetUp() override {
        if (!OnServer()) GTEST_SKIP() << "database server only";
        EngineTest::SetUp();
    }
};

int gDropped = 0;
int gWaits = 0;

} // namespace

TEST_F(ServerTest, InitToolRefusesAJournalTwiceAndTakesThePasswordSetting) {
    EXPECT_EQ(testserver::InitJournal(database_), 1);
    std::string other = testserver::NewDatabase("engine_other_");
    struct Drop {
        std::string name;
        ~Drop() { testserver::DropDatabase(name); }
    } drop{other};
    ASSERT_EQ(testserver::InitJournal(other, "Секрет1"), 0);
    const std::string where = "dbn=" + other + ";" + testserver::Address::Get().Links();
    Client c;
    EXPECT_EQ(db_string_connect(&c.ca, ("uid=DBA;pwd=SQL;" + where).c_str()), 0u);
    EXPECT_EQ(c.Error(), "-103: Неверное имя пользователя или пароль");
    // A journal's accounts are its own: the first journal's administrator does not log in here.
    EXPECT_EQ(db_string_connect(&c.ca, ("uid=DBA;pwd=Секрет1;" + Where()).c_str()), 0u);
    EXPECT_EQ(c.ca.sqlcode, SQLE_INVALID_LOGON);
    EXPECT_EQ(db_string_connect(&c.ca, ("UserID=dba;Password=Секрет1;" + where + ";ConnectionName=x").c_str()), 1u)
        << c.Error();
}

TEST_F(ServerTest, ADatabaseWithoutAJournalIsRefused) {
    std::string empty = testserver::NewDatabase("engine_empty_");
    struct Drop {
        std::string name;
        ~Drop() { testserver::DropDatabase(name); }
    } drop{empty};
    const auto& a = testserver::Address::Get();
    Client c;
    // No journal, so no journal account either.
    EXPECT_EQ(db_string_connect(&c.ca, ("uid=DBA;pwd=SQL;dbn=" + empty + ";" + a.Links()).c_str()), 0u);
    EXPECT_EQ(c.ca.sqlcode, SQLE_INVALID_LOGON);
    EXPECT_EQ(db_string_connect(&c.ca, ("uid=DBA;pwd=SQL;dbn=nosuch_journal;" + a.Links()).c_str()), 0u);
    EXPECT_LT(c.ca.sqlcode, 0);
}

TEST_F(ServerTest, LostServerConnectionDropsTheConnectionOnce) {
    gDropped = 0;
    Client c;
    Connect(c);
    db_register_a_callback(&c.ca, DB_CALLBACK_CONN_DROPPED, [](sqlca*) {
        ++gDropped;
        return 0;
    });
    testserver::AdminSession().Run("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" +
                                   database_ + "' AND pid <> pg_backend_pid()");
    dbpp_execute_imm(&c.ca, "SELECT 1", 1);
    EXPECT_EQ(c.Error(), "-308: Соединение с базой данных разорвано");
    dbpp_commit(&c.ca, 0);
    EXPECT_EQ(c.ca.sqlcode, SQLE_CONNECTION_TERMINATED);
    EXPECT_EQ(gDropped, 1);
}

TEST_F(ServerTest, ARowLockedByAnotherDeskIsWaitedForAndTheWaitCanBeCancelled) {
    Client a, b;
    Connect(a, "a");
    Exec(a, "CREATE TABLE t (id INTEGER PRIMARY KEY, n INTEGER)");
    Exec(a, "INSERT INTO t (id, n) VALUES (1, 10)");
    dbpp_commit(&a.ca, 0);
    Exec(a, "UPDATE t SET n = 11 WHERE id = 1"); // held, not committed
    Connect(b, "b");
    gWaits = 0;
    db_register_a_callback(&b.ca, DB_CALLBACK_WAIT, [](sqlca* ca) {
        if (++gWaits == 3) {
            EXPECT_EQ(db_cancel_request(ca), 1u);
        }
        return 0;
    });
    dbpp_execute_imm(&b.ca, "UPDATE t SET n = 12 WHERE id = 1", 1);
    EXPECT_EQ(b.Error(), "-299: Выполнение оператора прервано");
    EXPECT_GE(gWaits, 3);
    db_register_a_callback(&b.ca, DB_CALLBACK_WAIT, nullptr);
    // Both desks go on: the first commits its change, the second then makes its own.
    dbpp_commit(&a.ca, 0);
    ASSERT_OK(a);
    Exec(b, "UPDATE t SET n = n + 1 WHERE id = 1");
    dbpp_commit(&b.ca, 0);
    ASSERT_OK(b);
    EXPECT_EQ(Column(a, "SELECT n FROM t"), std::vector<std::string>{"12"});
}

// NULL is the smallest value, as in a database file; the indexes of a schema and the key's are
// made in that order, so that an ordered read of a range walks an index rather than sorting.
TEST_F(ServerTest, NullSortsFirstAndOrderedRangesWalkAnIndex) {
    Client c;
    Connect(c);
    Exec(c, "CREATE TABLE t (id INTEGER PRIMARY KEY, s VARCHAR(10))");
    Exec(c, "CREATE INDEX ixS ON t (s)");
    Exec(c, "CREATE INDEX ixSubstitute ON t (ISNULL(s, ' '), id DESC)");
    Exec(c, "INSERT INTO t (id, s) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
            "SELECT i, CASE WHEN i % 3 = 0 THEN NULL ELSE 'N' || i END FROM n");
    dbpp_commit(&c.ca, 0);
    EXPECT_EQ(Column(c, "SELECT id FROM t WHERE id < 5 ORDER BY s, id"),
              (std::vector<std::string>{"3", "1", "2", "4"}));
    EXPECT_EQ(Column(c, "SELECT id FROM t WHERE id < 5 ORDER BY s DESC, id"),
              (std::vector<std::string>{"4", "2", "1", "3"}));
    EXPECT_EQ(Column(c, "SELECT count(*) FROM (SELECT s FROM t ORDER BY s LIMIT 1) x WHERE s IS NULL"),
              std::vector<std::string>{"1"});

    // The plans of the reads the statements above become.
    testserver::AdminSession admin(database_);
    admin.Run("ANALYZE t");
    for (const char* query : {"SELECT * FROM t WHERE s > 'N9990' ORDER BY s NULLS FIRST",
                              "SELECT * FROM t WHERE s < 'N1' ORDER BY s DESC NULLS LAST",
                              "SELECT * FROM t WHERE id > 19990 ORDER BY id NULLS FIRST",
                              "SELECT * FROM t WHERE id < 10 ORDER BY id DESC NULLS LAST",
                              "SELECT * FROM t WHERE coalesce(s, ' ') > 'N9990' ORDER BY coalesce(s, ' ') NULLS FIRST, "
                              "id DESC NULLS LAST"}) {
        std::string plan;
        for (const std::string& line : admin.Run(std::string("EXPLAIN ") + query)) plan += line + "\n";
        EXPECT_NE(plan.find("Index"), std::string::npos) << query << "\n" << plan;
        EXPECT_EQ(plan.find("Sort"), std::string::npos) << query << "\n" << plan;
    }
}
