#pragma once
// The record toolbar "Запись": the record actions of one record controller (DSCenter) as 19 items
// - add, edit, open, view, print the record, print all, delete, a separator, post, cancel, a
// separator, order, find, find next, find previous, filter, remove the filter, field search and
// columns. ItemSet says which items may be shown; which are shown and enabled follows the
// controller's options and its dataset's state (RefreshItems, run on every notification of the
// controller). Order, find and filter carry a drop-down list of the controller's saved orders,
// finds and filters, rebuilt each time it opens. Field search opens the field menu of DbGrid's
// current cell with its search box selected.
//
// Items are QActions named as the system names them ("oTBIRecordNew"...), their tag (data) is
// their position; a drop-down entry's tag is its parent's plus (index + 1) * 256. Windows show the
// same actions in their "Запись" menu (LinkToMenu). With ProcessShortCuts the items get the
// shortcuts of the controller's shortcut table; a grid that handles a shortcut itself takes the
// key first. All toolbars share one picture strip, made by the first and freed with the last.

#include "framework/TCVCenterListener.h"

#include <QPointer>
#include <QToolBar>

#include <array>
#include <cstdint>
#include <memory>

class QMenu;
class TCVCustomDBGrid;
class TCVDSCenter;

enum TCVDBToolBarItem {
    tbiRecordAdd,
    tbiRecordEdit,
    tbiRecordOpen,
    tbiRecordView,
    tbiRecordPrintRec,
    tbiRecordPrintAll,
    tbiRecordDel,
    tbiRecordSepa1,
    tbiRecordPost,
    tbiRecordCancel,
    tbiRecordSepa2,
    tbiRecordOrderDlg,
    tbiRecordFindDlg,
    tbiRecordFindNext,
    tbiRecordFindPrev,
    tbiRecordFilterDlg,
    tbiRecordDelFilter,
    tbiRecordFieldFind,
    tbiRecordConfig,
};
inline constexpr int ToolBarItemCount = 19;

// A set of items: bit (1 << item).
using TCVDBToolBarItems = uint32_t;
constexpr TCVDBToolBarItems TbItem(TCVDBToolBarItem item) { return 1u << item; }

struct TCVDBToolBarItemDesc {
    const char* Name;
    const char* Caption; // empty for separators
    int Image;           // -1 for none
    int ShortCut;        // index into the shared shortcut table; -1 for none
};
extern const std::array<TCVDBToolBarItemDesc, ToolBarItemCount> ToolBarItemDescs;

class TCVDBToolBar : public QToolBar, public TCVCenterListener {
    Q_OBJECT
public:
    static constexpr TCVDBToolBarItems DefaultItemSet =
        TbItem(tbiRecordAdd) | TbItem(tbiRecordEdit) | TbItem(tbiRecordDel) | TbItem(tbiRecordSepa2) |
        TbItem(tbiRecordOrderDlg) | TbItem(tbiRecordFindDlg) | TbItem(tbiRecordFindNext) | TbItem(tbiRecordFindPrev) |
        TbItem(tbiRecordFilterDlg) | TbItem(tbiRecordDelFilter) | TbItem(tbiRecordConfig);

    explicit TCVDBToolBar(QWidget* parent = nullptr);
    ~TCVDBToolBar() override;

    TCVDSCenter* DSCenter() const { return Center; }
    // Unregisters from the old controller, registers with the new one and refreshes the items.
    void SetDSCenter(TCVDSCenter* center);
    TCVCustomDBGrid* DbGrid() const;
    void SetDbGrid(TCVCustomDBGrid* grid);
    TCVDBToolBarItems ItemSet() const { return Set; }
    void SetItemSet(TCVDBToolBarItems value);
    bool ProcessShortCuts() const { return ShortCuts; }
    void SetProcessShortCuts(bool value);

    QAction* Item(TCVDBToolBarItem item) const { return Items[size_t(item)]; }
    // The drop-down list of order, find or filter (none for other items).
    QMenu* DropDown(TCVDBToolBarItem item) const;
    void RefreshItems();
    // Shows the same items in a menu.
    void LinkToMenu(QMenu* menu);
    // Runs the item (or drop-down entry) with this tag, as a click does.
    void ItemClick(int tag);

    void CenterEvent(TCVDSCenter& center, TCenterEvent event) override;
    void CenterDestroyed(TCVDSCenter& center) override;

private:
    void FillDropDown(TCVDBToolBarItem item);
    // The window of the controller's dialogs: the toolbar's nearest parent that is a window.
    QWidget* Form() const;
    void SetItemImage(TCVDBToolBarItem item, int image);

    std::array<QAction*, ToolBarItemCount> Items{};
    std::array<QMenu*, ToolBarItemCount> Menus{};
    TCVDSCenter* Center = nullptr;
    QPointer<TCVCustomDBGrid> Grid;
    TCVDBToolBarItems Set = DefaultItemSet;
    bool ShortCuts = false;
    std::shared_ptr<const QList<QPixmap>> Images;
};
