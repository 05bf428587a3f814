#pragma once
// The main window and the journal itself: four linked grids - the days, the cars of the current
// day, and below them the works and the parts of the current car - each over its dataset and
// record controller, with one record toolbar ("Запись") that follows the grid that has the focus,
// the menus and the "Таблицы" and "Отчеты" toolbars with every command of the program.
//
// The details follow their masters through deferred links (TElDetailLink): a move of the day or
// the car starts a 1 ms timer and the details are re-read once the queue is idle. New records get
// their links and defaults (TElNewRecords), a day is refused when another has its date
// (TElDateCheck), a new name of a make, a work or a part is offered for its book after the post
// (TElBookCheck), the name cells' buttons open their books and copy the chosen row
// (TElBookFill), and the footers show the day's number of cars and the car's totals
// (TElFooterTotals). Closing asks "Выйти из программы?" with the CloseConfirm setting and ends the
// program.
//
// Layout memory under "Forms\ElMainWCl", besides the base window's: "\BotHeight", "\WorksWidth",
// "\DatesWidth", the grids' column layouts ("\GpDates"...; a detail's when it first opens) and the
// controllers' states ("\DatesCenter", "\CarsCenter", "\WorksCenter", "\DetailsCenter").

#include "journal/TElBookCheck.h"
#include "journal/TElBookFill.h"
#include "journal/TElDateCheck.h"
#include "journal/TElDetailLink.h"
#include "journal/TElFooterTotals.h"
#include "journal/TElJournalColumns.h"
#include "journal/TElJournalQuery.h"
#include "journal/TElNewRecords.h"

#include "framework/TCVDSCenter.h"
#include "shell/TElWindow.h"

#include "dataaccess/TSaDs.h"
#include "db/TDataSource.h"

#include <QMainWindow>

#include <array>
#include <memory>

class QAction;
class QSplitter;
class QToolBar;
class TCVDBToolBar;
class TCVEditExtension;
class TCvDbGridPanel;
class TSaDb;

class TElMainWCl : public TElWindow<QMainWindow> {
public:
    explicit TElMainWCl(TSaDb& db, const TElColumnOptions& columns, QWidget* parent = nullptr);
    ~TElMainWCl() override;

    // For the all-cars window: shows the day and its car; false when the day is gone (nothing
    // changes) or the car is ("Запись не найдена").
    bool ShowDayAndCar(int dateId, int carId);

    // Re-reads the days from the start (after an import); the details follow.
    void RereadJournal();

    void SaveLayout(TReg* store) override;
    void LoadLayout(TReg* store) override;

    TSaDs& DataSet(TElJournalTable table) { return Tables[table].Ds; }
    TCVDSCenter& Center(TElJournalTable table) { return Tables[table].Center; }
    TCvDbGridPanel* Panel(TElJournalTable table) const { return Tables[table].Panel; }
    TCVDBToolBar* RecordToolBar() const { return oDBTBMain; }
    // The deferred links: days to cars, cars to works and parts.
    TElDetailLink& DatesLink() { return *oTmDates; }
    TElDetailLink& CarsLink() { return *oTmCars; }
    // The queries of the footers' totals.
    const TElJournalQuery& TotalsQuery() const { return TotalsSql; }
    TElBookCheck& BookCheck() { return Books; }
    TElBookFill& BookFill() { return Fill; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TTable {
        TSaDs Ds;
        TDataSource Source;
        TCVDSCenter Center;
        TCvDbGridPanel* Panel = nullptr;
    };

    QAction* AddAction(const char* name, const QString& caption, const QString& shortcut = {});
    void CreateCommands();
    void CreateGrids();
    void SetUpTable(TElJournalTable table, const char* name, const char* where, const char* key, const char* order,
                    TDsOpts opts, const TElColumnOptions& columns);
    void ConnectEvents();
    // The field button of a name cell: the cell's book.
    void FieldButton(TCVEditExtension* extension, TField* field);
    // The enabling that follows every data change.
    void UpdateEnabling();
    void UpdateTotals(TElJournalTable table);
    // Asks the all-cars window to re-read what a change of the table touched.
    void RefreshAllCars(TElJournalTable table);
    // Saves the grids' column layouts and closes the datasets (parts, works, cars, days).
    void CloseJournal();
    void FocusGrid(TElJournalTable table);
    // Gives the panes their remembered sizes (else the defaults) once the window is laid out.
    void PlacePanes();
    // Runs a command, handing its error to the exception window.
    template <class F> void Guarded(F&& command);

    // The current record's key, Null when there is none.
    TVariant CurrentKey(TElJournalTable table);

    std::array<TTable, 4> Tables;
    TElJournalQuery Query;
    TElJournalQuery TotalsSql;
    TElDateCheck DateCheck{Query};
    TElBookCheck Books{Query};
    TElNewRecords NewRecords;
    TElBookFill Fill;
    std::unique_ptr<TElFooterTotals> Totals;
    TElDetailLink* oTmDates = nullptr;
    TElDetailLink* oTmCars = nullptr;
    TCVDBToolBar* oDBTBMain = nullptr;
    QToolBar* oTBTables = nullptr;
    QToolBar* oTBReports = nullptr;
    QSplitter* oSpltBottom = nullptr;
    QSplitter* oSpltDates = nullptr;
    QSplitter* oSpltWorks = nullptr;
    // The grid that has the focus (the record toolbar follows it).
    TElJournalTable Focused = jtDates;
    bool Closed = false;
    // The remembered pane sizes; -1 for none.
    int BotHeight = -1;
    int WorksWidth = -1;
    int DatesWidth = -1;
    bool PanesPlaced = false;
    // The name cells' hot lists open by themselves while the user types.
    bool AutoHotLists = true;
};
