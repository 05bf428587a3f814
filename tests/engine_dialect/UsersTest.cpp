// The user catalogue end to end through the client library: the administrator's user
// change as the program runs it, logins, rights and what the database file keeps.
#include "../engine/EngineFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Drives user administration through the client library and judges the result mostly by who can
// log in afterwards. A test connects as the administrator, changes users with GRANT and REVOKE,
// and then opens further connections to the same database file. These changes belong to the
// transaction: they need a COMMIT to last, and ROLLBACK undoes them. The shared helpers build
// connection strings, quote names and passwords, and replay the program's replacement of its one
// ordinary user.
class UsersTest : public EngineTest {
protected:
    // The user name doubles as the connection name, so "clerk" gives "uid=clerk;...;con=clerk".
    std::string As(const std::string& user, const std::string& pwd) const {
        return "uid=" + user + ";pwd=" + pwd + ";dbf=" + file_ + ";con=" + user;
    }
    // A quoted identifier / string with its quote doubled, as the program writes them.
    static std::string Id(const std::string& s) { return Quote(s, '"'); }
    // Str(pa'ss) gives 'pa''ss'; a double quote in the password needs no doubling here.
    static std::string Str(const std::string& s) { return Quote(s, '\''); }
    static std::string Quote(const std::string& s, char q) {
        std::string out(1, q);
        for (char c : s) {
            // Working byte by byte is fine for Cyrillic text: in UTF-8 the bytes of such letters
            // never equal a quote character.
            if (c == q) out += q;
            out += c;
        }
        return out + q;
    }
    // The administrator's change of the one ordinary user, as the program applies it.
    void ChangeUser(Client& c, const std::string& user, const std::string& pwd) {
        // Here user_id( * ) is the id of whoever is connected, so run as DBA this lists the
        // members of DBA. The names are gathered before the first REVOKE changes the tables being
        // read.
        auto members = Column(c, "SELECT A.user_name FROM SYS.SYSUSERPERMS A, SYS.SYSGROUP B WHERE "
                                 "A.user_id = B.group_member AND B.group_id = user_id( * )");
        // Whoever is a member of DBA loses the connect right here, which is why no built-in
        // account may ever become a member.
        for (auto& m : members) Exec(c, "REVOKE CONNECT FROM " + Id(m));
        Exec(c, "GRANT CONNECT TO " + Id(user) + " IDENTIFIED BY " + Str(pwd));
        Exec(c, "GRANT MEMBERSHIP IN GROUP DBA TO " + Id(user));
        // One commit after the last step: the old user goes and the new one arrives together. It
        // also commits whatever was still pending on this connection.
        Exec(c, "COMMIT");
    }
    // Tries a login on a client of its own, so the caller's connection is untouched. The error
    // pointer may be left out.
    bool CanConnect(const std::string& user, const std::string& pwd, std::string* error = nullptr) {
        Client c;
        bool ok = db_string_connect(&c.ca, As(user, pwd).c_str()) == 1;
        // Copied before returning, because the client is local to this function.
        if (error) *error = c.Error();
        return ok;
    }
};

} // namespace

TEST_F(UsersTest, AdministratorReplacesTheOrdinaryUser) {
    Client dba;
    Connect(dba);
    // DBA has id 1, which is the group id looked for further down.
    EXPECT_EQ(Column(dba, "SELECT user_id( * ) FROM DUMMY"), std::vector<std::string>{"1"});
    ChangeUser(dba, "Мастер", "ключ-1");
    {
        Client m;
        ASSERT_EQ(db_string_connect(&m.ca, As("Мастер", "ключ-1").c_str()), 1u) << m.Error();
        // The form with a star, the form without it and both spellings of DUMMY must give the same
        // id.
        EXPECT_EQ(Column(m, "SELECT user_id() FROM DUMMY"), Column(m, "SELECT user_id( * ) FROM SYS.DUMMY"));
        EXPECT_EQ(Column(m, "SELECT user_name FROM SYS.SYSUSERPERMS WHERE user_id = user_id( * )"),
                  std::vector<std::string>{"Мастер"});
        EXPECT_EQ(Column(m, "SELECT group_id FROM SYS.SYSGROUP WHERE group_member = user_id( * ) ORDER BY 1"),
                  (std::vector<std::string>{"1", "2"}));
    }
    std::string error;
    EXPECT_FALSE(CanConnect("Мастер", "ключ-2", &error));
    EXPECT_EQ(error, "-103: Неверное имя пользователя или пароль");

    ChangeUser(dba, "Ученик", "ключ-3");
    // A removed user gets the same message as a wrong password, so the answer does not tell
    // whether the name exists.
    EXPECT_FALSE(CanConnect("Мастер", "ключ-1", &error));
    EXPECT_EQ(error, "-103: Неверное имя пользователя или пароль");
    EXPECT_TRUE(CanConnect("Ученик", "ключ-3"));
    EXPECT_EQ(Column(dba, "SELECT A.user_name FROM SYS.SYSUSERPERMS A, SYS.SYSGROUP B WHERE "
                          "A.user_id = B.group_member AND B.group_id = user_id( * )"),
              std::vector<std::string>{"Ученик"});
}

TEST_F(UsersTest, NamesAndPasswordsWithQuotesAreTakenAsTheyAre) {
    Client dba;
    Connect(dba);
    // The name contains text that would finish the GRANT by itself if its quotes were not doubled.
    // In that case user O with password x would exist, which the last two checks rule out.
    const std::string name = "O\"Brien\" IDENTIFIED BY 'x' --", pwd = "pa'ss\"w";
    ChangeUser(dba, name, pwd);
    // The whole list must be this one name, taken back unchanged with its quotes.
    EXPECT_EQ(Column(dba, "SELECT user_name FROM SYS.SYSUSERPERMS WHERE user_id >= 100"),
              std::vector<std::string>{name});
    EXPECT_TRUE(CanConnect(name, pwd));
    EXPECT_FALSE(CanConnect(name, "x"));
    EXPECT_FALSE(CanConnect("O", "x"));
}

TEST_F(UsersTest, OnlyTheDbaGroupChangesUsers) {
    Client dba;
    Connect(dba);
    // Gets the right to connect but no membership, so clerk can log in and still has no say over
    // users.
    Exec(dba, "GRANT CONNECT TO clerk IDENTIFIED BY 'clerk-pw'");
    Exec(dba, "COMMIT");
    Client clerk;
    ASSERT_EQ(db_string_connect(&clerk.ca, As("clerk", "clerk-pw").c_str()), 1u) << clerk.Error();
    // The last statement is clerk trying to join DBA itself, which has to fail like the others.
    for (const char* sql : {"GRANT CONNECT TO other IDENTIFIED BY 'x'", "REVOKE CONNECT FROM DBA",
                            "GRANT MEMBERSHIP IN GROUP DBA TO clerk"}) {
        dbpp_execute_imm(&clerk.ca, sql, 1);
        EXPECT_EQ(clerk.Error(), "-121: Недостаточно прав: изменять пользователей может только DBA") << sql;
    }
    // DBA has the right to do this, so the errors now concern the names. clerk exists as a user,
    // but a user is not a group.
    dbpp_execute_imm(&dba.ca, "REVOKE CONNECT FROM nobody", 1);
    EXPECT_EQ(dba.Error(), "-140: Пользователь не найден: nobody");
    dbpp_execute_imm(&dba.ca, "GRANT MEMBERSHIP IN GROUP clerk TO DBA", 1);
    EXPECT_EQ(dba.Error(), "-146: Группа не найдена: clerk");
    Exec(dba, "ROLLBACK");
}

TEST_F(UsersTest, NoGroupBecomesAMemberOfItselfOrOfTheGroupsItBelongsTo) {
    Client dba;
    Connect(dba);
    ChangeUser(dba, "Мастер", "ключ-1");
    // Typed as the ordinary user's name: DBA, and the groups DBA belongs to (PUBLIC, and SYS
    // through PUBLIC). Made members, the next change of the user would revoke their connect.
    for (const char* name : {"DBA", "dba", "PUBLIC", "SYS"}) {
        // "dba" is refused like "DBA", so user names are compared without regard to case.
        dbpp_execute_imm(&dba.ca, ("GRANT MEMBERSHIP IN GROUP DBA TO " + Id(name)).c_str(), 1);
        EXPECT_NE(dba.Error().find("замкнуло бы группы в круг"), std::string::npos) << name << ": " << dba.Error();
    }
    Exec(dba, "ROLLBACK");
    // Would revoke DBA, PUBLIC or SYS if a refused grant had left a trace; the logins below show
    // that only the ordinary user was replaced.
    ChangeUser(dba, "Ученик", "ключ-2");
    EXPECT_TRUE(CanConnect("DBA", "SQL"));
    EXPECT_TRUE(CanConnect("Ученик", "ключ-2"));
    EXPECT_FALSE(CanConnect("Мастер", "ключ-1"));
}

TEST_F(UsersTest, AdministratorPasswordChangesAndRollsBack) {
    Client dba;
    Connect(dba);
    // GRANT CONNECT for an existing user sets a new password, and ROLLBACK brings the old one
    // back.
    Exec(dba, "GRANT CONNECT TO DBA IDENTIFIED BY 'новый'");
    Exec(dba, "ROLLBACK");
    EXPECT_TRUE(CanConnect("DBA", "SQL"));
    Exec(dba, "GRANT CONNECT TO \"DBA\" IDENTIFIED BY 'новый'");
    Exec(dba, "COMMIT");
    EXPECT_FALSE(CanConnect("DBA", "SQL"));
    // The name is accepted in lower case at login as well.
    EXPECT_TRUE(CanConnect("dba", "новый"));
}

TEST_F(UsersTest, TheFileHoldsNoPasswordInClear) {
    // One password is plain ASCII and the other Cyrillic, so both are searched for as the bytes in
    // which they were typed.
    const std::string secrets[] = {"Zebra-Secret-41", "Пароль-Мастера-7"};
    {
        Client dba;
        Connect(dba);
        ChangeUser(dba, "Мастер", secrets[1]);
        // This password is not committed by ChangeUser, so it needs the COMMIT that follows.
        Exec(dba, std::string("GRANT CONNECT TO DBA IDENTIFIED BY '") + secrets[0] + "'");
        Exec(dba, "COMMIT");
        // The bytes as they stand with the connection open (write-ahead log included) and after.
        for (const char* suffix : {"", "-wal"}) {
            // Binary mode reads the bytes unaltered.
            std::ifstream in(file_ + suffix, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (auto& s : secrets) EXPECT_EQ(bytes.find(s), std::string::npos) << suffix;
        }
    }
    std::ifstream in(file_, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto& s : secrets) EXPECT_EQ(bytes.find(s), std::string::npos);
    // This is how an encoded Argon2id hash begins. Finding it shows that the bytes read do include
    // the user data, so the missing passwords mean something.
    EXPECT_NE(bytes.find("$argon2id$"), std::string::npos);
    // The login still works with only the hash in the file.
    EXPECT_TRUE(CanConnect("Мастер", secrets[1]));
}
