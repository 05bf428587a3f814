/*
 * Builds the record actions from one descriptor table and keeps them in step with a record
 * controller. Clicks, shortcuts and drop-down entries all arrive in ItemClick as an integer tag,
 * which is turned into a call on the controller, its dataset or the grid. In the other direction,
 * the controller's notifications lead to RefreshItems, which works out afresh what is shown and
 * enabled. The controller is held as a plain pointer, so the toolbar must stay registered as its
 * listener to learn when it is destroyed.
 */
#include "framework/TCVDBToolBar.h"

#include "framework/TCVCustomDBGrid.h"
#include "framework/TCVDSCenter.h"
#include "framework/TCVFrameworkSettings.h"
#include "framework/TCVImages.h"
#include "framework/TCVShortCuts.h"
#include "framework/TCvDbConfWCl.h"

#include "db/TDataSet.h"

#include <QMenu>
#include <QToolButton>

// Indexed by TCVDBToolBarItem, so the rows must stand in the order of that enumeration. Picture
// and shortcut numbers are separate: "Найти дальше" has picture 5 but shortcut 6.
const std::array<TCVDBToolBarItemDesc, ToolBarItemCount> ToolBarItemDescs = {{
    {"oTBIRecordNew", "Новая запись", 0, 1},
    {"oTBIRecordEdit", "Редактировать запись", 1, 2},
    {"oTBIRecordOpen", "Открыть", 16, 16},
    {"oTBIRecordView", "Просмотр", 13, 13},
    {"oTBIRecordPrintRec", "Печать записи", 14, 14},
    {"oTBIRecordPrintAll", "Печать всего", 15, 15},
    {"oTBIRecordDel", "Удалить запись", 2, 3},
    {"oTBIRecordSepa1", "", -1, -1},
    {"oTBIRecordPost", "Фиксировать изменения", 10, 11},
    {"oTBIRecordCancel", "Отменить изменения", 11, 12},
    {"oTBIRecordSepa2", "", -1, -1},
    {"oTBIRecordOrderDlg", "Сортировка...", 3, 4},
    {"oTBIRecordFindDlg", "Поиск...", 4, 5},
    {"oTBIRecordFindNext", "Найти дальше", 5, 6},
    {"oTBIRecordFindPrev", "Найти прежде", 12, 7},
    {"oTBIRecordFilterDlg", "Фильтр...", 6, 8},
    {"oTBIRecordDelFilter", "Снять фильтр", 7, 9},
    {"oTBIRecordFieldFind", "Поиск по полю...", 9, 10},
    {"oTBIRecordConfig", "Настройка...", 17, 0},
}};

namespace {

// The filter item's picture while a filter is on; no row of the table above uses it.
constexpr int FilteredImage = 8;

// The static pointer is weak and does not keep the strip alive. Once the last toolbar has released
// it, lock() gives null and the next toolbar loads the pictures again.
std::shared_ptr<const QList<QPixmap>> SharedImages() {
    static std::weak_ptr<const QList<QPixmap>> shared;
    std::shared_ptr<const QList<QPixmap>> strip = shared.lock();
    if (!strip) {
        strip = std::make_shared<const QList<QPixmap>>(LoadToolBarImages());
        shared = strip;
    }
    return strip;
}

bool IsSeparator(int item) { return item == tbiRecordSepa1 || item == tbiRecordSepa2; }

// An item added here also needs its case in FillDropDown, which fills the list, and in the
// drop-down branch of ItemClick.
bool HasDropDown(int item) {
    return item == tbiRecordOrderDlg || item == tbiRecordFindDlg || item == tbiRecordFilterDlg;
}

} // namespace

TCVDBToolBar::TCVDBToolBar(QWidget* parent) : QToolBar(parent), Images(SharedImages()) {
    setObjectName("CVDBToolBar");
    setWindowTitle("Запись");
    RegisterColumnDialog();
    for (int i = 0; i < ToolBarItemCount; ++i) {
        const TCVDBToolBarItemDesc& desc = ToolBarItemDescs[size_t(i)];
        auto* action = new QAction(this);
        // Stored before SetItemImage is called, since that finds the action through Items and
        // returns on a null entry.
        Items[size_t(i)] = action;
        action->setObjectName(desc.Name);
        action->setData(i);
        if (IsSeparator(i)) {
            action->setSeparator(true);
        } else {
            action->setText(desc.Caption);
            action->setToolTip(desc.Caption);
            SetItemImage(TCVDBToolBarItem(i), desc.Image);
            connect(action, &QAction::triggered, this, [this, i] { ItemClick(i); });
        }
        if (HasDropDown(i)) {
            auto* menu = new QMenu(this);
            menu->setObjectName(QString(desc.Name) + "Menu");
            connect(menu, &QMenu::aboutToShow, this, [this, i] { FillDropDown(TCVDBToolBarItem(i)); });
            action->setMenu(menu);
            Menus[size_t(i)] = menu;
        }
        // The tool button exists only once the action has been added, so its popup mode is set
        // afterwards. MenuButtonPopup leaves the click on the button to the item itself and opens
        // the list from the arrow.
        addAction(action);
        if (HasDropDown(i))
            if (auto* button = qobject_cast<QToolButton*>(widgetForAction(action)))
                button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    RefreshItems();
}

TCVDBToolBar::~TCVDBToolBar() {
    // Without this the controller would go on notifying a destroyed toolbar. Center is already
    // null if the controller went first.
    if (Center) Center->RemoveListener(this);
}

void TCVDBToolBar::SetDSCenter(TCVDSCenter* center) {
    // Setting the same controller again must not register the toolbar twice, because AddListener
    // does not look for duplicates.
    if (center != Center) {
        if (Center) Center->RemoveListener(this);
        Center = center;
        if (Center) Center->AddListener(this);
    }
    RefreshItems();
}

// Null once the grid has been destroyed, as Grid is a QPointer.
TCVCustomDBGrid* TCVDBToolBar::DbGrid() const { return Grid.data(); }

void TCVDBToolBar::SetDbGrid(TCVCustomDBGrid* grid) { Grid = grid; }

void TCVDBToolBar::SetItemSet(TCVDBToolBarItems value) {
    if (value == Set) return;
    Set = value;
    RefreshItems();
}

// Switching off assigns an empty key sequence, which removes the shortcut and brings the tool tip
// back to the bare caption. Call it again if the shortcut table changes, because the keys are
// copied into the actions here.
void TCVDBToolBar::SetProcessShortCuts(bool value) {
    ShortCuts = value;
    for (int i = 0; i < ToolBarItemCount; ++i) {
        QAction* action = Items[size_t(i)];
        const TCVDBToolBarItemDesc& desc = ToolBarItemDescs[size_t(i)];
        if (IsSeparator(i)) continue;
        const QKeySequence key = value ? DBShortCut(desc.ShortCut).ShortCut : QKeySequence();
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        const QString caption = desc.Caption;
        action->setToolTip(key.isEmpty() ? caption : caption + " (" + key.toString(QKeySequence::NativeText) + ")");
    }
}

QMenu* TCVDBToolBar::DropDown(TCVDBToolBarItem item) const { return Menus[size_t(item)]; }

void TCVDBToolBar::SetItemImage(TCVDBToolBarItem item, int image) {
    QAction* action = Items[size_t(item)];
    if (!action) return;
    // An index outside the strip, such as -1, gives an empty icon; the property still records the
    // index asked for.
    action->setIcon(image >= 0 && image < Images->size() ? QIcon((*Images)[image]) : QIcon());
    action->setProperty("imageIndex", image);
}

// The kind of event does not matter, as RefreshItems derives the whole state from the controller.
void TCVDBToolBar::CenterEvent(TCVDSCenter&, TCenterEvent) { RefreshItems(); }

void TCVDBToolBar::CenterDestroyed(TCVDSCenter& center) {
    if (Center != &center) return;
    // Cleared before the refresh, so that RefreshItems takes its path without a controller and
    // does not query one that is being destroyed. RemoveListener is not needed, since the
    // controller empties its list itself.
    Center = nullptr;
    RefreshItems();
}

// Enabling and showing from the controller's options and the dataset's state.
void TCVDBToolBar::RefreshItems() {
    if (!Items[0]) return;
    auto inSet = [this](int item) { return (Set & (1u << item)) != 0; };
    TDataSet* ds = Center ? Center->DataSet() : nullptr;
    // Without an open dataset the options are not consulted: the items of the set stay visible but
    // disabled. The filter picture is reset here because the return skips the last line of the
    // method.
    if (!Center || !ds || !ds->Active()) {
        for (int i = 0; i < ToolBarItemCount; ++i) {
            Items[size_t(i)]->setEnabled(false);
            Items[size_t(i)]->setVisible(inSet(i));
        }
        SetItemImage(tbiRecordFilterDlg, ToolBarItemDescs[tbiRecordFilterDlg].Image);
        return;
    }
    const TDataSetState state = ds->State();
    const bool browse = state == dsBrowse;
    const bool editing = state == dsEdit || state == dsInsert;
    const bool notEmpty = !ds->IsEmpty();
    auto opt = [this](TDsOpt option) { return Center->HasOpt(option); };
    std::array<bool, ToolBarItemCount> enabled{};
    std::array<bool, ToolBarItemCount> visible{};
    for (int i = 0; i < ToolBarItemCount; ++i) visible[size_t(i)] = inSet(i);
    // Of the actions that need the browse state, adding and the column settings are also enabled
    // on an empty dataset; the others need a current record.
    enabled[tbiRecordAdd] = opt(dsoCanNew) && browse;
    enabled[tbiRecordEdit] = opt(dsoCanEdit) && notEmpty && browse;
    enabled[tbiRecordOpen] = opt(dsoCanOpen) && notEmpty && browse;
    enabled[tbiRecordView] = opt(dsoCanView) && notEmpty && browse;
    enabled[tbiRecordPrintRec] = opt(dsoCanPrintRec) && notEmpty && browse;
    enabled[tbiRecordPrintAll] = opt(dsoCanPrintAll) && notEmpty && browse;
    enabled[tbiRecordDel] = opt(dsoCanDelete) && notEmpty && browse;
    // Post and cancel are the counterpart of the browse actions: they are enabled only while a
    // record is being edited or inserted in place.
    enabled[tbiRecordPost] = opt(dsoInplaceEdit) && editing;
    enabled[tbiRecordCancel] = enabled[tbiRecordPost];
    enabled[tbiRecordOrderDlg] = opt(dsoOrderDlg);
    // Without its option the order item disappears instead of turning grey. The find item below
    // also stays visible on an empty dataset, where it is only disabled.
    visible[tbiRecordOrderDlg] = inSet(tbiRecordOrderDlg) && enabled[tbiRecordOrderDlg];
    enabled[tbiRecordFindDlg] = opt(dsoFindDlg) && notEmpty;
    visible[tbiRecordFindDlg] = inSet(tbiRecordFindDlg) && opt(dsoFindDlg);
    enabled[tbiRecordFindNext] = Center->CanFindNext();
    enabled[tbiRecordFindPrev] = enabled[tbiRecordFindNext];
    // Reads the visibility of the find item, so that must be settled first. Taking
    // tbiRecordFindDlg out of the set therefore also hides find next, find previous and field
    // search, even if their own bits are set.
    visible[tbiRecordFindNext] = inSet(tbiRecordFindNext) && visible[tbiRecordFindDlg];
    visible[tbiRecordFindPrev] = inSet(tbiRecordFindPrev) && visible[tbiRecordFindDlg];
    enabled[tbiRecordFilterDlg] = opt(dsoFilterDlg);
    visible[tbiRecordFilterDlg] = inSet(tbiRecordFilterDlg) && enabled[tbiRecordFilterDlg];
    enabled[tbiRecordDelFilter] = Center->IsFiltered();
    visible[tbiRecordDelFilter] = inSet(tbiRecordDelFilter) && visible[tbiRecordFilterDlg];
    enabled[tbiRecordFieldFind] = true;
    visible[tbiRecordFieldFind] = inSet(tbiRecordFieldFind) && visible[tbiRecordFindDlg];
    enabled[tbiRecordConfig] = opt(dsoConfigDlg) && browse;
    // Separators last: each needs a shown item before and after it.
    for (int sep : {int(tbiRecordSepa1), int(tbiRecordSepa2)}) {
        bool before = false;
        bool after = false;
        for (int i = 0; i < ToolBarItemCount; ++i) {
            // Separators do not count as neighbours. With the default set, separator 10 has add
            // (0) before it and columns (18) after it, so it is shown.
            if (IsSeparator(i) || !visible[size_t(i)]) continue;
            (i < sep ? before : after) = true;
        }
        visible[size_t(sep)] = inSet(sep) && before && after;
    }
    for (int i = 0; i < ToolBarItemCount; ++i) {
        Items[size_t(i)]->setEnabled(enabled[size_t(i)]);
        Items[size_t(i)]->setVisible(visible[size_t(i)]);
    }
    SetItemImage(tbiRecordFilterDlg, Center->IsFiltered() ? FilteredImage : ToolBarItemDescs[tbiRecordFilterDlg].Image);
}

void TCVDBToolBar::FillDropDown(TCVDBToolBarItem item) {
    QMenu* menu = Menus[size_t(item)];
    if (!menu) return;
    // Emptied on each opening, so that renamed or removed entries do not linger; without a
    // controller the list stays empty.
    menu->clear();
    if (!Center) return;
    int count = 0;
    if (item == tbiRecordOrderDlg) count = Center->SortCount();
    else if (item == tbiRecordFindDlg) count = Center->FindCount();
    else if (item == tbiRecordFilterDlg) count = Center->FilterCount();
    for (int i = 0; i < count; ++i) {
        const std::string name = item == tbiRecordOrderDlg  ? Center->SortName(i)
                                 : item == tbiRecordFindDlg ? Center->FindName(i)
                                                            : Center->FilterName(i);
        QAction* entry = menu->addAction(QString::fromStdString(name));
        // The third saved filter (i = 2) of item 15 gets 15 + 3 * 256 = 783. ItemClick takes it
        // apart again: 783 >> 8 is 3, less 1 gives index 2, and 783 & 0xFF gives item 15.
        const int tag = int(item) + (i + 1) * 256;
        entry->setData(tag);
        connect(entry, &QAction::triggered, this, [this, tag] { ItemClick(tag); });
    }
}

QWidget* TCVDBToolBar::Form() const {
    // The search starts at the parent, because a floating toolbar is a window itself and would
    // otherwise be found first.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (w->isWindow()) return w;
    return nullptr;
}

void TCVDBToolBar::ItemClick(int tag) {
    TCVDSCenter* center = Center;
    if (!center) return;
    try {
        // Plain items have tags 0 to 18 and drop-down entries start above 255, so the two cannot
        // be confused. Entries need no form, and are handled before one is looked up.
        if (tag > 255) {
            const int index = (tag >> 8) - 1;
            switch (tag & 0xFF) {
            case tbiRecordOrderDlg: center->SelectSort(index); break;
            case tbiRecordFindDlg: center->SelectFind(index); break;
            case tbiRecordFilterDlg: center->SelectFilter(index); break;
            default: break;
            }
            return;
        }
        QWidget* form = Form();
        if (!form) return;
        TDataSet* ds = center->DataSet();
        switch (tag) {
        case tbiRecordAdd: center->RecordNew(form); break;
        case tbiRecordEdit: center->RecordEdit(form); break;
        case tbiRecordOpen: center->RecordOpen(form); break;
        case tbiRecordView: center->RecordView(form); break;
        case tbiRecordPrintRec: center->RecordPrintRec(); break;
        case tbiRecordPrintAll: center->RecordPrintAll(); break;
        case tbiRecordDel: center->RecordDel(); break;
        case tbiRecordPost:
            if (ds) ds->Post();
            break;
        case tbiRecordCancel:
            if (ds) ds->Cancel();
            break;
        case tbiRecordOrderDlg: center->OrderDlg(form); break;
        case tbiRecordFindDlg: center->FindDlg(form); break;
        case tbiRecordFindNext: center->FindNext(); break;
        case tbiRecordFindPrev: center->FindPrev(); break;
        case tbiRecordFilterDlg: center->FilterDlg(form); break;
        case tbiRecordDelFilter: center->DelFilter(); break;
        case tbiRecordFieldFind:
            if (Grid) Grid->FieldMenuAtCurrent(10);
            break;
        case tbiRecordConfig: center->ConfigDlg(form); break;
        default: break;
        }
    } catch (...) {
        // Exceptions are reported here because they must not pass through Qt's signal delivery
        // into the event loop.
        ReportException(std::current_exception());
    }
}

void TCVDBToolBar::LinkToMenu(QMenu* menu) {
    if (!menu) return;
    // The menu gets the same QAction objects, so state, pictures, shortcuts and drop-downs follow
    // the toolbar without further work. They still belong to the toolbar and vanish from the menu
    // when it is destroyed.
    for (QAction* action : Items) menu->addAction(action);
}
