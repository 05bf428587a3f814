#pragma once
// What the database component needs of a dataset attached to it: to be told when the connection
// opens or closes, and to be detached when the component goes.

class TSaDb;

class TSaDbDataSet {
public:
    virtual ~TSaDbDataSet() = default;
    // Opens nothing by itself; a dataset closes when the connection goes.
    virtual void SetConnected(bool connected) = 0;
    // The dataset's database component; setting none removes it from the component's list.
    virtual void SetSaDb(TSaDb* db) = 0;
};
