// The grid panel over the journal's cars: what it shows after each way of moving, how much it reads,
// its scroll bar and its navigator.
#include "GridFixture.h"

#include "framework/TCVSimpleDBN.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionSlider>

#include <cstdlib>
#include <random>

namespace {

class GridPanelTest : public GridFixture {
protected:
    // The expected order is read with a query of its own, so it does not depend on the dataset
    // under test. Its ORDER BY must match the order in which the cars are opened, or the window
    // checks would compare different sequences.
    std::vector<std::string> Numbers() { return Query("SELECT sCarNum FROM tblCars ORDER BY sCarNum"); }
    int BarValue() const { return Grid()->verticalScrollBar()->value(); }
    int BarMax() const { return Grid()->verticalScrollBar()->maximum(); }

    // Rows the dataset fetched from the engine while `action` ran.
    template <typename Action> int64_t Fetched(Action action) {
        // FetchedRows only has meaning here as a difference: the rows read by opening and by
        // earlier moves are already in the count and have to be taken off.
        const int64_t before = Cars.FetchedRows();
        action();
        return Cars.FetchedRows() - before;
    }

    // Clicks a part of the vertical scroll bar.
    void ClickBar(QStyle::SubControl part) {
        QScrollBar* bar = Grid()->verticalScrollBar();
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        option.subControls = QStyle::SC_All;
        const QRect rect = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
        // A style may draw no such part; an empty rectangle then fails here instead of the click
        // landing on some other part.
        ASSERT_FALSE(rect.isEmpty());
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, rect.center());
    }
};

TEST_F(GridPanelTest, EveryWayOfMovingShowsTheRecordsAroundTheActiveOne) {
    MakeCars(120);
    OpenCars();
    ShowPanel(10);
    const std::vector<std::string> ordered = Numbers();
    ASSERT_EQ(ordered.size(), 120u);
    const int rows = Grid()->VisibleRowCount();
    // The steps below need a screen of some height, and a panel laid out too low would make the
    // bounds on reading meaningless.
    ASSERT_GE(rows, 8);
    ExpectWindowOn(ordered, "opened");
    // The bar does not count records: for 120 cars its range is 0 to 4, with 0 on the first
    // record, 4 on the last and 2 anywhere between.
    EXPECT_EQ(BarMax(), 4);
    EXPECT_EQ(BarValue(), 0);

    struct TStep {
        const char* What;
        int Key;
        Qt::KeyboardModifiers Mods;
        int Wheel;
        int Bar; // expected position of the scroll bar, -1 when any
    };
    // The steps build on each other, each starting where the one before left the dataset. Up after
    // Ctrl+End therefore leaves the last record and brings the bar from 4 back to 2, while Down at
    // the end changes nothing and keeps it at 4.
    const TStep steps[] = {
        {"Down x1", Qt::Key_Down, Qt::NoModifier, 0, 2},
        {"Down x2", Qt::Key_Down, Qt::NoModifier, 0, 2},
        {"PageDown", Qt::Key_PageDown, Qt::NoModifier, 0, 2},
        {"PageDown again", Qt::Key_PageDown, Qt::NoModifier, 0, 2},
        {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, 0, 4},
        {"Down at the end", Qt::Key_Down, Qt::NoModifier, 0, 4},
        {"Up", Qt::Key_Up, Qt::NoModifier, 0, 2},
        {"PageUp", Qt::Key_PageUp, Qt::NoModifier, 0, 2},
        {"wheel towards the user", 0, Qt::NoModifier, -2, 2},
        {"wheel away", 0, Qt::NoModifier, 3, 2},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, 0, 0},
        {"Up at the start", Qt::Key_Up, Qt::NoModifier, 0, 0},
        {"PageUp at the start", Qt::Key_PageUp, Qt::NoModifier, 0, 0},
    };
    for (const TStep& step : steps) {
        // Only the move itself is counted, since ExpectWindowOn runs after the count is taken. A
        // wheel value other than zero chooses the wheel; the key steps leave it at 0.
        const int64_t fetched = Fetched([&] {
            if (step.Wheel) Wheel(step.Wheel);
            else Key(step.Key, step.Mods);
        });
        ExpectWindowOn(ordered, step.What);
        // A move reads at most a screenful and the dataset's spare rows, never the table.
        EXPECT_LE(fetched, 2 * (rows + 2)) << step.What;
        if (step.Bar >= 0) {
            EXPECT_EQ(BarValue(), step.Bar) << step.What;
        }
    }
    // Ctrl+End puts the last record on the bottom row, a full screen above it.
    Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(Shown("sCarNum").back(), ordered.back());
    // ActiveRecord counts from 0 within the window, so rows - 1 is the bottom row.
    EXPECT_EQ(Grid()->DataLink().ActiveRecord(), rows - 1);
}

TEST_F(GridPanelTest, AMillionIsNotNeededToReachTheEnd) {
    MakeCars(1000);
    OpenCars();
    ShowPanel(12);
    const int rows = Grid()->VisibleRowCount();
    const int64_t opened = Cars.FetchedRows();
    // Two windows with two spare rows each are allowed: for 12 rows that is 2 * (12 + 2) = 28 out
    // of 1000 records.
    EXPECT_LE(opened, 2 * (rows + 2));
    EXPECT_LE(Fetched([&] { Key(Qt::Key_End, Qt::ControlModifier); }), 2 * (rows + 2));
    EXPECT_EQ(Shown("sCarNum").back(), CarNum(1000));
    for (int i = 0; i < 5; ++i) EXPECT_LE(Fetched([&] { Key(Qt::Key_PageUp); }), 2 * (rows + 2));
    EXPECT_LE(Fetched([&] { Key(Qt::Key_Home, Qt::ControlModifier); }), 2 * (rows + 2));
    EXPECT_EQ(Shown("sCarNum").front(), CarNum(1));
    // Never more rows in the grid than the link holds.
    EXPECT_EQ(Grid()->GridModel().DataRows(), rows);
    // This bounds the whole test and is tighter than the single limits together: with 12 rows the
    // opening and seven moves could add up to 8 * 28 = 224.
    EXPECT_LT(Cars.FetchedRows(), 200);
}

TEST_F(GridPanelTest, AnEmptyTableShowsNoRowsAndEveryKeyIsHarmless) {
    // No cars are made beforehand, so the dataset opens on an empty table.
    OpenCars();
    ShowPanel(8);
    EXPECT_EQ(Grid()->GridModel().DataRows(), 0);
    for (int key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Right, Qt::Key_Return})
        Key(key);
    Key(Qt::Key_End, Qt::ControlModifier);
    Key(Qt::Key_Home, Qt::ControlModifier);
    Wheel(-1);
    ExpectWindowOn({}, "empty");
    EXPECT_EQ(BarMax(), 0);
    EXPECT_FALSE(Grid()->currentIndex().isValid());
    // With no record there is nowhere to move, but the open dataset can still be read again, so
    // refresh alone stays enabled. The kind is printed to tell which button failed.
    for (const auto& button : Panel->DbNav()->Buttons())
        EXPECT_EQ(button.Enabled, button.Kind == dbRefresh) << int(button.Kind);
}

TEST_F(GridPanelTest, AFewRecordsFitWithoutScrolling) {
    // The class is named to get the three fixed cars; MakeCars with a number makes a series
    // instead.
    JournalFixture::MakeCars();
    OpenCars();
    ShowPanel(8);
    EXPECT_EQ(Shown("sCarNum"), (std::vector<std::string>{"А123ВС77", "В456ЕК99", "С789МН50"}));
    // Three records fit in eight rows, which leaves the bar no range at all.
    EXPECT_EQ(BarMax(), 0);
    Key(Qt::Key_End, Qt::ControlModifier);
    // The last of three records is row 2 counted from 0. Unlike in a long table, the end is not on
    // the panel's bottom row.
    EXPECT_EQ(Grid()->DataLink().ActiveRecord(), 2);
    EXPECT_EQ(Cars.FieldByName("sCarNum").AsString(), "С789МН50");
}

TEST_F(GridPanelTest, ClicksOnRowsIndicatorAndScrollBarMoveTheDataset) {
    MakeCars(60);
    OpenCars();
    ShowPanel(10);
    const std::vector<std::string> ordered = Numbers();
    // One click sets both the record and the selected column. Row 4 is counted from 0, hence "row
    // 5" in the message below.
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, CellCenter(4, "sCarOwner"));
    EXPECT_EQ(Cars.FieldByName("sCarNum").AsString(), ordered[4]);
    EXPECT_EQ(Grid()->SelectedField()->FieldName(), "sCarOwner");
    ExpectWindowOn(ordered, "clicked row 5");

    QHeaderView* indicator = Grid()->verticalHeader();
    // The section's position is relative to the header's viewport, so the click goes to that
    // widget. Half the section's height is added to hit the middle of the row and not its border.
    QTest::mouseClick(indicator->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(4, indicator->sectionViewportPosition(2) + indicator->sectionSize(2) / 2));
    EXPECT_EQ(Cars.FieldByName("sCarNum").AsString(), ordered[2]);

    // From here the record index runs 2, 12, 13, 3, 2 when ten rows are visible: a page moves the
    // dataset by VisibleRowCount, a line by one. Paging back and one line up must end exactly
    // where it began.
    ClickBar(QStyle::SC_ScrollBarAddPage);
    EXPECT_EQ(Cars.FieldByName("sCarNum").AsString(), ordered[2 + size_t(Grid()->VisibleRowCount())]);
    ExpectWindowOn(ordered, "page below the thumb");
    ClickBar(QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(Cars.FieldByName("sCarNum").AsString(), ordered[3 + size_t(Grid()->VisibleRowCount())]);
    ClickBar(QStyle::SC_ScrollBarSubPage);
    ClickBar(QStyle::SC_ScrollBarSubLine);
    EXPECT_EQ(Cars.FieldByName("sCarNum").AsString(), ordered[2]);
    // The 2 is the bar's middle position and not the record's index, which merely happens to be 2
    // as well.
    EXPECT_EQ(BarValue(), 2);
    ExpectWindowOn(ordered, "back by a page and a line");
}

TEST_F(GridPanelTest, EnterWalksTheColumnsAndOnToTheNextRecord) {
    MakeCars(5);
    OpenCars();
    ShowPanel(8);
    const std::vector<int> shown = Grid()->ShownColumns();
    // The count is asserted first because shown[0] and shown.back() are used without further
    // checks.
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(Grid()->SelectedIndex(), shown[0]);
    for (size_t i = 1; i < shown.size(); ++i) {
        Key(Qt::Key_Return);
        EXPECT_EQ(Grid()->SelectedIndex(), shown[i]);
    }
    // Enter on the last column goes to the first column of the next record, and Shift+Enter undoes
    // exactly that step, back to the last column of record 1.
    Key(Qt::Key_Return);
    EXPECT_EQ(Grid()->SelectedIndex(), shown[0]);
    EXPECT_EQ(Cars.FieldByName("sCarNum").AsString(), CarNum(2));
    Key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(Grid()->SelectedIndex(), shown.back());
    EXPECT_EQ(Cars.FieldByName("sCarNum").AsString(), CarNum(1));
    // Without Ctrl, Home and End move along the columns; with Ctrl they move through the records.
    Key(Qt::Key_Home);
    EXPECT_EQ(Grid()->SelectedIndex(), shown[0]);
    Key(Qt::Key_End);
    EXPECT_EQ(Grid()->SelectedIndex(), shown.back());
    // Tab leaves the grid.
    auto* other = new QPushButton("Другая", &Window);
    Window.layout()->addWidget(other);
    other->show();
    Key(Qt::Key_Tab);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Grid()->hasFocus(); }));
}

TEST_F(GridPanelTest, ResizingAsksForTheRowsThatFit) {
    MakeCars(80);
    OpenCars();
    ShowPanel(6);
    EXPECT_EQ(Grid()->VisibleRowCount(), 6);
    EXPECT_EQ(Grid()->GridModel().DataRows(), 6);
    // Leaving the first record makes the resizing start from a window in the middle of the table,
    // where a changed height could lose the active record. Growing to 15 rows needs more records,
    // shrinking to 4 must drop some but keep the active one.
    Key(Qt::Key_PageDown);
    FitRows(15);
    EXPECT_EQ(Grid()->VisibleRowCount(), 15);
    ExpectWindowOn(Numbers(), "taller");
    FitRows(4);
    EXPECT_EQ(Grid()->VisibleRowCount(), 4);
    ExpectWindowOn(Numbers(), "lower");
}

TEST_F(GridPanelTest, TheNavigatorFollowsTheEndsAndMovesTheDataset) {
    MakeCars(40);
    OpenCars();
    ShowPanel(8);
    TCVSimpleDBN* nav = Panel->DbNav();
    // A kind that has no button also gives false, so the count of five buttons is checked before
    // the disabled ones are.
    auto enabled = [&](TDBNBtn kind) {
        for (const auto& b : nav->Buttons())
            if (b.Kind == kind) return b.Enabled;
        return false;
    };
    // The click goes to the navigator itself at the centre of the button's rectangle: the buttons
    // are areas of one control. A kind without a button is not clicked.
    auto click = [&](TDBNBtn kind) {
        for (const auto& b : nav->Buttons())
            if (b.Kind == kind) QTest::mouseClick(nav, Qt::LeftButton, Qt::NoModifier, b.Rect.center());
    };
    EXPECT_EQ(nav->Buttons().size(), 5u);
    EXPECT_FALSE(enabled(dbBOF));
    EXPECT_FALSE(enabled(dbPrev));
    EXPECT_TRUE(enabled(dbNext));
    click(dbNext);
    EXPECT_EQ(Cars.FieldByName("sCarNum").AsString(), CarNum(2));
    EXPECT_TRUE(enabled(dbPrev));
    click(dbEOF);
    EXPECT_EQ(Cars.FieldByName("sCarNum").AsString(), CarNum(40));
    EXPECT_FALSE(enabled(dbNext));
    EXPECT_FALSE(enabled(dbEOF));
    EXPECT_TRUE(enabled(dbRefresh));
    click(dbBOF);
    EXPECT_EQ(Cars.FieldByName("sCarNum").AsString(), CarNum(1));
    // The change bypasses the dataset, so the grid can show the new owner only after the refresh
    // button has made it read again.
    Exec("UPDATE tblCars SET sCarOwner = 'Обновлён' WHERE idRec = 1");
    click(dbRefresh);
    EXPECT_EQ(Shown("sCarOwner").front(), "Обновлён");
    Cars.Close();
    // A closed dataset disables refresh too, unlike an open but empty one.
    for (const auto& b : nav->Buttons()) EXPECT_FALSE(b.Enabled);

    // One button alone covers the whole control.
    nav->SetBtns(1u << dbRefresh);
    ASSERT_EQ(nav->Buttons().size(), 1u);
    EXPECT_EQ(nav->Buttons()[0].Rect, nav->rect());
}

TEST_F(GridPanelTest, HoldingNextRepeatsAfterHalfASecond) {
    MakeCars(40);
    OpenCars();
    ShowPanel(8);
    TCVSimpleDBN* nav = Panel->DbNav();
    QPoint next;
    for (const auto& b : nav->Buttons())
        if (b.Kind == dbNext) next = b.Rect.center();
    QElapsedTimer clock;
    clock.start();
    QTest::mousePress(nav, Qt::LeftButton, Qt::NoModifier, next);
    // Pressing alone moves nothing; the first step comes once RepeatDelay has passed with the
    // button held.
    EXPECT_EQ(Cars.FieldByName("sCarNum").AsString(), CarNum(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Cars.FieldByName("sCarNum").AsString() == CarNum(2); }, 5000));
    // The 20 ms allow for a timer firing slightly early. The 5000 ms limits only stop a test that
    // would otherwise wait forever.
    EXPECT_GE(clock.elapsed(), TCVSimpleDBN::RepeatDelay - 20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Cars.FieldByName("sCarNum").AsString() == CarNum(4); }, 5000));
    // Record 2 came after the delay, records 3 and 4 each one interval later, which makes the
    // delay plus two intervals.
    EXPECT_GE(clock.elapsed(), TCVSimpleDBN::RepeatDelay + 2 * TCVSimpleDBN::RepeatInterval - 20);
    QTest::mouseRelease(nav, Qt::LeftButton, Qt::NoModifier, next);
    const int after = std::stoi(Cars.FieldByName("sCarNum").AsString().substr(2));
    // Letting go makes a step as an ordinary click does, so record 4 becomes at least 5; a further
    // repeat in between may add more.
    EXPECT_GE(after, 5);
    // A whole delay without movement shows that the release stopped the repeating.
    QTest::qWait(TCVSimpleDBN::RepeatDelay);
    EXPECT_EQ(std::stoi(Cars.FieldByName("sCarNum").AsString().substr(2)), after);
}

// Random keys, wheel turns and clicks against a plain list of the records: after every step the
// grid shows the records around the active one. GARAGIO_GRID_STEPS sets the number of steps.
TEST_F(GridPanelTest, RandomMovesKeepTheWindowOnTheRecords) {
    MakeCars(150);
    OpenCars();
    ShowPanel(9);
    const std::vector<std::string> ordered = Numbers();
    const char* steps = std::getenv("GARAGIO_GRID_STEPS");
    // Without the variable 150 steps are made. A text that is not a number gives 0 from atoi, and
    // then no step runs.
    const int count = steps ? std::atoi(steps) : 150;
    // Each run takes other moves; the seed is kept so that a failure can print it.
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::vector<std::string> done;
    for (int i = 0; i < count; ++i) {
        // Nine kinds with equal chances, 0 to 8; 8 falls to the default branch, which resizes.
        const int kind = int(random() % 9);
        std::string what;
        switch (kind) {
        case 0: Key(Qt::Key_Down), what = "Down"; break;
        case 1: Key(Qt::Key_Up), what = "Up"; break;
        case 2: Key(Qt::Key_PageDown), what = "PageDown"; break;
        case 3: Key(Qt::Key_PageUp), what = "PageUp"; break;
        case 4: Key(Qt::Key_End, Qt::ControlModifier), what = "Ctrl+End"; break;
        case 5: Key(Qt::Key_Home, Qt::ControlModifier), what = "Ctrl+Home"; break;
        case 6: {
            // The range is -2 to 2, so a wheel event without any turn is tried as well.
            const int n = int(random() % 5) - 2;
            Wheel(n), what = "wheel " + std::to_string(n);
            break;
        }
        case 7: {
            // The remainder needs at least one row. That holds here, as there are 150 records and
            // the resizing never asks for fewer than 3 rows.
            const int row = int(random() % unsigned(Grid()->GridModel().DataRows()));
            QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, CellCenter(row, "sCarNum"));
            what = "click row " + std::to_string(row);
            break;
        }
        default: {
            // Heights from 3 to 14 rows, around the 9 at the start, so the window both grows and
            // shrinks.
            const int rows = 3 + int(random() % 12);
            FitRows(rows), what = "resize to " + std::to_string(rows);
            break;
        }
        }
        // The step is noted before the check, so the printed trail ends with the move that failed.
        done.push_back(what);
        ExpectWindowOn(ordered, what);
        // The test stops at the first wrong window, since the steps after it would only repeat the
        // failure and bury its cause.
        if (HasFailure()) {
            std::string trail;
            for (const std::string& s : done) trail += s + "; ";
            FAIL() << "seed " << seed << ", steps: " << trail;
        }
    }
}

} // namespace
