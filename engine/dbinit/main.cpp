// garagio-dbinit FILE [--dba-password PASSWORD] [--schema SQLFILE]
// Creates a new database file with the engine's catalogue and the DBA user, and loads a
// schema script into it through the engine's dialect pass (so its tables get the engine's
// length checks). An existing file is never overwritten; a failed one is removed.
#include "TDbCatalog.h"
#include "TDbDialect.h"
#include "TDbException.h"
#include "TDbSqlite.h"
#include "TDbStatement.h"
#include "TDbTransaction.h"
#include "sql/TDbSqlScript.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

const char* kUsage = "Использование: garagio-dbinit ФАЙЛ [--dba-password ПАРОЛЬ] [--schema ФАЙЛ_SQL]\n";

// Runs every statement of a script in one transaction.
void LoadSchema(dblib::TDbSqlite& db, const std::string& script) {
    dblib::TDbTransaction tx(db);
    for (const std::string& piece : dblib::TDbSqlScript::Split(script)) {
        dblib::TDbStatement st(db, piece);
        if (!st.Stmt()) throw std::runtime_error("оператор не для схемы: " + piece);
        while (st.Stmt()->Step()) {}
    }
    tx.Commit();
}

} // namespace

int main(int argc, char** argv) {
    std::string file, schema, password = "SQL"; // the engine's well-known initial password
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--dba-password" && i + 1 < argc) password = argv[++i];
        else if (arg.rfind("--dba-password=", 0) == 0) password = arg.substr(15);
        else if (arg == "--schema" && i + 1 < argc) schema = argv[++i];
        else if (file.empty() && !arg.empty() && arg[0] != '-') file = arg;
        else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (file.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string script;
    if (!schema.empty()) {
        std::ifstream in(schema, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        if (!in) {
            std::fprintf(stderr, "Не удаётся прочитать файл схемы %s\n", schema.c_str());
            return 1;
        }
        script = all.str();
    }
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        if (errno == EEXIST) std::fprintf(stderr, "Файл уже существует: %s\n", file.c_str());
        else std::fprintf(stderr, "Не удаётся создать файл %s: %s\n", file.c_str(), std::strerror(errno));
        return 1;
    }
    close(fd);
    try {
        dblib::TDbSqlite db;
        db.Open(file);
        db.Exec("PRAGMA page_size = 4096");
        db.Exec("PRAGMA journal_mode = WAL");
        dblib::TDbCatalog::Create(db, password);
        if (!script.empty()) LoadSchema(db, script);
        db.Close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Не удаётся создать базу данных %s: %s\n", file.c_str(), e.what());
        unlink(file.c_str());
        unlink((file + "-wal").c_str());
        unlink((file + "-shm").c_str());
        return 1;
    }
    return 0;
}
