#pragma once
// The printer object of a report: the pages of its last generation, made available one by one,
// with the generation's progress. It draws a page on any painter, prints its pages on a QPrinter,
// writes them to a PDF file, and prints on the default printer; on a machine without a printer it
// writes a PDF file instead and tells where.

#include "report/TQRPageContent.h"

#include <QObject>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>

#include <string>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QRectF;

// What printing did: printed on a printer, or wrote a file because there was none.
struct TQRPrintResult {
    bool ToFile = false;
    std::string PrinterName;
    std::string FileName;
};

class TQRPrinter : public QObject {
    Q_OBJECT
public:
    explicit TQRPrinter(QObject* parent = nullptr);
    ~TQRPrinter() override;

    // Paper in millimetres (portrait A4 until the report says otherwise).
    QSizeF PaperSize() const;
    QPageLayout PageLayout() const;
    void SetPaper(const QPageSize& size, bool landscape);
    // The document name printers and PDF files get.
    std::string Title;

    int AvailablePages() const { return int(FPages.size()); }
    // 0..100 while the pages are made.
    int Progress() const { return FProgress; }
    // Page pageNo (1-based) of the available ones.
    const TQRPageContent& Page(int pageNo) const;

    // For the generator: forget the pages, start and finish a page, report the progress.
    void Clear();
    TQRPageContent& NewPage();
    void PageDone();
    void SetProgress(int percent);

    // Draws page pageNo (1-based) into `target` (in the painter's coordinates), scaled to fit it.
    void DrawPage(int pageNo, QPainter& painter, const QRectF& target) const;
    // Prints pages from..to (1-based, 0 for all) on a set-up printer; throws std::runtime_error.
    void Print(QPrinter& printer, int fromPage = 0, int toPage = 0) const;
    // Writes every page to a PDF file; throws std::runtime_error when the file cannot be written.
    void ExportToPdf(const std::string& fileName) const;
    // Prints on the system's default printer; without one, writes "<Title> <date and time>.pdf" into
    // fallbackFolder (the user's documents folder when empty) and says so in the result.
    TQRPrintResult PrintToDefault(const std::string& fallbackFolder = std::string()) const;

signals:
    void PageAvailable(int pageCount);
    void ProgressUpdate(int percent);

private:
    void PaintPages(QPagedPaintDevice& device, int fromPage, int toPage) const;

    QPageSize FPageSize;
    bool FLandscape = false;
    std::vector<TQRPageContent> FPages;
    int FProgress = 0;
};
