/*
 * Runs the connection layer against a real database and checks connecting, gateway loading, error
 * reporting, transactions and the statement monitor. The fixture supplies Db, Exec and Value, and
 * Db.DbBase() reaches the base object that holds the handle and the gateway. Db starts out
 * disconnected, so a test sets passwords, folders or options first and then calls SetActive(true).
 * Failures arrive as SaException: here ErrorKind 0 comes with an engine code in SqlCode, 1 with
 * libraries that do not load, and 2 with a result code given to CheckResult.
 */
#include "SaDbFixture.h"
#include "ServedChannel.h"

#include <dlfcn.h>
#include <filesystem>
#include <sqlite3.h>

using TSaDbBaseTest = SaDbFixture;

// Walks one component through connect, disconnect, reconnect and a version change. The gateway
// library is loaded by connecting, not by creating the component, and it goes away again when the
// version changes.
TEST_F(TSaDbBaseTest, ConnectAndDisconnectAsOneSwitchAndReadDatabaseProperties) {
    TSaDbBase& base = Db.DbBase();
    EXPECT_FALSE(base.GatewayLoaded());
    Db.SetActive(true);
    ASSERT_TRUE(Db.Active());
    sa_ctx* handle = base.Handle();
    EXPECT_NE(handle, nullptr);
    Db.SetActive(true);
    EXPECT_EQ(base.Handle(), handle); // connected once

    // A new database compares without case and does not pad blanks.
    EXPECT_FALSE(base.CaseSensitive());
    EXPECT_TRUE(base.BlankPaddingOff());

    // Same version and folder: nothing happens.
    base.SetSaVersion(sa70);
    base.SetSaSysDllPath(GARAGIO_TEST_BIN_DIR);
    EXPECT_TRUE(Db.Active());

    Db.SetActive(false);
    EXPECT_FALSE(Db.Active());
    EXPECT_EQ(base.Handle(), nullptr);
    // Properties fixed when a database is made: set in the file itself, as no SQL may change them.
    if (!OnServer()) {
        // The file is edited through SQLite directly while Db is disconnected, and closed again
        // before Db reconnects, so the two do not hold it at once.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open_v2(DbFile.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        // The two letter cases are deliberate test data: both 'y' and 'Y' have to count as yes.
        // Blank padding switched on makes BlankPaddingOff() false.
        EXPECT_EQ(sqlite3_exec(raw, "update sysinfo set case_sensitivity = 'y', blank_padding = 'Y'", nullptr, nullptr,
                               nullptr),
                  SQLITE_OK);
        sqlite3_close(raw);
    }
    // The base must pick up the edited properties on this new connect; values kept from the first
    // one would fail the checks below.
    Db.SetActive(true);
    EXPECT_TRUE(Db.Active());
    if (!OnServer()) {
        EXPECT_TRUE(base.CaseSensitive());
        EXPECT_FALSE(base.BlankPaddingOff());
    }

    // Another version disconnects and unloads.
    base.SetSaVersion(sa80);
    EXPECT_FALSE(Db.Active());
    EXPECT_FALSE(base.GatewayLoaded());
}

TEST_F(TSaDbBaseTest, WrongPasswordRaisesTheEnginesTextAndCode) {
    Db.ConnectParams().LoginPwd = "wrong";
    try {
        Db.SetActive(true);
        FAIL();
    } catch (const SaException& e) {
        // A refused login is an engine error, so it carries the engine's code, and its text
        // follows a fixed prefix.
        EXPECT_EQ(e.ErrorKind, 0);
        EXPECT_EQ(e.SqlCode, -103);
        EXPECT_STREQ(e.what(), "Ошибка SyBase: Неверное имя пользователя или пароль");
    }
    EXPECT_FALSE(Db.Active());
    EXPECT_EQ(Db.DbBase().Handle(), nullptr);
    // The same component must be able to connect after a failure, with nothing but the password
    // corrected.
    Db.ConnectParams().LoginPwd = "SQL";
    Db.SetActive(true);
    EXPECT_TRUE(Db.Active());
}

TEST_F(TSaDbBaseTest, TypedNamesAndPasswordsStayOneValueOfTheConnectionString) {
    Db.SetActive(true);
    Exec("GRANT CONNECT TO \"Мастер\" IDENTIFIED BY ' x;uid=DBA;pwd=SQL\"'");
    Exec("COMMIT");
    Db.SetActive(false);
    // The password as a login dialog would take it: with a separator, keys, a quote, a blank.
    Db.ConnectParams().LoginUid = "Мастер";
    Db.ConnectParams().LoginPwd = " x;uid=DBA;pwd=SQL\"";
    Db.SetActive(true);
    // Asking the server who is logged in proves the point: had the password been split at its
    // semicolons, uid=DBA would have been read as a key of its own.
    EXPECT_EQ(Value("SELECT user_name FROM SYS.SYSUSERPERMS WHERE user_id = user_id( * )").AsString(), "Мастер");
    Db.SetActive(false);
    // A name that tries to bring its own password along is just a name that does not exist.
    Db.ConnectParams().LoginUid = "DBA;pwd=SQL";
    // The right password appears only inside the user name, so a login could succeed only if that
    // name were split into keys.
    Db.ConnectParams().LoginPwd = "wrong";
    EXPECT_THROW(Db.SetActive(true), SaException);
    EXPECT_FALSE(Db.Active());
}

TEST_F(TSaDbBaseTest, MissingGatewayRaisesInitialisationError) {
    TempDir empty;
    Db.SetSaSysDllPath(empty.str());
    try {
        Db.SetActive(true);
        FAIL();
    } catch (const SaException& e) {
        EXPECT_STREQ(e.what(), "Ошибка инициализации линковочной библиотеки: libesqlgate70.so. Код ошибки: -3.");
        EXPECT_EQ(e.ErrorKind, 1);
        EXPECT_EQ(e.SqlCode, 0);
    }
    EXPECT_FALSE(Db.DbBase().GatewayLoaded());
}

TEST_F(TSaDbBaseTest, GatewayWithoutClientLibraryRaisesLibrariesNotFound) {
    // The gateway alone in a folder, with no engine location configured for this user.
    void* loaded = dlopen("libdblib7.so", RTLD_NOW | RTLD_NOLOAD);
    if (loaded) {
        dlclose(loaded);
        GTEST_SKIP() << "an earlier test of this process left the client library loaded";
    }
    TempDir folder;
    std::filesystem::copy_file(std::string(GARAGIO_TEST_BIN_DIR) + "/libesqlgate70.so", folder / "libesqlgate70.so");
    // Points the per-user configuration at a folder that holds only the gateway, so no engine
    // location can be read from there.
    setenv("XDG_CONFIG_HOME", folder.str().c_str(), 1);
    Db.SetSaSysDllPath(folder.str());
    try {
        Db.SetActive(true);
        FAIL();
    } catch (const SaException& e) {
        EXPECT_STREQ(e.what(), "Системные библиотеки Sybase не найдены");
        EXPECT_EQ(e.ErrorKind, 1);
    }
    // The gateway itself did load here, so the failed connect has to unload it again.
    EXPECT_FALSE(Db.DbBase().GatewayLoaded());
}

// With true as second argument a nonzero code raises, positive ones included: 7 gets the same
// unknown-error text as -4. With false even -3 passes silently, and 0 passes either way.
TEST_F(TSaDbBaseTest, CheckResultTexts) {
    struct {
        int code;
        const char* text;
    } cases[] = {{-3, "Ошибочные параметры"},
                 {-1, "Ошибка общего плана"},
                 {-4, "Неизвестная ошибка"},
                 {7, "Неизвестная ошибка"}};
    for (const auto& c : cases) {
        try {
            Db.DbBase().CheckResult(c.code, true);
            FAIL() << c.code;
        } catch (const SaException& e) {
            EXPECT_STREQ(e.what(), c.text);
            EXPECT_EQ(e.ErrorKind, 2);
        }
    }
    EXPECT_NO_THROW(Db.DbBase().CheckResult(-3, false));
    EXPECT_NO_THROW(Db.DbBase().CheckResult(0, true));
}

TEST_F(TSaDbBaseTest, EngineErrorOfAStatement) {
    Db.SetActive(true);
    TSaDsBase ds(&Db.DbBase());
    try {
        ds.ExecImmediate("select * from no_such_table");
        FAIL();
    } catch (const SaException& e) {
        EXPECT_EQ(e.ErrorKind, 0);
        EXPECT_EQ(e.SqlCode, -141);
        EXPECT_STREQ(e.what(), "Ошибка SyBase: Таблица не найдена: no_such_table");
    }
}

// Without doSaTransactions the base keeps track of the transaction itself. A statement run outside
// StartTransaction is committed at once, so the row counts go 0, 1, 2.
TEST_F(TSaDbBaseTest, TransactionsWithoutServerTransactions) {
    Db.SetActive(true);
    Exec("create table t (i integer)");
    TSaDbBase& base = Db.DbBase();

    base.StartTransaction();
    EXPECT_TRUE(base.InTransaction());
    Exec("insert into t values (1)"); // not committed: a transaction of the program's is open
    base.Rollback();
    EXPECT_FALSE(base.InTransaction());
    EXPECT_EQ(Value("select count(*) from t").AsInteger(), 0);

    Exec("insert into t values (2)"); // committed at once
    base.Rollback();
    EXPECT_EQ(Value("select count(*) from t").AsInteger(), 1);

    base.StartTransaction();
    Exec("insert into t values (3)");
    base.Commit();
    // Comes after Commit and so has nothing to undo: rows 2 and 3 both remain.
    base.Rollback();
    EXPECT_EQ(Value("select count(*) from t").AsInteger(), 2);
}

TEST_F(TSaDbBaseTest, TransactionsOnTheServer) {
    Db.SetOptions({doSaTransactions});
    Db.SetActive(true);
    Exec("create table t (i integer)");
    Db.StartTransaction();
    // With doSaTransactions the transaction is started on the server, so the base's own flag stays
    // false although a rollback works.
    EXPECT_FALSE(Db.DbBase().InTransaction());
    Exec("insert into t values (1)");
    Db.Rollback();
    EXPECT_EQ(Value("select count(*) from t").AsInteger(), 0);
    Db.StartTransaction();
    Exec("insert into t values (1)");
    Db.Commit();
    EXPECT_EQ(Value("select count(*) from t").AsInteger(), 1);
}

TEST_F(TSaDbBaseTest, StatementsReachTheMonitorWithValuesAndMaskedPasswords) {
    // The channel has to exist before connecting, as the monitor is expected to be active right
    // after SetActive(true).
    ServedChannel monitor(Db.DbBase().Monitor().FileMap(), 4096);
    Db.SetActive(true);
    ASSERT_TRUE(Db.DbBase().Monitor().Active());
    Exec("create table t (a integer, b varchar(10))");

    TSaParams params;
    TSaDsBase ds(&Db.DbBase());
    // Parsing comes first because it creates the parameters that params[0] and params[1] refer to.
    std::string sql = params.ParseParams("insert into t (a, b) values (:a, :b)");
    params[0].SetValue(TVariant(int32_t(1)));
    params[1].SetValue(TVariant("Иван"));
    ds.ExecSql(sql, &params);
    params[1].SetValue(TVariant::Null());
    ds.ExecSql(sql, &params);
    try {
        ds.ExecImmediate("GRANT CONNECT TO u1 IDENTIFIED BY 'тайна'");
    } catch (const SaException&) {
        // Only what the monitor was shown matters here.
    }

    std::vector<std::string> got = monitor.Received();
    for (std::string& m : got) {
        // Must be an ASSERT, since back() and pop_back() are undefined on an empty string.
        ASSERT_FALSE(m.empty());
        EXPECT_EQ(m.back(), '\0'); // sent with its terminating zero
        m.pop_back();
    }
    // ExecSql shows a statement twice: with its markers after a minus, then with its values after
    // a plus. ExecImmediate sends just the plus line. Numbers are quoted like text, a null appears
    // as Null, and the five-letter password becomes eight asterisks, so its length does not show.
    const std::vector<std::string> expected = {
        "+create table t (a integer, b varchar(10))",   "-insert into t (a, b) values (? , ? )",
        "+insert into t (a, b) values ('1' , 'Иван' )", "-insert into t (a, b) values (? , ? )",
        "+insert into t (a, b) values ('1' , Null )",   "+GRANT CONNECT TO u1 IDENTIFIED BY '********'",
    };
    EXPECT_EQ(got, expected);
}

TEST_F(TSaDbBaseTest, WithoutMonitorNothingIsSent) {
    Db.SetActive(true);
    EXPECT_FALSE(Db.DbBase().Monitor().Active());
    // The size 2 counts the letter and its terminating zero; with no channel served, Send answers
    // -1 instead of raising.
    EXPECT_EQ(Db.DbBase().Monitor().Send("x", 2), -1);
    Exec("create table t (a integer)");
    EXPECT_EQ(Value("select count(*) from t").AsInteger(), 0);
}
