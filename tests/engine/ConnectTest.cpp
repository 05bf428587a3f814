// Connecting, logging in, named connections and chained transactions.
#include "EngineFixture.h"
#include "TestServer.h"

#include <filesystem>
#include <iterator>

// Calls the engine's C entry points as an embedded SQL program would: connect with a string, run
// statements, commit or roll back, then read the outcome from the sqlca held by a Client. Failures
// are checked through c.Error(), which joins the code and the Russian text, or through sqlcode
// alone. The tests run against a database file or a server; OnServer() skips those that need a
// file and picks the wording where the two back ends differ. A statement goes to the Client's
// current connection, so a connect or dbpp_setconnect decides where the following calls land.
TEST_F(EngineTest, ConnectsAsDbaWithTheInitialPassword) {
    EXPECT_EQ(db_version_check(7), 1u);
    EXPECT_EQ(db_version_check(8), 0u);
    Client c;
    // Read before Connect, so the header has to be filled by the time the Client is constructed.
    // The length 5 is passed because the field is a fixed array, not a C string.
    EXPECT_EQ(std::string(c.ca.sqlcaid, 5), "SQLCA");
    EXPECT_EQ(c.ca.sqlcabc, 136);
    Connect(c);
    EXPECT_EQ(Column(c, "SELECT user_name FROM SYS.SYSUSERPERMS WHERE user_id = 1"), std::vector<std::string>{"DBA"});
    EXPECT_EQ(Column(c, "select case_sensitivity || blank_padding from sysinfo"), std::vector<std::string>{"NN"});
    EXPECT_EQ(Column(c, "SELECT dummy_col FROM DUMMY"), std::vector<std::string>{"0"});
    // Connect was given no name, so the connection must have been registered as "main" for this to
    // end with code 0.
    dbpp_disconnect(&c.ca, "main");
    EXPECT_EQ(c.ca.sqlcode, 0);
}

TEST_F(EngineTest, RefusesWrongUserOrPasswordInRussian) {
    // The password "sql" differs from the right one only in case, so passwords are compared
    // exactly. All four strings get the same code and text, which does not tell whether the user
    // or the password was wrong.
    for (std::string s : {ConnectString("a", "sql"), ConnectString("a", ""), "uid=NOBODY;pwd=SQL;" + Where(),
                          "uid=SYS;pwd=;" + Where()}) {
        Client c;
        EXPECT_EQ(db_string_connect(&c.ca, s.c_str()), 0u) << s;
        EXPECT_EQ(c.ca.sqlcode, SQLE_INVALID_LOGON);
        EXPECT_EQ(c.Error(), "-103: Неверное имя пользователя или пароль");
    }
}

TEST_F(EngineTest, MissingFileIsAnErrorAndIsNotCreated) {
    if (OnServer()) GTEST_SKIP() << "database files only";
    Client c;
    std::string missing = dir_ + "/none.data";
    EXPECT_EQ(db_string_connect(&c.ca, ("uid=DBA;pwd=SQL;dbf=" + missing).c_str()), 0u);
    EXPECT_EQ(c.Error(), "-83: Файл базы данных не найден: " + missing);
    // SQLite's plain sqlite3_open creates an absent file, so without this rule a mistyped path
    // would leave an empty database behind.
    EXPECT_FALSE(std::filesystem::exists(missing));
    // With no dbf at all the code stays the same, and the words "не указан" stand where the path
    // would be.
    EXPECT_EQ(db_string_connect(&c.ca, "uid=DBA;pwd=SQL"), 0u);
    EXPECT_EQ(c.Error(), "-83: Файл базы данных не найден: не указан");
}

TEST_F(EngineTest, InitToolRefusesAnExistingFileAndTakesThePasswordSetting) {
    if (OnServer()) GTEST_SKIP() << "database files only (the server's init: ServerTest)";
    EXPECT_EQ(InitDb(file_), 1);
    std::string other = dir_ + "/other.data";
    ASSERT_EQ(InitDb(other, "Секрет1"), 0);
    Client c;
    // Once init is given a password, the default one no longer opens the file.
    EXPECT_EQ(db_string_connect(&c.ca, ("uid=DBA;pwd=SQL;dbf=" + other).c_str()), 0u);
    EXPECT_EQ(c.ca.sqlcode, SQLE_INVALID_LOGON);
    // Keywords in any case and long forms.
    std::string s = "UserID=dba;Password=Секрет1;DatabaseFile=" + other + ";ConnectionName=x";
    // The user is written "dba" here, so user names match in any case, unlike passwords.
    EXPECT_EQ(db_string_connect(&c.ca, s.c_str()), 1u) << c.Error();
}

TEST_F(EngineTest, ConnectionStringValuesMayBeQuotedAndAKeyIsGivenOnce) {
    Client dba;
    Connect(dba);
    // Passwords a login dialog may be given: separators, blanks at the ends, quotes.
    const std::string passwords[] = {"x;y", " y", "y ", "a\"b", ";uid=DBA", "\""};
    for (size_t i = 0; i < std::size(passwords); ++i) {
        std::string literal;
        // A single quote is doubled inside an SQL literal. None of the present passwords holds
        // one, but a new entry may.
        for (char ch : passwords[i]) literal += ch == '\'' ? std::string("''") : std::string(1, ch);
        Exec(dba, "GRANT CONNECT TO u" + std::to_string(i) + " IDENTIFIED BY '" + literal + "'");
    }
    // The logins below use other connections, which see the new users only once they are
    // committed.
    Exec(dba, "COMMIT");
    // Wraps a value in double quotes and doubles those inside it: a"b becomes "a""b", and a lone
    // quote becomes four in a row.
    auto quoted = [](const std::string& v) {
        std::string out = "\"";
        for (char ch : v) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        return out + "\"";
    };
    for (size_t i = 0; i < std::size(passwords); ++i) {
        Client c;
        // The blank between the closing quote and the semicolon is deliberate: blanks may follow a
        // quoted value, while other text there is refused below.
        std::string s = "uid=u" + std::to_string(i) + ";pwd=" + quoted(passwords[i]) + " ;" + Where();
        EXPECT_EQ(db_string_connect(&c.ca, s.c_str()), 1u) << s << " " << c.Error();
        // Asks who is really logged in. For u4, whose password is ";uid=DBA", a parser that split
        // inside quotes would reach another user or fail.
        EXPECT_EQ(Column(c, "SELECT user_name FROM SYS.SYSUSERPERMS WHERE user_id = user_id( * )"),
                  std::vector<std::string>{"u" + std::to_string(i)});
    }
    struct Case {
        std::string text, error;
    } refused[] = {
        // A repeated key is refused, whichever form names it: no "last one wins".
        {"uid=u0;pwd=wrong;uid=DBA;pwd=SQL;" + Where(),
         "-188: Неверный аргумент: параметр соединения uid задан дважды"},
        {"UserID=u0;uid=DBA;pwd=SQL;" + Where(), "-188: Неверный аргумент: параметр соединения uid задан дважды"},
        {"uid=DBA;pwd=\"SQL;" + Where(), "-188: Неверный аргумент: кавычки значения параметра соединения pwd"},
        {"uid=DBA;pwd=\"SQ\"L;" + Where(), "-188: Неверный аргумент: кавычки значения параметра соединения pwd"},
        // Unquoted values lose their blanks; the password of u1 is " y".
        {"uid=u1;pwd= y;" + Where(), "-103: Неверное имя пользователя или пароль"},
        // A password that tries to name another user stays a password.
        {"uid=u4;pwd=\";uid=DBA\";" + Where() + ";uid=DBA",
         "-188: Неверный аргумент: параметр соединения uid задан дважды"},
    };
    // Faults in the string itself give -188, even where the credentials are wrong too, as in the
    // first case. The u1 string is well formed, so it gets as far as the logon and fails there
    // with -103, because "y" is not " y".
    for (const Case& k : refused) {
        Client c;
        EXPECT_EQ(db_string_connect(&c.ca, k.text.c_str()), 0u) << k.text;
        EXPECT_EQ(c.Error(), k.error) << k.text;
    }
    // Quoted names and files too; unquoted values keep inner blanks.
    Client c;
    std::string s = OnServer()
                        ? "uid = \"DBA\" ; pwd=SQL; dbn=\"" + database_ + "\";" + testserver::Address::Get().Links()
                        : "uid = \"DBA\" ; pwd=SQL; dbf=\"" + file_ + "\"";
    EXPECT_EQ(db_string_connect(&c.ca, s.c_str()), 1u) << c.Error();
}

TEST_F(EngineTest, NamedConnectionsSwitchAndTransactionsAreChained) {
    Client c;
    Connect(c, "a");
    // Nothing commits this, yet b can read t and the table outlives the rollback on a, so the
    // CREATE must take effect on its own.
    Exec(c, "CREATE TABLE t (id INTEGER PRIMARY KEY, s VARCHAR(10))");
    Connect(c, "b"); // b is current now
    dbpp_setconnect(&c.ca, "a");
    ASSERT_OK(c);
    // No BEGIN is issued: the insert opens a transaction by itself, and after each commit or
    // rollback the next change opens another.
    Exec(c, "INSERT INTO t (s) VALUES ('one')");
    EXPECT_EQ(SQLCOUNT(&c.ca), 1);
    dbpp_setconnect(&c.ca, "b");
    EXPECT_TRUE(Column(c, "SELECT s FROM t").empty()); // uncommitted work of a is invisible
    dbpp_setconnect(&c.ca, "a");
    EXPECT_EQ(Column(c, "SELECT s FROM t"), std::vector<std::string>{"one"});
    dbpp_rollback(&c.ca, 0);
    ASSERT_OK(c);
    EXPECT_TRUE(Column(c, "SELECT s FROM t").empty()); // gone after rollback
    Exec(c, "INSERT INTO t (s) VALUES ('two')");
    dbpp_commit(&c.ca, 0);
    ASSERT_OK(c);
    // b has already read t as empty; that earlier read must not pin it to the old state.
    dbpp_setconnect(&c.ca, "b");
    EXPECT_EQ(Column(c, "SELECT s FROM t"), std::vector<std::string>{"two"});

    // The gateway's explicit begin: prepared and executed.
    db_stmt_no no = 0;
    dbpp_prepare_describe(&c.ca, nullptr, "esqlgate", &no, "BEGIN TRANSACTION", nullptr, nullptr, 2, 0);
    ASSERT_OK(c);
    EXPECT_NE(no, 0);
    // b has read rows already, and an explicit begin must still be accepted after that.
    dbpp_execute_into(&c.ca, nullptr, "esqlgate", &no, nullptr, nullptr);
    ASSERT_OK(c);
    Exec(c, "DELETE ALL FROM t");
    // The deleted row comes back, which shows that the DELETE belonged to the transaction begun
    // above.
    dbpp_rollback(&c.ca, 0);
    EXPECT_EQ(Column(c, "SELECT s FROM t"), std::vector<std::string>{"two"});
    Exec(c, "SET OPTION ANSI_UPDATE_CONSTRAINTS = 'OFF'");

    dbpp_setconnect(&c.ca, "c");
    EXPECT_EQ(c.Error(), "-108: Соединение не найдено: c");
    // The current connection is b, so disconnecting goes by the given name and not by what is
    // current.
    dbpp_disconnect(&c.ca, "a");
    EXPECT_EQ(c.ca.sqlcode, 0);
    dbpp_setconnect(&c.ca, "a");
    EXPECT_EQ(c.ca.sqlcode, SQLE_CONNECTION_NOT_FOUND);
}

TEST_F(EngineTest, EntryPointsReportBadArgumentsInsteadOfCrashing) {
    Client c;
    dbpp_execute_imm(&c.ca, "SELECT 1", 1);
    EXPECT_EQ(c.Error(), "-101: Нет соединения с базой данных");
    Connect(c);
    dbpp_execute_imm(&c.ca, nullptr, 1);
    EXPECT_EQ(c.Error(), "-188: Неверный аргумент: текст оператора");
    dbpp_fetch(&c.ca, "nosuch", CUR_RELATIVE, 1, nullptr, 0, 0);
    EXPECT_EQ(c.Error(), "-170: Курсор не объявлен: nosuch");
    // A number that no prepare call returned; a null pointer in its place, tried next, has to be
    // reported and not followed.
    db_stmt_no no = 77;
    dbpp_execute_into(&c.ca, nullptr, "esqlgate", &no, nullptr, nullptr);
    EXPECT_EQ(c.Error(), "-130: Оператор не подготовлен");
    dbpp_execute_into(&c.ca, nullptr, "esqlgate", nullptr, nullptr, nullptr);
    EXPECT_EQ(c.ca.sqlcode, SQLE_INVALID_STATEMENT);
    dbpp_execute_imm(&c.ca, "SELEKT 1", 1);
    // The Russian text is fixed per code, while the tail is the back end's own message and so
    // differs between them.
    EXPECT_EQ(c.Error(), OnServer() ? "-131: Синтаксическая ошибка в операторе SQL: syntax error at or near \"SELEKT\""
                                    : "-131: Синтаксическая ошибка в операторе SQL: near \"SELEKT\": syntax error");
    dbpp_execute_imm(&c.ca, "SELECT * FROM nosuch", 1);
    EXPECT_EQ(c.Error(), "-141: Таблица не найдена: nosuch");
    EXPECT_EQ(fill_sqlda(nullptr), nullptr);
    free_sqlda(nullptr);
    free_filled_sqlda(nullptr);
    // With no sqlca there is nowhere to report an error, so the call just has to return.
    dbpp_fetch(nullptr, "x", 1, 1, nullptr, 0, 0);
    EXPECT_EQ(db_cancel_request(&c.ca), 0u); // nothing runs
    char small[8];
    // Run again so that the sqlca holds a fresh error after the calls in between.
    dbpp_execute_imm(&c.ca, "SELECT * FROM nosuch", 1);
    // Eight bytes leave seven for text after the terminating zero. Cyrillic letters take two bytes
    // in UTF-8, so three letters use six, and a fourth would be split in half.
    sqlerror_message(&c.ca, small, sizeof small);
    EXPECT_EQ(std::string(small), "Таб"); // cut on a character boundary
}

TEST_F(EngineTest, ConstraintViolationsHaveRussianMessages) {
    Client c;
    Connect(c);
    Exec(c, "CREATE TABLE t (id INTEGER PRIMARY KEY, s VARCHAR(5) NOT NULL, n INTEGER CHECK (n > 0), "
            "b BINARY(2), p INTEGER REFERENCES t (id))");
    // Five letters are ten bytes in UTF-8, so VARCHAR(5) has to count characters; the six-letter
    // value below is refused.
    Exec(c, "INSERT INTO t (id, s, n) VALUES (1, 'абвгд', 1)");
    // Each statement breaks a single rule, so the expected code is unambiguous. Where n is left
    // out it is NULL, and a CHECK whose result is unknown passes.
    struct Case {
        const char* sql;
        const char* error;
    } cases[] = {
        {"INSERT INTO t (id, s) VALUES (1, 'x')", "-193: Повторяющееся значение ключа: t.id"},
        {"INSERT INTO t (id) VALUES (2)", "-195: Столбец не может быть пустым (NULL): t.s"},
        {"INSERT INTO t (id, s, n) VALUES (2, 'x', 0)",
         OnServer() ? "-209: Нарушено ограничение CHECK: t_n_check" : "-209: Нарушено ограничение CHECK: n > 0"},
        {"INSERT INTO t (id, s) VALUES (2, 'абвгде')", "-638: Значение слишком длинное для столбца s"},
        {"INSERT INTO t (id, s, b) VALUES (2, 'x', x'010203')", "-638: Значение слишком длинное для столбца b"},
        {"INSERT INTO t (id, s, p) VALUES (2, 'x', 9)",
         OnServer() ? "-194: Нет строки, на которую ссылается внешний ключ: t_p_fkey"
                    : "-194: Нет строки, на которую ссылается внешний ключ: FOREIGN KEY constraint failed"},
    };
    // Row 1 is still uncommitted while these fail. It must survive them all, so a failed statement
    // may undo only itself and not the transaction.
    for (auto& k : cases) {
        dbpp_execute_imm(&c.ca, k.sql, 1);
        EXPECT_EQ(c.Error(), k.error) << k.sql;
    }
    // The connection stays usable.
    Exec(c, "INSERT INTO t (id, s) VALUES (2, 'ok')");
    dbpp_commit(&c.ca, 0);
    EXPECT_EQ(Column(c, "SELECT s FROM t ORDER BY id"), (std::vector<std::string>{"абвгд", "ok"}));
}

TEST_F(EngineTest, VanishedFileDropsTheConnection) {
    if (OnServer()) GTEST_SKIP() << "database files only (a lost server: ServerTest)";
    // The callback is a plain C function pointer, so its lambda cannot capture and the counter has
    // to be static. It is set to zero separately because a static keeps its value if the test is
    // repeated in one process.
    static int dropped = 0;
    dropped = 0;
    Client c;
    Connect(c);
    db_register_a_callback(&c.ca, DB_CALLBACK_CONN_DROPPED, [](sqlca*) {
        ++dropped;
        return 0;
    });
    // On POSIX systems an open file stays usable after its name is removed, so the loss shows only
    // if the engine looks for the path itself.
    std::filesystem::remove(file_);
    dbpp_execute_imm(&c.ca, "SELECT 1", 1);
    EXPECT_EQ(c.Error(), "-308: Соединение с базой данных разорвано");
    dbpp_commit(&c.ca, 0);
    EXPECT_EQ(c.ca.sqlcode, SQLE_CONNECTION_TERMINATED);
    // Two calls failed on the lost connection, but the callback is made once.
    EXPECT_EQ(dropped, 1);
}

TEST_F(EngineTest, ScriptsRunStatementByStatementAndPrepareTakesOne) {
    if (OnServer()) GTEST_SKIP() << "the trigger is written in the embedded back end's words";
    Client c;
    Connect(c);
    // Semicolons also occur inside the string 'x;' and inside the trigger body, and a comment
    // follows the first statement; none of these may split the script. The two inserts fire the
    // trigger, giving "x;1" and "x;2".
    Exec(c, "CREATE TABLE a (x INTEGER); -- the first table\n"
            "CREATE TABLE b (y VARCHAR(10));\n"
            "CREATE TRIGGER tb AFTER INSERT ON a BEGIN INSERT INTO b VALUES ('x;' || new.x); END;\n"
            "INSERT INTO a VALUES (1); INSERT INTO a VALUES (2)");
    EXPECT_EQ(Column(c, "SELECT y FROM b ORDER BY y"), (std::vector<std::string>{"x;1", "x;2"}));
    db_stmt_no no = 0;
    dbpp_prepare_describe(&c.ca, nullptr, "esqlgate", &no, "DELETE FROM a; DELETE FROM b", nullptr, nullptr, 3, 0);
    EXPECT_EQ(c.Error(), "-131: Синтаксическая ошибка в операторе SQL: в тексте больше одного оператора");
    // A refused text leaves no statement number behind.
    EXPECT_EQ(no, 0);
}
