/*
 * Sets up a window over one table, with a grid panel, a toolbar and a menu working through one
 * controller, DsCenter. The constructor describes the table and the field properties first, then
 * builds the widgets, and opens the dataset and attaches the source last. From then on the
 * controller reports to CenterEvent, which writes the event's name to the status line. The
 * destructor takes the connections apart before the members go.
 */
#include "TFormDemoWindow.h"

#include "framework/TCVDBToolBar.h"
#include "framework/TCvDbGridPanel.h"

#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>

namespace {

// One row of the table that SetUpFields copies into the field properties, looked up by Name.
struct TColumn {
    const char* Name;
    const char* Caption;
    TFieldPropFlags Flags;
    const char* NullSubst;
    int Width;
};

// The journal's columns as the journal windows show them; other tables show their own names.
const TColumn JournalColumns[] = {
    {"idRec", "", fpHidden, "", 0},
    {"IdDate", "", fpHidden, "", 0},
    {"IdCar", "", fpHidden, "", 0},
    {"dDate", "Дата", 0xE01, "", 0},
    {"sCarNum", "Номер|машины", 0xE01, "", 10},
    {"sCarFirm", "Марка", 0x4E00 | fpPickList | fpUserHideable, "' '", 12},
    {"sCarOwner", "Владелец", 0x4E00 | fpUserHideable, "' '", 18},
    {"iCarRun", "Пробег, км", 0x4E00 | fpUserHideable, "0", 8},
    {"sCarNote", "Примечание", 0xE00 | fpUserHideable, "", 20},
    {"sWorkName", "Работа", 0xE01, "", 30},
    {"fWorkRubleCost", "Стоимость, руб.", 0xE00, "", 10},
    {"fWorkDollarCost", "Стоимость, $", 0xE00 | fpUserHideable, "", 10},
    {"sDetailName", "Деталь", 0xE01, "", 30},
    {"iDetailCount", "Количество", 0xE00, "", 8},
    {"fDetailRubleCostOne", "Цена, руб.", 0xE00, "", 10},
    {"fDetailDollarCostOne", "Цена, $", 0xE00 | fpUserHideable, "", 10},
};

} // namespace

TFormDemoWindow::TFormDemoWindow(TSaDb& db, const std::string& table, const std::string& keys,
                                 const std::string& order) {
    setObjectName("FormDemoWindow");
    setWindowTitle(QString::fromStdString("Garagio: " + table));
    Ds.SetSaDb(&db);
    Ds.SetDsType(dsTable);
    Ds.SetTblNames(table);
    Ds.SetTblKeys(keys);
    Ds.SetTblOrder(order);
    Source.SetDataSet(&Ds);
    SetUpFields();
    // Adds viewing to the options already set instead of replacing them.
    DsCenter.SetDsOpts(DsCenter.DsOpts() | dsoCanView);
    DsCenter.AddListener(this);

    GridPanel = new TCvDbGridPanel(this);
    GridPanel->setObjectName("oGpDemo");
    GridPanel->CvEhGrid()->CvExtension().SetDsCenter(&DsCenter);
    GridPanel->CvEhGrid()->SetMultiSelect(true);
    GridPanel->SetSizeGrip(true);
    setCentralWidget(GridPanel);

    Tools = new TCVDBToolBar(this);
    Tools->setObjectName("DemoToolBar");
    Tools->SetItemSet(TCVDBToolBar::DefaultItemSet | TbItem(tbiRecordView) | TbItem(tbiRecordFieldFind));
    Tools->SetProcessShortCuts(true);
    Tools->SetDbGrid(GridPanel->CvEhGrid());
    Tools->SetDSCenter(&DsCenter);
    addToolBar(Tools);
    QMenu* records = menuBar()->addMenu("&Запись");
    Tools->LinkToMenu(records);
    records->addSeparator();
    QAction* copy = records->addAction("Копировать строки", GridPanel, &TCvDbGridPanel::CopySelection);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    records->addAction("Экспорт списка в CSV...", GridPanel, [this] { GridPanel->ExportCsvDlg(); });
    Status = new QLabel(this);
    statusBar()->addWidget(Status);

    Ds.Open();
    // Attached only after Status exists, because CenterEvent writes to that label without checking
    // it.
    DsCenter.SetDataSource(&Source);
    GridPanel->SetDataSource(&Source);
    resize(780, 440);
}

TFormDemoWindow::~TFormDemoWindow() {
    // Goes first, so that detaching the sources below no longer calls CenterEvent on a window
    // being destroyed.
    DsCenter.RemoveListener(this);
    // The panel is a child widget, deleted by the QWidget base destructor after Source and
    // DsCenter are already gone, so it has to let go of the source here.
    GridPanel->SetDataSource(nullptr);
    DsCenter.SetDataSource(nullptr);
}

// Adds the journal's properties whichever table the window was given, and before the dataset is
// opened.
void TFormDemoWindow::SetUpFields() {
    TFieldProps& props = DsCenter.FieldProps();
    for (const TColumn& c : JournalColumns) {
        TFieldProp* prop = props.AddProp(c.Name);
        prop->SetFlags(c.Flags);
        prop->Caption = c.Caption;
        prop->NullSubst = c.NullSubst;
        prop->Width = c.Width;
    }
    // Skipped when the property is missing or has no pick list; the assignment replaces the whole
    // list.
    if (TFieldProp* firm = props.FindProp("sCarFirm"); firm && firm->PickList())
        *firm->PickList() = {"ВАЗ", "ГАЗ", "Москвич", "УАЗ", "Форд", "Тойота"};
}

void TFormDemoWindow::CenterEvent(TCVDSCenter&, TCenterEvent event) {
    // Indexed directly by the event's value, so the order must match TCenterEvent. A new event
    // needs its name here, or the lookup runs past the twelve entries.
    static const char* const names[] = {"ceFilterChanged",  "ceFindChanged",   "ceActiveChanged", "ceEditingChanged",
                                        "ceDataSetChanged", "ceDSOptsChanged", "ceClickEdit",     "ceClickNew",
                                        "ceClickDelete",    "ceClickView",     "ceClickOpen",     "ceOrderChanged"};
    Status->setText(QString("Уведомление: ") + names[event]);
}
