#include "controls/TCVWork.h"
#include "controls/TCVWork_p.h"

#include "QtTestApp.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

namespace {

TCVWorkWindow* Window() { return TCVWork::Instance().Window(); }

// Ends whatever requests a test left open.
class TCVWorkTest : public ::testing::Test {
protected:
    void TearDown() override {
        while (!TCVWork::Instance().Texts().empty()) HideWork();
    }
};

// Keeps the GUI thread busy as a database request does, calling the pump as the database wait
// callback does, until `done` (given the time since the start) says so; false when that did not
// happen within a generous limit. A time in `done` is only ever a lower bound.
template <typename F> bool BusyUntil(F&& done, qint64 limitMs = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < limitMs) {
        PumpWorkEvents();
        if (done(clock.elapsed())) return true;
        QThread::msleep(5); // the request's own work
    }
    return false;
}

} // namespace

TEST_F(TCVWorkTest, NestedRequestsRestoreTheOuterTextAndTheLastHideHides) {
    EXPECT_FALSE(WorkCancelled());
    ShowWork("Загрузка справочников", false, true);
    ASSERT_NE(Window(), nullptr);
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_EQ(Window()->windowTitle(), "Обождите!");
    EXPECT_EQ(Window()->size(), QSize(300, 100));
    EXPECT_EQ(Window()->Text(), "Загрузка справочников");
    EXPECT_FALSE(Window()->CancelButton()->isVisible());

    ShowWork("Поиск", true, true);
    EXPECT_EQ(Window()->Text(), "Поиск");
    EXPECT_TRUE(Window()->CancelButton()->isVisible());
    EXPECT_EQ(Window()->CancelButton()->text(), "&Отмена");

    HideWork();
    EXPECT_EQ(Window()->Text(), "Загрузка справочников");
    EXPECT_FALSE(Window()->CancelButton()->isVisible());
    EXPECT_TRUE(Window()->isVisible());

    HideWork();
    EXPECT_FALSE(Window()->isVisible());
    // An extra HideWork is harmless.
    HideWork();
    EXPECT_FALSE(Window()->isVisible());
}

TEST_F(TCVWorkTest, ARequestHiddenWithinTheDelayNeverAppears) {
    bool everVisible = false;
    ShowWork("Коротко", false, false);
    PumpWorkEvents();
    everVisible |= Window()->isVisible();
    HideWork();
    // Well past the delay, it has still not appeared.
    BusyUntil([&](qint64 t) {
        everVisible |= Window()->isVisible();
        return t > TCVWorkWindow::ShowDelay * 3 / 2;
    });
    EXPECT_FALSE(everVisible);
}

TEST_F(TCVWorkTest, ARequestLastingLongerThanTheDelayAppearsAfterIt) {
    ShowWork("Долго", false, false);
    qint64 shownAt = -1;
    ASSERT_TRUE(BusyUntil([&](qint64 t) {
        if (Window()->isVisible()) shownAt = t;
        return shownAt >= 0;
    }));
    EXPECT_GE(shownAt, TCVWorkWindow::ShowDelay - 10);
}

TEST_F(TCVWorkTest, DuringABusyLoopTheMoonTurnsAndCancelIsTakenWhileOtherWindowsWait) {
    QLineEdit other;
    other.show();
    int otherTimerShots = 0;
    QTimer otherTimer;
    otherTimer.setInterval(20);
    QObject::connect(&otherTimer, &QTimer::timeout, [&] { ++otherTimerShots; });
    otherTimer.start();

    ShowWork("Долгий запрос", true, true);
    EXPECT_FALSE(WorkCancelled());
    std::set<int> frames;
    bool clicked = false;
    ASSERT_TRUE(BusyUntil([&](qint64) {
        frames.insert(Window()->Frame());
        if (!clicked && frames.size() >= 2) {
            clicked = true;
            // Real input arriving while the thread is busy: a click on Cancel and keys for another window.
            QPushButton* cancel = Window()->CancelButton();
            const QPointF at(10, 10);
            QCoreApplication::postEvent(cancel, new QMouseEvent(QEvent::MouseButtonPress, at, cancel->mapToGlobal(at),
                                                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
            QCoreApplication::postEvent(cancel, new QMouseEvent(QEvent::MouseButtonRelease, at, cancel->mapToGlobal(at),
                                                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
            QCoreApplication::postEvent(&other, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
        }
        return WorkCancelled() && frames.size() >= 3;
    }));
    EXPECT_GE(frames.size(), 3u);
    EXPECT_TRUE(WorkCancelled());
    EXPECT_EQ(otherTimerShots, 0);
    EXPECT_EQ(other.text(), "");

    // A new request starts uncancelled.
    ShowWork("Следующий", true, true);
    EXPECT_FALSE(WorkCancelled());
    HideWork();
    HideWork();
    EXPECT_TRUE(QTest::qWaitFor([&] { return otherTimerShots > 0; }, 20000));
}

TEST_F(TCVWorkTest, TheAnimationAdvancesEvery200Ms) {
    ShowWork("Анимация", false, true);
    const int start = Window()->Frame();
    QElapsedTimer clock;
    clock.start();
    auto steps = [&] { return (Window()->Frame() - start + 8) % 8; };
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps() >= 2; }, 20000));
    // Never faster than one frame an interval (a coarse timer may fire a few per cent early). The
    // timer started with the window, before the clock: its first frame may come at any moment after
    // the clock's start.
    EXPECT_LE(steps(), clock.elapsed() * 21 / 20 / TCVWorkWindow::AnimationInterval + 1);
}

TEST_F(TCVWorkTest, TheLastHideDropsInputMadeWhileBusy) {
    QLineEdit edit;
    edit.show();
    ShowWork("Работа", false, true);
    QCoreApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, "q"));
    HideWork();
    QCoreApplication::processEvents();
    EXPECT_EQ(edit.text(), "");
}

TEST_F(TCVWorkTest, TheWorkWindowCannotBeClosedByTheUser) {
    ShowWork("Работа", false, true);
    Window()->close();
    EXPECT_TRUE(Window()->isVisible());
}
