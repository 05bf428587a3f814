#pragma once
// A throw-away journal database made by the project's init tool with the installation schema, a
// connected database component, and the cars of one day to show through a controller.

#include "SaDbFixture.h"

#include "dataaccess/TSaDs.h"
#include "db/TDataSource.h"

#include <string>

class JournalFixture : public SaDbFixture {
protected:
    void SetUp() override {
        DbFile = Dir / "journal.db";
        const std::string cmd = std::string("'") + GARAGIO_TEST_BIN_DIR + "/garagio-dbinit' '" + DbFile +
                                "' --schema '" + GARAGIO_SOURCE_DIR + "/app/garagio.sql' >/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        Configure(Db);
        Db.SetActive(true);
    }

    // Three cars: 1 "А123ВС77" Лада 120000, 2 "В456ЕК99" Волга (no run), 3 "С789МН50" Нива 5000.
    void MakeCars() {
        Exec("INSERT INTO tblDates (idRec, dDate) VALUES (1, '2024-03-05')");
        Exec("INSERT INTO tblCars (idRec, IdDate, sCarNum, sCarFirm, sCarOwner, iCarRun, sCarNote) VALUES "
             "(1, 1, 'А123ВС77', 'Лада', 'Иванов', 120000, NULL), "
             "(2, 1, 'В456ЕК99', 'Волга', 'Петров', NULL, 'кузов'), "
             "(3, 1, 'С789МН50', 'Нива', NULL, 5000, NULL)");
    }

    // The cars as the journal window reads them: a keyed table in number order.
    void OpenCars(const std::string& order = "sCarNum") {
        Cars.SetSaDb(&Db);
        Cars.SetDsType(dsTable);
        Cars.SetTblNames("tblCars");
        Cars.SetTblKeys("idRec");
        Cars.SetTblOrder(order);
        Source.SetDataSet(&Cars);
        Cars.Open();
    }

    // The column of the cars in the dataset's order, as texts.
    std::string Column(const std::string& field) {
        std::string out;
        Cars.First();
        for (; !Cars.Eof(); Cars.Next()) out += (out.empty() ? "" : ",") + Cars.FieldByName(field).AsString();
        Cars.First();
        return out;
    }

    int Int(const std::string& sql) { return Value(sql).AsInteger(); }
    std::string Str(const std::string& sql) { return Value(sql).AsString(); }

    TSaDs Cars;
    TDataSource Source;
};
