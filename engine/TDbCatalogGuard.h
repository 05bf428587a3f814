// The guard every connection puts on its database: what a caller's SQL may do beyond the data.
//   - The catalogue's tables are written only by the engine's own statements (GRANT, REVOKE,
//     GRANT MEMBERSHIP); its tables, views, indexes and triggers are neither created, dropped
//     nor altered by callers, not even by the administrator.
//   - The password hashes are read by nobody through SQL.
//   - No other database file is attached or detached (nor written by VACUUM INTO).
//   - A PRAGMA may be read but not set, except those whose argument only names what to look at
//     (table_info, integrity_check...): settings such as writable_schema, journal_mode,
//     foreign_keys or ignore_check_constraints would change what the file means.
//   - No extension is loaded.
// Triggers and views run on behalf of the caller: a trigger fired by one of the engine's own
// statements does not share its rights.
#pragma once

#include "TDbSqlite.h"

namespace dblib {

class TDbCatalogGuard : public TDbSqlite::Guard {
public:
    std::string Refusal(const TDbAccess& access) override;
};

} // namespace dblib
