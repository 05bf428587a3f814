/*
 * Creates or upgrades a journal in a PostgreSQL database through the server administrator's login.
 * Both entry points connect with OpenAdmin and leave the catalogue work to TDbPgCatalog; creation
 * also passes it a callback that runs the schema script. Exceptions end here as a message on
 * stderr and exit code 1.
 */
#include "ServerInit.h"

#include "TDbConnectString.h"
#include "TDbException.h"
#include "TDbPg.h"
#include "TDbPgCatalog.h"
#include "TDbSecret.h"
#include "TDbStatement.h"
#include "sql/TDbSqlScript.h"

#include <cstdio>
#include <map>
#include <stdexcept>

namespace {

// The server administrator's connection to the database that connect names.
void OpenAdmin(const std::string& connect, dblib::TDbPg& admin, std::string& database) {
    dblib::TDbConnectString cs(connect);
    std::map<std::string, std::string> link;
    if (!dblib::TDbConnectString::TcpipLink(cs.Get("links"), link))
        throw std::runtime_error("строка соединения не называет сервер (links=tcpip{host=...;port=...})");
    // Set before the connection is tried, so that the callers can name the database in their
    // messages when Open fails. It stays empty if the link is rejected first.
    database = cs.Get("dbn");
    if (database.empty()) throw std::runtime_error("строка соединения не называет базу данных (dbn=...)");
    dblib::TDbPgLogin login;
    // A key absent from the link yields an empty string here, so a missing host, port or sslmode
    // is not refused at this point.
    login.host = link["host"];
    login.port = link["port"];
    login.sslmode = link["sslmode"];
    login.database = database;
    login.user = cs.Get("uid");
    dblib::TDbSecret adminPassword(cs.Value("pwd"));
    login.password = adminPassword.Value();
    try {
        admin.Open(login);
    } catch (const dblib::TDbException& e) {
        // The login holds a plain copy of the password, wiped on this path as well as after a
        // successful Open.
        dblib::TDbSecret::Wipe(login.password);
        if (e.Code() == SQLE_DATABASE_NOT_FOUND)
            throw std::runtime_error("на сервере нет базы данных " + database +
                                     ": её создаёт администратор сервера (createdb " + database + ")");
        throw;
    }
    dblib::TDbSecret::Wipe(login.password);
}

} // namespace

int InitServer(const std::string& connect, const std::string& password, const std::string& script) {
    std::string database;
    try {
        dblib::TDbPg admin;
        OpenAdmin(connect, admin, database);
        // The password given here is for the journal's own administrator; the server
        // administrator's comes from the connection string.
        dblib::TDbPgCatalog::Create(admin, password, [&] {
            for (const std::string& piece : dblib::TDbSqlScript::Split(script)) {
                dblib::TDbStatement st(admin, piece);
                // A piece that yields no statement is an error and is not skipped; the exception
                // leaves the callback, so later pieces do not run.
                if (!st.Stmt()) throw std::runtime_error("оператор не для схемы: " + piece);
                while (st.Stmt()->Step()) {}
            }
        });
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Не удаётся создать журнал в базе данных %s на сервере: %s\n", database.c_str(), e.what());
        return 1;
    }
}

int UpgradeServer(const std::string& connect) {
    std::string database;
    try {
        dblib::TDbPg admin;
        OpenAdmin(connect, admin, database);
        // False means there was nothing to change: the tool then prints nothing and still returns
        // 0.
        if (dblib::TDbPgCatalog::UpgradeTextCollation(admin))
            std::printf("Журнал в базе данных %s на сервере приведён к текущему виду: текст сравнивается без учёта "
                        "регистра, в порядке русского словаря; индексы текста перестроены.\n",
                        database.c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr,
                     "Не удаётся привести журнал в базе данных %s на сервере к текущему виду: %s. Журнал не "
                     "изменён.\n",
                     database.c_str(), e.what());
        return 1;
    }
}
