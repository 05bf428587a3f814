/*
 * Checks what the report engine writes to files: PDF export, printing a range of pages, and the
 * PDF that takes the place of paper on a machine without a printer. The tests share the fixture's
 * report and read results back with pdftotext, pdfinfo and pdffonts, so text, paper size, title
 * and fonts are judged from the file itself and not from the engine's own page list.
 */
#include "ReportFixtures.h"
#include "ReportTestApp.h"
#include "TempDir.h"

#include "report/TQuickRep.h"

#include <QPrinter>
#include <QPrinterInfo>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Three pages of numbered rows under a Cyrillic title in the act's serif font.
class TQRPrinterTest : public ::testing::Test {
protected:
    // The title takes 10 mm, so page 1 holds 44 rows of 6 mm, page 2 holds rows 45 to 90 and page
    // 3 the last 10. The numbers are set in the serif font and the text beside them keeps the
    // default one, so the PDF has to carry two families.
    void SetUp() override {
        ReportTestApp();
        Report.ReportTitle = "Проба печати";
        TQRLabel& title = Report.AddBand(rbTitle, "title", 10).AddLabel("t", 0, 0, 190, 8, "АКТ ПРИЕМА-СДАЧИ");
        title.Font = QRFont(QRSerifFamily, 16);
        title.Alignment = taCenter;
        TQRSubDetail& band = Report.AddSubDetail("rows", 6);
        band.DataSource = &Rows;
        TQRLabel& n = band.AddLabel("n", 0, 0, 50, 6);
        n.DataSource = &Rows;
        n.DataField = "n";
        n.Font = QRFont(QRSerifFamily, 10);
        band.AddLabel("x", 60, 0, 120, 6, "Замена масла в двигателе");
    }

    TempDir Dir;
    TRowsSource Rows = TRowsSource::Numbered(100);
    TQuickRep Report;
};

} // namespace

TEST_F(TQRPrinterTest, PdfHoldsTheTextOfEveryPageOnA4WithItsFonts) {
    const std::string file = Dir / "report.pdf";
    Report.ExportToPdf(file);
    ASSERT_EQ(Report.QRPrinter().AvailablePages(), 3);
    std::vector<std::string> pages = PdfPages(file);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(Squeeze(pages[0]).rfind("АКТ ПРИЕМА-СДАЧИ 1 Замена масла в двигателе 2 Замена масла", 0), 0u) << pages[0];
    EXPECT_TRUE(Squeeze(pages[2]).starts_with("91 Замена"));
    EXPECT_TRUE(Squeeze(pages[2]).ends_with("100 Замена масла в двигателе")) << pages[2];
    const std::string info = CommandOutput("pdfinfo '" + file + "'");
    EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    EXPECT_NE(info.find("Title:           Проба печати"), std::string::npos) << info;
    const std::string fonts = CommandOutput("pdffonts '" + file + "'");
    EXPECT_NE(fonts.find("LiberationSerif"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("LiberationSans"), std::string::npos) << fonts;
}

TEST_F(TQRPrinterTest, PrintingPutsTheChosenPagesOnThePrinter) {
    Report.Prepare();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(Dir / "printed.pdf"));
    // Pages count from 1 and both ends are included, so report page 2 opens the file. The file is
    // read while the printer object still lives, so Print must have finished the document when it
    // returns.
    Report.QRPrinter().Print(printer, 2, 3);
    std::vector<std::string> pages = PdfPages(Dir / "printed.pdf");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(Squeeze(pages[0]).rfind("45 Замена", 0), 0u) << pages[0];
}

// The error has to be a runtime_error naming the full path; another type would pass the catch and
// fail the test.
TEST_F(TQRPrinterTest, AFileThatCannotBeWrittenIsAnError) {
    try {
        Report.ExportToPdf(Dir / "no/such/folder/report.pdf");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Не удается записать файл " + (Dir / "no/such/folder/report.pdf"));
    }
}

// Two prints in a row must leave two files, the second under a name of its own. The test does not
// create the folder, so Print has to.
TEST_F(TQRPrinterTest, WithoutAPrinterPrintingWritesAPdfAndSaysWhere) {
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "this machine has a printer";
    const std::string folder = Dir / "Документы";
    TQRPrintResult first = Report.Print(folder);
    TQRPrintResult second = Report.Print(folder);
    ASSERT_TRUE(first.ToFile);
    EXPECT_TRUE(first.PrinterName.empty());
    const std::filesystem::path path(first.FileName);
    EXPECT_EQ(path.parent_path().string(), folder);
    EXPECT_EQ(path.filename().string().rfind("Проба печати 20", 0), 0u) << first.FileName;
    EXPECT_EQ(path.extension(), ".pdf");
    EXPECT_NE(second.FileName, first.FileName);
    EXPECT_EQ(PdfPages(first.FileName).size(), 3u);
    EXPECT_EQ(PdfPages(second.FileName).size(), 3u);
}
