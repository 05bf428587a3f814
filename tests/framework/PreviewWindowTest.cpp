/*
 * Drives the report preview window with clicks and keys while it runs modally, on a report whose
 * page count follows from its row count. The fixture builds the report, gives it counting hooks
 * and collects reported errors. Show queues a script, opens the window and lets the script start
 * only when the expected pages are there. Checks after Show look at what remains once the window
 * is closed: the report's own hooks and a preview that has let go of its printer.
 */
#include "ModalScript.h"
#include "QtTestApp.h"
#include "ReportFixtures.h"

#include "controls/base/TRegEx.h"
#include "framework/TCVDBPreview.h"
#include "framework/TCVDBPreviewWCl.h"
#include "framework/TCVFrameworkSettings.h"
#include "report/TQRPreview.h"
#include "report/TQuickRep.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A report of numbered rows (40 to a page) in the preview object.
class PreviewWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        TQRSubDetail& band = Report.AddSubDetail("rows", 6.5);
        band.DataSource = &Rows;
        TQRLabel& n = band.AddLabel("n", 0, 0, 190, 6);
        n.DataSource = &Rows;
        n.DataField = "n";
        // The report has hooks of its own before it is shown. The counters reveal whether the
        // window still calls them during a show and puts them back afterwards.
        Report.OnPreview = [this](TQRPrinter&) { ++OwnOnPreview; };
        Report.AfterPreview = [this](TQuickRep&) { ++OwnAfterPreview; };
        FrameworkSettings().OnException = [this](std::exception_ptr error) {
            try {
                // An exception_ptr can only be read by throwing it again. Only the message is
                // kept, for comparison in the test.
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                Errors.push_back(e.what());
            }
        };
    }
    // The handler captures this fixture while the settings outlive it, so it must be removed
    // before the fixture goes.
    void TearDown() override { FrameworkSettings().OnException = nullptr; }

    // Shows the report and runs the script once its pages are there.
    void Show(const std::function<void(TCVDBPreviewWCl&)>& script, int pages) {
        // Stays false if the script never starts or its page wait is not reached, so a test cannot
        // pass without its checks having run.
        bool ran = false;
        OnModal("ElDBPreviewWCl", [&](QDialog*) {
            // The window is looked up inside the script because there is none until a report has
            // been shown.
            TCVDBPreviewWCl& window = *Preview.Window();
            // Pages arrive while the event loop runs, so the script must let it run until the
            // expected number is there.
            EXPECT_TRUE(QTest::qWaitFor([&] { return window.Preview()->AvailablePages() == pages; }));
            script(window);
            ran = true;
        });
        // Returns only after the window is closed, so the script may refer to locals of this
        // method and of the test.
        Preview.ShowReport(&Report);
        EXPECT_TRUE(ran);
    }

    static QString Status(TCVDBPreviewWCl& window, int panel) { return window.StatusPanel(panel)->text(); }

    static QAction* Item(TCVDBPreviewWCl& window, const char* name) { return window.findChild<QAction*>(name); }

    static void Click(TCVDBPreviewWCl& window, const char* name) {
        // A toolbar shows each action through a widget of its own, and that widget takes the
        // click. It is null for an action that is not on the bar. The ASSERT then leaves only this
        // helper, and the test goes on.
        QWidget* button = window.ControlBar()->widgetForAction(Item(window, name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // The result is in the order first, prior, next, last. On page 1 of 3 it is false, false,
    // true, true.
    static std::vector<bool> PageItems(TCVDBPreviewWCl& window) {
        std::vector<bool> enabled;
        for (const char* name : {"oActFirst", "oActPrior", "oActNext", "oActLast"})
            enabled.push_back(Item(window, name)->isEnabled());
        return enabled;
    }

    // 100 rows at 40 to a page give 40, 40 and 20, that is 3 pages. The report keeps a pointer to
    // this source, so it is declared first and destroyed after the report.
    TRowsSource Rows = TRowsSource::Numbered(100);
    TQuickRep Report;
    TCVDBPreview Preview;
    int OwnOnPreview = 0;
    int OwnAfterPreview = 0;
    std::vector<std::string> Errors;
};

} // namespace

TEST_F(PreviewWindowTest, TurnsThePagesAndKeepsThePageItemsAndTheStatusInStep) {
    Show(
        [&](TCVDBPreviewWCl& window) {
            EXPECT_EQ(Status(window, 1), "Страница 1/3");
            EXPECT_EQ(Status(window, 0), "");
            EXPECT_EQ(PageItems(window), (std::vector<bool>{false, false, true, true}));
            Click(window, "oActNext");
            EXPECT_EQ(Status(window, 1), "Страница 2/3");
            EXPECT_EQ(PageItems(window), (std::vector<bool>{true, true, true, true}));
            Click(window, "oActLast");
            EXPECT_EQ(window.Preview()->PageNumber(), 3);
            // On the last page the items that go forward are off, the mirror image of the first
            // page.
            EXPECT_EQ(PageItems(window), (std::vector<bool>{true, true, false, false}));
            Click(window, "oActPrior");
            EXPECT_EQ(Status(window, 1), "Страница 2/3");
            Click(window, "oActFirst");
            EXPECT_EQ(Status(window, 1), "Страница 1/3");
        },
        3);
    // The report's own hooks ran once each and are its own again: a preview now reaches nothing of
    // the window.
    EXPECT_EQ(OwnOnPreview, 1);
    EXPECT_EQ(OwnAfterPreview, 1);
    // The closed window still exists, but its preview no longer holds the report's printer.
    EXPECT_EQ(Preview.Window()->Preview()->QRPrinter(), nullptr);
    // Previewing without the window calls the report's own hook, which makes 2, and must not
    // attach the printer to the closed window again.
    Report.Preview();
    EXPECT_EQ(OwnOnPreview, 2);
    EXPECT_EQ(Preview.Window()->Preview()->QRPrinter(), nullptr);
    EXPECT_EQ(Preview.Host()->windowTitle(), "Просмотр");
}

TEST_F(PreviewWindowTest, ShowsAOnePageReportWithEveryPageItemDisabled) {
    // Assigning to the member keeps its address, so the band and the label still point at the
    // right source. Three rows fit on one page, which is both first and last.
    Rows = TRowsSource::Numbered(3);
    Show(
        [&](TCVDBPreviewWCl& window) {
            EXPECT_EQ(Status(window, 1), "Страница 1/1");
            EXPECT_EQ(PageItems(window), (std::vector<bool>{false, false, false, false}));
        },
        1);
}

TEST_F(PreviewWindowTest, TakesTheZoomFromTheLeadingDigitsOfTheZoomBox) {
    struct Case {
        QString Typed;
        int Zoom;
    };
    // Reading stops at the first character that is not a digit: "150abc" gives 150. With no
    // leading digit, as in "abc" or an empty box, the zoom becomes 100.
    const std::vector<Case> cases = {{"150abc", 150}, {"abc", 100}, {"75", 75}, {"", 100}, {"200 %", 200}};
    Show(
        [&](TCVDBPreviewWCl& window) {
            QComboBox* box = window.ZoomBox();
            for (const Case& c : cases) {
                box->lineEdit()->selectAll();
                QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
                TypeText(box->lineEdit(), c.Typed);
                QTest::keyClick(box->lineEdit(), Qt::Key_Return);
                EXPECT_EQ(window.Preview()->Zoom(), c.Zoom) << c.Typed.toStdString();
                // After Enter the box shows the zoom taken, not the text typed: "75" becomes "75
                // %".
                EXPECT_EQ(box->currentText(), QString::number(c.Zoom) + " %") << c.Typed.toStdString();
            }
            // Picking from the list.
            box->setFocus();
            // Alt+Down opens the list of a combo box. The popup has to be visible before its view
            // can take the key below.
            QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
            EXPECT_TRUE(QTest::qWaitFor([&] { return box->view()->isVisible(); }));
            box->view()->setCurrentIndex(box->model()->index(1, 0));
            QTest::keyClick(box->view(), Qt::Key_Return);
            EXPECT_EQ(window.Preview()->Zoom(), 50);
            EXPECT_EQ(box->currentText(), "50 %");
            // The size items show their zoom in the box too.
            Click(window, "oActZoom100");
            EXPECT_EQ(box->currentText(), "100 %");
            Click(window, "oActFit");
            // The fitted zoom depends on the window size, so the box is compared with the
            // preview's own value and not with a fixed number.
            EXPECT_EQ(box->currentText(), QString::number(window.Preview()->Zoom()) + " %");
        },
        3);
}

TEST_F(PreviewWindowTest, AReportThatFailsLeavesTheWindowOpenAndGetsItsHooksBack) {
    // Fails the report from within its own preparation. The error must arrive at the OnException
    // handler and not leave ShowReport.
    Report.BeforePrint = [](TQuickRep&, bool&) { throw std::runtime_error("нет данных для отчета"); };
    bool open = false;
    OnModal("ElDBPreviewWCl", [&](QDialog* host) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Errors.empty(); }));
        // Read after the error has arrived and before OnModal closes the window, so it shows that
        // the error itself did not close it.
        open = host->isVisible();
    });
    Preview.ShowReport(&Report);
    EXPECT_TRUE(open);
    EXPECT_EQ(Errors, (std::vector<std::string>{"нет данных для отчета"}));
    EXPECT_EQ(OwnOnPreview, 1);
    ASSERT_TRUE(Report.OnPreview);
    // Calling the restored hook by hand raises the count from 1 to 2. The printer stays unset, so
    // this is the report's hook and not the window's.
    Report.OnPreview(Report.QRPrinter());
    EXPECT_EQ(OwnOnPreview, 2);
    EXPECT_EQ(Preview.Window()->Preview()->QRPrinter(), nullptr);
}

TEST_F(PreviewWindowTest, RemembersWhetherTheControlToolbarIsShown) {
    TRegEx store;
    {
        // The first preview lives only in this block. The second one is a new object and can know
        // the toolbar state only from the store.
        TCVDBPreview preview(&store);
        OnModal("ElDBPreviewWCl", [&](QDialog*) {
            TCVDBPreviewWCl& window = *preview.Window();
            EXPECT_TRUE(window.ControlBar()->isVisible());
            window.Panel()->findChild<QAction*>("oActViewControl")->trigger();
            EXPECT_FALSE(window.ControlBar()->isVisible());
        });
        preview.ShowReport(&Report);
    }
    // The default is 1, so reading 0 proves that the hidden state was written.
    EXPECT_EQ(store.ToolBarReadInteger("oTBControl", "Visible", 1), 0);
    TCVDBPreview again(&store);
    OnModal("ElDBPreviewWCl", [&](QDialog*) { EXPECT_FALSE(again.Window()->ControlBar()->isVisible()); });
    again.ShowReport(&Report);
}

TEST_F(PreviewWindowTest, ShowsNothingForNoReport) {
    Preview.ShowReport(nullptr);
    EXPECT_EQ(Preview.Window(), nullptr);
}
