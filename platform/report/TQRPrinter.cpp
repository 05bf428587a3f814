/*
 * Keeps the pages of a generated report and draws them on a given painter, be it for a preview, a
 * printer or a PDF file. The generator calls Clear and SetPaper, then NewPage and PageDone for
 * each page; listeners learn of pages and progress by signals. DrawPage scales a page's dots to a
 * target rectangle, and PaintPages runs it over a range on a paged device. PrintToDefault chooses
 * between the default printer and a PDF in a folder.
 */
#include "report/TQRPrinter.h"

#include "report/QRTypes.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include <algorithm>
#include <stdexcept>

TQRPrinter::TQRPrinter(QObject* parent) : QObject(parent), FPageSize(QPageSize::A4) {}

TQRPrinter::~TQRPrinter() = default;

QSizeF TQRPrinter::PaperSize() const {
    QSizeF size = FPageSize.size(QPageSize::Millimeter);
    return FLandscape ? size.transposed() : size;
}

// No margins here: page coordinates start at the paper's corner and already include the report's
// margins.
QPageLayout TQRPrinter::PageLayout() const {
    return QPageLayout(FPageSize, FLandscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

void TQRPrinter::SetPaper(const QPageSize& size, bool landscape) {
    FPageSize = size;
    FLandscape = landscape;
}

// Pages count from 1. With 0 the index wraps to a huge value, and at throws instead of reading
// outside.
const TQRPageContent& TQRPrinter::Page(int pageNo) const { return FPages.at(size_t(pageNo - 1)); }

void TQRPrinter::Clear() {
    FPages.clear();
    FProgress = 0;
}

TQRPageContent& TQRPrinter::NewPage() {
    FPages.emplace_back();
    return FPages.back();
}

void TQRPrinter::PageDone() { emit PageAvailable(AvailablePages()); }

void TQRPrinter::SetProgress(int percent) {
    percent = std::clamp(percent, 0, 100);
    // A long report repeats the same percentage for many records; the signal goes out once for
    // each change.
    if (percent == FProgress) return;
    FProgress = percent;
    emit ProgressUpdate(percent);
}

void TQRPrinter::DrawPage(int pageNo, QPainter& painter, const QRectF& target) const {
    const TQRPageContent& page = Page(pageNo);
    const QSizeF paper = PaperSize();
    painter.save();
    painter.translate(target.topLeft());
    // The scale applies to pen widths and fonts as well: a target half the paper's size in dots
    // draws everything at half size.
    painter.scale(target.width() / MmToDots(paper.width()), target.height() / MmToDots(paper.height()));
    for (const TQRLine& line : page.Lines) {
        painter.setPen(QPen(Qt::black, line.Width, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(line.Line);
    }
    painter.setPen(Qt::black);
    for (const TQRText& text : page.Texts) {
        painter.setFont(text.Font);
        painter.drawText(text.Baseline, text.Text);
    }
    painter.restore();
}

void TQRPrinter::PaintPages(QPagedPaintDevice& device, int fromPage, int toPage) const {
    QPainter painter;
    if (!painter.begin(&device)) throw std::runtime_error("Не удается начать печать отчета");
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QSizeF paper = PaperSize();
    const QRectF target(0, 0, paper.width() / 25.4 * device.logicalDpiX(),
                        paper.height() / 25.4 * device.logicalDpiY());
    for (int page = fromPage; page <= toPage; ++page) {
        // The device starts on its first page, so a new one is asked for only between pages.
        if (page > fromPage) device.newPage();
        DrawPage(page, painter, target);
    }
    painter.end();
}

void TQRPrinter::Print(QPrinter& printer, int fromPage, int toPage) const {
    // No pages would leave std::clamp below with an upper bound under its lower one.
    if (AvailablePages() == 0) return;
    // A range chosen in the printer object counts only when the caller gave none.
    if (fromPage <= 0 && printer.fromPage() > 0) {
        fromPage = printer.fromPage();
        toPage = printer.toPage();
    }
    fromPage = std::clamp(fromPage, 1, AvailablePages());
    // Needs fromPage already clamped as the lower bound. Of 5 pages, 3 to 99 prints 3 to 5, and a
    // toPage of 0 prints to the end.
    toPage = toPage <= 0 ? AvailablePages() : std::clamp(toPage, fromPage, AvailablePages());
    // The origin must be the paper's corner, as in the page content.
    printer.setFullPage(true);
    printer.setPageLayout(PageLayout());
    printer.setDocName(QString::fromStdString(Title));
    PaintPages(printer, fromPage, toPage);
}

void TQRPrinter::ExportToPdf(const std::string& fileName) const {
    const QString name = QString::fromStdString(fileName);
    QPdfWriter writer(name);
    writer.setResolution(int(QRDotsPerInch));
    writer.setPageLayout(PageLayout());
    writer.setTitle(QString::fromStdString(Title));
    writer.setCreator(QStringLiteral("Garagio"));
    if (AvailablePages() == 0) {
        // An empty document is still a valid PDF of one blank page.
        QPainter painter;
        if (!painter.begin(&writer)) throw std::runtime_error("Не удается записать файл " + fileName);
        return;
    }
    try {
        PaintPages(writer, 1, AvailablePages());
    } catch (const std::runtime_error&) {
        // The message of PaintPages speaks of printing; here it must name the file.
        throw std::runtime_error("Не удается записать файл " + fileName);
    }
}

namespace {

// A name for a new file in the folder: the base name, the time, and a number when that is taken.
QString NewFileName(const QString& folder, QString base) {
    // A slash in the title would be taken for a folder.
    base.replace(QLatin1Char('/'), QLatin1Char('-'));
    if (base.trimmed().isEmpty()) base = QStringLiteral("Отчет");
    const QString stem =
        base + QLatin1Char(' ') + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh-mm-ss"));
    QString name = QDir(folder).filePath(stem + QStringLiteral(".pdf"));
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = QDir(folder).filePath(stem + QStringLiteral(" (%1).pdf").arg(n));
    return name;
}

} // namespace

TQRPrintResult TQRPrinter::PrintToDefault(const std::string& fallbackFolder) const {
    TQRPrintResult result;
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!info.isNull()) {
        QPrinter printer(info, QPrinter::HighResolution);
        // A printer that is listed but not usable falls through to the file.
        if (printer.isValid()) {
            Print(printer);
            result.PrinterName = info.printerName().toStdString();
            return result;
        }
    }
    QString folder = QString::fromStdString(fallbackFolder);
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty()) folder = QDir::homePath();
    if (!QDir().mkpath(folder)) throw std::runtime_error("Не удается создать папку " + folder.toStdString());
    result.ToFile = true;
    result.FileName = NewFileName(folder, QString::fromStdString(Title)).toStdString();
    ExportToPdf(result.FileName);
    return result;
}
