#pragma once
// A banded report: paper and margins in millimetres, its bands, and the events around generation.
//
// Generation (Prepare) fills the printer object with pages: on each page the page header with its
// children (on the first page only with Options.FirstPageHeader), the title on the first page, the
// column header; then, for each record of DataSource (once when there is none), the detail bands
// and every sub-detail with its group header, records and group footer; last the summary. A band
// that does not fit below what the page holds goes to a new page; page footers close the pages (the
// last one only with Options.LastPageFooter). With PrintIfEmpty off, an empty DataSource gives no
// pages at all.
//
// Each generation runs BeforePrint first (which may reset counters and open the data, or veto the
// report), then each band's BeforePrint just before the band prints, and AfterPrint at the end.
// Preview runs the OnPreview hook with the printer object before generating and AfterPreview after,
// so that a preview window can show the pages as they become available.

#include "report/QRTypes.h"
#include "report/TQRBand.h"
#include "report/TQRPrinter.h"
#include "report/TQRSubDetail.h"

#include <QFont>
#include <QPageSize>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TQRDataSource;

struct TQRPageSetup {
    QPageSize::PageSizeId PaperSize = QPageSize::A4;
    bool Landscape = false;
    double LeftMargin = 10, TopMargin = 10, RightMargin = 10, BottomMargin = 10; // millimetres
};

struct TQROptions {
    bool FirstPageHeader = false;
    bool LastPageFooter = false;
};

class TQuickRep {
public:
    explicit TQuickRep(std::string name = std::string());
    ~TQuickRep();
    TQuickRep(const TQuickRep&) = delete;
    TQuickRep& operator=(const TQuickRep&) = delete;

    // Bands in the order they are added; the report owns them. Sub-details print in this order.
    TQRBand& AddBand(TQRBandType type, std::string name, double height);
    TQRSubDetail& AddSubDetail(std::string name, double height);
    const std::vector<std::unique_ptr<TQRBand>>& Bands() const { return FBands; }

    // Paper width less the side margins, in millimetres.
    double PrintableWidth() const;
    // The page being made while the report generates (1 on the first page), else the page count.
    int PageNumber() const { return FPageNumber; }
    // The pages of the last generation.
    TQRPrinter& QRPrinter() const { return *FPrinter; }

    // Generates the pages. Exceptions of the events pass through; the pages made so far stay.
    void Prepare();
    // OnPreview (with the printer object), Prepare, AfterPreview.
    void Preview();
    // Prepare, then print on the default printer (see TQRPrinter::PrintToDefault).
    TQRPrintResult Print(const std::string& fallbackFolder = std::string());
    // Prepare, then write the pages to a PDF file.
    void ExportToPdf(const std::string& fileName);

    std::string Name;
    // The document name of printouts and PDF files.
    std::string ReportTitle;
    TQRPageSetup Page;
    TQROptions Options;
    // The font new labels get.
    QFont Font = QRFont(QRSansFamily, 10);
    bool PrintIfEmpty = true;
    TQRDataSource* DataSource = nullptr;

    std::function<void(TQuickRep& sender, bool& printReport)> BeforePrint;
    std::function<void(TQuickRep& sender)> AfterPrint;
    std::function<void(TQRPrinter& printer)> OnPreview;
    std::function<void(TQuickRep& sender)> AfterPreview;

private:
    friend class TQRGenerator;

    std::vector<std::unique_ptr<TQRBand>> FBands;
    std::unique_ptr<TQRPrinter> FPrinter;
    int FPageNumber = 0;
};
