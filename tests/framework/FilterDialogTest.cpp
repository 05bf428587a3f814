// The find and filter dialog in its shared host window, driven with real clicks and keys: trees
// of AND and OR nodes applied as filters and as finds, values the fields cannot take, and
// favourites that live on in the settings file.
#include "CenterFixture.h"
#include "ModalHelper.h"
#include "TempDir.h"

#include "framework/TCVDBFilterWCl.h"

#include "controls/TCVEditLabel.h"
#include "controls/TCVLabel.h"
#include "controls/TCVPickUpList.h"
#include "controls/base/TRegEx.h"

#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// In the order of the chooser's list: PickCondition counts its key presses from the positions
// here, so the two have to agree.
const QStringList Conditions = {"=", "<>", "<", "<=", ">", ">=", "маска"};

// Helpers that find the dialog's widgets by object name and work them with real clicks and keys.
// They take the host as an argument because each opening has its own window, and a test may open
// the dialog more than once.
class FilterDialogTest : public CenterFixture {
protected:
    static QToolButton* Tool(QDialog* host, const char* name) { return host->findChild<QToolButton*>(name); }
    static TCVLabel* Label(QDialog* host, const char* name) { return host->findChild<TCVLabel*>(name); }
    static QTreeWidget* Tree(QDialog* host) { return host->findChild<QTreeWidget*>("oTVFilter"); }
    static QTreeWidget* Favourites(QDialog* host) { return host->findChild<QTreeWidget*>("oLVFavor"); }
    static QString Description(QDialog* host) { return host->findChild<QLineEdit*>("Edit1")->text(); }
    static void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // visualItemRect gives viewport coordinates and is empty for an item under a collapsed parent,
    // so the node has to be in an expanded branch.
    static void ClickNode(QDialog* host, QTreeWidgetItem* node) {
        QTreeWidget* tree = Tree(host);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
    }
    // Page 0 holds the condition tree, page 1 the favourites.
    static void ShowPage(QDialog* host, int page) {
        QTabBar* tabs = host->findChild<QTabWidget*>("oPC")->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
    }
    // Clicks an editable label and waits until the shared editor edits it.
    static TCVEditLabel* Edit(QDialog* host, const char* label) {
        // Keys reach the editor only in an active window, and a message box or list shown before
        // may have taken the activation.
        if (!host->isActiveWindow()) {
            host->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(host));
        }
        // A single editor serves all the editable labels; clicking a label moves it there.
        auto* editor = host->findChild<TCVEditLabel*>("CVEditLabel1");
        TCVLabel* target = Label(host, label);
        // Four pixels from the left edge, so the click lands inside the label however narrow it
        // is.
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(4, target->height() / 2));
        // Waits for both the label and the focus; typing any earlier could change the label edited
        // before.
        EXPECT_TRUE(QTest::qWaitFor([&] { return GetEditedLabel(editor) == target && editor->hasFocus(); })) << label;
        return editor;
    }
    // Types a text into a label in place of its caption.
    static void Type(QDialog* host, const char* label, const QString& text) {
        TCVEditLabel* editor = Edit(host, label);
        // The old caption is removed with its own key press, so nothing of it is left even when
        // the new text is empty.
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        TypeText(editor, text);
    }
    // Picks a condition from the condition chooser's list with the keyboard.
    static void PickCondition(QDialog* host, const QString& condition) {
        TCVEditLabel* editor = Edit(host, "oCVEL02");
        // The signed distance between the current condition and the wanted one. From "=" to
        // "маска" it is 6, six times Down; from "маска" to "<" it is 2 - 6 = -4, four times Up.
        // Both must be in Conditions, because indexOf gives -1 for anything else and the count
        // would be wrong.
        const int steps =
            int(Conditions.indexOf(condition)) - int(Conditions.indexOf(Label(host, "oCVEL02")->Caption()));
        // Armed before the key that opens the list. The arrows and Return go to the editor, which
        // keeps the keyboard while the list is shown.
        WhenFound<TCVPickUpList>(VisibleTopLevel<TCVPickUpList>, [editor, steps](TCVPickUpList*) {
            for (int i = 0; i < std::abs(steps); ++i) QTest::keyClick(editor, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
            QTest::keyClick(editor, Qt::Key_Return);
        });
        // Ctrl+Enter opens the list. The caption is checked straight after, so the choice has to
        // be made by the time this call returns.
        QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(Label(host, "oCVEL02")->Caption(), condition);
    }
    // Adds a condition under the selected node.
    static void AddCondition(QDialog* host, const QString& field, const QString& condition, const QString& value) {
        // The field goes first, because choosing another field clears the value.
        Type(host, "oCVEL01", field);
        PickCondition(host, condition);
        Type(host, "oCVEL03", value);
        Click(Tool(host, "oTBAdd"));
    }
    // Direct children only; a nested node is listed with its own text, not with its contents.
    static QStringList Texts(const QTreeWidgetItem* node) {
        QStringList out;
        for (int i = 0; i < node->childCount(); ++i) out << node->child(i)->text(0);
        return out;
    }
    // In the favourites list column 0 is the name and column 1 the description of its conditions.
    static QStringList Captions(const QTreeWidget* list, int column = 0) {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(column);
        return out;
    }
    // The row keys of a query in number order.
    std::string Reference(const std::string& where) {
        // The inner query does the sorting, and group_concat joins its rows into a text such as
        // "1,2,3". The condition is plain SQL, so the result does not depend on the filter code it
        // is compared with.
        return Str("SELECT group_concat(idRec) FROM (SELECT idRec FROM tblCars WHERE " + where + " ORDER BY sCarNum)");
    }
};

} // namespace

TEST_F(FilterDialogTest, NestedTreeOfEveryKindFiltersAsTheReferenceQuery) {
    OnModal("CVDBFilterHost", [&](QDialog* host) {
        EXPECT_EQ(host->windowTitle(), "Параметры фильтрации");
        QTreeWidget* tree = Tree(host);
        QTreeWidgetItem* root = tree->topLevelItem(0);
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        EXPECT_EQ(root->childCount(), 0);
        EXPECT_TRUE(root->isSelected());
        // An empty tree has nothing to delete, clear or keep as a favourite.
        for (const char* name : {"oTBDel", "oTBClear", "oTBFavor"}) EXPECT_FALSE(Tool(host, name)->isEnabled()) << name;
        EXPECT_TRUE(Tool(host, "oTBAdd")->isEnabled());
        EXPECT_EQ(Description(host), "");
        EXPECT_EQ(Label(host, "oCVEL01")->Caption(), "Номер|гос.") << "the first allowed field";
        EXPECT_EQ(Label(host, "oCVEL02")->Caption(), "=");

        // root AND { OR { AND { Марка <> Лада, Пробег < 10000 }, Владелец маска Ив% }, Номер >= В }
        Click(Tool(host, "oTBNodeOr"));
        // The new node went under the root, which was selected when the dialog opened.
        QTreeWidgetItem* any = root->child(0);
        EXPECT_TRUE(any->isSelected()) << "the new node is selected";
        // Because the OR node is selected now, the AND node becomes its child and not its
        // neighbour.
        Click(Tool(host, "oTBNodeAnd"));
        QTreeWidgetItem* all = any->child(0);
        // Adding a condition leaves its node selected, so this one and the next both land in
        // `all`.
        AddCondition(host, "Марка", "<>", "Лада");
        Type(host, "oCVEL01", "Пробег");
        EXPECT_EQ(Label(host, "oCVEL03")->Caption(), "") << "a new field clears the value";
        PickCondition(host, "<");
        Type(host, "oCVEL03", "1x0000"); // the number field takes digits only
        EXPECT_EQ(Label(host, "oCVEL03")->Caption(), "10000");
        Click(Tool(host, "oTBAdd"));
        // The next condition belongs to the OR node, so that has to be selected again first.
        ClickNode(host, any);
        AddCondition(host, "Владелец", "маска", "Ив%");
        ClickNode(host, root);
        AddCondition(host, "Номер|гос.", ">=", "В");
        EXPECT_EQ(Texts(all), (QStringList{"Марка <> 'Лада'", "Пробег < '10000'"}));
        EXPECT_EQ(Texts(any).last(), "Владелец маска 'Ив%'");
        EXPECT_EQ(Texts(root).last(), "Номер|гос. >= 'В'");
        EXPECT_TRUE(all->isExpanded() && any->isExpanded());
        // Each child is put in brackets and joined with the word of its parent node: "и" for AND,
        // "или" for OR.
        EXPECT_EQ(Description(host).toStdString(),
                  "( ( ( Марка <> 'Лада' ) и ( Пробег < '10000' ) ) или ( Владелец маска 'Ив%' ) ) и "
                  "( Номер|гос. >= 'В' )");

        // Selects a condition instead of a node, which turns the adding buttons off but leaves
        // Delete on.
        ClickNode(host, all->child(1));
        for (const char* name : {"oTBNodeAnd", "oTBNodeOr", "oTBAdd"})
            EXPECT_FALSE(Tool(host, name)->isEnabled()) << name << ": a condition holds nothing";
        EXPECT_TRUE(Tool(host, "oTBDel")->isEnabled());
        Click(host->findChild<QPushButton*>("oBtnOK"));
    });
    EXPECT_TRUE(Center.FilterDlg(&Window));
    const std::string expected =
        Reference("((sCarFirm <> 'Лада' AND iCarRun < 10000) OR sCarOwner LIKE 'Ив%') AND sCarNum >= 'В'");
    // Pins the answer itself, so the comparison below cannot pass with two results that are wrong
    // in the same way.
    EXPECT_EQ(expected, "3");
    EXPECT_EQ(Column("idRec"), expected);
    EXPECT_TRUE(Center.IsFiltered());
    // Counts the top level only: the OR node with all it holds is one item, the condition on the
    // number the other.
    ASSERT_EQ(Center.Filter().Count(), 2);
    EXPECT_EQ(Center.Filter().Item(0)->Kind, fiOr);

    // Opened again, the current filter is in the tree; Delete takes a subtree, Clear the rest.
    Center.Filter().AddCond(fiEqual, "1", nullptr, "sRemoved");
    OnModal("CVDBFilterHost", [&](QDialog* host) {
        QTreeWidgetItem* root = Tree(host)->topLevelItem(0);
        ASSERT_EQ(root->childCount(), 2) << "the condition on a field the dataset lacks is left out";
        ClickNode(host, root->child(0));
        // The OR node is selected, so the key takes the nested AND node and its conditions along
        // with it.
        QTest::keyClick(Tree(host), Qt::Key_Delete);
        EXPECT_EQ(Texts(root), QStringList{"Номер|гос. >= 'В'"});
        Click(Tool(host, "oTBClear"));
        EXPECT_EQ(root->childCount(), 0);
        EXPECT_EQ(Description(host), "");
        // OK on an empty tree still counts as accepted, and it removes the filter: all three cars
        // are back.
        Click(host->findChild<QPushButton*>("oBtnOK"));
    });
    EXPECT_TRUE(Center.FilterDlg(&Window));
    EXPECT_EQ(Column("idRec"), "1,2,3");
    EXPECT_FALSE(Center.IsFiltered());
}

TEST_F(FilterDialogTest, FindWalksTheMatchesInTheCurrentOrderAndStopsAtTheEnds) {
    OnModal("CVDBFilterHost", [&](QDialog* host) {
        EXPECT_EQ(host->windowTitle(), "Параметры поиска");
        // The pattern matches owners whose name ends in "ов", which are those of cars 1 and 2.
        AddCondition(host, "Владелец", "маска", "%ов");
        Click(host->findChild<QPushButton*>("oBtnOK"));
    });
    EXPECT_TRUE(Center.FindDlg(&Window));
    // Reads the key anew at each call, so it follows the current record.
    auto at = [&] { return Cars.FieldByName("idRec").AsString(); };
    EXPECT_EQ(at(), "1");
    EXPECT_TRUE(Center.CanFindNext());
    // Created without prepared answers; it is here to count the messages of the steps that find
    // nothing.
    TBoxAnswers boxes;
    Center.FindNext();
    EXPECT_EQ(at(), "2");
    Center.FindNext();
    EXPECT_EQ(at(), "2") << "no match after the last one";
    Center.FindPrev();
    EXPECT_EQ(at(), "1");
    // Car 1 is the first match, so the step back leaves the record where it is and brings the
    // second message.
    Center.FindPrev();
    EXPECT_EQ(at(), "1");
    ASSERT_EQ(boxes.Seen().size(), 2u);
    for (const TBoxSeen& box : boxes.Seen()) {
        EXPECT_EQ(box.Text, "Запись не найдена");
        EXPECT_EQ(box.Caption, "Информация");
        EXPECT_EQ(box.Icon, QMessageBox::Information);
    }

    // In the descending order the walk goes the other way.
    Center.SortByField("sCarNum", true);
    // With mode 0 the search lands on car 2, the first match from the top now that the order is
    // reversed; FindNext then goes on to car 1.
    Center.FindMode = 0;
    Center.DoFind();
    EXPECT_EQ(at(), "2");
    Center.FindNext();
    EXPECT_EQ(at(), "1");
    // Still the two messages from before: each step in the new order found its record.
    EXPECT_EQ(boxes.Seen().size(), 2u);
}

TEST_F(FilterDialogTest, ValuesTheFieldCannotTakeAreRefusedWithTheirField) {
    TBoxAnswers boxes;
    OnModal("CVDBFilterHost", [&](QDialog* host) {
        // Typing cannot give such a number; a caption set from outside can.
        Type(host, "oCVEL01", "Пробег");
        Label(host, "oCVEL03")->SetCaption("12,3,4");
        Click(Tool(host, "oTBAdd"));
        EXPECT_EQ(Tree(host)->topLevelItem(0)->childCount(), 0) << "refused";
        // The word is no number, yet it is accepted even in a number field, where it looks for an
        // empty value.
        Label(host, "oCVEL03")->SetCaption("null");
        Click(Tool(host, "oTBAdd"));
        EXPECT_EQ(Texts(Tree(host)->topLevelItem(0)), QStringList{"Пробег = 'null'"});
        Click(host->findChild<QPushButton*>("oBtnOK"));
    });
    EXPECT_TRUE(Center.FilterDlg(&Window));
    // Of the two attempts only the malformed number may bring up a message.
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].Text, "При подготовке поиска/фильтра обнаружены ошибки:\nПоле Пробег: неверное "
                                    "значение '12,3,4'");
    EXPECT_EQ(boxes.Seen()[0].Caption, "Ошибка");
    EXPECT_EQ(Column("idRec"), "2") << "\"null\" finds the car without a run";
}

TEST_F(FilterDialogTest, FavouritesAreSavedRenamedMovedDeletedAndReloaded) {
    // The one answer is for deleting a favourite; saving, renaming and moving must ask nothing.
    TBoxAnswers boxes({"Да"});
    // A new favourite opens for renaming at once, so the name goes into the line edit that gets
    // the focus. The wait is needed because the edit may not have it yet when the button's click
    // returns.
    auto renameTo = [](const QString& name) {
        ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }));
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        // Cleared separately, because an empty new name types nothing and would otherwise leave
        // the old one.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        TypeText(edit, name);
        QTest::keyClick(edit, Qt::Key_Return);
    };
    OnModal("CVDBFilterHost", [&](QDialog* host) {
        QTreeWidget* favourites = Favourites(host);
        AddCondition(host, "Марка", "=", "Лада");
        Click(Tool(host, "oTBFavor"));
        EXPECT_EQ(host->findChild<QTabWidget*>("oPC")->currentIndex(), 1) << "the favourites are shown";
        renameTo("Лады");
        EXPECT_TRUE(QTest::qWaitFor([&] { return Captions(favourites) == QStringList{"Лады"}; }));
        ShowPage(host, 0);
        // The tree still has the first condition, so the second favourite holds both of them.
        AddCondition(host, "Пробег", ">", "1000");
        Click(Tool(host, "oTBFavor"));
        // Left without a name, the favourite is listed as "Без имени".
        renameTo("");
        EXPECT_TRUE(QTest::qWaitFor([&] { return Captions(favourites) == QStringList({"Лады", "Без имени"}); }));
        ShowPage(host, 0);
        // Emptied first, so the third favourite holds just the condition on the owner.
        Click(Tool(host, "oTBClear"));
        AddCondition(host, "Владелец", "маска", "%ов");
        Click(Tool(host, "oTBFavor"));
        renameTo("Фамилии на -ов");
        EXPECT_TRUE(QTest::qWaitFor([&] { return Captions(favourites).size() == 3; }));
        // The newest favourite, third in the list, is the selected one and changes places with the
        // second.
        Click(Tool(host, "oTBFavorUp"));
        EXPECT_EQ(Captions(favourites), (QStringList{"Лады", "Фамилии на -ов", "Без имени"}));
        EXPECT_EQ(Captions(favourites, 1)[1], "Владелец маска '%ов'");
        // Selects the unnamed favourite, now at index 2, so that Delete takes that one.
        QTest::mouseClick(favourites->viewport(), Qt::LeftButton, {},
                          favourites->visualItemRect(favourites->topLevelItem(2)).center());
        Click(Tool(host, "oTBFavorDel")); // "Да"
        EXPECT_EQ(Captions(favourites), (QStringList{"Лады", "Фамилии на -ов"}));
        // Closing applies no filter, but the favourites stay in the centre, as the save below
        // shows.
        Click(host->findChild<QPushButton*>("oBtnClose"));
    });
    EXPECT_TRUE(Center.FilterDlg(&Window));
    EXPECT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(Column("idRec"), "1,2,3") << "closed: no filter";

    TempDir dir;
    TRegEx store;
    // Goes through a real file and a second store object, so nothing kept in memory can stand in
    // for what was written.
    Center.SaveToReg(&store, "CarsCenter");
    ASSERT_TRUE(store.SaveToFile(dir / "Garagio.r"));
    TRegEx file;
    ASSERT_TRUE(file.LoadFromFile(dir / "Garagio.r"));
    TCVDSCenter restored;
    // A new centre has none of the fixture's field settings; the captions in the descriptions
    // checked below come from these.
    restored.FieldProps().Assign(Center.FieldProps());
    restored.LoadFromReg(&file, "CarsCenter");
    // The second filter is read by index next, so the count is asserted before it.
    ASSERT_EQ(restored.FilterCount(), 2);
    EXPECT_EQ(restored.FilterName(1), "Фамилии на -ов");
    restored.SetDataSource(&Source);
    OnModal("CVDBFilterHost", [&](QDialog* host) {
        QTreeWidget* favourites = Favourites(host);
        ShowPage(host, 1);
        EXPECT_EQ(Captions(favourites, 1), (QStringList{"Марка = 'Лада'", "Владелец маска '%ов'"}));
        QTest::mouseClick(favourites->viewport(), Qt::LeftButton, {},
                          favourites->visualItemRect(favourites->topLevelItem(1)).center());
        // Pressed while the favourites page is shown, OK applies the selected favourite and not
        // the condition tree.
        Click(host->findChild<QPushButton*>("oBtnOK"));
    });
    EXPECT_TRUE(restored.FilterDlg(&Window));
    EXPECT_EQ(restored.Filter().Name, "Фамилии на -ов");
    // The same two cars that the find test reaches with this pattern.
    EXPECT_EQ(Column("idRec"), "1,2");
    restored.SetDataSource(nullptr);
}

TEST_F(FilterDialogTest, DialogsNeedTheirOptionAndAnOpenDataset) {
    // No script is armed in this test: both calls have to return false without opening a window.
    Center.SetDsOpts(Center.DsOpts() & ~(dsoFindDlg | dsoFilterDlg));
    EXPECT_FALSE(Center.FindDlg(&Window));
    EXPECT_FALSE(Center.FilterDlg(&Window));
    Center.SetDsOpts(Center.DsOpts() | dsoFindDlg | dsoFilterDlg);
    // The options are back on, so the closed dataset is now the only reason to refuse.
    Cars.Close();
    EXPECT_FALSE(Center.FindDlg(&Window));
    EXPECT_FALSE(Center.FilterDlg(&Window));
}
