/*
 * Opens the statistics window on real figures and reads its labels, then checks its layout with
 * texts passed straight to Fill. ShowCar and ShowAll block while the window is modal, so a test
 * first starts a timer and then makes the call; the timer's handler does the checks and closes the
 * window by a key press. The flag Shown proves that the handler ran, since checks that never run
 * would not fail.
 */
#include "JournalFixture.h"
#include "ReportTestApp.h"

#include "dataaccess/SaException.h"
#include "shell/TElStatWCl.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class TElStatWClTest : public JournalFixture {
protected:
    void SetUp() override {
        ReportTestApp();
        JournalFixture::SetUp();
    }

    // Runs the script once the window is up modally, then closes it with Escape.
    void WhenShown(const std::function<void()>& script) {
        // Owned by the window: a window that never comes up takes the timer with it.
        auto* timer = new QTimer(&Window);
        timer->setInterval(5);
        // The script is captured by value because WhenShown returns before the first tick. The
        // handler waits for the window to be both the active modal one and visible, so the script
        // does not see a half-opened window.
        QObject::connect(timer, &QTimer::timeout, [this, timer, script] {
            if (QApplication::activeModalWidget() != &Window || !Window.isVisible()) return;
            // Stopped before the script runs, so events processed inside the script cannot start
            // it a second time.
            timer->stop();
            timer->deleteLater();
            script();
            Shown = true;
            QTest::keyClick(&Window, Qt::Key_Escape);
        });
        timer->start();
    }

    TElStatWCl Window{Db};
    bool Shown = false;
};

} // namespace

TEST_F(TElStatWClTest, ShowsTheCaptionsAndValuesOfAScopeLineForLine) {
    const int day = AddDay(2024, 3, 5);
    const int car = AddCar(day, "А123ВС77", "Лада", "Иванов");
    AddWork(car, "Замена масла", 1500.0, 50.0);
    AddPart(car, "Фильтр", TVariant::Null(), 250.5);
    WhenShown([&] {
        EXPECT_EQ(Window.windowTitle(), "Статистика");
        EXPECT_EQ(Window.oCVLTitle->text(), "Статистика по авто: гос.номер: А123ВС77, марка: Лада, владелец: Иванов.");
        // The labels break lines with \n, while the texts of TElStatistics use \r\n.
        EXPECT_EQ(Window.oCVL1->text(),
                  "Всего выполненных работ: \nВсего использованных деталей: \n\n"
                  "Общая стоимость работ: \nОбщая стоимость деталей: \n\nОбщая итоговая стоимость: ");
        // The part has no quantity and counts as one piece at 250.50, so the roubles add up to
        // 1500.00 + 250.50 = 1750.50. A missing dollar price adds 0.00.
        EXPECT_EQ(Window.oCVL2->text(),
                  " 1\n 1\n\n 1500.00 руб. 50.00 $\n 250.50 руб. 0.00 $\n\n 1750.50 руб. 50.00 $");
        EXPECT_TRUE(Window.oBtnClose->isDefault());
    });
    // The owner comes before the make in the arguments, but after it in the title.
    Window.ShowCar(car, "А123ВС77", "Иванов", "Лада");
    EXPECT_TRUE(Shown);
    EXPECT_FALSE(Window.isVisible());

    // The whole database after it, in the same window; Enter on the default button closes it.
    Shown = false;
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        if (QApplication::activeModalWidget() != &Window) return;
        timer->stop();
        timer->deleteLater();
        EXPECT_EQ(Window.oCVLTitle->text(), "Статистика по всем дням в базе данных.");
        // Captions and values are two separate labels that pair up line by line, so they need the
        // same number of lines.
        EXPECT_EQ(Window.oCVL2->text().split('\n').size(), Window.oCVL1->text().split('\n').size());
        Shown = true;
        QTest::keyClick(Window.oBtnClose, Qt::Key_Return);
    });
    timer->start();
    Window.ShowAll();
    EXPECT_TRUE(Shown);
}

TEST_F(TElStatWClTest, KeepsItsPartsInPlaceWhenResized) {
    Window.Fill({"Статистика по всем дням в базе данных.", "a", "b"});
    for (QSize size : {QSize(480, 330), QSize(700, 500), QSize(380, 260)}) {
        SCOPED_TRACE(size.width());
        Window.resize(size);
        Window.show();
        // A window system may apply a new size later, so the geometry is read only once the size
        // has arrived.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Window.size() == size; }));
        const QRect button = Window.oBtnClose->geometry();
        const QRect title = Window.oCVLTitle->geometry();
        const QRect captions = Window.oCVL1->geometry();
        const QRect values = Window.oCVL2->geometry();
        EXPECT_EQ(size.width() - button.x() - button.width(), 15);
        EXPECT_EQ(size.height() - button.y() - button.height(), 15);
        EXPECT_EQ(title.width(), size.width() - 2 * title.x());
        // The halves use whole pixels: with an odd title width the captions get the smaller half
        // and the values column takes the spare pixel, since it must end where the title ends.
        EXPECT_EQ(captions.width(), title.width() / 2);
        EXPECT_EQ(values.x(), captions.x() + captions.width());
        EXPECT_EQ(values.x() + values.width(), title.x() + title.width());
        for (const QRect& column : {captions, values}) EXPECT_EQ(column.y() + column.height(), button.y() - 10);
        Window.hide();
    }
}

TEST_F(TElStatWClTest, WidensToFiguresLongerThanTheirColumnAndNeverNarrows) {
    // The whole-database sums of a journal of a million cars.
    Window.Fill({"Статистика по всем дням в базе данных.", "Общая итоговая стоимость: ",
                 " 7661819186.50 руб. 260008980.86 $\n 2756387018.00 руб. 93539398.39 $"});
    Window.resize(480, 330);
    Window.show();
    // The size hint is the width the longest line needs. The widening may come after show, hence
    // the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window.oCVL2->width() >= Window.oCVL2->sizeHint().width(); }));
    EXPECT_GT(Window.width(), 480);
    Window.hide();

    // Short figures leave a larger window as it is.
    Window.Fill({"Статистика по авто.", "a", "b"});
    Window.resize(700, 500);
    Window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window.isVisible(); }));
    EXPECT_EQ(Window.size(), QSize(700, 500));
    Window.hide();
}

TEST_F(TElStatWClTest, IsNotShownWhenAQueryFails) {
    Exec("DROP TABLE tblWorks");
    // The empty script is a guard: if the window did open, it would be closed with Escape and
    // reported through Shown instead of blocking the test.
    WhenShown([] {});
    EXPECT_THROW(Window.ShowAll(), SaException);
    EXPECT_FALSE(Shown);
    EXPECT_FALSE(Window.isVisible());
}
