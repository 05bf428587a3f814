/*
 * Runs the import and the clearing, each inside one transaction. Execute passes a TRun through the
 * steps for days, cars, works and parts in this order, since each later step looks up its links in
 * the map the step before it filled. Within a step TFileRun opens the file and walks it, while a
 * callback per record resolves the link, inserts the row and returns an outcome to be counted. An
 * exception at any point unwinds through these scopes, which close the file, hide the work windows
 * and roll back.
 */
#include "import/TElImporter.h"

#include "dataaccess/TSaDb.h"
#include "dataaccess/TSaDsBase.h"
#include "dbf/TDbf.h"
#include "import/EImportCancelled.h"
#include "import/TElBookFiller.h"
#include "import/TElImportHost.h"
#include "import/TElImportKeyMap.h"
#include "import/TElImportStatement.h"
#include "import/TElLetterConverter.h"

#include <climits>
#include <cmath>
#include <memory>
#include <optional>

namespace {

// What a step made of one record; ForEach adds it to the matching count. Deleted records have no
// value here because they never reach the callback.
enum TOutcome { oInserted, oEmpty, oNoWork, oBrokenIndex };

// The import's transaction: rolled back unless committed.
class TTransaction {
public:
    explicit TTransaction(TSaDb& db) : FDb(db) { FDb.StartTransaction(); }
    // Reached with FOpen still set when an exception cuts the work short. A second exception
    // leaving the destructor during unwinding would end the program, hence the catch.
    ~TTransaction() {
        if (!FOpen) return;
        try {
            FDb.Rollback();
        } catch (...) {
            // The error that brought us here is the one to report.
        }
    }
    TTransaction(const TTransaction&) = delete;
    TTransaction& operator=(const TTransaction&) = delete;
    void Commit() {
        FDb.Commit();
        // Cleared only after Commit has returned: if it throws, the destructor still rolls back.
        FOpen = false;
    }
    void Rollback() {
        // Cleared before the call, so that a rollback that throws is not tried again by the
        // destructor.
        FOpen = false;
        FDb.Rollback();
    }

private:
    TSaDb& FDb;
    bool FOpen = true;
};

// A work-window request for the time of a scope.
class TWork {
public:
    // If ShowWork throws here, the object was never built and its destructor does not run, so
    // HideWork is not called for that request.
    TWork(TElImportHost& host, const std::string& text) : FHost(host) { FHost.ShowWork(text); }
    ~TWork() {
        try {
            FHost.HideWork();
        } catch (...) {}
    }
    TWork(const TWork&) = delete;
    TWork& operator=(const TWork&) = delete;

private:
    TElImportHost& FHost;
};

std::string JoinPath(const std::string& folder, const std::string& name) {
    // "dbf" and "dbf/" both give "dbf/cars.dbf"; an empty folder leaves the bare file name.
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// NULL for an empty text.
TVariant TextValue(const std::string& text) { return text.empty() ? TVariant::Null() : TVariant(text); }

// An amount is kept only above 0.001.
TVariant Cost(double value) { return value > 0.001 ? TVariant(value) : TVariant::Null(); }

} // namespace

// The state of one run: the reader, the three maps and the counts.
struct TElImporter::TRun {
    explicit TRun(bool check) : Check(check) {
        // The order must match the indexes 0 to 3 by which the import steps pick their counts;
        // TFileRun also opens the file under this name.
        const char* names[] = {"dates.dbf", "cars.dbf", "works.dbf", "details.dbf"};
        for (size_t i = 0; i < Report.Files.size(); ++i) Report.Files[i].File = names[i];
    }

    // A link to a record the earlier file lacks: the check run notes it, the import stops.
    TOutcome BrokenIndex(const std::string& details) {
        // The real run leaves here by exception and is rolled back in Execute; only the check run
        // gets to the return below and goes on with the next record.
        if (!Check) throw CVException(details, std::make_exception_ptr(CVException("Broken index")));
        if (Report.FirstBrokenIndex.empty()) Report.FirstBrokenIndex = details;
        return oBrokenIndex;
    }

    bool Check;
    std::string Folder;
    TElImportReport Report;
    TDbf Dbf;
    TElImportKeyMap Days, Cars, Works;
};

namespace {

// One file of a run, from opening to closing: the progress, the file label and the work-window
// text, the walk over its records with the running key counter and the counts.
class TFileRun {
public:
    TFileRun(TElImportHost& host, TDbf& dbf, const std::string& folder, TElImportFileCounts& counts,
             TElImportKeyMap* fills)
        : FHost(host), FDbf(dbf), FCounts(counts) {
        FHost.ShowProgress(0);
        FDbf.SetFilePath(folder);
        FDbf.SetTableName(counts.File);
        std::string label = JoinPath(folder, counts.File);
        FHost.ShowFile(label);
        // Held as a member rather than a local: if Open below throws, the destructor of TFileRun
        // does not run, but finished members are still destroyed, so the work window is hidden.
        FWork = std::make_unique<TWork>(FHost, "Перекачка: " + label);
        FDbf.Open();
        // Must follow Open, since the room to reserve comes from the opened file's record count.
        if (fills) fills->Clear(size_t(FDbf.RecordCount()));
    }
    // All steps share one TDbf, so each closes it before the next one sets its own table name.
    // FWork is destroyed after this body, so the work window outlasts the closing.
    ~TFileRun() { FDbf.Close(); }

    // Calls record(key) for each record without the deletion mark, in file order.
    template <typename Record> void ForEach(Record&& record) {
        int64_t total = FDbf.RecordCount(), done = 0;
        int32_t counter = 0;
        int shown = 0;
        for (; !FDbf.Eof(); FDbf.Next()) {
            ++FCounts.Read;
            if (FDbf.IsDeleted()) {
                ++FCounts.Deleted;
            } else {
                // The key grows for each record that is not deleted, even if the callback then
                // leaves it out. With four records, the second deleted and the third empty, the
                // fourth gets key 3.
                switch (record(++counter)) {
                case oInserted: ++FCounts.Inserted; break;
                case oEmpty: ++FCounts.Empty; break;
                case oNoWork: ++FCounts.NoWork; break;
                case oBrokenIndex: ++FCounts.BrokenIndex; break;
                }
            }
            // Multiplied before dividing, as integer division would otherwise give 0 up to the
            // last record; 1 of 3 records gives 33.
            int percent = int(++done * 100 / total);
            // The host hears only of changes: with 10000 records, once per 100 of them.
            if (percent != shown) FHost.ShowProgress(shown = percent);
            // Asked after each record, deleted ones included; the exception takes the whole import
            // back, not just this file.
            if (FHost.Cancelled()) throw EImportCancelled();
        }
    }

    void BookName(bool added) {
        if (added) ++FCounts.BookNames;
    }

private:
    TElImportHost& FHost;
    TDbf& FDbf;
    TElImportFileCounts& FCounts;
    std::unique_ptr<TWork> FWork;
};

} // namespace

// The caller's report is written only after Execute has committed, so it keeps its old content on
// a "no" or an exception.
bool TElImporter::Import(const std::string& folder, TElImportReport* report) {
    if (!FHost.Ask("Начать перекачку?")) return false;
    TRun run(false);
    Execute(folder, run);
    FHost.Inform("Перекачка завершена.");
    if (report) *report = run.Report;
    return true;
}

// Asks and announces nothing. The flag in TRun changes just two things: how a broken link is
// treated and how the transaction ends.
TElImportReport TElImporter::Check(const std::string& folder) {
    TRun run(true);
    Execute(folder, run);
    return run.Report;
}

void TElImporter::Execute(const std::string& folder, TRun& run) {
    // Whatever happens, the window ends without a file and with an empty progress bar.
    struct TIdle {
        TElImportHost& Host;
        ~TIdle() {
            try {
                Host.ShowProgress(0);
                Host.ShowFile(std::string());
            } catch (...) {}
        }
    } idle{FHost};
    // Locals are destroyed in reverse order: after an error the work window is hidden first, then
    // the transaction is rolled back, and idle resets the display last.
    TTransaction transaction(FDb);
    TWork work(FHost, "Перекачка данных.");
    run.Folder = folder;
    // The check run clears too when asked, so it meets the same empty tables as the import; its
    // rollback brings the rows back.
    if (Options.ClearFirst) ClearTables();
    ImportDays(run);
    ImportCars(run);
    ImportWorks(run);
    ImportDetails(run);
    if (run.Check) {
        transaction.Rollback();
    } else {
        transaction.Commit();
        run.Report.Committed = true;
    }
}

// Inserts a row for each record not marked deleted, whatever DropEmpty says, because cars need the
// days to link to.
void TElImporter::ImportDays(TRun& run) {
    TFileRun file(FHost, run.Dbf, run.Folder, run.Report.Files[0], &run.Days);
    int dating = run.Dbf.FieldByName("DATING");
    TElImportStatement insert(
        FDb, FormatSql("INSERT INTO %s ( %s, %s ) VALUES ( :i1, :d1 )", {"tblDates", "idRec", "dDate"}));
    file.ForEach([&](int32_t key) {
        std::optional<TDateTime> date = run.Dbf.AsDate(dating);
        insert.Set(0, key).Set(1, date ? TVariant::FromDateTime(*date) : TVariant::Null()).Execute();
        // A record without a date is stored under the empty text, so a car without a date finds it
        // too. Without such a day, that car is a broken link.
        run.Days.Add(date ? DateToStr(*date) : std::string(), key);
        return oInserted;
    });
}

// Resolves the day by comparing date texts, which works because both steps build them with
// DateToStr. The link is checked before anything else, so even a car without data must have its
// day.
void TElImporter::ImportCars(TRun& run) {
    TDbf& dbf = run.Dbf;
    TFileRun file(FHost, dbf, run.Folder, run.Report.Files[1], &run.Cars);
    int dating = dbf.FieldByName("DATING"), number = dbf.FieldByName("CARNUMB"), make = dbf.FieldByName("CARNAME"),
        mileage = dbf.FieldByName("CARRES"), note = dbf.FieldByName("CARNOTE"), working = dbf.FieldByName("WORKING");
    TElImportStatement insert(FDb,
                              FormatSql("INSERT INTO %s VALUES ( :i1, :i2, :s1, :s2, NULL, :i3, :s3 )", {"tblCars"}));
    // Stays empty without FillBooks; otherwise one filler serves the whole file and remembers the
    // names it has met.
    std::optional<TElBookFiller> book;
    if (Options.FillBooks) book.emplace(FDb, "tblSprCarFirms", "sCarFirm");
    file.ForEach([&](int32_t key) {
        std::optional<TDateTime> date = dbf.AsDate(dating);
        std::string dateText = date ? DateToStr(*date) : std::string();
        std::optional<int32_t> day = run.Days.Find(dateText);
        if (!day)
            return run.BrokenIndex("cars.dbf, запись " + std::to_string(dbf.RecNo()) + ": даты «" + dateText +
                                   "» нет в dates.dbf");
        std::string carNumber = Text(dbf, number), carMake = Text(dbf, make), carNote = Text(dbf, note);
        // Whole kilometres, halves to even; none unless above 0.
        double km = std::nearbyint(dbf.AsFloat(mileage));
        // Tested before the cast below, since converting a double beyond the int32_t range is
        // undefined behaviour.
        if (km > INT32_MAX)
            throw CVException("cars.dbf, запись " + std::to_string(dbf.RecNo()) + ": пробег " + dbf.AsString(mileage) +
                              " слишком велик");
        // 0.5 was rounded to 0 and so gives NULL, while 1.5 gives 2; a negative mileage is NULL as
        // well.
        TVariant carRun = km > 0 ? TVariant(int32_t(km)) : TVariant::Null();
        TOutcome outcome = oEmpty;
        // The day does not count as data: with DropEmpty, a car that has only a date is left out.
        if (!Options.DropEmpty || !carNumber.empty() || !carMake.empty() || !carRun.IsNull() || !carNote.empty()) {
            insert.Set(0, key)
                .Set(1, *day)
                .Set(2, TextValue(carNumber))
                .Set(3, TextValue(carMake))
                .Set(4, carRun)
                .Set(5, TextValue(carNote))
                .Execute();
            outcome = oInserted;
        }
        // A car left out still takes its works: they point to a key without a row.
        run.Cars.Add(dbf.AsString(working), key);
        // The make has already been through the converter, so the book gets the same spelling as
        // the car's row.
        if (book && !carMake.empty()) file.BookName(book->Fill(carMake));
        return outcome;
    });
}

void TElImporter::ImportWorks(TRun& run) {
    TDbf& dbf = run.Dbf;
    TFileRun file(FHost, dbf, run.Folder, run.Report.Files[2], &run.Works);
    int working = dbf.FieldByName("WORKING"), name = dbf.FieldByName("WORKNAME"), rubles = dbf.FieldByName("WORKRUBLE"),
        dollars = dbf.FieldByName("WORKDOLLAR"), details = dbf.FieldByName("DETAILS");
    TElImportStatement insert(FDb, FormatSql("INSERT INTO %s VALUES ( :i1, :i2, :s1, :f1, :f2 )", {"tblWorks"}));
    std::optional<TElBookFiller> book;
    if (Options.FillBooks) book.emplace(FDb, "tblSprWorks", "sWorkName");
    file.ForEach([&](int32_t key) {
        // Link values are read with AsString here and in the other steps, never through the letter
        // converter, so both sides of a link compare equal.
        std::string link = dbf.AsString(working);
        std::optional<int32_t> car = run.Cars.Find(link);
        if (!car)
            return run.BrokenIndex("works.dbf, запись " + std::to_string(dbf.RecNo()) + ": машины «" + link +
                                   "» (WORKING) нет в cars.dbf");
        std::string workName = Text(dbf, name);
        // Amounts up to and including 0.001 become NULL, so a nameless work with only such amounts
        // counts as empty below.
        TVariant rub = Cost(dbf.AsFloat(rubles)), usd = Cost(dbf.AsFloat(dollars));
        TOutcome outcome = oEmpty;
        if (!Options.DropEmpty || !workName.empty() || !rub.IsNull() || !usd.IsNull()) {
            insert.Set(0, key).Set(1, *car).Set(2, TextValue(workName)).Set(3, rub).Set(4, usd).Execute();
            outcome = oInserted;
        }
        // Maps the parts link straight to the car, because a part's row refers to the car and not
        // to the work. Done for a work left out as empty too, so that its parts are still
        // imported.
        run.Works.Add(dbf.AsString(details), *car);
        if (book && !workName.empty()) file.BookName(book->Fill(workName));
        return outcome;
    });
}

// Fills no map, as no step follows. The test for an empty record comes before the link look-up, so
// a record failing both is counted under Empty, not NoWork; it applies even without DropEmpty.
void TElImporter::ImportDetails(TRun& run) {
    TDbf& dbf = run.Dbf;
    TFileRun file(FHost, dbf, run.Folder, run.Report.Files[3], nullptr);
    int details = dbf.FieldByName("DETAILS"), name = dbf.FieldByName("DETNAME"), rubles = dbf.FieldByName("DETRUBLE"),
        dollars = dbf.FieldByName("DETDOLLAR");
    TElImportStatement insert(FDb, FormatSql("INSERT INTO %s VALUES ( :i1, :i2, :s1, 1, :f1, :f2 )", {"tblDetails"}));
    std::optional<TElBookFiller> book;
    if (Options.FillBooks) book.emplace(FDb, "tblSprDetails", "sDetailName");
    file.ForEach([&](int32_t key) {
        std::string partName = Text(dbf, name);
        double rubValue = dbf.AsFloat(rubles), usdValue = dbf.AsFloat(dollars);
        // Neither name nor price: not a part at all (the record keeps its number).
        if (partName.empty() && rubValue < 0.001 && usdValue < 0.001) return oEmpty;
        // A part of a work the works file does not have: the old version left such records behind.
        std::optional<int32_t> car = run.Works.Find(dbf.AsString(details));
        // Unlike a missing day or car, this does not stop the import; the part is only counted.
        if (!car) return oNoWork;
        TVariant rub = Cost(rubValue), usd = Cost(usdValue);
        TOutcome outcome = oEmpty;
        // Can still fail after the test above: a nameless part priced at exactly 0.001 is not
        // below the limit there, yet Cost turns that price into NULL.
        if (!Options.DropEmpty || !partName.empty() || !rub.IsNull() || !usd.IsNull()) {
            insert.Set(0, key).Set(1, *car).Set(2, TextValue(partName)).Set(3, rub).Set(4, usd).Execute();
            outcome = oInserted;
        }
        if (book && !partName.empty()) file.BookName(book->Fill(partName));
        return outcome;
    });
}

// Meant for names and notes only; a converted link value would no longer match its counterpart in
// the other file.
std::string TElImporter::Text(const TDbf& dbf, int field) const {
    std::string text = dbf.AsString(field);
    return Options.Convert ? ConvertLetters(std::move(text)) : text;
}

bool TElImporter::Clear() {
    if (!FHost.Ask("Очистить БД от данных?")) return false;
    {
        // The inner block ends the transaction and hides the work window before the closing notice
        // is shown.
        TTransaction transaction(FDb);
        TWork work(FHost, "Удаление ВСЕХ данных.");
        ClearTables();
        transaction.Commit();
    }
    FHost.Inform("База данных пуста.");
    return true;
}

// Opens no transaction of its own: the caller must hold one, or a cancel after the first deletion
// could not be undone. Tables are emptied in the reverse of the import order, rows with links
// before the rows they refer to.
void TElImporter::ClearTables() {
    TSaDsBase statement(&FDb.DbBase());
    statement.ExecImmediate("DELETE ALL FROM tblDetails");
    // The one point where clearing can be cancelled; the remaining deletions run through without
    // asking.
    if (FHost.Cancelled()) throw EImportCancelled();
    for (const char* table : {"tblWorks", "tblCars", "tblDates"})
        statement.ExecImmediate(FormatSql("DELETE ALL FROM %s", {table}));
    if (Options.FillBooks)
        for (const char* table : {"tblSprCarFirms", "tblSprWorks", "tblSprDetails"})
            statement.ExecImmediate(FormatSql("DELETE ALL FROM %s", {table}));
}
