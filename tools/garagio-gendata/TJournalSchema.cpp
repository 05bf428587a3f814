#include "TJournalSchema.h"

#include "TSaIsql.h"
#include "dataaccess/TSaDb.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

const char* JournalSchemaSql() {
    return R"sql(
CREATE TABLE tblDates (idRec INTEGER PRIMARY KEY, dDate DATE);
CREATE TABLE tblCars (idRec INTEGER PRIMARY KEY, IdDate INTEGER, sCarNum VARCHAR(20), sCarFirm VARCHAR(100),
  sCarOwner VARCHAR(100), iCarRun INTEGER, sCarNote VARCHAR(100));
CREATE TABLE tblWorks (IdRec INTEGER PRIMARY KEY, IdCar INTEGER, sWorkName VARCHAR(100), fWorkRubleCost DOUBLE,
  fWorkDollarCost DOUBLE);
CREATE TABLE tblDetails (IdRec INTEGER PRIMARY KEY, IdCar INTEGER, sDetailName VARCHAR(100), iDetailCount INTEGER,
  fDetailRubleCostOne DOUBLE, fDetailDollarCostOne DOUBLE);
CREATE TABLE tblSprWorks (IdRec INTEGER PRIMARY KEY, sWorkName VARCHAR(100), fWorkRubleCost DOUBLE,
  fWorkDollarCost DOUBLE);
CREATE TABLE tblSprDetails (IdRec INTEGER PRIMARY KEY, sDetailName VARCHAR(100), fDetailRubleCostOne DOUBLE,
  fDetailDollarCostOne DOUBLE);
CREATE TABLE tblSprCarFirms (IdRec INTEGER PRIMARY KEY, sCarFirm VARCHAR(100));
CREATE INDEX ixDatesDate ON tblDates (dDate);
CREATE INDEX ixCarsDate ON tblCars (IdDate, idRec);
CREATE INDEX ixCarsNum ON tblCars (sCarNum, idRec);
CREATE INDEX ixCarsOwner ON tblCars (sCarOwner, idRec);
CREATE INDEX ixWorksCar ON tblWorks (IdCar, IdRec);
CREATE INDEX ixDetailsCar ON tblDetails (IdCar, IdRec);
CREATE INDEX ixSprWorksName ON tblSprWorks (sWorkName, IdRec);
CREATE INDEX ixSprDetailsName ON tblSprDetails (sDetailName, IdRec);
CREATE INDEX ixSprCarFirmsName ON tblSprCarFirms (sCarFirm, IdRec);
)sql";
}

void CreateJournalSchema(TSaDb& db, const std::string& file) {
    std::string script = JournalSchemaSql();
    if (!file.empty()) {
        std::ifstream in(file, std::ios::binary);
        if (!in) throw std::runtime_error("Не удалось открыть файл схемы: " + file);
        std::ostringstream all;
        all << in.rdbuf();
        script = all.str();
    }
    std::ostringstream quiet;
    TSaIsql isql(db, quiet);
    for (const std::string& statement : TSaIsql::Split(script)) isql.Run(statement);
}
