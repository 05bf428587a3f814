#pragma once
// The acceptance act ("АКТ ПРИЕМА-СДАЧИ") of a car: its report with every band and label, its query
// dataset, and the events that fill them. On this platform the report's form is a plain object (the
// report engine needs no window to hold its bands); it keeps the form's name and its components'.
//
// Each generation resets the counters and the total, reads the car and its day, then walks the
// car's works and, switched over by the works footer, its parts on the same dataset, adding each
// row to the total that the summary writes in figures and in words.

#include "dataaccess/TSaDs.h"
#include "report/TQRDataSetSource.h"
#include "report/TQuickRep.h"

#include <string>

class TSaDb;

class TElCarReportWCl {
public:
    explicit TElCarReportWCl(TSaDb& db);
    ~TElCarReportWCl();

    int CarId() const { return FCarId; }
    void SetCarId(int carId) { FCarId = carId; }

    // The total of an act written as the summary shows it, for example
    // "1234.50 руб.   (одна тысяча двести тридцать четыре  руб, пятьдесят коп.)".
    static std::string AllCostText(long double total);
    // A part's line total as its cell shows it: empty when it is nil.
    static std::string LineTotalText(double total);

    TSaDs oSA;
    TQuickRep oQR;
    TQRBand* oQRBPageHeader;
    TQRBand* oQRBPageHeaderChild1;
    TQRBand* oQRBPageHeaderChild2;
    TQRSubDetail* oQRBWork;
    TQRBand* oQRBWorksHeader;
    TQRBand* oQRBWorksFoorter;
    TQRSubDetail* oQRBDetail;
    TQRBand* oQRBDetailsHeader;
    TQRBand* oQRBDetailsFooter;
    TQRBand* oQRBSummary;

    TQRLabel* oQRLCont;
    TQRLabel* oQRLDate;
    TQRLabel* oQRLCarFirm;
    TQRLabel* oQRLCarNum;
    TQRLabel* oQRLCarRun;
    TQRLabel* oQRLCarOwner;
    TQRLabel* oQRLWorksNN;
    TQRLabel* oQRLWork;
    TQRLabel* oQRLWorkCost;
    TQRLabel* oQRLDetailsNN;
    TQRLabel* oQRLDetail;
    TQRLabel* oQRLDetailCostOne;
    TQRLabel* oQRLDetailCount;
    TQRLabel* oQRLDetailCostAll;
    TQRLabel* oQRLAllCost;

private:
    void CreateBands();
    void QRBeforePrint();
    void BandBeforePrint(TQRBand& band, bool& printBand);
    // Closes oSA and opens it on the works or the parts of the car.
    void OpenRows(const char* table);

    TQRDataSetSource FSource;
    int FCarId = 0;
    int FWorksNN = 0;
    int FDetailsNN = 0;
    long double FAllCost = 0;
};
