/*
 * Runs the script in an in-memory database and compares the text SQLite keeps there for each table
 * and index with the text stored in db; the differences become the work list. With nothing to do
 * it returns before changing db. Otherwise it writes the copy if tables or indexes differ, then
 * rebuilds tables, remakes indexes and reindexes, in that order, inside one transaction that
 * commits only after the integrity check says "ok".
 */
#include "TDbSchemaUpgrade.h"

#include "TDbCollation.h"
#include "TDbSqlite.h"
#include "TDbStatement.h"
#include "TDbTransaction.h"
#include "sql/TDbSqlLexer.h"
#include "sql/TDbSqlScript.h"

#include <map>
#include <set>
#include <stdexcept>

namespace dblib {

namespace {

struct TObject {
    std::string type, name, table, sql;
};

// The tables and indexes of a database by name (SQLite's own objects left out).
std::map<std::string, TObject> Objects(TDbSqlite& db) {
    std::map<std::string, TObject> out;
    auto q = db.Prepare("SELECT type, name, tbl_name, sql FROM sqlite_master "
                        "WHERE type IN ('table', 'index') AND name NOT LIKE 'sqlite%' AND sql IS NOT NULL");
    while (q->Step()) {
        // Copied into strings at once, since SQLite keeps a column's bytes only until the next
        // Step.
        TObject o{std::string(q->Column(0).s), std::string(q->Column(1).s), std::string(q->Column(2).s),
                  std::string(q->Column(3).s)};
        out[o.name] = o;
    }
    return out;
}

std::vector<std::string> Columns(TDbSqlite& db, const std::string& table) {
    std::vector<std::string> out;
    auto q = db.Prepare("SELECT name FROM pragma_table_info(?)");
    q->Bind(1, TDbValue::OfText(table));
    while (q->Step()) out.emplace_back(q->Column(0).s);
    return out;
}

int64_t Count(TDbSqlite& db, const std::string& table) {
    auto q = db.Prepare("SELECT COUNT(*) FROM " + TDbSqlLexer::QuoteName(table));
    q->Step();
    return q->Column(0).i;
}

void Run(TDbSqlite& db, const std::string& sql) {
    TDbStatement st(db, sql);
    if (st.Stmt())
        while (st.Stmt()->Step()) {}
}

std::string StoredCollationVersion(TDbSqlite& db) {
    // A missing row or a value that is not text gives "", which differs from any non-empty version
    // and so leads to a reindex.
    auto q = db.Prepare("SELECT value FROM sys_engine WHERE name = 'collation_version'");
    return q->Step() && q->Column(0).kind == TDbValue::Text ? std::string(q->Column(0).s) : std::string();
}

} // namespace

TDbSchemaUpgrade::TResult TDbSchemaUpgrade::Run(TDbSqlite& db, const std::string& script, const std::string& backup) {
    // The schema as a new database of its own has it, statement by statement.
    TDbSqlite scratch;
    scratch.Open(":memory:");
    std::map<std::string, std::string> statementOf; // object name -> the script's statement
    {
        auto before = Objects(scratch);
        for (const std::string& piece : TDbSqlScript::Split(script)) {
            dblib::Run(scratch, piece);
            // Names that were absent before the piece ran belong to it, so a rebuild can later run
            // just that statement.
            for (auto& [name, o] : Objects(scratch))
                if (!before.count(name)) statementOf[name] = piece;
            before = Objects(scratch);
        }
    }
    const auto wanted = Objects(scratch);
    const auto stored = Objects(db);
    const std::string version = TDbCollation::Version();

    TResult result;
    for (auto& [name, o] : wanted) {
        auto it = stored.find(name);
        bool differs = it == stored.end() || it->second.sql != o.sql;
        // A schema table that db lacks is not listed, and the loop below skips its indexes.
        if (o.type == "table" && it != stored.end() && differs) result.Tables.push_back(name);
    }
    std::set<std::string> rebuilt(result.Tables.begin(), result.Tables.end());
    for (auto& [name, o] : wanted) {
        if (o.type != "index" || !stored.count(o.table)) continue;
        auto it = stored.find(name);
        // Dropping the old copy of a rebuilt table drops its indexes too, so they are listed even
        // when their text is unchanged.
        if (it == stored.end() || it->second.sql != o.sql || rebuilt.count(o.table)) result.Indexes.push_back(name);
    }
    result.Reindexed = StoredCollationVersion(db) != version;
    if (!result.Changed()) return result;

    if (!result.Tables.empty() || !result.Indexes.empty()) {
        // VACUUM cannot run inside a transaction, so the copy comes before BEGIN. A reindex alone
        // makes no copy and leaves Backup empty.
        auto copy = db.Prepare("VACUUM INTO ?");
        copy->Bind(1, TDbValue::OfText(backup));
        copy->Step();
        result.Backup = backup;
    }

    TDbSqlite::EngineScope engine(db);
    TDbTransaction tx(db, "BEGIN IMMEDIATE");
    for (const std::string& table : result.Tables) {
        const std::string old = table + "_before_upgrade";
        db.Exec("ALTER TABLE " + TDbSqlLexer::QuoteName(table) + " RENAME TO " + TDbSqlLexer::QuoteName(old));
        dblib::Run(db, statementOf.at(table));
        std::set<std::string> had;
        for (auto& c : Columns(db, old)) had.insert(c);
        std::string list;
        // Old columns (id, a, b) and new columns (id, b, c) give the list "id", "b": a is left
        // behind and c takes its default.
        for (auto& c : Columns(db, table))
            if (had.count(c)) list += (list.empty() ? "" : ", ") + TDbSqlLexer::QuoteName(c);
        db.Exec("INSERT INTO " + TDbSqlLexer::QuoteName(table) + " (" + list + ") SELECT " + list + " FROM " +
                TDbSqlLexer::QuoteName(old));
        if (Count(db, table) != Count(db, old))
            throw std::runtime_error("не все строки таблицы " + table + " перенесены");
        db.Exec("DROP TABLE " + TDbSqlLexer::QuoteName(old));
    }
    for (const std::string& index : result.Indexes) {
        db.Exec("DROP INDEX IF EXISTS " + TDbSqlLexer::QuoteName(index));
        dblib::Run(db, statementOf.at(index));
    }
    if (result.Reindexed) db.Exec(std::string("REINDEX ") + TDbCollation::Name);
    // Recorded in the same transaction as the reindex, so the version and the index order change
    // together.
    auto keep = db.Prepare("INSERT OR REPLACE INTO sys_engine (name, value) VALUES ('collation_version', ?)");
    keep->Bind(1, TDbValue::OfText(version));
    keep->Step();
    std::string check = db.IntegrityCheck();
    if (check != "ok") throw std::runtime_error(check);
    tx.Commit();
    return result;
}

} // namespace dblib
