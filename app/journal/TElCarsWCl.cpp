/*
 * Shows the cars of all days in one grid, with the works and parts of the current car in two grids
 * below. Each pane has its own dataset, source, centre and panel in Panes; a change in the cars
 * schedules Timer1, which reads the other two for the new car. Showing the window opens the cars,
 * and closing it saves the layouts and closes the data, so it can be shown again. One record
 * toolbar serves whichever grid has the focus. Opening, closing, searching and refreshing run
 * through Guarded, which reports exceptions.
 */
#include "journal/TElCarsWCl.h"

#include "journal/TElCarNumFilterWCl.h"
#include "journal/TElDetailLink.h"
#include "journal/TElMainWCl.h"

#include "framework/TCVDBToolBar.h"
#include "framework/TCVSimpleDBN.h"
#include "framework/TCvDbGridPanel.h"
#include "framework/TFieldProp.h"
#include "shell/TElSys.h"

#include "controls/WindowHelpers.h"
#include "controls/base/TRegEx.h"
#include "db/TField.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenuBar>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor MoneyGreen(0xC0, 0xDC, 0xC0);

// Browsing only: ordering, finding and filtering.
constexpr TDsOpts BrowseOpts = dsoOrderDlg | dsoFindDlg | dsoFilterDlg;

constexpr TCVDBToolBarItems RecordItems = TbItem(tbiRecordOrderDlg) | TbItem(tbiRecordFindDlg) |
                                          TbItem(tbiRecordFindNext) | TbItem(tbiRecordFindPrev) |
                                          TbItem(tbiRecordFilterDlg) | TbItem(tbiRecordDelFilter);

// Both name arrays are indexed by TPane, so their order follows cpCars, cpWorks, cpDetails.
const char* const PanelNames[] = {"oGpAllCars", "oGpAllWorks", "oGpAllDetails"};
// Where each pane keeps its controller's state and its grid's column layout.
const char* const StateNames[] = {"AllCars", "AllCarsWorks", "AllCarsDetails"};

struct TCarColumn {
    const char* Name;
    const char* Caption;
    TFieldPropFlags Flags;
    const char* NullSubst;
};

constexpr TFieldPropFlags Searchable = fpCanOrder | fpCanFind | fpCanFilter;

// The names are the aliases given in SetUpDataSets. The two hidden keys are listed because
// ShowCarInJournal reads them and LocateCar searches by one. The note column has no flags, so it
// is shown without ordering, finding or filtering.
const TCarColumn CarColumns[] = {
    {"AC_DATE_IDREC", "", fpHidden, ""},
    {"AC_CAR_IDREC", "", fpHidden, ""},
    {"AC_DATE_DATE", "Дата", Searchable, ""},
    {"AC_CAR_FIRM", "Марка", Searchable | fpNullSubst, "' '"},
    {"AC_CAR_NUM", "Гос. номер", Searchable | fpNullSubst, "' '"},
    {"AC_CAR_RUN", "Пробег", Searchable | fpNullSubst, "0"},
    {"AC_CAR_OWNER", "Владелец", Searchable | fpNullSubst, "' '"},
    {"AC_CAR_PRIM", "Примечание", 0, ""},
};

TReg* Store() { return ElSys() ? ElSys()->Settings() : nullptr; }

} // namespace

// Qt's event loop isn't meant to have exceptions pass through it, so commands run from events are
// wrapped here. After a throw the rest of the command is skipped and the caller goes on.
template <class F> void TElCarsWCl::Guarded(F&& command) {
    try {
        command();
    } catch (...) {
        ReportException(std::current_exception());
    }
}

TElCarsWCl::TElCarsWCl(TSaDb& db, const TElColumnOptions& columns, QWidget* parent) : TElWindow<QMainWindow>(parent) {
    setObjectName("ElCarsWCl");
    RememberLayout = true;
    setWindowTitle("Все автомобили");

    // The order matters: the grids are attached to the centres and sources of the first step, and
    // the menus use the toolbar made in the second.
    SetUpDataSets(db, columns);
    CreateGrids();
    CreateCommands();

    TPaneData& cars = Panes[cpCars];
    Timer1 = new TElDetailLink(cars.Ds, "AC_CAR_IDREC",
                               {{&Panes[cpWorks].Ds, Panes[cpWorks].Panel, StateNames[cpWorks]},
                                {&Panes[cpDetails].Ds, Panes[cpDetails].Panel, StateNames[cpDetails]}},
                               this);
    Timer1->Timer().setObjectName("Timer1");
    Timer1->Store = &Store;
    Timer1->LayoutPath = LayoutKey();
    Timer1->OnError = [](std::exception_ptr error) { ReportException(error); };
    Timer1->AfterRead = [this] { UpdateEnabling(); };

    // Set only now, because the handler uses Timer1 and the action made in CreateCommands.
    cars.Source.OnDataChange = [this](TDataSource&, TField*) {
        Timer1->Schedule();
        UpdateEnabling();
    };
    for (TPane pane : {cpWorks, cpDetails})
        Panes[pane].Source.OnDataChange = [this](TDataSource&, TField*) { UpdateEnabling(); };
    UpdateEnabling();
    resize(900, 600);
}

// The members in Panes are destroyed before the base class deletes the child widgets, so the
// toolbar and grids are detached here from the centres and sources they would outlive. The data is
// closed first, while the panels are still connected and their layouts can be saved.
TElCarsWCl::~TElCarsWCl() {
    Timer1->Timer().stop();
    CloseData();
    if (isVisible()) hide();
    oTBCarsRecords->SetDSCenter(nullptr);
    oTBCarsRecords->SetDbGrid(nullptr);
    for (TPaneData& p : Panes) {
        p.Panel->CvEhGrid()->removeEventFilter(this);
        p.Panel->SetDataSource(nullptr);
        p.Panel->CvEhGrid()->CvExtension().SetDsCenter(nullptr);
        p.Center.SetDataSource(nullptr);
        p.Source.OnDataChange = nullptr;
    }
}

void TElCarsWCl::SetUpDataSets(TSaDb& db, const TElColumnOptions& columns) {
    for (TPaneData& p : Panes) {
        p.Ds.SetSaDb(&db);
        p.Ds.SetDsType(dsTable);
        p.Ds.SetCursorType(cDynScroll);
        p.Source.SetDataSet(&p.Ds);
        p.Center.SetDsOpts(BrowseOpts);
    }
    TSaDs& cars = Panes[cpCars].Ds;
    cars.SetTblNames("tblCars A,tblDates B");
    cars.SetTblFields("B.idRec AS AC_DATE_IDREC,B.dDate AS AC_DATE_DATE,A.idRec AS AC_CAR_IDREC,A.sCarNum AS "
                      "AC_CAR_NUM,A.sCarFirm AS AC_CAR_FIRM,A.sCarOwner AS AC_CAR_OWNER,A.iCarRun AS "
                      "AC_CAR_RUN,A.sCarNote AS AC_CAR_PRIM");
    cars.SetTblKeys("AC_CAR_IDREC");
    // Joins each car record to its day, so a car entered on three days is three rows, each with
    // its own date and its own AC_CAR_IDREC.
    cars.SetTblWhere("A.IdDate=AC_DATE_IDREC");
    cars.SetTblOrder("AC_CAR_NUM ' ', AC_DATE_DATE");
    for (const TCarColumn& c : CarColumns) {
        TFieldProp* prop = Panes[cpCars].Center.FieldProps().AddProp(c.Name);
        prop->SetFlags(c.Flags);
        prop->Caption = c.Caption;
        prop->NullSubst = c.NullSubst;
    }

    // The works and the parts as the main window has them.
    const std::pair<TPane, TElJournalTable> details[] = {{cpWorks, jtWorks}, {cpDetails, jtDetails}};
    for (const auto& [pane, table] : details) {
        TSaDs& ds = Panes[pane].Ds;
        ds.SetTblNames(table == jtWorks ? "tblWorks" : "tblDetails");
        ds.SetTblKeys("IdRec");
        ds.SetTblWhere("IdCar= :i1");
        SetUpJournalColumns(Panes[pane].Center.FieldProps(), table, columns);
    }
    for (TPaneData& p : Panes) p.Center.SetDataSource(&p.Source);
}

// The cars lie on top in oSpltCars, with oSpltWorks below them; that one holds the works at the
// left, inside the holder oPnlWorks, and the parts at the right.
void TElCarsWCl::CreateGrids() {
    auto* main = new QWidget(this);
    main->setObjectName("oPnlMain");
    auto* layout = new QVBoxLayout(main);
    layout->setContentsMargins(0, 0, 0, 0);
    oSpltCars = new QSplitter(Qt::Vertical, main);
    oSpltCars->setObjectName("oSpltCars");
    layout->addWidget(oSpltCars);

    auto* works = new QWidget(oSpltCars);
    works->setObjectName("oPnlWorks");
    auto* worksLayout = new QVBoxLayout(works);
    worksLayout->setContentsMargins(0, 0, 0, 0);
    oSpltWorks = new QSplitter(Qt::Horizontal, oSpltCars);
    oSpltWorks->setObjectName("oSpltWorks");
    for (QSplitter* s : {oSpltCars, oSpltWorks}) s->setChildrenCollapsible(false);

    for (int i = 0; i < 3; ++i) {
        TPaneData& p = Panes[size_t(i)];
        QWidget* owner = i == cpCars ? static_cast<QWidget*>(oSpltCars) : i == cpWorks ? works : oSpltWorks;
        auto* panel = new TCvDbGridPanel(owner);
        panel->setObjectName(PanelNames[i]);
        TCvDbGridEh* grid = panel->CvEhGrid();
        grid->CvExtension().SetDsCenter(&p.Center);
        grid->SetOptions(gdoTitles | gdoIndicator | gdoColumnResize | gdoColLines | gdoRowLines | gdoColumnMove);
        grid->SetReadOnly(true);
        grid->SetFixedColor(MoneyGreen);
        grid->installEventFilter(this);
        panel->DbNav()->SetBtns(TCVSimpleDBN::AllBtns);
        panel->SetDataSource(&p.Source);
        p.Panel = panel;
        if (i == cpCars) oSpltCars->addWidget(panel);
        else if (i == cpWorks) worksLayout->addWidget(panel);
        else oSpltWorks->addWidget(panel);
        // The holder was made as a child of oSpltCars and moves to its real place here, before the
        // parts are added, so the works come first.
        if (i == cpCars) oSpltWorks->addWidget(works);
    }
    // A widget the splitter already holds is moved to the end by addWidget, which puts this one
    // under the cars and makes the indexes below right.
    oSpltCars->addWidget(oSpltWorks);
    // Factor 0 keeps the cars' height and the works' width when the window is resized; the parts
    // side takes the difference.
    oSpltWorks->setStretchFactor(0, 0);
    oSpltWorks->setStretchFactor(1, 1);
    oSpltCars->setStretchFactor(0, 0);
    oSpltCars->setStretchFactor(1, 1);
    setCentralWidget(main);

    oTBCarsRecords = new TCVDBToolBar(this);
    oTBCarsRecords->setObjectName("oTBCarsRecords");
    oTBCarsRecords->setWindowTitle("Запись");
    oTBCarsRecords->SetItemSet(RecordItems);
    oTBCarsRecords->SetProcessShortCuts(true);
    oTBCarsRecords->SetDbGrid(Panes[cpCars].Panel->CvEhGrid());
    oTBCarsRecords->SetDSCenter(&Panes[cpCars].Center);
}

void TElCarsWCl::CreateCommands() {
    QMenuBar* bar = menuBar();
    bar->setObjectName("oTBCarsMenu");

    QMenu* records = bar->addMenu("&Запись");
    records->setObjectName("oMnuRecord");
    oTBCarsRecords->LinkToMenu(records);

    QMenu* views = bar->addMenu("&Вид");
    views->setObjectName("oMnuView");

    QMenu* rel = bar->addMenu("Свя&зь");
    rel->setObjectName("oMnuRel");
    oTBIFindCar = new QAction("Показать автомашину", this);
    oTBIFindCar->setObjectName("oTBIFindCar");
    oTBIFindCar->setShortcut(QKeySequence("Alt+6"));
    // Short hint and long hint.
    oTBIFindCar->setToolTip("показать автомашину");
    oTBIFindCar->setStatusTip("Показать автомашину");
    oTBICarNumFilter = new QAction("Фильтр по гос. номеру", this);
    oTBICarNumFilter->setObjectName("oTBICarNumFilter");
    oTBICarNumFilter->setShortcut(QKeySequence("Ctrl+N"));
    oTBICarNumFilter->setToolTip("Фильтр по гос. номеру");
    oTBICarNumFilter->setStatusTip("Фильтр по гос. номеру");
    rel->addActions({oTBIFindCar, oTBICarNumFilter});

    auto* exit = new QAction("Выход", this);
    exit->setObjectName("oActExit");
    bar->addAction(exit);

    oTBCarsRel = new QToolBar("Взаимосвязь", this);
    oTBCarsRel->setObjectName("oTBCarsRel");
    oTBCarsRel->setToolButtonStyle(Qt::ToolButtonTextOnly);
    oTBCarsRel->addActions({oTBIFindCar, oTBICarNumFilter});
    addToolBar(oTBCarsRecords);
    addToolBar(oTBCarsRel);
    const std::pair<QToolBar*, const char*> toggles[] = {{oTBCarsRecords, "Панель 'Запись'"},
                                                         {oTBCarsRel, "Панель 'Взаимосвязь'"}};
    for (const auto& [toolBar, caption] : toggles) {
        QAction* toggle = toolBar->toggleViewAction();
        toggle->setText(caption);
        toggle->setObjectName(toolBar->objectName() + "Visible");
        views->addAction(toggle);
    }

    connect(oTBIFindCar, &QAction::triggered, this, [this] { ShowCarInJournal(); });
    connect(oTBICarNumFilter, &QAction::triggered, this, [this] { CarNumFilter(); });
    // Goes through closeEvent, so the layouts are saved and the data closed as with the window's
    // own button.
    connect(exit, &QAction::triggered, this, &QWidget::close);
}

void TElCarsWCl::UpdateEnabling() {
    TSaDs& cars = Panes[cpCars].Ds;
    oTBIFindCar->setEnabled(cars.Active() && !cars.IsEmpty());
}

// Grid and centre are switched together, so the toolbar's commands act on the data the user sees
// in that grid.
void TElCarsWCl::Attach(TPane pane) {
    Served = pane;
    oTBCarsRecords->SetDbGrid(Panes[pane].Panel->CvEhGrid());
    oTBCarsRecords->SetDSCenter(&Panes[pane].Center);
}

bool TElCarsWCl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn)
        for (int i = 0; i < 3; ++i)
            if (watched == Panes[size_t(i)].Panel->CvEhGrid()) Attach(TPane(i));
    return TElWindow<QMainWindow>::eventFilter(watched, event);
}

// A window that was closed and shown again opens its cars anew, while the panes are placed here
// only the first time.
void TElCarsWCl::showEvent(QShowEvent* event) {
    TElWindow<QMainWindow>::showEvent(event);
    if (!PanesPlaced) PlacePanes();
    TPaneData& cars = Panes[cpCars];
    if (!cars.Ds.Active()) {
        TReg* store = Store();
        const std::string key = LayoutKey();
        // The centres get their kept state before the cars are opened, so it is there for the
        // first read; the grid's column layout follows after the opening.
        for (int i = 0; i < 3; ++i) Panes[size_t(i)].Center.LoadFromReg(store, key + "\\" + StateNames[i]);
        Guarded([&] { cars.Ds.Open(); });
        cars.Panel->LoadLayout(store, key + "\\" + StateNames[cpCars]);
        UpdateEnabling();
    }
    Attach(cpCars);
    cars.Panel->CvEhGrid()->setFocus(Qt::ActiveWindowFocusReason);
}

void TElCarsWCl::closeEvent(QCloseEvent* event) {
    event->accept();
    CloseData();
}

void TElCarsWCl::CloseData() {
    // Stopped first, so that no waiting read starts while the datasets are closing.
    Timer1->Timer().stop();
    // closeEvent and the destructor both come here; once the cars are closed, a further call ends
    // at this test and doesn't save again.
    if (!Panes[cpCars].Ds.Active()) return;
    TReg* store = Store();
    const std::string key = LayoutKey();
    for (int i = 0; i < 3; ++i) {
        TPaneData& p = Panes[size_t(i)];
        // A pane whose dataset isn't open keeps its stored layout rather than having it
        // overwritten.
        if (p.Ds.Active()) p.Panel->SaveLayout(store, key + "\\" + StateNames[i]);
        if (store) p.Center.SaveToReg(store, key + "\\" + StateNames[i]);
    }
    // Guarded one by one, so a failure in one pane still lets the others close.
    for (int i = 0; i < 3; ++i) Guarded([&] { Panes[size_t(i)].Ds.Close(); });
    UpdateEnabling();
}

void TElCarsWCl::LocateCar(int carId) {
    TSaDs& cars = Panes[cpCars].Ds;
    if (!cars.Active()) return;
    bool found = false;
    // A search that throws leaves found false, so the message below appears then too.
    Guarded([&] { found = cars.Locate("AC_CAR_IDREC", {TVariant(int32_t(carId))}, 0); });
    if (!found) ShowMessageBox("Запись не найдена", "Информация", MB_ICONINFORMATION);
}

// The argument is a set of bits, so rfCars | rfWorks refreshes two panes. All run in one Guarded
// call: a failure in the cars skips the works and parts.
void TElCarsWCl::Refresh(int what) {
    if (!isVisible()) return;
    Guarded([&] {
        if ((what & rfCars) && Panes[cpCars].Ds.Active()) Panes[cpCars].Ds.Refresh();
        if ((what & rfWorks) && Panes[cpWorks].Ds.Active()) Panes[cpWorks].Ds.Refresh();
        if ((what & rfDetails) && Panes[cpDetails].Ds.Active()) Panes[cpDetails].Ds.Refresh();
    });
}

void TElCarsWCl::ShowCarInJournal() {
    TSaDs& cars = Panes[cpCars].Ds;
    if (!cars.Active() || cars.IsEmpty()) return;
    // Without an application object, or with a main window of another type, the command ends
    // silently.
    auto* main = ElSys() ? dynamic_cast<TElMainWCl*>(ElSys()->MainWindow()) : nullptr;
    if (!main) return;
    Guarded([&] {
        main->ShowDayAndCar(cars.FieldByName("AC_DATE_IDREC").AsInteger(),
                            cars.FieldByName("AC_CAR_IDREC").AsInteger());
    });
}

void TElCarsWCl::CarNumFilter() {
    if (!FilterWCl) FilterWCl = new TElCarNumFilterWCl(this);
    FilterWCl->adjustSize();
    CenterControl(FilterWCl, this);
    if (!FilterWCl->Execute()) return;
    FilterByNumber(FilterWCl->Text());
}

void TElCarsWCl::FilterByNumber(const QString& text) {
    TPaneData& cars = Panes[cpCars];
    TField* field = cars.Ds.Active() ? cars.Ds.FindField("AC_CAR_NUM") : nullptr;
    if (!field) return;
    Guarded([&] { cars.Center.FilterByField(field, text.toStdString(), 2); });
}

void TElCarsWCl::PlacePanes() {
    PanesPlaced = true;
    // total is the length shared by the two panes. With 595 to share, a size of 161 gives 161 and
    // 434, and a size of 900 is cut to 555 and 40. The inner max keeps the upper bound from
    // falling below 40, which std::clamp requires: with a total of 60 both bounds are 40.
    auto place = [](QSplitter* splitter, int size) {
        const int total = (splitter->orientation() == Qt::Vertical ? splitter->height() : splitter->width()) -
                          splitter->handleWidth();
        const int kept = std::clamp(size, 40, std::max(40, total - 40));
        splitter->setSizes(QList<int>{kept, total - kept});
    };
    place(oSpltCars, CarsHeight > 0 ? CarsHeight : 161);
    place(oSpltWorks, WorksWidth > 0 ? WorksWidth : 241);
}

void TElCarsWCl::LoadLayout(TReg* store) {
    TElWindow<QMainWindow>::LoadLayout(store);
    if (!store) return;
    const std::string key = LayoutKey();
    // The present value is passed as the default, for a store that has no such entry yet.
    CarsHeight = store->ReadInteger(key + "\\oDBGCars.Height", CarsHeight);
    WorksWidth = store->ReadInteger(key + "\\oPnlWorks.Width", WorksWidth);
    // A window not yet shown is placed by its first showEvent.
    if (isVisible()) PlacePanes();
}

void TElCarsWCl::SaveLayout(TReg* store) {
    if (store && RememberLayout) {
        const std::string key = LayoutKey();
        store->WriteInteger(key + "\\oDBGCars.Height", Panes[cpCars].Panel->height());
        // The width is that of the holder oPnlWorks, the widget the splitter sizes, not of the
        // panel inside it.
        store->WriteInteger(key + "\\oPnlWorks.Width", Panes[cpWorks].Panel->parentWidget()->width());
    }
    TElWindow<QMainWindow>::SaveLayout(store);
}
