// garagio-dbinit FILE [--dba-password PASSWORD] [--schema SQLFILE]
//   Creates a new database file with the engine's catalogue and the DBA user, and loads a schema
//   script into it through the engine's dialect pass (so its tables get the engine's length
//   checks). The database is built under a temporary name in the same folder, catalogue and
//   schema in one transaction, synced, and only then given its name: whenever the tool stops,
//   the file is either absent or complete. An existing file is never overwritten; temporary
//   files that a stopped run left behind are removed by the next one.
// garagio-dbinit --upgrade FILE --schema SQLFILE
//   Brings an existing database to the schema (TDbSchemaUpgrade): tables whose definition
//   differs are rebuilt with every row, missing or different indexes made again, indexes of text
//   rebuilt for a new collator; a copy of the database is written beside it first
//   (FILE + ".before-upgrade-YYYYMMDD-HHMMSS"). Says what it did; a sound database already in
//   the schema's form is not touched.
// garagio-dbinit --check FILE [--schema SQLFILE]
//   Says whether the engine can use the file: exit code 0 when it is a sound database of the
//   engine holding every table of the schema; 3 when it is not, and holds no journal data (it
//   may be replaced); 4 when it is not, and may hold journal data (it must be kept for repair).
// garagio-dbinit --server CONNECTION [--dba-password PASSWORD] [--schema SQLFILE]
//   The same in an empty database on a PostgreSQL server (ServerInit.h).
// garagio-dbinit --server CONNECTION --upgrade
//   Brings a journal on a server to the current form (ServerInit.h).
#include "ServerInit.h"
#include "TDbCatalog.h"
#include "TDbException.h"
#include "TDbSchemaUpgrade.h"
#include "TDbSqlite.h"
#include "TDbStatement.h"
#include "TDbTransaction.h"
#include "sql/TDbSqlScript.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* kUsage =
    "Использование: garagio-dbinit ФАЙЛ [--dba-password ПАРОЛЬ] [--schema ФАЙЛ_SQL]\n"
    "               garagio-dbinit --upgrade ФАЙЛ --schema ФАЙЛ_SQL\n"
    "               garagio-dbinit --check ФАЙЛ [--schema ФАЙЛ_SQL]\n"
    "               garagio-dbinit --server СТРОКА_СОЕДИНЕНИЯ [--dba-password ПАРОЛЬ] [--schema ФАЙЛ_SQL]\n"
    "               garagio-dbinit --server СТРОКА_СОЕДИНЕНИЯ --upgrade\n";

enum ExitCode { Done = 0, Failed = 1, Usage = 2, NotUsableNoData = 3, NotUsableMayHoldData = 4 };

// Suffix of the temporary files: FILE + ".dbinit-XXXXXX".
const char* kTemporary = ".dbinit-";

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void SyncFolder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// A run holds an exclusive lock on its temporary file while it works; a temporary file nobody
// holds is a leftover of a run that stopped, and goes with its journal files.
void RemoveLeftovers(const std::string& file) {
    const std::string folder = FolderOf(file);
    const std::string prefix = NameOf(file) + kTemporary;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    std::set<std::string> names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) == 0) names.insert(name);
    }
    closedir(dir);
    for (const std::string& name : names) {
        std::string main = name;
        for (const char* side : {"-journal", "-wal", "-shm"}) {
            size_t n = std::strlen(side);
            if (main.size() > n && main.compare(main.size() - n, n, side) == 0) main.resize(main.size() - n);
        }
        const std::string path = folder + "/" + main;
        int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        bool busy = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (fd >= 0) close(fd);
        if (!busy) unlink((folder + "/" + name).c_str());
    }
}

// Runs every statement of a script; the caller holds the transaction.
void LoadSchema(dblib::TDbSqlite& db, const std::string& script) {
    for (const std::string& piece : dblib::TDbSqlScript::Split(script)) {
        dblib::TDbStatement st(db, piece);
        if (!st.Stmt()) throw std::runtime_error("оператор не для схемы: " + piece);
        while (st.Stmt()->Step()) {}
    }
}

// Gives the finished temporary file the database's name, unless a file of that name appeared.
bool PutInPlace(const std::string& temporary, const std::string& file) {
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace rename: a hard link never replaces either.
    if (link(temporary.c_str(), file.c_str()) != 0) return false;
    unlink(temporary.c_str());
    return true;
}

int Create(const std::string& file, const std::string& password, const std::string& script) {
    struct stat st {};
    if (lstat(file.c_str(), &st) == 0) {
        std::fprintf(stderr, "Файл уже существует: %s\n", file.c_str());
        return Failed;
    }
    RemoveLeftovers(file);
    std::string temporary = file + kTemporary + "XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "Не удаётся создать файл %s: %s\n", file.c_str(), std::strerror(errno));
        return Failed;
    }
    flock(fd, LOCK_EX); // the file is new: nobody else can hold it
    auto discard = [&] {
        for (const char* side : {"", "-journal", "-wal", "-shm"}) unlink((temporary + side).c_str());
        close(fd);
    };
    try {
        dblib::TDbSqlite db;
        db.Open(temporary);
        db.Exec("PRAGMA page_size = 4096");
        // Nothing to roll back to but an empty file, which goes anyway when the work fails.
        db.Exec("PRAGMA journal_mode = MEMORY");
        db.Exec("PRAGMA synchronous = FULL");
        {
            dblib::TDbTransaction tx(db);
            dblib::TDbCatalog::Create(db, password);
            if (!script.empty()) LoadSchema(db, script);
            tx.Commit();
        }
        db.Exec("PRAGMA journal_mode = WAL");
        db.Close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Не удаётся создать базу данных %s: %s\n", file.c_str(), e.what());
        discard();
        return Failed;
    }
    if (fsync(fd) != 0 || !PutInPlace(temporary, file)) {
        int error = errno;
        if (error == EEXIST) std::fprintf(stderr, "Файл уже существует: %s\n", file.c_str());
        else std::fprintf(stderr, "Не удаётся создать файл %s: %s\n", file.c_str(), std::strerror(error));
        discard();
        return Failed;
    }
    SyncFolder(FolderOf(file));
    close(fd);
    return Done;
}

// The tables a schema script makes, as a database of their own shows them.
std::set<std::string> SchemaTables(const std::string& script) {
    dblib::TDbSqlite scratch;
    scratch.Open(":memory:");
    LoadSchema(scratch, script);
    std::set<std::string> tables;
    auto q = scratch.Prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'");
    while (q->Step()) tables.insert(std::string(q->Column(0).s));
    return tables;
}

bool MayHoldJournalData(const std::string& file) {
    struct stat st {};
    if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (st.st_size == 0) return false;
    char header[16] = {};
    {
        std::ifstream in(file, std::ios::binary);
        in.read(header, sizeof header);
        if (in.gcount() < (std::streamsize)sizeof header) return false;
    }
    if (std::memcmp(header, "SQLite format 3", 16) != 0) return false; // no database at all
    try {
        dblib::TDbSqlite db;
        db.Open(file);
        std::set<std::string> tables;
        auto q = db.Prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'");
        while (q->Step()) tables.insert(std::string(q->Column(0).s));
        for (const std::string& table : tables) {
            if (dblib::TDbCatalog::IsCatalogueObject(table)) continue;
            std::string quoted = "\"";
            for (char c : table) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
            quoted += '"';
            auto rows = db.Prepare("SELECT 1 FROM " + quoted + " LIMIT 1");
            if (rows->Step()) return true;
        }
        return false;
    } catch (const std::exception&) {
        return true; // what cannot be read may hold anything
    }
}

int Check(const std::string& file, const std::string& script) {
    std::string problem;
    try {
        struct stat st {};
        if (stat(file.c_str(), &st) != 0) throw std::runtime_error("файла нет");
        if (!S_ISREG(st.st_mode)) throw std::runtime_error("это не файл");
        dblib::TDbSqlite db;
        db.Open(file);
        if (!dblib::TDbCatalog::IsEngineDatabase(db)) throw std::runtime_error("нет каталога движка");
        std::string check = db.IntegrityCheck();
        if (check != "ok") throw std::runtime_error(check);
        if (!script.empty()) {
            for (const std::string& table : SchemaTables(script)) {
                auto q = db.Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
                q->Bind(1, dblib::TDbValue::OfText(table));
                if (!q->Step()) throw std::runtime_error("нет таблицы " + table);
            }
        }
        return Done;
    } catch (const std::exception& e) {
        problem = e.what();
    }
    bool data = MayHoldJournalData(file);
    std::printf("%s: база данных непригодна (%s); %s\n", file.c_str(), problem.c_str(),
                data ? "в файле могут быть данные журнала" : "данных журнала в файле нет");
    return data ? NotUsableMayHoldData : NotUsableNoData;
}

int Upgrade(const std::string& file, const std::string& script) {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    const std::string backup = file + ".before-upgrade-" + stamp;
    try {
        dblib::TDbSqlite db;
        db.Open(file);
        if (!dblib::TDbCatalog::IsEngineDatabase(db)) throw std::runtime_error("нет каталога движка");
        dblib::TDbSchemaUpgrade::TResult r = dblib::TDbSchemaUpgrade::Run(db, script, backup);
        if (!r.Changed()) return Done;
        auto list = [](const std::vector<std::string>& names) {
            std::string out;
            for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
            return out;
        };
        std::printf("База данных %s приведена к схеме.\n", file.c_str());
        if (!r.Tables.empty())
            std::printf("  Перестроены таблицы (все строки сохранены): %s\n", list(r.Tables).c_str());
        if (!r.Indexes.empty()) std::printf("  Заново построены индексы: %s\n", list(r.Indexes).c_str());
        if (r.Reindexed) std::printf("  Индексы текста перестроены для порядка сравнения этой версии.\n");
        if (!r.Backup.empty()) std::printf("  Копия базы данных до изменения: %s\n", r.Backup.c_str());
        return Done;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Не удаётся привести базу данных %s к схеме: %s. База данных не изменена.\n", file.c_str(),
                     e.what());
        return Failed;
    }
}

} // namespace

int main(int argc, char** argv) {
    std::string file, schema, server, password = "SQL"; // the engine's well-known initial password
    bool check = false, upgrade = false, toServer = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--server" && i + 1 < argc) {
            server = argv[++i];
            toServer = true;
        } else if (arg == "--dba-password" && i + 1 < argc) password = argv[++i];
        else if (arg.rfind("--dba-password=", 0) == 0) password = arg.substr(15);
        else if (arg == "--schema" && i + 1 < argc) schema = argv[++i];
        else if (arg == "--check") check = true;
        else if (arg == "--upgrade") upgrade = true;
        else if (file.empty() && !arg.empty() && arg[0] != '-') file = arg;
        else {
            std::fputs(kUsage, stderr);
            return Usage;
        }
    }
    if (file.empty() == !toServer || (check && toServer) || (check && upgrade) ||
        (upgrade && !toServer && schema.empty()) || (upgrade && toServer && !schema.empty())) {
        std::fputs(kUsage, stderr);
        return Usage;
    }
    std::string script;
    if (!schema.empty()) {
        std::ifstream in(schema, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        if (!in) {
            std::fprintf(stderr, "Не удаётся прочитать файл схемы %s\n", schema.c_str());
            return Failed;
        }
        script = all.str();
    }
    if (toServer) return upgrade ? UpgradeServer(server) : InitServer(server, password, script);
    if (upgrade) return Upgrade(file, script);
    return check ? Check(file, script) : Create(file, password, script);
}
