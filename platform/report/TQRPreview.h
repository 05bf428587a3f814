#pragma once
// The page view of a report preview: shows one page of a printer object at a time, at a zoom in
// percent of its real size, or fitted to the window (whole page or page width; the fit is kept when
// the window changes size). A preview window puts its commands around it: pages, zoom, printing.
//
// Keys: PgUp/PgDn previous and next page, Ctrl+Home/Ctrl+End first and last page, Ctrl+"+" and
// Ctrl+"-" zoom, arrows and Home/End scroll; the wheel scrolls and zooms with Ctrl.

#include <QAbstractScrollArea>
#include <QImage>
#include <QPointer>

class TQRPrinter;

enum TQRZoomState : uint8_t { zsPercent, zsFitPage, zsFitWidth };

class TQRPreview : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int MinZoom = 10;
    static constexpr int MaxZoom = 1000;

    explicit TQRPreview(QWidget* parent = nullptr);
    ~TQRPreview() override;

    // The pages shown; null shows none. The view follows the printer's new pages.
    TQRPrinter* QRPrinter() const { return FPrinter; }
    void SetQRPrinter(TQRPrinter* printer);
    // Pages of the printer object so far; 1 without one, as a page count.
    int AvailablePages() const;

    int PageNumber() const { return FPageNumber; }
    // Turns to a page, kept within 1..AvailablePages.
    void SetPageNumber(int pageNo);
    int Zoom() const { return FZoom; }
    // A zoom in percent (within MinZoom..MaxZoom); ends a fit.
    void SetZoom(int percent);
    TQRZoomState ZoomState() const { return FZoomState; }
    void ZoomToFit();
    void ZoomToWidth();

    QSize sizeHint() const override;

signals:
    void PageAvailable(int pageCount);
    void ProgressUpdate(int percent);
    // The page number or the zoom changed.
    void StateChanged();
    void Resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // The page at the current zoom, in device-independent pixels.
    QSize PageSize(int zoom) const;
    QRect PageRect() const;
    void ApplyFit();
    void UpdateScrollBars();
    void OnPageAvailable(int pageCount);
    void Changed();

    QPointer<TQRPrinter> FPrinter;
    int FPageNumber = 1;
    int FZoom = 100;
    TQRZoomState FZoomState = zsPercent;
    // The current page drawn at the current zoom, made again when either changes.
    QImage FCache;
    int FCachePage = 0;
    int FCacheZoom = 0;
};
