// The last step of the dialect pass for the server: forms the callers write (after the common
// pass, TDbSqlRewriter) that PostgreSQL says otherwise. min and max of several values are least
// and greatest; ifnull is coalesce; substr counts a negative start from the end, as the callers'
// dialect does (dblib_substr, made by the catalogue); LIKE compares without regard to case
// (ILIKE in the folding collation, TDbPgSchema); x'0A0B' is a bytea literal; NULL sorts as the
// smallest value (NULLS FIRST ascending, NULLS LAST descending). Quoted literals and
// names are never changed and no value is put into the text.
#pragma once

#include <string>

namespace dblib {

class TDbPgForms {
public:
    static std::string Rewrite(const std::string& text);
};

} // namespace dblib
