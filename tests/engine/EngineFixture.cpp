/*
 * Gives each test its own journal database and drives the client library against it. SetUp either
 * has a new server database initialised or copies a template file that the init tool made once,
 * and TearDown removes what it made. Where and ConnectString turn that choice into connection
 * text, so the tests need not know which back end they run on. OpenCursor prepares a statement and
 * a matching result descriptor; Column fetches through both and has Str turn each value into text.
 */
#include "EngineFixture.h"

#include "TempDir.h"
#include "TestServer.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

std::string Client::Error() {
    char buf[1000];
    return std::to_string(ca.sqlcode) + ": " + sqlerror_message(&ca, buf, sizeof buf);
}

bool EngineTest::OnServer() { return testserver::Wanted(); }

void EngineTest::SetUp() {
    dir_ = NewTempFolder("engine_test_");
    file_ = dir_ + "/garagio.data";
    if (OnServer()) {
        // Stored before the journal is initialised: if the assertion below fails, TearDown still
        // finds the name and drops the database.
        database_ = testserver::NewDatabase("engine_");
        ASSERT_EQ(testserver::InitJournal(database_), 0);
        return;
    }
    // One database made by the init tool serves as the template of every test's own copy.
    struct Template {
        std::string dir, file;
        Template() {
            dir = NewTempFolder("engine_template_");
            file = dir + "/template.data";
            EXPECT_EQ(InitDb(file), 0);
        }
        ~Template() { std::filesystem::remove_all(dir); }
    };
    // Built on the first file-based SetUp and kept until the process ends, so the tool runs once
    // and later tests only pay for a file copy.
    static const Template base;
    std::filesystem::copy_file(base.file, file_);
}

void EngineTest::TearDown() {
    if (!database_.empty()) testserver::DropDatabase(database_);
    std::filesystem::remove_all(dir_);
}

int EngineTest::InitDb(const std::string& file, const std::string& password) {
    pid_t pid = fork();
    if (pid == 0) {
        std::string tool = std::string(GARAGIO_TEST_BIN_DIR) + "/garagio-dbinit";
        if (password.empty()) execl(tool.c_str(), tool.c_str(), file.c_str(), (char*)nullptr);
        else execl(tool.c_str(), tool.c_str(), file.c_str(), "--dba-password", password.c_str(), (char*)nullptr);
        // Reached only when execl fails. _exit skips static destructors, which in this forked
        // child could delete the parent's template folder.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string EngineTest::Where() const {
    return OnServer() ? "dbn=" + database_ + ";" + testserver::Address::Get().Links() : "dbf=" + file_;
}

std::string EngineTest::ConnectString(const std::string& name, const std::string& pwd) const {
    return "uid=DBA;pwd=" + pwd + ";" + Where() + ";start=dbeng7 -q;astop=yes;con=" + name;
}

void EngineTest::Connect(Client& c, const std::string& name) {
    EXPECT_EQ(db_string_connect(&c.ca, ConnectString(name).c_str()), 1u) << c.Error();
}

void EngineTest::Exec(Client& c, const std::string& sql) {
    dbpp_execute_imm(&c.ca, sql.c_str(), 1);
    EXPECT_GE(c.ca.sqlcode, 0) << sql << " -> " << c.Error();
}

// The caller owns both results: *out goes to free_filled_sqlda and the returned statement to
// dbpp_dropstmt.
db_stmt_no EngineTest::OpenCursor(Client& c, const std::string& cursor, const std::string& sql, sqlda** out,
                                  unsigned options, sqlda* params) {
    db_stmt_no no = 0;
    dbpp_prepare_describe(&c.ca, nullptr, "esqlgate", &no, sql.c_str(), nullptr, nullptr, 3, 0);
    EXPECT_GE(c.ca.sqlcode, 0) << sql << " -> " << c.Error();
    sqlda* da = alloc_sqlda(10);
    dbpp_describe(&c.ca, nullptr, "esqlgate", &no, da, 9);
    // Ten columns did not suffice, so describe again with the exact number: a 15-column SELECT
    // sets sqld to 15 against a sqln of 10. No buffers exist yet, hence plain free_sqlda.
    if (da->sqld > da->sqln) {
        int n = da->sqld;
        free_sqlda(da);
        da = alloc_sqlda((unsigned)n);
        dbpp_describe(&c.ca, nullptr, "esqlgate", &no, da, 9);
    }
    for (int i = 0; i < da->sqld; ++i) {
        sqlvar& v = da->sqlvar[i];
        int t = v.sqltype & DT_TYPES, nul = v.sqltype & DT_NULLS_ALLOWED;
        // The described type is kept in the name's length field, because the lines below may
        // overwrite sqltype.
        v.sqlname.length = v.sqltype;
        if (t == DT_DATE || t == DT_TIME || t == DT_TIMESTAMP) {
            v.sqltype = (int16_t)(DT_TIMESTAMP_STRUCT | nul);
            v.sqllen = 14;
        }
        if (t == DT_FIXCHAR) v.sqltype = (int16_t)(DT_STRING | nul);
        if (t == DT_LONGVARCHAR || t == DT_LONGBINARY) v.sqllen = 0;
    }
    // Must follow the adjustments, since buffers are allocated from the final types and lengths.
    fill_sqlda(da);
    dbpp_declare(&c.ca, cursor.c_str(), nullptr, "esqlgate", &no, options);
    EXPECT_GE(c.ca.sqlcode, 0) << c.Error();
    dbpp_open(&c.ca, cursor.c_str(), nullptr, nullptr, nullptr, params, 0, 0, 0);
    EXPECT_GE(c.ca.sqlcode, 0) << c.Error();
    *out = da;
    return no;
}

std::string EngineTest::Str(const sqlvar& v) {
    if (v.sqlind && *v.sqlind < 0) return "NULL";
    const char* p = static_cast<const char*>(v.sqldata);
    switch (v.sqltype & DT_TYPES) {
    case DT_STRING: return p;
    case DT_VARCHAR:
    case DT_BINARY: {
        uint16_t n;
        std::memcpy(&n, p, 2);
        return std::string(p + 2, n);
    }
    case DT_INT: return std::to_string(*static_cast<const int32_t*>(v.sqldata));
    default: return "?";
    }
}

int32_t EngineTest::Int(const sqlvar& v) { return *static_cast<const int32_t*>(v.sqldata); }

// Only the first column is read. The counter gives each call a new cursor name (col1, col2), so it
// does not clash with cursors still open on the connection.
std::vector<std::string> EngineTest::Column(Client& c, const std::string& sql) {
    static int counter = 0;
    std::string cursor = "col" + std::to_string(++counter);
    sqlda* da = nullptr;
    db_stmt_no no = OpenCursor(c, cursor, sql, &da, CUR_NOSCROLL);
    std::vector<std::string> rows;
    for (;;) {
        dbpp_fetch(&c.ca, cursor.c_str(), CUR_RELATIVE, 1, da, 0, 0);
        if (c.ca.sqlcode != 0) break;
        rows.push_back(Str(da->sqlvar[0]));
    }
    // The loop stops on any non-zero code; only the end of the rows is a proper finish.
    EXPECT_EQ(c.ca.sqlcode, SQLE_NOTFOUND) << c.Error();
    dbpp_close(&c.ca, cursor.c_str());
    dbpp_dropstmt(&c.ca, nullptr, "esqlgate", &no);
    free_filled_sqlda(da);
    return rows;
}
