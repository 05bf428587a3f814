/*
 * Runs the journal's main window, in which days, cars, works and parts form a chain of master and
 * detail grids. A move in the days schedules oTmDates, whose step re-reads the cars; the change in
 * the cars schedules oTmCars, whose step re-reads works and parts. After a step, and after a post
 * or delete, the footers concerned are recomputed. The record toolbar follows the focused grid.
 * Construction goes from datasets to grids, commands, links and events before the days are opened,
 * and CloseJournal saves the column layouts before it closes the datasets.
 */
#include "journal/TElMainWCl.h"

#include "framework/TCVDBBook.h"
#include "framework/TCVDBBookHotList.h"
#include "framework/TCVDBBooks.h"
#include "framework/TCVDBToolBar.h"
#include "framework/TCVFrameworkSettings.h"
#include "framework/TCVSimpleDBN.h"
#include "framework/TCvDbGridPanel.h"
#include "reports/TElCarReport.h"
#include "shell/TElAllCarsView.h"
#include "shell/TElConfig.h"
#include "shell/TElStatWCl.h"
#include "shell/TElSys.h"

#include "controls/TCVEditExtension.h"
#include "controls/WindowHelpers.h"
#include "controls/base/TRegEx.h"
#include "db/TField.h"

#include <QAction>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The fixed cells' colour of the journal's grids (money green).
const QColor MoneyGreen(0xC0, 0xDC, 0xC0);

// Days and cars ask a second time before a delete; works and parts do not.
constexpr TDsOpts JournalOpts = dsoCanEdit | dsoCanNew | dsoCanDelete | dsoDialogEdit | dsoPostConfirm |
                                dsoCancelConfirm | dsoCheckRequired | dsoOrderDlg | dsoFindDlg | dsoFilterDlg |
                                dsoDirectDelete;
constexpr TDsOpts MasterOpts = JournalOpts | dsoDeleteHardConfirm;

constexpr TCVDBToolBarItems RecordItems =
    TbItem(tbiRecordAdd) | TbItem(tbiRecordEdit) | TbItem(tbiRecordDel) | TbItem(tbiRecordSepa1) |
    TbItem(tbiRecordSepa2) | TbItem(tbiRecordOrderDlg) | TbItem(tbiRecordFindDlg) | TbItem(tbiRecordFindNext) |
    TbItem(tbiRecordFindPrev) | TbItem(tbiRecordFilterDlg) | TbItem(tbiRecordDelFilter);

// Names of the grids' column layouts and of the controllers' states, per table.
const char* const LayoutNames[] = {"GpDates", "GpCars", "GpWorks", "GpDetails"};
// These arrays and LayoutNames are indexed by TElJournalTable, so their entries must keep the
// order days, cars, works, parts.
const char* const CenterNames[] = {"DatesCenter", "CarsCenter", "WorksCenter", "DetailsCenter"};
const char* const PanelNames[] = {"oGpDates", "oGpCars", "oGpWorks", "oGpDetails"};
const char* const KeyFields[] = {"idRec", "idRec", "IdRec", "IdRec"};

// Finds the action by the object name given in AddAction. A name that matches nothing is passed
// over silently, so renaming an action means changing the strings in UpdateEnabling too.
void SetEnabled(QWidget* window, const char* action, bool enabled) {
    if (auto* a = window->findChild<QAction*>(action)) a->setEnabled(enabled);
}

// Active is asked first, so a closed dataset counts as having no rows and IsEmpty is not reached.
bool HasRows(TDataSet& ds) { return ds.Active() && !ds.IsEmpty(); }

} // namespace

// Qt does not support exceptions passing through its signal and slot calls, so a command wrapped
// in this ends with its error reported instead.
template <class F> void TElMainWCl::Guarded(F&& command) {
    try {
        command();
    } catch (...) {
        ReportException(std::current_exception());
    }
}

TElMainWCl::TElMainWCl(TSaDb& db, const TElColumnOptions& columns, QWidget* parent)
    : TElWindow<QMainWindow>(parent), Query(db), TotalsSql(db), NewRecords(Tables[jtDates].Ds, Tables[jtCars].Ds),
      Fill(Tables[jtCars].Ds, Tables[jtWorks].Ds, Tables[jtDetails].Ds) {
    setObjectName("ElMainWCl");
    RememberLayout = true;
    setWindowTitle("Гаражио");

    for (TTable& t : Tables) t.Ds.SetSaDb(&db);
    // The days have no condition and are ordered by dDate, which makes Last below land on the
    // latest one. The other three carry one parameter, :i1, which their detail link binds as
    // parameter 0 to the key of the day or car.
    SetUpTable(jtDates, "tblDates", "", "idRec", "dDate", MasterOpts, columns);
    SetUpTable(jtCars, "tblCars", "IdDate= :i1", "idRec", "", MasterOpts, columns);
    SetUpTable(jtWorks, "tblWorks", "IdCar= :i1", "IdRec", "", JournalOpts, columns);
    SetUpTable(jtDetails, "tblDetails", "IdCar= :i1", "IdRec", "", JournalOpts, columns);

    CreateGrids();
    CreateCommands();
    Totals =
        std::make_unique<TElFooterTotals>(TotalsSql, *Tables[jtCars].Panel->CvEhGrid(),
                                          *Tables[jtWorks].Panel->CvEhGrid(), *Tables[jtDetails].Panel->CvEhGrid());

    // The link calls this when it first opens a detail, not now, so the settings are looked up as
    // they stand then.
    auto store = [] { return ElSys() ? ElSys()->Settings() : nullptr; };
    oTmDates =
        new TElDetailLink(Tables[jtDates].Ds, "idRec", {{&Tables[jtCars].Ds, Tables[jtCars].Panel, "GpCars"}}, this);
    oTmCars = new TElDetailLink(Tables[jtCars].Ds, "idRec",
                                {{&Tables[jtWorks].Ds, Tables[jtWorks].Panel, "GpWorks"},
                                 {&Tables[jtDetails].Ds, Tables[jtDetails].Panel, "GpDetails"}},
                                this);
    for (TElDetailLink* link : {oTmDates, oTmCars}) {
        link->Store = store;
        link->LayoutPath = LayoutKey();
        link->OnError = [](std::exception_ptr error) { ReportException(error); };
    }
    oTmDates->Timer().setObjectName("oTmDates");
    oTmCars->Timer().setObjectName("oTmCars");
    oTmDates->AfterRead = [this] {
        UpdateTotals(jtCars);
        UpdateEnabling();
    };
    oTmCars->AfterRead = [this] {
        UpdateTotals(jtWorks);
        UpdateTotals(jtDetails);
        UpdateEnabling();
    };

    ConnectEvents();
    AutoHotLists = columns.AutoHotLists;

    // The latest day, its cars loaded once the window is idle.
    TSaDs& days = Tables[jtDates].Ds;
    days.Open();
    days.Last();
    UpdateEnabling();
    oTmDates->Schedule();
    resize(1000, 700);
}

// The datasets, sources and centres are members and are destroyed before the base class deletes
// the child widgets. Toolbar, grids and panels are therefore cut off from them here, so that they
// do not reach for destroyed objects later.
TElMainWCl::~TElMainWCl() {
    oTmDates->Timer().stop();
    oTmCars->Timer().stop();
    if (!Closed) CloseJournal();
    if (isVisible()) hide();
    oDBTBMain->SetDSCenter(nullptr);
    oDBTBMain->SetDbGrid(nullptr);
    for (TTable& t : Tables) {
        t.Panel->CvEhGrid()->removeEventFilter(this);
        t.Panel->SetDataSource(nullptr);
        t.Panel->CvEhGrid()->CvExtension().SetDsCenter(nullptr);
        t.Center.SetDataSource(nullptr);
        // A dataset that still reports a change while it is destroyed would otherwise call
        // UpdateEnabling on a half-destroyed window.
        t.Source.OnDataChange = nullptr;
    }
}

void TElMainWCl::SetUpTable(TElJournalTable table, const char* name, const char* where, const char* key,
                            const char* order, TDsOpts opts, const TElColumnOptions& columns) {
    TTable& t = Tables[table];
    t.Ds.SetDsType(dsTable);
    t.Ds.SetCursorType(cDynScroll);
    t.Ds.SetTblNames(name);
    t.Ds.SetTblKeys(key);
    t.Ds.SetTblWhere(where);
    t.Ds.SetTblOrder(order);
    t.Source.SetDataSet(&t.Ds);
    t.Center.SetDsOpts(opts);
    SetUpJournalColumns(t.Center.FieldProps(), table, columns);
    t.Center.SetDataSource(&t.Source);
}

// Makes an action owned by the window and named for later lookup. Tooltip and status text are the
// caption without its mnemonic mark, so "&Выход" gives "Выход".
QAction* TElMainWCl::AddAction(const char* name, const QString& caption, const QString& shortcut) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    const QString hint = QString(caption).remove('&');
    action->setToolTip(hint);
    action->setStatusTip(hint);
    if (!shortcut.isEmpty()) action->setShortcut(QKeySequence(shortcut));
    return action;
}

// A vertical splitter holds two horizontal ones: days and cars above, works and parts below. The
// record toolbar is created here as well, because CreateCommands links it to a menu and must run
// after.
void TElMainWCl::CreateGrids() {
    auto* main = new QWidget(this);
    main->setObjectName("oPnlMain");
    auto* layout = new QVBoxLayout(main);
    layout->setContentsMargins(0, 0, 0, 0);
    oSpltBottom = new QSplitter(Qt::Vertical, main);
    oSpltBottom->setObjectName("oSpltBottom");
    oSpltBottom->setChildrenCollapsible(false);
    layout->addWidget(oSpltBottom);
    oSpltDates = new QSplitter(Qt::Horizontal, oSpltBottom);
    oSpltDates->setObjectName("oSpltDates");
    oSpltWorks = new QSplitter(Qt::Horizontal, oSpltBottom);
    oSpltWorks->setObjectName("oSpltWorks");
    for (QSplitter* s : {oSpltDates, oSpltWorks}) s->setChildrenCollapsible(false);

    for (int i = 0; i < 4; ++i) {
        TTable& t = Tables[size_t(i)];
        QSplitter* owner = i < 2 ? oSpltDates : oSpltWorks;
        auto* panel = new TCvDbGridPanel(owner);
        panel->setObjectName(PanelNames[i]);
        TCvDbGridEh* grid = panel->CvEhGrid();
        grid->CvExtension().SetDsCenter(&t.Center);
        grid->SetOptions(gdoTitles | gdoIndicator | gdoColumnResize | gdoColLines | gdoRowLines | gdoColumnMove);
        grid->SetReadOnly(true);
        grid->SetFooterRowCount(1);
        grid->SetFixedColor(MoneyGreen);
        grid->installEventFilter(this);
        panel->DbNav()->SetBtns(TCVSimpleDBN::AllBtns);
        // The days' one column fills their grid: no horizontal scrolling there.
        if (i == jtDates) grid->SetAutoFitColWidths(true);
        panel->SetDataSource(&t.Source);
        // eventFilter goes through the Panel of all four tables on a focus event, so each must be
        // set before the window can receive focus.
        t.Panel = panel;
        owner->addWidget(panel);
    }
    // The left grids keep their width and the bottom its height as the window changes size.
    oSpltDates->setStretchFactor(0, 0);
    oSpltDates->setStretchFactor(1, 1);
    oSpltWorks->setStretchFactor(0, 0);
    oSpltWorks->setStretchFactor(1, 1);
    oSpltBottom->setStretchFactor(0, 1);
    oSpltBottom->setStretchFactor(1, 0);
    setCentralWidget(main);

    oDBTBMain = new TCVDBToolBar(this);
    oDBTBMain->setObjectName("oDBTBMain");
    oDBTBMain->setWindowTitle("Запись");
    oDBTBMain->SetItemSet(RecordItems);
    oDBTBMain->SetProcessShortCuts(true);
    // Starts on the days, the grid showEvent gives the focus to; from then on eventFilter moves
    // it.
    oDBTBMain->SetDbGrid(Tables[jtDates].Panel->CvEhGrid());
    oDBTBMain->SetDSCenter(&Tables[jtDates].Center);
}

void TElMainWCl::CreateCommands() {
    QMenuBar* bar = menuBar();
    bar->setObjectName("oTBMainMenu");
    bar->setWindowTitle("Главное меню");

    // Таблицы.
    QMenu* tables = bar->addMenu("&Таблицы");
    tables->setObjectName("oActTables");
    QAction* dates = AddAction("oActTableDates", "Дата", "Alt+1");
    QAction* cars = AddAction("oActTableCars", "Автомобили", "Alt+2");
    QAction* works = AddAction("oActTableWorks", "Выполненные работы", "Alt+3");
    QAction* details = AddAction("oActTableDetails", "Использованные запчасти", "Alt+4");
    QAction* allCars = AddAction("oActTablesAllCars", "Все автомобили", "Alt+5");
    QAction* findCar = AddAction("oActTablesFindCar", "Найти авто среди всех", "Alt+6");
    QAction* books = AddAction("oActTableBooks", "Справочники");
    QAction* about = AddAction("oActTablesAbout", "О программе...");
    QAction* exit = AddAction("oActTablesExit", "&Выход");
    tables->addActions({dates, cars, works, details, allCars, findCar});
    tables->addSeparator();
    tables->addAction(books);
    tables->addSeparator();
    tables->addActions({about, exit});

    // Вид.
    QMenu* views = bar->addMenu("&Вид");
    views->setObjectName("oActViews");
    QMenu* toolBars = views->addMenu("&Тулбарчики");
    toolBars->setObjectName("oActViewToolBars");

    // Запись.
    QMenu* records = bar->addMenu("&Запись");
    records->setObjectName("oMnuRecord");
    oDBTBMain->LinkToMenu(records);

    // Отчеты.
    QMenu* reports = bar->addMenu("&Отчеты");
    reports->setObjectName("oActReports");
    QAction* reportAll = AddAction("oActReportAll", "Статистика по всей БД");
    QAction* reportDay = AddAction("oActReportDay", "Статистика за день");
    QAction* reportCar = AddAction("oActReportCar", "Статистика по авто", "F2");
    QAction* preview = AddAction("oActReportCarPreview", "Просмотр отчета по авто");
    QAction* print = AddAction("oActReportCarPrint", "Печать отчета по авто", "F9");
    reports->addActions({reportAll, reportDay, reportCar});
    reports->addSeparator();
    reports->addActions({preview, print});

    // Настройки.
    QMenu* configs = bar->addMenu("&Настройки");
    configs->setObjectName("oActConfigs");
    QAction* config = AddAction("oActConfig", "&Настройки...");
    QAction* user = AddAction("oActConfigUser", "&Логин пользователя...");
    QAction* conv = AddAction("oActConfigConv", "&Перекачка данных...");
    QAction* valid = AddAction("oActConfigValid", "П&роверить целостность данных");
    QAction* isql = AddAction("oActConfigISQL", "&Интерактивный SQL");
    conv->setVisible(false);
    configs->addActions({config, user, conv, valid, isql});
    bar->addAction(exit);

    oTBTables = new QToolBar("Таблицы", this);
    oTBTables->setObjectName("oTBTables");
    // Menu and toolbar share the same action objects, separators included, so disabling one in
    // UpdateEnabling greys it in both places. Being filled from the menu, the toolbar must come
    // after the menu is complete.
    oTBTables->addActions(tables->actions());
    oTBReports = new QToolBar("Отчеты", this);
    oTBReports->setObjectName("oTBReports");
    oTBReports->addActions(reports->actions());
    for (QToolBar* t : {oTBTables, oTBReports}) t->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addToolBar(oTBTables);
    addToolBarBreak();
    addToolBar(oDBTBMain);
    addToolBar(oTBReports);
    const std::pair<QToolBar*, const char*> toggles[] = {
        {oTBTables, "Панель 'Таблицы'"}, {oDBTBMain, "Панель 'Запись'"}, {oTBReports, "Панель 'Отчеты'"}};
    for (const auto& [toolBar, caption] : toggles) {
        QAction* toggle = toolBar->toggleViewAction();
        toggle->setText(caption);
        toggle->setObjectName(toolBar->objectName() + "Visible");
        toolBars->addAction(toggle);
    }

    connect(dates, &QAction::triggered, this, [this] { FocusGrid(jtDates); });
    connect(cars, &QAction::triggered, this, [this] { FocusGrid(jtCars); });
    connect(works, &QAction::triggered, this, [this] { FocusGrid(jtWorks); });
    connect(details, &QAction::triggered, this, [this] { FocusGrid(jtDetails); });
    connect(allCars, &QAction::triggered, this, [this] { Guarded([] { ElSys()->ShowAllCars(); }); });
    connect(findCar, &QAction::triggered, this, [this] {
        // Reading a field needs a current row, so the command ends here without one, whatever the
        // state of the action.
        if (!HasRows(Tables[jtCars].Ds)) return;
        Guarded([this] { ElSys()->ShowCarAmongAll(Tables[jtCars].Ds.FieldByName("idRec").AsInteger()); });
    });
    connect(books, &QAction::triggered, this, [this] { Guarded([] { ElSys()->ShowBooks(); }); });
    connect(about, &QAction::triggered, this, [] { ElSys()->ShowAbout(); });
    connect(exit, &QAction::triggered, this, &QWidget::close);

    connect(reportAll, &QAction::triggered, this, [this] {
        Guarded([] {
            if (TElStatWCl* stat = ElSys()->StatWindow()) stat->ShowAll();
        });
    });
    connect(reportDay, &QAction::triggered, this, [this] {
        if (!HasRows(Tables[jtDates].Ds)) return;
        Guarded([this] {
            TSaDs& days = Tables[jtDates].Ds;
            if (TElStatWCl* stat = ElSys()->StatWindow())
                stat->ShowDay(days.FieldByName("idRec").AsInteger(), days.FieldByName("dDate").AsDateTime());
        });
    });
    connect(reportCar, &QAction::triggered, this, [this] {
        if (!HasRows(Tables[jtCars].Ds)) return;
        Guarded([this] {
            TSaDs& c = Tables[jtCars].Ds;
            if (TElStatWCl* stat = ElSys()->StatWindow())
                stat->ShowCar(c.FieldByName("idRec").AsInteger(), c.FieldByName("sCarNum").AsString(),
                              c.FieldByName("sCarOwner").AsString(), c.FieldByName("sCarFirm").AsString());
        });
    });
    // Preview and print call the same report; the last argument tells them apart, true for preview
    // and false for print.
    connect(preview, &QAction::triggered, this, [this] {
        if (!HasRows(Tables[jtCars].Ds)) return;
        Guarded([this] {
            if (TElCarReport* report = ElSys()->CarReport())
                report->Show(Tables[jtCars].Ds.FieldByName("idRec").AsInteger(), true);
        });
    });
    connect(print, &QAction::triggered, this, [this] {
        if (!HasRows(Tables[jtCars].Ds)) return;
        if (ShowMessageBox("Печатать?", "Вопрос", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
        Guarded([this] {
            if (TElCarReport* report = ElSys()->CarReport())
                report->Show(Tables[jtCars].Ds.FieldByName("idRec").AsInteger(), false);
        });
    });
    connect(config, &QAction::triggered, this, [] {
        if (TElConfig* c = ElSys()->Config()) c->ShowDialog();
    });
    connect(user, &QAction::triggered, this, [] { ElSys()->ShowUserAdmin(); });
    connect(conv, &QAction::triggered, this, [] { ElSys()->ShowImport(); });
    connect(valid, &QAction::triggered, this, [] { ElSys()->ValidateDatabase(); });
    connect(isql, &QAction::triggered, this, [] { ElSys()->ShowIsql(); });
}

void TElMainWCl::ConnectEvents() {
    TTable& days = Tables[jtDates];
    TTable& cars = Tables[jtCars];
    TTable& works = Tables[jtWorks];
    TTable& details = Tables[jtDetails];

    // Data changes may come many times in a row; Schedule leaves a running timer alone, so they
    // cost one step. The re-read cars then raise their own change, which starts oTmCars in the
    // same way: this is how a move in the days reaches works and parts.
    days.Source.OnDataChange = [this](TDataSource&, TField*) {
        oTmDates->Schedule();
        UpdateEnabling();
    };
    cars.Source.OnDataChange = [this](TDataSource&, TField*) {
        oTmCars->Schedule();
        UpdateEnabling();
    };
    works.Source.OnDataChange = [this](TDataSource&, TField*) { UpdateEnabling(); };
    details.Source.OnDataChange = [this](TDataSource&, TField*) { UpdateEnabling(); };

    days.Ds.OnNewRecord = [this](TDataSet& ds) { NewRecords.NewDay(ds); };
    cars.Ds.OnNewRecord = [this](TDataSet& ds) { NewRecords.NewCar(ds); };
    works.Ds.OnNewRecord = [this](TDataSet& ds) { NewRecords.NewWork(ds); };
    details.Ds.OnNewRecord = [this](TDataSet& ds) { NewRecords.NewDetail(ds); };

    days.Ds.BeforePost = [this](TDataSet& ds) { DateCheck.BeforePost(ds); };

    for (TTable& t : Tables)
        t.Center.OnCenterFldBtnClick = [this](TCVDSCenter&, TCVEditExtension* extension, TField* field) {
            FieldButton(extension, field);
        };

    // The same pairing of table and book stands in AfterPost below, which follows up the noted
    // update once the row is posted; both places must agree.
    const std::pair<TElJournalTable, TElBookKind> named[] = {
        {jtCars, bkFirms}, {jtWorks, bkWorks}, {jtDetails, bkDetails}};
    for (const auto& [table, kind] : named) {
        // Before C++20 a structured binding cannot be captured directly, hence kind = kind.
        Tables[table].Ds.OnUpdateRecord = [this, kind = kind](TDataSet& ds, TSaDs&, TUpdateKind, TSaUpdateAction&) {
            // The setting as it is now: the settings dialog may have changed it.
            if (const TElConfig* config = ElSys() ? ElSys()->Config() : nullptr)
                Books.Enabled = config->CheckNewSprValue;
            Books.NoteUpdate(kind, ds);
        };
    }
    for (int i = 0; i < 4; ++i) {
        const auto table = TElJournalTable(i);
        // The footers come from separate queries and not from the grid's rows, so a post has to
        // ask for them anew. For the days this refreshes the all-cars window alone.
        Tables[table].Ds.AfterPost = [this, table](TDataSet& ds) {
            RefreshAllCars(table);
            UpdateTotals(table);
            if (table == jtCars) Books.AfterPost(bkFirms, ds);
            else if (table == jtWorks) Books.AfterPost(bkWorks, ds);
            else if (table == jtDetails) Books.AfterPost(bkDetails, ds);
        };
        Tables[table].Ds.AfterDelete = [this, table](TDataSet&) {
            RefreshAllCars(table);
            UpdateTotals(table);
        };
    }
}

// Days and cars both map to rfCars, since that window shows the date beside the car. The change is
// already stored when this runs, so an error of the refresh is reported here and does not break
// off the totals and book steps after it.
void TElMainWCl::RefreshAllCars(TElJournalTable table) {
    TElSys* sys = ElSys();
    if (!sys) return;
    const int what = table == jtWorks     ? TElAllCarsView::rfWorks
                     : table == jtDetails ? TElAllCarsView::rfDetails
                                          : TElAllCarsView::rfCars;
    Guarded([&] { sys->RefreshAllCars(what); });
}

// Null while a new record is being entered, because its key does not yet stand for a stored row;
// the footers that depend on it then show empty. The rule matches MasterKey of the detail links.
TVariant TElMainWCl::CurrentKey(TElJournalTable table) {
    TSaDs& ds = Tables[table].Ds;
    if (!HasRows(ds) || ds.State() == dsInsert) return TVariant::Null();
    return ds.FieldByName(KeyFields[table]).AsVariant();
}

// The argument names the footer, the key comes from its master: cars are counted for the current
// day, works and parts summed for the current car. The days have no computed footer.
void TElMainWCl::UpdateTotals(TElJournalTable table) {
    switch (table) {
    case jtDates: break;
    case jtCars: Totals->UpdateCars(CurrentKey(jtDates)); break;
    case jtWorks: Totals->UpdateWorks(CurrentKey(jtCars)); break;
    case jtDetails: Totals->UpdateDetails(CurrentKey(jtCars)); break;
    }
}

// Worked out from the datasets at each call, so it needs no memory of earlier states. A car needs
// a day, and a work or part needs a car, so dsoCanNew is added or removed while the other options
// stay. The days are left out and keep dsoCanNew, or an empty journal could never get its first
// day.
void TElMainWCl::UpdateEnabling() {
    const bool day = HasRows(Tables[jtDates].Ds);
    const bool car = HasRows(Tables[jtCars].Ds);
    auto allowNew = [](TCVDSCenter& center, bool allowed) {
        center.SetDsOpts(allowed ? center.DsOpts() | dsoCanNew : center.DsOpts() & ~dsoCanNew);
    };
    allowNew(Tables[jtCars].Center, day);
    allowNew(Tables[jtWorks].Center, car);
    allowNew(Tables[jtDetails].Center, car);
    SetEnabled(this, "oActReportDay", day);
    SetEnabled(this, "oActTablesFindCar", car);
    for (const char* action : {"oActReportCar", "oActReportCarPreview", "oActReportCarPrint"})
        SetEnabled(this, action, car);
}

// Opens the hot list for the edited field. KindOf maps the field name to a kind; without a kind, a
// list or an edit the click is ignored. A picked row goes to Fill.FillIn, while the answer hrBook
// opens the book with the text typed so far.
void TElMainWCl::FieldButton(TCVEditExtension* extension, TField* field) {
    const int kind = field ? TElBookFill::KindOf(field->FieldName()) : -1;
    TCVDBBook* hotList = TElBookFill::HotListOf(kind);
    QLineEdit* edit = extension ? extension->Edit() : nullptr;
    if (kind < 0 || !hotList || !edit) return;
    // Typing on while the list is open: the open list follows the text itself.
    TCVDBBooks* books = hotList->Books();
    if (books && books->HotList() && books->HotList()->Active()) return;
    // The list opened while typing starts collapsed; the names list what begins with the text,
    // the numbers what contains it, the cars only the rows shown.
    THotListModes mode =
        AutoHotLists && extension->ActionByChange() ? hlFilter | hlBookBtn | hlAuto : hlFilter | hlBookBtn;
    // The bars bind tighter than the conditionals, so one of three sets is added: a number gets
    // hlContains and hlPageNav, an owner hlPrefix and hlPageNav, other kinds hlPrefix alone.
    // Typing an owner with AutoHotLists on gives hlFilter, hlBookBtn, hlAuto, hlPrefix and
    // hlPageNav.
    mode |= kind == bcCarNum ? hlContains | hlPageNav : kind == bcCarOwner ? hlPrefix | hlPageNav : hlPrefix;
    const std::string name = field->FieldName();
    Guarded([&] {
        const THotListResult result = hotList->HotList(
            edit, name, mode, kind, 0, [this](TDataSet& row, QWidget*, int tag1, int) { Fill.FillIn(row, tag1); });
        if (result == hrBook) Fill.OpenBook(kind, edit->text().toStdString());
    });
}

void TElMainWCl::FocusGrid(TElJournalTable table) {
    Tables[table].Panel->CvEhGrid()->setFocus(Qt::ShortcutFocusReason);
}

// Grid and centre of the toolbar are switched together, so its buttons act on the records of the
// grid that was entered. The event is passed on, so the grid still handles its focus itself.
bool TElMainWCl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn)
        for (int i = 0; i < 4; ++i) {
            TTable& t = Tables[size_t(i)];
            if (watched != t.Panel->CvEhGrid()) continue;
            Focused = TElJournalTable(i);
            oDBTBMain->SetDbGrid(t.Panel->CvEhGrid());
            oDBTBMain->SetDSCenter(&t.Center);
        }
    return TElWindow<QMainWindow>::eventFilter(watched, event);
}

void TElMainWCl::PlacePanes() {
    PanesPlaced = true;
    // One pane keeps its size, the other takes the rest; both keep room to be seen.
    auto place = [](QSplitter* splitter, int size, bool first) {
        const int total = (splitter->orientation() == Qt::Vertical ? splitter->height() : splitter->width()) -
                          splitter->handleWidth();
        // The upper bound is at least 40, as clamp requires a low bound not above the high one.
        // With total 600 a remembered 900 becomes 560 and leaves 40; a remembered 300 stays.
        const int kept = std::clamp(size, 40, std::max(40, total - 40));
        splitter->setSizes(first ? QList<int>{kept, total - kept} : QList<int>{total - kept, kept});
    };
    // A date with the grid's indicator, scroll bar and margins.
    const int dateWidth = fontMetrics().horizontalAdvance("00.00.00000") + 60;
    // A size not above 0 counts as not remembered. A splitter 700 high then gives the bottom 280.
    place(oSpltBottom, BotHeight > 0 ? BotHeight : oSpltBottom->height() * 2 / 5, false);
    place(oSpltWorks, WorksWidth > 0 ? WorksWidth : oSpltWorks->width() / 2, true);
    place(oSpltDates, DatesWidth > 0 ? DatesWidth : dateWidth, true);
}

// Space can be shared out once the window has its real size, so this waits for the first show;
// PanesPlaced keeps later shows from undoing what the user dragged. The focus goes to the days on
// each show.
void TElMainWCl::showEvent(QShowEvent* event) {
    TElWindow<QMainWindow>::showEvent(event);
    if (!PanesPlaced) PlacePanes();
    FocusGrid(jtDates);
}

bool TElMainWCl::ShowDayAndCar(int dateId, int carId) {
    TSaDs& days = Tables[jtDates].Ds;
    if (!days.Active() || !days.Locate("idRec", {TVariant(int32_t(dateId))}, 0)) return false;
    // The step runs at once instead of by timer, because the cars of the found day must be loaded
    // before the car is searched in them. If the day was current already, its unchanged key
    // usually spares the query.
    oTmDates->Run();
    TSaDs& cars = Tables[jtCars].Ds;
    if (cars.Active() && cars.Locate("idRec", {TVariant(int32_t(carId))}, 0)) {
        FocusGrid(jtCars);
        return true;
    }
    ShowMessageBox("Запись не найдена", "Информация", MB_ICONINFORMATION);
    return false;
}

void TElMainWCl::RereadJournal() {
    Guarded([this] {
        TSaDs& days = Tables[jtDates].Ds;
        if (!days.Active()) return;
        days.Reopen();
        days.Last();
        // The same keys may stand for other rows now: every detail is read again.
        oTmDates->Invalidate();
        // Both links are marked but one is scheduled: its re-read of the cars raises their data
        // change, which schedules oTmCars.
        oTmCars->Invalidate();
        oTmDates->Schedule();
    });
}

void TElMainWCl::closeEvent(QCloseEvent* event) {
    TElSys* sys = ElSys();
    if (sys && sys->Config() && sys->Config()->CloseConfirm &&
        ShowMessageBox("Выйти из программы?", "Вопрос", MB_ICONQUESTION | MB_YESNO) != IDYES) {
        event->ignore();
        return;
    }
    event->accept();
    CloseJournal();
}

// Reached from closeEvent and from the destructor; Closed makes the second call do nothing. The
// timers stop first so that no pending step reopens a detail. The layouts are saved while the
// datasets are still open, then these close from the parts up to the days, each guarded on its own
// so that one failure does not keep the rest open.
void TElMainWCl::CloseJournal() {
    if (Closed) return;
    Closed = true;
    oTmDates->Timer().stop();
    oTmCars->Timer().stop();
    TReg* store = ElSys() ? ElSys()->Settings() : nullptr;
    for (int i = 3; i >= 0; --i) Tables[size_t(i)].Panel->SaveLayout(store, LayoutKey() + "\\" + LayoutNames[i]);
    for (int i = 3; i >= 0; --i) Guarded([&] { Tables[size_t(i)].Ds.Close(); });
}

void TElMainWCl::LoadLayout(TReg* store) {
    TElWindow<QMainWindow>::LoadLayout(store);
    if (!store) return;
    const std::string key = LayoutKey();
    BotHeight = store->ReadInteger(key + "\\BotHeight", BotHeight);
    WorksWidth = store->ReadInteger(key + "\\WorksWidth", WorksWidth);
    DatesWidth = store->ReadInteger(key + "\\DatesWidth", DatesWidth);
    // A window not yet shown is placed by showEvent with the values just read.
    if (isVisible()) PlacePanes();
    // The days are open since the constructor. The other three grids get their column layout from
    // the detail link on first opening, so loading it here is left out.
    Tables[jtDates].Panel->LoadLayout(store, key + "\\" + LayoutNames[jtDates]);
    for (int i = 0; i < 4; ++i) Tables[size_t(i)].Center.LoadFromReg(store, key + "\\" + CenterNames[i]);
}

// The bottom pane is oSpltWorks itself, hence its height is stored as BotHeight and used again by
// PlacePanes. The column layouts are not written here but in CloseJournal.
void TElMainWCl::SaveLayout(TReg* store) {
    if (store && RememberLayout) {
        const std::string key = LayoutKey();
        store->WriteInteger(key + "\\BotHeight", oSpltWorks->height());
        store->WriteInteger(key + "\\WorksWidth", Tables[jtWorks].Panel->width());
        store->WriteInteger(key + "\\DatesWidth", Tables[jtDates].Panel->width());
        for (int i = 0; i < 4; ++i) Tables[size_t(i)].Center.SaveToReg(store, key + "\\" + CenterNames[i]);
    }
    TElWindow<QMainWindow>::SaveLayout(store);
}
