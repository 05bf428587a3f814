#include "framework/TCVDBFilterWCl.h"

#include "framework/TCVDSCenter.h"
#include "framework/TCVDialogHost.h"
#include "framework/TCVImages.h"
#include "framework/TCVListDrag.h"
#include "framework/TFilters.h"

#include "controls/TCVEditLabel.h"
#include "controls/TCVEditLabelExtension.h"
#include "controls/TCVEditProperties.h"
#include "controls/TCVLabel.h"
#include "controls/WindowHelpers.h"
#include "db/TDataSet.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int KindRole = Qt::UserRole;      // tree nodes: the item kind
constexpr int FieldRole = Qt::UserRole + 1; // tree conditions: the field name
constexpr int ValueRole = Qt::UserRole + 2; // tree conditions: the value text
constexpr int ItemRole = Qt::UserRole;      // favourite rows: the TFilter
const char* const Unnamed = "Без имени";
// The condition chooser's entries; entry i stands for kind i + 2.
const QStringList Conditions = {"=", "<>", "<", "<=", ">", ">=", "маска"};

QToolButton* MakeButton(QWidget* parent, const char* name, const QString& hint, const QIcon& icon) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setIcon(icon);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QHBoxLayout* ButtonRow(const QList<QToolButton*>& buttons) {
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    for (QToolButton* b : buttons) row->addWidget(b);
    row->addStretch();
    return row;
}

TCVLabel* Caption(QWidget* parent, const char* name, const QString& text) {
    auto* label = new TCVLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// A chooser: an editable label of the shared editor with a pick list (values typed or picked).
TCVLabel* Chooser(QWidget* parent, const char* name, TCVEditLabel* editor, const QStringList& strings) {
    auto* label = new TCVLabel(parent);
    label->setObjectName(name);
    label->SetHasCVExtension(true);
    TCVLabelExtension* ext = label->CVExtension();
    ext->SetCVShape(lshBottom);
    ext->SetCVStyle(lsSunk);
    ext->SetOpts(loCanEdit | loAutoHeight);
    TCVEditProperties* props = ext->CVEditProperties();
    props->SetEditor(editor);
    if (!strings.isEmpty()) {
        props->BtnType = ebPickUp;
        props->BtnAction = baPickUpStringList;
        props->Opts &= ~eoExtStrings;
        props->Strings = strings;
    }
    label->setMinimumWidth(150);
    label->setFixedHeight(ext->AutoHeight());
    return label;
}

// The value label without a field: free text.
void PlainValue(TCVLabel* label) {
    TCVLabelExtension* ext = label->CVExtension();
    ext->SetOpts(ext->Opts() & ~loCheckBox);
    TCVEditProperties* props = ext->CVEditProperties();
    props->BtnType = ebNone;
    props->BtnAction = baNone;
    props->EnterLimitation = elNone;
    props->Opts = (props->Opts | eoExtStrings) & ~eoNoKeyBoard;
    props->Strings.clear();
}

} // namespace

TCVDBFilterWCl::TCVDBFilterWCl(QWidget* parent) : QWidget(parent), Drag(new TCVListDrag(this)) {
    setObjectName("CVDBFilterWCl");
    BuildPanel();
    Drag->CanDrop = [this](QTreeWidget* s, QTreeWidget* t) { return s == oLVFavor && t == oLVFavor; };
    Drag->Drop = [this](QTreeWidget*, QTreeWidgetItem* item, QTreeWidget*, QTreeWidgetItem* before) {
        FinishRenaming();
        if (oLVFavor->indexOfTopLevelItem(item) >= 0) MoveFavourite(item, before);
        UpdateButtons();
    };
    Drag->AddList(oLVFavor);
    UpdateButtons();
}

TCVDBFilterWCl::~TCVDBFilterWCl() {
    // The labels leave the editor before it goes.
    for (TCVLabel* label : {oCVEL01, oCVEL02, oCVEL03}) label->SetHasCVExtension(false);
}

// --- Building ---

void TCVDBFilterWCl::BuildPanel() {
    Images = LoadDialogImages();
    oPnlFilter = new QWidget(this);
    oPnlFilter->setObjectName("oPnlFilter");
    oPC = new QTabWidget(oPnlFilter);
    oPC->setObjectName("oPC");
    oPC->addTab(BuildTreePage(), "Текущие");
    oPC->addTab(BuildFavouritesPage(), "Избранные");

    oBtnOK = new QPushButton("&OK", oPnlFilter);
    oBtnOK->setObjectName("oBtnOK");
    oBtnClose = new QPushButton("&Закрыть", oPnlFilter);
    oBtnClose->setObjectName("oBtnClose");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(oBtnOK);
    buttons->addWidget(oBtnClose);
    auto* panel = new QVBoxLayout(oPnlFilter);
    panel->addWidget(oPC);
    panel->addLayout(buttons);
    oPnlFilter->setMinimumSize(520, 400);

    connect(oBtnOK, &QPushButton::clicked, this, [this] { HostAccept(oPnlFilter); });
    connect(oBtnClose, &QPushButton::clicked, this, &TCVDBFilterWCl::CloseClick);
    connect(oPC, &QTabWidget::currentChanged, this, &TCVDBFilterWCl::UpdateButtons);
}

QWidget* TCVDBFilterWCl::BuildTreePage() {
    auto icon = [&](int index) { return DialogIcon(Images, index); };
    auto* page = new QWidget;
    page->setObjectName("TabSheet1");

    oTVFilter = new QTreeWidget(page);
    oTVFilter->setObjectName("oTVFilter");
    oTVFilter->setHeaderHidden(true);
    oTVFilter->setRootIsDecorated(false);
    oTVFilter->setItemsExpandable(false);
    oTVFilter->setSelectionMode(QAbstractItemView::SingleSelection);
    oTVFilter->setEditTriggers(QAbstractItemView::NoEditTriggers);
    oTVFilter->setIndentation(16);
    oTVFilter->setStyleSheet("QTreeView::branch { image: none; border-image: none; }");
    Root = AddTreeItem(nullptr, fiAnd, QString(), QString());
    // Always expanded: a collapse is undone at once.
    connect(oTVFilter, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { item->setExpanded(true); });
    connect(oTVFilter, &QTreeWidget::itemSelectionChanged, this, &TCVDBFilterWCl::UpdateButtons);
    oTVFilter->installEventFilter(this);

    oTBNodeAnd = MakeButton(page, "oTBNodeAnd", "Добавить узел \"И\"", icon(diAndNode));
    oTBNodeOr = MakeButton(page, "oTBNodeOr", "Добавить узел \"ИЛИ\"", icon(diOrNode));
    oTBAdd = MakeButton(page, "oTBAdd", "Добавить", icon(diAdd));
    oTBDel = MakeButton(page, "oTBDel", "Удалить", icon(diDelete));
    oTBClear = MakeButton(page, "oTBClear", "Очистить", icon(diClear));
    oTBFavor = MakeButton(page, "oTBFavor", "Добавить в избранное", icon(diFavourite));
    connect(oTBNodeAnd, &QToolButton::clicked, this, [this] { AddNodeClick(fiAnd); });
    connect(oTBNodeOr, &QToolButton::clicked, this, [this] { AddNodeClick(fiOr); });
    connect(oTBAdd, &QToolButton::clicked, this, &TCVDBFilterWCl::AddClick);
    connect(oTBDel, &QToolButton::clicked, this, &TCVDBFilterWCl::DelClick);
    connect(oTBClear, &QToolButton::clicked, this, &TCVDBFilterWCl::ClearClick);
    connect(oTBFavor, &QToolButton::clicked, this, &TCVDBFilterWCl::FavorClick);

    CVEditLabel1 = new TCVEditLabel(page);
    CVEditLabel1->setObjectName("CVEditLabel1");
    oCVL01 = Caption(page, "oCVL01", "Поле");
    oCVL02 = Caption(page, "oCVL02", "Условие");
    oCVL03 = Caption(page, "oCVL03", "Значение");
    oCVEL01 = Chooser(page, "oCVEL01", CVEditLabel1, {});
    oCVEL01->CVExtension()->CVEditProperties()->BtnType = ebPickUp;
    oCVEL01->CVExtension()->CVEditProperties()->BtnAction = baPickUpStringList;
    oCVEL01->CVExtension()->CVEditProperties()->Opts &= ~eoExtStrings;
    oCVEL02 = Chooser(page, "oCVEL02", CVEditLabel1, Conditions);
    // Only the listed conditions: picked, not typed.
    oCVEL02->CVExtension()->CVEditProperties()->Opts |= eoNoKeyBoard;
    oCVEL02->SetCaption(Conditions.first());
    oCVEL03 = Chooser(page, "oCVEL03", CVEditLabel1, {});
    PlainValue(oCVEL03);
    oCVEL01->CVExtension()->OnChange = [this](QLabel*) { FieldChanged(); };

    Edit1 = new QLineEdit(page);
    Edit1->setObjectName("Edit1");
    Edit1->setReadOnly(true);

    auto* choosers = new QGridLayout;
    choosers->setHorizontalSpacing(8);
    choosers->addWidget(oCVL01, 0, 0);
    choosers->addWidget(oCVL02, 0, 1);
    choosers->addWidget(oCVL03, 0, 2);
    choosers->addWidget(oCVEL01, 1, 0);
    choosers->addWidget(oCVEL02, 1, 1);
    choosers->addWidget(oCVEL03, 1, 2);
    choosers->setColumnStretch(0, 3);
    choosers->setColumnStretch(1, 1);
    choosers->setColumnStretch(2, 3);
    oCVEL02->setMinimumWidth(70);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(ButtonRow({oTBNodeAnd, oTBNodeOr, oTBAdd, oTBDel, oTBClear, oTBFavor}));
    layout->addWidget(oTVFilter, 1);
    layout->addLayout(choosers);
    layout->addWidget(Edit1);
    return page;
}

QWidget* TCVDBFilterWCl::BuildFavouritesPage() {
    auto icon = [&](int index) { return DialogIcon(Images, index); };
    auto* page = new QWidget;
    page->setObjectName("TabSheet2");
    oLVFavor = new QTreeWidget(page);
    oLVFavor->setObjectName("oLVFavor");
    oLVFavor->setColumnCount(2);
    oLVFavor->setHeaderLabels({"Название", "Условия"});
    oLVFavor->setRootIsDecorated(false);
    oLVFavor->setUniformRowHeights(true);
    oLVFavor->setSelectionMode(QAbstractItemView::SingleSelection);
    oLVFavor->setAllColumnsShowFocus(true);
    oLVFavor->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::SelectedClicked);
    oLVFavor->header()->setSectionsMovable(false);
    oLVFavor->header()->resizeSection(0, 150);
    oTBFavorUp = MakeButton(page, "oTBFavorUp", "Вверх", icon(diUp));
    oTBFavorDown = MakeButton(page, "oTBFavorDown", "Вниз", icon(diDown));
    oTBFavorDel = MakeButton(page, "oTBFavorDel", "Удалить", icon(diDelete));
    oTBFavorClear = MakeButton(page, "oTBFavorClear", "Очистить", icon(diClear));
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    for (QToolButton* b : {oTBFavorUp, oTBFavorDown, oTBFavorDel, oTBFavorClear}) column->addWidget(b);
    column->addStretch();
    auto* row = new QHBoxLayout(page);
    row->addWidget(oLVFavor, 1);
    row->addLayout(column);

    connect(oTBFavorUp, &QToolButton::clicked, this, [this] { FavorUpDownClick(-1); });
    connect(oTBFavorDown, &QToolButton::clicked, this, [this] { FavorUpDownClick(1); });
    connect(oTBFavorDel, &QToolButton::clicked, this, &TCVDBFilterWCl::FavorDelClick);
    connect(oTBFavorClear, &QToolButton::clicked, this, &TCVDBFilterWCl::FavorClearClick);
    connect(oLVFavor, &QTreeWidget::itemChanged, this, &TCVDBFilterWCl::FavouriteRenamed);
    connect(oLVFavor, &QTreeWidget::itemSelectionChanged, this, &TCVDBFilterWCl::UpdateButtons);
    return page;
}

bool TCVDBFilterWCl::eventFilter(QObject* watched, QEvent* event) {
    // From the keyboard: Delete removes the selected node of the tree.
    if (watched == oTVFilter && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        DelClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// --- Fields, setup and the result ---

void TCVDBFilterWCl::ClearFields() {
    FieldCaptions.clear();
    FieldNames.clear();
}

void TCVDBFilterWCl::AddField(const std::string& caption, const std::string& fieldName) {
    FieldCaptions << QString::fromStdString(caption);
    FieldNames << QString::fromStdString(fieldName);
}

void TCVDBFilterWCl::FieldsFilled() {
    oCVEL01->CVExtension()->CVEditProperties()->Strings = FieldCaptions;
    if (!FieldCaptions.contains(oCVEL01->Caption())) {
        oCVEL03->SetCaption(QString());
        oCVEL01->SetCaption(FieldCaptions.isEmpty() ? QString() : FieldCaptions.first());
    }
}

void TCVDBFilterWCl::Setup(TCVDSCenter* center, TDataSet* dataSet, TFilters& favourites, const TFilter& current) {
    Filling = true;
    Center = center;
    DataSet = dataSet;
    Favourites = &favourites;
    qDeleteAll(Root->takeChildren());
    oLVFavor->clear();
    if (dataSet && dataSet->Active()) FillTree(Root, current.RootItem());
    oTVFilter->expandAll();
    for (int i = 0; i < favourites.Count(); ++i) AddFavouriteRow(favourites.Item(i));
    if (!SelectedNode()) Highlight(oTVFilter, Root);
    if (oLVFavor->topLevelItemCount() > 0 && !Selected(oLVFavor)) Highlight(oLVFavor, oLVFavor->topLevelItem(0));
    Filling = false;
    // The value is set up afresh for this controller's field.
    ShownField = oCVEL01->Caption();
    FieldChanged();
    UpdateButtons();
}

void TCVDBFilterWCl::GetResult(TFilter& filter) {
    FinishRenaming();
    filter.Clear();
    filter.Name.clear();
    if (oPC->currentIndex() == 0) TreeToFilter(Root, filter, nullptr);
    else if (const TFilter* favourite = FavouriteOf(Selected(oLVFavor))) filter.Assign(*favourite);
}

void TCVDBFilterWCl::Release() {
    Filling = true;
    oLVFavor->clear();
    Filling = false;
    Center = nullptr;
    DataSet = nullptr;
    Favourites = nullptr;
}

void TCVDBFilterWCl::FillTree(QTreeWidgetItem* parent, const TFilterItem& item) {
    for (int i = 0; i < item.ChildCount(); ++i) {
        const TFilterItem& child = *item.Child(i);
        if (child.IsNode()) {
            FillTree(AddTreeItem(parent, child.Kind, QString(), QString()), child);
        } else if (!child.FieldName.empty() && DataSet->FindField(child.FieldName)) {
            const TField* field = DataSet->FindField(child.FieldName);
            AddTreeItem(parent, child.Kind, QString::fromStdString(field->FieldName()),
                        QString::fromStdString(child.Value));
        }
    }
}

void TCVDBFilterWCl::TreeToFilter(const QTreeWidgetItem* parent, TFilter& filter, TFilterItem* into) const {
    for (int i = 0; i < parent->childCount(); ++i) {
        const QTreeWidgetItem* node = parent->child(i);
        const auto kind = uint8_t(node->data(0, KindRole).toInt());
        if (IsCondition(node))
            filter.AddCond(kind, node->data(0, ValueRole).toString().toStdString(), into,
                           node->data(0, FieldRole).toString().toStdString());
        else TreeToFilter(node, filter, filter.AddNode(kind, into));
    }
}

// --- The tree ---

QTreeWidgetItem* TCVDBFilterWCl::AddTreeItem(QTreeWidgetItem* parent, uint8_t kind, const QString& fieldName,
                                             const QString& value) {
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(oTVFilter);
    node->setData(0, KindRole, int(kind));
    const bool condition = kind > fiAnd;
    if (condition) {
        node->setData(0, FieldRole, fieldName);
        node->setData(0, ValueRole, value);
        node->setText(0, NodeText(kind, fieldName, value));
    }
    node->setIcon(0, DialogIcon(Images, condition ? diCondition : kind == fiAnd ? diAndNode : diOrNode));
    node->setExpanded(true);
    return node;
}

QString TCVDBFilterWCl::NodeText(uint8_t kind, const QString& fieldName, const QString& value) const {
    QString name = fieldName;
    const int index = int(FieldNames.indexOf(fieldName));
    if (index >= 0) name = FieldCaptions[index];
    else if (const TField* field = DataSet ? DataSet->FindField(fieldName.toStdString()) : nullptr)
        name = QString::fromStdString(field->DisplayName());
    return name + " " + QString::fromStdString(TFilterItem::KindText(kind)) + " '" + value + "'";
}

bool TCVDBFilterWCl::IsCondition(const QTreeWidgetItem* node) { return node->data(0, KindRole).toInt() > fiAnd; }

QTreeWidgetItem* TCVDBFilterWCl::SelectedNode() const { return Selected(oTVFilter); }

QString TCVDBFilterWCl::ChosenFieldName() const {
    const int index = int(FieldCaptions.indexOf(oCVEL01->Caption()));
    return index >= 0 ? FieldNames[index] : QString();
}

const TField* TCVDBFilterWCl::ChosenField() const {
    const QString name = ChosenFieldName();
    return DataSet && !name.isEmpty() && DataSet->Active() ? DataSet->FindField(name.toStdString()) : nullptr;
}

void TCVDBFilterWCl::FieldChanged() {
    const QString text = oCVEL01->Caption();
    if (text != ShownField) {
        ShownField = text;
        oCVEL03->SetCaption(QString());
    }
    const TField* field = ChosenField();
    if (field && Center) Center->SetupLabelExtension(oCVEL03->CVExtension(), field);
    else PlainValue(oCVEL03);
    UpdateButtons();
}

void TCVDBFilterWCl::AddNodeClick(uint8_t kind) {
    QTreeWidgetItem* parent = SelectedNode();
    if (!parent || IsCondition(parent)) return;
    Highlight(oTVFilter, AddTreeItem(parent, kind, QString(), QString()));
    UpdateButtons();
}

void TCVDBFilterWCl::AddClick() {
    QTreeWidgetItem* parent = SelectedNode();
    const QString fieldName = ChosenFieldName();
    if (!parent || IsCondition(parent) || fieldName.isEmpty()) return;
    const int chosen = int(Conditions.indexOf(oCVEL02->Caption()));
    const auto kind = uint8_t(chosen < 0 ? fiEqual : fiEqual + chosen);
    const QString value = oCVEL03->Caption();
    // A value the field cannot take is refused here, before it reaches a search.
    if (Center) {
        const std::string error = Center->CheckValue(ChosenField(), kind, value.toStdString());
        if (!error.empty()) {
            ShowMessageBox(TCVDSCenter::ValueErrorsText({error}), "Ошибка", MB_OK | MB_ICONERROR);
            return;
        }
    }
    AddTreeItem(parent, kind, fieldName, value);
    UpdateButtons();
}

void TCVDBFilterWCl::DelClick() {
    QTreeWidgetItem* node = SelectedNode();
    if (!node || node == Root) return;
    QTreeWidgetItem* parent = node->parent();
    const int at = parent->indexOfChild(node);
    delete node;
    const int count = parent->childCount();
    Highlight(oTVFilter, count > 0 ? parent->child(qMin(at, count - 1)) : parent);
    UpdateButtons();
}

void TCVDBFilterWCl::ClearClick() {
    qDeleteAll(Root->takeChildren());
    Highlight(oTVFilter, Root);
    UpdateButtons();
}

void TCVDBFilterWCl::CloseClick() {
    // A value still in editing is ended first.
    if (CVEditLabel1->hasFocus() && GetEditedLabel(CVEditLabel1) == oCVEL03) oBtnClose->setFocus();
    HostReject(oPnlFilter);
}

void TCVDBFilterWCl::UpdateButtons() {
    const QTreeWidgetItem* node = SelectedNode();
    const bool canHold = node && !IsCondition(node);
    oTBNodeAnd->setEnabled(canHold);
    oTBNodeOr->setEnabled(canHold);
    oTBAdd->setEnabled(canHold && !ChosenFieldName().isEmpty());
    oTBDel->setEnabled(node && node != Root);
    const bool any = Root->childCount() > 0;
    oTBClear->setEnabled(any);
    oTBFavor->setEnabled(any);

    const QTreeWidgetItem* favourite = Selected(oLVFavor);
    const int at = favourite ? oLVFavor->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(favourite)) : -1;
    const int count = oLVFavor->topLevelItemCount();
    oTBFavorUp->setEnabled(favourite && at > 0);
    oTBFavorDown->setEnabled(favourite && at < count - 1);
    oTBFavorDel->setEnabled(favourite != nullptr);
    oTBFavorClear->setEnabled(count > 0);
    oBtnOK->setEnabled(oPC->currentIndex() == 0 || favourite != nullptr);

    TFilter described;
    TreeToFilter(Root, described, nullptr);
    Edit1->setText(QString::fromStdString(described.Describe(DataSet)));
    Edit1->setCursorPosition(0);
}

// --- Favourites ---

QTreeWidgetItem* TCVDBFilterWCl::Selected(const QTreeWidget* list) {
    const QList<QTreeWidgetItem*> rows = list->selectedItems();
    return rows.isEmpty() ? nullptr : rows.first();
}

void TCVDBFilterWCl::Highlight(QTreeWidget* list, QTreeWidgetItem* item) {
    if (!item) return;
    list->setCurrentItem(item);
    item->setSelected(true);
    list->scrollToItem(item);
}

QTreeWidgetItem* TCVDBFilterWCl::AddFavouriteRow(TFilter* item) {
    if (item->Name.empty()) item->Name = Unnamed;
    const bool filling = Filling;
    Filling = true;
    auto* row = new QTreeWidgetItem(oLVFavor);
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    row->setData(0, ItemRole, QVariant::fromValue(quintptr(item)));
    row->setText(0, QString::fromStdString(item->Name));
    row->setText(1, QString::fromStdString(item->Describe(DataSet)));
    Filling = filling;
    return row;
}

TFilter* TCVDBFilterWCl::FavouriteOf(const QTreeWidgetItem* row) {
    return row ? reinterpret_cast<TFilter*>(row->data(0, ItemRole).value<quintptr>()) : nullptr;
}

void TCVDBFilterWCl::MoveFavourite(QTreeWidgetItem* row, QTreeWidgetItem* before) {
    if (row == before) return;
    const bool filling = Filling;
    Filling = true;
    oLVFavor->takeTopLevelItem(oLVFavor->indexOfTopLevelItem(row));
    int at = before ? oLVFavor->indexOfTopLevelItem(before) : -1;
    if (at < 0) at = oLVFavor->topLevelItemCount();
    oLVFavor->insertTopLevelItem(at, row);
    if (Favourites) Favourites->Move(FavouriteOf(row), at);
    Filling = filling;
    Highlight(oLVFavor, row);
}

void TCVDBFilterWCl::FinishRenaming() {
    // The name editor lives in the list's viewport; taking the focus from it ends the edit.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (w == oLVFavor->viewport()) {
            oLVFavor->setFocus();
            return;
        }
}

void TCVDBFilterWCl::FavorClick() {
    FinishRenaming();
    if (!Favourites || Root->childCount() == 0) return;
    auto item = std::make_unique<TFilter>();
    TreeToFilter(Root, *item, nullptr);
    TFilter* added = Favourites->Add(std::move(item));
    oPC->setCurrentIndex(1);
    QTreeWidgetItem* row = AddFavouriteRow(added);
    Highlight(oLVFavor, row);
    oLVFavor->setFocus();
    oLVFavor->editItem(row, 0);
    UpdateButtons();
}

void TCVDBFilterWCl::FavorUpDownClick(int step) {
    FinishRenaming();
    QTreeWidgetItem* row = Selected(oLVFavor);
    if (!row) return;
    const int to = oLVFavor->indexOfTopLevelItem(row) + step;
    if (to < 0 || to >= oLVFavor->topLevelItemCount()) return;
    MoveFavourite(row, step < 0 ? oLVFavor->topLevelItem(to) : oLVFavor->topLevelItem(to + 1));
    UpdateButtons();
}

void TCVDBFilterWCl::FavouriteRenamed(QTreeWidgetItem* row, int column) {
    if (Filling || column != 0) return;
    TFilter* item = FavouriteOf(row);
    if (!item) return;
    QString name = row->text(0);
    if (name.isEmpty()) {
        name = Unnamed;
        Filling = true;
        row->setText(0, name);
        Filling = false;
    }
    item->Name = name.toStdString();
}

void TCVDBFilterWCl::FavorDelClick() {
    FinishRenaming();
    QTreeWidgetItem* row = Selected(oLVFavor);
    if (!row || !Favourites) return;
    if (ShowMessageBox("Удалить?", "Вопрос", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    Favourites->Delete(Favourites->IndexOf(FavouriteOf(row)));
    const int at = oLVFavor->indexOfTopLevelItem(row);
    delete row;
    const int count = oLVFavor->topLevelItemCount();
    if (count > 0) Highlight(oLVFavor, oLVFavor->topLevelItem(qMin(at, count - 1)));
    UpdateButtons();
}

void TCVDBFilterWCl::FavorClearClick() {
    FinishRenaming();
    if (!Favourites || oLVFavor->topLevelItemCount() == 0) return;
    if (ShowMessageBox("Очистить?", "Вопрос", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    oLVFavor->clear();
    Favourites->Clear();
    UpdateButtons();
}
