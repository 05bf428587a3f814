/*
 * Lets the user sort fields into a visible and a hidden list and hands both back as TField
 * pointers. AddField makes one row per field, MoveItem carries out each transfer, whether it
 * starts from an arrow button, a double click or a drop, and HiddenFields and VisibleFields read
 * the rows back in their current order. The rows are the only record of the choice: no field is
 * changed here. BuildPanel has to run before the drag helper is set up, because it makes the lists
 * that are registered there.
 */
#include "framework/TCvDbConfWCl.h"

#include "framework/TCVDialogHost.h"
#include "framework/TCVImages.h"
#include "framework/TCVListDrag.h"

#include "db/TField.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int FieldRole = Qt::UserRole;
// The picture of a list item: the toolbar's columns picture.
constexpr int ColumnImage = 17;

QTreeWidget* MakeList(QWidget* parent, const char* name, const QString& title) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setColumnCount(1);
    list->setHeaderLabels({title});
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->header()->setSectionsMovable(false);
    list->setMinimumSize(170, 220);
    return list;
}

QToolButton* MakeButton(QWidget* parent, const char* name, const QString& hint, Qt::ArrowType arrow) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setArrowType(arrow);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    button->setFixedSize(28, 28);
    return button;
}

// Goes by the selection, not by the current item, which can outlast a cleared selection. The lists
// allow one selected row at most, so the first is the whole answer; null means none.
QTreeWidgetItem* Selected(const QTreeWidget* list) {
    const QList<QTreeWidgetItem*> rows = list->selectedItems();
    return rows.isEmpty() ? nullptr : rows.first();
}

} // namespace

TCvDbConfWCl::TCvDbConfWCl(QWidget* parent)
    : QWidget(parent), Drag(new TCVListDrag(this)), Images(LoadToolBarImages()) {
    setObjectName("CvDbConfWCl");
    BuildPanel();
    Drag->CanDrop = [this](QTreeWidget* source, QTreeWidget* target) {
        return source != target && (target == oLVVisible || target == oLVHidden);
    };
    Drag->Drop = [this](QTreeWidget* source, QTreeWidgetItem* item, QTreeWidget* target, QTreeWidgetItem* before) {
        MoveItem(source, item, target, before);
    };
    Drag->AddList(oLVVisible);
    Drag->AddList(oLVHidden);
    // No selection signal has fired yet, so the buttons are set to their disabled start state
    // here.
    UpdateButtons();
}

TCvDbConfWCl::~TCvDbConfWCl() = default;

void TCvDbConfWCl::BuildPanel() {
    oPnlConf = new QWidget(this);
    oPnlConf->setObjectName("oPnlConf");
    oLVVisible = MakeList(oPnlConf, "oLVVisible", "Видимые поля");
    oLVHidden = MakeList(oPnlConf, "oLVHidden", "Скрытые поля");
    oTBHide = MakeButton(oPnlConf, "oTBHide", "Скрыть", Qt::RightArrow);
    oTBShow = MakeButton(oPnlConf, "oTBShow", "Показать", Qt::LeftArrow);
    oCBAutoFit = new QCheckBox("Автовыравнивание ширины колонок", oPnlConf);
    oCBAutoFit->setObjectName("oCBAutoFit");
    oCBAutoFit->hide();
    oBtnOK = new QPushButton("&OK", oPnlConf);
    oBtnOK->setObjectName("oBtnOK");
    oBtnClose = new QPushButton("&Закрыть", oPnlConf);
    oBtnClose->setObjectName("oBtnClose");

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(oTBHide);
    middle->addWidget(oTBShow);
    middle->addStretch();
    auto* lists = new QHBoxLayout;
    lists->addWidget(oLVVisible, 1);
    lists->addLayout(middle);
    lists->addWidget(oLVHidden, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(oCBAutoFit);
    buttons->addStretch();
    buttons->addWidget(oBtnOK);
    buttons->addWidget(oBtnClose);
    auto* panel = new QVBoxLayout(oPnlConf);
    panel->addLayout(lists);
    panel->addLayout(buttons);

    // With nothing selected, Selected gives null, which MoveItem ignores.
    connect(oTBHide, &QToolButton::clicked, this,
            [this] { MoveItem(oLVVisible, Selected(oLVVisible), oLVHidden, nullptr); });
    connect(oTBShow, &QToolButton::clicked, this,
            [this] { MoveItem(oLVHidden, Selected(oLVHidden), oLVVisible, nullptr); });
    connect(oLVVisible, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { MoveItem(oLVVisible, item, oLVHidden, nullptr); });
    connect(oLVHidden, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { MoveItem(oLVHidden, item, oLVVisible, nullptr); });
    connect(oLVVisible, &QTreeWidget::itemSelectionChanged, this, &TCvDbConfWCl::UpdateButtons);
    connect(oLVHidden, &QTreeWidget::itemSelectionChanged, this, &TCvDbConfWCl::UpdateButtons);
    connect(oBtnOK, &QPushButton::clicked, this, [this] { HostAccept(oPnlConf); });
    connect(oBtnClose, &QPushButton::clicked, this, [this] { HostReject(oPnlConf); });
}

void TCvDbConfWCl::UpdateButtons() {
    oTBHide->setEnabled(Selected(oLVVisible) != nullptr);
    oTBShow->setEnabled(Selected(oLVHidden) != nullptr);
}

void TCvDbConfWCl::Clear() {
    oLVVisible->clear();
    oLVHidden->clear();
    UpdateButtons();
}

void TCvDbConfWCl::AddField(TField* field, bool hidden) {
    if (!field) return;
    QTreeWidget* list = hidden ? oLVHidden : oLVVisible;
    auto* item = new QTreeWidgetItem(list);
    // In grid titles "|" breaks the line; a row here has one line, so "Price|net" is shown as
    // "Price net".
    item->setText(0, QString::fromStdString(field->DisplayLabel()).replace('|', ' '));
    // Stored as void*, and FieldsOf has to read it back as exactly that type, or it would get
    // null. The row doesn't own the field, which must live as long as the row is in use.
    item->setData(0, FieldRole, QVariant::fromValue(static_cast<void*>(field)));
    item->setIcon(0, DialogIcon(Images, ColumnImage));
    UpdateButtons();
}

void TCvDbConfWCl::SetAutoFit(bool value) { oCBAutoFit->setChecked(value); }

bool TCvDbConfWCl::AutoFit() const { return oCBAutoFit->isChecked(); }

// Walks the rows from top to bottom, so the result has the order on screen. It holds no null,
// since AddField refuses one.
std::vector<TField*> TCvDbConfWCl::FieldsOf(const QTreeWidget* list) {
    std::vector<TField*> fields;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        fields.push_back(static_cast<TField*>(list->topLevelItem(i)->data(0, FieldRole).value<void*>()));
    return fields;
}

std::vector<TField*> TCvDbConfWCl::HiddenFields() const { return FieldsOf(oLVHidden); }

std::vector<TField*> TCvDbConfWCl::VisibleFields() const { return FieldsOf(oLVVisible); }

void TCvDbConfWCl::MoveItem(QTreeWidget* from, QTreeWidgetItem* item, QTreeWidget* to, QTreeWidgetItem* before) {
    // An item that is no longer a row of `from` gives index -1 and is left alone.
    if (!item || from == to || from->indexOfTopLevelItem(item) < 0) return;
    // Taking the item out doesn't delete it, but leaves it without an owner until it is inserted
    // below.
    from->takeTopLevelItem(from->indexOfTopLevelItem(item));
    // With `before` at index 2 the item goes in at 2 and `before` slides to 3. Without `before`,
    // or if it isn't in `to`, the index is -1 and the item goes to the end.
    const int at = before ? to->indexOfTopLevelItem(before) : -1;
    to->insertTopLevelItem(at < 0 ? to->topLevelItemCount() : at, item);
    // Both lists are cleared, so that the moved item ends up as the only selection and just the
    // button that would move it back is enabled.
    from->clearSelection();
    to->clearSelection();
    to->setCurrentItem(item);
    item->setSelected(true);
    to->setFocus();
    UpdateButtons();
}

void RegisterColumnDialog() {
    // A static local is initialised once, so the many calls, one per grid made, cost nothing after
    // the first. A factory that was set earlier is kept.
    static const bool registered = [] {
        if (!ColumnDialogFactory()) SetColumnDialogFactory([] { return std::make_unique<TCvDbConfWCl>(); });
        return true;
    }();
    (void)registered;
}
