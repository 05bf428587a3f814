#pragma once
// A reference book: a declared view of one table (or one DISTINCT list over a table) from which the
// user picks values for the record being edited. The book only describes what to read and how to
// show it; the books window, the one-book window and the hot list (all owned by TCVDBBooks) read it
// through a dataset and a record controller of their own, which Setup configures.
//
// Every use reads the book through a TSaDs in table mode: SELECT TblFields (all columns when empty;
// a leading DISTINCT stays part of the list) FROM TblNames WHERE (TblWhere) AND the dataset's filter
// tree, ORDER BY TblOrder (items with a null substitute order by the column with NULL replaced)
// followed by TblKeys. A keyed book opens a scrolling keyed cursor; a book without a key a
// forward-only one, which keeps every row it has read.
//
// Each book remembers, per window, the grid's column layout under RegPath() + "\DbGridPanel" and
// the controller's saved orders, finds, filters and hidden columns under RegPath() + "\Center".

#include "framework/BookTypes.h"
#include "framework/TCVDSCenter.h"
#include "framework/TFieldProps.h"

#include <string>

class TCVDBBooks;
class TCvDbGridPanel;
class TSaDs;

class TCVDBBook {
public:
    // Made by TCVDBBooks::Add, which appends the book to its list.
    explicit TCVDBBook(TCVDBBooks* books);
    // Removes the book from its owner's list.
    virtual ~TCVDBBook();
    TCVDBBook(const TCVDBBook&) = delete;
    TCVDBBook& operator=(const TCVDBBook&) = delete;

    TCVDBBooks* Books() const { return Owner; }

    std::string TblNames;
    std::string TblKeys; // empty for a list without a key
    std::string TblFields;
    std::string TblWhere;
    std::string TblOrder;
    // Copied into the controller that shows the book.
    TFieldProps& FieldProps() { return Props; }
    const TFieldProps& FieldProps() const { return Props; }
    // Options of that controller; a new book offers nothing.
    TDsOpts DsOpts = 0;
    // Shown in the windows; also names the book's place in the settings store.
    std::string Caption;
    // Not listed in the books window (still usable for selection and hot lists).
    bool Hidden = false;
    // Given to the controller that shows the book (nothing when not set).
    TCVDSCenter::TCenterFldBtnClick OnCenterFldBtnClick;
    TCVDSCenter::TCenterNotifyEvent OnEvent;

    // Runs the books' hot list under the edit box, searching in the field; on hrChosen calls the
    // event (when given) with the list's dataset on the chosen row, its grid and the two tags.
    THotListResult HotList(QWidget* edit, const std::string& fieldName, THotListModes mode, int tag1, int tag2,
                           const TBookSelectEvent& event);

    // "DBBooks\" + Caption.
    virtual std::string RegPath() const;
    // Configures the dataset and the controller (either may be none) for the book: the controller
    // gets the field records, options and events, loses its filter, find and order; the dataset is
    // closed, its filter tree emptied, its table settings and cursor type set. The caller opens it.
    virtual void Setup(TSaDs* dataSet, TCVDSCenter* center);
    // Store and restore the panel's column layout and, when its grid is linked to a controller, the
    // controller's state; nothing without a settings store or a panel.
    virtual void SaveState(TCvDbGridPanel* panel);
    virtual void LoadState(TCvDbGridPanel* panel);

    // Runs the one-book window over the book: the quick search on the field of that name (none
    // when empty or missing) starts at the initial text; mode bmMultiSelect lets the user mark
    // several rows. True when the user chose with OK; only then the event is called with the
    // book's dataset on the chosen row, the window's grid panel and the two tags.
    bool Select(const std::string& fieldName, const std::string& initialText, TBookSelectModes mode, int tag1, int tag2,
                const TBookSelectEvent& event);

private:
    TCVDBBooks* Owner;
    TFieldProps Props;
};
