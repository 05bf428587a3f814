#pragma once
// The import of the old version's journal and the clearing of the journal, without windows. The
// import window and the garagio-import tool run it; it asks its questions and shows its progress
// through their TElImportHost.
//
// The import copies the four DBF files of a folder (dates.dbf, cars.dbf, works.dbf, details.dbf)
// into the journal in one transaction: days, cars, works and parts, with keys counted from 1 in
// every file, rebuilding the links between them through three text-to-key maps; optionally it
// fills the reference books with the names it meets, drops records without data and repairs two
// Latin letters typed in place of Cyrillic ones. Keys start at 1, so the journal tables must be
// empty (the books need not be). Any failure rolls everything back and is raised: the reader's
// EDbfError, the engine's SaException, CVException "Broken index" (its details say which record
// links to what the earlier file lacks) or EImportCancelled.
//
// The check run does the same import in its transaction and rolls it back, reporting what it
// would have done; a "Broken index" there is counted and the first one noted instead of stopping.

#include "import/TElImportReport.h"

#include <string>

class TDbf;
class TSaDb;
class TElImportHost;

struct TElImportOptions {
    bool FillBooks = true; // "Заполнять/очищать справочники"
    bool DropEmpty = true; // "Выбрасывать пустые записи"
    bool Convert = true;   // "Использовать конвертер"
    // Empty the journal (and the books with FillBooks) first, inside the import's own transaction,
    // so that a failed import leaves the database as it was.
    bool ClearFirst = false;
};

class TElImporter {
public:
    TElImporter(TSaDb& db, TElImportHost& host) : FDb(db), FHost(host) {}

    TElImportOptions Options;

    // Asks "Начать перекачку?" and imports the folder's files; false when the user said no.
    // The report, when asked for, gets the counts of the committed import.
    bool Import(const std::string& folder, TElImportReport* report = nullptr);
    // The whole import, rolled back: what it would do.
    TElImportReport Check(const std::string& folder);
    // Asks "Очистить БД от данных?" and empties the journal, and the books with FillBooks, in one
    // transaction; false when the user said no.
    bool Clear();

private:
    struct TRun;
    void Execute(const std::string& folder, TRun& run);
    void ImportDays(TRun& run);
    void ImportCars(TRun& run);
    void ImportWorks(TRun& run);
    void ImportDetails(TRun& run);
    void ClearTables();
    // A text field, through the letter converter when asked.
    std::string Text(const TDbf& dbf, int field) const;

    TSaDb& FDb;
    TElImportHost& FHost;
};
