/*
 * Builds the two-page order panel and keeps its rows, buttons and result in step. A chosen row is
 * the whole state of one sort field: its hidden column holds the field name and its item data the
 * direction, and both GetResult and FavorClick read the order back from these rows. Buttons, keys
 * and drags end in the same few row helpers, after which UpdateButtons derives every enabled and
 * checked state anew from the selections. The favourites page is delegated to the Favourites
 * object, which works on the controls built here. Setup must run before the user works with the
 * panel, and GetResult takes its answer from whichever page is open.
 */
#include "framework/TCVDBOrderWCl.h"

#include "framework/TCVDialogHost.h"
#include "framework/TCVFavourites.h"
#include "framework/TCVImages.h"
#include "framework/TCVListDrag.h"
#include "framework/TSortItems.h"
#include "framework/TreeRows.h"

#include "controls/WindowHelpers.h"
#include "db/TDataSet.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int NameColumn = 1;          // the field name beside the caption, never shown
constexpr int DescRole = Qt::UserRole; // chosen rows: descending

QTreeWidget* MakeList(QWidget* parent, const char* name, const QStringList& columns) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setColumnCount(int(columns.size()));
    list->setHeaderLabels(columns);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setAllColumnsShowFocus(true);
    list->header()->setSectionsMovable(false);
    return list;
}

QToolButton* MakeButton(QWidget* parent, const char* name, const QString& hint, const QIcon& icon) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setIcon(icon);
    button->setAutoRaise(true);
    // Focus comes by Tab only, so a mouse click on a button leaves the keyboard focus in the list
    // the user was working in.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QVBoxLayout* ButtonColumn(const QList<QToolButton*>& buttons) {
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    for (QToolButton* b : buttons) column->addWidget(b);
    column->addStretch();
    return column;
}

} // namespace

TCVDBOrderWCl::TCVDBOrderWCl(QWidget* parent) : QWidget(parent), Drag(new TCVListDrag(this)) {
    setObjectName("CVDBOrderWCl");
    BuildPanel();
    // The controls must exist by now: the drag helper and the favourites helper both receive list
    // and button pointers that BuildPanel fills in.
    Drag->CanDrop = [this](QTreeWidget* s, QTreeWidget* t) { return CanDrop(s, t); };
    Drag->Drop = [this](QTreeWidget* s, QTreeWidgetItem* i, QTreeWidget* t, QTreeWidgetItem* b) { Drop(s, i, t, b); };
    Drag->AddList(oLVAviables);
    Drag->AddList(oLVChoosed);
    Favourites = new TCVFavourites(oLVFavor, oTBFavorUp, oTBFavorDown, oTBFavorDel, oTBFavorClear, this);
    Favourites->Changed = [this] { UpdateButtons(); };
    // Has to come after Favourites is made, because UpdateButtons calls into it without a null
    // check.
    UpdateButtons();
}

TCVDBOrderWCl::~TCVDBOrderWCl() = default;

void TCVDBOrderWCl::BuildPanel() {
    // Loaded before any button is made, since the icon lambda reads it. It is also kept
    // afterwards, as SetDescending takes the direction icons of the rows from it.
    Images = LoadDialogImages();
    auto icon = [&](int index) { return DialogIcon(Images, index); };

    oPnlOrder = new QWidget(this);
    oPnlOrder->setObjectName("oPnlOrder");
    oPC = new QTabWidget(oPnlOrder);
    oPC->setObjectName("oPC");

    auto* page1 = new QWidget;
    page1->setObjectName("TabSheet1");
    oLVAviables = MakeList(page1, "oLVAviables", {"Доступные поля", QString()});
    oLVChoosed = MakeList(page1, "oLVChoosed", {"Выбранные поля", QString()});
    oLVAviables->setColumnHidden(NameColumn, true);
    oLVChoosed->setColumnHidden(NameColumn, true);
    oTBAdd = MakeButton(page1, "oTBAdd", "Добавить", icon(diAdd));
    oTBUp = MakeButton(page1, "oTBUp", "Вверх", icon(diUp));
    oTBDown = MakeButton(page1, "oTBDown", "Вниз", icon(diDown));
    oTBAsc = MakeButton(page1, "oTBAsc", "Сортировка по возрастанию", icon(diAscending));
    oTBDesc = MakeButton(page1, "oTBDesc", "Сортировка по убыванию", icon(diDescending));
    // Checkable so that the pair can show the direction of the selected row. They are not in an
    // exclusive group; UpdateButtons sets both check marks.
    oTBAsc->setCheckable(true);
    oTBDesc->setCheckable(true);
    oTBDel = MakeButton(page1, "oTBDel", "Удалить", icon(diDelete));
    oTBClear = MakeButton(page1, "oTBClear", "Очистить", icon(diClear));
    oTBFavor = MakeButton(page1, "oTBFavor", "Добавить в избранное", icon(diFavourite));
    auto* row1 = new QHBoxLayout(page1);
    row1->addWidget(oLVAviables, 1);
    row1->addLayout(ButtonColumn({oTBAdd}));
    row1->addWidget(oLVChoosed, 1);
    row1->addLayout(ButtonColumn({oTBUp, oTBDown, oTBAsc, oTBDesc, oTBDel, oTBClear, oTBFavor}));
    oPC->addTab(page1, "Текущие");

    auto* page2 = new QWidget;
    page2->setObjectName("TabSheet2");
    oLVFavor = MakeList(page2, "oLVFavor", {"Название", "Поля"});
    oLVFavor->header()->resizeSection(0, 150);
    oTBFavorUp = MakeButton(page2, "oTBFavorUp", "Вверх", icon(diUp));
    oTBFavorDown = MakeButton(page2, "oTBFavorDown", "Вниз", icon(diDown));
    oTBFavorDel = MakeButton(page2, "oTBFavorDel", "Удалить", icon(diDelete));
    oTBFavorClear = MakeButton(page2, "oTBFavorClear", "Очистить", icon(diClear));
    auto* row2 = new QHBoxLayout(page2);
    row2->addWidget(oLVFavor, 1);
    row2->addLayout(ButtonColumn({oTBFavorUp, oTBFavorDown, oTBFavorDel, oTBFavorClear}));
    oPC->addTab(page2, "Избранные");

    oBtnOK = new QPushButton("&OK", oPnlOrder);
    oBtnOK->setObjectName("oBtnOK");
    oBtnClose = new QPushButton("&Закрыть", oPnlOrder);
    oBtnClose->setObjectName("oBtnClose");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(oBtnOK);
    buttons->addWidget(oBtnClose);
    auto* panel = new QVBoxLayout(oPnlOrder);
    panel->addWidget(oPC);
    panel->addLayout(buttons);
    oPnlOrder->setMinimumSize(480, 320);

    connect(oTBAdd, &QToolButton::clicked, this, &TCVDBOrderWCl::AddClick);
    // From the keyboard: Enter (or a double click) on an available field adds it, Delete removes a
    // chosen one.
    connect(oLVAviables, &QTreeWidget::itemActivated, this, &TCVDBOrderWCl::AddClick);
    // A tree widget has no signal for Delete, so the key is caught in eventFilter before the list
    // sees it.
    oLVChoosed->installEventFilter(this);
    connect(oTBUp, &QToolButton::clicked, this, [this] { UpDownClick(-1); });
    connect(oTBDown, &QToolButton::clicked, this, [this] { UpDownClick(1); });
    connect(oTBAsc, &QToolButton::clicked, this, [this] {
        SetDescending(SelectedRow(oLVChoosed), false);
        // A click toggles a checkable button by itself, so pressing "ascending" on a row that is
        // already ascending would leave it unchecked. Recomputing the state puts the check mark
        // back.
        UpdateButtons();
    });
    connect(oTBDesc, &QToolButton::clicked, this, [this] {
        SetDescending(SelectedRow(oLVChoosed), true);
        UpdateButtons();
    });
    connect(oTBDel, &QToolButton::clicked, this, &TCVDBOrderWCl::DelClick);
    connect(oTBClear, &QToolButton::clicked, this, &TCVDBOrderWCl::ClearClick);
    connect(oTBFavor, &QToolButton::clicked, this, &TCVDBOrderWCl::FavorClick);
    connect(oBtnOK, &QPushButton::clicked, this, [this] { HostAccept(oPnlOrder); });
    connect(oBtnClose, &QPushButton::clicked, this, [this] { HostReject(oPnlOrder); });
    // Connected only after both pages are added: the first addTab already emits currentChanged,
    // and at that moment Favourites is not set yet, so UpdateButtons would use an invalid pointer.
    connect(oPC, &QTabWidget::currentChanged, this, &TCVDBOrderWCl::UpdateButtons);
    for (QTreeWidget* list : {oLVAviables, oLVChoosed})
        connect(list, &QTreeWidget::itemSelectionChanged, this, &TCVDBOrderWCl::UpdateButtons);
}

bool TCVDBOrderWCl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == oLVChoosed && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        DelClick();
        // Returning true consumes the key, so the list does not handle it as well; other keys and
        // events go on as usual.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// --- Filling and the result ---

void TCVDBOrderWCl::ClearAvailable() { oLVAviables->clear(); }

void TCVDBOrderWCl::AddAvailable(const std::string& caption, const std::string& fieldName) {
    auto* row = new QTreeWidgetItem(oLVAviables);
    row->setText(0, QString::fromStdString(caption));
    row->setText(NameColumn, QString::fromStdString(fieldName));
    // The first field added becomes the selected one, so the add button has something to act on
    // from the start. Later rows leave the selection alone.
    if (oLVAviables->topLevelItemCount() == 1) HighlightRow(oLVAviables, row);
}

// Rebuilds the chosen rows from the current order and passes the favourites on. The available list
// is not filled here. Without an active dataset the chosen list stays empty, as there are no
// fields to look the names up in.
void TCVDBOrderWCl::Setup(TDataSet* dataSet, const TSortItem& current, TSortItems& favourites) {
    oLVChoosed->clear();
    const bool active = dataSet && dataSet->Active();
    if (active) {
        for (int i = 0; i < current.Count(); ++i) {
            // An entry with an empty name, or one the dataset no longer has, is skipped, so the
            // chosen list can be shorter than the given order. Caption and name are taken from the
            // field found, not from the stored entry.
            const TField* field = current.FieldAt(i).empty() ? nullptr : dataSet->FindField(current.FieldAt(i));
            if (field)
                AddChosen(QString::fromStdString(field->DisplayName()), QString::fromStdString(field->FieldName()),
                          current.IsDesc(i), nullptr);
        }
    }
    Favourites->Setup(favourites, dataSet, active);
    // Selects the first row only where nothing is selected, so a selection already made in the
    // available list survives.
    for (QTreeWidget* list : {oLVAviables, oLVChoosed})
        if (list->topLevelItemCount() > 0 && !SelectedRow(list)) HighlightRow(list, list->topLevelItem(0));
    UpdateButtons();
}

// The open page decides the result. The item is emptied first, so an empty chosen list, or a
// favourites page without a selection, gives an order with no fields.
void TCVDBOrderWCl::GetResult(TSortItem& item) {
    // Ends a name edit still in progress before the favourites are read.
    Favourites->FinishRenaming();
    item.Clear();
    if (oPC->currentIndex() == 0) {
        for (int i = 0; i < oLVChoosed->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = oLVChoosed->topLevelItem(i);
            item.AddField(row->text(NameColumn).toStdString(), IsDescending(row));
        }
    } else if (const TSortItem* favourite = Favourites->Selected<TSortItem>()) {
        item.Assign(*favourite);
    }
}

// --- Rows ---

QTreeWidgetItem* TCVDBOrderWCl::AddChosen(const QString& caption, const QString& fieldName, bool descending,
                                          QTreeWidgetItem* before) {
    // A field may be chosen only once, and names are compared without regard to case: with "Name"
    // in the list, "NAME" is refused. Callers must therefore expect null.
    for (int i = 0; i < oLVChoosed->topLevelItemCount(); ++i)
        if (oLVChoosed->topLevelItem(i)->text(NameColumn).compare(fieldName, Qt::CaseInsensitive) == 0) return nullptr;
    auto* row = new QTreeWidgetItem;
    row->setText(0, caption);
    row->setText(NameColumn, fieldName);
    // With rows A, B, C and `before` = B the new row goes in at index 1, giving A, new, B, C. A
    // null or unknown `before` yields -1, which means the end.
    const int at = before ? oLVChoosed->indexOfTopLevelItem(before) : -1;
    oLVChoosed->insertTopLevelItem(at < 0 ? oLVChoosed->topLevelItemCount() : at, row);
    SetDescending(row, descending);
    return row;
}

// The item data is what the result is built from; the icon only shows it, so both must be changed
// together here. Null is accepted because the button handlers pass the selected row on unchecked.
void TCVDBOrderWCl::SetDescending(QTreeWidgetItem* row, bool descending) {
    if (!row) return;
    row->setData(0, DescRole, descending);
    row->setIcon(0, DialogIcon(Images, descending ? diDescending : diAscending));
}

bool TCVDBOrderWCl::IsDescending(const QTreeWidgetItem* row) { return row && row->data(0, DescRole).toBool(); }

void TCVDBOrderWCl::MoveChosen(QTreeWidgetItem* row, QTreeWidgetItem* before) {
    // A row dropped on itself stays put. Without this test it would be taken out first, then not
    // be found as `before`, and so land at the end.
    if (row == before) return;
    // Taking the row out detaches it without deleting it, so its name and direction move along.
    oLVChoosed->takeTopLevelItem(oLVChoosed->indexOfTopLevelItem(row));
    // Looked up only after the removal, which shifts the rows below. Moving A before C in A, B, C
    // leaves B, C, where C is at 1, and the result is B, A, C.
    int at = before ? oLVChoosed->indexOfTopLevelItem(before) : -1;
    if (at < 0) at = oLVChoosed->topLevelItemCount();
    oLVChoosed->insertTopLevelItem(at, row);
    HighlightRow(oLVChoosed, row);
}

// --- Buttons ---

void TCVDBOrderWCl::UpdateButtons() {
    const QTreeWidgetItem* available = SelectedRow(oLVAviables);
    const QTreeWidgetItem* chosen = SelectedRow(oLVChoosed);
    // The cast is needed only because indexOfTopLevelItem takes a non-const pointer; the row is
    // not changed.
    const int chosenAt = chosen ? oLVChoosed->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(chosen)) : -1;
    const int chosenCount = oLVChoosed->topLevelItemCount();
    oTBAdd->setEnabled(available != nullptr);
    oTBAsc->setEnabled(chosen != nullptr);
    oTBDesc->setEnabled(chosen != nullptr);
    oTBDel->setEnabled(chosen != nullptr);
    oTBFavor->setEnabled(chosenCount > 0);
    oTBClear->setEnabled(chosenCount > 0);
    // The ends of the list block one direction each: of three rows, index 0 can only go down and
    // index 2 only up. A single row can do neither.
    oTBUp->setEnabled(chosen && chosenAt > 0);
    oTBDown->setEnabled(chosen && chosenAt < chosenCount - 1);
    // Setting the check mark in code emits no clicked signal, so this does not run the direction
    // handlers again.
    oTBAsc->setChecked(chosen && !IsDescending(chosen));
    oTBDesc->setChecked(chosen && IsDescending(chosen));

    Favourites->UpdateButtons();
    // On the first page OK stays enabled even with no chosen rows, since an empty order is a valid
    // result; on the favourites page something must be selected.
    oBtnOK->setEnabled(oPC->currentIndex() == 0 || Favourites->HasSelected());
}

void TCVDBOrderWCl::AddClick() {
    const QTreeWidgetItem* available = SelectedRow(oLVAviables);
    if (!available) return;
    // A new field starts ascending at the end of the list. If it was chosen already, nothing is
    // added and the selection in the chosen list stays where it was.
    if (QTreeWidgetItem* row = AddChosen(available->text(0), available->text(NameColumn), false, nullptr))
        HighlightRow(oLVChoosed, row);
    UpdateButtons();
}

void TCVDBOrderWCl::UpDownClick(int step) {
    QTreeWidgetItem* row = SelectedRow(oLVChoosed);
    if (!row) return;
    const int to = oLVChoosed->indexOfTopLevelItem(row) + step;
    if (to < 0 || to >= oLVChoosed->topLevelItemCount()) return;
    // MoveChosen wants the row to stand before, so a step down names the row after the neighbour.
    // In A, B, C, moving B down gives to = 2; there is no row 3, so null sends B to the end: A, C,
    // B. Moving B up names A and gives B, A, C.
    MoveChosen(row, step < 0 ? oLVChoosed->topLevelItem(to) : oLVChoosed->topLevelItem(to + 1));
    UpdateButtons();
}

void TCVDBOrderWCl::DelClick() {
    QTreeWidgetItem* row = SelectedRow(oLVChoosed);
    if (!row) return;
    // The index must be read before the delete, because deleting an item also removes it from its
    // tree.
    const int at = oLVChoosed->indexOfTopLevelItem(row);
    delete row;
    const int count = oLVChoosed->topLevelItemCount();
    // The row that moved into the gap is selected, or the new last one, so Delete can be pressed
    // repeatedly. Deleting index 3 of four rows leaves three, and qMin(3, 2) selects index 2.
    if (count > 0) HighlightRow(oLVChoosed, oLVChoosed->topLevelItem(qMin(at, count - 1)));
    UpdateButtons();
}

void TCVDBOrderWCl::ClearClick() {
    oLVChoosed->clear();
    UpdateButtons();
}

void TCVDBOrderWCl::FavorClick() {
    Favourites->FinishRenaming();
    // Needs a favourites list to add to and at least one chosen row, so no empty favourite is
    // made.
    if (!Favourites->HasList() || oLVChoosed->topLevelItemCount() == 0) return;
    auto item = std::make_unique<TSortItem>();
    for (int i = 0; i < oLVChoosed->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = oLVChoosed->topLevelItem(i);
        item->AddField(row->text(NameColumn).toStdString(), IsDescending(row));
    }
    oPC->setCurrentIndex(1);
    // The item is handed over by move and must not be used after this call.
    Favourites->Add(std::move(item));
    UpdateButtons();
}

// --- Dragging ---

bool TCVDBOrderWCl::CanDrop(QTreeWidget* source, QTreeWidget* target) const {
    // Dropping on the chosen list adds a field or reorders one; dropping a chosen row on the
    // available list removes it. An available row cannot be dropped within its own list.
    if (target == oLVChoosed) return source == oLVAviables || source == oLVChoosed;
    if (target == oLVAviables) return source == oLVChoosed;
    return false;
}

void TCVDBOrderWCl::Drop(QTreeWidget* source, QTreeWidgetItem* item, QTreeWidget* target, QTreeWidgetItem* before) {
    // Ignores an item that is not a top-level row of the source list, before anything is read from
    // it.
    if (source->indexOfTopLevelItem(item) < 0) return;
    // The target is not tested here: CanDrop lets an available row go to the chosen list only.
    if (source == oLVAviables) {
        if (QTreeWidgetItem* row = AddChosen(item->text(0), item->text(NameColumn), false, before))
            HighlightRow(oLVChoosed, row);
    } else if (target == oLVAviables) {
        // Deleting is the whole removal. The field never left the available list when it was
        // chosen, so nothing has to be put back.
        delete item;
    } else {
        MoveChosen(item, before);
    }
    UpdateButtons();
}
