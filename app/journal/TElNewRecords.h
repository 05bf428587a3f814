#pragma once
// What a new record of the journal starts with: a day with today's date, a car linked to the
// current day, a work or a part linked to the current car (key 0 when there is none), a part with
// the quantity 1.

class TDataSet;

class TElNewRecords {
public:
    TElNewRecords(TDataSet& days, TDataSet& cars) : Days(days), Cars(cars) {}

    void NewDay(TDataSet& day) const;
    void NewCar(TDataSet& car) const;
    void NewWork(TDataSet& work) const;
    void NewDetail(TDataSet& detail) const;

private:
    TDataSet& Days;
    TDataSet& Cars;
};
