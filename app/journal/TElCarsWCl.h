#pragma once
// The all-cars window ("Все автомобили"): every car of the journal across all days with the date
// of its visit (cars ordered by number, a car without a number first, then by date), and below it
// the works and the parts of the current car, read through a deferred link as in the main window.
// The window only browses: its three record controllers order, find and filter. "Показать
// автомашину" (Alt+6) shows the current car in the main window; "Фильтр по гос. номеру" (Ctrl+N)
// keeps the cars whose number contains a typed text (TElCarNumFilterWCl).
//
// The application system object makes the window on first use and keeps it: closing only hides
// it. Its datasets are open only while it is shown; while hidden it reads nothing.
//
// Layout memory under "Forms\ElCarsWCl", besides the base window's: "\oDBGCars.Height",
// "\oPnlWorks.Width", the grids' column layouts and the controllers' states ("\AllCars",
// "\AllCarsWorks", "\AllCarsDetails").

#include "journal/TElJournalColumns.h"

#include "framework/TCVDSCenter.h"
#include "shell/TElAllCarsView.h"
#include "shell/TElWindow.h"

#include "dataaccess/TSaDs.h"
#include "db/TDataSource.h"

#include <QMainWindow>

#include <array>

class QAction;
class QSplitter;
class QToolBar;
class TCVDBToolBar;
class TCvDbGridPanel;
class TElCarNumFilterWCl;
class TElDetailLink;
class TSaDb;

class TElCarsWCl : public TElWindow<QMainWindow>, public TElAllCarsView {
public:
    enum TPane { cpCars, cpWorks, cpDetails };

    TElCarsWCl(TSaDb& db, const TElColumnOptions& columns, QWidget* parent = nullptr);
    ~TElCarsWCl() override;

    void LocateCar(int carId) override;
    void Refresh(int what) override;

    // "Показать автомашину": the current car in the main window.
    void ShowCarInJournal();
    // "Фильтр по гос. номеру": asks for the text and applies it.
    void CarNumFilter();
    // The quick filter on the number: the cars whose number contains the text (all for none).
    void FilterByNumber(const QString& text);

    TSaDs& DataSet(TPane pane) { return Panes[pane].Ds; }
    TCVDSCenter& Center(TPane pane) { return Panes[pane].Center; }
    TCvDbGridPanel* Panel(TPane pane) const { return Panes[pane].Panel; }
    TCVDBToolBar* RecordToolBar() const { return oTBCarsRecords; }
    TElDetailLink& DetailLink() { return *Timer1; }
    // The filter dialog, null until first used.
    TElCarNumFilterWCl* FilterDialog() const { return FilterWCl; }

    void SaveLayout(TReg* store) override;
    void LoadLayout(TReg* store) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TPaneData {
        TSaDs Ds;
        TDataSource Source;
        TCVDSCenter Center;
        TCvDbGridPanel* Panel = nullptr;
    };

    void SetUpDataSets(TSaDb& db, const TElColumnOptions& columns);
    void CreateGrids();
    void CreateCommands();
    void UpdateEnabling();
    void Attach(TPane pane);
    // Saves the layouts and states and closes the datasets.
    void CloseData();
    void PlacePanes();
    template <class F> void Guarded(F&& command);

    std::array<TPaneData, 3> Panes;
    TElDetailLink* Timer1 = nullptr;
    TCVDBToolBar* oTBCarsRecords = nullptr;
    QToolBar* oTBCarsRel = nullptr;
    QAction* oTBIFindCar = nullptr;
    QAction* oTBICarNumFilter = nullptr;
    QSplitter* oSpltCars = nullptr;
    QSplitter* oSpltWorks = nullptr;
    TElCarNumFilterWCl* FilterWCl = nullptr;
    // The pane the record toolbar serves.
    TPane Served = cpCars;
    // The remembered sizes; -1 for none.
    int CarsHeight = -1;
    int WorksWidth = -1;
    bool PanesPlaced = false;
};
