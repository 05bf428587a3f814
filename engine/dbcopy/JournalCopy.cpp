/*
 * Copies every row of the source's tables into tables of the same name in the target, then
 * recreates the source's accounts there with throwaway passwords. A Side wraps one connection and
 * hides whether a file or a server is behind it. Run pairs the tables and makes its checks before
 * the first write, then calls CopyRows for each pair and grants the accounts last. The writes
 * share one transaction on the target, so an exception on the way undoes them together.
 */
#include "JournalCopy.h"

#include "TDbCatalog.h"
#include "TDbClient.h"
#include "TDbPg.h"
#include "TDbSqlite.h"
#include "TDbStatement.h"
#include "sql/TDbSqlLexer.h"

#include <cctype>
#include <random>
#include <stdexcept>

namespace dblib {

namespace {

// One journal table: its name in its database and as the schema spelled it.
struct Table {
    // SQL uses name, while spelling serves for matching the two sides and for messages. On a file
    // they are equal; on a server they may differ, as its stored names are usually lower case.
    std::string name, spelling;
};

// One side of the copy: a connection of the engine's own.
class Side {
public:
    explicit Side(const std::string& connect) : client_(&ca_) { client_.Connect(connect); }
    TDbConnection& Connection() { return client_.Current(); }
    TDbDriver& Db() { return client_.Current().Driver(); }

    // The journal's tables in the order the schema made them (parents before their children).
    std::vector<Table> Tables() {
        std::vector<Table> tables;
        if (auto* file = dynamic_cast<TDbSqlite*>(&Db())) {
            TDbSqlite::EngineScope engine(*file);
            auto st = Db().Prepare("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid");
            while (st->Step()) {
                std::string name(st->Column(0).s);
                if (name.rfind("sqlite_", 0) == 0 || TDbCatalog::IsCatalogueObject(name)) continue;
                tables.push_back({name, name});
            }
        } else {
            // The reference cast throws std::bad_cast for a driver that is neither of the two, so
            // an unknown back end cannot pass for an empty journal.
            auto& server = dynamic_cast<TDbPg&>(Db());
            // Relkind 'r' means ordinary tables, which leaves out views, indexes and sequences.
            auto st = Db().Prepare("SELECT c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n "
                                   "ON n.oid = c.relnamespace WHERE n.nspname = 'public' AND c.relkind = 'r' "
                                   "ORDER BY c.oid");
            while (st->Step()) {
                std::string name(st->Column(0).s);
                if (name == "sys_engine" || name == "sysinfo" || name == "dummy") continue;
                tables.push_back({name, server.TableSpelling(name)});
            }
        }
        return tables;
    }

    int64_t Count(const Table& t) {
        // An aggregate without GROUP BY gives exactly one row even for an empty table, so the
        // result of Step needs no test.
        auto st = Db().Prepare("SELECT count(*) FROM " + TDbSqlLexer::QuoteName(t.name));
        st->Step();
        return st->Column(0).i;
    }

    // The journal's accounts other than the administrator, by name.
    std::vector<std::string> Accounts() {
        TDbStatement st(Db(), "SELECT user_name FROM SYS.SYSUSERPERMS WHERE user_id NOT IN (0, 1, 2) AND "
                              "user_group = 'N' ORDER BY user_name");
        std::vector<std::string> names;
        while (st.Stmt()->Step()) names.emplace_back(st.Stmt()->Column(0).s);
        return names;
    }

private:
    // Must stay declared before client_, whose constructor takes its address; members are
    // destroyed in reverse order, so it also outlives client_.
    sqlca ca_{};
    TDbClient client_;
};

// Folds ASCII letters only: "tblCars" becomes "tblcars", while the bytes of other UTF-8 letters
// stay as they are.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// A name of letters, digits and "_" that begins with a letter.
bool PlainName(const std::string& name) {
    if (name.empty() || !std::isalpha((unsigned char)name[0])) return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '_') return false;
    return true;
}

std::string RandomPassword() {
    static const char letters[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::random_device random;
    // Both bounds are inclusive. The array has 57 characters and a closing zero, so sizeof is 58
    // and the last index is 56.
    std::uniform_int_distribution<size_t> pick(0, sizeof letters - 2);
    std::string out;
    for (int i = 0; i < 24; ++i) out += letters[pick(random)];
    return out;
}

void CopyRows(Side& from, const Table& source, Side& to, const Table& target, const JournalCopy::Report& report) {
    auto read = from.Db().Prepare("SELECT * FROM " + TDbSqlLexer::QuoteName(source.name));
    read->FetchInBatches();
    const int n = read->ColumnCount();
    std::string columns, marks;
    for (int i = 0; i < n; ++i) {
        // Written bare, so that each side folds it its own way (the server folds to lower case).
        const std::string name = read->Name(i);
        // A bare name goes into the INSERT without quotes, so one that would need them stops the
        // copy before this table gets a row.
        if (!PlainName(name)) throw std::runtime_error("столбец таблицы " + source.spelling + " с необычным именем");
        columns += (i ? ", " : "") + name;
        marks += i ? ", ?" : "?";
    }
    TDbStatement insert(to.Db(), "INSERT INTO " + TDbSqlLexer::QuoteName(target.name) + " (" + columns + ") VALUES (" +
                                     marks + ")");
    int64_t rows = 0;
    while (read->Step()) {
        // Parameters count from 1, columns from 0. Text and blob values are views that may last
        // only until the next step of read, so the insert has to finish within this pass of the
        // loop.
        for (int i = 0; i < n; ++i) insert.Stmt()->Bind(i + 1, read->Column(i));
        while (insert.Stmt()->Step()) {}
        insert.Stmt()->Reset();
        ++rows;
    }
    // The count is reported before the commit, so a line already printed does not mean the rows
    // will stay.
    report(target.spelling + ": " + std::to_string(rows));
}

} // namespace

void JournalCopy::Run(const std::string& fromText, const std::string& toText, const Report& report) {
    Side from(fromText);
    Side to(toText);
    std::vector<Table> sources = from.Tables();
    std::vector<Table> targets = to.Tables();
    // Every table of the source has an empty namesake in the target.
    std::vector<Table> matched;
    // Spellings are compared without ASCII case. Tables found only in the target are ignored and
    // are not checked for rows.
    for (const Table& s : sources) {
        const Table* found = nullptr;
        for (const Table& t : targets)
            if (Lower(t.spelling) == Lower(s.spelling)) found = &t;
        if (!found) throw std::runtime_error("в базе данных, куда копируется журнал, нет таблицы " + s.spelling);
        if (to.Count(*found) != 0)
            throw std::runtime_error("база данных, куда копируется журнал, не пуста: в таблице " + found->spelling +
                                     " есть строки");
        // Keeps matched[k] the partner of sources[k]; the copy loop relies on the equal indexes.
        matched.push_back(*found);
    }
    if (!to.Accounts().empty())
        throw std::runtime_error("в базе данных, куда копируется журнал, уже есть пользователи кроме администратора");

    TDbConnection& target = to.Connection();
    // CopyRows writes through the driver and not through this connection object, so the connection
    // is told of the write here, ahead of the first insert.
    target.BeforeWrite();
    try {
        // Follows the source's table order, so that parent rows are there before the children that
        // refer to them.
        for (size_t k = 0; k < sources.size(); ++k) CopyRows(from, sources[k], to, matched[k], report);
        int32_t rowCount = 0;
        for (const std::string& user : from.Accounts()) {
            std::string password = RandomPassword();
            // The password can stand in the literal as it is, because its alphabet has no quote.
            // It is neither reported nor stored here, hence the line asking for a new one.
            target.ExecuteImmediate(
                "GRANT CONNECT TO " + TDbSqlLexer::QuoteName(user) + " IDENTIFIED BY '" + password + "'", rowCount);
            report("пользователь " + user + ": пароль нужно задать заново");
        }
        target.Commit();
    } catch (...) {
        target.Rollback();
        throw;
    }
}

} // namespace dblib
