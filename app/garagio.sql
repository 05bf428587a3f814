-- The journal of Garagio: four journal tables and three reference books, with the indexes the
-- windows read through. Loaded into a new database by garagio-dbinit --schema (through the
-- engine, which gives every CHAR/VARCHAR column its length check). Columns stand in the order
-- the import's positional INSERT statements rely on. Keys are filled on insert when not given.

-- One row per working day.
CREATE TABLE tblDates (
  idRec INTEGER PRIMARY KEY,
  dDate DATE
);

-- Cars serviced on a day.
CREATE TABLE tblCars (
  idRec     INTEGER PRIMARY KEY,
  IdDate    INTEGER,
  sCarNum   VARCHAR(20),
  sCarFirm  VARCHAR(100),
  sCarOwner VARCHAR(100),
  iCarRun   INTEGER,
  sCarNote  VARCHAR(100)
);

-- Works done on a car.
CREATE TABLE tblWorks (
  IdRec           INTEGER PRIMARY KEY,
  IdCar           INTEGER,
  sWorkName       VARCHAR(100),
  fWorkRubleCost  DOUBLE,
  fWorkDollarCost DOUBLE
);

-- Parts used on a car.
CREATE TABLE tblDetails (
  IdRec                INTEGER PRIMARY KEY,
  IdCar                INTEGER,
  sDetailName          VARCHAR(100),
  iDetailCount         INTEGER,
  fDetailRubleCostOne  DOUBLE,
  fDetailDollarCostOne DOUBLE
);

-- Reference books.
CREATE TABLE tblSprWorks (
  IdRec           INTEGER PRIMARY KEY,
  sWorkName       VARCHAR(100),
  fWorkRubleCost  DOUBLE,
  fWorkDollarCost DOUBLE
);

CREATE TABLE tblSprDetails (
  IdRec                INTEGER PRIMARY KEY,
  sDetailName          VARCHAR(100),
  fDetailRubleCostOne  DOUBLE,
  fDetailDollarCostOne DOUBLE
);

CREATE TABLE tblSprCarFirms (
  IdRec    INTEGER PRIMARY KEY,
  sCarFirm VARCHAR(100)
);

-- Days in date order.
CREATE INDEX ixDatesDate ON tblDates (dDate);

-- Cars of a day (in key order, or by the sortable columns with their null substitutes).
CREATE INDEX ixCarsDate ON tblCars (IdDate);
CREATE INDEX ixCarsDateNum ON tblCars (IdDate, ISNULL(sCarNum, ' '));
CREATE INDEX ixCarsDateFirm ON tblCars (IdDate, ISNULL(sCarFirm, ' '));
CREATE INDEX ixCarsDateOwner ON tblCars (IdDate, ISNULL(sCarOwner, ' '));
CREATE INDEX ixCarsDateRun ON tblCars (IdDate, ISNULL(iCarRun, 0));
-- All cars by number (a NULL number as a blank), and the car book and hot lists.
CREATE INDEX ixCarsNum ON tblCars (ISNULL(sCarNum, ' '));
CREATE INDEX ixCarsNumBook ON tblCars (ISNULL(sCarNum, '  '));
CREATE INDEX ixCarsNumList ON tblCars (sCarNum, sCarFirm, sCarOwner);
CREATE INDEX ixCarsOwnerList ON tblCars (sCarOwner, sCarNum, sCarFirm);

-- Works and parts of a car.
CREATE INDEX ixWorksCar ON tblWorks (IdCar);
CREATE INDEX ixDetailsCar ON tblDetails (IdCar);

-- Books: look-up by name, and the book order (a NULL name as two blanks).
CREATE INDEX ixSprWorksName ON tblSprWorks (sWorkName);
CREATE INDEX ixSprWorksOrder ON tblSprWorks (ISNULL(sWorkName, '  '));
CREATE INDEX ixSprDetailsName ON tblSprDetails (sDetailName);
CREATE INDEX ixSprDetailsOrder ON tblSprDetails (ISNULL(sDetailName, '  '));
CREATE INDEX ixSprCarFirmsName ON tblSprCarFirms (sCarFirm);
CREATE INDEX ixSprCarFirmsOrder ON tblSprCarFirms (ISNULL(sCarFirm, '  '));
