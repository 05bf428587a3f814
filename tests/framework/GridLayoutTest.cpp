// The grid panel's column layout in the settings store, the controller's hidden columns, autofit and
// the column dialog.
#include "GridFixture.h"

#include "framework/TCvDbConfWCl.h"

#include "controls/base/TReg.h"

#include <QToolButton>
#include <QTreeWidget>

#include <sstream>

namespace {

// Checks how a column layout travels between the grid, a settings store and the record controller.
// Tests change the grid and save it, or write entries into Store and load them, then read back
// columns, texts or field flags. Entries lie under the section passed to SaveLayout or LoadLayout,
// then the panel's object name. A column's entry holds position, width, sort marker, visibility,
// sort index, drop-down rows and drop-down width, in that order. The controller's hidden flags win
// over stored visibility, and the dataset must be open for a layout to be saved or loaded.
class GridLayoutTest : public GridFixture {
protected:
    // The cars are inserted before OpenCars, so the dataset reads them, and ShowPanel comes last
    // because it links the panel to an already opened dataset.
    void SetUp() override {
        GridFixture::SetUp();
        MakeCars(30);
        OpenCars();
        ShowPanel(8);
    }

    std::string Value(const std::string& name) { return Store.ReadString("GpCars\\oGpCars\\" + name, "<none>"); }
    // The store as its file holds it.
    std::string StoreText() {
        std::ostringstream out;
        Store.SaveToStream(0, out, false);
        return out.str();
    }
    // Hidden columns are left out and the rest come in the order of ShownColumns, so one
    // comparison covers both order and visibility.
    std::vector<std::string> ShownNames() const {
        std::vector<std::string> names;
        for (int i : Grid()->ShownColumns()) names.push_back(Grid()->Column(i).FieldName);
        return names;
    }

    // GoogleTest builds a new fixture object for each test, so entries written by one test are not
    // in the Store member of the next.
    TReg Store;
};

TEST_F(GridLayoutTest, SaveWritesEveryColumnAndTheRowsAndARestoreGivesTheSameBytes) {
    TCvDbGridEh* grid = Grid();
    // Positions count hidden columns too: idRec and IdDate hold 0 and 1, so 2 puts the owner
    // before sCarNum and pushes sCarFirm from 3 to 4.
    grid->MoveColumn(grid->ColumnOfField("sCarOwner"), 2);
    grid->SetColumnWidth(grid->ColumnOfField("sCarFirm"), 77);
    grid->SetRowHeight(21);
    Panel->SaveLayout(&Store, "GpCars");
    // idRec, IdDate, sCarOwner moved to 2, sCarNum, sCarFirm 77 wide, iCarRun, sCarNote.
    EXPECT_EQ(Value("CvDbGridEh.idRec"), "0," + std::to_string(grid->Column(0).Width) + ",0,0,0,7,0");
    EXPECT_EQ(Value("CvDbGridEh.sCarOwner"), "2," + std::to_string(grid->Column(2).Width) + ",0,1,0,7,0");
    EXPECT_EQ(Value("CvDbGridEh.sCarFirm"), "4,77,0,1,0,7,0");
    // The entry for the whole grid, with the row height first: 21 as set above.
    EXPECT_EQ(Value("(Default)"), "21,0");
    const std::string saved = StoreText();

    // Another panel with its own defaults takes the layout and writes it back unchanged.
    GridFixture::TearDown();
    // The data links are already cut at this point. `grid` came from the panel deleted next, so
    // the code below asks Grid() anew.
    Panel->setParent(nullptr);
    delete Panel;
    // Panel must point at the replacement, because Grid() and the fixture's TearDown both go
    // through it.
    Panel = new TCvDbGridPanel(&Window);
    // The object name is part of the key path; with another name the load would look under other
    // keys.
    Panel->setObjectName("oGpCars");
    Window.layout()->addWidget(Panel);
    Panel->show();
    Grid()->CvExtension().SetDsCenter(&Center);
    Center.SetDataSource(&Source);
    Panel->SetDataSource(&Source);
    // Shows that the new panel starts with its own order, so the position 2 found after the load
    // can only come from the store.
    EXPECT_NE(Grid()->ColumnOfField("sCarOwner"), 2);
    Panel->LoadLayout(&Store, "GpCars");
    EXPECT_EQ(Grid()->ColumnOfField("sCarOwner"), 2);
    EXPECT_EQ(Grid()->Column(Grid()->ColumnOfField("sCarFirm")).Width, 77);
    EXPECT_EQ(Grid()->RowHeight(), 21);
    EXPECT_EQ(Grid()->DefaultRowHeight(), 21);
    Panel->SaveLayout(&Store, "GpCars");
    EXPECT_EQ(StoreText(), saved);
}

TEST_F(GridLayoutTest, RestoreAppliesOnlyThePartsAskedFor) {
    TCvDbGridEh* grid = Grid();
    const int markerBefore = int(grid->Column(grid->ColumnOfField("sCarOwner")).SortMarker);
    // Read by parts: position 3, width 80, sort marker 2 (up), visibility 0 (hidden), sort index
    // 5, 4 drop-down rows, drop-down width 90.
    Store.WriteString("GpCars\\oGpCars\\CvDbGridEh.sCarOwner", "3,80,2,0,5,4,90");
    // Parts that are not numbers keep what the column has.
    Store.WriteString("GpCars\\oGpCars\\CvDbGridEh.sCarFirm", "x, 55 ,1");
    Store.WriteString("GpCars\\oGpCars\\(Default)", "oops");
    Panel->LoadLayout(&Store, "GpCars");
    const int owner = grid->ColumnOfField("sCarOwner");
    EXPECT_EQ(owner, 3);
    EXPECT_EQ(grid->Column(owner).Width, 80);
    EXPECT_FALSE(grid->Column(owner).Shown());
    // Sort marker and drop-down settings are not among the default parts.
    EXPECT_EQ(int(grid->Column(owner).SortMarker), markerBefore);
    EXPECT_EQ(grid->Column(owner).DropDownRows, 7);
    EXPECT_EQ(grid->Column(owner).DropDownWidth, 0);
    const int firm = grid->ColumnOfField("sCarFirm");
    // From "x, 55 ,1" the width is taken despite the blanks around it. The visibility part is
    // missing, so the column stays shown.
    EXPECT_EQ(grid->Column(firm).Width, 55);
    EXPECT_TRUE(grid->Column(firm).Shown());
    EXPECT_EQ(grid->RowHeight(), 0);
    EXPECT_EQ(grid->RowLines(), 0);

    // The same entries are loaded again for other parts. Position is not among them, so the
    // indexes in `owner` and `firm` still hold afterwards.
    Panel->SetRestoreParams(grpSortMarkerEh | grpDropDownRowsEh | grpDropDownWidthEh);
    Grid()->CvExtension().SetDsCenter(nullptr);
    Panel->LoadLayout(&Store, "GpCars");
    EXPECT_EQ(grid->Column(owner).SortMarker, smUpEh);
    // The sort index has no flag of its own here; it comes along with the sort marker.
    EXPECT_EQ(grid->Column(owner).SortIndex, 5);
    EXPECT_EQ(grid->Column(owner).DropDownRows, 4);
    EXPECT_EQ(grid->Column(owner).DropDownWidth, 90);
    EXPECT_EQ(grid->Column(firm).SortMarker, smDownEh);
    // A sort index that is missing becomes 0, also for a column without a stored value.
    EXPECT_EQ(grid->Column(firm).SortIndex, 0);
}

TEST_F(GridLayoutTest, ColumnsTheControllerHidesStayHidden) {
    // Visibility is 1 in both entries, yet ShowPanel gave these fields fpHidden, and that decides.
    Store.WriteString("GpCars\\oGpCars\\CvDbGridEh.idRec", "0,50,0,1,0,7,0");
    Store.WriteString("GpCars\\oGpCars\\CvDbGridEh.IdDate", "1,50,0,1,0,7,0");
    Panel->LoadLayout(&Store, "GpCars");
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"sCarNum", "sCarFirm", "sCarOwner", "iCarRun", "sCarNote"}));
    // A column the controller hides later goes; shown again, it comes back.
    TField* owner = Cars.FindField("sCarOwner");
    // SetFieldFlags takes the whole set, so the current flags are read first and one bit is added;
    // passing the bit alone would lose the others.
    Center.SetFieldFlags(owner, Center.FieldFlags(owner) | fpUserHidden);
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"sCarNum", "sCarFirm", "iCarRun", "sCarNote"}));
    Panel->SaveLayout(&Store, "GpCars");
    // A hidden column keeps its place in the numbering: idRec, IdDate, sCarNum and sCarFirm take 0
    // to 3, the owner 4.
    EXPECT_EQ(Value("CvDbGridEh.sCarOwner").substr(0, 2), "4,");
    // The last eight characters are visibility 0, sort index 0, 7 drop-down rows and drop-down
    // width 0. The column's width stands before them and is not compared.
    EXPECT_EQ(Value("CvDbGridEh.sCarOwner").substr(Value("CvDbGridEh.sCarOwner").size() - 8), ",0,0,7,0");
    Center.SetFieldFlags(owner, Center.FieldFlags(owner) & ~fpUserHidden);
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"sCarNum", "sCarFirm", "sCarOwner", "iCarRun", "sCarNote"}));
}

TEST_F(GridLayoutTest, AClosedDatasetWritesAndChangesNothing) {
    // Loaded, this entry would hide the column and make it 80 wide, so the checks after reopening
    // show whether it was applied.
    Store.WriteString("GpCars\\oGpCars\\CvDbGridEh.sCarOwner", "3,80,0,0,0,7,0");
    Cars.Close();
    // Taken after the entry is written, so the comparison also shows that the save did not
    // overwrite it.
    const std::string before = StoreText();
    Panel->SaveLayout(&Store, "GpCars");
    EXPECT_EQ(StoreText(), before);
    Panel->LoadLayout(&Store, "GpCars");
    Cars.Open();
    EXPECT_TRUE(Grid()->Column(Grid()->ColumnOfField("sCarOwner")).Shown());
    EXPECT_NE(Grid()->Column(Grid()->ColumnOfField("sCarOwner")).Width, 80);
}

TEST_F(GridLayoutTest, AutofitKeepsTheFittedWidthsWhileOrderAndVisibilityComeBack) {
    Center.SetDsOpts(Center.DsOpts() | dsoAutoColWidths);
    TCvDbGridEh* grid = Grid();
    ASSERT_TRUE(grid->AutoFitColWidths());
    // Only shown columns count, since hidden ones take no room in the viewport.
    auto total = [&] {
        int sum = 0;
        for (int i : grid->ShownColumns()) sum += grid->Column(i).Width;
        return sum;
    };
    EXPECT_EQ(total(), grid->viewport()->width());
    Store.WriteString("GpCars\\oGpCars\\CvDbGridEh.sCarNote", "2,400,0,1,0,7,0");
    Store.WriteString("GpCars\\oGpCars\\CvDbGridEh.iCarRun", "3,10,0,0,0,7,0");
    Panel->LoadLayout(&Store, "GpCars");
    EXPECT_EQ(grid->ColumnOfField("sCarNote"), 2);
    EXPECT_FALSE(grid->Column(grid->ColumnOfField("iCarRun")).Shown());
    // With iCarRun hidden, the columns left share its room, so the sum still equals the viewport's
    // width.
    EXPECT_EQ(total(), grid->viewport()->width());
    EXPECT_LT(grid->Column(grid->ColumnOfField("sCarNote")).Width, 400);
    // Wider window, wider columns.
    Window.resize(Window.width() + 120, Window.height());
    QApplication::processEvents();
    EXPECT_EQ(total(), grid->viewport()->width());
}

TEST_F(GridLayoutTest, TheColumnDialogMovesColumnsBothWays) {
    TField* firm = Cars.FindField("sCarFirm");
    TField* note = Cars.FindField("sCarNote");
    Center.SetFieldFlags(note, Center.FieldFlags(note) | fpUserHidden);
    bool ran = false;
    // The script has to be registered before ConfigDlg, which returns only once the dialog is
    // closed.
    OnModal("CVDBColumnsHost", [&](QDialog* host) {
        ran = true;
        EXPECT_EQ(host->windowTitle(), "Настройка");
        auto* visible = host->findChild<QTreeWidget*>("oLVVisible");
        auto* hidden = host->findChild<QTreeWidget*>("oLVHidden");
        auto* hide = host->findChild<QToolButton*>("oTBHide");
        auto* show = host->findChild<QToolButton*>("oTBShow");
        // A failed ASSERT here leaves only the lambda, not the test.
        ASSERT_TRUE(visible && hidden && hide && show);
        // The key column is not the user's to hide.
        ASSERT_EQ(visible->topLevelItemCount(), 3);
        // Примечание is here because of the flag set above. The lists together hold the four
        // fpUserHideable fields; sCarNum, idRec and IdDate are in neither.
        ASSERT_EQ(hidden->topLevelItemCount(), 1);
        EXPECT_EQ(visible->topLevelItem(0)->text(0), "Марка");
        EXPECT_EQ(hidden->topLevelItem(0)->text(0), "Примечание");
        // Nothing is selected yet; the click on a row below enables the button.
        EXPECT_FALSE(hide->isEnabled());
        // Марка to the hidden ones with the button...
        QTest::mouseClick(visible->viewport(), Qt::LeftButton, Qt::NoModifier,
                          visible->visualItemRect(visible->topLevelItem(0)).center());
        EXPECT_TRUE(hide->isEnabled());
        QTest::mouseClick(hide, Qt::LeftButton);
        EXPECT_EQ(hidden->topLevelItemCount(), 2);
        // ...and Примечание back by dragging it onto the visible list.
        const QPoint from = hidden->visualItemRect(hidden->topLevelItem(0)).center();
        // Row 0 is still Примечание, as Марка was added after it. The first move goes 30 pixels,
        // past Qt's usual drag distance, so it counts as a drag and not a click.
        QTest::mousePress(hidden->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, from + QPoint(30, 5), hidden->viewport()->mapToGlobal(from + QPoint(30, 5)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(hidden->viewport(), &move);
        const QPoint target = visible->viewport()->rect().bottomLeft() + QPoint(10, -5);
        const QPoint global = visible->viewport()->mapToGlobal(target);
        // Moves and release go to the hidden list, where the button was pressed, as Qt does while
        // a button is held. The position is therefore mapped into that list's coordinates, though
        // it lies over the other one.
        QMouseEvent over(QEvent::MouseMove, hidden->viewport()->mapFromGlobal(global), global, Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(hidden->viewport(), &over);
        QMouseEvent drop(QEvent::MouseButtonRelease, hidden->viewport()->mapFromGlobal(global), global, Qt::LeftButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(hidden->viewport(), &drop);
        EXPECT_EQ(hidden->topLevelItemCount(), 1);
        EXPECT_EQ(hidden->topLevelItem(0)->text(0), "Марка");
        EXPECT_EQ(visible->topLevelItemCount(), 3);
        QTest::mouseClick(host->findChild<QPushButton*>("oBtnOK"), Qt::LeftButton);
    });
    // Accepting with oBtnOK gives true and writes the moves into the field flags; the grid follows
    // without a layout being loaded.
    EXPECT_TRUE(Center.ConfigDlg(&Window));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(Center.FieldFlags(firm) & fpUserHidden);
    EXPECT_FALSE(Center.FieldFlags(note) & fpUserHidden);
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"sCarNum", "sCarOwner", "iCarRun", "sCarNote"}));

    // "Закрыть" changes nothing.
    OnModal("CVDBColumnsHost", [&](QDialog* host) {
        // Марка is the only hidden item now. It is moved back inside the dialog, so closing has a
        // real change to drop.
        auto* hidden = host->findChild<QTreeWidget*>("oLVHidden");
        QTest::mouseClick(hidden->viewport(), Qt::LeftButton, Qt::NoModifier,
                          hidden->visualItemRect(hidden->topLevelItem(0)).center());
        QTest::mouseClick(host->findChild<QToolButton*>("oTBShow"), Qt::LeftButton);
        QTest::mouseClick(host->findChild<QPushButton*>("oBtnClose"), Qt::LeftButton);
    });
    EXPECT_FALSE(Center.ConfigDlg(&Window));
    EXPECT_TRUE(Center.FieldFlags(firm) & fpUserHidden);
}

} // namespace
