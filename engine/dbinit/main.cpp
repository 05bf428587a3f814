// garagio-dbinit FILE [--dba-password PASSWORD]
// Creates a new database file with the engine's catalogue and the DBA user. An existing
// file is never overwritten.
#include "TDbCatalog.h"
#include "TDbException.h"
#include "TDbSqlite.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

int main(int argc, char **argv)
{
    std::string file, password = "SQL"; // the engine's well-known initial password
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--dba-password" && i + 1 < argc) password = argv[++i];
        else if (arg.rfind("--dba-password=", 0) == 0) password = arg.substr(15);
        else if (file.empty() && !arg.empty() && arg[0] != '-') file = arg;
        else {
            std::fprintf(stderr, "Использование: garagio-dbinit ФАЙЛ [--dba-password ПАРОЛЬ]\n");
            return 2;
        }
    }
    if (file.empty()) {
        std::fprintf(stderr, "Использование: garagio-dbinit ФАЙЛ [--dba-password ПАРОЛЬ]\n");
        return 2;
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
        db.Close();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "Не удаётся создать базу данных %s: %s\n", file.c_str(), e.what());
        unlink(file.c_str());
        unlink((file + "-wal").c_str());
        unlink((file + "-shm").c_str());
        return 1;
    }
    return 0;
}
