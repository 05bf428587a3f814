/*
 * Adds a name to a reference book at most once per run: a set in memory is asked first, then the
 * table, and only a name missing from both is inserted.
 */
#include "import/TElBookFiller.h"

TElBookFiller::TElBookFiller(TSaDb& db, const char* table, const char* nameColumn)
    : FCount(db, FormatSql("SELECT COUNT( * ) FROM %s WHERE %s = :s1", {table, nameColumn})),
      FInsert(db, FormatSql("INSERT INTO %s ( %s ) VALUES ( :s1 )", {table, nameColumn})) {}

bool TElBookFiller::Fill(const std::string& name) {
    if (FKnown.count(name)) return false;
    FKnown.insert(name);
    if (FCount.Set(0, name).Count() != 0) return false;
    FInsert.Set(0, name).Execute();
    return true;
}
