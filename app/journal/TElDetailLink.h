#pragma once
// The deferred link from a master dataset to its detail datasets (the day to its cars, the car to
// its works and parts). A move of the master is never answered at once: Schedule starts a 1 ms
// timer, which runs once the event queue is idle, so that a burst of moves (scrolling through the
// days) costs one re-read. The step binds the master's key to the details' first parameter and
// re-reads each detail whose key differs, with its grid's updates suspended, going to its first
// row. A detail opens on the first step that finds a master row and restores its grid's column
// layout then; while the master has no row an open detail is read for key 0 (no rows). After
// Invalidate the next step re-reads every open detail, also one whose key is the same: the rows
// behind the keys changed (the journal was emptied and filled anew, with keys from 1 again).
//
// Errors of a re-read go to OnError (the exception window); the grid's updates are resumed first.

#include "db/TVariant.h"

#include <QObject>
#include <QTimer>

#include <exception>
#include <functional>
#include <string>
#include <vector>

class TCvDbGridPanel;
class TDataSet;
class TReg;
class TSaDs;

class TElDetailLink : public QObject {
public:
    struct TDetail {
        TSaDs* DataSet;
        TCvDbGridPanel* Panel;
        // The name under which the panel's column layout is kept (under LayoutPath).
        std::string LayoutName;
    };

    TElDetailLink(TDataSet& master, std::string masterKey, std::vector<TDetail> details, QObject* parent = nullptr);

    void Schedule();
    // The next step re-reads every open detail whatever its key.
    void Invalidate() { Stale = true; }
    // The step, at once (also stops the timer).
    void Run();

    // The master's current key; Null when it is closed, empty or holds a new record.
    TVariant MasterKey() const;
    // How many times a detail was opened or re-read.
    int Reads() const { return ReadCount; }
    QTimer& Timer() { return Tm; }

    // Where the column layouts of the panels are restored from.
    std::function<TReg*()> Store;
    std::string LayoutPath;
    // After a step that opened or re-read a detail.
    std::function<void()> AfterRead;
    std::function<void(std::exception_ptr error)> OnError;

private:
    void Read(TDetail& detail, const TVariant& key, bool always);

    TDataSet& Master;
    std::string KeyField;
    std::vector<TDetail> Details;
    QTimer Tm;
    int ReadCount = 0;
    bool Stale = false;
};
