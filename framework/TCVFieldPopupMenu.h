#pragma once
// The field menu of a grid cell: order by the field ascending or descending, filter by the field's
// current value, and a search box. Which items it holds follows the controller's options and the
// field's flags (dsoOrderDlg + fpCanOrder, dsoFilterDlg + fpCanFilter, dsoFindDlg + fpCanFind);
// without items nothing is shown. Kind 10 asks for the search box: the menu then opens with it
// selected and in editing, and without a search box it does not open at all.
//
// The search box starts with the field's display text, is set up for the field's type by the
// controller, and searches with Enter ("contains" for texts). Its colours are the framework's search
// edit colour and field-menu colour (TCVFrameworkSettings). One menu serves the whole program
// (TCVCenterShared).

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>

#include "controls/TCVEdit.h"

#include <memory>
#include <optional>
#include <string>

class QAction;
class QMenu;
class QWidgetAction;
class TCVDSCenter;
class TField;

class TCVFieldPopupMenu : public QObject {
    Q_OBJECT
public:
    TCVFieldPopupMenu();
    ~TCVFieldPopupMenu() override;

    // Shows the menu at (x, y) in screen coordinates and runs the chosen item.
    void Show(TCVDSCenter& center, TField* field, int kind, int x, int y);

    // The menu and its search box (the box exists while the menu holds the search item).
    QMenu* Menu() const { return PopupMenu.get(); }
    TCVEdit* SearchEdit() const { return Search; }

private:
    // Fills the menu; false when it holds no item.
    bool Fill(TCVDSCenter& center, TField* field);
    void SearchAccepted();

    std::unique_ptr<QMenu> PopupMenu;
    QList<QPixmap> Images;
    QPointer<TCVEdit> Search;
    QWidgetAction* SearchItem = nullptr;
    TCVDSCenter* Center = nullptr;
    TField* Field = nullptr;
    // The text accepted in the search box during the current showing.
    std::optional<std::string> SearchText;
};
