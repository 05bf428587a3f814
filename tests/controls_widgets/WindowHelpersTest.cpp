/*
 * Checks helpers for window geometry, message boxes, image strips, painting, threads and the event
 * queue by their visible results. Calls that block in a modal loop are answered from inside:
 * WhenModal gets a callback before the call, and the callback reads the dialog and closes it.
 * Expected desktop rectangles are computed from the real primary screen, so they don't depend on
 * its size. The queue tests post events first, apply the helper, then let the queue run and count
 * what still arrives.
 */
#include "controls/WindowHelpers.h"

#include "ModalHelper.h"
#include "QtTestApp.h"

#include <QAbstractButton>
#include <QFontDialog>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace {

QRect Desk() { return QGuiApplication::primaryScreen()->geometry(); }

struct TBoxCase {
    unsigned Flags;
    QMessageBox::Icon Icon;
    // Listed in the order in which the default-button flags count them. The first one is also the
    // button pressed to close the box.
    QStringList Buttons;
    QString Default;
};

// Filled while the box is open, so that the checks can run after ShowMessageBox has returned.
struct TBoxSeen {
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QStringList Buttons;
    QString Default;
    QString Text;
    QString Caption;
};

// Opens the box, records what it shows and presses the button with the given caption (or Escape).
int RunBox(const std::string& text, const std::string& caption, unsigned flags, const QString& press, TBoxSeen& seen) {
    // Must come before ShowMessageBox, which blocks until this callback has closed the box. `seen`
    // is held by reference and belongs to the caller, so it is filled by the time RunBox returns.
    WhenModal([&seen, press](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        seen.Icon = box->icon();
        seen.Text = box->text();
        seen.Caption = box->windowTitle();
        const QList<QAbstractButton*> buttons = box->buttons();
        for (QAbstractButton* b : buttons) seen.Buttons << b->text();
        seen.Buttons.sort();
        seen.Default = box->defaultButton() ? box->defaultButton()->text() : QString();
        if (press.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        // The caption has to match exactly; with any other text no button is pressed.
        for (QAbstractButton* b : buttons)
            if (b->text() == press) QTest::mouseClick(b, Qt::LeftButton);
    });
    return ShowMessageBox(text, caption, flags);
}

} // namespace

TEST(WindowHelpers, FitRectOnDesktopKeepsTheRectangleOnTheScreen) {
    const QRect d = Desk();
    // QRect::right() is x + width - 1. On a 1920 by 1080 screen at the origin the second case asks
    // for x = 1909, and a width of 100 moves it back to 1920 - 100 = 1820; likewise y goes from
    // 1069 to 1030.
    struct {
        int X, Y, W, H;
        QRect Expected;
    } cases[] = {
        {10, 20, 100, 50, QRect(d.x() + 10, d.y() + 20, 100, 50)},
        {d.right() - 10, d.bottom() - 10, 100, 50, QRect(d.x() + d.width() - 100, d.y() + d.height() - 50, 100, 50)},
        {-30, -40, 100, 50, QRect(d.x(), d.y(), 100, 50)},
        // Larger than the desktop: the left and top edges win.
        {5, 5, d.width() + 200, 10, QRect(d.x(), d.y() + 5, d.width() + 200, 10)},
    };
    for (const auto& c : cases) EXPECT_EQ(FitRectOnDesktop(c.X, c.Y, c.W, c.H), c.Expected) << c.X << "," << c.Y;

    // Half of the spare room goes on each side: 100 + (300 - 100) / 2 = 200 and 100 + (200 - 50) /
    // 2 = 175.
    EXPECT_EQ(CenterRectIn(100, 100, 300, 200, 100, 50), QRect(200, 175, 100, 50));
    const QRect centred = CenterRectOnDesktop(200, 100);
    // Compared at half resolution, so that centres such as 958 and 959, which differ only by
    // rounding, count as equal.
    EXPECT_EQ(centred.center().x() / 2, d.center().x() / 2);
    EXPECT_EQ(centred.size(), QSize(200, 100));
}

TEST(WindowHelpers, CenterControlCentresAChildOverAnotherWidget) {
    QWidget window;
    window.resize(400, 300);
    QWidget over(&window);
    over.setGeometry(100, 100, 200, 100);
    QWidget child(&window);
    child.resize(50, 20);
    window.move(0, 0);
    window.show();
    // `over` is a sibling of the child, not its parent, so the result is in their common parent's
    // coordinates: 100 + (200 - 50) / 2 = 175 and 100 + (100 - 20) / 2 = 140.
    CenterControl(&child, &over);
    EXPECT_EQ(child.geometry(), QRect(175, 140, 50, 20));
}

TEST(WindowHelpers, MessageBoxFlagsChooseIconButtonsAndDefault) {
    // The default is found by its place in the button set, not on the screen: MB_DEFBUTTON2 is
    // "Отмена" beside "ОК" but "Нет" beside "Да". Without such a flag the first button is the
    // default, and without an icon flag there is no icon.
    const TBoxCase cases[] = {
        {MB_OK | MB_ICONASTERISK, QMessageBox::Information, {"ОК"}, "ОК"},
        {MB_OKCANCEL | MB_ICONHAND | MB_DEFBUTTON2, QMessageBox::Critical, {"ОК", "Отмена"}, "Отмена"},
        {MB_ABORTRETRYIGNORE | MB_ICONEXCLAMATION | MB_DEFBUTTON3,
         QMessageBox::Warning,
         {"Прервать", "Повтор", "Пропустить"},
         "Пропустить"},
        {MB_YESNOCANCEL | MB_ICONQUESTION, QMessageBox::Question, {"Да", "Нет", "Отмена"}, "Да"},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, QMessageBox::Question, {"Да", "Нет"}, "Нет"},
        {MB_RETRYCANCEL, QMessageBox::NoIcon, {"Повтор", "Отмена"}, "Повтор"},
    };
    for (const TBoxCase& c : cases) {
        TBoxSeen seen;
        RunBox("текст", "Вопрос", c.Flags, c.Buttons.first(), seen);
        EXPECT_EQ(seen.Icon, c.Icon) << c.Flags;
        QStringList expected = c.Buttons; // the platform decides the order on screen
        expected.sort();
        EXPECT_EQ(seen.Buttons, expected) << c.Flags;
        EXPECT_EQ(seen.Default, c.Default) << c.Flags;
    }
}

TEST(WindowHelpers, MessageBoxAnswersWithThePressedButton) {
    // An empty Press stands for Escape. It answers IDCANCEL where the box has a cancel button, and
    // IDOK where "ОК" is the only one.
    const struct {
        unsigned Flags;
        QString Press;
        int Answer;
    } cases[] = {
        {MB_OK, "ОК", IDOK},
        {MB_OK, "", IDOK},
        {MB_OKCANCEL, "Отмена", IDCANCEL},
        {MB_OKCANCEL, "", IDCANCEL},
        {MB_ABORTRETRYIGNORE, "Прервать", IDABORT},
        {MB_ABORTRETRYIGNORE, "Повтор", IDRETRY},
        {MB_ABORTRETRYIGNORE, "Пропустить", IDIGNORE},
        {MB_YESNOCANCEL, "Да", IDYES},
        {MB_YESNOCANCEL, "", IDCANCEL},
        {MB_YESNO, "Нет", IDNO},
    };
    for (const auto& c : cases) {
        TBoxSeen seen;
        EXPECT_EQ(RunBox("x", "y", c.Flags, c.Press, seen), c.Answer) << c.Flags << " " << c.Press.toStdString();
    }
    TBoxSeen seen;
    // Windows line ends have to become single line feeds in the shown text, while the caption
    // passes through unchanged.
    RunBox("первая\r\nвторая", "Информация", MB_OK, "ОК", seen);
    EXPECT_EQ(seen.Text, "первая\nвторая");
    EXPECT_EQ(seen.Caption, "Информация");
}

TEST(WindowHelpers, LoadImageStripCutsSquareFramesAndMasksTheCornerColour) {
    QTemporaryDir dir;
    QImage strip(64, 16, QImage::Format_RGB32);
    strip.fill(QColor(255, 0, 255));
    // The strip is 64 by 16 and so gives four frames. Column 20 falls into the second one, at 20 -
    // 16 = 4. This is the only pixel that differs from the corner colour, so it alone should stay
    // opaque.
    strip.setPixel(20, 5, qRgb(0, 0, 0));
    const QString path = dir.filePath("strip.png");
    ASSERT_TRUE(strip.save(path));

    QList<QPixmap> images;
    ASSERT_TRUE(LoadImageStrip(images, path));
    ASSERT_EQ(images.size(), 4);
    for (const QPixmap& p : images) EXPECT_EQ(p.size(), QSize(16, 16));
    const QImage second = images[1].toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(second.pixel(0, 0)), 0);
    // qRgb carries full alpha, so this checks that the pixel is opaque as well as black.
    EXPECT_EQ(second.pixel(4, 5), qRgb(0, 0, 0));

    EXPECT_FALSE(LoadImageStrip(images, dir.filePath("missing.png")));
    // A failed load empties the list; the four frames loaded before must not survive it.
    EXPECT_TRUE(images.isEmpty());
    EXPECT_TRUE(LoadImageStrip(images, ":/controls/images/buttons.png"));
    EXPECT_EQ(images.size(), 5);
}

TEST(WindowHelpers, DrawCheckMarkRunsThroughLeftMiddleBottomMiddleAndTopRight) {
    QImage image(70, 70, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter, so the drawing is complete before the pixels are read.
        // The blue pen of width 3 is there to be recognised once the mark is drawn.
        QPainter p(&image);
        p.setPen(QPen(Qt::blue, 3));
        DrawCheckMark(p, QRect(0, 0, 70, 70), Qt::red);
        EXPECT_EQ(p.pen().color(), QColor(Qt::blue)); // the previous pen is back
    }
    // Side 70, pen 10, shrink 8: the square (8, 8)-(62, 62).
    EXPECT_EQ(image.pixelColor(8, 35), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(35, 62), QColor(Qt::red));
    // Just inside the upper right end at (62, 8), within the thick stroke. The next point lies in
    // the opening between the two strokes and has to stay white, so the mark is not a filled
    // shape.
    EXPECT_EQ(image.pixelColor(60, 10), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(35, 20), QColor(Qt::white));
}

TEST(WindowHelpers, StopThreadEndsAThreadThatReturnsToItsLoop) {
    QThread thread;
    // A plain QThread runs an event loop and would stay in it until told to quit.
    thread.start();
    EXPECT_TRUE(StopThread(&thread, 0));
    EXPECT_TRUE(thread.isFinished());
    // No thread counts as stopped, so callers need no null check of their own.
    EXPECT_TRUE(StopThread(nullptr, 0));
}

TEST(WindowHelpers, FlushInputDropsPendingKeysButKeepsOtherEvents) {
    QWidget w;
    w.show();
    int keys = 0;
    int others = 0;
    struct TCounter : QObject {
        int& Keys;
        int& Others;
        TCounter(int& k, int& o) : Keys(k), Others(o) {}
        // Only counts; returning false lets each event go on to the widget.
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress) ++Keys;
            if (e->type() == QEvent::User) ++Others;
            return false;
        }
    } counter(keys, others);
    w.installEventFilter(&counter);
    QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    QCoreApplication::postEvent(&w, new QEvent(QEvent::User));
    // The key must be gone before processEvents runs. The User event may arrive during the flush
    // or after it; the count is 1 either way.
    FlushInput();
    QCoreApplication::processEvents();
    EXPECT_EQ(keys, 0);
    EXPECT_EQ(others, 1);
}

TEST(WindowHelpers, ExecuteDialogRunsOnlyTheStandardDialogs) {
    EXPECT_FALSE(ExecuteDialog(nullptr));
    QDialog plain;
    // If the dialog were run after all, this would accept it, and the test would fail on the
    // result instead of waiting for someone to close the window.
    QTimer::singleShot(0, &plain, &QDialog::accept);
    EXPECT_FALSE(ExecuteDialog(&plain)); // not run at all
    EXPECT_FALSE(plain.isVisible());

    QFontDialog font;
    // A native dialog would not be a Qt widget that the modal callback could find and close.
    font.setOption(QFontDialog::DontUseNativeDialog);
    WhenModal([](QWidget* modal) { static_cast<QDialog*>(modal)->accept(); });
    EXPECT_TRUE(ExecuteDialog(&font));
    WhenModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    EXPECT_FALSE(ExecuteDialog(&font));
}

TEST(WindowHelpers, DiscardMessagesDropsOnlyTheGivenKindForTheReceiver) {
    int got = 0;
    // The kinds carry different weights, 1 and 10, so the sum tells which events arrived. The
    // expected 11 is the second kind for `a` plus the first for `b`. Dropping nothing would give
    // 12, emptying the whole queue of `a` 1, and dropping the first kind for both receivers 10.
    struct TCounter : QObject {
        int& Got;
        explicit TCounter(int& g) : Got(g) {}
        bool event(QEvent* e) override {
            if (e->type() == QEvent::User || e->type() == QEvent::Type(QEvent::User + 1))
                Got += e->type() == QEvent::User ? 1 : 10;
            return true;
        }
    } a(got), b(got);
    QCoreApplication::postEvent(&a, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&a, new QEvent(QEvent::Type(QEvent::User + 1)));
    QCoreApplication::postEvent(&b, new QEvent(QEvent::User));
    DiscardMessages(&a, QEvent::User);
    PumpMessages();
    EXPECT_EQ(got, 11);
}
