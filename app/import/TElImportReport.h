#pragma once
// What an import did, or what the check run would have done: per file the records read, the rows
// inserted and the records skipped with their reasons, the names added to the file's book, and the
// first "Broken index" the check run met.

#include <array>
#include <cstdint>
#include <string>

struct TElImportFileCounts {
    std::string File;
    int64_t Read = 0;
    int64_t Inserted = 0;
    // Reasons for skipping: the deletion mark; no data (or, for parts, neither name nor price);
    // a part whose link no work carries; a link to a record the earlier file lacks (check run).
    int64_t Deleted = 0, Empty = 0, NoWork = 0, BrokenIndex = 0;
    int64_t BookNames = 0;

    int64_t Skipped() const { return Deleted + Empty + NoWork + BrokenIndex; }
    bool operator==(const TElImportFileCounts&) const = default;
};

struct TElImportReport {
    // Days, cars, works and parts, in the order of the import.
    std::array<TElImportFileCounts, 4> Files;
    // Whether the rows stay in the database (false after the check run).
    bool Committed = false;
    // Where the import stops with "Broken index"; empty when it does not.
    std::string FirstBrokenIndex;

    // One line per file, then the "Broken index" if any, each ending in a newline.
    std::string Text() const;
};
