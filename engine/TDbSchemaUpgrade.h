// Brings the tables and indexes of an existing database to the form a schema script gives them
// today (for example text columns in the engine's collation), without losing a row:
//   - a schema table whose stored definition differs is rebuilt: the old table renamed, the
//     schema's table made, every row copied (the columns both have, keys included), the row
//     counts compared, the old table dropped;
//   - a schema index that is missing or differs is made again;
//   - indexes in the engine's collation are rebuilt when the collator's version differs from
//     the one the database records (sys_engine "collation_version").
// Everything happens in one transaction, after a copy of the whole database has been written
// beside it. Tables and indexes the schema does not name are left as they are.
#pragma once

#include <string>
#include <vector>

namespace dblib {

class TDbSqlite;

class TDbSchemaUpgrade {
public:
    struct TResult {
        std::vector<std::string> Tables;  // rebuilt tables
        std::vector<std::string> Indexes; // indexes made again
        bool Reindexed = false;           // collation indexes rebuilt for a new collator version
        std::string Backup;               // the copy made before the change ("" when nothing changed)
        bool Changed() const { return !Tables.empty() || !Indexes.empty() || Reindexed; }
    };

    // script: the schema script; backup: the file the copy goes to (must not exist).
    // Throws on failure; the database is then as it was.
    static TResult Run(TDbSqlite& db, const std::string& script, const std::string& backup);
};

} // namespace dblib
