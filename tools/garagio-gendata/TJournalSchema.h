#pragma once
// The journal tables on a database that has none, from the installation's schema file garagio.sql:
// the one definition of the journal, shared with the install step.

#include <string>

class TSaDb;

// Runs the schema file on a connected database (the engine splits it into its statements).
// Throws when the file cannot be read or a statement fails.
void CreateJournalSchema(TSaDb& db, const std::string& file);
