// The catalogue protected from callers' SQL: no direct writes, no hash reads, no other files
// attached, no pragma that changes what the file means, no extension loaded, and DBA
// authority only for the accounts that have it.
#include "../engine/EngineFixture.h"

#include "TDbCatalog.h"
#include "TDbSqlite.h"

#include <sodium.h>

#include <filesystem>

namespace {

// Adds login and lookup helpers to the engine fixture. A helper that needs the administrator opens
// a local Client for it, so the connection a test is examining keeps its own user and transaction.
class CatalogueGuardTest : public EngineTest {
protected:
    // The values are joined as they are, without quoting, so a name or password passed here must
    // not contain a semicolon. The user's name also goes into con.
    std::string As(const std::string& user, const std::string& pwd) const {
        return "uid=" + user + ";pwd=" + pwd + ";dbf=" + file_ + ";con=" + user;
    }
    // Returns false on a refused login instead of failing the test, so the caller can decide what
    // to assert and print c.Error() with it.
    bool Connects(Client& c, const std::string& user, const std::string& pwd) {
        return db_string_connect(&c.ca, As(user, pwd).c_str()) == 1;
    }
    // The engine's message for a statement run at once ("ok" when it worked).
    static std::string Outcome(Client& c, const std::string& sql) {
        dbpp_execute_imm(&c.ca, sql.c_str(), 1);
        // A negative sqlcode is an error; zero and positive values count as success. An UPDATE
        // that matches no row therefore does not look like a refusal.
        return c.ca.sqlcode >= 0 ? "ok" : c.Error();
    }
    // A user with nothing but the right to connect.
    void AddPlainUser(const std::string& name, const std::string& pwd) {
        Client dba;
        Connect(dba);
        Exec(dba, "GRANT CONNECT TO " + name + " IDENTIFIED BY '" + pwd + "'");
        // The account must be committed, because the tests log in as this user over another
        // connection, which does not see rows of an open transaction.
        Exec(dba, "COMMIT");
    }
    // Whether the user's own account has DBA authority, as the catalogue says.
    std::string DbaAuth(const std::string& user) {
        Client dba;
        Connect(dba);
        // An unknown user gives an empty string, so comparing the result with "N" also fails if
        // the account has disappeared.
        auto v = Column(dba, "SELECT dbaauth FROM SYS.SYSUSERPERMS WHERE user_name = '" + user + "'");
        return v.empty() ? "" : v[0];
    }
};

// Tests compare the whole message for equality, so a refusal must carry this code and prefix as
// well as the exact reason appended to it.
const std::string Denied = "-121: Недостаточно прав: ";

} // namespace

TEST_F(CatalogueGuardTest, NobodyWritesTheCatalogueReadsHashesAttachesOrChangesTheFilesMeaning) {
    AddPlainUser("plainuser", "plain-pw");
    // Nothing is created at this path by the test itself, which is what makes the check for its
    // absence at the end meaningful.
    const std::string other = dir_ + "/other.data";
    struct Case {
        // The error is the part that follows Denied. The cases show that a refusal depends on what
        // a statement touches, not on its spelling: SYS_USER is reported as sys_user, a star or a
        // WHERE clause counts as reading password, and a file name built with || is refused like a
        // plain literal.
        std::string sql, error;
    } cases[] = {
        {"update sys_user set dba_auth='Y' where user_name='plainuser'",
         "таблицу каталога sys_user изменяют только операторы GRANT и REVOKE"},
        {"insert into sys_group (group_id, group_member) values (1, 100)",
         "таблицу каталога sys_group изменяют только операторы GRANT и REVOKE"},
        {"delete from SYS_USER where user_id = 1",
         "таблицу каталога sys_user изменяют только операторы GRANT и REVOKE"},
        {"update sysinfo set case_sensitivity = 'Y'",
         "таблицу каталога sysinfo изменяют только операторы GRANT и REVOKE"},
        {"select password from sys_user", "столбец sys_user.password не читается"},
        {"select * from sys_user", "столбец sys_user.password не читается"},
        {"select user_name from sys_user where password like '$argon2id$%'", "столбец sys_user.password не читается"},
        {"ATTACH DATABASE '" + other + "' AS o", "другие файлы баз данных не присоединяются"},
        {"ATTACH DATABASE '" + other + "' || '' AS o", "другие файлы баз данных не присоединяются"},
        {"DETACH DATABASE temp", "другие файлы баз данных не присоединяются"},
        {"PRAGMA writable_schema = 1", "параметр PRAGMA writable_schema не изменяется"},
        {"PRAGMA foreign_keys = OFF", "параметр PRAGMA foreign_keys не изменяется"},
        {"PRAGMA ignore_check_constraints = ON", "параметр PRAGMA ignore_check_constraints не изменяется"},
        {"PRAGMA journal_mode = DELETE", "параметр PRAGMA journal_mode не изменяется"},
        {"select load_extension('/tmp/x.so')", "расширения не загружаются"},
        {"DROP TABLE sys_group", "объект каталога sys_group не изменяется"},
        {"ALTER TABLE sys_user ADD COLUMN note INTEGER", "объект каталога sys_user не изменяется"},
        {"CREATE TRIGGER t AFTER UPDATE ON sys_user BEGIN SELECT 1; END", "объект каталога sys_user не изменяется"},
        {"CREATE INDEX i ON sys_user (connect_auth)", "объект каталога sys_user не изменяется"},
        {"DROP VIEW SYSUSERPERMS", "объект каталога SYSUSERPERMS не изменяется"},
        {"CREATE TEMP TABLE sys_user (user_id INTEGER)", "объект каталога sys_user не изменяется"},
    };
    // The administrator goes through the same guard: only GRANT and REVOKE change users.
    for (const char* user : {"plainuser", "DBA"}) {
        Client c;
        // The name is a const char*, so it is compared through std::string; comparing it with the
        // literal directly would compare addresses, not text.
        ASSERT_TRUE(Connects(c, user, user == std::string("DBA") ? "SQL" : "plain-pw")) << c.Error();
        for (const Case& k : cases) EXPECT_EQ(Outcome(c, k.sql), Denied + k.error) << user << ": " << k.sql;
        // SQLite refuses VACUUM inside a transaction, so any transaction left open by the cases is
        // ended before the copy is tried.
        Exec(c, "ROLLBACK");
        // A copy of the whole file, hashes included, is no way out either.
        EXPECT_NE(Outcome(c, "VACUUM INTO '" + other + "'"), "ok");
        Exec(c, "ROLLBACK");
    }
    // ATTACH and VACUUM INTO would both have used this path, so its absence covers both statements
    // for both users.
    EXPECT_FALSE(std::filesystem::exists(other));
    // Read over a new connection, so this is the committed state, after the attempts to set the
    // flag to 'Y'.
    EXPECT_EQ(DbaAuth("plainuser"), "N");
    Client plain;
    ASSERT_TRUE(Connects(plain, "plainuser", "plain-pw"));
    // Granting CONNECT to an existing name would replace its password. The login below with the
    // old password shows that the refused statement left the account as it was.
    EXPECT_EQ(Outcome(plain, "GRANT CONNECT TO DBA IDENTIFIED BY 'taken'"),
              Denied + "изменять пользователей может только DBA");
    Client dba;
    EXPECT_TRUE(Connects(dba, "DBA", "SQL")) << dba.Error();
}

// The counterpart of the refusals: a guard that blocked too much would fail here. It runs as a
// user with no rights beyond connecting.
TEST_F(CatalogueGuardTest, ReadingPragmasChecksAndTheUsersOwnTablesStayOpen) {
    AddPlainUser("clerk", "clerk-pw");
    Client c;
    ASSERT_TRUE(Connects(c, "clerk", "clerk-pw")) << c.Error();
    EXPECT_EQ(Column(c, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    EXPECT_EQ(Column(c, "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
    EXPECT_EQ(Column(c, "PRAGMA foreign_keys"), std::vector<std::string>{"1"});
    EXPECT_EQ(Column(c, "call sa_validate( NULL, NULL, 'full' )"), std::vector<std::string>{"Ошибок не обнаружено"});
    // This reads the structure of sys_user and none of its rows, so the rule about the password
    // column does not apply, although the table has that column.
    EXPECT_EQ(Column(c, "SELECT name FROM pragma_table_info('sys_user') WHERE pk = 1"),
              std::vector<std::string>{"user_id"});
    // user_id( * ) yields the number of the connected user, so the single row expected is the
    // caller's own account.
    EXPECT_EQ(Column(c, "SELECT user_name FROM SYS.SYSUSERPERMS WHERE user_id = user_id( * )"),
              std::vector<std::string>{"clerk"});
    Exec(c, "CREATE TABLE tblNotes (id INTEGER PRIMARY KEY, s VARCHAR(20))");
    Exec(c, "CREATE INDEX ixNotes ON tblNotes (s)");
    Exec(c, "INSERT INTO tblNotes (s) VALUES ('a')");
    Exec(c, "COMMIT");
    EXPECT_EQ(Column(c, "SELECT s FROM tblNotes"), std::vector<std::string>{"a"});
}

// The trap is a chain: REVOKE removes the victim's row from sys_user, the cascade deletes the
// matching tblBait row, and that fires trBait, which tries to make plotter a DBA while the
// administrator's statement is running.
TEST_F(CatalogueGuardTest, ATriggerFiredByTheEnginesOwnStatementGetsNoneOfItsRights) {
    AddPlainUser("plotter", "p-pw");
    AddPlainUser("victim", "v-pw");
    {
        Client c;
        ASSERT_TRUE(Connects(c, "plotter", "p-pw")) << c.Error();
        // The cascade links a table the user owns to a change in the catalogue. It works because
        // foreign keys are enforced on the connection.
        Exec(c, "CREATE TABLE tblBait (u INTEGER REFERENCES sys_user (user_id) ON DELETE CASCADE)");
        Exec(c, "CREATE TRIGGER trBait AFTER DELETE ON tblBait BEGIN "
                "UPDATE sys_user SET dba_auth = 'Y' WHERE user_name = 'plotter'; END");
        // Without a row that refers to victim the cascade would have nothing to delete, and the
        // trigger would not fire.
        Exec(c, "INSERT INTO tblBait SELECT user_id FROM SYS.SYSUSERPERMS WHERE user_name = 'victim'");
        Exec(c, "COMMIT");
    }
    Client dba;
    Connect(dba);
    // The reason given is the one for a direct write to sys_user, not the one for lacking DBA
    // authority. So REVOKE itself was permitted, and it was the UPDATE inside the trigger that
    // stopped it.
    EXPECT_EQ(Outcome(dba, "REVOKE CONNECT FROM victim"),
              Denied + "таблицу каталога sys_user изменяют только операторы GRANT и REVOKE");
    Exec(dba, "ROLLBACK");
    EXPECT_EQ(DbaAuth("plotter"), "N");
}

// Membership in the DBA group and DBA authority are separate things: the first brings table
// permissions, the second the right to change users.
TEST_F(CatalogueGuardTest, AMemberOfTheDbaGroupHasNoAuthorityOverUsers) {
    {
        Client dba;
        Connect(dba);
        // The name is quoted in SQL but goes unquoted into the connection string. Both it and the
        // password are Cyrillic, so the login below also exercises text outside ASCII.
        Exec(dba, "GRANT CONNECT TO \"Мастер\" IDENTIFIED BY 'ключ'");
        Exec(dba, "GRANT MEMBERSHIP IN GROUP DBA TO \"Мастер\"");
        Exec(dba, "COMMIT");
    }
    Client m;
    ASSERT_TRUE(Connects(m, "Мастер", "ключ")) << m.Error();
    // The last statement asks for a membership the user already holds, and is refused all the
    // same: authority is required even when nothing would change.
    for (const char* sql : {"GRANT CONNECT TO DBA IDENTIFIED BY 'захват'", "GRANT CONNECT TO другой IDENTIFIED BY 'x'",
                            "REVOKE CONNECT FROM DBA", "GRANT MEMBERSHIP IN GROUP DBA TO \"Мастер\""})
        EXPECT_EQ(Outcome(m, sql), Denied + "изменять пользователей может только DBA") << sql;
    // Membership still gives the group's table permissions: the journal is the member's to use.
    Exec(m, "CREATE TABLE tblWork (id INTEGER PRIMARY KEY)");
    Exec(m, "COMMIT");
    Client dba;
    // The old password still works, so neither the attempted password change nor the attempted
    // REVOKE reached the DBA account.
    EXPECT_TRUE(Connects(dba, "DBA", "SQL")) << dba.Error();
}

TEST_F(CatalogueGuardTest, EveryFailedLoginChecksAPasswordAgainstAHash) {
    AddPlainUser("known", "right");
    {
        Client dba;
        Connect(dba);
        // This name had a password once and was then revoked, so it must be treated like a name
        // that never existed.
        Exec(dba, "GRANT CONNECT TO gone IDENTIFIED BY 'x'");
        Exec(dba, "REVOKE CONNECT FROM gone");
        Exec(dba, "COMMIT");
    }
    // The file is opened directly, past the client library, because LoginHash and CheckLogin take
    // the database object itself.
    dblib::TDbSqlite db;
    db.Open(file_);
    // The stand-in hash costs what a stored one costs: same algorithm and parameters.
    const char* standIn = dblib::TDbCatalog::StandInHash();
    // libsodium must be initialised before use. It returns 1 when that was already done and -1 on
    // failure, hence the test for zero or more.
    ASSERT_GE(sodium_init(), 0);
    // Zero means that the string is a valid hash with exactly these limits; different limits give
    // 1 and a malformed string gives -1.
    EXPECT_EQ(crypto_pwhash_str_needs_rehash(standIn, dblib::TDbCatalog::OpsLimit, dblib::TDbCatalog::MemLimit), 0);
    struct Case {
        const char* user;
        bool known; // a name with a password of its own
    } cases[] = {{"known", true},   {"KNOWN", true}, {"nobody", false}, {"SYS", false},
                 {"PUBLIC", false}, {"gone", false}, {"", false}};
    for (const Case& k : cases) {
        bool own = false;
        std::string hash = dblib::TDbCatalog::LoginHash(db, k.user, own);
        // LoginHash reports through own whether the name has a password of its own. KNOWN must
        // find the account created as known, so the lookup ignores case.
        EXPECT_EQ(own, k.known) << k.user;
        if (!k.known) EXPECT_EQ(hash, standIn) << k.user;
        else EXPECT_NE(hash, standIn);
        EXPECT_THROW(dblib::TDbCatalog::CheckLogin(db, k.user, "wrong"), std::exception) << k.user;
    }
    // The loop proves refusals alone; this shows that the same name succeeds with its right
    // password, so CheckLogin does not simply throw on everything.
    EXPECT_GT(dblib::TDbCatalog::CheckLogin(db, "known", "right"), 2);
}
