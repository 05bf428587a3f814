#include "TFormDemoWindow.h"

#include "TDemoRecordList.h"

#include "framework/TCVFrameworkSettings.h"
#include "framework/TCVShortCuts.h"

#include <QLabel>
#include <QStatusBar>
#include <QToolBar>

namespace {

struct TColumn {
    const char* Name;
    const char* Caption;
    TFieldPropFlags Flags;
    const char* NullSubst;
};

// The journal's columns as the journal windows show them; other tables show their own names.
const TColumn JournalColumns[] = {
    {"idRec", "", fpHidden, ""},
    {"IdDate", "", fpHidden, ""},
    {"IdCar", "", fpHidden, ""},
    {"dDate", "Дата", 0xE01, ""},
    {"sCarNum", "Номер|машины", 0xE01, ""},
    {"sCarFirm", "Марка", 0x4E00 | fpPickList, "' '"},
    {"sCarOwner", "Владелец", 0x4E00, "' '"},
    {"iCarRun", "Пробег, км", 0x4E00, "0"},
    {"sCarNote", "Примечание", 0xE00 | fpUserHideable, ""},
    {"sWorkName", "Работа", 0xE01, ""},
    {"fWorkRubleCost", "Стоимость, руб.", 0xE00, ""},
    {"fWorkDollarCost", "Стоимость, $", 0xE00, ""},
    {"sDetailName", "Деталь", 0xE01, ""},
    {"iDetailCount", "Количество", 0xE00, ""},
    {"fDetailRubleCostOne", "Цена, руб.", 0xE00, ""},
    {"fDetailDollarCostOne", "Цена, $", 0xE00, ""},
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
    SetUpFields(table);
    DsCenter.SetDsOpts(DsCenter.DsOpts() | dsoCanView);
    DsCenter.AddListener(this);

    RecordList = new TDemoRecordList(DsCenter, this);
    setCentralWidget(RecordList);
    auto* tools = addToolBar("Запись");
    tools->setObjectName("DemoToolBar");
    QWidget* form = this;
    AddAction("Новая запись", 1, [this, form] { DsCenter.RecordNew(form); });
    AddAction("Редактировать запись", 2, [this, form] { DsCenter.RecordEdit(form); });
    AddAction("Просмотр", 13, [this, form] { DsCenter.RecordView(form); });
    AddAction("Удалить запись", 3, [this] { DsCenter.RecordDel(); });
    tools->addSeparator();
    AddAction("Сортировка...", 4, [this, form] { DsCenter.OrderDlg(form); });
    AddAction("Поиск...", 5, [this, form] { DsCenter.FindDlg(form); });
    AddAction("Найти дальше", 6, [this] { DsCenter.FindNext(); });
    AddAction("Найти прежде", 7, [this] { DsCenter.FindPrev(); });
    AddAction("Поиск по полю...", 10, [this] { RecordList->FieldMenu(10); });
    AddAction("Фильтр...", 8, [this, form] { DsCenter.FilterDlg(form); });
    AddAction("Снять фильтр", 9, [this] { DsCenter.DelFilter(); });
    Status = new QLabel(this);
    statusBar()->addWidget(Status);

    Ds.Open();
    DsCenter.SetDataSource(&Source);
    RecordList->SetDataSource(&Source);
    resize(760, 420);
}

TFormDemoWindow::~TFormDemoWindow() {
    DsCenter.RemoveListener(this);
    RecordList->SetDataSource(nullptr);
    DsCenter.SetDataSource(nullptr);
}

void TFormDemoWindow::SetUpFields(const std::string& table) {
    TFieldProps& props = DsCenter.FieldProps();
    for (const TColumn& c : JournalColumns) {
        TFieldProp* prop = props.AddProp(c.Name);
        prop->SetFlags(c.Flags);
        prop->Caption = c.Caption;
        prop->NullSubst = c.NullSubst;
    }
    if (TFieldProp* firm = props.FindProp("sCarFirm"); firm && firm->PickList())
        *firm->PickList() = {"ВАЗ", "ГАЗ", "Москвич", "УАЗ", "Форд", "Тойота"};
    (void)table;
}

void TFormDemoWindow::AddAction(const QString& caption, int shortCut, std::function<void()> action) {
    QAction* a = findChild<QToolBar*>("DemoToolBar")->addAction(caption);
    a->setToolTip(caption + " (" + DBShortCut(shortCut).ShortCut.toString(QKeySequence::NativeText) + ")");
    connect(a, &QAction::triggered, this, [this, action] {
        try {
            action();
        } catch (...) {
            ReportException(std::current_exception());
        }
        RecordList->setFocus();
    });
}

void TFormDemoWindow::CenterEvent(TCVDSCenter&, TCenterEvent event) {
    static const char* const names[] = {"ceFilterChanged",  "ceFindChanged",   "ceActiveChanged", "ceEditingChanged",
                                        "ceDataSetChanged", "ceDSOptsChanged", "ceClickEdit",     "ceClickNew",
                                        "ceClickDelete",    "ceClickView",     "ceClickOpen",     "ceOrderChanged"};
    Status->setText(QString("Уведомление: ") + names[event]);
    if (event == ceFilterChanged) QMetaObject::invokeMethod(RecordList, [this] { RecordList->update(); });
}
