/*
 * Keeps a report's bands in the order they were added and runs its generation. Print, ExportToPdf
 * and Preview go through Prepare, which has a generator refill the one printer object, so they
 * work on fresh pages.
 */
#include "report/TQuickRep.h"

#include "report/TQRGenerator.h"

#include <utility>

TQuickRep::TQuickRep(std::string name) : Name(std::move(name)), FPrinter(std::make_unique<TQRPrinter>()) {}

TQuickRep::~TQuickRep() = default;

TQRBand& TQuickRep::AddBand(TQRBandType type, std::string name, double height) {
    // Header, footer and data source live in the derived class, so a plain TQRBand would not do.
    if (type == rbSubDetail) return AddSubDetail(std::move(name), height);
    FBands.push_back(std::make_unique<TQRBand>(*this, type, std::move(name), height));
    return *FBands.back();
}

TQRSubDetail& TQuickRep::AddSubDetail(std::string name, double height) {
    auto band = std::make_unique<TQRSubDetail>(*this, std::move(name), height);
    TQRSubDetail& result = *band;
    FBands.push_back(std::move(band));
    return result;
}

double TQuickRep::PrintableWidth() const {
    const QSizeF paper = QPageSize(Page.PaperSize).size(QPageSize::Millimeter);
    // Landscape swaps the sides: A4 with 10 mm margins gives 190 upright, 277 in landscape.
    return (Page.Landscape ? paper.height() : paper.width()) - Page.LeftMargin - Page.RightMargin;
}

void TQuickRep::Prepare() { TQRGenerator(*this, *FPrinter).Run(); }

void TQuickRep::Preview() {
    if (OnPreview) OnPreview(*FPrinter);
    Prepare();
    if (AfterPreview) AfterPreview(*this);
}

TQRPrintResult TQuickRep::Print(const std::string& fallbackFolder) {
    Prepare();
    return FPrinter->PrintToDefault(fallbackFolder);
}

void TQuickRep::ExportToPdf(const std::string& fileName) {
    Prepare();
    FPrinter->ExportToPdf(fileName);
}
