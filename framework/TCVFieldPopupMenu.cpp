/*
 * Builds and runs the popup menu of a grid field. Show has Fill rebuild the items for the given
 * field, then blocks in exec until the menu closes. The result comes back by one of two paths: the
 * number stored in the chosen action, or SearchText, which SearchAccepted sets before closing the
 * menu. Show then asks the controller to sort, filter or find.
 */
#include "framework/TCVFieldPopupMenu.h"

#include "framework/TCVDSCenter.h"
#include "framework/TCVEditSetup.h"
#include "framework/TCVFrameworkSettings.h"
#include "framework/TCVImages.h"

#include "controls/TCVEdit.h"
#include "controls/TCVEditProperties.h"
#include "db/TField.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QWidgetAction>

namespace {

constexpr int SearchWidth = 120;
// Numbering starts at 1 because no choice, or an action without data, reads as 0 and must match
// none of these.
enum { miSortAsc = 1, miSortDesc, miFilter };

} // namespace

TCVFieldPopupMenu::TCVFieldPopupMenu() : PopupMenu(std::make_unique<QMenu>()), Images(LoadDialogImages()) {
    PopupMenu->setObjectName("CVFieldPopupMenu");
}

TCVFieldPopupMenu::~TCVFieldPopupMenu() = default;

bool TCVFieldPopupMenu::Fill(TCVDSCenter& center, TField* field) {
    PopupMenu->clear();
    // The menu owns the old search action, so clear() has deleted it; this plain pointer would
    // dangle unless reset.
    SearchItem = nullptr;
    Search = nullptr;
    const TFieldPropFlags flags = center.FieldFlags(field);
    if (center.HasOpt(dsoOrderDlg) && (flags & fpCanOrder)) {
        PopupMenu->addAction(DialogIcon(Images, diAscending), "Сортировка по возрастанию")->setData(miSortAsc);
        PopupMenu->addAction(DialogIcon(Images, diDescending), "Сортировка по убыванию")->setData(miSortDesc);
    }
    if (center.HasOpt(dsoFilterDlg) && (flags & fpCanFilter))
        PopupMenu->addAction(DialogIcon(Images, diFilter), "Фильтр по текущему")->setData(miFilter);
    if (center.HasOpt(dsoFindDlg) && (flags & fpCanFind)) {
        const TCVFrameworkSettings& settings = FrameworkSettings();
        auto* box = new QWidget;
        box->setObjectName("CVFieldSearchItem");
        // A child widget paints its palette's Window colour only with auto-fill on; without this
        // FieldMenuColor would not show.
        box->setAutoFillBackground(true);
        QPalette boxPalette = box->palette();
        boxPalette.setColor(QPalette::Window, settings.FieldMenuColor);
        box->setPalette(boxPalette);
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(4, 2, 4, 2);
        auto* caption = new QLabel("Поиск", box);
        auto* edit = new TCVEdit(box);
        edit->setObjectName("CVFieldSearch");
        edit->setFixedWidth(SearchWidth);
        edit->SetHasCVExtension(true);
        QPalette editPalette = edit->palette();
        editPalette.setColor(QPalette::Base, settings.SearchEditColor);
        edit->setPalette(editPalette);
        TCVEditProperties props(nullptr);
        // The colour goes in before the controller sets up the properties, so whatever the
        // controller writes there stands.
        props.SelfColor = false;
        props.Color = settings.SearchEditColor;
        center.SetupEditProperties(&props, field);
        // A box without typing and without a button would be useless: it takes typing again.
        if ((props.Opts & eoNoKeyBoard) && props.BtnType == ebNone) props.Opts &= ~eoNoKeyBoard;
        // Enter accepts the text and the arrows stay the menu's: no walking to other controls.
        ApplyEditProperties(*edit->CVExtension(), props, eoNavEnter | eoNavArrows);
        edit->CVExtension()->SetText(QString::fromStdString(field->DisplayText()));
        layout->addWidget(caption);
        layout->addWidget(edit);
        SearchItem = new QWidgetAction(PopupMenu.get());
        // The action takes ownership of the box and the menu owns the action, so the next clear()
        // frees the whole item.
        SearchItem->setDefaultWidget(box);
        PopupMenu->addAction(SearchItem);
        Search = edit;
        connect(edit, &QLineEdit::returnPressed, this, &TCVFieldPopupMenu::SearchAccepted);
    }
    return !PopupMenu->actions().isEmpty();
}

// Returns only after the menu has closed and the command has run, so center and field must stay
// valid until then. A null field does nothing.
void TCVFieldPopupMenu::Show(TCVDSCenter& center, TField* field, int kind, int x, int y) {
    if (!field) return;
    Center = &center;
    Field = field;
    if (!Fill(center, field) || (kind == 10 && !SearchItem)) {
        Center = nullptr;
        Field = nullptr;
        return;
    }
    if (kind == 10) {
        // Opens with the search box selected and in editing, as if it had been walked to.
        QTimer::singleShot(0, this, [this] {
            // Runs inside exec's event loop, which is why it is queued beforehand; the menu may
            // already be closed by then.
            if (!Search || !PopupMenu->isVisible()) return;
            PopupMenu->setActiveAction(SearchItem);
            Search->setFocus(Qt::PopupFocusReason);
            Search->selectAll();
        });
    }
    // Text left from an earlier showing would otherwise be searched again when this menu is
    // dismissed without a choice.
    SearchText.reset();
    const QAction* chosen = PopupMenu->exec(QPoint(x, y));
    // The chosen item runs once the menu is gone, so that its errors reach the error handler.
    try {
        // Enter in the search box chooses no action, so item is 0 and the SearchText test below
        // decides.
        const int item = chosen ? chosen->data().toInt() : 0;
        if (item == miSortAsc || item == miSortDesc) center.SortByField(field->FieldName(), item == miSortDesc);
        else if (item == miFilter) center.FilterByField(field, field->DisplayText(), 0);
        else if (SearchText) center.FindByField(field, *SearchText, 2);
    } catch (...) {
        ReportException(std::current_exception());
    }
    Center = nullptr;
    Field = nullptr;
}

void TCVFieldPopupMenu::SearchAccepted() {
    if (!Search) return;
    // Stored before close(), which ends exec. An empty text still counts as accepted, since Show
    // tests only whether the optional is set.
    SearchText = Search->text().toStdString();
    PopupMenu->close();
}
