/*
 * Shows one page of a TQRPrinter as a sheet on a dark ground and turns keys, wheel and scroll bars
 * into page, zoom and position. Commands change FPageNumber, FZoom or FZoomState and then call
 * Changed, which sets the scroll ranges, repaints and signals. Painting asks PageRect where the
 * sheet lies and draws the page through a cached image, so scrolling does not run through the
 * page's texts and lines again. A fitted zoom is worked out again by ApplyFit on every resize.
 */
#include "report/TQRPreview.h"

#include "report/TQRPrinter.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int PageMargin = 10; // grey space around the page, in pixels
constexpr int PageShadow = 3;

} // namespace

TQRPreview::TQRPreview(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::Dark);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    horizontalScrollBar()->setSingleStep(28);
    verticalScrollBar()->setSingleStep(28);
    horizontalScrollBar()->setTracking(true);
    verticalScrollBar()->setTracking(true);
}

TQRPreview::~TQRPreview() = default;

void TQRPreview::SetQRPrinter(TQRPrinter* printer) {
    if (FPrinter == printer) return;
    // Drops both connections to the old printer object, else its new pages would still reach this
    // view.
    if (FPrinter) disconnect(FPrinter, nullptr, this, nullptr);
    FPrinter = printer;
    if (printer) {
        connect(printer, &TQRPrinter::PageAvailable, this, &TQRPreview::OnPageAvailable);
        connect(printer, &TQRPrinter::ProgressUpdate, this, &TQRPreview::ProgressUpdate);
    }
    FPageNumber = 1;
    // Page numbers start at 1, so 0 matches no page and forces a redraw.
    FCachePage = 0;
    ApplyFit();
    Changed();
}

int TQRPreview::AvailablePages() const { return FPrinter ? std::max(1, FPrinter->AvailablePages()) : 1; }

void TQRPreview::SetPageNumber(int pageNo) {
    pageNo = std::clamp(pageNo, 1, AvailablePages());
    if (pageNo == FPageNumber) return;
    FPageNumber = pageNo;
    verticalScrollBar()->setValue(0);
    Changed();
}

void TQRPreview::SetZoom(int percent) {
    // Set before the early return, so a fit ends even when the percentage stays the same.
    FZoomState = zsPercent;
    percent = std::clamp(percent, MinZoom, MaxZoom);
    if (percent == FZoom) return;
    FZoom = percent;
    Changed();
}

void TQRPreview::ZoomToFit() {
    FZoomState = zsFitPage;
    ApplyFit();
    Changed();
}

void TQRPreview::ZoomToWidth() {
    FZoomState = zsFitWidth;
    ApplyFit();
    Changed();
}

// Millimetres to inches to pixels: A4 at 100 percent and 96 dots per inch gives 210 / 25.4 * 96,
// so 794 pixels wide. Without a printer object the sheet is A4.
QSize TQRPreview::PageSize(int zoom) const {
    const QSizeF paper = FPrinter ? FPrinter->PaperSize() : QSizeF(210, 297);
    const double scale = zoom / 100.0 / 25.4;
    return QSize(int(std::lround(paper.width() * scale * logicalDpiX())),
                 int(std::lround(paper.height() * scale * logicalDpiY())));
}

void TQRPreview::ApplyFit() {
    if (FZoomState == zsPercent) return;
    const QSize at100 = PageSize(100);
    // A viewport 420 wide leaves 397 after margins and shadow, so a page 794 wide fits its width
    // at 50 percent. A viewport too small to leave room keeps the old zoom.
    const QSize room = viewport()->size() - QSize(2 * PageMargin + PageShadow, 2 * PageMargin + PageShadow);
    if (at100.isEmpty() || room.width() <= 0 || room.height() <= 0) return;
    double zoom = 100.0 * room.width() / at100.width();
    if (FZoomState == zsFitPage) zoom = std::min(zoom, 100.0 * room.height() / at100.height());
    else if (!verticalScrollBar()->isVisible() &&
             PageSize(int(zoom)).height() + 2 * PageMargin > viewport()->height()) {
        // The vertical scroll bar that the page will need takes width away.
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        zoom = 100.0 * (room.width() - bar) / at100.width();
    }
    FZoom = std::clamp(int(zoom), MinZoom, MaxZoom);
}

// Each direction is handled on its own: centred while the page and its margins fit, else shifted
// by the scroll bar.
QRect TQRPreview::PageRect() const {
    const QSize page = PageSize(FZoom);
    const QSize view = viewport()->size();
    int x = page.width() + 2 * PageMargin <= view.width() ? (view.width() - page.width()) / 2
                                                          : PageMargin - horizontalScrollBar()->value();
    int y = page.height() + 2 * PageMargin <= view.height() ? (view.height() - page.height()) / 2
                                                            : PageMargin - verticalScrollBar()->value();
    return QRect(QPoint(x, y), page);
}

void TQRPreview::UpdateScrollBars() {
    const QSize page = PageSize(FZoom) + QSize(2 * PageMargin + PageShadow, 2 * PageMargin + PageShadow);
    const QSize view = viewport()->size();
    // The range is the excess over the viewport: a page 794 wide takes 817 with margins and
    // shadow, so a view of 600 scrolls by up to 217.
    horizontalScrollBar()->setRange(0, std::max(0, page.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, std::max(0, page.height() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
}

void TQRPreview::Changed() {
    UpdateScrollBars();
    viewport()->update();
    emit StateChanged();
}

void TQRPreview::OnPageAvailable(int pageCount) {
    if (FPageNumber > pageCount) FPageNumber = std::max(1, pageCount);
    FCachePage = 0; // the pages may have been made anew
    viewport()->update();
    emit PageAvailable(pageCount);
    emit StateChanged();
}

QSize TQRPreview::sizeHint() const { return QSize(640, 800); }

void TQRPreview::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QRect page = PageRect();
    painter.fillRect(page.translated(PageShadow, PageShadow), palette().color(QPalette::Shadow));
    painter.fillRect(page, Qt::white);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(page.adjusted(0, 0, -1, -1));
    // The blank sheet above shows even while there is no page to draw.
    if (!FPrinter || FPageNumber > FPrinter->AvailablePages()) return;
    const qreal ratio = devicePixelRatioF();
    if (FCachePage != FPageNumber || FCacheZoom != FZoom || FCache.size() != page.size() * ratio) {
        FCache = QImage(page.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        // With the ratio set, canvas coordinates are the widget's logical pixels; at a ratio of 2
        // the page would otherwise fill only a quarter of the image.
        FCache.setDevicePixelRatio(ratio);
        FCache.fill(Qt::white);
        QPainter canvas(&FCache);
        canvas.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        FPrinter->DrawPage(FPageNumber, canvas, QRectF(QPointF(0, 0), QSizeF(page.size())));
        FCachePage = FPageNumber;
        FCacheZoom = FZoom;
    }
    painter.drawImage(page.topLeft(), FCache);
}

void TQRPreview::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    const int zoom = FZoom;
    ApplyFit();
    UpdateScrollBars();
    if (zoom != FZoom) emit StateChanged();
    emit Resized();
}

void TQRPreview::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageDown: SetPageNumber(FPageNumber + 1); break;
    case Qt::Key_PageUp: SetPageNumber(FPageNumber - 1); break;
    case Qt::Key_Home:
        if (ctrl) SetPageNumber(1);
        else verticalScrollBar()->setValue(0);
        break;
    case Qt::Key_End:
        if (ctrl) SetPageNumber(AvailablePages());
        else verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        if (!ctrl) return QAbstractScrollArea::keyPressEvent(event);
        // Integer steps: 100 goes to 125 and back to 100. Even MinZoom moves, from 10 to 12.
        SetZoom(FZoom * 5 / 4);
        break;
    case Qt::Key_Minus:
        if (!ctrl) return QAbstractScrollArea::keyPressEvent(event);
        SetZoom(FZoom * 4 / 5);
        break;
    default: return QAbstractScrollArea::keyPressEvent(event);
    }
    event->accept();
}

void TQRPreview::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) return QAbstractScrollArea::wheelEvent(event);
    // A notch of the wheel is 120 units; only the sign counts, so 240 in one event still zooms one
    // step.
    const int steps = event->angleDelta().y() / 120;
    if (steps > 0) SetZoom(FZoom * 5 / 4);
    else if (steps < 0) SetZoom(FZoom * 4 / 5);
    event->accept();
}

// PageRect reads the scroll bar values, so repainting is enough to move the page.
void TQRPreview::scrollContentsBy(int, int) { viewport()->update(); }
