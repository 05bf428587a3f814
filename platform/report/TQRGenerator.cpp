/*
 * Lays a report out as pages of texts and lines in dots. Run prepares the printer object and walks
 * the report's data source; each record goes through PrintRecord and PrintChain to PrintBand,
 * which asks the band's event, measures, breaks the page when needed and places the result.
 * NewPage and FinishPage put headers and footers around the body through the same PrintChain, but
 * with breaks forbidden, so a page change cannot start another inside itself. FY, FBodyTop and
 * FBottom carry the position between these methods and hold only once NewPage has run.
 */
#include "report/TQRGenerator.h"

#include "report/QRTypes.h"
#include "report/TQRDataSource.h"
#include "report/TQuickRep.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>

namespace {

constexpr double Epsilon = 0.5; // dots

// The lines of a text: broken at line breaks, and at the width when wrapping (a word wider than the
// width is broken anywhere). Trailing blanks of each line are dropped.
QStringList TextLines(QString text, const QFont& font, double width, bool wrap) {
    text.remove(QLatin1Char('\r'));
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        if (!wrap || paragraph.isEmpty()) {
            lines << paragraph;
            continue;
        }
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // A line takes its share of the text when its width is set; the next createLine goes
            // on from there.
            line.setLineWidth(width);
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    for (QString& line : lines) {
        int n = int(line.size());
        while (n > 0 && line.at(n - 1).isSpace()) --n;
        line.truncate(n);
    }
    return lines;
}

void AddFrame(TQRPageContent& items, const TQRFrame& frame, const QRectF& rect) {
    const double width = MmToDots(frame.Width);
    if (frame.DrawTop) items.Lines.push_back({QLineF(rect.topLeft(), rect.topRight()), width});
    if (frame.DrawBottom) items.Lines.push_back({QLineF(rect.bottomLeft(), rect.bottomRight()), width});
    if (frame.DrawLeft) items.Lines.push_back({QLineF(rect.topLeft(), rect.bottomLeft()), width});
    if (frame.DrawRight) items.Lines.push_back({QLineF(rect.topRight(), rect.bottomRight()), width});
}

} // namespace

TQRGenerator::TQRGenerator(TQuickRep& report, TQRPrinter& printer) : FReport(report), FPrinter(printer) {}

std::vector<TQRBand*> TQRGenerator::BandsOf(int type) const {
    std::vector<TQRBand*> result;
    for (const auto& band : FReport.Bands())
        if (band->BandType() == type) result.push_back(band.get());
    return result;
}

TQRGenerator::TBandImage TQRGenerator::Measure(const TQRBand& band) const {
    TBandImage image;
    std::vector<const TQRLabel*> labels;
    for (const auto& label : band.Labels()) labels.push_back(label.get());
    // From the top down, so that a stretching label is recorded before the labels below it are
    // placed.
    std::stable_sort(labels.begin(), labels.end(), [](auto* a, auto* b) { return a->Top < b->Top; });

    // A label that stretches moves down what lies below its bottom edge.
    struct TStretch {
        // Bottom is the designed edge, before any shift; Moves is the total shift below it. With A
        // at 0 to 10 growing by 5 and B at 10 to 20 growing by 3, a label at 20 moves by 8.
        double Bottom, Moves;
    };
    std::vector<TStretch> stretches;
    double extra = 0;
    for (const TQRLabel* label : labels) {
        const double top = MmToDots(label->Top);
        const double left = MmToDots(label->Left);
        const double width = MmToDots(label->Width);
        const double height = MmToDots(label->Height);
        double shift = 0;
        for (const TStretch& s : stretches)
            if (s.Bottom <= top + Epsilon) shift = std::max(shift, s.Moves);

        const QFont font = QRLayoutFont(label->Font);
        const QFontMetricsF metrics(font);
        QStringList lines = TextLines(QString::fromStdString(label->Text()), font, width, label->WordWrap);
        const double lineHeight = metrics.lineSpacing();
        double grow = 0;
        // Without stretching, a label 30 high with four lines of 12 keeps two: 48 and 36 exceed
        // 30.5, 24 does not.
        if (label->AutoStretch) grow = std::max(0.0, lines.size() * lineHeight - height);
        else
            while (lines.size() > 1 && lines.size() * lineHeight > height + Epsilon) lines.removeLast();

        const double y = top + shift;
        for (int i = 0; i < lines.size(); ++i) {
            // An empty line draws nothing but still counts in i, so the next line keeps its
            // distance.
            if (lines[i].isEmpty()) continue;
            const double advance = metrics.horizontalAdvance(lines[i]);
            double x = left;
            if (label->Alignment == taRightJustify) x = left + width - advance;
            else if (label->Alignment == taCenter) x = left + (width - advance) / 2;
            image.Items.Texts.push_back({QPointF(x, y + metrics.ascent() + i * lineHeight), lines[i], font});
        }
        AddFrame(image.Items, label->Frame, QRectF(left, y, width, height + grow));
        if (grow > 0) stretches.push_back({top + height, shift + grow});
        extra = std::max(extra, shift + grow);
    }
    image.Height = MmToDots(band.Height) + extra;
    AddFrame(image.Items, band.Frame, QRectF(0, 0, FWidth, image.Height));
    return image;
}

void TQRGenerator::Place(const TBandImage& image, double y) {
    const QPointF offset(FLeft, y);
    for (const TQRText& text : image.Items.Texts)
        FPage->Texts.push_back({text.Baseline + offset, text.Text, text.Font});
    for (const TQRLine& line : image.Items.Lines) FPage->Lines.push_back({line.Line.translated(offset), line.Width});
}

// The event runs before measuring because it may change the labels. A vetoed band takes no room
// and causes no page break.
void TQRGenerator::PrintBand(TQRBand& band, bool canBreak) {
    bool print = true;
    if (band.BeforePrint) band.BeforePrint(band, print);
    if (!print) return;
    // Measured before a page break, so header events that run in NewPage can no longer change this
    // band's texts.
    const TBandImage image = Measure(band);
    // A band taller than a whole page still prints, on a page of its own, cut at the paper's edge.
    if (canBreak && FY + image.Height > FBottom + Epsilon && FY > FBodyTop + Epsilon) NewPage();
    Place(image, FY);
    FY += image.Height;
}

void TQRGenerator::PrintChain(TQRBand* band, bool canBreak) {
    for (; band; band = band->ChildBand()) PrintBand(*band, canBreak);
}

// Designed heights of the whole chain, without stretching and without asking BeforePrint, which
// has not run yet when NewPage reserves the footer.
double TQRGenerator::ChainHeight(TQRBand* band) const {
    double height = 0;
    for (; band; band = band->ChildBand()) height += MmToDots(band->Height);
    return height;
}

void TQRGenerator::NewPage() {
    // The old page's footer prints while FPageNumber still holds the old number; the new number is
    // set before the header bands' events can read it.
    if (FPage) FinishPage(false);
    FPage = &FPrinter.NewPage();
    FReport.FPageNumber = FPrinter.AvailablePages();
    FY = MmToDots(FReport.Page.TopMargin);
    FBottom = FPaperHeight - MmToDots(FReport.Page.BottomMargin);
    // With paper 297 mm high, a bottom margin of 10 and a footer of 15, the body ends at 272 mm.
    for (TQRBand* footer : BandsOf(rbPageFooter)) FBottom -= ChainHeight(footer);
    if (FReport.PageNumber() > 1 || FReport.Options.FirstPageHeader)
        for (TQRBand* band : BandsOf(rbPageHeader)) PrintChain(band, false);
    if (FReport.PageNumber() == 1)
        for (TQRBand* band : BandsOf(rbTitle)) PrintChain(band, false);
    for (TQRBand* band : BandsOf(rbColumnHeader)) PrintChain(band, false);
    FBodyTop = FY;
}

void TQRGenerator::FinishPage(bool last) {
    if (!last || FReport.Options.LastPageFooter) {
        FY = FBottom;
        for (TQRBand* band : BandsOf(rbPageFooter)) PrintChain(band, false);
    }
    FPrinter.PageDone();
}

// The source is rewound here, so its rows are walked again for each record of the report. A
// missing source counts as empty; with PrintIfEmpty the header and footer print without rows.
void TQRGenerator::PrintSubDetail(TQRSubDetail& band) {
    TQRDataSource* source = band.DataSource;
    if (source) source->First();
    if (!band.PrintIfEmpty && (!source || source->Eof())) return;
    PrintChain(band.Header(), true);
    if (source)
        for (; !source->Eof(); source->Next()) PrintChain(&band, true);
    PrintChain(band.Footer(), true);
}

void TQRGenerator::PrintRecord() {
    // Bands print in the order the report holds them; the cast relies on rbSubDetail being given
    // only to TQRSubDetail bands.
    for (const auto& band : FReport.Bands()) {
        if (band->BandType() == rbDetail) PrintChain(band.get(), true);
        else if (band->BandType() == rbSubDetail) PrintSubDetail(static_cast<TQRSubDetail&>(*band));
    }
}

void TQRGenerator::Run() {
    FPrinter.Clear();
    FPrinter.SetPaper(QPageSize(FReport.Page.PaperSize), FReport.Page.Landscape);
    FPrinter.Title = FReport.ReportTitle.empty() ? FReport.Name : FReport.ReportTitle;
    FReport.FPageNumber = 0;
    const QSizeF paper = FPrinter.PaperSize();
    FPaperHeight = MmToDots(paper.height());
    FLeft = MmToDots(FReport.Page.LeftMargin);
    FWidth = MmToDots(FReport.PrintableWidth());

    bool print = true;
    if (FReport.BeforePrint) FReport.BeforePrint(FReport, print);
    // A veto ends the run without AfterPrint, whereas an empty source still gets it; in both cases
    // the printer object is left without pages.
    if (!print) return;
    TQRDataSource* source = FReport.DataSource;
    if (source) source->First();
    if (source && source->Eof() && !FReport.PrintIfEmpty) {
        if (FReport.AfterPrint) FReport.AfterPrint(FReport);
        return;
    }

    NewPage();
    if (!source) {
        PrintRecord();
    } else {
        const int total = source->RecordCount();
        for (int done = 0; !source->Eof(); source->Next()) {
            PrintRecord();
            // Integer percent: the third of 8 records gives 37. With an unknown count, progress
            // only jumps to 100 at the end.
            if (total > 0) FPrinter.SetProgress(++done * 100 / total);
        }
    }
    for (TQRBand* band : BandsOf(rbSummary)) PrintChain(band, true);
    FinishPage(true);
    FPrinter.SetProgress(100);
    if (FReport.AfterPrint) FReport.AfterPrint(FReport);
}
