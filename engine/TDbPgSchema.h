// The schema statements of the callers' dialect in the server's words. A table's columns get the
// server's types for the engine's ones; text columns compare with the journal's text collation
// and get the same named length checks as on the embedded back end ("len_" + column, so that a
// value too long names its column); "INTEGER PRIMARY KEY" is filled with the next number when a
// row comes without one (or with NULL), as SQLite fills its row id; and comments keep the names
// and types as declared (TDbPgNames). Index expressions get the brackets the server wants.
//
// Text comparison on the server lives here and in the two collations the catalogue makes
// (TDbPgCatalog): TextCollation orders and compares the journal's texts, FoldCollation compares
// them without regard to case for LIKE.
#pragma once

#include <string>

namespace dblib {

class TDbPgSchema {
public:
    static constexpr const char* TextCollation = "dblib_text";
    static constexpr const char* FoldCollation = "dblib_fold";

    // CREATE TABLE as a script of the server's statements.
    static std::string CreateTable(const std::string& text);
    // CREATE INDEX with its expressions in brackets.
    static std::string CreateIndex(const std::string& text);
    // ALTER TABLE ... ADD [COLUMN] as a script; other forms as they are.
    static std::string AlterTable(const std::string& text);
};

} // namespace dblib
