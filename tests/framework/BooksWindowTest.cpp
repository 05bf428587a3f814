// The books window and the one-book selection window over books of a journal database, driven by
// real keys and clicks inside their modal loops.
#include "JournalFixture.h"
#include "ModalScript.h"

#include "framework/TCVDBBook.h"
#include "framework/TCVDBBookWCl.h"
#include "framework/TCVDBBooks.h"
#include "framework/TCVDBBooksWCl.h"
#include "framework/TCVDBEdit.h"
#include "framework/TCVDBText.h"
#include "framework/TCvDbGridPanel.h"

#include "controls/TCVEdit.h"
#include "controls/TCVEditLabelExtension.h"
#include "controls/base/TReg.h"

#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

namespace {

// Drives two modal windows over three books, one of them hidden, and checks the results in the
// database, the store and the windows. Since ShowBooks and Select return only after their window
// closes, each test first registers a script with OnModal, then makes the call, and the script
// works inside the modal loop. Nested windows follow the same rule: their script is registered
// before the key that opens them. The books keep their windows between calls and write window
// settings when they are destroyed, which is why some tests reset Books before reading the store.
class BooksWindowTest : public JournalFixture {
protected:
    void SetUp() override {
        JournalFixture::SetUp();
        // The keys do not follow the alphabet, so a window that ignored the book's order would
        // start at a different row from the one the tests expect.
        Exec("INSERT INTO tblSprWorks (IdRec, sWorkName, fWorkRubleCost, fWorkDollarCost) VALUES "
             "(1, 'Замена масла', 500, 10), (2, 'Диагностика', 800, 15), (3, 'Замена фильтра', 300, 6), "
             "(4, 'Регулировка клапанов', 1200, 25), (5, 'Мойка', 200, 4)");
        // Keys 1, 3 and 5 hold one make in three spellings that differ only in case, mixed with
        // other makes.
        Exec("INSERT INTO tblSprCarFirms (IdRec, sCarFirm) VALUES "
             "(1, 'ВАЗ'), (2, 'Ауди'), (3, 'ваз'), (4, 'ГАЗ'), (5, 'Ваз'), (6, 'Волга')");
        Books->Db = &Db;
        Books->Store = &Store;
        Works = Declare("Справочник работ", "tblSprWorks", "sWorkName '  '", false);
        Column(Works, "sWorkName", "Наименование работ", 60);
        Column(Works, "fWorkRubleCost", "Ст., руб.", 10);
        Column(Works, "fWorkDollarCost", "Ст., $", 10);
        Firms = Declare("Справочник марок авто", "tblSprCarFirms", "sCarFirm '  '", false);
        Column(Firms, "sCarFirm", "Марка", 60);
        Hidden = Declare("Справочник авто (по номеру)", "tblCars", "sCarNum '  '", true);
        // Replaces the key and the options that Declare gives to every book, as this one reads the
        // cars table.
        Hidden->TblKeys = "idRec";
        Hidden->DsOpts = dsoOrderDlg | dsoFindDlg | dsoFilterDlg;
    }

    // Adds a book with the common settings and a hidden key column. The pointer refers to an entry
    // of Books, so it must not be used once a test has replaced or reset Books.
    TCVDBBook* Declare(const char* caption, const char* table, const char* order, bool hidden) {
        TCVDBBook* book = Books->Add();
        book->Caption = caption;
        book->TblNames = table;
        book->TblKeys = "IdRec";
        book->TblOrder = order;
        book->DsOpts = DefaultDsOpts;
        book->Hidden = hidden;
        book->FieldProps().AddProp("IdRec")->SetFlags(fpHidden);
        return book;
    }
    static void Column(TCVDBBook* book, const char* name, const char* caption, int width) {
        TFieldProp* prop = book->FieldProps().AddProp(name);
        prop->Caption = caption;
        prop->Width = width;
        prop->SetFlags(fpCanOrder | fpCanFind | fpCanFilter | fpNullSubst);
    }

    TCVDBBooksWCl* BooksWindow() const { return Books->BooksWindow(); }
    TCVDBBookWCl* BookWindow() const { return Books->BookWindow(); }
    // The window and its open dataset outlast the modal run, so a test may still read the chosen
    // row after Select has returned.
    TSaDs& BookDs() { return BookWindow()->DataSet(); }
    std::string BookValue(const char* field) { return BookDs().FieldByName(field).AsString(); }
    // Waits until the one-book window's current row holds the value (the search runs on a timer).
    bool WaitValue(const char* field, const std::string& value) {
        return QTest::qWaitFor([&] { return BookValue(field) == value; });
    }

    // Without the recursive flag findItems looks only at top-level items, which is where the books
    // stand. A caption that is not there gives null.
    static QTreeWidgetItem* Node(QTreeWidget* tree, const QString& caption) {
        const QList<QTreeWidgetItem*> found = tree->findItems(caption, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Item rectangles are in viewport coordinates, so the click goes to the viewport and not to
    // the tree. The assertion ends only this helper; the calling script goes on.
    static void ClickNode(QTreeWidget* tree, QTreeWidgetItem* node) {
        ASSERT_NE(node, nullptr);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
    }
    // Waits until the record edit window edits the field.
    static TCVDBEdit* WaitEditing(QDialog* host, const char* field) {
        if (!host->isActiveWindow()) {
            host->activateWindow();
            if (!QTest::qWaitForWindowActive(host)) return nullptr;
        }
        auto* editor = host->findChild<TCVDBEdit*>("CVDBEdit");
        auto* value = host->findChild<TCVDBText*>(QString("txt") + field);
        const bool ok =
            editor && value && QTest::qWaitFor([&] { return GetEditedLabel(editor) == value && editor->hasFocus(); });
        return ok ? editor : nullptr;
    }
    // Types the values of the work into the edit window from its first field and presses OK.
    static void TypeWork(QDialog* host, const std::vector<QString>& values) {
        const char* fields[] = {"sWorkName", "fWorkRubleCost", "fWorkDollarCost"};
        for (size_t i = 0; i < values.size(); ++i) {
            TCVDBEdit* editor = WaitEditing(host, fields[i]);
            ASSERT_NE(editor, nullptr) << fields[i];
            // Selecting first makes the typed text replace the old value when an existing work is
            // edited.
            editor->selectAll();
            TypeText(editor, values[i]);
            // Tab takes the editor to the next field, and the next pass waits for it there.
            QTest::keyClick(editor, Qt::Key_Tab);
        }
        QTest::mouseClick(host->findChild<QPushButton*>("oBtnOK"), Qt::LeftButton);
    }

    // Reads the database itself, so the checks do not depend on what the window shows.
    int Int(const std::string& sql) { return Value(sql).AsInteger(); }

    // Declared before Books so that it is destroyed after it: the books write to the store when
    // they go.
    TReg Store;
    // Held by pointer so that a test can destroy the books halfway and look at what they wrote.
    std::unique_ptr<TCVDBBooks> Books = std::make_unique<TCVDBBooks>();
    TCVDBBook* Works = nullptr;
    TCVDBBook* Firms = nullptr;
    TCVDBBook* Hidden = nullptr;
};

TEST_F(BooksWindowTest, TheBooksWindowAddsEditsAndDeletesAWorkWithItsPrices) {
    // The answers are used up in the order in which the boxes appear; the third box is the
    // question before deletion.
    TBoxAnswers boxes({"Да", "Да", "ОК"});
    // Without this flag the test would pass even if the window never opened and the script never
    // ran.
    bool ran = false;
    OnModal("ElBooksWCl", [&](QDialog* host) {
        ran = true;
        EXPECT_EQ(host->windowTitle(), "Справочники");
        QTreeWidget* tree = BooksWindow()->Tree();
        ASSERT_EQ(tree->topLevelItemCount(), 2) << "the hidden book is not listed";
        EXPECT_EQ(tree->topLevelItem(0)->text(0), "Справочник работ");
        EXPECT_EQ(tree->topLevelItem(1)->text(0), "Справочник марок авто");
        EXPECT_EQ(Node(tree, "Справочник авто (по номеру)"), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return BooksWindow()->CurrentBook() == Works; }));
        TSaDs& ds = BooksWindow()->DataSet();
        // The window stands on the first work by name, although its key is 2.
        EXPECT_EQ(ds.FieldByName("sWorkName").AsString(), "Диагностика");
        TCvDbGridEh* grid = BooksWindow()->GridPanel()->CvEhGrid();
        grid->setFocus();

        // The key press below does not return until the edit window has closed, so the script must
        // be in place before it and the database can be checked right after it.
        OnModal("CVDSEditWCl", [&](QDialog* edit) { TypeWork(edit, {"Шиномонтаж", "450", "9"}); });
        QTest::keyClick(grid, Qt::Key_Insert, Qt::ControlModifier);
        EXPECT_EQ(Int("SELECT COUNT(*) FROM tblSprWorks WHERE sWorkName = 'Шиномонтаж' AND fWorkRubleCost = 450 "
                      "AND fWorkDollarCost = 9"),
                  1);
        EXPECT_EQ(ds.FieldByName("sWorkName").AsString(), "Шиномонтаж") << "the new work is the current one";

        OnModal("CVDSEditWCl", [&](QDialog* edit) { TypeWork(edit, {"Шиномонтаж R16", "600"}); });
        QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(Int("SELECT fWorkRubleCost FROM tblSprWorks WHERE sWorkName = 'Шиномонтаж R16'"), 600);

        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        // The pattern covers both the first name and the changed one, so it also proves that the
        // edit did not leave a second record behind.
        EXPECT_EQ(Int("SELECT COUNT(*) FROM tblSprWorks WHERE sWorkName LIKE 'Шиномонтаж%'"), 0);
        EXPECT_EQ(Int("SELECT COUNT(*) FROM tblSprWorks"), 5);
        QTest::keyClick(host, Qt::Key_Escape);
    });
    Books->ShowBooks();
    EXPECT_TRUE(ran);
    ASSERT_EQ(boxes.Seen().size(), 3u);
    EXPECT_EQ(boxes.Seen()[2].Text, "Удалить?");
}

// Choosing another book stores the layout of the one being left and loads that of the new one, all
// in the same grid. The widths 77 and 55 tell the two books apart.
TEST_F(BooksWindowTest, EachBookKeepsItsOwnLayoutWhenAnotherIsChosen) {
    OnModal("ElBooksWCl", [&](QDialog*) {
        QTreeWidget* tree = BooksWindow()->Tree();
        TCvDbGridEh* grid = BooksWindow()->GridPanel()->CvEhGrid();
        ASSERT_TRUE(QTest::qWaitFor([&] { return BooksWindow()->CurrentBook() == Works; }));
        grid->SetColumnWidth(grid->ColumnOfField("sWorkName"), 77);
        ClickNode(tree, Node(tree, "Справочник марок авто"));
        ASSERT_EQ(BooksWindow()->CurrentBook(), Firms);
        // Only the first five characters are compared. The second number is the column width, and
        // the rest of the entry is not part of this check.
        EXPECT_EQ(
            Store.ReadString("DBBooks\\Справочник работ\\DbGridPanel\\oGpBooks\\CvDbGridEh.sWorkName", "").substr(0, 5),
            "1,77,");
        grid->SetColumnWidth(grid->ColumnOfField("sCarFirm"), 55);
        ClickNode(tree, Node(tree, "Справочник работ"));
        ASSERT_EQ(BooksWindow()->CurrentBook(), Works);
        EXPECT_EQ(grid->Column(grid->ColumnOfField("sWorkName")).Width, 77);
        // This width is not stored: clicking the book already shown reloads its layout without
        // saving first, so 77 comes back. Had the click saved, 90 would remain.
        grid->SetColumnWidth(grid->ColumnOfField("sWorkName"), 90);
        ClickNode(tree, Node(tree, "Справочник работ"));
        EXPECT_EQ(grid->Column(grid->ColumnOfField("sWorkName")).Width, 77) << "the same book again: restored";
        ClickNode(tree, Node(tree, "Справочник марок авто"));
        EXPECT_EQ(grid->Column(grid->ColumnOfField("sCarFirm")).Width, 55);
    });
    Books->ShowBooks();
    // Closing stores the book shown last.
    EXPECT_EQ(
        Store.ReadString("DBBooks\\Справочник марок авто\\DbGridPanel\\oGpBooks\\CvDbGridEh.sCarFirm", "").substr(0, 5),
        "1,55,");
}

TEST_F(BooksWindowTest, TheTreeWidthIsReadWhenTheWindowIsMadeAndWrittenWhenTheBooksGo) {
    // Without a stored width every caption shows whole.
    OnModal("ElBooksWCl", [&](QDialog* host) {
        QTreeWidget* tree = BooksWindow()->Tree();
        // Measures the longer of the two visible captions in the tree's own font, so the check
        // holds whatever font the platform uses.
        const int needed = tree->fontMetrics().horizontalAdvance("Справочник марок авто");
        EXPECT_TRUE(QTest::qWaitFor([&] { return tree->viewport()->width() > needed; })) << tree->width();
        EXPECT_GE(tree->width(), TCVDBBooksWCl::DefaultTreeWidth);
        QTest::keyClick(host, Qt::Key_Escape);
    });
    Books->ShowBooks();
    // The new books are made first and the old ones destroyed by the assignment. As they go they
    // write their tree width, so the 210 below must be stored after this line or it would be
    // overwritten.
    Books = std::make_unique<TCVDBBooks>();
    Books->Db = &Db;
    Books->Store = &Store;
    Books->Add()->Caption = "Справочник марок авто";
    Books->Item(0)->TblNames = "tblSprCarFirms";
    Books->Item(0)->TblKeys = "IdRec";

    // Must stand before ShowBooks, because the width is read when the window is made.
    Store.WriteInteger("TCVDBBooksWCl\\oTV.Width", 210);
    OnModal("ElBooksWCl", [&](QDialog* host) {
        auto* splitter = host->findChild<QSplitter*>("oSplitter");
        EXPECT_TRUE(QTest::qWaitFor([&] { return splitter->sizes().value(0) == 210; })) << splitter->sizes().value(0);
        // Takes 30 from the tree and gives it to the other pane, so the total stays the same and
        // the splitter has no reason to scale the sizes: 210 becomes 180.
        splitter->setSizes({180, splitter->sizes().value(1) + 30});
        QTest::keyClick(host, Qt::Key_Escape);
    });
    Books->ShowBooks();
    EXPECT_EQ(Store.ReadInteger("TCVDBBooksWCl\\oTV.Width", 0), 210) << "written only when the books go";
    Books.reset();
    EXPECT_EQ(Store.ReadInteger("TCVDBBooksWCl\\oTV.Width", 0), 180);
}

TEST_F(BooksWindowTest, TheOneBookWindowSearchesAsTheUserTypesAndChoosesWithEnter) {
    std::vector<std::string> chosen;
    int tags = 0;
    // Records the chosen row and both tags. Tags 0 and 7 give 0 * 10 + 7 = 7, while swapped they
    // would give 70.
    const TBookSelectEvent event = [&](TDataSet& ds, QWidget* grid, int tag1, int tag2) {
        chosen.push_back(ds.FieldByName("sWorkName").AsString() + " " + ds.FieldByName("fWorkRubleCost").AsString());
        EXPECT_EQ(grid, BookWindow()->GridPanel());
        tags = tag1 * 10 + tag2;
    };
    OnModal("ElBookWCl", [&](QDialog* host) {
        EXPECT_EQ(host->windowTitle(), "Выбор ( Справочник работ )");
        TCVEdit* box = BookWindow()->SearchBox();
        ASSERT_TRUE(box->isVisible());
        EXPECT_EQ(box->text(), "Зам");
        // The search box edits with the caret after the text (once the window has settled).
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus() && box->cursorPosition() == 3; }))
            << box->cursorPosition();
        // Positioned at the editor's text at once.
        EXPECT_TRUE(WaitValue("sWorkName", "Замена масла")) << BookValue("sWorkName");
        // The letters join the text in the box, which narrows the match from the first of the two
        // replacement works to the second.
        TypeText(box, "ена ф");
        EXPECT_TRUE(WaitValue("sWorkName", "Замена фильтра")) << BookValue("sWorkName");
        // The arrows pressed in the box move the row of the grid. From the filter work Down goes
        // to the next name; two Ups go back over it to the oil work.
        QTest::keyClick(box, Qt::Key_Down);
        EXPECT_EQ(BookValue("sWorkName"), "Мойка");
        QTest::keyClick(box, Qt::Key_Up);
        QTest::keyClick(box, Qt::Key_Up);
        EXPECT_EQ(BookValue("sWorkName"), "Замена масла");
        EXPECT_TRUE(host->isVisible());
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_TRUE(Works->Select("sWorkName", "Зам", 0, 0, 7, event));
    EXPECT_EQ(chosen, std::vector<std::string>{"Замена масла 500"});
    EXPECT_EQ(tags, 7);

    // Clearing the box returns to the first row; Escape cancels without the event.
    OnModal("ElBookWCl", [&](QDialog*) {
        TCVEdit* box = BookWindow()->SearchBox();
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }));
        // The search text is in lower case and the name begins with a capital, so the match
        // ignores case.
        EXPECT_TRUE(WaitValue("sWorkName", "Регулировка клапанов")) << BookValue("sWorkName");
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        EXPECT_TRUE(WaitValue("sWorkName", "Диагностика")) << BookValue("sWorkName");
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_FALSE(Works->Select("sWorkName", "рег", 0, 1, 2, event));
    // The list still has the one entry from the first selection, so Escape did not call the event.
    EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(BooksWindowTest, AnEmptyBookKeepsOkDisabledAndAMissingFieldGivesNoSearch) {
    // A condition that is false for every row gives an open but empty dataset.
    Works->TblWhere = "1 = 0";
    bool called = false;
    const TBookSelectEvent event = [&](TDataSet&, QWidget*, int, int) { called = true; };
    OnModal("ElBookWCl", [&](QDialog* host) {
        EXPECT_FALSE(BookWindow()->OkButton()->isEnabled());
        TCVEdit* box = BookWindow()->SearchBox();
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_TRUE(host->isVisible()) << "Enter does nothing while OK is disabled";
        QTest::keyClick(box, Qt::Key_Escape);
    });
    // Return left the window open, so Escape is what ended it, and the selection counts as
    // cancelled.
    EXPECT_FALSE(Works->Select("sWorkName", "", 0, 0, 0, event));
    EXPECT_FALSE(called);

    // Another book without the field: no quick search, the first row, the grid has the focus.
    OnModal("ElBookWCl", [&](QDialog*) {
        EXPECT_FALSE(BookWindow()->SearchBox()->isVisible());
        EXPECT_TRUE(BookWindow()->OkButton()->isEnabled());
        TCvDbGridEh* grid = BookWindow()->GridPanel()->CvEhGrid();
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid->hasFocus(); }));
        EXPECT_EQ(BookValue("sCarFirm"), "Ауди");
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Return);
    });
    EXPECT_TRUE(Firms->Select("sWorkName", "Ауди", 0, 0, 0, event));
    EXPECT_TRUE(called);
    // Down moved from the first make to the second before Return, and the row is read here after
    // the window has closed.
    EXPECT_EQ(BookValue("sCarFirm"), "ВАЗ");
}

TEST_F(BooksWindowTest, MakesThatDifferOnlyInCaseStandTogetherAndTheSearchFindsTheFirst) {
    std::vector<std::string> firms;
    OnModal("ElBookWCl", [&](QDialog*) {
        TSaDs& ds = BookDs();
        for (ds.First(); !ds.Eof(); ds.Next()) firms.push_back(ds.FieldByName("sCarFirm").AsString());
        // Moves away from the expected record, so that only the search can bring the dataset back
        // to key 1.
        ds.Last();
        TCVEdit* box = BookWindow()->SearchBox();
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }));
        TypeText(box, "ваз");
        EXPECT_TRUE(QTest::qWaitFor([&] { return ds.FieldByName("IdRec").AsInteger() == 1; }))
            << ds.FieldByName("sCarFirm").AsString();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    // The script ends with Escape, so no event is needed and null is passed.
    Firms->Select("sCarFirm", "", 0, 0, 0, nullptr);
    // The three spellings compare as equal and stay together in key order 1, 3, 5. An order that
    // told case apart could place them otherwise.
    EXPECT_EQ(firms, (std::vector<std::string>{"Ауди", "ВАЗ", "ваз", "Ваз", "Волга", "ГАЗ"}));
}

TEST_F(BooksWindowTest, MultiSelectionMarksRowsAndItsToolbarIsRemembered) {
    OnModal("ElBookWCl", [&](QDialog* host) {
        QToolBar* multi = BookWindow()->MultiToolBar();
        EXPECT_TRUE(multi->isVisible());
        auto* all = host->findChild<QAction*>("oActSelectAll");
        all->trigger();
        EXPECT_EQ(BookWindow()->GridPanel()->CvEhGrid()->SelectedRows().Count(), 5);
        // Hides the toolbar as a user would; the marks on the rows stay, as the count taken in the
        // event shows.
        host->findChild<QAction*>("oActViewMulti")->trigger();
        EXPECT_FALSE(multi->isVisible());
        QTest::keyClick(BookWindow()->SearchBox(), Qt::Key_Return);
    });
    int marked = 0;
    // The widget given to the event is the grid panel of the window, which makes the cast valid.
    // The marks can still be read while the event runs.
    EXPECT_TRUE(Works->Select("sWorkName", "", bmMultiSelect, 0, 0, [&](TDataSet&, QWidget* grid, int, int) {
        marked = static_cast<TCvDbGridPanel*>(grid)->CvEhGrid()->SelectedRows().Count();
    }));
    EXPECT_EQ(marked, 5);

    // Without multi-selection the marks are gone and neither the toolbar nor the menu shows.
    OnModal("ElBookWCl", [&](QDialog* host) {
        EXPECT_EQ(BookWindow()->GridPanel()->CvEhGrid()->SelectedRows().Count(), 0);
        EXPECT_FALSE(BookWindow()->MultiToolBar()->isVisible());
        EXPECT_FALSE(host->findChild<QMenu*>("oMnuMulti")->menuAction()->isVisible());
        QTest::keyClick(BookWindow()->SearchBox(), Qt::Key_Escape);
    });
    Works->Select("sWorkName", "", 0, 0, 0, nullptr);
    // The setting is written when the books go. The default passed below is true, so false can
    // only come from a stored entry.
    Books.reset();
    EXPECT_FALSE(Store.ReadBool("TCVDBBookWCl\\MultiTbVisible", true));
}

} // namespace
