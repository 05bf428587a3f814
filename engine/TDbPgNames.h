// Names and declarations of tables on the server as the engine reports them. The server folds
// unquoted names to lower case and knows its own type names; the engine reports names as a
// table declared them and types in its own words, as the embedded back end does. The schema
// pass for the server (TDbPgSchema) keeps what the server would lose in comments: each table's
// comment is its declared name, each column's "name TYPE[ NOT NULL]" as declared.
#pragma once

#include "TDbPg.h"

#include <optional>
#include <string>
#include <vector>

namespace dblib {

class TDbPgNames {
public:
    // A name as the server stores an unquoted identifier (ASCII letters in lower case).
    static std::string Folded(const std::string& name);
    // The comment of a column and of a table that keeps its declaration.
    static std::string ColumnComment(const std::string& spelling, const std::string& type, bool notNull);
    // A column from the catalogue: its name, the server's type (format_type) and NOT NULL, and
    // its comment when there is one.
    static TDbPgColumn Column(const std::string& name, const std::string& serverType, bool notNull,
                              const std::optional<std::string>& comment);
    static std::string TableSpelling(const std::string& name, const std::optional<std::string>& comment);
    // The engine's words for a type the server names ("character varying(20)" -> "VARCHAR(20)").
    static std::string EngineType(const std::string& serverType);
    // The names of a query's n result columns as its select list writes them: an alias, or a
    // column reference by its last part, or the expression's text; "" where the list does not
    // say (a "*", or a list that does not match n).
    static std::vector<std::string> ResultNames(const std::string& sql, int n);
};

} // namespace dblib
