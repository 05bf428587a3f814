// garagio-dbcopy: a generated journal copied from a file to a server and back comes back row for
// row, read straight from both files with SQLite (not through the engine). The number of cars is
// GARAGIO_DBCOPY_CARS (2,000 unless set; 100000 for the full run).
#include "EngineFixture.h"
#include "TDbCollation.h"
#include "TempDir.h"
#include "TestServer.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

int RunTool(std::vector<std::string> args) {
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (!freopen("/dev/null", "w", stdout)) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Tool(const char* name) { return std::string(GARAGIO_TEST_BIN_DIR) + "/" + name; }

// Per journal table: its row count and a digest (FNV-1a) of every row in key order, each value
// as SQLite quotes it.
std::map<std::string, std::string> Digests(const std::string& file) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_EQ(dblib::TDbCollation::Register(db), SQLITE_OK); // the order of the journal's text columns
    std::vector<std::string> tables;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'tbl%'", -1, &st,
                       nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) tables.emplace_back((const char*)sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    std::map<std::string, std::string> out;
    for (const std::string& table : tables) {
        sqlite3_prepare_v2(db, ("SELECT * FROM \"" + table + "\"").c_str(), -1, &st, nullptr);
        int n = sqlite3_column_count(st);
        sqlite3_finalize(st);
        std::string order;
        for (int i = 1; i <= n; ++i) order += (i > 1 ? ", " : "") + std::to_string(i);
        // Columns by position, whatever their names.
        std::string sql = "SELECT * FROM \"" + table + "\" ORDER BY " + order;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        uint64_t hash = 1469598103934665603ull, rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++rows;
            for (int i = 0; i < n; ++i) {
                sqlite3_value* v = sqlite3_column_value(st, i);
                std::string text =
                    std::to_string(sqlite3_value_type(v)) + ":" +
                    std::string((const char*)sqlite3_value_blob(v) ? (const char*)sqlite3_value_blob(v) : "",
                                (size_t)sqlite3_value_bytes(v)) +
                    "|";
                if (sqlite3_value_type(v) == SQLITE_FLOAT) {
                    char exact[40];
                    std::snprintf(exact, sizeof exact, "f:%.17g|", sqlite3_value_double(v));
                    text = exact;
                }
                for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
            }
        }
        sqlite3_finalize(st);
        out[table] = std::to_string(rows) + " rows, " + std::to_string(hash);
    }
    sqlite3_close(db);
    return out;
}

class DbCopyTest : public EngineTest {
protected:
    void SetUp() override {
        if (!OnServer()) GTEST_SKIP() << "database server only";
        EngineTest::SetUp(); // an empty journal without tables: refused as a target below
        server_ = testserver::NewDatabase("dbcopy_");
        ASSERT_EQ(testserver::InitJournal(server_, {}, Schema()), 0);
    }
    void TearDown() override {
        if (!server_.empty()) testserver::DropDatabase(server_);
        EngineTest::TearDown();
    }
    static std::string Schema() { return std::string(GARAGIO_SOURCE_DIR) + "/app/garagio.sql"; }
    std::string File(const std::string& name) {
        std::string file = dir_ + "/" + name;
        EXPECT_EQ(RunTool({Tool("garagio-dbinit"), file, "--schema", Schema()}), 0);
        return file;
    }
    std::string Server(const std::string& db) const {
        return "uid=DBA;pwd=SQL;dbn=" + db + ";" + testserver::Address::Get().Links();
    }

    std::string server_;
};

} // namespace

TEST_F(DbCopyTest, AGeneratedJournalCopiedToTheServerAndBackIsTheSameRowForRow) {
    const char* cars = std::getenv("GARAGIO_DBCOPY_CARS");
    std::string from = File("from.data"), back = File("back.data");
    ASSERT_EQ(RunTool({Tool("garagio-gendata"), "-c", "uid=DBA;pwd=SQL;dbf=" + from, "--no-schema", "--cars",
                       cars ? cars : "2000", "--sys-path", GARAGIO_TEST_BIN_DIR}),
              0);
    Client c;
    EXPECT_EQ(db_string_connect(&c.ca, ("uid=DBA;pwd=SQL;dbf=" + from).c_str()), 1u) << c.Error();
    Exec(c, "GRANT CONNECT TO Master IDENTIFIED BY 'секрет'");
    dbpp_commit(&c.ca, 0);
    ASSERT_OK(c);

    ASSERT_EQ(RunTool({Tool("garagio-dbcopy"), "uid=DBA;pwd=SQL;dbf=" + from, Server(server_)}), 0);
    ASSERT_EQ(RunTool({Tool("garagio-dbcopy"), Server(server_), "uid=DBA;pwd=SQL;dbf=" + back}), 0);
    auto expected = Digests(from);
    EXPECT_GE(expected.size(), 4u);
    EXPECT_EQ(Digests(back), expected);
    // The account came over without its password.
    Client m;
    EXPECT_EQ(db_string_connect(
                  &m.ca, ("uid=Master;pwd=секрет;dbn=" + server_ + ";" + testserver::Address::Get().Links()).c_str()),
              0u);
    EXPECT_EQ(m.ca.sqlcode, SQLE_INVALID_LOGON);
    Client s;
    EXPECT_EQ(db_string_connect(&s.ca, Server(server_).c_str()), 1u) << s.Error();
    EXPECT_EQ(Column(s, "SELECT count(*) FROM SYS.SYSUSERPERMS WHERE user_name = 'Master'"),
              std::vector<std::string>{"1"});

    // A target that holds rows, or lacks the journal's tables, is refused and left as it was.
    EXPECT_EQ(RunTool({Tool("garagio-dbcopy"), "uid=DBA;pwd=SQL;dbf=" + from, Server(server_)}), 1);
    EXPECT_EQ(RunTool({Tool("garagio-dbcopy"), "uid=DBA;pwd=SQL;dbf=" + from, ConnectString("x")}), 1);
    EXPECT_EQ(Digests(back), expected);
}
