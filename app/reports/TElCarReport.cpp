/*
 * Runs the acceptance act for one car, to a preview, the printer or a PDF file. Each output goes
 * through Run, which sets the car on the one kept report, lets the caller's function produce the
 * act and then closes the query.
 */
#include "reports/TElCarReport.h"

#include "controls/TCVWork.h"
#include "controls/WindowHelpers.h"
#include "reports/TElCarReportWCl.h"

TElCarReport::TElCarReport(TSaDb& db) : FDb(db) {}

TElCarReport::~TElCarReport() = default;

TElCarReportWCl& TElCarReport::Report() {
    if (!FReport) FReport = std::make_unique<TElCarReportWCl>(FDb);
    return *FReport;
}

// Stands before its callers because the auto return type is deduced from this body. The closer is
// destroyed after act returns or throws, so act must finish reading rows by then.
template <typename F> auto TElCarReport::Run(int carId, F&& act) {
    TElCarReportWCl& report = Report();
    report.SetCarId(carId);
    struct TCloser {
        TSaDs& Ds;
        ~TCloser() { Ds.Close(); }
    } closer{report.oSA};
    return act(report);
}

void TElCarReport::Show(int carId, bool preview) {
    if (preview) {
        Run(carId, [this](TElCarReportWCl& report) {
            if (ShowPreview) ShowPreview(report.oQR);
            else report.oQR.Preview();
        });
        return;
    }
    ShowWork("Подготовка отчета", false, false);
    TQRPrintResult result;
    try {
        result = Print(carId);
    } catch (...) {
        // Takes the work window down before the error travels on.
        HideWork();
        throw;
    }
    HideWork();
    if (result.ToFile)
        ShowMessageBox("Принтер не найден. Акт сохранен в файл:\r\n" + result.FileName, "Информация",
                       MB_OK | MB_ICONINFORMATION);
}

TQRPrintResult TElCarReport::Print(int carId) {
    return Run(carId, [this](TElCarReportWCl& report) { return report.oQR.Print(FallbackFolder); });
}

void TElCarReport::ExportToPdf(int carId, const std::string& fileName) {
    Run(carId, [&](TElCarReportWCl& report) { report.oQR.ExportToPdf(fileName); });
}
