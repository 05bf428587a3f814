#pragma once
// Turns a report into pages (see TQuickRep.h for the order of the bands). One generator serves one
// generation: it measures each band that is to print (labels wrapped and stretched, lines along the
// edges), moves to a new page when the band does not fit, and places it.

#include "report/TQRPageContent.h"

#include <vector>

class TQRBand;
class TQRPrinter;
class TQRSubDetail;
class TQuickRep;

class TQRGenerator {
public:
    TQRGenerator(TQuickRep& report, TQRPrinter& printer);
    void Run();

private:
    // A band measured for printing: its height and its items relative to its top-left corner.
    struct TBandImage {
        double Height = 0;
        TQRPageContent Items;
    };

    TBandImage Measure(const TQRBand& band) const;
    void Place(const TBandImage& image, double y);
    // Prints a band and its children; a band may move to a new page only when canBreak.
    void PrintChain(TQRBand* band, bool canBreak);
    void PrintBand(TQRBand& band, bool canBreak);
    void PrintRecord();
    void PrintSubDetail(TQRSubDetail& band);
    void NewPage();
    void FinishPage(bool last);
    std::vector<TQRBand*> BandsOf(int type) const;
    double ChainHeight(TQRBand* band) const;

    TQuickRep& FReport;
    TQRPrinter& FPrinter;
    TQRPageContent* FPage = nullptr;
    double FLeft = 0, FWidth = 0, FPaperHeight = 0;
    double FY = 0;       // where the next band goes
    double FBodyTop = 0; // below the headers of the page
    double FBottom = 0;  // above the page footer
};
