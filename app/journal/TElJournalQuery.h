#pragma once
// The journal window's private query dataset: one statement at a time with its parameters (given
// by position, ":x1", ":x2"...), closed again in every case.

#include "dataaccess/TSaDs.h"
#include "db/TVariant.h"

#include <string>
#include <vector>

class TSaDb;

class TElJournalQuery {
public:
    explicit TElJournalQuery(TSaDb& db);

    // The first row of a SELECT; empty when it has none.
    std::vector<TVariant> FirstRow(const std::string& sql, const std::vector<TVariant>& params);
    bool HasRow(const std::string& sql, const std::vector<TVariant>& params) { return !FirstRow(sql, params).empty(); }
    // A statement without a result.
    void Exec(const std::string& sql, const std::vector<TVariant>& params);

    // Statements run since the query was made.
    int Count() const { return Runs; }

private:
    void Prepare(const std::string& sql, const std::vector<TVariant>& params);

    TSaDs Ds;
    int Runs = 0;
};
