// Every function called from C catches what its callee throws and reports a code: the engine's
// entry points (callbacks of the caller that throw, allocations that fail), SQLite's callbacks
// inside the engine (hooks that throw, the LIKE function without memory), and the data access
// layer's handlers called by the gateway. Run under the sanitizers, a leak or an exception that
// escaped would show as a failure here.
#include "EngineFixture.h"
#include "FailingAlloc.h"
#include "SaDbFixture.h"

#include "TDbException.h"
#include "TDbSqlite.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

int Throwing(sqlca*) { throw std::runtime_error("the caller's callback failed"); }

int ThrowingMessage(sqlca*, unsigned short, int32_t, unsigned short, char*) {
    throw std::runtime_error("the caller's message callback failed");
}

const char* kLongQuery = "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r WHERE x < 100000000) "
                         "SELECT count(*) FROM r";

} // namespace

TEST_F(EngineTest, CallerCallbackThatThrowsFailsTheRequestWithACode) {
    struct Case {
        int index;
        db_callback handler;
        const char* statement;
    } cases[] = {
        {DB_CALLBACK_START, Throwing, "SELECT 1"},
        {DB_CALLBACK_FINISH, Throwing, "SELECT 1"},
        {DB_CALLBACK_WAIT, Throwing, kLongQuery},
        {DB_CALLBACK_MESSAGE, reinterpret_cast<db_callback>(reinterpret_cast<void (*)()>(&ThrowingMessage)),
         "MESSAGE 'hello' TO CLIENT"},
    };
    Client c;
    Connect(c);
    for (const Case& k : cases) {
        db_register_a_callback(&c.ca, k.index, k.handler);
        EXPECT_NO_THROW(dbpp_execute_imm(&c.ca, k.statement, 1)) << k.index;
        EXPECT_EQ(c.ca.sqlcode, SQLE_ERROR) << k.index << " " << c.Error();
        EXPECT_NE(c.Error().find("callback failed"), std::string::npos) << c.Error();
        db_register_a_callback(&c.ca, k.index, nullptr);
        // The connection goes on working.
        EXPECT_EQ(Column(c, "SELECT count(*) FROM DUMMY"), std::vector<std::string>{"1"});
    }
}

TEST_F(EngineTest, ConnectionDroppedCallbackThatThrowsStillEndsInACode) {
    Client c;
    Connect(c);
    db_register_a_callback(&c.ca, DB_CALLBACK_CONN_DROPPED, Throwing);
    ASSERT_EQ(std::remove(file_.c_str()), 0);
    EXPECT_NO_THROW(dbpp_execute_imm(&c.ca, "SELECT 1", 1));
    EXPECT_LT(c.ca.sqlcode, 0);
}

TEST_F(EngineTest, EntryPointWithoutMemoryReportsNoMemory) {
    Client c;
    Connect(c);
    int32_t code = 0;
    int failed = 0;
    char buffer[100] = "x";
    {
        // Every allocation fails: nothing but plain calls in here (a check's message allocates).
        TFailAllocations none;
        dbpp_execute_imm(&c.ca, "CREATE TABLE t (a INTEGER)", 1);
        code = c.ca.sqlcode;
        sqlerror_message(&c.ca, buffer, sizeof buffer);
        failed = TFailAllocations::Failed();
    }
    EXPECT_EQ(code, SQLE_NO_MEMORY);
    EXPECT_GT(failed, 0);
    // Nothing was half done.
    Exec(c, "CREATE TABLE t (a INTEGER)");
    EXPECT_EQ(Column(c, "SELECT count(*) FROM t"), std::vector<std::string>{"0"});
}

namespace {

// A database file of SQLite's alone (the engine's storage class opens an empty file as a new one).
class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteWholeFile(File, "");
        Db.Open(File);
    }
    TempDir Dir;
    std::string File = Dir / "storage.data";
    dblib::TDbSqlite Db;
};

struct ThrowingHooks : dblib::TDbSqlite::Hooks {
    bool Progress() override { throw std::runtime_error("progress hook failed"); }
    bool Busy(int) override { throw std::runtime_error("busy hook failed"); }
};

} // namespace

TEST_F(StorageTest, LikeWithoutMemoryFailsTheStepWithNoMemory) {
    auto stmt = Db.Prepare("SELECT ?1 LIKE ?2");
    std::string pattern(300, 'a'), text = pattern + "tail";
    pattern += '%';
    stmt->Bind(1, dblib::TDbValue::OfText(text));
    stmt->Bind(2, dblib::TDbValue::OfText(pattern));
    try {
        TFailAllocations once(0, 1);
        stmt->Step();
        FAIL() << "the step succeeded without memory";
    } catch (const dblib::TDbException& e) {
        EXPECT_EQ(e.Code(), SQLE_NO_MEMORY);
        EXPECT_EQ(TFailAllocations::Failed(), 1);
    }
    // The engine's LIKE is still the one in place (case-insensitive for Cyrillic too).
    ASSERT_TRUE(stmt->Step());
    EXPECT_EQ(stmt->Column(0).i, 1);
    auto cyrillic = Db.Prepare("SELECT 'Жигули' LIKE 'жиг%'");
    ASSERT_TRUE(cyrillic->Step());
    EXPECT_EQ(cyrillic->Column(0).i, 1);
}

TEST_F(StorageTest, HookThatThrowsFailsTheStepWithItsOwnFailure) {
    ThrowingHooks hooks;
    Db.SetHooks(&hooks);
    auto stmt = Db.Prepare(kLongQuery);
    EXPECT_THROW(
        try { stmt->Step(); } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "progress hook failed");
            throw;
        },
        std::runtime_error);

    // A lock held by another connection calls the busy hook.
    dblib::TDbSqlite other;
    other.Open(File);
    other.Exec("CREATE TABLE t (a INTEGER)");
    other.Exec("BEGIN IMMEDIATE");
    EXPECT_THROW(Db.Exec("BEGIN IMMEDIATE"), std::runtime_error);
    other.Exec("ROLLBACK");
    Db.SetHooks(nullptr);
    Db.Exec("BEGIN IMMEDIATE");
    Db.Exec("ROLLBACK");
}

class DataAccessBoundary : public SaDbFixture {};

TEST_F(DataAccessBoundary, HandlersThatThrowNeverReachTheGateway) {
    Db.SetActive(true);
    int calls = 0;
    auto fail = [&calls] {
        ++calls;
        throw std::runtime_error("handler failed");
    };
    Db.DbBase().StartRequestEvent = fail;
    Db.DbBase().FinishRequestEvent = fail;
    Db.DbBase().MessageEvent = [&](TSaMsgType, int32_t, const std::string&) { fail(); };
    Exec("MESSAGE 'hello' TO CLIENT");
    EXPECT_EQ(Value("select 41 + 1").AsInteger(), 42);
    EXPECT_GE(calls, 5);
}

TEST_F(DataAccessBoundary, LongValueWithoutMemoryFailsTheReadNotTheGateway) {
    Db.SetActive(true);
    constexpr size_t kSize = 6 << 20;
    Exec("create table tLong (b long binary)");
    Exec("insert into tLong values (zeroblob(" + std::to_string(kSize) + "))");
    TSaDsBase ds(&Db.DbBase());
    ds.OpenCursor("select b from tLong", TSaDsBase::cfNoScroll, nullptr);
    ASSERT_EQ(ds.Fetch(true, false, 1), TSaDsBase::fsOk);
    TVariant value;
    {
        // Only the value's own buffer is that large.
        TFailAllocations large(0, -1, kSize);
        EXPECT_THROW(ds.ReadColumn(true, 0, Db.Translator(), value), std::bad_alloc);
    }
    ds.ReadColumn(true, 0, Db.Translator(), value);
    EXPECT_EQ(value.AsString().size(), kSize);
}

TEST_F(DataAccessBoundary, ErrorsCarryTheirStatementWithPasswordsMasked) {
    Db.SetActive(true);
    TSaDsBase ds(&Db.DbBase());
    try {
        ds.ExecImmediate("select x from tblNowhere");
        FAIL();
    } catch (const SaException& e) {
        EXPECT_EQ(e.ErrorKind, SaException::ekEngine);
        EXPECT_EQ(e.SqlCode, SQLE_TABLE_NOT_FOUND);
        EXPECT_EQ(e.Statement, "select x from tblNowhere");
    }
    try {
        ds.ExecImmediate("grant connect to nobody identified by 'secret' extra");
        FAIL();
    } catch (const SaException& e) {
        EXPECT_EQ(e.Statement.find("secret"), std::string::npos) << e.Statement;
        EXPECT_NE(e.Statement.find("grant connect to nobody identified by"), std::string::npos) << e.Statement;
    }
    try {
        ds.OpenCursor("select * from tblMissing", TSaDsBase::cfNoScroll, nullptr);
        FAIL();
    } catch (const SaException& e) {
        EXPECT_EQ(e.Statement, "select * from tblMissing");
    }
}
