// The simpler data grid (TCVDBGrid): its colours, check marks, titles with the order's glyphs, the
// wheel, its shortcuts and field menu, and the single wide column.
#include "GridFixture.h"

#include "framework/TCVDBGrid.h"
#include "framework/TCVImages.h"

#include <QImage>
#include <QMenu>

namespace {

// Puts one dataset over a four-row table behind both a field centre and a grid, and shows the grid
// in an active, focused window before each test. Centre, window and database are inherited;
// dataset, source and grid pointer live here. The tests then change options or send real input,
// and check the outcome in the grid's model, its painted pixels or the dataset's current record.
class DBGridTest : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        // The BIT column holds all three cases: rows 1 and 4 are true, row 2 is false and row 3 is
        // NULL.
        Exec("CREATE TABLE tblFlags (idRec INTEGER PRIMARY KEY, sName VARCHAR(20), bDone BIT)");
        Exec("INSERT INTO tblFlags (idRec, sName, bDone) VALUES (1, 'Первый', 1), (2, 'Второй', 0), "
             "(3, 'Третий', NULL), (4, 'Четвёртый', 1)");
        Flags.SetSaDb(&Db);
        Flags.SetDsType(dsTable);
        Flags.SetTblNames("tblFlags");
        Flags.SetTblKeys("idRec");
        // Ordering by key makes grid row i show idRec i + 1, which the row numbers in the tests
        // rely on.
        Flags.SetTblOrder("idRec");
        FlagSource.SetDataSet(&Flags);
        Flags.Open();
        Center.FieldProps().AddProp("sName")->SetFlags(0xE00);
        Center.SetDataSource(&FlagSource);
        Grid = new TCVDBGrid(&Window);
        Grid->resize(400, 200);
        Grid->CVExtension().SetDSCenter(&Center);
        Grid->SetDataSource(&FlagSource);
        // Three columns of 90 take 270 of the grid's 400 pixels, so each cell is on screen when
        // the viewport is grabbed.
        for (int i = 0; i < Grid->ColumnCount(); ++i) Grid->SetColumnWidth(i, 90);
        Window.resize(420, 220);
        Window.show();
        QApplication::setActiveWindow(&Window);
        // Focus can settle only in an active window, so activation is awaited before setFocus; the
        // key tests need both.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
        Grid->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Grid->hasFocus(); }));
    }
    void TearDown() override {
        // Flags and FlagSource are destroyed before the inherited centre and window, so grid and
        // centre let go of them here first.
        Grid->SetDataSource(nullptr);
        Center.SetDataSource(nullptr);
    }

    // Samples one point two pixels in from the bottom right corner and takes it for the cell's
    // background. Both visualRect and the grabbed image use viewport coordinates, so no offset is
    // added; this holds at a device pixel ratio of 1.
    QColor PixelIn(int row, int column) {
        const QImage image = Grid->viewport()->grab().toImage();
        const QRect cell = Grid->visualRect(Grid->GridModel().index(row, column));
        return image.pixelColor(cell.right() - 2, cell.bottom() - 2);
    }
    // Whether any pixel of the cell has the colour.
    bool CellHas(int row, int column, const QColor& colour) {
        const QImage image = Grid->viewport()->grab().toImage();
        // One pixel is cut off each side so that lines on the cell's border cannot count as a
        // match.
        const QRect cell = Grid->visualRect(Grid->GridModel().index(row, column)).adjusted(1, 1, -1, -1);
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (image.pixelColor(x, y) == colour) return true;
        return false;
    }

    TSaDs Flags;
    TDataSource FlagSource;
    // Created with Window as its parent, so Qt deletes it along with the window.
    TCVDBGrid* Grid = nullptr;
};

TEST_F(DBGridTest, ABooleanColumnShowsOnlyCheckMarks) {
    const int done = Grid->ColumnOfField("bDone");
    // The index is used for every lookup below, so a missing column ends the test here.
    ASSERT_GE(done, 0);
    for (int row = 0; row < 4; ++row) EXPECT_EQ(Grid->GridModel().Text(row, done), "") << row;
    EXPECT_TRUE(Grid->GridModel().IsChecked(0, done));
    EXPECT_FALSE(Grid->GridModel().IsChecked(1, done));
    // Row 2 holds NULL, which must look like false rather than like a mark.
    EXPECT_FALSE(Grid->GridModel().IsChecked(2, done));
    // A check mark is recognised by the palette's text colour. Row 3 is checked and row 1 is not;
    // neither is the current row, so no highlight colour gets in the way.
    const QColor ink = Grid->palette().color(QPalette::Text);
    EXPECT_TRUE(CellHas(3, done, ink));
    EXPECT_FALSE(CellHas(1, done, ink));
}

TEST_F(DBGridTest, ThreeColoursMarkTheCurrentRowAndCell) {
    const int name = Grid->ColumnOfField("sName");
    // Opening the dataset left row 0 current; this makes sName the current column, so (0, sName)
    // is the current cell and (0, bDone) just part of the current row.
    Grid->SetSelectedIndex(name);
    const int other = Grid->ColumnOfField("bDone");
    EXPECT_EQ(PixelIn(0, name), QColor(255, 255, 0));
    EXPECT_EQ(PixelIn(0, other), QColor(0, 255, 255));
    EXPECT_EQ(PixelIn(1, name), Grid->palette().color(QPalette::Base));
    Grid->CVExtension().SetSelCellColor(QColor(200, 10, 10));
    // With goNoSelRow the rest of the row goes back to the base colour, while the current cell
    // keeps its own, newly set one.
    Grid->CVExtension().SetOpts(goNoSelRow);
    EXPECT_EQ(PixelIn(0, name), QColor(200, 10, 10));
    EXPECT_EQ(PixelIn(0, other), Grid->palette().color(QPalette::Base));
    // No frame, no scroll bars.
    Grid->CVExtension().SetOpts(goNoNC);
    EXPECT_EQ(Grid->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(Grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(Grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(DBGridTest, RowsAreALineHighAndTheWheelMovesOneRecordANotch) {
    EXPECT_EQ(Grid->DefaultRowHeight(), QFontMetrics(Grid->font()).height() + 4);
    EXPECT_EQ(Grid->horizontalHeader()->height(), QFontMetrics(Grid->horizontalHeader()->font()).height() + 4);
    // Builds a wheel event of 120 units a notch, the standard Qt step; a negative count turns the
    // wheel towards the user and so moves down the records. sendEvent delivers it at once, so the
    // dataset can be read on the next line.
    auto wheel = [&](int notches) {
        const QPoint pos = Grid->viewport()->rect().center();
        QWheelEvent event(pos, Grid->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Grid->viewport(), &event);
    };
    // Two notches down from record 1 give record 3.
    wheel(-2);
    EXPECT_EQ(Flags.FieldByName("sName").AsString(), "Третий");
    // Five more notches from record 3 would pass the end; the move stops at record 4, the last.
    wheel(-5);
    EXPECT_EQ(Flags.FieldByName("sName").AsString(), "Четвёртый");
    wheel(1);
    EXPECT_EQ(Flags.FieldByName("sName").AsString(), "Третий");
}

TEST_F(DBGridTest, ShortCutsAndTheFieldMenu) {
    std::vector<TCenterEvent> events;
    Center.OnEvent = [&](TCVDSCenter&, TCenterEvent e) { events.push_back(e); };
    // With these two options out, Ctrl+Insert and Ctrl+Delete are expected to come through as
    // plain click events.
    Center.SetDsOpts(DefaultDsOpts & ~(dsoDialogEdit | dsoDirectDelete));
    // Drops anything reported while the options changed, so the list holds only what the keys
    // cause.
    events.clear();
    // Without goProcessShortCuts the grid must pass no event on for this key.
    QTest::keyClick(Grid, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_TRUE(events.empty());
    Grid->CVExtension().SetOpts(goProcessShortCuts);
    QTest::keyClick(Grid, Qt::Key_Insert, Qt::ControlModifier);
    QTest::keyClick(Grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(events, (std::vector<TCenterEvent>{ceClickNew, ceClickDelete}));
    // The handler refers to the local `events`, while the centre outlives this body and is still
    // used in TearDown.
    Center.OnEvent = nullptr;
    // Ctrl+F stays the grid's: no menu.
    EXPECT_FALSE(WithPopup([&] { QTest::keyClick(Grid, Qt::Key_F, Qt::ControlModifier); }, [](QWidget*) {}));
    // A right click on a title opens the title's field menu.
    QHeaderView* titles = Grid->horizontalHeader();
    // A point five pixels into the sName title, in the coordinates of the header's viewport.
    const QPoint title(titles->sectionViewportPosition(Grid->ColumnOfField("sName")) + 5, 5);
    std::string menu;
    EXPECT_TRUE(WithPopup(
        [&] {
            QTest::mousePress(titles->viewport(), Qt::RightButton, Qt::NoModifier, title);
            QTest::mouseRelease(titles->viewport(), Qt::RightButton, Qt::NoModifier, title);
        },
        [&](QWidget* popup) { menu = popup->objectName().toStdString(); }));
    EXPECT_EQ(menu, "CVFieldPopupMenu");
}

TEST_F(DBGridTest, TheTitleShowsTheOrderWithShowOrder) {
    const int name = Grid->ColumnOfField("sName");
    const QList<QPixmap> glyphs = LoadGridImages();
    // Glyphs 5 and 6 are used below, so the list must hold at least seven.
    ASSERT_GE(glyphs.size(), 7);
    // Whether the title of sName shows the glyph at (2, 2): every opaque pixel of it is there.
    auto glyphShown = [&](int glyph) {
        const QImage image = Grid->horizontalHeader()->viewport()->grab().toImage();
        const QImage pic = glyphs[glyph].toImage();
        const QPoint at(Grid->horizontalHeader()->sectionViewportPosition(name) + 2, 2);
        // Only fully opaque pixels are compared, because the others blend with the title's
        // background.
        for (int y = 0; y < pic.height(); ++y)
            for (int x = 0; x < pic.width(); ++x)
                if (pic.pixelColor(x, y).alpha() == 255 && image.pixelColor(at + QPoint(x, y)) != pic.pixelColor(x, y))
                    return false;
        return true;
    };
    // Descending by name gives Четвёртый, Третий, Первый, Второй, so the fourth record comes to
    // row 0.
    Center.SortByField("sName", true);
    EXPECT_EQ(Grid->GridModel().Text(0, name), "Четвёртый");
    // The order is already set here; the glyph must still wait for goShowOrder.
    EXPECT_FALSE(glyphShown(6));
    Grid->CVExtension().SetOpts(goShowOrder);
    // Glyph 6 stands for descending and glyph 5 for ascending order.
    EXPECT_TRUE(glyphShown(6));
    EXPECT_FALSE(glyphShown(5));
    Center.SortByField("sName", false);
    EXPECT_TRUE(glyphShown(5));
    // Once another field sets the order, the sName title must lose its glyph.
    Center.SortByField("idRec", false);
    EXPECT_FALSE(glyphShown(5));
}

TEST_F(DBGridTest, ASingleWideColumnIsNarrowedToTheGrid) {
    const int name = Grid->ColumnOfField("sName");
    // Hiding the other two columns leaves sName as the single visible one, the case under test.
    Grid->SetColumnVisible(Grid->ColumnOfField("idRec"), false);
    Grid->SetColumnVisible(Grid->ColumnOfField("bDone"), false);
    Grid->SetColumnWidth(name, 2000);
    QApplication::processEvents();
    // Resizing to an unchanged size would send no event, so the width really changes by 10 pixels.
    // The column must then end 3 pixels short of the viewport: 377 for a viewport of 380.
    Grid->resize(Grid->width() - 10, Grid->height());
    QApplication::processEvents();
    EXPECT_EQ(Grid->Column(name).Width, Grid->viewport()->width() - 3);
}

} // namespace
