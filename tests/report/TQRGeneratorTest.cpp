/*
 * Lays out small reports and checks the resulting pages by position. The tests build bands and
 * labels in millimetres, call Prepare or Preview, and then read the texts and lines that QRPrinter
 * holds, in dots. A place on the page is the 10 mm margin plus the band's place plus the label's
 * offset, and a baseline lies one font ascent below the top of its label.
 */
#include "ReportFixtures.h"
#include "ReportTestApp.h"

#include "report/TQuickRep.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace {

// About 0.04 mm: rounding to whole dots passes, while a shift of 0.1 mm, nearly 5 dots, fails.
constexpr double Tolerance = 2; // dots (1/1200 inch)

double Mm(double dots) { return DotsToMm(dots); }

// A report with a page header that prints from page 2 on, a title block child that prints only on
// page 1, a car block child that always prints, and a list of numbered rows over a source.
class TQRGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override { ReportTestApp(); }

    // Adds a list band whose label shows field "n" of the current row. The band walks the source
    // and the label reads from it; both get only its address, so it must live until the report is
    // prepared.
    TQRSubDetail& AddRows(TQRDataSource& source, double height = 5.3) {
        TQRSubDetail& rows = Report.AddSubDetail("rows", height);
        rows.DataSource = &source;
        TQRLabel& n = rows.AddLabel("n", 0, 0, 20, height);
        n.DataSource = &source;
        n.DataField = "n";
        return rows;
    }

    TQuickRep Report;
};

} // namespace

// A header that vetoes itself must not take its children with it: on page 1 it stays out while the
// title and car blocks print. There 41 rows of 5.3 mm fit under 57.2 mm of blocks, 46 fit on page
// 2 under 30.5 mm, and 3 are left for page 3.
TEST_F(TQRGeneratorTest, ChildBandsOfAPageHeaderAskTheirOwnRulesOnEveryPage) {
    TQRBand& header = Report.AddBand(rbPageHeader, "header", 9.3);
    TQRLabel& cont = header.AddLabel("cont", 0, 2, 190, 4);
    cont.Alignment = taRightJustify;
    header.BeforePrint = [&](TQRBand&, bool& print) {
        print = Report.PageNumber() > 1;
        cont.Caption = "Продолжение. Стр № " + std::to_string(Report.PageNumber());
    };
    TQRBand& title = header.AddChild("title", 36);
    title.AddLabel("t", 0, 3, 190, 8, "АКТ");
    title.BeforePrint = [&](TQRBand&, bool& print) { print = Report.PageNumber() == 1; };
    // A band takes one child, so the car block hangs on the title block, and it has to print even
    // on the pages where the title does not.
    header.ChildBand()->AddChild("car", 21.2).AddLabel("c", 0, 0, 50, 5, "Марка:");
    // Lets the header chain run on page 1, the one page where the title block agrees to print.
    Report.Options.FirstPageHeader = true;
    TRowsSource rows = TRowsSource::Numbered(90);
    AddRows(rows);

    Report.Prepare();
    const TQRPrinter& pages = Report.QRPrinter();
    ASSERT_GE(pages.AvailablePages(), 2);
    EXPECT_EQ(Report.PageNumber(), pages.AvailablePages());
    EXPECT_EQ(PageTexts(pages, 1).front()->Text, "АКТ");
    EXPECT_EQ(CountText(pages, "АКТ"), 1);
    for (int page = 2; page <= pages.AvailablePages(); ++page) {
        // Sorted from the top, so index 0 is the continuation line and index 1 the car label in
        // the band beneath it.
        auto texts = PageTexts(pages, page);
        EXPECT_EQ(texts.front()->Text, QString("Продолжение. Стр № %1").arg(page));
        EXPECT_EQ(texts[1]->Text, "Марка:") << "the car block follows on every page";
    }
    EXPECT_EQ(CountText(pages, "Марка:"), pages.AvailablePages());
    EXPECT_EQ(CountText(pages, "90"), 1);
}

// Runs the four combinations of the two options. The last page keeps its header and the first its
// footer in all of them, so each option touches one page only. Seventy rows of 5 mm need 350 mm,
// more than the 277 mm between the margins, so the first and last page differ.
TEST_F(TQRGeneratorTest, OptionsDecideTheHeaderOfTheFirstPageAndTheFooterOfTheLast) {
    for (bool firstHeader : {false, true})
        for (bool lastFooter : {false, true}) {
            TQuickRep report;
            report.Options.FirstPageHeader = firstHeader;
            report.Options.LastPageFooter = lastFooter;
            report.AddBand(rbPageHeader, "h", 8).AddLabel("h", 0, 0, 50, 5, "H");
            report.AddBand(rbPageFooter, "f", 8).AddLabel("f", 0, 0, 50, 5, "F");
            TRowsSource rows = TRowsSource::Numbered(70);
            TQRSubDetail& band = report.AddSubDetail("rows", 5);
            band.DataSource = &rows;
            TQRLabel& n = band.AddLabel("n", 0, 0, 20, 5);
            n.DataSource = &rows;
            n.DataField = "n";
            report.Prepare();
            const TQRPrinter& pages = report.QRPrinter();
            ASSERT_GE(pages.AvailablePages(), 2);
            const int last = pages.AvailablePages();
            SCOPED_TRACE(testing::Message() << "first header " << firstHeader << ", last footer " << lastFooter);
            EXPECT_EQ(FindText(pages, 1, "H") != nullptr, firstHeader);
            EXPECT_NE(FindText(pages, last, "H"), nullptr);
            EXPECT_NE(FindText(pages, 1, "F"), nullptr);
            EXPECT_EQ(FindText(pages, last, "F") != nullptr, lastFooter);
            // The footer sits on the bottom margin; no row reaches into it.
            const double footerTop = MmToDots(297 - 10 - 8);
            // The label starts at the top of its band, so baseline minus ascent gives the band's
            // top, 297 - 10 - 8 = 279 mm.
            EXPECT_NEAR(FindText(pages, 1, "F")->Baseline.y() - QFontMetricsF(QRLayoutFont(report.Font)).ascent(),
                        footerTop, Tolerance);
            for (int page = 1; page <= last; ++page)
                for (const TQRText* text : PageTexts(pages, page))
                    if (text->Text != "F") {
                        EXPECT_LT(text->Baseline.y(), footerTop);
                    }
        }
}

// Forty rows would need 280 mm, so a full page ends after 39 rows, at 283 mm, and leaves 4 mm
// unused. Five full pages take 195 rows and the sixth gets the last 5.
TEST_F(TQRGeneratorTest, BandsThatDoNotFitGoWholeToTheNextPageInsideTheMargins) {
    TRowsSource rows = TRowsSource::Numbered(200);
    AddRows(rows, 7);
    Report.Prepare();
    const TQRPrinter& pages = Report.QRPrinter();
    // 277 mm of printable height take 39 rows of 7 mm.
    ASSERT_EQ(pages.AvailablePages(), 6);
    const double ascent = QFontMetricsF(QRLayoutFont(Report.Font)).ascent();
    int expected = 1;
    for (int page = 1; page <= pages.AvailablePages(); ++page) {
        auto texts = PageTexts(pages, page);
        EXPECT_NEAR(texts.front()->Baseline.y() - ascent, MmToDots(10), Tolerance);
        for (const TQRText* text : texts) {
            // The counter runs on across the pages, so a lost, repeated or swapped row shows up
            // here; after row 200 it stands at 201.
            EXPECT_EQ(text->Text, QString::number(expected++));
            // The row's top plus its full 7 mm must not pass the bottom margin at 297 - 10 = 287
            // mm.
            EXPECT_LE(text->Baseline.y() - ascent + MmToDots(7), MmToDots(287) + Tolerance);
        }
        if (page < pages.AvailablePages()) {
            EXPECT_EQ(texts.size(), 39u);
        }
    }
    EXPECT_EQ(expected, 201);
}

// Checks each alignment at the point it fixes: left at 10 + 20 = 30 mm, right at 10 + 100 + 50 =
// 160 mm, centre at 10 + 190 / 2 = 105 mm. The last two need the text's width in the label's own
// font, as only the start of the text is stored.
TEST_F(TQRGeneratorTest, PositionsAndLinesFollowTheMillimetreLayout) {
    TQRBand& title = Report.AddBand(rbTitle, "title", 20);
    title.Frame.DrawBottom = true;
    title.Frame.DrawTop = true;
    title.AddLabel("left", 20, 5, 40, 5, "Слева");
    TQRLabel& right = title.AddLabel("right", 100, 5, 50, 5, "Справа");
    right.Alignment = taRightJustify;
    TQRLabel& centre = title.AddLabel("centre", 0, 12, 190, 5, "По центру");
    centre.Alignment = taCenter;
    centre.Font = QRFont(QRSerifFamily, 16);
    Report.Prepare();
    const TQRPrinter& pages = Report.QRPrinter();
    ASSERT_EQ(pages.AvailablePages(), 1);
    const QFontMetricsF sans(QRLayoutFont(Report.Font));
    const QFontMetricsF serif(QRLayoutFont(centre.Font));
    const TQRText* left = FindText(pages, 1, "Слева");
    ASSERT_NE(left, nullptr);
    EXPECT_NEAR(left->Baseline.x(), MmToDots(30), Tolerance);
    EXPECT_NEAR(left->Baseline.y(), MmToDots(15) + sans.ascent(), Tolerance);
    const TQRText* r = FindText(pages, 1, "Справа");
    EXPECT_NEAR(r->Baseline.x() + sans.horizontalAdvance("Справа"), MmToDots(160), Tolerance);
    const TQRText* c = FindText(pages, 1, "По центру");
    EXPECT_EQ(c->Font.family(), QRSerifFamily);
    // 16 * 1200 / 72 = 266.67, rounded to 267 pixels.
    EXPECT_EQ(c->Font.pixelSize(), 267); // 16 pt at 1200 dpi
    EXPECT_NEAR(c->Baseline.x() + serif.horizontalAdvance("По центру") / 2, MmToDots(105), Tolerance);
    // Lines along the band's top and bottom edges, across the printable width.
    ASSERT_EQ(pages.Page(1).Lines.size(), 2u);
    for (const TQRLine& line : pages.Page(1).Lines) {
        EXPECT_NEAR(line.Line.x1(), MmToDots(10), Tolerance);
        EXPECT_NEAR(line.Line.x2(), MmToDots(200), Tolerance);
    }
    // The top edge comes first in the list although DrawBottom was set first: 10 mm, then 10 + 20
    // = 30 mm.
    EXPECT_NEAR(pages.Page(1).Lines[0].Line.y1(), MmToDots(10), Tolerance);
    EXPECT_NEAR(pages.Page(1).Lines[1].Line.y1(), MmToDots(30), Tolerance);
    EXPECT_NEAR(Mm(pages.Page(1).Lines[1].Width), 0.2, 0.001);
}

// The name label is 5 mm high and stretches: what starts below it moves down by the extra height,
// while labels beside it stay. With k lines the growth is k line spacings minus 5 mm. It belongs
// to that row alone, so the second row, with a one-line name, keeps its 10 mm.
TEST_F(TQRGeneratorTest, StretchingLabelsGrowTheirBandAndMoveDownWhatLiesBelow) {
    const std::string longName = "Замена ремня и роликов привода вместе с помпой и сальниками на двигателе машины";
    TRowsSource rows;
    rows.Rows = {{{"name", longName}, {"cost", "2500"}}, {{"name", "Шиномонтаж"}, {"cost", "600"}}};
    TQRSubDetail& band = Report.AddSubDetail("rows", 10);
    band.DataSource = &rows;
    band.Frame.DrawBottom = true;
    TQRLabel& name = band.AddLabel("name", 20, 0, 40, 5);
    name.DataSource = &rows;
    name.DataField = "name";
    name.WordWrap = name.AutoStretch = true;
    TQRLabel& cost = band.AddLabel("cost", 70, 0, 20, 5);
    cost.DataSource = &rows;
    cost.DataField = "cost";
    band.AddLabel("below", 20, 5, 40, 4, "под названием");
    // Wraps without AutoStretch, so the label keeps its 5 mm and drops the lines that do not fit.
    TQRLabel& clipped = band.AddLabel("clipped", 100, 0, 20, 5, "текст без растяжения в несколько строк");
    clipped.WordWrap = true;
    Report.Prepare();
    const TQRPrinter& pages = Report.QRPrinter();
    const QFontMetricsF metrics(QRLayoutFont(Report.Font));

    // The long name takes several lines, each within its 40 mm, the words in order.
    std::vector<const TQRText*> nameLines;
    // Picks the lines of the long name by their left edge, 10 + 20 = 30 mm. The label below and
    // the second row's name share that edge, so they are left out by their text.
    for (const TQRText* t : PageTexts(pages, 1))
        if (std::abs(t->Baseline.x() - MmToDots(30)) < Tolerance && t->Text != "под названием" &&
            t->Text != "Шиномонтаж")
            nameLines.push_back(t);
    ASSERT_GE(nameLines.size(), 3u);
    QStringList joined;
    for (const TQRText* t : nameLines) {
        EXPECT_LE(metrics.horizontalAdvance(t->Text), MmToDots(40) + Tolerance) << t->Text.toStdString();
        joined << t->Text;
    }
    // Wrapping drops the blank at each break, so joining with one blank restores the name.
    EXPECT_EQ(joined.join(' ').toStdString(), longName);
    const double grow = nameLines.size() * metrics.lineSpacing() - MmToDots(5);

    // Beside the name the cost stays on its first line; below it the label moves down by the growth;
    // the band's bottom line and the next row come after the grown band.
    EXPECT_NEAR(FindText(pages, 1, "2500")->Baseline.y(), nameLines.front()->Baseline.y(), Tolerance);
    EXPECT_NEAR(FindText(pages, 1, "под названием")->Baseline.y(), MmToDots(15) + grow + metrics.ascent(), Tolerance);
    EXPECT_GT(FindText(pages, 1, "под названием")->Baseline.y(), nameLines.back()->Baseline.y());
    ASSERT_EQ(pages.Page(1).Lines.size(), 2u);
    EXPECT_NEAR(pages.Page(1).Lines[0].Line.y1(), MmToDots(20) + grow, Tolerance);
    EXPECT_NEAR(FindText(pages, 1, "Шиномонтаж")->Baseline.y(), MmToDots(20) + grow + metrics.ascent(), Tolerance);
    EXPECT_NEAR(pages.Page(1).Lines[1].Line.y1(), MmToDots(30) + grow, Tolerance);

    // Without stretching only the lines that fit the label's height print.
    int clippedLines = 0;
    for (const TQRText& t : pages.Page(1).Texts) clippedLines += std::abs(t.Baseline.x() - MmToDots(110)) < Tolerance;
    EXPECT_EQ(clippedLines, 2); // one per row
}

// Three lists follow each other: an empty one that still prints its header and footer, an empty
// one told to stay out together with its header, and one of three rows. The first leaves
// PrintIfEmpty at its default, which therefore has to be true.
TEST_F(TQRGeneratorTest, SubDetailsPrintTheirHeadersAndFootersForEmptySourcesUnlessAsked) {
    TRowsSource none, three = TRowsSource::Numbered(3);
    TQRSubDetail& empty = AddRows(none);
    empty.AddHeader("h1", 5).AddLabel("", 0, 0, 50, 5, "Работы");
    empty.AddFooter("f1", 0.5).Frame.DrawBottom = true;
    TQRSubDetail& skipped = AddRows(none);
    skipped.PrintIfEmpty = false;
    skipped.AddHeader("h2", 5).AddLabel("", 0, 0, 50, 5, "Пропущено");
    TQRSubDetail& full = AddRows(three);
    full.AddHeader("h3", 5).AddLabel("", 0, 0, 50, 5, "Материалы");
    Report.Prepare();
    const TQRPrinter& pages = Report.QRPrinter();
    ASSERT_EQ(pages.AvailablePages(), 1);
    std::vector<QString> texts;
    for (const TQRText* t : PageTexts(pages, 1)) texts.push_back(t->Text);
    EXPECT_EQ(texts, (std::vector<QString>{"Работы", "Материалы", "1", "2", "3"}));
    ASSERT_EQ(pages.Page(1).Lines.size(), 1u);
    // Header 5 mm, no rows, footer 0.5 mm: the line lies at 15.5 mm, and a blank row printed for
    // the empty source would push it down by 5.3 mm.
    EXPECT_NEAR(pages.Page(1).Lines[0].Line.y1(), MmToDots(10 + 5 + 0.5), Tolerance);
}

// Each master record prints the detail band and then the whole sub list, so the sub source has to
// start again from its first row: 1 with 1, 2, then 2 with 1, 2, then 3 with 1, 2. Without master
// records neither prints, although the sub source has two rows. Title and summary remain unless
// PrintIfEmpty is false; then there is no page at all.
TEST_F(TQRGeneratorTest, TheReportWalksItsSourceAndPrintsWhenEmptyUnlessAsked) {
    for (int count : {0, 3})
        for (bool printIfEmpty : {true, false}) {
            TQuickRep report;
            TRowsSource master = TRowsSource::Numbered(count), sub = TRowsSource::Numbered(2);
            report.DataSource = &master;
            report.PrintIfEmpty = printIfEmpty;
            report.AddBand(rbTitle, "t", 5).AddLabel("", 0, 0, 50, 5, "Заголовок");
            TQRLabel& n = report.AddBand(rbDetail, "d", 5).AddLabel("n", 0, 0, 50, 5);
            n.DataSource = &master;
            n.DataField = "n";
            TQRSubDetail& inner = report.AddSubDetail("s", 5);
            inner.DataSource = &sub;
            TQRLabel& m = inner.AddLabel("m", 10, 0, 50, 5);
            m.DataSource = &sub;
            m.DataField = "n";
            // The field's value wins over the caption, so this text is in neither expected list.
            m.Caption = "unused";
            report.AddBand(rbSummary, "s", 5).AddLabel("", 0, 0, 50, 5, "Итого");
            int progress = -1;
            QObject::connect(&report.QRPrinter(), &TQRPrinter::ProgressUpdate, [&](int p) { progress = p; });
            report.Prepare();
            SCOPED_TRACE(testing::Message() << count << " records, print if empty " << printIfEmpty);
            const TQRPrinter& pages = report.QRPrinter();
            if (count == 0 && !printIfEmpty) {
                EXPECT_EQ(pages.AvailablePages(), 0);
                continue;
            }
            ASSERT_EQ(pages.AvailablePages(), 1);
            std::vector<QString> texts;
            for (const TQRText* t : PageTexts(pages, 1)) texts.push_back(t->Text);
            if (count == 0) EXPECT_EQ(texts, (std::vector<QString>{"Заголовок", "Итого"}));
            else
                EXPECT_EQ(texts,
                          (std::vector<QString>{"Заголовок", "1", "1", "2", "2", "1", "2", "3", "1", "2", "Итого"}));
            EXPECT_EQ(progress, 100);
        }
}

// OnPreview comes first, with 0 pages, which lets a viewer attach before a page exists;
// AfterPreview comes last, with the finished page. A band's veto drops only that band, while the
// report's veto ends the run after its first event, without AfterPrint, and leaves no page from
// the earlier run either.
TEST_F(TQRGeneratorTest, EventsRunInOrderAndMayVetoTheReport) {
    std::vector<std::string> events;
    bool print = true;
    Report.BeforePrint = [&](TQuickRep&, bool& p) {
        events.push_back("report");
        // Captured by reference, so the second run can veto through the same handler.
        p = print;
    };
    Report.AfterPrint = [&](TQuickRep&) { events.push_back("after"); };
    TQRBand& title = Report.AddBand(rbTitle, "t", 5);
    title.BeforePrint = [&](TQRBand& band, bool&) { events.push_back(band.Name()); };
    Report.AddBand(rbSummary, "s", 5).BeforePrint = [&](TQRBand& band, bool& p) {
        events.push_back(band.Name());
        p = false;
    };
    Report.OnPreview = [&](TQRPrinter& printer) {
        events.push_back("preview " + std::to_string(printer.AvailablePages()));
    };
    Report.AfterPreview = [&](TQuickRep& r) {
        events.push_back("after preview " + std::to_string(r.QRPrinter().AvailablePages()));
    };
    int available = 0;
    QObject::connect(&Report.QRPrinter(), &TQRPrinter::PageAvailable, [&](int pages) { available = pages; });
    Report.Preview();
    EXPECT_EQ(events, (std::vector<std::string>{"preview 0", "report", "t", "s", "after", "after preview 1"}));
    EXPECT_EQ(available, 1);
    events.clear();
    print = false;
    Report.Prepare();
    EXPECT_EQ(events, (std::vector<std::string>{"report"}));
    EXPECT_EQ(Report.QRPrinter().AvailablePages(), 0);
    // The first child is accepted and the second refused; a longer chain hangs each band on the
    // one before.
    title.AddChild("c1", 5);
    EXPECT_THROW(title.AddChild("c2", 5), std::logic_error);
}
