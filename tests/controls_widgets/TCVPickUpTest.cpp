/*
 * Opens the drop-down list and the calendar over a real edit and drives them as a user would.
 * PickUp runs its own loop until the popup closes, so a popup test first hands WhenOpen the
 * actions to perform inside that loop, then calls PickUp, and afterwards checks its result and the
 * values captured meanwhile. Keys go to the edit and not to the popup, because the edit keeps the
 * focus while a popup is open. The text or date is passed in and returned through one variable,
 * which a popup closed without a choice leaves as it was. The month layout and the date arithmetic
 * are checked without opening anything.
 */
#include "controls/TCVPickUpCalendar.h"
#include "controls/TCVPickUpList.h"

#include "core/DateTime.h"

#include "ModalHelper.h"
#include "QtTestApp.h"

#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A window with the edit the popups open under and a button elsewhere.
class TCVPickUpTest : public ::testing::Test {
protected:
    // The button lies clear of the popups: the edit ends at x = 160, and a calendar 184 wide
    // placed at the edit's left edge would end at 194, while the button starts at 200. A click on
    // it is therefore really outside.
    void SetUp() override {
        Window.resize(300, 200);
        Edit = new QLineEdit(&Window);
        Edit->setGeometry(10, 10, 150, 22);
        Button = new QPushButton("Другое", &Window);
        Button->setGeometry(200, 150, 80, 25);
        Window.move(100, 100);
        Window.show();
        QApplication::setActiveWindow(&Window);
        // Focus is real only in an active window; without this wait hasFocus() on the edit could
        // still be false when a test asks.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Window));
        Edit->setFocus();
    }

    // Runs `act` on the open popup of type T from inside its loop.
    template <typename T> static void WhenOpen(std::function<void(T*)> act) {
        // WhenOpen returns before the popup exists, so `act` is captured by copy. What the
        // callers' lambdas capture by reference must live until PickUp returns. The repaint makes
        // the popup's painting code run in each of these tests.
        WhenFound<T>(VisibleTopLevel<T>, [act](T* popup) {
            popup->repaint();
            act(popup);
        });
    }

    static void Key(QWidget* w, Qt::Key key) { QTest::keyClick(w, key); }

    QWidget Window;
    // Both children belong to Window through Qt's parent link and are destroyed with it.
    QLineEdit* Edit = nullptr;
    QPushButton* Button = nullptr;
};

// Captions count from 1 and rows from 0, so row 2 holds "Пункт 3". Items(0) gives an empty list.
QStringList Items(int n) {
    QStringList items;
    for (int i = 1; i <= n; ++i) items << QString("Пункт %1").arg(i);
    return items;
}

// Centre of a day's cell in calendar coordinates (the window has a one-pixel border).
QPoint DayPoint(const TCVPickUpCalendar* c, int day) {
    // The calendar must already show a month, since the search stops at the first filled cell,
    // which is day 1. For March 2005 that is cell 2, so day 9 is cell 10: row 10 - 1 = 9, 9 / 7 +
    // 1 = 2, and column 9 % 7 + 1 = 3.
    int first = 1;
    while (c->Cell(first).isEmpty()) ++first;
    const int cell = first + day - 1;
    const int row = (cell - 1) / 7 + 1;
    const int column = (cell - 1) % 7 + 1;
    return QPoint(1 + 3 + (column - 1) * c->ColumnWidth() + c->ColumnWidth() / 2,
                  1 + 26 + row * c->RowHeight() + c->RowHeight() / 2);
}

TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }

} // namespace

TEST_F(TCVPickUpTest, TheListSelectsTheEditsTextWhateverItsCaseAndArrowsChoose) {
    TCVPickUpList list;
    // Differs from the item only in the case of its first letter. Opening selects row 2, Down
    // moves to row 3, and Return writes that row's caption back into `text`.
    QString text = "пункт 3";
    QString selectedAtOpen;
    bool editKeptFocus = false;
    WhenOpen<TCVPickUpList>([&](TCVPickUpList* l) {
        // No current item is recorded as an empty string, so a missed match fails the comparison
        // below instead of dereferencing null.
        selectedAtOpen = l->currentItem() ? l->currentItem()->text() : "";
        editKeptFocus = Edit->hasFocus();
        EXPECT_EQ(l->geometry().topLeft(), Edit->mapToGlobal(QPoint(0, Edit->height())));
        EXPECT_EQ(l->width(), Edit->width());
        Key(Edit, Qt::Key_Down);
        Key(Edit, Qt::Key_Return);
    });
    const QStringList items = Items(5);
    EXPECT_TRUE(list.PickUp(Edit, nullptr, text, &items));
    EXPECT_EQ(selectedAtOpen, "Пункт 3");
    EXPECT_TRUE(editKeptFocus);
    EXPECT_EQ(text, "Пункт 4");
    EXPECT_FALSE(list.isVisible());
}

TEST_F(TCVPickUpTest, TheListIsTenRowsHighAtMostAndThreeWhenEmpty) {
    // Between the limits the height follows the item count. Ten items are the edge case: they must
    // still fit without a scroll bar range, while 25 are cut to ten rows and scroll.
    const struct {
        int Count;
        int Rows;
    } cases[] = {{0, 3}, {1, 1}, {10, 10}, {25, 10}};
    for (const auto& c : cases) {
        TCVPickUpList list;
        int height = 0;
        bool scrolls = false;
        WhenOpen<TCVPickUpList>([&](TCVPickUpList* l) {
            height = l->height();
            scrolls = l->verticalScrollBar()->maximum() > 0;
            Key(Edit, Qt::Key_Escape);
        });
        QString text;
        const QStringList items = Items(c.Count);
        EXPECT_FALSE(list.PickUp(Edit, nullptr, text, &items));
        // The height is the rows plus two pixels, so a change to the list's frame has to keep this
        // sum, or the last row no longer fits.
        EXPECT_EQ(height, c.Rows * list.ItemHeight() + 2) << c.Count;
        EXPECT_EQ(scrolls, c.Count > 10) << c.Count;
    }
}

TEST_F(TCVPickUpTest, EnterWithNothingSelectedChoosesTheEmptyText) {
    TCVPickUpList list;
    QString text = "нет такого";
    WhenOpen<TCVPickUpList>([&](TCVPickUpList*) { Key(Edit, Qt::Key_Return); });
    const QStringList items = Items(3);
    // Return counts as a choice even when no row is selected: the result is true and the old text
    // is replaced by an empty one. Callers can't take true to mean that an item was picked.
    EXPECT_TRUE(list.PickUp(Edit, nullptr, text, &items));
    EXPECT_EQ(text, "");
}

TEST_F(TCVPickUpTest, TypingGoesOnInTheEditWhileTheListIsOpen) {
    TCVPickUpList list;
    QString text;
    WhenOpen<TCVPickUpList>([&](TCVPickUpList* l) {
        // The keys reach the edit as usual: "ab" less one character leaves "a". That typing
        // changes only the edit; `text` stays empty because Escape ends the popup without a
        // choice.
        QTest::keyClicks(Edit, "ab");
        QTest::keyClick(Edit, Qt::Key_Backspace);
        EXPECT_TRUE(l->isVisible());
        Key(Edit, Qt::Key_Escape);
    });
    const QStringList items = Items(3);
    EXPECT_FALSE(list.PickUp(Edit, nullptr, text, &items));
    EXPECT_EQ(Edit->text(), "a");
    EXPECT_EQ(text, "");
}

TEST_F(TCVPickUpTest, ThePointerSelectsByRowAndAClickOnAnItemChoosesIt) {
    TCVPickUpList list;
    QString text;
    WhenOpen<TCVPickUpList>([&](TCVPickUpList* l) {
        QWidget* vp = l->viewport();
        const int h = l->ItemHeight();
        // A pointer move without buttons, as the window system sends it.
        const auto move = [vp](QPoint at) {
            QMouseEvent e(QEvent::MouseMove, at, vp->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(vp, &e);
        };
        // Half a row below the top of row 1, so the point is well inside it whatever the item
        // height.
        move(QPoint(10, h + h / 2));
        EXPECT_EQ(l->currentRow(), 1);
        // The keyboard moves the selection to row 2 while the pointer still rests on row 1. The
        // sideways move that follows stays in row 1 and must not pull the selection back there.
        Key(Edit, Qt::Key_Down);
        EXPECT_EQ(l->currentRow(), 2);
        move(QPoint(40, h + h / 2)); // only sideways: nothing changes
        EXPECT_EQ(l->currentRow(), 2);
        // The middle of row 3, which holds the fourth item. The click both selects and chooses,
        // with no Return needed.
        QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, QPoint(40, 3 * h + h / 2));
    });
    const QStringList items = Items(6);
    EXPECT_TRUE(list.PickUp(Edit, nullptr, text, &items));
    EXPECT_EQ(text, "Пункт 4");
}

TEST_F(TCVPickUpTest, AClickOutsideClosesThePopupWithoutAChoiceAndStillReachesItsTarget) {
    // A running total over both blocks: 1 after the list and 2 after the calendar. The exact
    // counts show that the click that closes a popup is neither swallowed nor delivered twice.
    int clicked = 0;
    QObject::connect(Button, &QPushButton::clicked, [&] { ++clicked; });
    {
        TCVPickUpList list;
        QString text = "Пункт 2";
        WhenOpen<TCVPickUpList>([&](TCVPickUpList*) { QTest::mouseClick(Button, Qt::LeftButton); });
        const QStringList items = Items(3);
        EXPECT_FALSE(list.PickUp(Edit, nullptr, text, &items));
        EXPECT_EQ(text, "Пункт 2");
        EXPECT_EQ(clicked, 1);
    }
    {
        TCVPickUpCalendar calendar;
        TDateTime date = D(2005, 3, 5);
        WhenOpen<TCVPickUpCalendar>([&](TCVPickUpCalendar*) { QTest::mouseClick(Button, Qt::LeftButton); });
        EXPECT_FALSE(calendar.PickUp(Edit, nullptr, date));
        EXPECT_EQ(date, D(2005, 3, 5));
        EXPECT_EQ(clicked, 2);
    }
}

TEST_F(TCVPickUpTest, PopupsNearTheScreensCornerAreMovedOntoIt) {
    const QRect desk = QGuiApplication::primaryScreen()->geometry();
    // Leaving out any window frame, the edit's lower edge is at -40 + 10 + 22 = -8 from the bottom
    // of the screen. A popup placed directly below it would have about 8 pixels of room, so it has
    // to be moved up.
    Window.move(desk.right() - 200, desk.bottom() - 40);
    QRect listBounds;
    QRect calendarBounds;
    {
        TCVPickUpList list;
        WhenOpen<TCVPickUpList>([&](TCVPickUpList* l) {
            listBounds = l->geometry();
            Key(Edit, Qt::Key_Escape);
        });
        QString text;
        const QStringList items = Items(8);
        list.PickUp(Edit, nullptr, text, &items);
    }
    {
        TCVPickUpCalendar calendar;
        WhenOpen<TCVPickUpCalendar>([&](TCVPickUpCalendar* c) {
            calendarBounds = c->geometry();
            Key(Edit, Qt::Key_Escape);
        });
        TDateTime date = D(2005, 1, 1);
        calendar.PickUp(Edit, nullptr, date);
    }
    // QRect::contains is false for a null rectangle, so a popup that never opened, and left its
    // bounds unset, fails here too.
    EXPECT_TRUE(desk.contains(listBounds)) << listBounds.y() << " " << listBounds.height();
    EXPECT_TRUE(desk.contains(calendarBounds));
    EXPECT_EQ(calendarBounds.size(), QSize(184, 150));
}

TEST(TCVPickUpCalendar, ShiftDateCutsTheDayAndNeverLeavesTheMonthByDays) {
    // Unit 1 shifts by years, 2 by months and 3 by days. Years and months cut the day to the
    // length of the target month, so 31 January plus one month is the 28th, or the 29th in a leap
    // year. Days stop at the month's edge instead of rolling over: 28 + 7 = 35 becomes 31 March.
    // Month shifts do cross years: 17 back from May 2005 is December 2003.
    const struct {
        TDateTime From;
        int Delta, Unit;
        TDateTime Expected;
    } cases[] = {
        {D(2005, 1, 31), 1, 2, D(2005, 2, 28)},    {D(2004, 1, 31), 1, 2, D(2004, 2, 29)},
        {D(2004, 2, 29), 1, 1, D(2005, 2, 28)},    {D(2005, 12, 15), 1, 2, D(2006, 1, 15)},
        {D(2005, 1, 15), -1, 2, D(2004, 12, 15)},  {D(2005, 3, 1), -1, 3, D(2005, 3, 1)},
        {D(2005, 3, 28), 7, 3, D(2005, 3, 31)},    {D(2005, 3, 5), 0, 3, D(2005, 3, 5)},
        {D(2000, 2, 29), -100, 1, D(1900, 2, 28)}, {D(2005, 5, 10), -17, 2, D(2003, 12, 10)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TCVPickUpCalendar::ShiftDate(c.Delta, c.Unit, c.From), c.Expected)
            << DateToStr(c.From) << " " << c.Delta << " " << c.Unit;
}

TEST(TCVPickUpCalendar, SetDateLaysOutTheMonthMondayFirst) {
    TCVPickUpCalendar calendar;
    calendar.SetDate(D(2005, 2, 14)); // 1 February 2005 was a Tuesday
    EXPECT_EQ(calendar.Cell(1), "");
    // Cells are numbered from 1, row by row, and one-digit days are padded with a space. With one
    // empty cell in front, day d stands in cell d + 1, so the 14th is cell 15.
    EXPECT_EQ(calendar.Cell(2), " 1");
    EXPECT_EQ(calendar.Cell(11), "10");
    EXPECT_EQ(calendar.Cell(29), "28");
    EXPECT_EQ(calendar.Cell(30), "");
    EXPECT_EQ(calendar.SelectedCell(), 15);
    calendar.SetDate(D(2005, 5, 1)); // a Sunday: the first week is six empty cells
    // Six empty cells put day 31 in cell 6 + 31 = 37. That is beyond five weeks of 35 cells, so
    // the grid needs a sixth row.
    EXPECT_EQ(calendar.Cell(7), " 1");
    EXPECT_EQ(calendar.Cell(37), "31");
}

TEST_F(TCVPickUpTest, CalendarKeysMoveTheDateAndEnterChoosesIt) {
    // Home and End go a month forward and back, PageDown and PageUp a year, Left and Right a day,
    // Up and Down a week. Keys add up: from 15 March, Right, Up, Up gives 16, 9, 2. Return chooses
    // the date even if it has not moved.
    const struct {
        TDateTime From;
        std::vector<Qt::Key> Keys;
        TDateTime Expected;
    } cases[] = {
        {D(2005, 1, 31), {Qt::Key_Home}, D(2005, 2, 28)},
        {D(2004, 1, 31), {Qt::Key_Home}, D(2004, 2, 29)},
        {D(2004, 2, 29), {Qt::Key_PageDown}, D(2005, 2, 28)},
        {D(2005, 3, 1), {Qt::Key_Left}, D(2005, 3, 1)},
        {D(2005, 3, 28), {Qt::Key_Down}, D(2005, 3, 31)},
        {D(2005, 3, 15), {Qt::Key_End, Qt::Key_PageUp}, D(2004, 2, 15)},
        {D(2005, 3, 15), {Qt::Key_Right, Qt::Key_Up, Qt::Key_Up}, D(2005, 3, 2)},
        {D(2005, 3, 15), {Qt::Key_A, Qt::Key_F5}, D(2005, 3, 15)},
    };
    for (const auto& c : cases) {
        TCVPickUpCalendar calendar;
        TDateTime date = c.From;
        WhenOpen<TCVPickUpCalendar>([&](TCVPickUpCalendar*) {
            for (Qt::Key k : c.Keys) Key(Edit, k);
            Key(Edit, Qt::Key_Return);
        });
        EXPECT_TRUE(calendar.PickUp(Edit, nullptr, date));
        EXPECT_EQ(date, c.Expected) << DateToStr(c.From) << " -> " << DateToStr(date);
    }
    // Escape keeps the date.
    TCVPickUpCalendar calendar;
    TDateTime date = D(2005, 3, 15);
    WhenOpen<TCVPickUpCalendar>([&](TCVPickUpCalendar*) {
        // Moves the calendar to the 16th, so the unchanged date below shows that only a choice is
        // written back.
        Key(Edit, Qt::Key_Right);
        Key(Edit, Qt::Key_Escape);
    });
    EXPECT_FALSE(calendar.PickUp(Edit, nullptr, date));
    EXPECT_EQ(date, D(2005, 3, 15));
    // The letter was typed in the last case of the table; all the cases share this one edit.
    EXPECT_EQ(Edit->text(), "a"); // the character went on to the edit
}

TEST_F(TCVPickUpTest, CalendarMouseArrowsDaysAndFooter) {
    {
        // Arrows, then a day picked on release; releasing over an empty cell picks nothing.
        TCVPickUpCalendar calendar;
        TDateTime date = D(2005, 3, 15);
        WhenOpen<TCVPickUpCalendar>([&](TCVPickUpCalendar* c) {
            // Offsets count from inside the border, where the width is 182. The arrows are
            // mirrored: year back at 10 and month back at 30 on the left, month forward at 150 and
            // year forward at 168 on the right.
            QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, QPoint(1 + 30, 1 + 12)); // month back
            EXPECT_EQ(c->ShownMonth(), 2);
            QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, QPoint(1 + 10, 1 + 12)); // year back
            EXPECT_EQ(c->ShownYear(), 2004);
            QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, QPoint(1 + 182 - 14, 1 + 12)); // year forward
            QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, QPoint(1 + 182 - 32, 1 + 12)); // month forward
            // The four clicks cancel out: February 2005, February 2004, February 2005, March 2005.
            // The 15th exists in each of these months, so no cut of the day hides a wrong step.
            EXPECT_EQ(c->SelectedDate(), D(2005, 3, 15));
            // 1 March 2005 is a Tuesday: cell 1 is empty.
            QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, QPoint(1 + 3 + 5, 1 + 26 + c->RowHeight() + 5));
            EXPECT_TRUE(c->isVisible());
            // Pressing only selects day 9. The button is then let go over day 10, and that is the
            // day returned, so the place of release decides.
            QTest::mousePress(c, Qt::LeftButton, Qt::NoModifier, DayPoint(c, 9));
            EXPECT_EQ(c->SelectedDate(), D(2005, 3, 9));
            QTest::mouseMove(c, DayPoint(c, 10));
            QTest::mouseRelease(c, Qt::LeftButton, Qt::NoModifier, DayPoint(c, 10));
        });
        EXPECT_TRUE(calendar.PickUp(Edit, nullptr, date));
        EXPECT_EQ(date, D(2005, 3, 10));
    }
    {
        TCVPickUpCalendar calendar;
        // Far from today, so the result can't be mistaken for the date passed in. The click lands
        // in the footer, 8 pixels above the lower edge of the 150-pixel popup.
        TDateTime date = D(2001, 7, 7);
        WhenOpen<TCVPickUpCalendar>(
            [&](TCVPickUpCalendar* c) { QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, QPoint(92, 150 - 8)); });
        EXPECT_TRUE(calendar.PickUp(Edit, nullptr, date));
        EXPECT_EQ(date, Date());
    }
}

TEST_F(TCVPickUpTest, CalendarWheelAndMenusChangeTheShownMonthAndYear) {
    TCVPickUpCalendar calendar;
    TDateTime date = D(2005, 1, 20);
    QStringList years;
    WhenOpen<TCVPickUpCalendar>([&](TCVPickUpCalendar* c) {
        // One wheel notch is 120 units. A negative turn goes one month forward and a positive one
        // goes back, whether the event arrives through the edit or at the calendar itself.
        QWheelEvent down(QPointF(90, 90), c->mapToGlobal(QPointF(90, 90)), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(Edit, &down); // the edit passes the wheel on
        EXPECT_EQ(c->SelectedDate(), D(2005, 2, 20));
        QWheelEvent up(QPointF(90, 90), c->mapToGlobal(QPointF(90, 90)), QPoint(), QPoint(0, 120), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(c, &up);
        EXPECT_EQ(c->SelectedDate(), D(2005, 1, 20));

        // The month menu opens over the month's name; December is December of the shown year.
        WhenFound<QMenu>(OpenMenu, [&](QMenu* menu) {
            EXPECT_EQ(menu, c->MonthMenu());
            QAction* december = menu->actions().at(11);
            EXPECT_EQ(december->text(), "Декабрь");
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(december).center());
        });
        // The menu callback has to be registered before this click: the click returns only when
        // the menu is done, as the check straight after it relies on.
        QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, QPoint(45, 12));
        EXPECT_EQ(c->SelectedDate(), D(2005, 12, 20));
        EXPECT_TRUE(c->isVisible());

        // The year menu opens over the year and lists it in its middle.
        WhenFound<QMenu>(OpenMenu, [&](QMenu* menu) {
            // With 2005 shown, the menu runs from two years before to two years after it, so its
            // first entry leads to 2003. The captions are copied here, while the menu is open.
            for (QAction* a : menu->actions()) years << a->text();
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                              menu->actionGeometry(menu->actions().at(0)).center());
        });
        QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, QPoint(182 - 45, 12));
        EXPECT_EQ(c->SelectedDate(), D(2003, 12, 20));
        Key(Edit, Qt::Key_Return);
    });
    EXPECT_TRUE(calendar.PickUp(Edit, nullptr, date));
    EXPECT_EQ(years, QStringList({"2003", "2004", "2005", "2006", "2007"}));
    EXPECT_EQ(date, D(2003, 12, 20));
}

TEST(TCVPickUp, NothingOpensWithoutAnEditOnScreen) {
    QLineEdit hidden;
    QString text = "x";
    TCVPickUpList list;
    // Nothing is registered to close a popup here, so PickUp has to refuse and return by itself,
    // both for a null edit and for one that was never shown.
    EXPECT_FALSE(list.PickUp(nullptr, nullptr, text, nullptr));
    EXPECT_FALSE(list.PickUp(&hidden, nullptr, text, nullptr));
    TDateTime date = 1;
    TCVPickUpCalendar calendar;
    EXPECT_FALSE(calendar.PickUp(&hidden, nullptr, date));
    EXPECT_FALSE(list.isVisible());
    EXPECT_FALSE(calendar.isVisible());
}
