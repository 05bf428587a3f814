#pragma once
// A connected database with a table of cars for dataset tests, and helpers to look at it.

#include "SaDbFixture.h"
#include "dataaccess/TSaDs.h"

#include <string>
#include <vector>

class DsFixture : public SaDbFixture {
protected:
    void SetUp() override {
        SaDbFixture::SetUp();
        Db.SetActive(true);
    }

    // tblCars with n rows: idRec 1..n, sCarNum "A" + 4 digits of (n + 1 - i) (so the number order is
    // the reverse of the key order), iRun = i * 10.
    void MakeCars(int n) {
        Exec("CREATE TABLE tblCars (idRec INTEGER PRIMARY KEY, sCarNum VARCHAR(20), iRun INTEGER, sNote VARCHAR(40))");
        Exec("CREATE INDEX ixCarsNum ON tblCars (sCarNum, idRec)");
        if (n == 0) return;
        std::string count = std::to_string(n);
        Exec("INSERT INTO tblCars (idRec, sCarNum, iRun) WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
             "FROM c WHERE i < " +
             count + ") SELECT i, 'A' || substr('0000' || (" + count + " + 1 - i), -4, 4), i * 10 FROM c");
    }

    void KeyedCars(TSaDs& ds, const std::string& order = "sCarNum") {
        ds.SetSaDb(&Db);
        ds.SetDsType(dsTable);
        ds.SetTblNames("tblCars");
        ds.SetTblKeys("idRec");
        ds.SetTblOrder(order);
    }

    std::string Str(const std::string& sql) { return Value(sql).AsString(); }
    int Int(const std::string& sql) { return Value(sql).AsInteger(); }
};
