#pragma once
// Fills one reference book with the names the import meets: a name the book does not hold yet is
// added (only the name; its prices stay empty). Names found or added once are remembered for the
// rest of the run, so that the book is asked about each name only once.

#include "import/TElImportStatement.h"

#include <string>
#include <unordered_set>

class TSaDb;

class TElBookFiller {
public:
    TElBookFiller(TSaDb& db, const char* table, const char* nameColumn);
    // True when the name was added.
    bool Fill(const std::string& name);

private:
    TElImportStatement FCount;
    TElImportStatement FInsert;
    std::unordered_set<std::string> FKnown;
};
