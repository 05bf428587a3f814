// The order dialog in its shared host window, driven with real clicks, keys and drags.
#include "CenterFixture.h"

#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Every test queues its script with OnModal before it calls Center.OrderDlg, because that call
// stays in the dialog's own event loop until the script closes the window. Checks inside the
// script see the widgets, and checks after the call see what was applied. The helpers find widgets
// by object name and send them mouse events, so selection, focus and signals change as they would
// for a user.
class OrderDialogTest : public CenterFixture {
protected:
    static QTreeWidget* List(QDialog* host, const char* name) { return host->findChild<QTreeWidget*>(name); }
    static QToolButton* Tool(QDialog* host, const char* name) { return host->findChild<QToolButton*>(name); }
    // Reads the rows from top to bottom, so one comparison checks their order, their number and
    // their text.
    static QStringList Captions(const QTreeWidget* list, int column = 0) {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(column);
        return out;
    }
    // An item view takes mouse events on its viewport, and visualItemRect is already in viewport
    // coordinates, so the centre needs no mapping. The row must exist and its page must be in
    // front.
    static void ClickRow(QTreeWidget* list, int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(row)).center());
    }
    static void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Switches through the tab bar, as a user would. Page 0 holds the two field lists and page 1
    // the favourites.
    static void ShowPage(QDialog* host, int page) {
        QTabBar* tabs = host->findChild<QTabWidget*>("oPC")->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
    }
    // Drags a row of `from` with the mouse and drops it at `at` in the viewport of `to`.
    static void DragRow(QTreeWidget* from, int row, QTreeWidget* to, QPoint at) {
        // The pressed widget keeps receiving the mouse until release, so all four events go to the
        // source viewport. The drop point is given in the target's coordinates and has to be taken
        // to global ones and back into the source's.
        QWidget* source = from->viewport();
        const QPoint start = from->visualItemRect(from->topLevelItem(row)).center();
        const QPoint end = source->mapFromGlobal(to->viewport()->mapToGlobal(at));
        QTest::mousePress(source, Qt::LeftButton, {}, start);
        // A press turns into a drag only after the pointer has travelled the start distance. With
        // a distance of 10 this move goes 12 pixels down, and the next one goes to the drop point.
        QTest::mouseMove(source, start + QPoint(0, QApplication::startDragDistance() + 2));
        QTest::mouseMove(source, end);
        QTest::mouseRelease(source, Qt::LeftButton, {}, end);
    }
    static QPoint RowPoint(QTreeWidget* list, int row) {
        return list->visualItemRect(list->topLevelItem(row)).center();
    }
    // A point 5 pixels above the bottom edge. It is empty space only while the rows do not fill
    // the list, which holds for the few rows used here.
    static QPoint Below(QTreeWidget* list) { return QPoint(20, list->viewport()->height() - 5); }
};

} // namespace

TEST_F(OrderDialogTest, ChosenFieldsAreAddedOrderedAndApplied) {
    OnModal("CVDBOrderHost", [&](QDialog* host) {
        EXPECT_EQ(host->windowTitle(), "Параметры сортировки");
        QTreeWidget* available = List(host, "oLVAviables");
        QTreeWidget* chosen = List(host, "oLVChoosed");
        EXPECT_EQ(Captions(available), (QStringList{"Номер|гос.", "Марка", "Владелец", "Пробег"}));
        // The dialog opens with the order in force, here sCarNum ascending. Its only row is also
        // the first one, so it cannot go up.
        EXPECT_EQ(Captions(chosen), QStringList{"Номер|гос."});
        EXPECT_FALSE(Tool(host, "oTBUp")->isEnabled());
        EXPECT_TRUE(Tool(host, "oTBAsc")->isChecked());

        ClickRow(available, 0);
        Click(Tool(host, "oTBAdd"));
        EXPECT_EQ(Captions(chosen), QStringList{"Номер|гос."}) << "a chosen field is not added twice";
        ClickRow(available, 1);
        Click(Tool(host, "oTBAdd"));
        EXPECT_EQ(Captions(chosen), (QStringList{"Номер|гос.", "Марка"}));
        EXPECT_TRUE(chosen->topLevelItem(1)->isSelected()) << "the new row is highlighted";
        // The added row is selected and last, so there is nowhere further down to go.
        EXPECT_FALSE(Tool(host, "oTBDown")->isEnabled());
        // The direction buttons act on the selected chosen row, so only "Марка" turns descending.
        Click(Tool(host, "oTBDesc"));
        EXPECT_TRUE(Tool(host, "oTBDesc")->isChecked());
        EXPECT_FALSE(Tool(host, "oTBAsc")->isChecked());
        // The row moves from index 1 to 0 and stays selected, which swaps the state of the two
        // move buttons.
        Click(Tool(host, "oTBUp"));
        EXPECT_EQ(Captions(chosen), (QStringList{"Марка", "Номер|гос."}));
        EXPECT_FALSE(Tool(host, "oTBUp")->isEnabled());
        EXPECT_TRUE(Tool(host, "oTBDown")->isEnabled());
        // Del and Clear, then the keyboard brings a field back: Tab to the list, Enter adds.
        ClickRow(chosen, 1);
        Click(Tool(host, "oTBDel"));
        EXPECT_EQ(Captions(chosen), QStringList{"Марка"});
        Click(Tool(host, "oTBClear"));
        // With no chosen row left there is nothing to save as a favourite and no direction to
        // show, so both direction buttons come up unchecked.
        EXPECT_EQ(chosen->topLevelItemCount(), 0);
        EXPECT_FALSE(Tool(host, "oTBFavor")->isEnabled());
        EXPECT_FALSE(Tool(host, "oTBAsc")->isChecked());
        EXPECT_FALSE(Tool(host, "oTBDesc")->isChecked());
        ClickRow(available, 1);
        Click(Tool(host, "oTBAdd"));
        // The field was added afresh after Clear, so its descending order has to be set again for
        // the final result.
        Click(Tool(host, "oTBDesc"));
        available->setFocus();
        // The click above left row 1 current in the available list. Up goes to row 0,
        // "Номер|гос.", and that is the field Enter adds.
        QTest::keyClick(available, Qt::Key_Up);
        QTest::keyClick(available, Qt::Key_Return);
        EXPECT_EQ(Captions(chosen), (QStringList{"Марка", "Номер|гос."})) << "Enter adds the available field";
        ClickRow(available, 3);
        // Adds "Пробег" as the third row and selects it, so the Delete key below removes this row
        // and leaves the first two.
        QTest::keyClick(available, Qt::Key_Return);
        chosen->setFocus();
        QTest::keyClick(chosen, Qt::Key_Delete);
        EXPECT_EQ(Captions(chosen), (QStringList{"Марка", "Номер|гос."})) << "Delete removes the chosen row";
        // Space presses the focused button, so OK is taken by keyboard as well. The window is then
        // closed and OnModal has nothing left to reject.
        QTest::keyClick(host->findChild<QPushButton*>("oBtnOK"), Qt::Key_Space);
    });
    EXPECT_TRUE(Center.OrderDlg(&Window));
    // The list order becomes the field order. A descending field gets " DESC" and an ascending one
    // gets no suffix.
    EXPECT_EQ(Cars.TblOrder(), "sCarFirm DESC,sCarNum");
    // The open dataset already delivers its rows in the new order.
    EXPECT_EQ(Column("idRec"), "3,1,2");
}

// Covers names and fields that need repair on display, and the rule for OK: on the favourites page
// it needs a selected row, on the fields page it does not.
TEST_F(OrderDialogTest, FavouritesWithoutNamesAreListedAsUnnamedAndOkNeedsASelection) {
    auto unnamed = std::make_unique<TSortItem>();
    unnamed->AddField("sCarOwner", false);
    Center.Sorts().Add(std::move(unnamed));
    auto byFirm = std::make_unique<TSortItem>();
    byFirm->Name = "По марке";
    byFirm->AddField("sCarFirm", true);
    byFirm->AddField("sGone", false);
    Center.Sorts().Add(std::move(byFirm));
    // The order in force gets a field the dataset lacks, next to sCarNum. The chosen list must
    // show the one that exists.
    Center.Sort().AddField("sGone", true);
    OnModal("CVDBOrderHost", [&](QDialog* host) {
        EXPECT_EQ(Captions(List(host, "oLVChoosed")), QStringList{"Номер|гос."}) << "without the missing field";
        QTreeWidget* favourites = List(host, "oLVFavor");
        ShowPage(host, 1);
        EXPECT_EQ(Captions(favourites), (QStringList{"Без имени", "По марке"}));
        // Column 1 describes the fields by their captions. For "По марке" only the descending
        // sCarFirm is left, since sGone is dropped.
        EXPECT_EQ(Captions(favourites, 1), (QStringList{"Владелец", "Марка (убыв)"}));
        QPushButton* ok = host->findChild<QPushButton*>("oBtnOK");
        // No row has been clicked yet, so the page comes up with a favourite already selected.
        EXPECT_TRUE(ok->isEnabled());
        favourites->clearSelection();
        EXPECT_FALSE(ok->isEnabled()) << "no favourite selected";
        ShowPage(host, 0);
        // The favourites selection is still empty here. Only the change of page enables OK again.
        EXPECT_TRUE(ok->isEnabled());
        ShowPage(host, 1);
        ClickRow(favourites, 1);
        EXPECT_TRUE(ok->isEnabled());
        // OK pressed on the favourites page applies the selected favourite, not the fields listed
        // on page 0.
        Click(ok);
    });
    EXPECT_TRUE(Center.OrderDlg(&Window));
    EXPECT_EQ(Center.Sorts().Item(0)->Name, "Без имени") << "written into the unnamed favourite";
    // This favourite was built with two fields, so describing it for the list changed the stored
    // item too.
    EXPECT_EQ(Center.Sorts().Item(1)->Count(), 1) << "the description dropped the missing field";
    EXPECT_EQ(Cars.TblOrder(), "sCarFirm DESC");
    // The name comes over with the fields when a favourite becomes the current order.
    EXPECT_EQ(Center.Sort().Name, "По марке");
}

TEST_F(OrderDialogTest, FavouritesAreAddedRenamedInPlaceMovedAndDeleted) {
    // The answerer must exist before the dialog opens, since a click that asks a question does not
    // return until the box is closed. The first question gets "Нет" and the second "Да".
    TBoxAnswers boxes({"Нет", "Да"});
    OnModal("CVDBOrderHost", [&](QDialog* host) {
        QTreeWidget* favourites = List(host, "oLVFavor");
        // Saves the chosen fields as a new favourite, brings page 1 to the front and opens the
        // name of the new row for editing.
        Click(Tool(host, "oTBFavor"));
        EXPECT_EQ(host->findChild<QTabWidget*>("oPC")->currentIndex(), 1);
        // The editor takes the focus from the event loop, so typing has to wait for it. A failed
        // ASSERT leaves only this script, and OnModal then rejects the window.
        ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }));
        auto* name = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        // Typed text replaces the proposed name instead of being added to it.
        name->selectAll();
        TypeText(name, "Мой порядок");
        QTest::keyClick(name, Qt::Key_Return); // the view commits the edit from its event loop
        EXPECT_TRUE(QTest::qWaitFor([&] { return Captions(favourites) == QStringList{"Мой порядок"}; }))
            << Captions(favourites).join(",").toStdString();

        ShowPage(host, 0);
        Click(Tool(host, "oTBFavor"));
        ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }));
        name = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        name->clear();
        QTest::keyClick(name, Qt::Key_Return);
        // The edit is over once no line edit has the focus. Reading the captions earlier could see
        // the row before its name is committed.
        EXPECT_TRUE(QTest::qWaitFor([] { return !qobject_cast<QLineEdit*>(QApplication::focusWidget()); }));
        // A name left empty falls back to "Без имени".
        EXPECT_EQ(Captions(favourites), (QStringList{"Мой порядок", "Без имени"}));
        // Renaming, then moving the row with the name still in editing: the name goes with it.
        favourites->editItem(favourites->topLevelItem(1), 0);
        ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }));
        name = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        name->selectAll();
        TypeText(name, "Второй");

        // Up is clicked while the editor is still open. The typed name has to reach the favourite
        // before the row moves from 1 to 0, and the checks below do not wait for it.
        Click(Tool(host, "oTBFavorUp"));
        EXPECT_EQ(Captions(favourites), (QStringList{"Второй", "Мой порядок"}));
        EXPECT_EQ(Center.Sorts().Item(0)->Name, "Второй");
        // Both delete clicks aim at the selected row 0, "Второй". The refusal keeps two rows and
        // the consent leaves "Мой порядок".
        Click(Tool(host, "oTBFavorDel")); // "Нет"
        EXPECT_EQ(favourites->topLevelItemCount(), 2);
        Click(Tool(host, "oTBFavorDel")); // "Да"
        EXPECT_EQ(Captions(favourites), QStringList{"Мой порядок"});
        Click(host->findChild<QPushButton*>("oBtnClose"));
    });
    EXPECT_FALSE(Center.OrderDlg(&Window));
    ASSERT_EQ(Center.Sorts().Count(), 1) << "favourites change at once, whatever closes the dialog";
    EXPECT_EQ(Center.Sorts().Item(0)->Name, "Мой порядок");
    // Closing without OK leaves the dataset's order as it was before the dialog.
    EXPECT_EQ(Cars.TblOrder(), "sCarNum");
    EXPECT_EQ(boxes.Seen().size(), 2u);
    EXPECT_EQ(boxes.Seen()[0].Text, "Удалить?");
}

TEST_F(OrderDialogTest, RowsAreDraggedBetweenAndWithinTheLists) {
    OnModal("CVDBOrderHost", [&](QDialog* host) {
        QTreeWidget* available = List(host, "oLVAviables");
        QTreeWidget* chosen = List(host, "oLVChoosed");
        // The available rows are 0 "Номер|гос.", 1 "Марка", 2 "Владелец" and 3 "Пробег". Dragging
        // from this list copies a field and does not take it away, so these indexes hold for the
        // whole script.
        DragRow(available, 3, chosen, RowPoint(chosen, 0));
        EXPECT_EQ(Captions(chosen), (QStringList{"Пробег", "Номер|гос."})) << "inserted before the row dropped on";
        DragRow(chosen, 1, chosen, RowPoint(chosen, 0));
        EXPECT_EQ(Captions(chosen), (QStringList{"Номер|гос.", "Пробег"})) << "moved within the list";
        DragRow(available, 3, chosen, Below(chosen));
        EXPECT_EQ(chosen->topLevelItemCount(), 2) << "a chosen field is not added twice";
        DragRow(chosen, 1, available, RowPoint(available, 0));
        EXPECT_EQ(Captions(chosen), QStringList{"Номер|гос."}) << "dropped on the available list: removed";
        DragRow(available, 1, chosen, Below(chosen));
        EXPECT_EQ(Captions(chosen), (QStringList{"Номер|гос.", "Марка"})) << "appended below the rows";
        DragRow(available, 2, available, RowPoint(available, 0));
        EXPECT_EQ(available->topLevelItemCount(), 4) << "the available list takes only chosen rows";
        Click(host->findChild<QPushButton*>("oBtnOK"));
    });
    EXPECT_TRUE(Center.OrderDlg(&Window));
    // Only the last state counts: "Номер|гос." followed by "Марка", both ascending.
    EXPECT_EQ(Cars.TblOrder(), "sCarNum,sCarFirm");
}

TEST_F(OrderDialogTest, FavouritesAreDraggedWithinTheirListOnlyAndClearedAfterTheQuestion) {
    for (const char* name : {"Первый", "Второй", "Третий"}) {
        auto item = std::make_unique<TSortItem>();
        item->Name = name;
        item->AddField("sCarFirm", false);
        Center.Sorts().Add(std::move(item));
    }
    TBoxAnswers boxes({"Нет", "Да"});
    OnModal("CVDBOrderHost", [&](QDialog* host) {
        QTreeWidget* favourites = List(host, "oLVFavor");
        QTreeWidget* chosen = List(host, "oLVChoosed");
        ShowPage(host, 1);
        // Row 0 is dropped on empty space and goes to the end, so 1-2-3 becomes 2-3-1. Dropping it
        // on a row would insert it before that row.
        DragRow(favourites, 0, favourites, Below(favourites));
        EXPECT_EQ(Captions(favourites), (QStringList{"Второй", "Третий", "Первый"})) << "dropped below the rows";
        EXPECT_EQ(Center.Sorts().Item(2)->Name, "Первый") << "the favourite moves with its row";
        EXPECT_TRUE(favourites->topLevelItem(2)->isSelected());
        EXPECT_FALSE(Tool(host, "oTBFavorDown")->isEnabled()) << "the last row";
        // "Первый" goes from index 2 to before "Третий" at index 1. The stored list has to follow,
        // because OK and Delete work on the favourites behind the rows.
        DragRow(favourites, 2, favourites, RowPoint(favourites, 1));
        EXPECT_EQ(Captions(favourites), (QStringList{"Второй", "Первый", "Третий"}));
        EXPECT_EQ(Center.Sorts().Item(1)->Name, "Первый");
        ShowPage(host, 0);
        DragRow(chosen, 0, favourites, RowPoint(favourites, 0));
        EXPECT_EQ(Center.Sorts().Count(), 3) << "a chosen field is no favourite";
        EXPECT_EQ(Captions(chosen), QStringList{"Номер|гос."});
        ShowPage(host, 1);
        // Clear asks first, as Delete does. "Нет" keeps all three rows, and the second click
        // empties the list.
        Click(Tool(host, "oTBFavorClear")); // "Нет"
        EXPECT_EQ(favourites->topLevelItemCount(), 3);
        Click(Tool(host, "oTBFavorClear")); // "Да"
        EXPECT_EQ(favourites->topLevelItemCount(), 0);
        EXPECT_FALSE(Tool(host, "oTBFavorClear")->isEnabled());
        EXPECT_FALSE(host->findChild<QPushButton*>("oBtnOK")->isEnabled()) << "no favourite to take";
        Click(host->findChild<QPushButton*>("oBtnClose"));
    });
    EXPECT_FALSE(Center.OrderDlg(&Window));
    // The list was emptied at once, so leaving through Close does not bring the favourites back.
    EXPECT_EQ(Center.Sorts().Count(), 0);
    ASSERT_EQ(boxes.Seen().size(), 2u);
    EXPECT_EQ(boxes.Seen()[1].Text, "Очистить?");
}
