#pragma once
// One statement of the import with its parameters: a text with ":i1", ":s1"... markers, values set
// by position, run once per record through the data access layer. The statement is prepared again
// at every run, so that each parameter's bound type and length follow its value.

#include "dataaccess/TSaDsBase.h"
#include "dataaccess/TSaParams.h"

#include <cstdint>
#include <string>

class TSaDb;

class TElImportStatement {
public:
    TElImportStatement(TSaDb& db, const std::string& text);

    TElImportStatement& Set(int index, const TVariant& value);
    // Runs a statement without result.
    void Execute();
    // Runs a query and gives the first column of its first row as a number (0 without a row).
    int64_t Count();

private:
    TSaDb& FDb;
    TSaDsBase FStmt;
    TSaParams FParams;
    std::string FText;
};

// The text with each "%s" replaced by the next of the names (tables and columns).
std::string FormatSql(const std::string& format, std::initializer_list<const char*> names);
