#pragma once
// The seven tables of the journal as the generator and the benchmarks create them when a database
// has none: the one place to replace by the installation's schema file once that is delivered.

#include <string>

class TSaDb;

// The statements of the schema, ";"-separated.
const char* JournalSchemaSql();
// Runs the schema (from `file` when given, else the built-in one) on a connected database.
void CreateJournalSchema(TSaDb& db, const std::string& file = std::string());
