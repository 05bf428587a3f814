/*
 * Builds the bands of the acceptance act once and fills them while the report engine prints. One
 * dataset, oSA, serves three queries in turn: the car with its day, then the works, then the
 * parts. QRBeforePrint reads the first into the header labels and opens the works; the footer
 * under the works switches to the parts. BandBeforePrint fills each row's cells and adds its cost
 * to FAllCost, which the summary band prints in figures and words, so the bands have to come in
 * that order.
 */
#include "reports/TElCarReportWCl.h"

#include "controls/base/Helpers.h"
#include "controls/base/NumberToWords.h"
#include "core/Number.h"
#include "core/Text.h"
#include "db/TField.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// A label in the act's font: Times New Roman (its stand-in), 10 pt unless said otherwise; the
// report's own font is Arial's stand-in.
TQRLabel& AddText(TQRBand& band, const char* name, double left, double top, double width, double height,
                  const char* caption = "", TQRAlignment alignment = taLeftJustify, double size = 10) {
    TQRLabel& label = band.AddLabel(name, left, top, width, height, caption);
    label.Font = QRFont(QRSerifFamily, size);
    label.Alignment = alignment;
    return label;
}

// A cell of a list row that takes as many lines as its text needs.
TQRLabel& AddCell(TQRBand& band, const char* name, double left, double width, TQRAlignment alignment = taLeftJustify) {
    // The width stays fixed and the text wraps, so a long name makes the cell grow downwards from
    // the 5.3 mm of a single line.
    TQRLabel& label = AddText(band, name, left, 0, width, 5.3, "", alignment);
    label.WordWrap = true;
    label.AutoStretch = true;
    return label;
}

void LineAtBottom(TQRBand& band) { band.Frame.DrawBottom = true; }

std::string Words(int32_t value) { return AnsiLowerCase(NumberToWords(value, 0, 1)); }

} // namespace

TElCarReportWCl::TElCarReportWCl(TSaDb& db) : oQR("oQR"), FSource(oSA) {
    oSA.SetSaDb(&db);
    CreateBands();
}

TElCarReportWCl::~TElCarReportWCl() = default;

void TElCarReportWCl::CreateBands() {
    oQR.ReportTitle = "Акт приема-сдачи";
    oQR.Font = QRFont(QRSansFamily, 10);
    oQR.Options.FirstPageHeader = true;
    oQR.Options.LastPageFooter = true;
    oQR.PrintIfEmpty = true;
    oQR.BeforePrint = [this](TQuickRep&, bool&) { QRBeforePrint(); };
    // One handler serves all the bands; BandBeforePrint tells them apart by address.
    auto events = [this](TQRBand& band, bool& print) { BandBeforePrint(band, print); };
    const double width = oQR.PrintableWidth(); // 190 mm

    oQRBPageHeader = &oQR.AddBand(rbPageHeader, "oQRBPageHeader", 9.3);
    oQRLCont = &AddText(*oQRBPageHeader, "oQRLCont", 0, 1.5, width, 3, "", taRightJustify, 6);

    oQRBPageHeaderChild1 = &oQRBPageHeader->AddChild("oQRBPageHeaderChild1", 36.0);
    AddText(*oQRBPageHeaderChild1, "oQRLTitle", 0, 3, width, 8, "АКТ ПРИЕМА-СДАЧИ", taCenter, 16);
    oQRLDate = &AddText(*oQRBPageHeaderChild1, "oQRLDate", 0, 14, width, 5, "", taCenter);
    AddText(*oQRBPageHeaderChild1, "oQRLIntro", 4.2, 25, width - 4.2, 5,
            "Настоящий акт составлен по ремонту и обслуживанию автотранспортного средства:");

    oQRBPageHeaderChild2 = &oQRBPageHeaderChild1->AddChild("oQRBPageHeaderChild2", 21.2);
    LineAtBottom(*oQRBPageHeaderChild2);
    struct TCarLine {
        const char* Caption;
        const char* Name;
        TQRLabel** Value;
    } carLines[] = {{"Марка: ", "oQRLCarFirm", &oQRLCarFirm},
                    {"Номерной знак:", "oQRLCarNum", &oQRLCarNum},
                    {"Пробег:", "oQRLCarRun", &oQRLCarRun},
                    {"Принадлежащего:", "oQRLCarOwner", &oQRLCarOwner}};
    double top = 0.5;
    // Puts the caption and value of each line side by side at tops 0.5, 5.5, 10.5 and 15.5; the
    // last ends at 20.5, inside the band's 21.2 mm. A further line needs a higher band. Value
    // points to the member that keeps the label, so QRBeforePrint can fill it later.
    for (const TCarLine& line : carLines) {
        AddText(*oQRBPageHeaderChild2, "", 4.2, top, 30, 5, line.Caption);
        *line.Value = &AddText(*oQRBPageHeaderChild2, line.Name, 35, top, width - 35, 5);
        top += 5;
    }

    oQRBWork = &oQR.AddSubDetail("oQRBWork", 5.3);
    oQRBWork->DataSource = &FSource;
    oQRBWorksHeader = &oQRBWork->AddHeader("oQRBWorksHeader", 10.8);
    LineAtBottom(*oQRBWorksHeader);
    AddText(*oQRBWorksHeader, "", 4.2, 3.2, 10.8, 5, "№", taCenter);
    AddText(*oQRBWorksHeader, "", 16.9, 3.2, 108.2, 5, "Выполненные работы");
    AddText(*oQRBWorksHeader, "", 127.0, 3.2, 25.7, 5, "Стоимость, руб");
    oQRLWorksNN = &AddText(*oQRBWork, "oQRLWorksNN", 4.2, 0, 10.8, 5.3, "", taCenter);
    oQRLWork = &AddCell(*oQRBWork, "oQRLWork", 16.9, 108.2);
    oQRLWorkCost = &AddCell(*oQRBWork, "oQRLWorkCost", 127.0, 25.7);
    oQRBWorksFoorter = &oQRBWork->AddFooter("oQRBWorksFoorter", 0.5);
    LineAtBottom(*oQRBWorksFoorter);

    oQRBDetail = &oQR.AddSubDetail("oQRBDetail", 5.3);
    // The same source as the works band: the two lists differ only by the query that oSA has open
    // when each is printed.
    oQRBDetail->DataSource = &FSource;
    oQRBDetailsHeader = &oQRBDetail->AddHeader("oQRBDetailsHeader", 10.8);
    LineAtBottom(*oQRBDetailsHeader);
    AddText(*oQRBDetailsHeader, "", 4.2, 3.2, 10.8, 5, "№", taCenter);
    AddText(*oQRBDetailsHeader, "", 16.9, 3.2, 91.3, 5, "Используемые материалы");
    AddText(*oQRBDetailsHeader, "", 110.1, 3.2, 25.7, 5, "Стоимость, руб");
    AddText(*oQRBDetailsHeader, "", 137.6, 3.2, 13.0, 5, "Кол-во");
    AddText(*oQRBDetailsHeader, "", 152.4, 3.2, 36.2, 5, "Общая стоимость, руб");
    oQRLDetailsNN = &AddText(*oQRBDetail, "oQRLDetailsNN", 4.2, 0, 10.8, 5.3, "", taCenter);
    oQRLDetail = &AddCell(*oQRBDetail, "oQRLDetail", 16.9, 91.3);
    oQRLDetailCostOne = &AddText(*oQRBDetail, "oQRLDetailCostOne", 110.1, 0, 25.7, 5.3);
    oQRLDetailCount = &AddText(*oQRBDetail, "oQRLDetailCount", 137.6, 0, 13.0, 5.3);
    oQRLDetailCostAll = &AddText(*oQRBDetail, "oQRLDetailCostAll", 152.4, 0, 36.2, 5.3);
    oQRBDetailsFooter = &oQRBDetail->AddFooter("oQRBDetailsFooter", 0.5);
    LineAtBottom(*oQRBDetailsFooter);

    oQRBSummary = &oQR.AddBand(rbSummary, "oQRBSummary", 32.3);
    AddText(*oQRBSummary, "", 4.2, 2, 62, 5, "Общая стоимость работ и материалов:");
    oQRLAllCost = &AddText(*oQRBSummary, "oQRLAllCost", 66.5, 2, width - 66.5, 5);
    oQRLAllCost->WordWrap = true;
    oQRLAllCost->AutoStretch = true;
    AddText(*oQRBSummary, "", 4.2, 10, width - 4.2, 5, "Работы выполнены в полном объеме и с надлежащим качеством.");
    AddText(*oQRBSummary, "", 4.2, 17, 60, 5, "Подписи сторон:");
    AddText(*oQRBSummary, "", 4.2, 24, 25, 5, "Исполнитель:");
    // The caption stays empty; the bottom frame alone draws the line to sign on.
    AddText(*oQRBSummary, "oQRLExecutor", 29.5, 24, 60, 5).Frame.DrawBottom = true;
    AddText(*oQRBSummary, "", 100, 24, 20, 5, "Заказчик:");
    AddText(*oQRBSummary, "oQRLCustomer", 120.5, 24, 60, 5).Frame.DrawBottom = true;

    // The casts give the braced list a single element type, which the loop needs. Bands without a
    // branch in BandBeforePrint go through it unchanged.
    for (TQRBand* band :
         {oQRBPageHeader, oQRBPageHeaderChild1, oQRBPageHeaderChild2, oQRBWorksHeader, static_cast<TQRBand*>(oQRBWork),
          oQRBWorksFoorter, oQRBDetailsHeader, static_cast<TQRBand*>(oQRBDetail), oQRBDetailsFooter, oQRBSummary})
        band->BeforePrint = events;
}

// Replaces whatever oSA has open with the car's rows of the given table. The table name becomes
// part of the SQL text, as a parameter cannot stand for it, so callers pass fixed names; the car
// is bound as a parameter. Sorting by key fixes the order in which rows are numbered.
void TElCarReportWCl::OpenRows(const char* table) {
    oSA.Close();
    oSA.SetQuerySql(std::string("SELECT * FROM ") + table + " WHERE IdCar = :i1 ORDER BY IdRec");
    oSA.SetParam(0, TVariant(int32_t(FCarId)));
    oSA.Open();
}

void TElCarReportWCl::QRBeforePrint() {
    // The report object is kept between acts, so without this reset a second run would go on from
    // the previous sum and row numbers.
    FAllCost = 0;
    FWorksNN = 0;
    FDetailsNN = 0;
    oSA.Close();
    // The join needs both rows, so a car whose day is missing gives no row either.
    oSA.SetQuerySql("SELECT A.sCarFirm, A.sCarNum, A.iCarRun, A.sCarOwner, B.dDate FROM tblCars A, tblDates B "
                    "WHERE A.idRec = :i1 AND A.IdDate = B.idRec");
    oSA.SetParam(0, TVariant(int32_t(FCarId)));
    oSA.Open();
    // A car that no longer exists leaves the header empty; the act still prints.
    const bool found = !oSA.Eof();
    // The numbers follow the column order of the SELECT above, so the two must change together;
    // the date is column 4.
    auto text = [&](int column) { return found ? oSA.Fields(column).AsString() : std::string(); };
    oQRLCarFirm->Caption = text(0);
    oQRLCarNum->Caption = text(1);
    oQRLCarRun->Caption = text(2);
    // The unit is added only to a mileage that is there, so an empty one does not print as a lone
    // unit.
    if (!oQRLCarRun->Caption.empty()) oQRLCarRun->Caption += " км";
    oQRLCarOwner->Caption = text(3);
    oQRLDate->Caption =
        found && !oSA.Fields(4).IsNull() ? FormatLongDate(oSA.Fields(4).AsDateTime()) + "." : std::string();
    // Must stay last: it closes the car query, and the labels have to hold their texts by then.
    OpenRows("tblWorks");
}

void TElCarReportWCl::BandBeforePrint(TQRBand& band, bool& printBand) {
    if (&band == oQRBPageHeader) {
        // The continuation line is for the second page on; the title band below is for the first
        // page only.
        printBand = oQR.PageNumber() > 1;
        oQRLCont->Caption = "Продолжение. Стр № " + std::to_string(oQR.PageNumber());
    } else if (&band == oQRBPageHeaderChild1) {
        printBand = oQR.PageNumber() == 1;
    } else if (&band == oQRBWork) {
        oQRLWorksNN->Caption = std::to_string(++FWorksNN);
        const TField& cost = oSA.FieldByName("fWorkRubleCost");
        oQRLWork->Caption = oSA.FieldByName("sWorkName").AsString();
        oQRLWorkCost->Caption = cost.AsString();
        // A work without a cost adds nothing to the sum but keeps its row and number.
        FAllCost += cost.IsNull() ? 0 : cost.AsFloat();
    } else if (&band == oQRBWorksFoorter) {
        // The works are all printed by now, so oSA can move on to the parts. Done any earlier, it
        // would cut the list of works short.
        OpenRows("tblDetails");
    } else if (&band == oQRBDetail) {
        oQRLDetailsNN->Caption = std::to_string(++FDetailsNN);
        const TField& price = oSA.FieldByName("fDetailRubleCostOne");
        const TField& count = oSA.FieldByName("iDetailCount");
        oQRLDetail->Caption = oSA.FieldByName("sDetailName").AsString();
        oQRLDetailCostOne->Caption = price.AsString();
        oQRLDetailCount->Caption = count.AsString();
        // A missing price or quantity makes the line total 0, and LineTotalText then leaves the
        // cell empty. With a price of 150.5 and a quantity of 3 the line gives 451.5, which is
        // shown and added to the sum.
        const double total = (price.IsNull() ? 0 : price.AsFloat()) * (count.IsNull() ? 0 : count.AsInteger());
        oQRLDetailCostAll->Caption = LineTotalText(total);
        FAllCost += total;
    } else if (&band == oQRBSummary) {
        // Right only after the last part row, since the sum grows as the rows print.
        oQRLAllCost->Caption = AllCostText(FAllCost);
    }
}

std::string TElCarReportWCl::LineTotalText(double total) {
    // Only a nil total leaves the cell empty: a negative one (a discount) shows, as it counts in the sum.
    return std::fabs(total) <= 0.0001 ? std::string() : FloatToStrFixed(total, 2);
}

std::string TElCarReportWCl::AllCostText(long double total) {
    // Truncating towards zero gives both parts the sign of the total. For 1234.5 they are 1234 and
    // 50; for 99.999 they are 99 and 100, which the carry below turns into 100 and 0.
    long double roubles = std::trunc(total);
    // Kopecks: the fraction in hundredths, rounded to the nearest, halves to even (the current
    // rounding mode); a fraction that rounds up to 100 kopecks is one more rouble.
    long double kopecks = std::nearbyint((total - roubles) * 100);
    if (std::fabs(kopecks) >= 100) {
        roubles += kopecks > 0 ? 1 : -1;
        kopecks = 0;
    }
    constexpr long double limit = std::numeric_limits<int32_t>::max();
    // Converting a value outside the int32_t range is undefined, so the roubles are clamped first.
    // A sum above 2147483647 is worded as that number, while the figures still show the whole
    // total.
    const auto whole = int32_t(std::clamp(roubles, -limit, limit));
    return FloatToStrFixed(total, 2) + " руб.   (" + Words(whole) + " руб, " + Words(int32_t(kopecks)) + " коп.)";
}
