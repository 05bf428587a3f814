/*
 * Builds and runs the window in which the user picks a row, or marks several, from one book.
 * Select prepares the dataset through UseBook, sets up the search box for the chosen field,
 * restores the book's saved state and then blocks in the host dialog. Meanwhile typing restarts a
 * timer that locates the text, and controller events keep the OK button in step with the rows. The
 * widget is reused between calls: the last book stays open in oSA, while marks, search text and
 * multi-select mode are set afresh each time.
 */
#include "framework/TCVDBBookWCl.h"

#include "framework/TCVDBBook.h"
#include "framework/TCVDBBooks.h"
#include "framework/TCVDBToolBar.h"
#include "framework/TCVDialogHost.h"
#include "framework/TCVFrameworkSettings.h"
#include "framework/TCVToolBarPlaces.h"
#include "framework/TCvDbGridPanel.h"

#include "controls/TCVEdit.h"
#include "controls/TCVEditProperties.h"
#include "controls/base/TReg.h"
#include "core/Text.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr const char* MultiTbPath = "TCVDBBookWCl\\MultiTbVisible";

// The record toolbar's items and the options that show them.
struct TItemOpt {
    TCVDBToolBarItem Item;
    TDsOpts Opt;
};
// One option can show several items: dsoFindDlg brings the find dialog and both find steps, and
// dsoFilterDlg also brings the item that removes the filter.
constexpr TItemOpt ItemOpts[] = {
    {tbiRecordAdd, dsoCanNew},        {tbiRecordEdit, dsoCanEdit},        {tbiRecordDel, dsoCanDelete},
    {tbiRecordOrderDlg, dsoOrderDlg}, {tbiRecordFilterDlg, dsoFilterDlg}, {tbiRecordDelFilter, dsoFilterDlg},
    {tbiRecordFindDlg, dsoFindDlg},   {tbiRecordFindNext, dsoFindDlg},    {tbiRecordFindPrev, dsoFindDlg},
};

bool IsKey(QEvent* event, int key) {
    // Shift is not tested, so Shift+Enter counts as Enter, while combinations with Ctrl or Alt are
    // left to others.
    return event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == key &&
           !(static_cast<QKeyEvent*>(event)->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

} // namespace

TCVDBBookWCl::TCVDBBookWCl(TCVDBBooks& books, QWidget* parent) : QWidget(parent), Books(books) {
    setObjectName("CVDBBookWCl");
    oSA.SetDsType(dsTable);
    // Marks hold bookmarks taken from this dataset, so they are dropped whenever it is refreshed.
    oSA.OnRefresh = [this](TSaDs&) { ClearMarks(); };
    oDS.SetDataSet(&oSA);

    // The Qt::Widget flag makes the main window an ordinary child, which gives this widget a menu
    // bar and dockable toolbars inside the host dialog.
    oPnlMain = new QMainWindow(this, Qt::Widget);
    oPnlMain->setObjectName("oPnlMain");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(oPnlMain);

    auto* central = new QWidget(oPnlMain);
    central->setObjectName("oPnlCentral");
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(4, 4, 4, 4);
    oGp = new TCvDbGridPanel(central);
    oGp->setObjectName("oGp");
    oGp->CvEhGrid()->CvExtension().SetDsCenter(&oCenter);
    oGp->CvEhGrid()->installEventFilter(this);
    column->addWidget(oGp, 1);
    auto* bottom = new QHBoxLayout;
    oEdSearch = new TCVEdit(central);
    oEdSearch->setObjectName("oEdSearch");
    oEdSearch->SetHasCVExtension(true);
    oEdSearch->installEventFilter(this);
    oEdSearch->setMinimumWidth(200);
    bottom->addWidget(oEdSearch, 1);
    bottom->addStretch();
    oBtnOk = new QPushButton("OK", central);
    oBtnOk->setObjectName("oBtnOk");
    // Buttons in a dialog are auto-default in Qt and would answer Enter on their own. Here Enter
    // goes through eventFilter, which first checks for an open cell editor.
    oBtnOk->setAutoDefault(false);
    oBtnCancel = new QPushButton("О&тмена", central);
    oBtnCancel->setObjectName("oBtnCancel");
    oBtnCancel->setAutoDefault(false);
    bottom->addWidget(oBtnOk);
    bottom->addWidget(oBtnCancel);
    column->addLayout(bottom);
    oPnlMain->setCentralWidget(central);
    connect(oBtnOk, &QPushButton::clicked, this, [this] { Accept(); });
    connect(oBtnCancel, &QPushButton::clicked, this, [this] { HostReject(oPnlMain); });
    // textEdited comes only from the user's typing, not from setText, so Select has to start the
    // timer itself for the initial text.
    connect(oEdSearch, &QLineEdit::textEdited, this, [this] {
        oTimer.stop();
        oTimer.start();
    });

    oTbRecord = new TCVDBToolBar(oPnlMain);
    oTbRecord->setObjectName("oTbBookRecord");
    oTbRecord->setWindowTitle("Запись");
    oTbRecord->SetProcessShortCuts(true);
    oTbRecord->SetDbGrid(oGp->CvEhGrid());
    oTbRecord->SetDSCenter(&oCenter);
    oPnlMain->addToolBar(oTbRecord);
    oTbMulti = new QToolBar("Выделение", oPnlMain);
    oTbMulti->setObjectName("oTbBookMulti");
    QAction* all = oTbMulti->addAction("Выделить все");
    all->setObjectName("oActSelectAll");
    QAction* none = oTbMulti->addAction("Снять выделение");
    none->setObjectName("oActSelectNone");
    connect(all, &QAction::triggered, this, [this] {
        try {
            SelectAll();
        } catch (...) {
            ReportException(std::current_exception());
        }
    });
    connect(none, &QAction::triggered, this, [this] { ClearMarks(); });
    oPnlMain->addToolBar(oTbMulti);

    QMenuBar* bar = oPnlMain->menuBar();
    bar->setObjectName("oMainMenu");
    QMenu* records = bar->addMenu("&Запись");
    records->setObjectName("oMnuRecord");
    oTbRecord->LinkToMenu(records);
    oMnuMulti = bar->addMenu("Выделение");
    oMnuMulti->setObjectName("oMnuMulti");
    oMnuMulti->addAction(all);
    oMnuMulti->addAction(none);
    QMenu* view = bar->addMenu("&Вид");
    view->setObjectName("oMnuView");
    QAction* toolBar = oTbRecord->toggleViewAction();
    toolBar->setText("Панель 'Запись'");
    toolBar->setObjectName("oActViewRecord");
    view->addAction(toolBar);
    oActViewMulti = view->addAction("Выделение");
    oActViewMulti->setObjectName("oActViewMulti");
    oActViewMulti->setCheckable(true);
    oActViewMulti->setChecked(MultiTb);
    connect(oActViewMulti, &QAction::triggered, this, [this](bool on) { SetMultiTbVisible(on); });

    oTimer.setSingleShot(true);
    connect(&oTimer, &QTimer::timeout, this, [this] { SearchTimer(); });
    // Linked last, because CenterEvent touches the OK button and the grid, which exist by now.
    oCenter.AddListener(this);
    oCenter.SetDataSource(&oDS);
    oGp->SetDataSource(&oDS);
    oPnlMain->resize(680, 440);
}

TCVDBBookWCl::~TCVDBBookWCl() {
    oTimer.stop();
    // Removed before the unlinking below, so that no controller event reaches a half-destroyed
    // window. The child widgets are deleted later by the QWidget destructor, after this class's
    // own members, so they must let go of the controller and the source here.
    oCenter.RemoveListener(this);
    oTbRecord->SetDSCenter(nullptr);
    oGp->SetDataSource(nullptr);
    oCenter.SetDataSource(nullptr);
}

void TCVDBBookWCl::SetMultiTbVisible(bool value) {
    MultiTb = value;
    oActViewMulti->setChecked(value);
    UpdateMulti();
}

void TCVDBBookWCl::UpdateMulti() {
    // The toolbar needs both the mode and the user's wish. MultiTb keeps that wish while a
    // single-choice book hides the toolbar.
    oTbMulti->setVisible(MultiSelect && MultiTb);
    oMnuMulti->menuAction()->setVisible(MultiSelect);
    oActViewMulti->setVisible(MultiSelect);
}

void TCVDBBookWCl::ClearMarks() {
    TCvDbGridEh* grid = oGp->CvEhGrid();
    grid->SelectedRows().Clear();
    grid->viewport()->update();
}

void TCVDBBookWCl::SelectAll() {
    if (!MultiSelect || !oSA.Active()) return;
    TCVBookmarkList& marks = oGp->CvEhGrid()->SelectedRows();
    // Marking walks the dataset itself from first to last row, so the current row is remembered
    // and restored. The controls are disabled meanwhile to keep the grid from following each step.
    const TBookmark current = oSA.GetBookmark();
    oSA.DisableControls();
    try {
        for (oSA.First(); !oSA.Eof(); oSA.Next()) marks.Set(oSA, oSA.GetBookmark(), true);
        if (!current.empty() && oSA.BookmarkValid(current)) oSA.GotoBookmark(current);
    } catch (...) {
        // Each DisableControls needs its EnableControls, on the error path as well, or the grid
        // would stay frozen. Rows marked before the error keep their marks.
        oSA.EnableControls();
        throw;
    }
    oSA.EnableControls();
}

void TCVDBBookWCl::UseBook(TCVDBBook& book) {
    // An open book is kept as it is, with its rows and controller settings, and is not read again.
    // If an earlier Open failed, the dataset is not active and the setup is repeated.
    if (Current == &book && oSA.Active()) return;
    oSA.Close();
    Current = &book;
    book.Setup(&oSA, &oCenter);
    TCVDBToolBarItems items = 0;
    // A book with dsoCanNew and dsoFindDlg gets the add item, the three find items and, because of
    // the add item, the separator.
    for (const TItemOpt& i : ItemOpts)
        if (book.DsOpts & i.Opt) items |= TbItem(i.Item);
    if (items & (TbItem(tbiRecordAdd) | TbItem(tbiRecordEdit) | TbItem(tbiRecordDel))) items |= TbItem(tbiRecordSepa2);
    oTbRecord->SetItemSet(items);
    // The connection is set while the dataset is still closed by Setup, just before it is opened.
    oSA.SetSaDb(Books.Db);
    oSA.Open();
}

bool TCVDBBookWCl::Select(QDialog* host, TCVDBBook& book, const std::string& fieldName, const std::string& initialText,
                          TBookSelectModes mode, int tag1, int tag2, const TBookSelectEvent& event) {
    Host = host;
    UseBook(book);
    // UseBook may have kept the dataset open, so marks from the last showing could still be there.
    ClearMarks();
    MultiSelect = (mode & bmMultiSelect) != 0;
    oGp->CvEhGrid()->SetMultiSelect(MultiSelect);
    UpdateMulti();
    host->setWindowTitle(QString::fromStdString("Выбор ( " + book.Caption + " )"));

    // FindField gives null for an unknown name, so a wrong field name only hides the search box.
    const TField* field = fieldName.empty() ? nullptr : oSA.FindField(fieldName);
    SearchField = field ? field->FieldName() : std::string();
    oEdSearch->setVisible(field != nullptr);
    SearchedText.clear();
    // The first search runs as soon as the window is shown.
    oTimer.setInterval(1);
    if (field) {
        oEdSearch->setText(QString::fromStdString(initialText));
        // SetupByFieldType fills a set of edit properties, not the search box. A throwaway label
        // carries them, and only the three settings that matter for typing are copied over.
        QLabel label;
        TCVEditProperties properties(&label);
        TCVDSCenter::SetupByFieldType(&properties, field);
        TCVEditExtension* extension = oEdSearch->CVExtension();
        extension->SetEnterLimitation(properties.EnterLimitation);
        extension->SetBtnType(properties.BtnType);
        extension->SetBtnAction(properties.BtnAction);
        oTimer.start();
    } else {
        oEdSearch->clear();
        oSA.First();
    }
    book.LoadState(oGp);
    // The loaded state can include filters, so whether there is a row to choose is settled only
    // now.
    UpdateOk();

    // Each showing starts in the search box with the caret at the end, or in the grid.
    QTimer::singleShot(0, this, [this] {
        if (!SearchField.empty()) {
            // The box may have the focus already, or get it only when the window is activated.
            CaretToEnd = true;
            oEdSearch->setFocus();
            oEdSearch->deselect();
            oEdSearch->setCursorPosition(int(oEdSearch->text().size()));
        } else {
            oGp->CvEhGrid()->setFocus();
        }
    });

    const bool ok = host->exec() == QDialog::Accepted;
    oTimer.stop();
    CaretToEnd = false;
    Host = nullptr;
    // Saved after Cancel too, so changes to columns and filters are kept whatever the user
    // answers.
    book.SaveState(oGp);
    // The dialog has closed, but the dataset is still on the chosen row and the grid still holds
    // the marks, so the event can read both.
    if (ok && event) event(oSA, oGp, tag1, tag2);
    return ok;
}

void TCVDBBookWCl::SearchTimer() {
    oTimer.stop();
    oTimer.setInterval(SearchDelay);
    if (SearchField.empty() || !oSA.Active()) return;
    const std::string text = oEdSearch->text().toStdString();
    // Text typed and then undone within the pause leads to no new search, so the row the user
    // moved to stays current.
    if (text == SearchedText) return;
    SearchedText = text;
    try {
        // Trim serves only the test for blank text, which goes to the first row. Other text is
        // searched as typed, including its leading spaces.
        if (Trim(text).empty()) oSA.First();
        else oSA.Locate(SearchField, {TVariant(text)}, TLocateOptions(loPartialKey | loCaseInsensitive));
    } catch (...) {
        ReportException(std::current_exception());
    }
}

void TCVDBBookWCl::UpdateOk() { oBtnOk->setEnabled(oSA.Active() && !oSA.IsEmpty()); }

void TCVDBBookWCl::Accept() {
    // Enter and other callers do not pass through the button's enabled state, so it is brought up
    // to date and checked here.
    UpdateOk();
    if (oBtnOk->isEnabled()) HostAccept(oPnlMain);
}

void TCVDBBookWCl::CenterEvent(TCVDSCenter&, TCenterEvent event) {
    // A new filter may leave out rows that were marked, and the user could then choose rows no
    // longer shown.
    if (event == ceFilterChanged) ClearMarks();
    if (event == ceFilterChanged || event == ceDataSetChanged || event == ceActiveChanged) UpdateOk();
}

bool TCVDBBookWCl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == oEdSearch && event->type() == QEvent::FocusIn && CaretToEnd) {
        // The box puts its caret at the start when it gets the focus: move it after that.
        CaretToEnd = false;
        QTimer::singleShot(0, oEdSearch, [box = oEdSearch] {
            box->deselect();
            box->setCursorPosition(int(box->text().size()));
        });
    }
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const bool inBox = watched == oEdSearch;
    if (IsKey(event, Qt::Key_Return) || IsKey(event, Qt::Key_Enter)) {
        // While a cell editor is open in the grid, Enter and Escape belong to it and do not end
        // the dialog.
        if (inBox || !oGp->CvEhGrid()->EditorMode()) {
            Accept();
            return true;
        }
    } else if (IsKey(event, Qt::Key_Escape)) {
        if (inBox || !oGp->CvEhGrid()->EditorMode()) {
            HostReject(oPnlMain);
            return true;
        }
    } else if (inBox && (IsKey(event, Qt::Key_Up) || IsKey(event, Qt::Key_Down))) {
        try {
            // Moves the current row while the focus stays in the search box, so the user can go on
            // typing.
            if (oSA.Active()) {
                if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Up) oSA.Prior();
                else oSA.Next();
            }
        } catch (...) {
            ReportException(std::current_exception());
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TCVDBBookWCl::LoadLayout(TReg* store) {
    if (!store) return;
    LoadToolBars(*store, *oPnlMain);
    // Comes after the toolbars are restored, so that UpdateMulti has the last word on whether the
    // marking toolbar shows.
    SetMultiTbVisible(store->ReadBool(MultiTbPath, true));
}

void TCVDBBookWCl::SaveLayout(TReg* store) {
    if (!store) return;
    SaveToolBars(*store, *oPnlMain);
    // Stored apart from the toolbar layout, since the toolbar is also hidden in single-choice mode
    // and its visibility alone would not tell what the user wants.
    store->WriteBool(MultiTbPath, MultiTb);
}
