/*
 * Builds and runs the panel where a user composes a filter as a tree of AND/OR nodes and
 * conditions, or picks a stored favourite. Setup copies the current TFilter into tree items, which
 * keep kind, field name and value in data roles; the buttons and choosers edit those items.
 * TreeToFilter turns them back into a TFilter for GetResult, for a new favourite and for the
 * description line. Changes to the tree end in UpdateButtons, which derives the button states and
 * that line from it. The field lists must be filled before Setup, because tree texts take their
 * captions from them.
 */
#include "framework/TCVDBFilterWCl.h"

#include "framework/TCVDSCenter.h"
#include "framework/TCVDialogHost.h"
#include "framework/TCVFavourites.h"
#include "framework/TCVImages.h"
#include "framework/TFilters.h"
#include "framework/TreeRows.h"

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
// The condition chooser's entries; entry i stands for kind i + 2.
const QStringList Conditions = {"=", "<>", "<", "<=", ">", ">=", "маска"};

// The parent owns the button. TabFocus lets the keyboard reach it, while a mouse click leaves the
// focus where it was, for instance in the tree.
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
    // Resets what the setup for an earlier field may have left: check box, button, entry limit,
    // blocked keyboard and pick strings. Otherwise a number limit, say, would outlast its field.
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

// BuildPanel comes first, since TCVFavourites takes the list and buttons it creates. UpdateButtons
// uses both Favourites and the panel's controls, so its first call comes last.
TCVDBFilterWCl::TCVDBFilterWCl(QWidget* parent) : QWidget(parent) {
    setObjectName("CVDBFilterWCl");
    BuildPanel();
    Favourites = new TCVFavourites(oLVFavor, oTBFavorUp, oTBFavorDown, oTBFavorDel, oTBFavorClear, this);
    Favourites->Changed = [this] { UpdateButtons(); };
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
    // The order of the pages matters: GetResult and UpdateButtons take index 0 for the tree, and
    // FavorClick switches to index 1 for the favourites.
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
    // Must follow the addTab calls: adding the first page already emits currentChanged, and
    // UpdateButtons would then run before Favourites exists.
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
    // Chooser was given an empty list and so set no pick button; FieldsFilled supplies the strings
    // later.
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
    // Lowers the minimum of 150 that Chooser set, so this column can stay narrow.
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
    return page;
}

// Returning true keeps the tree from handling the key as well. That also holds when DelClick does
// nothing, as with the root selected.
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

// The two lists grow together and are matched by index in ChosenFieldName and NodeText, so neither
// may change alone. Captions are not checked for duplicates: a lookup by caption finds the first.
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

// Center and DataSet are kept as plain pointers until Release or the next Setup, so both objects
// must live that long. DataSet is stored before FillTree runs, which looks fields up through it.
void TCVDBFilterWCl::Setup(TCVDSCenter* center, TDataSet* dataSet, TFilters& favourites, const TFilter& current) {
    Center = center;
    DataSet = dataSet;
    qDeleteAll(Root->takeChildren());
    if (dataSet && dataSet->Active()) FillTree(Root, current.RootItem());
    oTVFilter->expandAll();
    Favourites->Setup(favourites, dataSet, true);
    if (!SelectedNode()) HighlightRow(oTVFilter, Root);
    // The value is set up afresh for this controller's field.
    ShownField = oCVEL01->Caption();
    // ShownField already equals the caption, so this call keeps the value text and just renews the
    // label's setup.
    FieldChanged();
    UpdateButtons();
}

// A rename in progress is ended first, so the name is settled before a favourite is copied. The
// target is emptied before either branch; with no favourite selected it stays empty.
void TCVDBFilterWCl::GetResult(TFilter& filter) {
    Favourites->FinishRenaming();
    filter.Clear();
    filter.Name.clear();
    // nullptr stands for the top level: the root's children go straight into the filter, and the
    // root item is not written itself.
    if (oPC->currentIndex() == 0) TreeToFilter(Root, filter, nullptr);
    else if (const TFilter* favourite = Favourites->Selected<TFilter>()) filter.Assign(*favourite);
}

void TCVDBFilterWCl::Release() {
    Favourites->Release();
    Center = nullptr;
    DataSet = nullptr;
}

// Needs a non-null DataSet, which Setup ensures. A condition whose field the dataset lacks is
// dropped without a message, while its parent node stays even if left empty. The result of OK then
// lacks that condition too.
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

// The reverse of FillTree, depth first and in sibling order. For an OR node under the root holding
// A = '1' and A = '2', it calls AddNode(fiOr, nullptr), then AddCond twice with the returned node.
// A node without children is written too.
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
    // Kinds up to fiAnd are nodes; higher ones are conditions. IsCondition applies the same test
    // to the stored role.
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

// Takes the chooser's caption, else the dataset's display name, else the raw field name, so a
// field that the chooser does not offer still gets a text.
QString TCVDBFilterWCl::NodeText(uint8_t kind, const QString& fieldName, const QString& value) const {
    QString name = fieldName;
    const int index = int(FieldNames.indexOf(fieldName));
    if (index >= 0) name = FieldCaptions[index];
    else if (const TField* field = DataSet ? DataSet->FindField(fieldName.toStdString()) : nullptr)
        name = QString::fromStdString(field->DisplayName());
    return name + " " + QString::fromStdString(TFilterItem::KindText(kind)) + " '" + value + "'";
}

bool TCVDBFilterWCl::IsCondition(const QTreeWidgetItem* node) { return node->data(0, KindRole).toInt() > fiAnd; }

QTreeWidgetItem* TCVDBFilterWCl::SelectedNode() const { return SelectedRow(oTVFilter); }

// Empty when the chooser's text is not a listed caption, which is possible because it can also be
// typed. AddClick then refuses to add.
QString TCVDBFilterWCl::ChosenFieldName() const {
    const int index = int(FieldCaptions.indexOf(oCVEL01->Caption()));
    return index >= 0 ? FieldNames[index] : QString();
}

// Also needs an active dataset, so this can be null while ChosenFieldName gives a name.
const TField* TCVDBFilterWCl::ChosenField() const {
    const QString name = ChosenFieldName();
    return DataSet && !name.isEmpty() && DataSet->Active() ? DataSet->FindField(name.toStdString()) : nullptr;
}

// Runs on a change of the field chooser and from Setup. The value is cleared when the text differs
// from ShownField, so a value entered for one field is not carried to another.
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

// The new node is highlighted, so the next addition goes inside it. A condition is refused as
// parent.
void TCVDBFilterWCl::AddNodeClick(uint8_t kind) {
    QTreeWidgetItem* parent = SelectedNode();
    if (!parent || IsCondition(parent)) return;
    HighlightRow(oTVFilter, AddTreeItem(parent, kind, QString(), QString()));
    UpdateButtons();
}

// Unlike AddNodeClick, this leaves the parent highlighted, so several conditions can be added to
// it in a row.
void TCVDBFilterWCl::AddClick() {
    QTreeWidgetItem* parent = SelectedNode();
    const QString fieldName = ChosenFieldName();
    if (!parent || IsCondition(parent) || fieldName.isEmpty()) return;
    const int chosen = int(Conditions.indexOf(oCVEL02->Caption()));
    // The entry's index gives the kind: "<=" is entry 3, hence fiEqual + 3. A text not in the list
    // counts as "=".
    const auto kind = uint8_t(chosen < 0 ? fiEqual : fiEqual + chosen);
    const QString value = oCVEL03->Caption();
    // A value the field cannot take is refused here, before it reaches a search.
    if (Center) {
        // An empty string means the value is accepted. On an error the tree stays unchanged, as
        // the item is made afterwards.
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
    // Deleting the item also removes it from its parent and deletes its subtree, so its position
    // is read before this line.
    delete node;
    const int count = parent->childCount();
    // Picks the item that moved into the gap, else the new last one, else the parent. Deleting
    // index 2 of three children leaves count 2 and picks min(2, 1) = 1.
    HighlightRow(oTVFilter, count > 0 ? parent->child(qMin(at, count - 1)) : parent);
    UpdateButtons();
}

void TCVDBFilterWCl::ClearClick() {
    qDeleteAll(Root->takeChildren());
    HighlightRow(oTVFilter, Root);
    UpdateButtons();
}

void TCVDBFilterWCl::CloseClick() {
    // A value still in editing is ended first.
    if (CVEditLabel1->hasFocus() && GetEditedLabel(CVEditLabel1) == oCVEL03) oBtnClose->setFocus();
    HostReject(oPnlFilter);
}

// Recomputes the states from scratch, so repeated calls do no harm. It has to be called after
// changes that leave the selection alone, such as a condition added by AddClick.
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

    Favourites->UpdateButtons();
    // On the tree page OK is allowed even with an empty tree, which gives an empty filter; a
    // favourite has to be selected.
    oBtnOK->setEnabled(oPC->currentIndex() == 0 || Favourites->HasSelected());

    // Uses the same conversion as GetResult, so the line shown describes what OK on the tree page
    // returns.
    TFilter described;
    TreeToFilter(Root, described, nullptr);
    Edit1->setText(QString::fromStdString(described.Describe(DataSet)));
    Edit1->setCursorPosition(0);
}

// --- Favourites ---

void TCVDBFilterWCl::FavorClick() {
    Favourites->FinishRenaming();
    if (!Favourites->HasList() || Root->childCount() == 0) return;
    auto item = std::make_unique<TFilter>();
    // A separate copy, handed over by move below: later changes to the tree do not reach the
    // favourite.
    TreeToFilter(Root, *item, nullptr);
    oPC->setCurrentIndex(1);
    Favourites->Add(std::move(item));
    UpdateButtons();
}
