#pragma once
// The owner of the acceptance act: the application keeps one, made at start and freed at shutdown.
// The report itself (TElCarReportWCl) is made on the first act and kept.
//
// Show(carId, preview) hands the act to ShowPreview (the application sets it to the preview
// window's ShowReport) or prints it on the default printer behind the work window; a machine
// without a printer gets a PDF file, and a notice says where it lies. The query dataset is closed
// again in every case; errors pass to the caller (the exception window).

#include "report/TQRPrinter.h"

#include <functional>
#include <memory>
#include <string>

class TElCarReportWCl;
class TQuickRep;
class TSaDb;

class TElCarReport {
public:
    explicit TElCarReport(TSaDb& db);
    ~TElCarReport();

    void Show(int carId, bool preview);
    // Prints the act on the default printer (or into a PDF file when there is none), without the
    // work window and the notice.
    TQRPrintResult Print(int carId);
    // Writes the act to a PDF file.
    void ExportToPdf(int carId, const std::string& fileName);

    // The report, made on first use.
    TElCarReportWCl& Report();

    // How an act reaches the preview window.
    std::function<void(TQuickRep& report)> ShowPreview;
    // Where printing without a printer puts its PDF file (the documents folder when empty).
    std::string FallbackFolder;

private:
    // Runs an act for the car and closes the dataset afterwards, also on failure.
    template <typename F> auto Run(int carId, F&& act);

    TSaDb& FDb;
    std::unique_ptr<TElCarReportWCl> FReport;
};
