#pragma once
// The database server the suites that run on both back ends use on their second run.
//
// CTest runs such a suite twice: once on database files, once (tests named "server.…", with
// GARAGIO_TEST_BACKEND=server) on a PostgreSQL server, which ./test.sh starts as a throw-away
// cluster and names in GARAGIO_TEST_SERVER. Each test gets a journal database of its own made
// by garagio-dbinit --server, dropped (with its accounts) when the test ends.

#include <libpq-fe.h>

#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testserver {

// True on the server run of a suite.
inline bool Wanted() {
    const char* backend = std::getenv("GARAGIO_TEST_BACKEND");
    return backend && std::string(backend) == "server";
}

// The server's address and administrator, from GARAGIO_TEST_SERVER
// ("uid=ADMIN;pwd=PASSWORD;links=tcpip{host=SOCKET_FOLDER;port=PORT}").
struct Address {
    std::string user, password, host, port;

    static const Address& Get() {
        static const Address address = Read();
        return address;
    }
    // The network part of a connection string: "links=tcpip{host=...;port=...}".
    std::string Links() const { return "links=tcpip{host=" + host + ";port=" + port + "}"; }

private:
    static Address Read() {
        const char* text = std::getenv("GARAGIO_TEST_SERVER");
        if (!text || !*text)
            throw std::runtime_error(
                "GARAGIO_TEST_SERVER is not set: this run needs a database server. Start one with\n"
                "  eval \"$(scripts/pg-test-cluster.sh start)\"\n"
                "and stop it afterwards with scripts/pg-test-cluster.sh stop \"$GARAGIO_TEST_SERVER_DIR\"");
        std::map<std::string, std::string> keys;
        std::string s = text;
        for (std::string::size_type at = 0; at < s.size();) {
            auto end = s.find(';', at);
            auto brace = s.find('{', at);
            if (brace != std::string::npos && brace < end) end = s.find('}', brace) + 1;
            if (end == std::string::npos || end == 0) end = s.size();
            std::string part = s.substr(at, end - at);
            auto eq = part.find('=');
            if (eq != std::string::npos) keys[part.substr(0, eq)] = part.substr(eq + 1);
            at = end + 1;
        }
        Address a;
        a.user = keys["uid"];
        a.password = keys["pwd"];
        std::string links = keys["links"];
        for (std::string key : {"host=", "port="}) {
            auto at = links.find(key);
            if (at == std::string::npos) continue;
            auto end = links.find_first_of(";}", at);
            (key == "host=" ? a.host : a.port) = links.substr(at + 5, end - at - 5);
        }
        return a;
    }
};

// A connection of the server's administrator to a database (its "postgres" database unless named).
class AdminSession {
public:
    explicit AdminSession(const std::string& database = "postgres") {
        const Address& a = Address::Get();
        const char* keys[] = {"host", "port", "user", "password", "dbname", nullptr};
        const char* values[] = {a.host.c_str(),     a.port.c_str(),   a.user.c_str(),
                                a.password.c_str(), database.c_str(), nullptr};
        conn_ = PQconnectdbParams(keys, values, 0);
        if (PQstatus(conn_) != CONNECTION_OK)
            throw std::runtime_error(std::string("cannot reach the test server: ") + PQerrorMessage(conn_));
    }
    ~AdminSession() { PQfinish(conn_); }
    AdminSession(const AdminSession&) = delete;
    AdminSession& operator=(const AdminSession&) = delete;

    // Runs a command; its result rows' first column.
    std::vector<std::string> Run(const std::string& sql) {
        PGresult* r = PQexec(conn_, sql.c_str());
        auto status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            std::string error = PQresultErrorMessage(r);
            PQclear(r);
            throw std::runtime_error(sql + ": " + error);
        }
        std::vector<std::string> rows;
        for (int i = 0; i < PQntuples(r); ++i) rows.push_back(PQgetvalue(r, i, 0));
        PQclear(r);
        return rows;
    }

private:
    PGconn* conn_ = nullptr;
};

inline std::string QuotedName(const std::string& name) {
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// Runs garagio-dbinit --server on database (with a schema script when given); its exit code.
inline int InitJournal(const std::string& database, const std::string& dbaPassword = {},
                       const std::string& schema = {}) {
    const Address& a = Address::Get();
    std::vector<std::string> args = {std::string(GARAGIO_TEST_BIN_DIR) + "/garagio-dbinit", "--server",
                                     "uid=" + a.user + ";pwd=" + a.password + ";dbn=" + database + ";" + a.Links()};
    if (!dbaPassword.empty()) args.insert(args.end(), {"--dba-password", dbaPassword});
    if (!schema.empty()) args.insert(args.end(), {"--schema", schema});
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

// A new empty database on the server, named after prefix, the process and a counter.
inline std::string NewDatabase(const std::string& prefix) {
    static int counter = 0;
    std::string name = prefix + std::to_string(getpid()) + "_" + std::to_string(++counter);
    AdminSession().Run("CREATE DATABASE " + QuotedName(name));
    return name;
}

// Drops a database and its journal's accounts ("name.user").
inline void DropDatabase(const std::string& name) {
    AdminSession admin;
    admin.Run("DROP DATABASE IF EXISTS " + QuotedName(name) + " WITH (FORCE)");
    std::string like = name;
    for (auto at = like.find('_'); at != std::string::npos; at = like.find('_', at + 2)) like.insert(at, "\\");
    for (const std::string& role :
         admin.Run("SELECT rolname FROM pg_roles WHERE rolname LIKE '" + like + ".%' ORDER BY rolname DESC"))
        admin.Run("DROP ROLE IF EXISTS " + QuotedName(role));
}

} // namespace testserver
