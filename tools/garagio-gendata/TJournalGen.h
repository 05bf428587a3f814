#pragma once
// A deterministic, plausible history of a car-repair workshop: working days (no Sundays), the cars
// of each day with Russian registration numbers, makes and owners (some cars come back), the works
// and parts done on each with rouble and dollar prices from the reference books, and the books
// themselves. The same options and seed give the same database.

#include <cstdint>
#include <functional>

class TSaDb;

struct TJournalGenOptions {
    int64_t Cars = 1000;
    int CarsPerDay = 12; // on average
    int WorksPerCar = 3; // at most; at least 1
    int PartsPerCar = 3; // at most; may be 0
    uint64_t Seed = 1;
};

struct TJournalGenCounts {
    int64_t Days = 0, Cars = 0, Works = 0, Details = 0, BookRows = 0;
};

class TJournalGen {
public:
    explicit TJournalGen(TSaDb& db) : FDb(db) {}
    // Fills the (empty) journal tables of a connected database; progress gets the cars written.
    TJournalGenCounts Generate(const TJournalGenOptions& options,
                               const std::function<void(int64_t cars)>& progress = nullptr);

private:
    TSaDb& FDb;
};
