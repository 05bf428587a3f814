// The grid panel's grid with its controller: shortcuts, the field menu from the mouse and the keys,
// editing in place, the picked rows on the clipboard and the list exported to a CSV file.
#include "GridFixture.h"

#include "framework/TCVFieldPopupMenu.h"

#include "controls/TCVInplaceEditor.h"
#include "controls/TCVWork.h"

#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QPushButton>

namespace {

class GridEditTest : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        MakeCars(25);
        OpenCars();
        ShowPanel(8);
        Center.OnEvent = [this](TCVDSCenter&, TCenterEvent e) { Events.push_back(e); };
    }

    // Runs `action`, which should open the field menu: "menu", with "+search" when its search box
    // is in editing or "+box" when it is not; empty when no menu came.
    std::string MenuFrom(const std::function<void()>& action) {
        std::string seen;
        WithPopup(action, [&](QWidget* menu) {
            QWidget* search = menu->findChild<QWidget*>("CVFieldSearch");
            seen = "menu";
            if (search) seen += QTest::qWaitFor([&] { return search->hasFocus(); }, 2000) ? "+search" : "+box";
        });
        return seen;
    }

    // Chooses the menu's item with this text once the menu is up.
    void ChooseFrom(const QString& text, const std::function<void()>& action) {
        WithPopup(action, [&](QWidget* popup) {
            auto* menu = qobject_cast<QMenu*>(popup);
            ASSERT_NE(menu, nullptr);
            for (QAction* item : menu->actions())
                if (item->text() == text)
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        });
    }

    void RightClick(QWidget* target, const QPoint& at) {
        QTest::mousePress(target, Qt::RightButton, Qt::NoModifier, at);
        QTest::mouseRelease(target, Qt::RightButton, Qt::NoModifier, at);
    }

    std::vector<TCenterEvent> Events;
};

TEST_F(GridEditTest, ShortCutsGoToTheController) {
    Center.SetDsOpts(DefaultDsOpts & ~(dsoDialogEdit | dsoDirectDelete));
    Events.clear();
    Key(Qt::Key_Insert, Qt::ControlModifier);
    Key(Qt::Key_Return, Qt::ControlModifier);
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Events, (std::vector<TCenterEvent>{ceClickNew, ceClickEdit, ceClickDelete}));
    // Without goProcShortCuts the keys are nobody's.
    Grid()->CvExtension().SetOptions(0);
    Events.clear();
    Key(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_TRUE(Events.empty());
    Grid()->CvExtension().SetOptions(goProcShortCuts);
    // Deleting for real asks first.
    Center.SetDsOpts(DefaultDsOpts);
    Key(Qt::Key_Down);
    TBoxAnswers answers({"ОК"});
    Key(Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM tblCars WHERE sCarNum = '" + CarNum(2) + "'"), 0);
    EXPECT_EQ(Shown("sCarNum")[1], CarNum(3));
}

TEST_F(GridEditTest, TheFieldMenuOpensOverDataCellsAndWithCtrlF) {
    const QPoint cell = CellCenter(2, "sCarOwner");
    EXPECT_EQ(MenuFrom([&] { RightClick(Grid()->viewport(), cell); }), "menu+box");
    EXPECT_EQ(Cars.FieldByName("sCarNum").AsString(), CarNum(3));
    EXPECT_EQ(Grid()->SelectedField()->FieldName(), Cars.FieldByName("sCarOwner").FieldName());
    // Titles and the indicator open none.
    QHeaderView* titles = Grid()->horizontalHeader();
    const QPoint title(titles->sectionViewportPosition(Grid()->ColumnOfField("sCarOwner")) + 5, 5);
    EXPECT_EQ(MenuFrom([&] { RightClick(titles->viewport(), title); }), "");
    EXPECT_EQ(MenuFrom([&] { RightClick(Grid()->verticalHeader()->viewport(), QPoint(4, 4)); }), "");
    // Ctrl+F: the current cell's menu with the search box in editing.
    EXPECT_EQ(MenuFrom([&] { Key(Qt::Key_F, Qt::ControlModifier); }), "menu+search");
    // The menu key: at the current cell.
    EXPECT_EQ(MenuFrom([&] { Key(Qt::Key_Menu); }), "menu+box");
    // Choosing an order from the menu sorts and marks the title.
    ChooseFrom("Сортировка по убыванию", [&] { RightClick(Grid()->viewport(), CellCenter(0, "sCarFirm")); });
    EXPECT_EQ(Grid()->Column(Grid()->ColumnOfField("sCarFirm")).SortMarker, smDownEh);
    // The active record stays; its neighbours are those of the new order.
    const std::vector<std::string> firms = Shown("sCarFirm");
    EXPECT_TRUE(std::is_sorted(firms.rbegin(), firms.rend()));
    EXPECT_EQ(Cars.FieldByName("sCarNum").AsString(), CarNum(1));
    Key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(Shown("sCarFirm").front(), "УАЗ");
}

TEST_F(GridEditTest, CellsAreEditedInPlaceWhereTheControllerEditsInPlace) {
    Grid()->SetSelectedIndex(Grid()->ColumnOfField("sCarOwner"));
    // With the edit window the grid edits nothing itself.
    TypeText(Grid(), "x");
    EXPECT_FALSE(Grid()->EditorMode());
    Center.SetDsOpts((DefaultDsOpts & ~dsoDialogEdit) | dsoInplaceEdit);
    TypeText(Grid(), "С");
    ASSERT_TRUE(Grid()->EditorMode());
    EXPECT_EQ(Cars.State(), dsEdit);
    TCVInplaceEditor* editor = Grid()->InplaceEditor();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return editor->isAncestorOf(QApplication::focusWidget()) || editor->hasFocus(); }));
    TypeText(QApplication::focusWidget(), "идоров");
    EXPECT_EQ(editor->text(), "Сидоров");
    // Enter writes the text and moves to the next column; the record is posted when the grid moves.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(Grid()->EditorMode());
    EXPECT_EQ(Grid()->SelectedIndex(), Grid()->ColumnOfField("iCarRun"));
    EXPECT_EQ(Shown("sCarOwner")[0], "Сидоров");
    Key(Qt::Key_Down);
    EXPECT_EQ(Cars.State(), dsBrowse);
    EXPECT_EQ(Str("SELECT sCarOwner FROM tblCars WHERE idRec = 1"), "Сидоров");

    // A number column takes digits only; Escape closes the editor, a second Escape drops the change.
    QTest::keyClick(Grid(), Qt::Key_F2);
    ASSERT_TRUE(Grid()->EditorMode());
    QWidget* box = QApplication::focusWidget();
    QTest::keyClick(box, Qt::Key_End);
    TypeText(box, "7z");
    EXPECT_EQ(Grid()->InplaceEditor()->text(), "207");
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(Grid()->EditorMode());
    EXPECT_EQ(Cars.State(), dsEdit);
    Key(Qt::Key_Escape);
    EXPECT_EQ(Cars.State(), dsBrowse);

    // A text the field refuses keeps the editor open and reports it.
    QTest::keyClick(Grid(), Qt::Key_F2);
    box = QApplication::focusWidget();
    Grid()->InplaceEditor()->setText("99999999999999");
    TBoxAnswers answers({"ОК"});
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return answers.Seen().size() == 1; }));
    EXPECT_TRUE(Grid()->EditorMode());
    answers.Stop();
    // The closed message box leaves the offscreen platform without an active window.
    QApplication::setActiveWindow(&Window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Grid()->InplaceEditor()->isAncestorOf(QApplication::focusWidget()); }));
    Grid()->InplaceEditor()->setText("4321");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_FALSE(Grid()->EditorMode());
    EXPECT_EQ(Cars.State(), dsBrowse);
    EXPECT_EQ(Int("SELECT iCarRun FROM tblCars WHERE idRec = 2"), 4321);
}

TEST_F(GridEditTest, PostAndCancelShortCutsWorkInPlace) {
    Center.SetDsOpts((DefaultDsOpts & ~dsoDialogEdit) | dsoInplaceEdit);
    Grid()->SetSelectedIndex(Grid()->ColumnOfField("sCarFirm"));
    // Ctrl+Ins adds a record and opens the editor on it.
    Key(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(Cars.State(), dsInsert);
    ASSERT_TRUE(Grid()->EditorMode());
    Grid()->InplaceEditor()->setText("Опель");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(Cars.State(), dsBrowse);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM tblCars"), 25);
    Key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(Grid()->EditorMode());
    Grid()->InplaceEditor()->setText("Опель");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(Cars.State(), dsBrowse);
    EXPECT_EQ(Str("SELECT sCarFirm FROM tblCars WHERE idRec = 1"), "Опель");
}

TEST_F(GridEditTest, PickedRowsGoToTheClipboard) {
    Grid()->SetMultiSelect(true);
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, Qt::ControlModifier, CellCenter(1, "sCarNum"));
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, Qt::ControlModifier, CellCenter(4, "sCarNum"));
    Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_TRUE(Grid()->GridModel().RowSelected(1));
    EXPECT_TRUE(Grid()->GridModel().RowSelected(4));
    EXPECT_TRUE(Grid()->GridModel().RowSelected(5));
    EXPECT_FALSE(Grid()->GridModel().RowSelected(2));
    // A picked record stays picked when it leaves the window and comes back.
    Key(Qt::Key_End, Qt::ControlModifier);
    Key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_TRUE(Grid()->GridModel().RowSelected(4));
    Key(Qt::Key_C, Qt::ControlModifier);
    const QString expected =
        QString::fromStdString(CarNum(2) + "\tНива\tВладелец 2\t20\t\n" + CarNum(5) + "\tЛада\tВладелец 5\t50\t\n" +
                               CarNum(6) + "\tВолга\tВладелец 6\t\t\n");
    EXPECT_EQ(QApplication::clipboard()->text(), expected);
    EXPECT_EQ(Cars.FieldByName("sCarNum").AsString(), CarNum(1));
    // A plain click drops the picks; then the active record alone is copied.
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, CellCenter(2, "sCarNum"));
    EXPECT_EQ(Grid()->SelectedRows().Count(), 0);
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), CarNum(3) + "\tМосквич\tВладелец 3\t\t\n");
}

TEST_F(GridEditTest, TheWholeListIsExportedToCsv) {
    Exec("INSERT INTO tblCars (idRec, IdDate, sCarNum, sCarFirm, sCarOwner, iCarRun, sCarNote) VALUES "
         "(500, 1, 'Я9999', 'Форд; \"Фокус\"', ' Петров ', 7, 'две\nстроки')");
    Cars.Refresh();
    Key(Qt::Key_PageDown);
    const std::string active = Cars.FieldByName("sCarNum").AsString();
    const QString path = QString::fromStdString(Dir / "list.csv");
    const int64_t before = Cars.FetchedRows();
    const TCsvExport result = Panel->ExportCsv(path);
    EXPECT_EQ(result.Result, cerDone);
    EXPECT_EQ(result.Rows, 26);
    // One pass over the records.
    EXPECT_LE(Cars.FetchedRows() - before, 26 + 3 * (Grid()->VisibleRowCount() + 2));
    EXPECT_EQ(Cars.FieldByName("sCarNum").AsString(), active);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n");
    ASSERT_EQ(lines.size(), 28); // titles, 26 records, the empty rest after the last line end
    EXPECT_EQ(lines[0], "Номер машины;Марка;Владелец;Пробег;Примечание");
    EXPECT_EQ(lines[1], QString::fromStdString(CarNum(1) + ";Волга;Владелец 1;10;"));
    EXPECT_EQ(lines[3], QString::fromStdString(CarNum(3) + ";Москвич;Владелец 3;;"));
    EXPECT_EQ(lines[26], "Я9999;\"Форд; \"\"Фокус\"\"\";\" Петров \";7;\"две\nстроки\"");
    EXPECT_EQ(lines[27], "");
    // A file that cannot be written leaves nothing behind and says why.
    const TCsvExport failed = Panel->ExportCsv(QString::fromStdString(Dir / "нет/list.csv"));
    EXPECT_EQ(failed.Result, cerFailed);
    EXPECT_FALSE(failed.Error.isEmpty());
}

TEST_F(GridEditTest, ACancelledExportLeavesTheOldFile) {
    std::string sql = "INSERT INTO tblCars (idRec, IdDate, sCarNum) VALUES ";
    for (int i = 100; i < 600; ++i)
        sql += (i == 100 ? "(" : ", (") + std::to_string(i) + ", 1, 'Б" + std::to_string(i) + "')";
    Exec(sql);
    Cars.Refresh();
    Key(Qt::Key_Down);
    const std::string active = Cars.FieldByName("sCarNum").AsString();
    const QString path = QString::fromStdString(Dir / "list.csv");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("прежний список");
    }
    // The work window is up; a click on its Cancel arrives while the export runs.
    ShowWork("Подготовка", false, true);
    QPushButton* cancel = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "CVWorkWndName") cancel = top->findChild<QPushButton*>("CVWorkCancel");
    ASSERT_NE(cancel, nullptr);
    const QPointF at(10, 10);
    QCoreApplication::postEvent(cancel, new QMouseEvent(QEvent::MouseButtonPress, at, cancel->mapToGlobal(at),
                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(cancel, new QMouseEvent(QEvent::MouseButtonRelease, at, cancel->mapToGlobal(at),
                                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    const TCsvExport result = Panel->ExportCsv(path);
    HideWork();
    EXPECT_EQ(result.Result, cerCancelled);
    EXPECT_LT(result.Rows, 525);
    EXPECT_EQ(Cars.FieldByName("sCarNum").AsString(), active);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), "прежний список");
}

} // namespace
