/*
 * Shows a report in a live preview window and drives it by key, zoom and page number. The fixture
 * connects the signals and shows the window before it calls Report.Preview, whose OnPreview
 * handler hands over the printer ahead of the first page, so a test starts with three pages
 * already announced. Drawing is checked by counting dark pixels in a grab of the viewport.
 */
#include "ReportFixtures.h"
#include "ReportTestApp.h"

#include "report/TQRPreview.h"
#include "report/TQuickRep.h"

#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class TQRPreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ReportTestApp();
        TQRSubDetail& band = Report.AddSubDetail("rows", 6);
        band.DataSource = &Rows;
        TQRLabel& n = band.AddLabel("n", 0, 0, 190, 6);
        n.DataSource = &Rows;
        n.DataField = "n";
        n.Font = QRFont(QRSerifFamily, 14, true);
        Report.OnPreview = [this](TQRPrinter& printer) { Preview.SetQRPrinter(&printer); };
        QObject::connect(&Preview, &TQRPreview::StateChanged, [this] { ++Changes; });
        QObject::connect(&Preview, &TQRPreview::PageAvailable, [this](int n) { Available.push_back(n); });
        Preview.resize(600, 500);
        Preview.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Preview));
        Report.Preview();
    }

    // A4 in pixels at the current zoom, rounded down: at 96 dpi and 40 percent it is 317 by 449.
    QSize PageSize() const {
        const double dpi = Preview.logicalDpiX();
        return QSize(int(210 / 25.4 * dpi * Preview.Zoom() / 100), int(297 / 25.4 * dpi * Preview.Zoom() / 100));
    }

    // The number of pixels of the page (fitting whole in the view, so centred) that are not white.
    int InkPixels() {
        QImage image = Preview.viewport()->grab().toImage();
        const QSize page = PageSize();
        const QRect rect(QPoint((image.width() - page.width()) / 2, (image.height() - page.height()) / 2), page);
        int ink = 0;
        // A rim of two or three pixels is left out so that the page's edge does not count as ink,
        // and greys of 200 and above pass as paper.
        for (int y = rect.top() + 2; y < rect.bottom() - 2; ++y)
            for (int x = rect.left() + 2; x < rect.right() - 2; ++x) ink += qGray(image.pixel(x, y)) < 200;
        return ink;
    }

    // With 46 rows of 6 mm to a page the hundred rows split into 46, 46 and 8. Rows and Report are
    // declared ahead of Preview and so destroyed after it, which keeps the printer alive as long
    // as the view that was given its address.
    TRowsSource Rows = TRowsSource::Numbered(100);
    TQuickRep Report;
    TQRPreview Preview;
    int Changes = 0;
    std::vector<int> Available;
};

} // namespace

TEST_F(TQRPreviewTest, ShowsThePagesAsTheyAreMadeAndTurnsThemByKey) {
    EXPECT_EQ(Available, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Preview.AvailablePages(), 3);
    EXPECT_EQ(Preview.PageNumber(), 1);
    struct Step {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        int Page;
    } steps[] = {{Qt::Key_PageDown, Qt::NoModifier, 2},  {Qt::Key_End, Qt::ControlModifier, 3},
                 {Qt::Key_PageDown, Qt::NoModifier, 3},  {Qt::Key_PageUp, Qt::NoModifier, 2},
                 {Qt::Key_Home, Qt::ControlModifier, 1}, {Qt::Key_PageUp, Qt::NoModifier, 1}};
    // Each step starts from the page the last one left. Turning past an end stays there, as the
    // second PageDown does on page 3 and the last PageUp on page 1.
    for (const Step& step : steps) {
        QTest::keyClick(&Preview, Qt::Key(step.Key), step.Modifiers);
        EXPECT_EQ(Preview.PageNumber(), step.Page) << step.Key;
    }
    // Cleared so that only the jump to 99 is counted, which stops at page 3 and signals once.
    Changes = 0;
    Preview.SetPageNumber(99);
    EXPECT_EQ(Preview.PageNumber(), 3);
    EXPECT_EQ(Changes, 1);
    Preview.SetPageNumber(0);
    EXPECT_EQ(Preview.PageNumber(), 1);
}

TEST_F(TQRPreviewTest, ZoomsInPercentOrFitsThePageOrItsWidthAndKeepsTheFit) {
    Preview.ZoomToWidth();
    EXPECT_EQ(Preview.ZoomState(), zsFitWidth);
    // The scroll bar shows up only after events are processed and may take width from the
    // viewport, so the size is read after the wait.
    QTRY_VERIFY(Preview.verticalScrollBar()->isVisible());
    QSize view = Preview.viewport()->size();
    EXPECT_LE(PageSize().width(), view.width());
    EXPECT_GE(PageSize().width(), view.width() - 30);
    EXPECT_GT(Preview.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(Preview.horizontalScrollBar()->maximum(), 0);

    Preview.ZoomToFit();
    EXPECT_EQ(Preview.ZoomState(), zsFitPage);
    QTRY_VERIFY(!Preview.verticalScrollBar()->isVisible());
    view = Preview.viewport()->size();
    EXPECT_LE(PageSize().height(), view.height());
    EXPECT_GE(PageSize().height(), view.height() - 30);
    EXPECT_EQ(Preview.verticalScrollBar()->maximum(), 0);

    // A taller window keeps the page fitted.
    const int fitted = Preview.Zoom();
    // A page 900 pixels high would be 636 wide, more than the window's 600, so the checks ask only
    // for a larger zoom that still fits the height.
    Preview.resize(600, 900);
    QTRY_VERIFY(Preview.viewport()->height() > 800);
    EXPECT_GT(Preview.Zoom(), fitted);
    EXPECT_LE(PageSize().height(), Preview.viewport()->height());

    Preview.SetZoom(150);
    EXPECT_EQ(Preview.ZoomState(), zsPercent);
    Preview.resize(500, 500);
    QTRY_COMPARE(Preview.width(), 500);
    EXPECT_EQ(Preview.Zoom(), 150);
    EXPECT_GT(Preview.horizontalScrollBar()->maximum(), 0);
    QTest::keyClick(&Preview, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_GT(Preview.Zoom(), 150);
    Preview.SetZoom(5);
    EXPECT_EQ(Preview.Zoom(), TQRPreview::MinZoom);
    Preview.SetZoom(100000);
    EXPECT_EQ(Preview.Zoom(), TQRPreview::MaxZoom);
}

TEST_F(TQRPreviewTest, DrawsThePageItShows) {
    // At this zoom the whole page fits, which InkPixels needs to find it centred in the viewport.
    Preview.SetZoom(40);
    ASSERT_LT(PageSize().height(), Preview.viewport()->height());
    const int first = InkPixels();
    EXPECT_GT(first, 500);
    Preview.SetPageNumber(3); // ten rows only
    const int last = InkPixels();
    EXPECT_GT(last, 50);
    EXPECT_LT(last, first / 2);
    // Without a printer object the view shows an empty page and one page to turn to.
    Preview.SetQRPrinter(nullptr);
    EXPECT_EQ(Preview.AvailablePages(), 1);
    EXPECT_EQ(Preview.PageNumber(), 1);
    EXPECT_EQ(InkPixels(), 0);
}
