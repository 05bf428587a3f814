/*
 * Lets the user pick a book in a tree and work with its records in a grid beside it. A tree signal
 * goes to NodeChosen, BookOf turns the node into a declared book, and SelectBook points the one
 * shared dataset and controller at it. Since the dataset, controller and grid serve every book in
 * turn, the state of the book being left has to be stored before they are set up for the next one.
 * The Filling flag keeps changes the code itself makes to the tree from being taken for a choice
 * by the user.
 */
#include "framework/TCVDBBooksWCl.h"

#include "framework/TCVDBBook.h"
#include "framework/TCVDBBooks.h"
#include "framework/TCVDBToolBar.h"
#include "framework/TCVDialogHost.h"
#include "framework/TCVFrameworkSettings.h"
#include "framework/TCVToolBarPlaces.h"
#include "framework/TCvDbGridPanel.h"

#include "controls/base/TReg.h"

#include <QApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenuBar>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr const char* TreeWidthPath = "TCVDBBooksWCl\\oTV.Width";
constexpr int BookRole = Qt::UserRole;

constexpr TCVDBToolBarItems BooksItems =
    TbItem(tbiRecordAdd) | TbItem(tbiRecordEdit) | TbItem(tbiRecordDel) | TbItem(tbiRecordSepa1) |
    TbItem(tbiRecordSepa2) | TbItem(tbiRecordOrderDlg) | TbItem(tbiRecordFindDlg) | TbItem(tbiRecordFindNext) |
    TbItem(tbiRecordFindPrev) | TbItem(tbiRecordFilterDlg) | TbItem(tbiRecordDelFilter);

} // namespace

TCVDBBooksWCl::TCVDBBooksWCl(TCVDBBooks& books, QWidget* parent) : QWidget(parent), Books(books) {
    setObjectName("CVDBBooksWCl");
    oSA.SetDsType(dsTable);
    oDS.SetDataSet(&oSA);

    oPnlMain = new QMainWindow(this, Qt::Widget);
    oPnlMain->setObjectName("oPnlMain");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(oPnlMain);

    oSplitter = new QSplitter(Qt::Horizontal, oPnlMain);
    oSplitter->setObjectName("oSplitter");
    oSplitter->setChildrenCollapsible(false);
    oTV = new QTreeWidget(oSplitter);
    oTV->setObjectName("oTV");
    oTV->setHeaderHidden(true);
    oTV->setRootIsDecorated(false);
    oTV->setColumnCount(1);
    oGpBooks = new TCvDbGridPanel(oSplitter);
    oGpBooks->setObjectName("oGpBooks");
    oGpBooks->CvEhGrid()->CvExtension().SetDsCenter(&oCenter);
    oSplitter->addWidget(oTV);
    oSplitter->addWidget(oGpBooks);
    oSplitter->setStretchFactor(1, 1);
    oPnlMain->setCentralWidget(oSplitter);

    oTbRecord = new TCVDBToolBar(oPnlMain);
    oTbRecord->setObjectName("oTbBooksRecord");
    oTbRecord->setWindowTitle("Запись");
    oTbRecord->SetItemSet(BooksItems);
    oTbRecord->SetProcessShortCuts(true);
    oTbRecord->SetDbGrid(oGpBooks->CvEhGrid());
    oTbRecord->SetDSCenter(&oCenter);
    oPnlMain->addToolBar(oTbRecord);

    QMenuBar* bar = oPnlMain->menuBar();
    bar->setObjectName("oMainMenu");
    QMenu* records = bar->addMenu("&Запись");
    records->setObjectName("oMnuRecord");
    oTbRecord->LinkToMenu(records);
    QMenu* view = bar->addMenu("&Вид");
    view->setObjectName("oMnuView");
    QAction* toolBar = oTbRecord->toggleViewAction();
    toolBar->setText("Панель 'Запись'");
    toolBar->setObjectName("oActViewRecord");
    view->addAction(toolBar);
    QAction* exit = bar->addAction("Выход");
    exit->setObjectName("oActExit");
    connect(exit, &QAction::triggered, this, [this] { HostReject(oPnlMain); });

    // This signal covers moves by keyboard and by code; the click signal below adds a click on the
    // node that is already current, which changes nothing here. A click on another node raises
    // both: the first opens the book, the second finds it current and only restores its state.
    connect(oTV, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!Filling) NodeChosen(item);
    });
    connect(oTV, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { NodeChosen(item); });

    oCenter.SetDataSource(&oDS);
    oGpBooks->SetDataSource(&oDS);
    oPnlMain->resize(700, 460);
    FillTree();
    // The tree has to be filled by now, because TreeWidth measures its captions.
    oSplitter->setSizes({TreeWidth(), 500});
}

// The call goes through QAbstractItemView because QTreeView makes sizeHintForColumn protected.
// With a frame of 1, a caption hint of 180 gives 180 + 2 + 4 = 186, which is used; a hint of 100
// gives 106, so the default of 144 stays.
int TCVDBBooksWCl::TreeWidth() const {
    // The designed width, or what the longest caption needs in the window's font.
    const int captions = static_cast<const QAbstractItemView*>(oTV)->sizeHintForColumn(0) + 2 * oTV->frameWidth() + 4;
    return std::max(DefaultTreeWidth, captions);
}

// The members are destroyed before the QWidget base deletes the child widgets, so toolbar and grid
// are detached here while the controller and data source still exist.
TCVDBBooksWCl::~TCVDBBooksWCl() {
    oTbRecord->SetDSCenter(nullptr);
    oGpBooks->SetDataSource(nullptr);
    oCenter.SetDataSource(nullptr);
}

void TCVDBBooksWCl::FillTree() {
    Filling = true;
    oTV->clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    for (int i = 0; i < Books.Count(); ++i) {
        TCVDBBook* book = Books[i];
        if (book->Hidden) continue;
        auto* item = new QTreeWidgetItem(oTV, {QString::fromStdString(book->Caption)});
        item->setIcon(0, icon);
        // The node carries the book's address as a plain integer, which BookOf turns back into a
        // pointer.
        item->setData(0, BookRole, QVariant::fromValue<quintptr>(quintptr(book)));
        if (book == Current) oTV->setCurrentItem(item);
    }
    Filling = false;
}

void TCVDBBooksWCl::ClearTree() {
    Filling = true;
    oTV->clear();
    Filling = false;
}

// The stored address is only compared with the listed books and not dereferenced, so a node whose
// book has been deleted gives null.
TCVDBBook* TCVDBBooksWCl::BookOf(QTreeWidgetItem* item) const {
    if (!item) return nullptr;
    auto* book = reinterpret_cast<TCVDBBook*>(item->data(0, BookRole).value<quintptr>());
    for (int i = 0; i < Books.Count(); ++i)
        if (Books[i] == book) return book;
    return nullptr;
}

// Errors from opening a book are reported here because Qt does not support exceptions leaving a
// slot.
void TCVDBBooksWCl::NodeChosen(QTreeWidgetItem* item) {
    if (TCVDBBook* book = BookOf(item)) {
        try {
            SelectBook(book);
        } catch (...) {
            ReportException(std::current_exception());
        }
    }
}

void TCVDBBooksWCl::SelectBook(TCVDBBook* book) {
    if (!book) return;
    if (book != Current) {
        // The old state is taken before Close, while the grid still shows the old book.
        if (Current) Current->SaveState(oGpBooks);
        oSA.Close();
        Current = book;
        book->Setup(&oSA, &oCenter);
        oSA.SetSaDb(Books.Db);
        oSA.Open();
        // The node is made current under Filling, so a call that did not come from the tree does
        // not enter SelectBook again through the change signal.
        Filling = true;
        for (int i = 0; i < oTV->topLevelItemCount(); ++i)
            if (BookOf(oTV->topLevelItem(i)) == book) oTV->setCurrentItem(oTV->topLevelItem(i));
        Filling = false;
    }
    book->LoadState(oGpBooks);
}

void TCVDBBooksWCl::StoreState() {
    // Current is set before the dataset is opened, so it may name a book whose opening failed;
    // nothing is stored for it then.
    if (Current && oSA.Active()) Current->SaveState(oGpBooks);
}

void TCVDBBooksWCl::LoadLayout(TReg* store) {
    if (!store) return;
    LoadToolBars(*store, *oPnlMain);
    const int width = store->ReadInteger(TreeWidthPath, TreeWidth());
    const QList<int> sizes = oSplitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    // The grid gets what the tree leaves, but at least 100: with 700 in all, a stored width of 250
    // gives 250 and 450, while 650 gives 650 and 100, which the splitter fits to its real width.
    oSplitter->setSizes({width, std::max(total - width, 100)});
}

void TCVDBBooksWCl::SaveLayout(TReg* store) {
    if (!store) return;
    SaveToolBars(*store, *oPnlMain);
    store->WriteInteger(TreeWidthPath, oSplitter->sizes().value(0));
}
