/*
 * Keeps a tree list and a controller's list of favourites in step. Each row carries a raw pointer
 * to its favourite, and moving, deleting or renaming a row is carried out on the favourites at
 * once. Filling marks changes made by the code, so that Renamed reacts only to the user's. The
 * user's actions first end a rename in progress, then change both sides and call Notify.
 */
#include "framework/TCVFavourites.h"

#include "framework/TCVListDrag.h"
#include "framework/TreeRows.h"

#include "controls/WindowHelpers.h"

#include <QApplication>
#include <QToolButton>
#include <QTreeWidget>

namespace {

constexpr int ItemRole = Qt::UserRole; // the row's favourite
const char* const Unnamed = "Без имени";

} // namespace

TCVFavourites::TCVFavourites(QTreeWidget* list, QToolButton* up, QToolButton* down, QToolButton* del,
                             QToolButton* clear, QObject* parent)
    : QObject(parent), List(list), Up(up), Down(down), Del(del), ClearButton(clear), Drag(new TCVListDrag(this)) {
    List->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::SelectedClicked);
    Drag->CanDrop = [this](QTreeWidget* source, QTreeWidget* target) { return source == List && target == List; };
    Drag->Drop = [this](QTreeWidget*, QTreeWidgetItem* row, QTreeWidget*, QTreeWidgetItem* before) {
        FinishRenaming();
        // Ending the rename runs other handlers, so the row is looked up again before it is moved.
        if (List->indexOfTopLevelItem(row) >= 0) MoveRow(row, before);
        Notify();
    };
    Drag->AddList(List);
    connect(Up, &QToolButton::clicked, this, [this] { UpDownClick(-1); });
    connect(Down, &QToolButton::clicked, this, [this] { UpDownClick(1); });
    connect(Del, &QToolButton::clicked, this, &TCVFavourites::DelClick);
    connect(ClearButton, &QToolButton::clicked, this, &TCVFavourites::ClearClick);
    connect(List, &QTreeWidget::itemChanged, this, &TCVFavourites::Renamed);
    connect(List, &QTreeWidget::itemSelectionChanged, this, &TCVFavourites::Notify);
}

TCVFavourites::~TCVFavourites() = default;

void TCVFavourites::SetItems(std::unique_ptr<TItems> items, TDataSet* dataSet, bool show) {
    Filling = true;
    // Rows go before the old Items, as they point at its favourites.
    List->clear();
    Items = std::move(items);
    DataSet = dataSet;
    if (show)
        for (int i = 0; i < Items->Count(); ++i) AddRow(Items->Item(i));
    if (List->topLevelItemCount() > 0 && !SelectedRow(List)) HighlightRow(List, List->topLevelItem(0));
    Filling = false;
    UpdateButtons();
}

void TCVFavourites::Release() {
    Filling = true;
    List->clear();
    Filling = false;
    // Frees only the wrapper; the favourites stay in the list it refers to.
    Items.reset();
    DataSet = nullptr;
}

QTreeWidgetItem* TCVFavourites::AddRow(void* item) {
    std::string& name = Items->Name(item);
    // The name is a reference, so the default is written into the favourite itself and not just
    // shown.
    if (name.empty()) name = Unnamed;
    // Saved and restored, not simply cleared, because SetItems calls this with Filling already
    // set.
    const bool filling = Filling;
    Filling = true;
    auto* row = new QTreeWidgetItem(List);
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    row->setData(0, ItemRole, QVariant::fromValue(quintptr(item)));
    row->setText(0, QString::fromStdString(name));
    row->setText(1, QString::fromStdString(Items->Describe(item, DataSet)));
    Filling = filling;
    return row;
}

void TCVFavourites::AddedRow(void* item) {
    // Ends an earlier rename first, so that its text goes to its own row before the new row's
    // editor opens.
    FinishRenaming();
    QTreeWidgetItem* row = AddRow(item);
    HighlightRow(List, row);
    List->setFocus();
    List->editItem(row, 0);
    Notify();
}

void* TCVFavourites::ItemOf(const QTreeWidgetItem* row) const {
    return row ? reinterpret_cast<void*>(row->data(0, ItemRole).value<quintptr>()) : nullptr;
}

void* TCVFavourites::SelectedItem() const { return Items ? ItemOf(SelectedRow(List)) : nullptr; }

// Puts the row in front of `before`, or at the end when that is null.
void TCVFavourites::MoveRow(QTreeWidgetItem* row, QTreeWidgetItem* before) {
    if (row == before) return;
    const bool filling = Filling;
    Filling = true;
    List->takeTopLevelItem(List->indexOfTopLevelItem(row));
    // Looked up after the row is taken out, so it is the final position: moving A before C in A,
    // B, C finds C at 1 and gives B, A, C. The favourites get the same index.
    int at = before ? List->indexOfTopLevelItem(before) : -1;
    if (at < 0) at = List->topLevelItemCount();
    List->insertTopLevelItem(at, row);
    if (Items) Items->Move(ItemOf(row), at);
    Filling = filling;
    HighlightRow(List, row);
}

void TCVFavourites::FinishRenaming() {
    // The name editor lives in the list's viewport; taking the focus from it ends the edit.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (w == List->viewport()) {
            // The commit of the editor reaches Renamed, which stores the name.
            List->setFocus();
            return;
        }
}

void TCVFavourites::UpdateButtons() {
    const QTreeWidgetItem* row = SelectedRow(List);
    const int at = row ? List->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(row)) : -1;
    const int count = List->topLevelItemCount();
    // Without a selected row `at` is -1 and the three row buttons are off; the first row cannot go
    // up, nor the last one down.
    Up->setEnabled(row && at > 0);
    Down->setEnabled(row && at < count - 1);
    Del->setEnabled(row != nullptr);
    ClearButton->setEnabled(count > 0);
}

// With Changed set, UpdateButtons is left to its handler, which has to call it for the buttons to
// follow.
void TCVFavourites::Notify() {
    if (Changed) Changed();
    else UpdateButtons();
}

void TCVFavourites::UpDownClick(int step) {
    FinishRenaming();
    QTreeWidgetItem* row = SelectedRow(List);
    if (!row) return;
    const int to = List->indexOfTopLevelItem(row) + step;
    if (to < 0 || to >= List->topLevelItemCount()) return;
    // MoveRow inserts in front of a row, so going down names the one after the target: from 1 to 2
    // it passes row 3. Past the last row this is null, which means the end.
    MoveRow(row, step < 0 ? List->topLevelItem(to) : List->topLevelItem(to + 1));
    Notify();
}

void TCVFavourites::DelClick() {
    FinishRenaming();
    QTreeWidgetItem* row = SelectedRow(List);
    if (!row || !Items) return;
    if (ShowMessageBox("Удалить?", "Вопрос", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    // Comes before the row is deleted, since the row holds the pointer needed to find the
    // favourite.
    Items->Delete(Items->IndexOf(ItemOf(row)));
    const int at = List->indexOfTopLevelItem(row);
    delete row;
    const int count = List->topLevelItemCount();
    // Selects the row that moved up into the gap, or the new last one: deleting index 2 of 3
    // selects 1.
    if (count > 0) HighlightRow(List, List->topLevelItem(qMin(at, count - 1)));
    Notify();
}

void TCVFavourites::ClearClick() {
    FinishRenaming();
    if (!Items || List->topLevelItemCount() == 0) return;
    if (ShowMessageBox("Очистить?", "Вопрос", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    List->clear();
    Items->Clear();
    Notify();
}

void TCVFavourites::Renamed(QTreeWidgetItem* row, int column) {
    if (Filling || column != 0 || !Items) return;
    void* item = ItemOf(row);
    if (!item) return;
    QString name = row->text(0);
    if (name.isEmpty()) {
        name = Unnamed;
        // Setting the text emits itemChanged again, and Filling stops that nested call.
        Filling = true;
        row->setText(0, name);
        Filling = false;
    }
    Items->Name(item) = name.toStdString();
}
