/*
 * Builds a journal from the top down for the tests that derive from it: AddDay returns the key
 * that AddCar takes, and AddCar returns the key that AddWork and AddPart take. Each insert goes
 * through Run on the shared connection Db, so a derived SetUp has to call this one before it adds
 * rows.
 */
#pragma once
// A new journal database (the init tool and the installation's schema) connected as DBA, with
// helpers that add days, cars, works and parts through parameterised statements.

#include "SaDbFixture.h"
#include "TJournalSchema.h"
#include "core/DateTime.h"
#include "dataaccess/TSaDs.h"

#include <string>
#include <vector>

class JournalFixture : public SaDbFixture {
protected:
    void SetUp() override {
        SaDbFixture::SetUp();
        Db.SetActive(true);
        CreateJournalSchema(Db, std::string(GARAGIO_SOURCE_DIR) + "/app/garagio.sql");
    }

    void Run(const std::string& sql, const std::vector<TVariant>& values) {
        TSaDs ds;
        ds.SetSaDb(&Db);
        ds.SetQuerySql(sql);
        // Values are bound by position, not by name, so the list must follow the order of the
        // VALUES clause. In AddCar that is :i1, :s1, :s2, :s3, :i2, with the mileage last.
        for (size_t i = 0; i < values.size(); ++i) ds.SetParam(int(i), values[i]);
        ds.ExecSql();
    }

    // Gives the key of the row just added, provided keys grow and no other insert into the table
    // came in between.
    int LastKey(const std::string& table) { return Value("SELECT MAX(idRec) FROM " + table).AsInteger(); }

    int AddDay(int year, int month, int day) {
        Run("INSERT INTO tblDates (dDate) VALUES (:d1)", {TVariant::FromDateTime(EncodeDate(year, month, day))});
        return LastKey("tblDates");
    }

    int AddCar(int dayId, const TVariant& num, const TVariant& firm = "ВАЗ 2107", const TVariant& owner = "Иванов И.И.",
               const TVariant& run = TVariant(int32_t(45000))) {
        Run("INSERT INTO tblCars (IdDate, sCarNum, sCarFirm, sCarOwner, iCarRun) VALUES (:i1, :s1, :s2, :s3, :i2)",
            {TVariant(int32_t(dayId)), num, firm, owner, run});
        return LastKey("tblCars");
    }

    void AddWork(int carId, const TVariant& name, const TVariant& roubles, const TVariant& dollars = TVariant::Null()) {
        Run("INSERT INTO tblWorks (IdCar, sWorkName, fWorkRubleCost, fWorkDollarCost) VALUES (:i1, :s1, :f1, :f2)",
            {TVariant(int32_t(carId)), name, roubles, dollars});
    }

    void AddPart(int carId, const TVariant& name, const TVariant& count, const TVariant& roubles,
                 const TVariant& dollars = TVariant::Null()) {
        Run("INSERT INTO tblDetails (IdCar, sDetailName, iDetailCount, fDetailRubleCostOne, fDetailDollarCostOne) "
            "VALUES (:i1, :s1, :i2, :f1, :f2)",
            {TVariant(int32_t(carId)), name, count, roubles, dollars});
    }
};
