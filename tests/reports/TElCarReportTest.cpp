/*
 * Prints acts for small journals and checks them in two ways. Content is checked by exporting to
 * PDF, reading the text back and comparing squeezed lines, so column padding does not matter.
 * Layout is checked on the text items that the report's printer still holds after a run. The tests
 * of Show go through the preview callback or the message box instead, and also check that the
 * dataset is closed and no work text is left. The fixture's Report serves all acts of one test, so
 * state left over from one act would show in the next.
 */
#include "JournalFixture.h"
#include "ReportFixtures.h"
#include "ReportTestApp.h"

#include "controls/TCVWork.h"
#include "reports/TElCarReport.h"
#include "reports/TElCarReportWCl.h"

#include <QFontMetricsF>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

class TElCarReportTest : public JournalFixture {
protected:
    void SetUp() override {
        ReportTestApp();
        JournalFixture::SetUp();
        Day = AddDay(2002, 9, 20);
    }

    // The act of a car as a PDF file read back, page by page, in layout.
    std::vector<std::string> Act(int carId) {
        // Each call writes to the same file; the pages come back as strings, so those of an
        // earlier call stay usable.
        const std::string file = Dir / "act.pdf";
        Report.ExportToPdf(carId, file);
        return PdfPages(file);
    }

    // The squeezed line of a page that holds `text`.
    static std::string LineWith(const std::string& page, const std::string& text) {
        // The text is sought in the raw line, before squeezing, so it has to match the spacing of
        // the page. The first match wins. A miss returns a message instead of an empty string, so
        // that a failed comparison names what was sought.
        std::istringstream lines(page);
        for (std::string line; std::getline(lines, line);)
            if (line.find(text) != std::string::npos) return Squeeze(line);
        return "<no line with " + text + ">";
    }

    // The squeezed lines of a page that are not empty.
    static std::vector<std::string> Lines(const std::string& page) {
        // Blank lines are dropped, so an index into the result counts printed lines only, whatever
        // the vertical gaps.
        std::vector<std::string> result;
        std::istringstream lines(page);
        for (std::string line; std::getline(lines, line);)
            if (!Squeeze(line).empty()) result.push_back(Squeeze(line));
        return result;
    }

    int Day = 0;
    // Constructed together with the fixture, before SetUp activates Db, so it receives a
    // connection that is not open yet.
    TElCarReport Report{Db};
};

// Both titles are in squeezed form, the column heads of one line joined by single blanks, because
// they are compared with the results of Lines.
const char* const WorksTitles = "№ Выполненные работы Стоимость, руб";
const char* const PartsTitles = "№ Используемые материалы Стоимость, руб Кол-во Общая стоимость, руб";

} // namespace

TEST(TElCarReportTotals, FiguresAndWordsOfTheTotalAndOfLineTotals) {
    // 0.125 and 0.375 are exact in binary, so they are real ties: 12.5 kopecks goes down to 12 and
    // 37.5 goes up to 38. With 5.9999 the words must come from the rounded amount, or they would
    // say five roubles next to the figure 6.00.
    struct {
        long double Total;
        const char* Text;
    } totals[] = {
        {0, "0.00 руб.   (ноль руб, ноль коп.)"},
        // The words keep the blank after their last word.
        {1234.5L, "1234.50 руб.   (одна тысяча двести тридцать четыре  руб, пятьдесят  коп.)"},
        {0.125L, "0.12 руб.   (ноль руб, двенадцать  коп.)"}, // halves to even
        {0.375L, "0.38 руб.   (ноль руб, тридцать восемь  коп.)"},
        {21.01L, "21.01 руб.   (двадцать один  руб, один  коп.)"},
        {5.9999L, "6.00 руб.   (шесть  руб, ноль коп.)"}, // 100 kopecks are a rouble
        {2000000, "2000000.00 руб.   (два миллиона  руб, ноль коп.)"},
    };
    for (const auto& t : totals) EXPECT_EQ(TElCarReportWCl::AllCostText(t.Total), t.Text);
    // A line total within 0.0001 of zero, bound included, gives an empty text. Just beyond it,
    // 0.00011 is printed although two decimals show it as 0.00. A negative total keeps its sign.
    struct {
        double Total;
        const char* Text;
    } lines[] = {{30, "30.00"}, {0, ""}, {0.0001, ""}, {-0.0001, ""}, {0.00011, "0.00"}, {-50, "-50.00"}};
    for (const auto& l : lines) EXPECT_EQ(TElCarReportWCl::LineTotalText(l.Total), l.Text) << l.Total;
}

TEST_F(TElCarReportTest, ACarWithoutWorksAndPartsShowsTheTitlesAndZeroInWords) {
    int car = AddCar(Day, "А123ВС77");
    std::vector<std::string> pages = Act(car);
    ASSERT_EQ(pages.size(), 1u);
    // Comparing the whole page also proves that nothing else is printed. The make, mileage and
    // owner are the defaults of AddCar, and the date is that of Day.
    EXPECT_EQ(Lines(pages[0]),
              (std::vector<std::string>{
                  "АКТ ПРИЕМА-СДАЧИ", "20 сентября 2002 г.",
                  "Настоящий акт составлен по ремонту и обслуживанию автотранспортного средства:", "Марка: ВАЗ 2107",
                  "Номерной знак: А123ВС77", "Пробег: 45000 км", "Принадлежащего: Иванов И.И.", WorksTitles,
                  PartsTitles, "Общая стоимость работ и материалов: 0.00 руб. (ноль руб, ноль коп.)",
                  "Работы выполнены в полном объеме и с надлежащим качеством.",
                  "Подписи сторон:", "Исполнитель: Заказчик:"}));
}

TEST_F(TElCarReportTest, RowsAreNumberedAndAddUpToTheTotalInFiguresAndWords) {
    int car = AddCar(Day, "А123ВС77");
    AddWork(car, "Замена масла в двигателе", 600.0);
    // A work without a cost keeps its row and its number but leaves the cost blank and adds
    // nothing to the total.
    AddWork(car, "Диагностика", TVariant::Null());
    AddWork(car, TVariant::Null(), 400.0);
    AddPart(car, "Фильтр масляный", int32_t(1), 234.5);
    std::vector<std::string> pages = Act(car);
    ASSERT_EQ(pages.size(), 1u);
    std::vector<std::string> lines = Lines(pages[0]);
    auto works = std::find(lines.begin(), lines.end(), WorksTitles);
    ASSERT_NE(works, lines.end());
    // The five lines after the works titles are three works, the parts titles and one part, whose
    // number starts again at 1. Costs and prices appear as plain numbers (600, 234.5), while the
    // line total has two decimals (234.50). The total is 600 + 400 + 234.5 = 1234.50.
    EXPECT_EQ(std::vector<std::string>(works + 1, works + 6),
              (std::vector<std::string>{"1 Замена масла в двигателе 600", "2 Диагностика", "3 400", PartsTitles,
                                        "1 Фильтр масляный 234.5 1 234.50"}));
    EXPECT_EQ(LineWith(pages[0], "Общая стоимость работ"),
              "Общая стоимость работ и материалов: 1234.50 руб. (одна тысяча двести тридцать четыре руб, пятьдесят "
              "коп.)");
}

TEST_F(TElCarReportTest, PartLineTotalsAreShownOnlyWhenNotNil) {
    int car = AddCar(Day, "А123ВС77");
    AddWork(car, "Ремонт", 1000.0);
    AddPart(car, "Свеча зажигания", int32_t(3), 10.0);
    AddPart(car, "Прокладка", int32_t(5), 0.0);
    // The act and the statistics differ here: the act multiplies a missing quantity as 0, while
    // TElStatisticsTest expects the same part to count as one piece.
    AddPart(car, "Болт", TVariant::Null(), 100.0);       // no quantity counts 0 on the act
    AddPart(car, "Шайба", int32_t(2), TVariant::Null()); // no price counts 0
    AddPart(car, "Скидка", int32_t(1), -50.0);
    std::vector<std::string> pages = Act(car);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(LineWith(pages[0], "Свеча"), "1 Свеча зажигания 10 3 30.00");
    EXPECT_EQ(LineWith(pages[0], "Прокладка"), "2 Прокладка 0 5");
    // The price is still printed, but the quantity and the line total stay blank.
    EXPECT_EQ(LineWith(pages[0], "Болт"), "3 Болт 100");
    EXPECT_EQ(LineWith(pages[0], "Шайба"), "4 Шайба 2");
    EXPECT_EQ(LineWith(pages[0], "Скидка"), "5 Скидка -50 1 -50.00");
    // 1000 for the work, 3 * 10 for the plugs and -50 for the discount make 980. Had the bolt
    // counted as one piece, the total would be 1080.
    EXPECT_NE(Squeeze(pages[0]).find("980.00 руб. (девятьсот восемьдесят руб, ноль коп.)"), std::string::npos);
}

TEST_F(TElCarReportTest, ASecondPageBeginsWithTheContinuationLineAndNoTitleBlock) {
    int car = AddCar(Day, "А123ВС77");
    // The cost of each row equals its number, which makes a row easy to recognise in the text and
    // the sums easy to work out.
    for (int i = 1; i <= 40; ++i) AddWork(car, "Работа " + std::to_string(i), double(i));
    for (int i = 1; i <= 30; ++i) AddPart(car, "Деталь " + std::to_string(i), int32_t(1), double(i));
    std::vector<std::string> pages = Act(car);
    ASSERT_EQ(pages.size(), 2u);
    std::vector<std::string> first = Lines(pages[0]), second = Lines(pages[1]);
    EXPECT_EQ(first.front(), "АКТ ПРИЕМА-СДАЧИ");
    EXPECT_EQ(pages[0].find("Продолжение"), std::string::npos);
    // The car's header fields are repeated below the continuation line, but the title and the date
    // are not.
    EXPECT_EQ(second.front(), "Продолжение. Стр № 2");
    EXPECT_EQ(second[1], "Марка: ВАЗ 2107");
    EXPECT_EQ(pages[1].find("АКТ ПРИЕМА-СДАЧИ"), std::string::npos);
    EXPECT_EQ(pages[1].find("20 сентября"), std::string::npos);
    // Every row once, in order, across the pages.
    std::string all = Squeeze(pages[0] + " " + pages[1]);
    // Each search starts at the previous match, so a row printed ahead of its turn is not found
    // again. For i = 7 the text sought is "7 Работа 7 7": row number, name and cost.
    size_t at = 0;
    for (int i = 1; i <= 40; ++i) {
        at = all.find(std::to_string(i) + " Работа " + std::to_string(i) + " " + std::to_string(i), at);
        ASSERT_NE(at, std::string::npos) << i;
    }
    // The position carries over from the last work, so the parts must come after the works, and
    // their numbers must start again at 1.
    for (int i = 1; i <= 30; ++i) {
        at = all.find(std::to_string(i) + " Деталь " + std::to_string(i), at);
        ASSERT_NE(at, std::string::npos) << i;
    }
    // 820 for the works and 465 for the parts.
    EXPECT_NE(Squeeze(pages[1]).find("1285.00 руб. (одна тысяча двести восемьдесят пять руб, ноль коп.)"),
              std::string::npos);
}

TEST_F(TElCarReportTest, HeaderFieldsFollowTheCarAndCountersStartAfreshForEachAct) {
    int noRun = AddCar(Day, TVariant::Null(), TVariant::Null(), "Петров П.П.", TVariant::Null());
    AddWork(noRun, "Шиномонтаж", 600.0);
    std::vector<std::string> pages = Act(noRun);
    // Without a mileage the unit "км" goes too, leaving the bare label.
    EXPECT_EQ(LineWith(pages[0], "Пробег:"), "Пробег:");
    EXPECT_EQ(LineWith(pages[0], "Марка:"), "Марка:");
    EXPECT_EQ(LineWith(pages[0], "Номерной знак:"), "Номерной знак:");
    EXPECT_EQ(LineWith(pages[0], "Шиномонтаж"), "1 Шиномонтаж 600");
    // The same act again: numbered from 1 with the same total.
    pages = Act(noRun);
    EXPECT_EQ(LineWith(pages[0], "Шиномонтаж"), "1 Шиномонтаж 600");
    // Both acts come from the same Report object, so a sum carried over from the first would read
    // 1200.00 here.
    EXPECT_NE(Squeeze(pages[0]).find("600.00 руб. (шестьсот руб, ноль коп.)"), std::string::npos);
    // A car that no longer exists: empty header and lists, a total of zero; the act still prints.
    pages = Act(noRun + 100);
    ASSERT_EQ(pages.size(), 1u);
    std::vector<std::string> lines = Lines(pages[0]);
    // The date belongs to the day of the car, so without a car its line is missing and this
    // sentence moves up to index 1. The four header labels and the works titles then fill 2 to 6,
    // which puts the parts titles at 7.
    EXPECT_EQ(lines[1], "Настоящий акт составлен по ремонту и обслуживанию автотранспортного средства:");
    EXPECT_EQ(lines[2], "Марка:");
    EXPECT_EQ(lines[7], PartsTitles);
    // The words are part of the search on purpose: "0.00 руб." alone would also be found inside
    // "600.00 руб.".
    EXPECT_NE(Squeeze(pages[0]).find("0.00 руб. (ноль руб, ноль коп.)"), std::string::npos);
    EXPECT_FALSE(Report.Report().oSA.Active());
}

TEST_F(TElCarReportTest, LongWorkNamesWrapWithoutOverlappingTheNextRow) {
    // 100 characters, the most the column holds.
    const std::string longName = "Замена ремня ГРМ с натяжным и обводным роликами, помпой, сальниками коленвала и "
                                 "распредвала, наладка";
    int car = AddCar(Day, "А123ВС77");
    AddWork(car, longName, 4500.0);
    AddWork(car, "Шиномонтаж", 600.0);
    std::vector<std::string> pages = Act(car);
    // Act has to run first, because the positions below are read from the pages its export leaves
    // in this printer.
    const TQRPrinter& printer = Report.Report().oQR.QRPrinter();
    // Left edge of the name column in the printer's dots. Texts that start within 2 dots of it are
    // taken as names, so the other texts in this column are excluded by their wording.
    const double nameX = MmToDots(10 + 16.9);
    const QStringList titles = {"Выполненные работы", "Используемые материалы", "Шиномонтаж"};
    std::vector<const TQRText*> nameLines;
    const TQRText* number2 = nullptr;
    for (const TQRText* t : PageTexts(printer, 1)) {
        if (std::abs(t->Baseline.x() - nameX) < 2 && !titles.contains(t->Text)) nameLines.push_back(t);
        // A "2" left of the name column is a row number; the position keeps out the same digit
        // elsewhere on the page.
        if (t->Text == "2" && t->Baseline.x() < nameX) number2 = t;
    }
    ASSERT_GE(nameLines.size(), 2u);
    QStringList joined;
    for (const TQRText* t : nameLines) joined << t->Text;
    // Joining the pieces with one blank must restore the name, so wrapping happens at blanks and
    // loses no word.
    EXPECT_EQ(joined.join(' ').toStdString(), longName);
    // The next row begins below the last line of the name, its number on its own first line.
    const TQRText* next = FindText(printer, 1, "Шиномонтаж");
    const QFontMetricsF metrics(next->Font);
    // Y grows down the page. Baseline minus ascent is the top of the next row's text, and baseline
    // plus descent is the bottom of the last wrapped line, so the two may touch but not overlap.
    EXPECT_GE(next->Baseline.y() - metrics.ascent(), nameLines.back()->Baseline.y() + metrics.descent());
    ASSERT_NE(number2, nullptr);
    EXPECT_EQ(number2->Baseline.y(), next->Baseline.y());
    EXPECT_EQ(LineWith(pages[0], "Шиномонтаж"), "2 Шиномонтаж 600");
}

TEST_F(TElCarReportTest, PrintingWithoutAPrinterWritesAPdfAndSaysWhereBehindTheWorkWindow) {
    // The message about a missing printer can be checked only where Qt finds no default printer;
    // elsewhere the test is skipped rather than failed.
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "this machine has a printer";
    int car = AddCar(Day, "А123ВС77");
    AddWork(car, "Шиномонтаж", 600.0);
    // The test does not create this folder itself, yet expects the file in it.
    Report.FallbackFolder = Dir / "Документы";
    QString notice, caption;
    QTimer poll;
    // Show does not return while its message box is open, so the box is read and accepted from a
    // timer that runs inside the box's own event loop. Ticks that find no message box do nothing
    // and wait for the next one.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // Stopped before the box is accepted, so no further tick handles it again.
            poll.stop();
            notice = box->text();
            caption = box->windowTitle();
            box->accept();
        }
    });
    poll.start(10);
    Report.Show(car, false);
    EXPECT_EQ(caption, "Информация");
    ASSERT_TRUE(notice.startsWith("Принтер не найден. Акт сохранен в файл:\n")) << notice.toStdString();
    // Everything after the first line break is the path, which the test uses to open the file.
    const std::string file = notice.section('\n', 1).toStdString();
    EXPECT_EQ(std::filesystem::path(file).parent_path().string(), Report.FallbackFolder);
    EXPECT_NE(Squeeze(PdfPages(file).at(0)).find("1 Шиномонтаж 600"), std::string::npos);
    EXPECT_TRUE(TCVWork::Instance().Texts().empty());
    EXPECT_FALSE(Report.Report().oSA.Active());
}

TEST_F(TElCarReportTest, APreviewGetsTheReportAndEngineErrorsPassWithTheDatasetClosed) {
    int car = AddCar(Day, "А123ВС77");
    AddPart(car, "Фильтр", int32_t(2), 250.0);
    int pages = 0;
    // Stands in for the preview window: the callback receives the report itself, runs it, and
    // notes the page count while Show is still in progress.
    Report.ShowPreview = [&](TQuickRep& report) {
        EXPECT_EQ(&report, &Report.Report().oQR);
        report.Preview();
        pages = report.QRPrinter().AvailablePages();
    };
    Report.Show(car, true);
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(Report.Report().CarId(), car);
    EXPECT_FALSE(Report.Report().oSA.Active());
    // Two pieces at 250 give the line total 500.00, which shows that the previewed page holds the
    // rows of this car.
    EXPECT_NE(FindText(Report.Report().oQR.QRPrinter(), 1, "500.00"), nullptr);

    // From here the parts cannot be read. Both the preview and the print path must pass the error
    // on and still close the dataset and take down their work text, or a later act would start
    // from leftover state.
    Exec("DROP TABLE tblDetails");
    EXPECT_THROW(Report.Show(car, true), SaException);
    EXPECT_FALSE(Report.Report().oSA.Active());
    EXPECT_THROW(Report.Show(car, false), SaException);
    EXPECT_TRUE(TCVWork::Instance().Texts().empty());
    EXPECT_FALSE(Report.Report().oSA.Active());
}
