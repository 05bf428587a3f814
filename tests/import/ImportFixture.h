#pragma once
// A journal database made by the init tool with the installation's schema, a folder for the old
// version's DBF files, writers for those files, and a host that records what the importer shows
// and answers its questions as told.

#include "DbfWriter.h"
#include "SaDbFixture.h"
#include "import/TElImportHost.h"

#include <filesystem>
#include <string>
#include <vector>

// Records what the importer shows; answers every question with Answer; reports a cancel once
// Cancelled has been asked CancelAt times (never when 0).
class TRecordingHost : public TElImportHost {
public:
    bool Ask(const std::string& question) override {
        Questions.push_back(question);
        return Answer;
    }
    void Inform(const std::string& message) override { Notices.push_back(message); }
    void ShowWork(const std::string& text) override {
        Work.push_back(text);
        WorkTexts.push_back(text);
    }
    void HideWork() override {
        if (Work.empty()) ++UnmatchedHides;
        else Work.pop_back();
    }
    void ShowFile(const std::string& label) override { Files.push_back(label); }
    void ShowProgress(int percent) override { Progress.push_back(percent); }
    bool Cancelled() override { return CancelAt != 0 && ++CancelChecks >= CancelAt; }

    bool Answer = true;
    int CancelAt = 0, CancelChecks = 0, UnmatchedHides = 0;
    std::vector<std::string> Questions, Notices, Work, WorkTexts, Files;
    std::vector<int> Progress;
};

class ImportFixture : public SaDbFixture {
protected:
    void SetUp() override {
        DbFile = Dir / "garagio.data";
        std::string cmd = std::string("'") + GARAGIO_TEST_BIN_DIR + "/garagio-dbinit' '" + DbFile + "' --schema '" +
                          GARAGIO_SOURCE_DIR + "/app/garagio.sql' >/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        Configure(Db);
        Db.SetActive(true);
        Folder = Dir / "works";
        std::filesystem::create_directory(Folder);
    }

    // The language byte or .cpg text the files are written with, and the code page of their texts.
    std::string CodePage = "LDID/38", TextCodePage = "CP866";

    struct Day {
        std::string Dating;
        bool Deleted = false;
    };
    struct Car {
        std::string Dating, Number, Make, Run, Note, Working;
        bool Deleted = false;
    };
    struct Work {
        std::string Working, Name, Rubles, Dollars, Details;
        bool Deleted = false;
    };
    struct Part {
        std::string Details, Name, Rubles, Dollars;
        bool Deleted = false;
    };

    std::string File(const std::string& name) { return Folder + "/" + name; }

    // The files as the old version laid them out; numbers and dates as they stand in the file.
    void WriteDates(const std::vector<Day>& rows) {
        DbfWriter w(File("dates.dbf"), CodePage, TextCodePage);
        w.Field("DATING", 'D', 8);
        for (const Day& d : rows) w.Row({d.Dating}, d.Deleted);
    }
    void WriteCars(const std::vector<Car>& rows) {
        DbfWriter w(File("cars.dbf"), CodePage, TextCodePage);
        w.Field("DATING", 'D', 8).Field("CARNUMB", 'C', 12).Field("CARNAME", 'C', 25).Field("CARRES", 'N', 9, 1);
        w.Field("CARNOTE", 'C', 40).Field("WORKING", 'N', 8);
        for (const Car& c : rows) w.Row({c.Dating, c.Number, c.Make, c.Run, c.Note, c.Working}, c.Deleted);
    }
    void WriteWorks(const std::vector<Work>& rows) {
        DbfWriter w(File("works.dbf"), CodePage, TextCodePage);
        w.Field("WORKING", 'N', 8).Field("WORKNAME", 'C', 40).Field("WORKRUBLE", 'N', 12, 4);
        w.Field("WORKDOLLAR", 'N', 12, 4).Field("DETAILS", 'N', 8);
        for (const Work& x : rows) w.Row({x.Working, x.Name, x.Rubles, x.Dollars, x.Details}, x.Deleted);
    }
    void WriteParts(const std::vector<Part>& rows) {
        DbfWriter w(File("details.dbf"), CodePage, TextCodePage);
        w.Field("DETAILS", 'N', 8)
            .Field("DETNAME", 'C', 40)
            .Field("DETRUBLE", 'N', 12, 4)
            .Field("DETDOLLAR", 'N', 12, 4);
        for (const Part& p : rows) w.Row({p.Details, p.Name, p.Rubles, p.Dollars}, p.Deleted);
    }

    // A small journal with one of each thing the import meets: a deleted day, a car without data,
    // a work without data, a part without data and a part whose work is missing.
    void WriteSmallJournal() {
        WriteDates({{"19990312"}, {"19990313"}, {"19990314", true}});
        WriteCars({{"19990312", "Н123ОР77", "ВАЗ 2107", "120500.5", "Стук в подвеске", "1"},
                   {"19990313", "А001АА", "Москвич", "", "", "2"},
                   {"19990313", "", "", "", "", "3"},
                   {"19990312", "В777ВВ", "ВАЗ 2107", "5000", "", "4", true}});
        WriteWorks({{"1", "Замена масла", "500", "16.5", "10"},
                    {"1", "Шиномонтаж", "0.0005", "", "11"},
                    {"2", "", "", "", "12"},
                    {"3", "Мойка", "100", "", "13"}});
        WriteParts({{"10", "Фильтр масляный", "250", "8.25"},
                    {"10", "Масло", "600", ""},
                    {"11", "", "", ""},
                    {"99", "Свеча", "150", "5"},
                    {"12", "Свеча", "150", "5", true}});
    }

    // Rows of a query, columns joined by "|", NULL as "-", rows by ";".
    std::string Rows(const std::string& sql) {
        TSaDsBase ds(&Db.DbBase());
        ds.OpenCursor(sql, TSaDsBase::cfNoScroll, nullptr);
        std::vector<TSaFieldDesc> columns;
        int n = ds.DescribeColumns(columns);
        std::string out;
        while (ds.Fetch(true, false, 1) == TSaDsBase::fsOk) {
            if (!out.empty()) out += ";";
            for (int i = 0; i < n; ++i) {
                TVariant v;
                ds.ReadColumn(true, i, Db.Translator(), v);
                out += (i ? "|" : "") + (v.IsNull() ? std::string("-") : v.AsString());
            }
        }
        ds.CloseCursor();
        return out;
    }

    // Row counts of the seven tables: days, cars, works, parts | makes, works book, parts book.
    std::string Counts() {
        std::string out;
        for (const char* t :
             {"tblDates", "tblCars", "tblWorks", "tblDetails", "tblSprCarFirms", "tblSprWorks", "tblSprDetails"})
            out += (out.empty()                          ? ""
                    : std::string(t) == "tblSprCarFirms" ? "|"
                                                         : ",") +
                   Rows(std::string("select count(*) from ") + t);
        return out;
    }

    std::string Folder;
    TRecordingHost Host;
};
